/*
 * Holds the menu maintenance screen of the active store room: a browse over the working table
 * TmpEtlap.db, rebuilt by BuildTmpEtlap for the chosen day or for all dates, the dialog
 * TfrmUjEtlap that enters or changes one menu line, and the printed list. The browse asks the menu
 * operations whether a line may change or be deleted, copies a day within the room or into another
 * room, and rebuilds the working table after each write so the grid and the print show the
 * database. The dialog picks a dish from the recipe headers or a material of one ledger number,
 * takes the quantity, and leaves the closed-month, issue and quantity checks to SaveEtlapSor.
 */
#include "menu/forms/Etlap.h"
#include "master/forms/Lookups.h"
#include "db/RoomTable.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "master/forms/CodeTable.h"
#include "master/forms/Etkezes.h"
#include "menu/EtlapBuild.h"
#include "menu/EtlapOps.h"
#include "shell/CsvExport.h"
#include "shell/Datum.h"
#include "shell/Confirm.h"
#include "shell/Dialog.h"
#include "shell/RaktarKiv.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/StockLedger.h"
#include "widgets/Lookup.h"
#include "widgets/Controls.h"
#include "widgets/EntryDateBox.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"
#include "widgets/EntryFrame.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::menu {

using widgets::ErrorMessage;
using widgets::Information;
using widgets::OnEnter;
using widgets::Warning;
using shell::frmDialog;

namespace {

// Short names for the shared message texts used by the refusal switches below; kVanLetszam is the
// one text kept here.
const QString& kLezart = widgets::msg::LezartHonap;
const QString& kOnmagara = widgets::msg::NemMasolhatoOnmagara;
const QString& kMasolva = widgets::msg::EtlapMasolva;
const QString kVanLetszam = QStringLiteral("A tétel nem törölhető!\rA tételhez tartozik létszám. Először törölje azt!");


using widgets::Button;


using widgets::LookupKey;

// Item roles of the material list.
constexpr int kUnitName = Qt::UserRole + 1;
// kUnitName holds a material's unit name and kDigits its Kerekites value; fillMaterials sets them
// per item and showUnit reads them.
constexpr int kDigits = Qt::UserRole + 2;

// Column layout of the menu list: caption, field, x and width (mm).
report::Column Col(const char16_t* caption, const char* field, double x, double w, const char* mask = "")
{
    // Designated initializers must follow the member order of report::Column, so width comes
    // before mask and x.
    return {.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = w,
            .mask = QLatin1String(mask), .x = x};
}
// x positions in mm; SetDatum recomputes the geometry of columns 2 and 3 (meal and dish name) from
// these values. The last column ends at 156 + 34 = 190 mm, the width used for the rule and the
// signature band.
const std::vector<report::Column> kCols = {Col(u"Azon.", "EtlapAzon", 0, 12),
                                           Col(u"Dátum", "Datum", 13, 24),
                                           Col(u"Étkezés típusa", "EtkTip", 38, 40),
                                           Col(u"Ételnév", "Megnevezes", 79, 52),
                                           Col(u"Mennyiség", "Mennyiseg", 132, 22, "0.00"),
                                           Col(u"Mértékegység", "Mertekegyseg", 156, 34)};
// The date column sits at 13 and is 24 wide, so a shift of 25 brings the meal from 38 back to 13,
// where the date began.
constexpr double kDateShift = 25;  // what the other columns move left without the date column

}  // namespace

// ---------------------------------------------------------------- print

EtlapListReport::EtlapListReport(const QString& name, const QString& title, const report::RectMm& dayBox,
                                 double dayPoints, const std::vector<report::Column>& columns,
                                 const report::ColumnLayout& layout)
    : ListReport(name, title)
{
    // showDay finds this caption again by the name QRLabel4.
    auto* day = head->addLabel(QStringLiteral("QRLabel4"), QString(), dayBox);
    day->setFont({.size = dayPoints, .bold = true});
    // Column titles sit in an 8 mm child band of the header with a rule at 7 mm under them; detail
    // rows are 6 mm high.
    auto* titles = head->addChild(QStringLiteral("ChildBand1"), 8);
    auto* detail = addDetail(QStringLiteral("QRBand2"), 6);
    report::AddColumns(titles, detail, columns, layout);
    titles->addHLine(QStringLiteral("QRShape1"), {0, 7, 190, 0});
    addSummaryBand();
    shell::AddSignatureBand(summary(), 190);
}

void EtlapListReport::showDay(const QDate& day, bool allDates)
{
    label(QStringLiteral("QRLabel4"))->setText(allDates ? QStringLiteral("összes dátum") : hu::DateToStr(day));
}

TqrpEtlap::TqrpEtlap()
    : EtlapListReport(QStringLiteral("qrpEtlap"), QStringLiteral("Étlap"), {80, 3, 60, 6}, 12, kCols, {.firstHeading = 5})
{
}

void TqrpEtlap::SetDatum(const QDate& day, bool allDates)
{
    showDay(day, allDates);
    // Labels are numbered from 5 (firstHeading) and data fields from 1, so QRLabel6 and QRDBText2
    // belong to the date column (index 1), enabled only when all dates are listed.
    label(QStringLiteral("QRLabel6"))->setEnabled(allDates);
    dataText(QStringLiteral("QRDBText2"))->setEnabled(allDates);
    // Without the date the meal and the dish name move left, and the name takes the room.
    const double shift = allDates ? 0 : kDateShift;
    // For a single day the meal (i 2) moves to 38 − 25 = 13, width 40; the name (i 3) to 79 − 25 =
    // 54 with width 52 + 25 = 77, so it still ends at 131 and the quantity column at 132 stays
    // put.
    for (int i : {2, 3}) {
        const report::Column& c = kCols[size_t(i)];
        const double w = c.width + (i == 3 ? shift : 0);
        label(QStringLiteral("QRLabel%1").arg(5 + i))->setGeometryMm({*c.x - shift, 1, w, 5});
        dataText(QStringLiteral("QRDBText%1").arg(1 + i))->setGeometryMm({*c.x - shift, 0.5, w, 5});
    }
}

// ---------------------------------------------------------------- screen

std::vector<widgets::GridColumn> EtlapSorColumns(size_t at, widgets::GridColumn extra)
{
    std::vector<widgets::GridColumn> columns = {
        {.field = QStringLiteral("Datum"), .title = QStringLiteral("Dátum"), .width = 95},
        {.field = QStringLiteral("EtkTip"), .title = QStringLiteral("Étkezés típusa"), .width = 150},
        {.field = QStringLiteral("Megnevezes"), .title = QStringLiteral("Ételnév"), .width = 280},
        {.field = QStringLiteral("Mennyiseg"), .title = QStringLiteral("Mennyiség"),
         .alignment = Qt::AlignRight | Qt::AlignVCenter, .width = 80},
        {.field = QStringLiteral("Mertekegyseg"), .title = QStringLiteral("Mértékegység")}};
    // An index past the end is clamped so the extra column is appended; the browse below passes 2,
    // which puts Kód between the meal and the dish name.
    columns.insert(columns.begin() + qsizetype(std::min(at, columns.size())), std::move(extra));
    return columns;
}

EtlapNapBrowse::EtlapNapBrowse(shell::WorkContext& ctx, const master::BrowseDef& def, QWidget* parent)
    : CodeTableBrowse(ctx, def, parent)
{
    dtpEtlap = widgets::DateBox(this, "dtpEtlap");
    auto* lblDatum = new QLabel(QStringLiteral("Étlap dátuma:"), this);
    lblDatum->setBuddy(dtpEtlap);
    chkDatum = widgets::Named(new QCheckBox(QStringLiteral("Minden bejegyzést mutasson"), this), "chkDatum");
    controlRow->addWidget(lblDatum);
    controlRow->addWidget(dtpEtlap);
    controlRow->addSpacing(12);
    controlRow->addWidget(chkDatum);
    controlRow->addStretch(1);
    // Másol copies the day shown; chkDatumClick disables it while all entries are listed.
    btnMasol = addButton("btnMasol", QStringLiteral("Más&ol"), [this] { btnMasolClick(); });
}

void EtlapNapBrowse::openDays()
{
    // Connected after the view is open: setting the first day refills nothing yet.
    open();
    connect(dtpEtlap, &QDateEdit::dateChanged, this, widgets::GuardedSlot(this, &EtlapNapBrowse::chkDatumClick));
    connect(chkDatum, &QCheckBox::toggled, this, widgets::GuardedSlot(this, &EtlapNapBrowse::chkDatumClick));
}

void EtlapNapBrowse::chkDatumClick()
{
    refill();
    // A copy needs one source day, so Másol is off while every entry is shown.
    btnMasol->setEnabled(!chkDatum->isChecked());
}

void EtlapNapBrowse::returnTo(qint64 azon)
{
    // 0 means there was no line to return to; the view then keeps the position the refill left.
    if (azon != 0)
        View().Locate(QStringLiteral("EtlapAzon"), azon);
    dsoTorzs->showCurrent();
}

void EtlapNapBrowse::refillAt(qint64 azon)
{
    refill();
    returnTo(azon);
}

QDate EtlapNapBrowse::askTargetDay()
{
    shell::TfrmDatum prompt(this);
    prompt.Label1->setText(QStringLiteral("Cél dátum:"));
    return prompt.GetDatum();
}

void EtlapNapBrowse::btnFelvitelClick()
{
    // A new line for a day in a closed month is refused before the dialog opens; SaveEtlapSor
    // checks again when saving.
    if (!DatumNyitott(database(), ctx().AktivRaktar, dtpEtlap->date())) {
        widgets::MenuRefusal(widgets::msg::LezartHonap);
        return;
    }
    // The current line's id is kept so the grid can return to it after the dialog; an empty view
    // gives 0.
    const qint64 azon = isEmpty() ? 0 : View().FieldByName(QStringLiteral("EtlapAzon")).AsInteger();
    newLines(dtpEtlap->date());
    refillAt(azon);
}

void EtlapNapBrowse::btnModositClick()
{
    qint64 azon = 0;
    // lineMayChange shows any refusal itself and fills azon with the current line's id.
    if (!lineMayChange(false, azon))
        return;
    // The dialog reads the line again by its id, so a line deleted in the meantime is reported
    // there.
    modifyLine(azon);
    refillAt(azon);
}

namespace {
master::BrowseDef EtlapDef()
{
    using M = master::SearchEntry::Match;
    // openLater is set: the derived constructor opens the view itself through openDays after
    // adding its own button.
    return {.objectName = QStringLiteral("frmTallozasEtlap"),
            .caption = QStringLiteral("Étlap karbantartása  (étlap 1 főre)"), .keyField = QStringLiteral("EtlapAzon"),
            .searches = {{QStringLiteral("Ételnév"), QStringLiteral("Megnevezes"), M::TextPrefix},
                {QStringLiteral("Dátum"), QStringLiteral("Datum"), M::Date}},
            .orders = {{.caption = QStringLiteral("Dátum + étkezés + ételnév rendezés"), .indexName = QStringLiteral("OrderTip")},
                {.caption = QStringLiteral("Ételnév szerint rendez"), .indexName = QStringLiteral("OrderEtel")},
                {.caption = QStringLiteral("Azonosító szerint rendez"), .fieldNames = QStringLiteral("EtlapAzon")}},
            .csvFile = QStringLiteral("Etlap.csv"), .helpTopic = QStringLiteral("TallozasEtlap.htm"), .openLater = true};
}
}  // namespace

TfrmTallozasEtlap::TfrmTallozasEtlap(shell::WorkContext& ctx, QWidget* parent) : EtlapNapBrowse(ctx, EtlapDef(), parent)
{
    resize(860, 540);
    // dsoTmpEtlap is the same data source object as the base's dsoTorzs, so the rename applies to
    // both.
    dsoTmpEtlap = dsoTorzs;
    dsoTmpEtlap->setObjectName(QStringLiteral("dsoTmpEtlap"));
    dtpEtlap->setMinimumWidth(120);
    btnRaktMasol = addButton("btnRaktMasol", QStringLiteral("Raktárba átmáso&l"), [this] { btnRaktMasolClick(); });
    // Called last: the refill connections reach chkDatumClick, which touches btnRaktMasol, so the
    // button must exist first.
    openDays();
}

TfrmTallozasEtlap::~TfrmTallozasEtlap() = default;

int TfrmTallozasEtlap::StoreRoom() const
{
    return ctx().AktivRaktar;
}

void TfrmTallozasEtlap::openView()
{
    // A fresh db::Table on the room's TmpEtlap.db for each opening; the grid and the print both
    // read it.
    tblTmpEtlap = std::make_unique<db::Table>(database(), db::RoomTable(StoreRoom(), QStringLiteral("TmpEtlap.db")));
    // The view starts on today, built for that day only (the false flag), matching the unchecked
    // box.
    dtpEtlap->setDate(QDate::currentDate());
    menu::BuildTmpEtlap(database(), MenuScreenOptions(StoreRoom(), dtpEtlap->date(), false));
    setView(tblTmpEtlap.get(),
            EtlapSorColumns(2, {.field = QStringLiteral("NyilvSzam"), .title = QStringLiteral("Kód"), .width = 50}));
}

void TfrmTallozasEtlap::BuildTmpEtlap()
{
    const widgets::GridFreeze freeze(dsoTmpEtlap);
    menu::BuildTmpEtlap(database(), MenuScreenOptions(StoreRoom(), dtpEtlap->date(), chkDatum->isChecked()));
    tblTmpEtlap->Refresh();
    tblTmpEtlap->First();
}

void TfrmTallozasEtlap::chkDatumClick()
{
    EtlapNapBrowse::chkDatumClick();
    // Copying into another room also needs a single source day.
    btnRaktMasol->setEnabled(!chkDatum->isChecked());
}

bool TfrmTallozasEtlap::currentLine(qint64& azon, QDate& datum, QString& etkKod)
{
    db::Table& v = *tblTmpEtlap;
    // An empty working table gives false and leaves the outputs untouched.
    if (v.IsEmpty())
        return false;
    azon = v.FieldByName(QStringLiteral("EtlapAzon")).AsInteger();
    datum = v.FieldByName(QStringLiteral("Datum")).AsDate();
    etkKod = v.FieldByName(QStringLiteral("EtkKod")).AsString();
    return true;
}

void TfrmTallozasEtlap::newLines(const QDate& day)
{
    TfrmUjEtlap dialog(ctx(), ctx().Db(), StoreRoom(), this);
    dialog.onSaved = [this] { BuildTmpEtlap(); };
    dialog.ShowNew(day);
}

void TfrmTallozasEtlap::modifyLine(qint64 azon)
{
    TfrmUjEtlap dialog(ctx(), ctx().Db(), StoreRoom(), this);
    dialog.ShowModify(azon);
}

bool TfrmTallozasEtlap::lineMayChange(bool deleting, qint64& azon)
{
    QDate datum;
    QString etkKod;
    if (!currentLine(azon, datum, etkKod)) {
        Warning(widgets::msg::NincsKivalasztott);
        return false;
    }
    db::Database& d = ctx().Db();
    // Deleting and changing have separate checks; each known refusal shows its own text, and any
    // other result lets the caller go on.
    switch (deleting ? CanDelete(d, StoreRoom(), datum, etkKod) : CanModify(d, StoreRoom(), datum, etkKod)) {
    case EtlapRefusal::ClosedMonth: widgets::MenuRefusal(kLezart); return false;
    case EtlapRefusal::Issued:
        widgets::MenuRefusal(QStringLiteral("A tétel nem módosítható!\rMár ki lett adva a raktárból kiszabattal."));
        return false;
    case EtlapRefusal::HasLetszam: widgets::MenuRefusal(kVanLetszam); return false;
    default: return true;
    }
}

void TfrmTallozasEtlap::btnTorolClick()
{
    qint64 azon = 0;
    if (!lineMayChange(true, azon))
        return;
    db::Database& d = ctx().Db();
    // The confirmation comes only after the checks, so a refused line is never asked about.
    if (!shell::CancelOrOk(widgets::msg::ValobanTorli))
        return;
    // Checked again inside the deletion: another workstation may have entered a headcount.
    switch (DeleteEtlapSor(d, StoreRoom(), azon)) {
    case EtlapRefusal::ClosedMonth: widgets::MenuRefusal(kLezart); break;
    case EtlapRefusal::HasLetszam:
        widgets::MenuRefusal(kVanLetszam);
        break;
    default: break;
    }
    // The table is rebuilt whatever the outcome, so a refused line also shows its current state.
    BuildTmpEtlap();
    dsoTmpEtlap->showCurrent();
}

void TfrmTallozasEtlap::copyDone(const CopyResult& result)
{
    switch (result.refusal) {
    // A refused copy leaves the table as it is; only a finished copy rebuilds it and reports
    // success.
    case CopyRefusal::Self: ErrorMessage(kOnmagara); return;
    case CopyRefusal::ClosedMonth: widgets::MenuRefusal(kLezart); return;
    case CopyRefusal::None: break;
    }
    BuildTmpEtlap();
    dsoTmpEtlap->showCurrent();
    Information(kMasolva);
}

void TfrmTallozasEtlap::btnMasolClick()
{
    // The button is disabled in this state; the check also stops a call that arrives anyway.
    if (chkDatum->isChecked())
        return;
    const QDate target = askTargetDay();
    // Source and target room are both the active room, so only the day changes.
    const CopyResult r = CopyEtlapDay(ctx().Db(), StoreRoom(), dtpEtlap->date(), StoreRoom(), target);
    copyDone(r);
}

void TfrmTallozasEtlap::btnRaktMasolClick()
{
    if (chkDatum->isChecked())
        return;
    db::Database& d = ctx().Db();
    QString nev;
    int raktar = 0;
    {
        shell::TfrmRaktarKiv chooser(d, this);
        // The chooser is scoped so it is closed before the date prompt opens; the room's name
        // comes back in nev.
        raktar = chooser.GetRaktar(ctx().MaxRaktar, nev);
    }
    // 0 or below means no room was chosen, so nothing happens.
    if (raktar <= 0)
        return;
    const QDate target = askTargetDay();
    if (frmDialog->ShowMessage(QStringLiteral("Megerősítés"), 4,
                               QStringLiteral("Valóban másolja az étlapot a\r") + nev + QStringLiteral("\r")
                                   + QStringLiteral("raktárba a ") + hu::DateToStr(target) + QStringLiteral("dáumra?"),
                               QStringLiteral("Igen"), QStringLiteral("Nem"))
        != 6)
        return;
    // From the active room and the day shown into the chosen room and the target day.
    const CopyResult r = CopyEtlapDay(d, StoreRoom(), dtpEtlap->date(), raktar, target);
    copyDone(r);
}

void TfrmTallozasEtlap::btnPrintClick()
{
    TqrpEtlap rep;
    // The report reads the same working table as the grid, so it prints exactly what is shown, one
    // day or all dates.
    rep.setDataSet(tblTmpEtlap.get());
    shell::FillReportHeader(rep, ctx());
    rep.SetDatum(dtpEtlap->date(), chkDatum->isChecked());
    shell::ShowReport(rep, ctx(), this);
    dsoTmpEtlap->showCurrent();
}

// ---------------------------------------------------------------- line dialog

EtelValaszto MakeEtelValaszto(QWidget* parent, const EtelKezelok& kezelok)
{
    EtelValaszto e;
    e.GroupBox1 = new QGroupBox(QStringLiteral(" Étel "), parent);
    e.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    e.rbRecept = new QRadioButton(QStringLiteral("Étel receptekből"), e.GroupBox1);
    e.rbRecept->setObjectName(QStringLiteral("rbRecept"));
    e.rbAnyag = new QRadioButton(QStringLiteral("Étel nyersanyagokból"), e.GroupBox1);
    e.rbAnyag->setObjectName(QStringLiteral("rbAnyag"));
    e.rbRecept->setChecked(true);
    e.dbcFokszam = new QComboBox(e.GroupBox1);
    e.dbcFokszam->setObjectName(QStringLiteral("dbcFokszam"));
    e.dbcAnyag = new QComboBox(e.GroupBox1);
    e.dbcAnyag->setObjectName(QStringLiteral("dbcAnyag"));
    e.dbcAnyag->setMinimumWidth(300);
    e.rows = new QFormLayout(e.GroupBox1);
    auto* radios = new QHBoxLayout;
    radios->addWidget(e.rbRecept);
    radios->addWidget(e.rbAnyag);
    radios->addStretch(1);
    e.rows->addRow(radios);
    e.rows->addRow(QStringLiteral("Főkönyvi szám:"), e.dbcFokszam);
    // Enter on either radio button follows the checked mode: materials go to the ledger number
    // first, dishes straight to the item list.
    for (QRadioButton* rb : {e.rbRecept, e.rbAnyag})
        OnEnter(rb, [e] {
            (e.rbAnyag->isChecked() ? static_cast<QWidget*>(e.dbcFokszam) : e.dbcAnyag)->setFocus(Qt::TabFocusReason);
        });
    // Every handler runs through widgets::Guarded with the parent; they arrive in the order
    // recipe, material, ledger number, item.
    const auto guarded = [parent](const std::function<void()>& fn) { return [parent, fn] { widgets::Guarded(parent, fn); }; };
    QObject::connect(e.rbRecept, &QRadioButton::clicked, parent, guarded(kezelok.recept));
    QObject::connect(e.rbAnyag, &QRadioButton::clicked, parent, guarded(kezelok.anyag));
    QObject::connect(e.dbcFokszam, &QComboBox::activated, parent, guarded(kezelok.fokszam));
    QObject::connect(e.dbcAnyag, &QComboBox::activated, parent, guarded(kezelok.tetel));
    return e;
}

QComboBox* MakeEtkTipBox(QWidget* parent)
{
    auto* box = widgets::Named(new QComboBox(parent), "dbcEtkTip");
    box->setMinimumWidth(260);
    return box;
}

widgets::EntryDateBox* MakeEtlapDateBox(QWidget* parent)
{
    auto* box = new widgets::EntryDateBox(parent, "dtpEtlap");
    box->setMinimumWidth(120);
    // Any refusal of the date box shows the closed-month text, whatever the flag.
    box->OnRefuse = [](bool) { widgets::MenuRefusal(kLezart); };
    return box;
}

QHBoxLayout* WithUnit(QWidget* edit, QLabel* unit)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(unit);
    row->addStretch(1);
    return row;
}

QFormLayout* EtlapSorRows(QWidget* parent, QDateEdit* day, QComboBox* meal, QGroupBox* dish,
                          const QString& quantityCaption, QWidget* quantity, QLabel* unit, const QString& notice,
                          const char* noticeName)
{
    auto* line = new QLabel(notice, parent);
    line->setObjectName(QLatin1String(noticeName));
    QFont bold = line->font();
    bold.setBold(true);
    line->setFont(bold);
    line->setStyleSheet(QStringLiteral("color: red"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Dátum:"), day);
    form->addRow(QStringLiteral("Étkezés típusa:"), meal);
    form->addRow(dish);
    form->addRow(quantityCaption, WithUnit(quantity, unit));
    form->addRow(line);
    return form;
}

TfrmUjEtlap::TfrmUjEtlap(const shell::WorkContext& ctx, db::Database& db, int storeRoom, QWidget* parent)
    : QDialog(parent), m_db(db), m_room(storeRoom), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmUjEtlap"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    dtpEtlap = MakeEtlapDateBox(this);
    dbcEtkTip = MakeEtkTipBox(this);

    const EtelValaszto etel = MakeEtelValaszto(this, {[this] { rbReceptClick(); }, [this] { rbAnyagClick(); },
                                                        [this] { dbcFokszamClick(); }, [this] { dbcAnyagClick(); }});
    GroupBox1 = etel.GroupBox1;
    rbRecept = etel.rbRecept;
    rbAnyag = etel.rbAnyag;
    dbcFokszam = etel.dbcFokszam;
    dbcAnyag = etel.dbcAnyag;
    edtAzon = new widgets::CodeBox(GroupBox1, "edtAzon");
    // The code box works on dbcAnyag: a typed code is looked up among its item keys, and the text
    // counts as matching when it equals the current item's key.
    edtAzon->List = dbcAnyag;
    edtAzon->Names = [this](const QString& text) { return text == LookupKey(dbcAnyag); };
    edtAzon->LookUp = [this](bool speak) { return lookUpAzon(speak); };
    edtAzon->AfterLeave = [this] { dbcAnyag->setFocus(Qt::TabFocusReason); };  // as after Enter
    // Four characters, the length of a dish code.
    widgets::SetFieldLength(edtAzon, 4);
    edtAzon->setMaximumWidth(70);
    etel.rows->addRow(QStringLiteral("Azonosító:"), edtAzon);
    etel.rows->addRow(QStringLiteral("Étel:"), dbcAnyag);

    // Starts with two decimals; showUnit changes them for each chosen item.
    edtMennyiseg = master::DecimalEdit(this, QStringLiteral("edtMennyiseg"), 2, 1000);
    edtMennyiseg->setMinimumWidth(100);
    lblMertegys = widgets::Named(new QLabel(this), "lblMertegys");
    QFormLayout* form = EtlapSorRows(this, dtpEtlap, dbcEtkTip, GroupBox1, QStringLiteral("Mennyiség:"), edtMennyiseg,
                                     lblMertegys, QStringLiteral("Az étlap ételeit 1 főre kell megadni!"), "Label1");

    widgets::EntryFrame(this, form, QStringLiteral("UjEtlap.htm"));

    // Enter: date, meal, the mode, then the ledger number and the key (materials)
    // or the dish itself; the dish, the quantity, Rögzít.
    widgets::SetEntryOrder({dtpEtlap, dbcEtkTip});
    // Enter on the meal goes to the mode button that is checked, so a material line being modified
    // lands on rbAnyag.
    OnEnter(dbcEtkTip, [this] { (materialMode() ? rbAnyag : rbRecept)->setFocus(Qt::TabFocusReason); });
    OnEnter(dbcFokszam, [this] { edtAzon->setFocus(Qt::TabFocusReason); });
    OnEnter(edtAzon, [this] { widgets::Guarded(this, [this] { edtAzonKeyPress(); }); });
    widgets::SetEntryOrder({dbcAnyag, edtMennyiseg, btnRogzit});

    // FormCreate fills the ledger numbers and meals once; the item list is filled later by
    // rbReceptClick or rbAnyagClick from ShowNew or ShowModify.
    FormCreate();
    widgets::ApplyFormConventions(this);
}

TfrmUjEtlap::~TfrmUjEtlap() = default;

void TfrmUjEtlap::FormCreate()
{
    dbcFokszam->clear();
    master::FillKeyNameBox(dbcFokszam, master::FokszamLookup(m_db, m_room));
    dbcEtkTip->clear();
    {
        // Meals ordered by Tip, Enorma, then code; the item data is the EtkTip code that is saved
        // and that ShowModify finds again with findData.
        db::Statement st(m_db, QStringLiteral("SELECT EtkTip, Megnevezes FROM \"%1\" ORDER BY Tip, Enorma, EtkTip")
                                   .arg(db::RoomTable(m_room, QStringLiteral("Etkezesek.DB"))));
        while (st.step())
            dbcEtkTip->addItem(st.value(1).toString(), st.value(0));
    }
}

bool TfrmUjEtlap::materialMode() const
{
    return rbAnyag->isChecked();
}

void TfrmUjEtlap::setEarliest()
{
    // The earliest open day is taken from the context's closed month; there is no upper limit.
    const QDate first = ElsoNyitottNap(m_db, m_room, m_ctx.LezartHoDat);
    dtpEtlap->setLimits(first, QDate());
}

void TfrmUjEtlap::fillDishes()
{
    dbcAnyag->clear();
    // Dish headers by name under the HU collation, then by code; the item text is the name and the
    // item data the EtelKod.
    db::Statement st(m_db, QStringLiteral("SELECT EtelKod, Megnevezes FROM \"%1\" ORDER BY Megnevezes COLLATE HU, EtelKod")
                               .arg(db::RoomTable(m_room, QStringLiteral("ReceptFej.DB"))));
    while (st.step())
        dbcAnyag->addItem(st.value(1).toString(), st.value(0));
}

void TfrmUjEtlap::fillMaterials()
{
    dbcAnyag->clear();
    // Only the materials of the chosen ledger number; the LEFT JOIN keeps materials with no
    // matching unit, whose unit name then shows empty.
    db::Statement st(m_db, QStringLiteral("SELECT a.NyilvSzam, a.Megnevezes, m.Megnevezes, a.Kerekites FROM \"%1\" a "
                                          "LEFT JOIN \"%2\" m ON m.MertKod = a.Mertekegyseg "
                                          "WHERE a.FokonyviSzam = :f ORDER BY a.Megnevezes COLLATE HU, a.NyilvSzam")
                               .arg(db::RoomTable(m_room, QStringLiteral("Anyag.DB")),
                                    db::RoomTable(m_room, QStringLiteral("Mertegys.DB"))));
    st.bind(QStringLiteral(":f"), LookupKey(dbcFokszam));
    while (st.step()) {
        dbcAnyag->addItem(st.value(1).toString(), st.value(0));
        const int i = dbcAnyag->count() - 1;
        dbcAnyag->setItemData(i, st.value(2), kUnitName);
        dbcAnyag->setItemData(i, st.int64(3), kDigits);
    }
}

void TfrmUjEtlap::showUnit()
{
    // A quantity typed before another item was chosen stays as typed; the save judges it.
    if (!materialMode()) {
        // A dish is counted in portions with two decimals.
        lblMertegys->setText(QStringLiteral("adag"));
        edtMennyiseg->SetDigitsKeepingText(2);
    } else if (dbcAnyag->currentIndex() >= 0) {
        lblMertegys->setText(dbcAnyag->currentData(kUnitName).toString());
        // Kerekites gives the decimals allowed for the material, clamped to 0..3: e.g. 5 gives 3
        // and −1 gives 0.
        edtMennyiseg->SetDigitsKeepingText(std::clamp(dbcAnyag->currentData(kDigits).toInt(), 0, 3));
    } else {
        lblMertegys->clear();
    }
    // The code box follows the key of the current item after every change of item.
    edtAzon->setText(LookupKey(dbcAnyag));
}

void TfrmUjEtlap::rbReceptClick()
{
    rbRecept->setChecked(true);
    dbcFokszam->setEnabled(false);
    fillDishes();
    // The first item is chosen, or none when the list is empty.
    dbcAnyag->setCurrentIndex(dbcAnyag->count() > 0 ? 0 : -1);
    showUnit();
}

void TfrmUjEtlap::rbAnyagClick()
{
    rbAnyag->setChecked(true);
    dbcFokszam->setEnabled(true);
    fillMaterials();
    dbcAnyag->setCurrentIndex(dbcAnyag->count() > 0 ? 0 : -1);
    showUnit();
}

void TfrmUjEtlap::dbcFokszamClick()
{
    // The ledger number only matters for materials; its box is disabled in recipe mode.
    if (!materialMode())
        return;
    fillMaterials();
    dbcAnyag->setCurrentIndex(dbcAnyag->count() > 0 ? 0 : -1);
    showUnit();
}

void TfrmUjEtlap::dbcAnyagClick()
{
    showUnit();
}

bool TfrmUjEtlap::lookUpAzon(bool speak)
{
    // Exactly as typed: "12" does not find the dish 0012.
    const int i = dbcAnyag->findData(edtAzon->text());
    if (i < 0) {
        if (speak)
            ErrorMessage(QStringLiteral("A megadott azonosítón nem létezik tétel!"));
        return false;
    }
    dbcAnyag->setCurrentIndex(i);
    showUnit();
    return true;
}

void TfrmUjEtlap::edtAzonKeyPress()
{
    if (lookUpAzon(true))
        dbcAnyag->setFocus(Qt::TabFocusReason);
}

int TfrmUjEtlap::exec(Mode mode, const QString& caption)
{
    // m_mode decides at save time whether m_azon is passed; ShowNew and ShowModify set it through
    // here.
    m_mode = mode;
    setWindowTitle(caption);
    return widgets::ExecModal(this);
}

void TfrmUjEtlap::ShowNew(const QDate& day)
{
    m_azon = 0;
    setEarliest();
    dtpEtlap->setDate(day);
    dbcEtkTip->setCurrentIndex(dbcEtkTip->count() > 0 ? 0 : -1);
    // The context's default ledger number is preselected when it is in the list, otherwise the
    // first entry.
    const int fok = dbcFokszam->findData(m_ctx.GetDefaultFokszam());
    dbcFokszam->setCurrentIndex(fok >= 0 ? fok : (dbcFokszam->count() > 0 ? 0 : -1));
    // A new line starts in recipe mode with quantity 1.
    rbReceptClick();
    edtMennyiseg->SetValue(1);
    exec(Mode::New, QStringLiteral("Új adat felvitele"));
}

void TfrmUjEtlap::ShowModify(qint64 etlapAzon)
{
    const std::optional<EtlapSorRow> row = ReadEtlapSor(m_db, m_room, etlapAzon);
    if (!row) {
        Warning(widgets::msg::NincsKivalasztott);
        return;
    }
    m_azon = etlapAzon;
    // The same earliest day as for a new line: a change cannot move a line into a closed month.
    setEarliest();
    dtpEtlap->setDate(row->sor.datum);
    dbcEtkTip->setCurrentIndex(dbcEtkTip->findData(row->sor.etkTip));
    // A ledger number other than the dish number marks a material line; the ledger box is set
    // before rbAnyagClick so the matching materials are listed.
    if (row->sor.fokSzam != kEtelFokSzam) {
        dbcFokszam->setCurrentIndex(dbcFokszam->findData(row->sor.fokSzam));
        rbAnyagClick();
    } else {
        rbReceptClick();
    }
    // The stored item is found by its key; if it is no longer listed the index becomes −1 and the
    // save refuses the line.
    dbcAnyag->setCurrentIndex(dbcAnyag->findData(row->sor.etelkod));
    showUnit();
    // Set after showUnit has chosen the item's decimals.
    edtMennyiseg->SetValue(row->sor.mennyiseg);
    exec(Mode::Modify, QStringLiteral("Adat módosítása"));
}

void TfrmUjEtlap::btnUjfelvitelClick()
{
    // After a saved new line the dialog stays open and resets to a dish with quantity 1; the date
    // and meal stay for the next line.
    rbReceptClick();
    edtMennyiseg->SetValue(1);
    rbRecept->setFocus(Qt::OtherFocusReason);
}

void TfrmUjEtlap::btnRogzitClick()
{
    if (!widgets::CheckFields(this))
        return;
    // A value with more decimals than the item allows is refused before any database work.
    if (edtMennyiseg->FinerThanDigits()) {
        ErrorMessage(edtMennyiseg->RefusalText());
        edtMennyiseg->setFocus(Qt::OtherFocusReason);
        edtMennyiseg->selectAll();
        return;
    }
    if (dbcAnyag->currentIndex() < 0) {
        // A line of no dish or material would never show and could not be deleted.
        ErrorMessage(QStringLiteral("A megadott azonosítón nem létezik tétel!"));
        dbcAnyag->setFocus(Qt::OtherFocusReason);
        return;
    }
    EtlapSor sor;
    sor.datum = dtpEtlap->date();
    sor.etkTip = LookupKey(dbcEtkTip);
    sor.fokSzam = materialMode() ? LookupKey(dbcFokszam) : kEtelFokSzam;
    sor.etelkod = LookupKey(dbcAnyag);
    sor.mennyiseg = edtMennyiseg->Value();
    switch (SaveEtlapSor(m_db, m_room, m_mode == Mode::Modify ? m_azon : 0, sor)) {
    case EtlapRefusal::ClosedMonth:
        widgets::MenuRefusal(kLezart);
        dtpEtlap->setFocus(Qt::OtherFocusReason);
        return;
    case EtlapRefusal::Issued:
        ErrorMessage(QStringLiteral("Erre az étkezésre új tétel nem vihető fel!\rMár ki lett adva a raktárból kiszabattal."));
        return;
    case EtlapRefusal::TooLittle:
        ErrorMessage(QStringLiteral("Túl kevés a megadott mennyiség!"));
        edtMennyiseg->setFocus(Qt::OtherFocusReason);
        return;
    case EtlapRefusal::NoRow:
        Warning(widgets::msg::NincsKivalasztott);
        // The line is gone, so the dialog closes as rejected and the browse refills.
        reject();
        return;
    // HasLetszam does not stop a save here; it is treated like None.
    case EtlapRefusal::HasLetszam:
    case EtlapRefusal::None: break;
    }
    // A modify closes the dialog; the browse then refills and returns to the line.
    if (m_mode == Mode::Modify) {
        if (m_ctx.GetDisplayModify())
            Information(widgets::msg::ModositasSikeres);
        accept();
        return;
    }
    if (m_ctx.GetDisplayNew())
        Information(widgets::msg::UjAdatBekerult);
    // onSaved runs after the reset, so the browse rebuilds its table while the dialog stays open
    // for the next line.
    btnUjfelvitelClick();
    if (onSaved)
        onSaved();
}

}  // namespace gabrolix::menu
