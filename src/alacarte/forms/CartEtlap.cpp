/*
 * Runs the daily à la carte menu: a browse over a view table that alacarte::BuildTmpCartEtlap
 * fills for the active store room and the picker's day (or every day), a dialog for adding and
 * changing lines, a copy of one day onto another, and the printed list. Every change goes through
 * an alacarte function (CanChange, SaveCartEtlapSor, DeleteCartEtlapSor, CopyCartEtlapDay) that
 * answers with a refusal value. The forms only turn those refusals into messages and focus moves,
 * then refill the view. newLines hooks the dialog's onSaved to the browse's refill, so saved lines
 * show up in the grid.
 */
#include "alacarte/forms/CartEtlap.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/RoomTable.h"
#include "master/Lookups.h"
#include "master/forms/Etkezes.h"
#include "master/forms/Lookups.h"
#include "menu/EtlapOps.h"
#include "menu/forms/Etlap.h"
#include "shell/Datum.h"
#include "shell/ReportFrame.h"
#include "widgets/Lookup.h"
#include "widgets/Controls.h"
#include "widgets/EntryDateBox.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"
#include "widgets/EntryFrame.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace gabrolix::alacarte {

using widgets::ErrorMessage;
using widgets::Information;
using widgets::MenuRefusal;
using widgets::OnEnter;
using widgets::Warning;
namespace msg = widgets::msg;

namespace {

// refused() picks kKiadvaModosit or kKiadvaTorol by its deleting flag. The dialog shows
// kKiadvaMentes when a save meets an Issued refusal.
const QString kKiadvaModosit = QStringLiteral("A tétel nem módosítható!\rMár ki lett adva a raktárból kiszabattal.");
const QString kKiadvaTorol = QStringLiteral("A tétel nem törölhető!\rMár ki lett adva a raktárból kiszabattal.");
const QString kKiadvaMentes = QStringLiteral("Erre az étkezésre új tétel nem vihető fel!\rMár ki lett adva a raktárból kiszabattal.");
const QString kTulKeves = QStringLiteral("Túl kevés a megadott mennyiség, vagy létszám!");
const QString kNincsBearazva =
    QStringLiteral("A módosítandó étel nincs beárazva!\rElőször árazza be, vagy válasszon másik ételt!");
const QString kNoItem = QStringLiteral("Hibás értékadás!\rNem adott meg anyagnevet!");

using widgets::LookupKey;

// Builds a report column from a UTF-16 caption, so accented headings survive, and from Latin-1
// field and mask names. An empty mask and an unset alignment are passed on as they are.
report::Column Col(const char16_t* caption, const char* field, double w, const char* mask = "",
                   std::optional<Qt::Alignment> alignment = {})
{
    return {.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = w,
            .mask = QLatin1String(mask), .alignment = alignment};
}

}  // namespace

// ---------------------------------------------------------------- the list

TqrpCartEtlap::TqrpCartEtlap()
    : EtlapListReport(QStringLiteral("qrpCartEtlap"), QStringLiteral("A la Carte étlap"), {108, 2, 40, 6}, 11,
                      {Col(u"Dátum", "Datum", 24), Col(u"Étkezés típusa", "Megnev", 42), Col(u"Ételnév", "Megnevezes", 64),
                       Col(u"Mennyiség", "Mennyiseg", 26, "0.00"), Col(u"M.e.", "Mertekegyseg", 14),
                       Col(u"Létszám", "Letszam", 20, "", Qt::AlignRight | Qt::AlignTop)},
                      {.firstHeading = 5, .gap = 2})
{
}

void TqrpCartEtlap::SetDatum(const QDate& day, bool allDates)
{
    showDay(day, allDates);
    // One day: the date column stays empty.
    label(QStringLiteral("QRLabel5"))->setText(allDates ? QStringLiteral("Dátum") : QString());
    // The field is cleared as well as the heading, so the data band prints nothing under the empty
    // heading.
    dataText(QStringLiteral("QRDBText1"))->setField(allDates ? QStringLiteral("Datum") : QString());
}

// ---------------------------------------------------------------- the browse

namespace {
// The definition names no table. openView creates the view table and hands it to setView.
master::BrowseDef CartEtlapDef()
{
    using M = master::SearchEntry::Match;
    return {.objectName = QStringLiteral("frmTallozasCartEtlap"),
            .caption = QStringLiteral("A la Carte étlap karbantartása  (étlap 1 főre)"),
            .keyField = QStringLiteral("EtlapAzon"),
            .columns = {{.field = QStringLiteral("Datum"), .title = QStringLiteral("Dátum"), .alignment = Qt::AlignCenter,
                         .width = 95},
                        {.field = QStringLiteral("Megnev"), .title = QStringLiteral("Csoport"), .width = 150},
                        {.field = QStringLiteral("Megnevezes"), .title = QStringLiteral("Ételnév"), .width = 280},
                        {.field = QStringLiteral("Mennyiseg"), .title = QStringLiteral("Mennyiség"),
                         .alignment = Qt::AlignRight | Qt::AlignVCenter, .width = 80},
                        {.field = QStringLiteral("Mertekegyseg"), .title = QStringLiteral("M.e."), .width = 60},
                        {.field = QStringLiteral("Letszam"), .title = QStringLiteral("Létszám"),
                         .alignment = Qt::AlignRight | Qt::AlignVCenter}},
            .searches = {{QStringLiteral("Ételnév"), QStringLiteral("Megnevezes"), M::TextPrefix},
                         {QStringLiteral("Dátum"), QStringLiteral("Datum"), M::Date}},
            .orders = {{.caption = QStringLiteral("Dátum + csoport + ételnév rendezés"), .indexName = QStringLiteral("OrderDatum")},
                       {.caption = QStringLiteral("Ételnév szerint rendez"), .indexName = QStringLiteral("OrderEtel")},
                       {.caption = QStringLiteral("Csoport + ételnév szerint rendez"), .indexName = QStringLiteral("OrderTip")}},
            .csvFile = QStringLiteral("CartEtlap.csv"), .helpTopic = QStringLiteral("TallozasCartEtlap.htm"),
            .openLater = true};
}
}  // namespace

TfrmTallozasCartEtlap::TfrmTallozasCartEtlap(shell::WorkContext& ctx, QWidget* parent)
    : EtlapNapBrowse(ctx, CartEtlapDef(), parent)
{
    setMinimumSize(640, 457);
    resize(860, 540);
    openDays();
}

TfrmTallozasCartEtlap::~TfrmTallozasCartEtlap()
{
    // The destructor body runs before the members are destroyed, so the grid lets go of its model
    // while m_tmp still exists.
    DBGrid1->setModel(nullptr);
}

void TfrmTallozasCartEtlap::openView()
{
    // The table object is made over kNezetTable first; BuildTmpCartEtlap then fills that table in
    // the database.
    m_tmp = std::make_unique<db::Table>(database(), kNezetTable);
    // Opening always starts on today, whatever the picker held before.
    dtpEtlap->setDate(QDate::currentDate());
    // allDates is not set here, unlike in BuildTmpCartEtlap, so the every-day checkbox plays no
    // part on opening.
    CartNezetOptions o;
    o.storeRoom = ctx().AktivRaktar;
    o.datum = dtpEtlap->date();
    o.table = kNezetTable;
    alacarte::BuildTmpCartEtlap(database(), o);
    setView(m_tmp.get(), def().columns);
}

void TfrmTallozasCartEtlap::BuildTmpCartEtlap()
{
    // The freeze keeps the grid still while the table is rebuilt and reread. It lets go when the
    // method returns.
    const widgets::GridFreeze freeze(dsoTorzs);
    CartNezetOptions o;
    o.storeRoom = ctx().AktivRaktar;
    o.datum = dtpEtlap->date();
    o.allDates = chkDatum->isChecked();
    o.table = kNezetTable;
    alacarte::BuildTmpCartEtlap(database(), o);
    // Refresh rereads the rebuilt table. First then moves to its first row, so the earlier cursor
    // position is not kept.
    m_tmp->Refresh();
    m_tmp->First();
}

// Turns a refusal into its message and returns true when there was one, which stops the caller.
// NoRow means the line is no longer there, so the view is refilled too. Any other value, None
// included, returns false.
bool TfrmTallozasCartEtlap::refused(CartEtlapRefusal r, bool deleting)
{
    switch (r) {
    case CartEtlapRefusal::ClosedMonth: MenuRefusal(msg::LezartHonap); return true;
    case CartEtlapRefusal::Issued: Warning(deleting ? kKiadvaTorol : kKiadvaModosit); return true;
    case CartEtlapRefusal::NoRow:
        Warning(msg::NincsKivalasztott);
        BuildTmpCartEtlap();
        return true;
    default: return false;
    }
}

bool TfrmTallozasCartEtlap::lineMayChange(bool deleting, qint64& azon)
{
    // An empty view gives a warning and nothing further happens.
    if (isEmpty()) {
        Warning(msg::NincsKivalasztott);
        return false;
    }
    // The id is handed back through azon, so the caller can delete or open that same line.
    azon = m_tmp->FieldByName(QStringLiteral("EtlapAzon")).AsInteger();
    // The line's own date counts, whatever day the picker shows.
    return !refused(CanChange(database(), ctx().AktivRaktar, azon), deleting);
}

void TfrmTallozasCartEtlap::newLines(const QDate& day)
{
    TfrmUjCartEtlap dialog(ctx(), this);
    // Each save in the dialog refills the browse through onSaved.
    dialog.onSaved = [this] { BuildTmpCartEtlap(); };
    dialog.ShowNew(day);
}

void TfrmTallozasCartEtlap::modifyLine(qint64 azon)
{
    TfrmUjCartEtlap dialog(ctx(), this);
    // A false answer means the line was gone before the dialog could open.
    if (!dialog.ShowModify(azon))
        Warning(msg::NincsKivalasztott);
}

void TfrmTallozasCartEtlap::btnTorolClick()
{
    qint64 azon = 0;
    // lineMayChange shows its own warning when it refuses.
    if (!lineMayChange(true, azon))
        return;
    if (!widgets::ConfirmOk(msg::ValobanTorli))
        return;
    // Tested again inside the deletion: another workstation may have issued it meanwhile.
    refused(DeleteCartEtlapSor(database(), ctx().AktivRaktar, azon), true);
    // The view is refilled whatever the deletion answered. The grid then shows its current row.
    BuildTmpCartEtlap();
    dsoTorzs->showCurrent();
}

void TfrmTallozasCartEtlap::btnMasolClick()
{
    // A copy takes one source day, so the button does nothing while every day is shown.
    if (chkDatum->isChecked())
        return;
    const QDate target = askTargetDay();
    // The picker's day is copied onto the target day. A Self or ClosedMonth refusal shows its
    // message and leaves the view as it was. None refills the view and reports the copy.
    const CartCopyResult r = CopyCartEtlapDay(database(), ctx().AktivRaktar, dtpEtlap->date(), target);
    switch (r.refusal) {
    case CartCopyRefusal::Self: ErrorMessage(msg::NemMasolhatoOnmagara); return;
    case CartCopyRefusal::ClosedMonth: MenuRefusal(msg::LezartHonap); return;
    case CartCopyRefusal::None: break;
    }
    BuildTmpCartEtlap();
    dsoTorzs->showCurrent();
    Information(msg::EtlapMasolva);
}

void TfrmTallozasCartEtlap::btnPrintClick()
{
    TqrpCartEtlap rep;
    // The report gets the picker's day and the checkbox, so its heading and date column match what
    // m_tmp holds.
    rep.SetDatum(dtpEtlap->date(), chkDatum->isChecked());
    // The list prints the rows of m_tmp, the view table the grid shows.
    master::ShowListReport(rep, *m_tmp, ctx(), this);
    dsoTorzs->showCurrent();
}

// ---------------------------------------------------------------- the line dialog

TfrmUjCartEtlap::TfrmUjCartEtlap(shell::WorkContext& ctx, QWidget* parent)
    : CartTetelDialog(ctx, true, QStringLiteral("frmUjCartEtlap"), parent)
{
    dtpEtlap = menu::MakeEtlapDateBox(this);
    dbcEtkTip = menu::MakeEtkTipBox(this);

    etelRows()->addRow(QStringLiteral("Étel:"), dbcAnyag);

    edtMennyiseg = master::DecimalEdit(this, QStringLiteral("edtMennyiseg"), 2, 1000);
    edtFo = master::DecimalEdit(this, QStringLiteral("edtFo"), 0, 1000000);
    for (widgets::FlEdit* e : {edtMennyiseg, edtFo}) {
        // A value refused in either box is shown as an error message.
        e->OnRefuse = ErrorMessage;
        e->setMaximumWidth(110);
    }
    // Starts as adag; for materials, showItem replaces it with the chosen item's unit.
    lblMertegys = widgets::Named(new QLabel(QStringLiteral("adag"), this), "lblMertegys");
    QFont bold = lblMertegys->font();
    bold.setBold(true);
    lblMertegys->setFont(bold);
    QFormLayout* form =
        menu::EtlapSorRows(this, dtpEtlap, dbcEtkTip, GroupBox1, QStringLiteral("Mennyiség/fő:"), edtMennyiseg, lblMertegys,
                           QStringLiteral("A mennyiséget 1 főre kell megadni!"), "Label6");
    auto* fo = new QLabel(QStringLiteral("fő"), this);
    fo->setFont(bold);
    form->addRow(QStringLiteral("Létszám:"), menu::WithUnit(edtFo, fo));

    widgets::EntryFrame(this, form, QStringLiteral("UjCartEtlap.htm"));

    // Enter: date, group, the kind, the ledger number (materials) or the item, quantity, persons, Rögzít.
    widgets::SetEntryOrder({dtpEtlap, dbcEtkTip});
    // After the group, Enter goes to whichever kind button is checked, and the entry chain goes on
    // from there.
    OnEnter(dbcEtkTip, [this] { (rbAnyag->isChecked() ? rbAnyag : rbRecept)->setFocus(Qt::TabFocusReason); });
    widgets::SetEntryOrder({dbcFokszam, dbcAnyag, edtMennyiseg, edtFo, btnRogzit});

    // FormCreate: the ledger numbers and the groups by code.
    db::Database& d = m_ctx.Db();
    master::FillKeyNameBox(dbcFokszam, master::FokszamLookup(d, m_ctx.AktivRaktar));
    // Groups are loaded in code order, with the name shown and the code kept as item data;
    // findData and LookupKey work on that code.
    db::Statement st(d, QStringLiteral("SELECT Csoport, Megnev FROM %1 ORDER BY Csoport")
                            .arg(db::QuotedRoomTable(m_ctx.AktivRaktar, "CartCsop.db")));
    while (st.step())
        dbcEtkTip->addItem(st.value(1).toString(), st.value(0));
    widgets::ApplyFormConventions(this);
}

TfrmUjCartEtlap::~TfrmUjCartEtlap() = default;

void TfrmUjCartEtlap::showItem()
{
    const CartTetel* t = currentItem();
    // A quantity typed before another item was chosen stays as typed; the save judges it.
    if (!anyag()) {
        lblMertegys->setText(QStringLiteral("adag"));
        edtMennyiseg->SetDigitsKeepingText(2);
    } else if (t) {
        lblMertegys->setText(t->egysegNev);
        // The item's rounding digits are clamped to 0..3: 5 gives 3, and -1 gives 0.
        edtMennyiseg->SetDigitsKeepingText(std::clamp(t->kerekites, 0, 3));
    } else {
        // A material with no current item shows no unit.
        lblMertegys->clear();
    }
}

void TfrmUjCartEtlap::dbcAnyagClick()
{
    // When anyag() is false, showItem would only set adag again, so only a material's item change
    // updates the unit.
    if (anyag())
        showItem();
}

int TfrmUjCartEtlap::exec(Mode mode, const QString& caption)
{
    // No day up to the last closed one, in either mode: a change cannot move a line into a closed month.
    const QDate first = menu::ElsoNyitottNap(m_ctx.Db(), m_ctx.AktivRaktar, m_ctx.LezartHoDat);
    // The lower limit is set only when the picker's day is on or after the first open day.
    // Example: with 1 March as the first open day, a line for 5 March can move only to 1 March or
    // later. A line dated 20 February gets no lower limit, so opening it does not force its date
    // to change. The save still refuses a closed month.
    dtpEtlap->setLimits(first.isValid() && dtpEtlap->date() >= first ? first : QDate(), QDate());
    return CartTetelDialog::exec(mode, caption);
}

void TfrmUjCartEtlap::ShowNew(const QDate& day)
{
    m_azon = 0;
    dtpEtlap->setDate(day);
    // The first group, or none when the list is empty.
    dbcEtkTip->setCurrentIndex(dbcEtkTip->count() > 0 ? 0 : -1);
    // The workstation's default ledger number if the box holds it, else the first one, else none.
    const int fok = dbcFokszam->findData(m_ctx.GetDefaultFokszam());
    dbcFokszam->setCurrentIndex(fok >= 0 ? fok : (dbcFokszam->count() > 0 ? 0 : -1));
    // Then resets to a dish, a quantity of 1 for 1 person.
    btnUjfelvitelClick();
    exec(Mode::New, QStringLiteral("Új adat felvitele"));
}

bool TfrmUjCartEtlap::ShowModify(qint64 etlapAzon)
{
    db::Statement st(m_ctx.Db(), QStringLiteral("SELECT Datum, Csoport, FokSzam, Etelkod, Mennyiseg, Letszam FROM %1 "
                                                "WHERE EtlapAzon = :a")
                                     .arg(db::QuotedRoomTable(m_ctx.AktivRaktar, "CartEtlap.DB")));
    st.bind(QStringLiteral(":a"), etlapAzon);
    // A line deleted in the meantime gives false before any control is touched.
    if (!st.step())
        return false;
    const CartEtlapSor row{st.value(0).toDate(), st.value(1).toString(), st.value(2).toString(), st.value(3).toString(),
                           st.real(4), st.int64(5)};
    st.reset();
    m_azon = etlapAzon;
    dtpEtlap->setDate(row.datum);
    dbcEtkTip->setCurrentIndex(dbcEtkTip->findData(row.csoport));
    // Any ledger number other than kEtelFokSzam marks a material. Its ledger number is selected
    // before rbAnyagClick, and the item is looked up in dbcAnyag only after the kind is set.
    if (row.fokSzam != menu::kEtelFokSzam) {
        dbcFokszam->setCurrentIndex(dbcFokszam->findData(row.fokSzam));
        rbAnyagClick();
    } else {
        rbReceptClick();
    }
    const int i = dbcAnyag->findData(row.etelkod);
    if (i >= 0)
        dbcAnyag->setCurrentIndex(i);
    else
        ErrorMessage(kNincsBearazva);  // the first priced item stands, for another to be chosen
    showItem();
    // The quantity is set after showItem, which may have changed the box's decimals to the item's.
    edtMennyiseg->SetValue(row.mennyiseg);
    edtFo->SetValue(double(row.letszam));
    exec(Mode::Modify, QStringLiteral("Adat módosítása"));
    // True once the line was found and the dialog has run, whatever the dialog ended with.
    return true;
}

void TfrmUjCartEtlap::btnUjfelvitelClick()
{
    rbReceptClick();
    edtMennyiseg->SetValue(1);
    edtFo->SetValue(1);
    rbRecept->setFocus(Qt::OtherFocusReason);
}

void TfrmUjCartEtlap::btnRogzitClick()
{
    // No item chosen: nothing is saved and focus goes to the item box.
    if (dbcAnyag->currentIndex() < 0) {
        ErrorMessage(kNoItem);
        dbcAnyag->setFocus(Qt::OtherFocusReason);
        return;
    }
    // FirstUnchecked gives the first box whose text fails its check, testing the quantity before
    // the persons.
    widgets::FlEdit* bad = widgets::FirstUnchecked({edtMennyiseg, edtFo});
    // Finer than the item's digits: typed for the item chosen before.
    if (!bad && edtMennyiseg->FinerThanDigits())
        bad = edtMennyiseg;
    if (bad) {
        ErrorMessage(bad->RefusalText());
        bad->setFocus(Qt::OtherFocusReason);
        return;
    }
    CartEtlapSor sor;
    sor.datum = dtpEtlap->date();
    sor.csoport = LookupKey(dbcEtkTip);
    // A dish is stored under kEtelFokSzam. This is how ShowModify tells dishes from materials when
    // it reloads a line.
    sor.fokSzam = rbAnyag->isChecked() ? LookupKey(dbcFokszam) : menu::kEtelFokSzam;
    sor.etelkod = LookupKey(dbcAnyag);
    sor.mennyiseg = edtMennyiseg->Value();
    // The person count is stored as a whole number; any fraction is cut off.
    sor.letszam = qint64(edtFo->Value());
    // A new line passes id 0. A modified line passes its own id.
    switch (SaveCartEtlapSor(m_ctx.Db(), m_ctx.AktivRaktar, mode() == Mode::Modify ? m_azon : 0, sor)) {
    case CartEtlapRefusal::ClosedMonth:
        MenuRefusal(msg::LezartHonap);
        dtpEtlap->setFocus(Qt::OtherFocusReason);
        return;
    case CartEtlapRefusal::Issued: ErrorMessage(kKiadvaMentes); return;
    case CartEtlapRefusal::TooLittle:
        ErrorMessage(kTulKeves);
        edtMennyiseg->setFocus(Qt::OtherFocusReason);
        return;
    case CartEtlapRefusal::NoRow:
        Warning(msg::NincsKivalasztott);
        // The line was removed while the dialog was open, so the dialog closes.
        reject();
        return;
    case CartEtlapRefusal::None: break;
    }
    afterSave();
}

}  // namespace gabrolix::alacarte
