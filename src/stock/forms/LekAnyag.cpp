/*
 * A material card query screen. For a chosen year, date range, dbcFokszam entry and material, it
 * lists every Raktar.DB movement of that material, joined to material, unit, movement kind and
 * partner rows, with totals, and can print them. The constructor builds the controls and
 * FormCreate opens tblAnyag and qryKarton and fills the boxes; the handlers are connected only
 * after that. The material is chosen in dbcAnyag or typed into edtAnyagKod, and lookUpAnyagKod,
 * showProperties and m_refusedFrom keep the two in step and restore a choice after a refused
 * number. BitBtn1Click runs the query and fills m_totals and the total labels, which
 * btnNyomtatClick copies into TqrpAnyagKarton.
 */
#include "stock/forms/LekAnyag.h"
#include "report/Columns.h"
#include "master/forms/Lookups.h"
#include "db/RoomTable.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/Schema.h"
#include "master/forms/CodeTable.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/CaptionGrid.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/RunState.h"
#include "widgets/Messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::stockforms {

using widgets::Button;

namespace {


// A blank label with an object name, for values written later.
QLabel* Value(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// "###,###,##0.00 " and the unit code.
QString Quantity(double q, const QString& unit)
{
    // The number in that pattern, followed by the unit code right after the pattern's trailing
    // space.
    return hu::FormatFloat(u"###,###,##0.00 ", q) + unit;
}

}  // namespace

// Builds the column list from the schema of five tables in a fixed order: Raktar, Anyag, Mertegys,
// Mozgnem, Partner. A name met again, compared without case, gets _n, where n is how often it was
// met before, so repeated names get distinct aliases. A third Megnevezes thus becomes
// Megnevezes_2, the column shown under "Mozgásnem". BitBtn1Click binds the :nyilvszam, :fokszla,
// :datumtol and :datumig parameters. The inner joins drop any Raktar row that lacks a matching row
// in one of the other four tables.
QString AnyagKartonSql(int storeRoom)
{
    struct Source {
        const char* file;
        const char* alias;
    };
    const Source sources[] = {{"Raktar.DB", "r"}, {"Anyag.DB", "a"}, {"Mertegys.DB", "m"},
                              {"Mozgnem.DB", "z"}, {"Partner.DB", "p"}};
    // Keys are lower-case, so names differing only in case count as one.
    QHash<QString, int> seen;  // lower-case name -> times met
    QStringList columns;
    for (const Source& s : sources) {
        const db::TableDef* def = db::schema::FindTable(QLatin1String(s.file));
        for (const db::FieldDef& f : def->fields) {
            const int n = seen.value(f.name.toLower(), 0);
            seen[f.name.toLower()] = n + 1;
            const QString as = n == 0 ? f.name : f.name + u'_' + QString::number(n);
            columns << QStringLiteral("%1.\"%2\" AS \"%3\"").arg(QLatin1String(s.alias), f.name, as);
        }
    }
    // The store room's own quoted table name for each file.
    const auto table = [storeRoom](const char* file) { return db::QuotedRoomTable(storeRoom, file); };
    return QStringLiteral("SELECT %1 FROM %2 r "
                          "JOIN %3 a ON a.NyilvSzam = r.NyilvSzam AND a.FokonyviSzam = r.FokSzla "
                          "JOIN %4 m ON m.MertKod = a.Mertekegyseg "
                          "JOIN %5 z ON z.MozgnemKod = r.Mozgnem "
                          "JOIN %6 p ON p.PartAzon = r.PartAzon "
                          "WHERE r.NyilvSzam = :nyilvszam AND r.FokSzla = :fokszla "
                          "AND r.Datum >= :datumtol AND r.Datum <= :datumig "
                          "ORDER BY r.Datum, r.BK, r.Mozgnem, r.RaktAzon")
        .arg(columns.join(QStringLiteral(", ")), table("Raktar.DB"), table("Anyag.DB"), table("Mertegys.DB"),
             table("Mozgnem.DB"), table("Partner.DB"));
}

// An inactive data set gives all-zero totals. Rows with BK "BE" add to the BE value, quantity, row
// count and BeAr sum; rows with "KI" add only to the KI value and quantity; any other BK is
// skipped. Example: BE 10 worth 500 and KI 4 worth 200 give beMenny 10, beErtek 500, beSorok 1,
// kiMenny 4, kiErtek 200. Rows are read by index, and the data set is left on its first record.
KartonTotals SumKarton(db::DataSet& card)
{
    KartonTotals t;
    if (!card.Active())
        return t;
    const int bk = card.FieldIndex(QStringLiteral("BK"));
    const int menny = card.FieldIndex(QStringLiteral("TetelMenny"));
    const int ertek = card.FieldIndex(QStringLiteral("TetelErtek"));
    const int beAr = card.FieldIndex(QStringLiteral("BeAr"));
    const int n = card.RecordCount();
    for (int i = 0; i < n; ++i) {
        const QString dir = card.ValueAt(i, bk).toString();
        const double q = card.ValueAt(i, menny).toDouble();
        const double v = card.ValueAt(i, ertek).toDouble();
        if (dir == QLatin1String("BE")) {
            t.beErtek += v;
            t.beMenny += q;
            ++t.beSorok;
            t.beArOsszeg += card.ValueAt(i, beAr).toDouble();
        } else if (dir == QLatin1String("KI")) {
            t.kiErtek += v;
            t.kiMenny += q;
        }
    }
    card.First();
    return t;
}

// ---------------------------------------------------------------- report

TqrpAnyagKarton::TqrpAnyagKarton() : Report(QStringLiteral("qrpAnyagKarton"))
{
    using report::RectMm;
    // A 52 mm header without the store-room line. The framed block from 24 mm down holds the
    // material's name, identifier, stock, value and date range, left blank for btnNyomtatClick to
    // fill.
    auto* head = QueryPageHeader(*this, QStringLiteral("Anyagkarton"), 52, false);
    // The framed block of the material.
    head->addRect(QStringLiteral("QRShape3"), {0, 24, report::kPortraitWidth, 26});
    head->addLabel(QStringLiteral("qrlAnyagnev"), QString(), {3, 26, 120, 6})->setFont({.size = 12, .bold = true});
    head->addLabel(QStringLiteral("qrlAzonosito"), QString(), {3, 33, 80, 5});
    head->addLabel(QStringLiteral("qrlKeszlet"), QString(), {3, 39, 80, 5});
    head->addLabel(QStringLiteral("qrlSzorzo"), QString(), {95, 33, 90, 5});
    head->addLabel(QStringLiteral("qrlDatumok"), QString(), {95, 39, 90, 5});

    const QString qty = QStringLiteral("###,##0.00");
    const auto col = [](const char16_t* caption, const char* field, double width, const QString& mask = {}) {
        return report::Column{.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = width,
                              .mask = mask};
    };
    const std::vector<report::Column> columns = {
        col(u"Biz. szám", "BizSzam", 14),          col(u"Dátum", "Datum", 17),
        col(u"Mozgásnem", "Megnevezes_2", 21),     col(u"Irány", "BK", 8),
        col(u"Tétel menny.", "TetelMenny", 19, qty), col(u"Raktárkészlet", "KeszletMenny", 21, qty),
        col(u"Cégnév", "Nev", 25),                 col(u"Fksz.", "FokSzla", 9),
        col(u"Nyilvántatási ár", "KiAr", 22, qty), col(u"Be/ki ár", "BeAr", 16, qty),
        col(u"Tétel érték", "TetelErtek", 18, qty),
    };
    // Column titles go on a 12 mm child band of the header and the values on a 5 mm detail band;
    // AddColumns returns each column's left edge, used just below.
    auto* titles = head->addChild(QStringLiteral("ChildBand1"), 12);
    auto* detail = addDetail(QStringLiteral("QRBand2"), 5);
    const std::vector<double> lefts = report::AddColumns(
        titles, detail, columns,
        {.headingHeight = 4.5, .textTop = 0.3, .textHeight = 4.5, .gap = 1, .headingPt = 7, .textPt = 7});
    // The unit under the two quantity titles.
    for (const auto& [column, unit] : {std::pair{4, "qrlMertegys"}, std::pair{5, "qrlMertegys2"}}) {
        auto* u = titles->addLabel(QLatin1String(unit), QString(),
                                   {lefts[size_t(column)], 5.5, columns[size_t(column)].width - 1, 4.5});
        u->setAlignment(report::kTopRight);
        u->setFontSize(7);
    }
    titles->addHLine(QStringLiteral("QRShape1"), {0, 11, report::kPortraitWidth, 0});

    auto* summary = addSummary(QStringLiteral("QRBand3"), 26);
    summary->addHLine(QStringLiteral("QRShape2"), {0, 0.5, report::kPortraitWidth, 0});
    summary->addLabel(QStringLiteral("QRLabel15"), QStringLiteral("Össz:"), {0, 2, 15, 5})->setBold(true);
    // The eight total labels are blank here; btnNyomtatClick fills each from the screen label it
    // is paired with there.
    const struct {
        const char* name;
        double x, y;
    } totals[] = {{"qrlBe", 16, 2},   {"qrlKi", 16, 7},   {"qrlO", 16, 12},    {"qrlBeC", 76, 2},
                  {"qrlKiC", 76, 7},  {"qrlOC", 76, 12},  {"qrlAtlag", 136, 2}, {"qrlAtlag2", 136, 7}};
    for (const auto& t : totals)
        summary->addLabel(QLatin1String(t.name), QString(), {t.x, t.y, 58, 5});

    shell::AddSignatureBand(summary, report::kPortraitWidth, {.title = 9});
}

// ---------------------------------------------------------------- screen

TfrmLekAnyag::TfrmLekAnyag(shell::WorkContext& ctx, QWidget* parent) : QueryScreen(ctx, QStringLiteral("lekanyag.htm"), parent)
{
    setObjectName(QStringLiteral("frmLekAnyag"));
    setWindowTitle(QStringLiteral("Anyagkarton"));
    resize(1000, 620);

    cmbEv = widgets::Named(new QComboBox(this), "cmbEv");
    MakeYearBox(cmbEv);
    dtpDatumtol = QueryDateBox(this, "dtpDatumtol");
    dtpDatumig = QueryDateBox(this, "dtpDatumig");
    dbcFokszam = widgets::Named(new QComboBox(this), "dbcFokszam");
    dbcAnyag = widgets::Named(new QComboBox(this), "dbcAnyag");
    dbcAnyag->setMinimumWidth(260);
    // Names compares a text with the number of the material dbcAnyag names. LookUp passes the
    // search to lookUpAnyagKod, where speak decides whether a failed search is announced.
    edtAnyagKod = new widgets::CodeBox(this, "edtAnyagKod");
    edtAnyagKod->List = dbcAnyag;
    edtAnyagKod->Names = [this](const QString& text) { return text == nyilvSzam(); };
    edtAnyagKod->LookUp = [this](bool speak) { return lookUpAnyagKod(speak); };
    edtAnyagKod->setToolTip(QStringLiteral("Enter leütésére vagy a mező elhagyásakor keres"));
    edtAnyagKod->setMaximumWidth(70);
    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("Indít"));
    auto* buttons = makeQueryButtons();

    grpAnyag = widgets::Named(new QGroupBox(QStringLiteral("Anyag tulajdonságai"), this), "grpAnyag");
    dbtNyilvSzam = Value(grpAnyag, "dbtNyilvSzam");
    dbtKerekites = Value(grpAnyag, "dbtKerekites");
    dbtMenySzorzo = Value(grpAnyag, "dbtMenySzorzo");
    lblKeszlet = Value(grpAnyag, "lblKeszlet");
    dbtKeszletMin = Value(grpAnyag, "dbtKeszletMin");
    dbtKeszletMax = Value(grpAnyag, "dbtKeszletMax");
    // The values take a width of their own, whatever they say: blank beside a refused
    // number, the group keeps its width and the boxes beside it stay where they are.
    const int valueWidth = grpAnyag->fontMetrics().horizontalAdvance(QStringLiteral("999 999 999,00 MMMM"));
    for (QLabel* l : {dbtNyilvSzam, dbtKerekites, dbtMenySzorzo, lblKeszlet, dbtKeszletMin, dbtKeszletMax}) {
        l->setMinimumWidth(valueWidth);
        l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
    }
    auto* props = new QFormLayout(grpAnyag);
    props->addRow(QStringLiteral("Azonosító:"), dbtNyilvSzam);
    props->addRow(QStringLiteral("Kerekítés:"), dbtKerekites);
    props->addRow(QStringLiteral("Szorzó:"), dbtMenySzorzo);
    props->addRow(QStringLiteral("Készlet:"), lblKeszlet);
    props->addRow(QStringLiteral("Készl. min.:"), dbtKeszletMin);
    props->addRow(QStringLiteral("Készl. max.:"), dbtKeszletMax);

    auto* params = new QGridLayout;
    widgets::AddCaptioned(params, {{QStringLiteral("Év:"), cmbEv, 0, 0},
                                   {QStringLiteral("Dátumtól:"), dtpDatumtol, 1, 0},
                                   {QStringLiteral("Dátumig:"), dtpDatumig, 2, 0},
                                   {QStringLiteral("Főkönyvi szám:"), dbcFokszam, 0, 2, 2},
                                   {QStringLiteral("Anyag"), dbcAnyag, 1, 2}});
    params->addWidget(edtAnyagKod, 1, 4);
    params->addWidget(BitBtn1, 2, 3, Qt::AlignLeft);
    params->setColumnStretch(3, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(params, 1);
    top->addWidget(grpAnyag);

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1", false);
    dsoKarton = widgets::Named(new widgets::DataSetModel(this), "dsoKarton");

    auto* status = new QGridLayout;
    status->addWidget(new QLabel(QStringLiteral("Össz:"), this), 0, 0);
    lblBe = Value(this, "lblBe");
    lblKi = Value(this, "lblKi");
    lblO = Value(this, "lblO");
    lblBeC = Value(this, "lblBeC");
    lblKiC = Value(this, "lblKiC");
    lblOC = Value(this, "lblOC");
    lblAtlag = Value(this, "lblAtlag");
    lblAtlag2 = Value(this, "lblAtlag2");
    status->addWidget(lblBe, 0, 1);
    status->addWidget(lblKi, 0, 2);
    status->addWidget(lblO, 0, 3);
    status->addWidget(lblAtlag, 0, 4);
    status->addWidget(lblBeC, 1, 1);
    status->addWidget(lblKiC, 1, 2);
    status->addWidget(lblOC, 1, 3);
    status->addWidget(lblAtlag2, 1, 4);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);

    // Handlers are connected only after FormCreate, so its filling of the boxes runs none of them;
    // fillAnyag therefore calls showProperties itself.
    FormCreate();

    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmLekAnyag::BitBtn1Click));
    connectQueryButtons();
    connect(cmbEv, &QComboBox::currentTextChanged, this, widgets::GuardedSlot(this, &TfrmLekAnyag::cmbEvChange));
    // activated fires only on a user's choice, so the material list is refilled only when a
    // dbcFokszam entry is picked by hand, not when FormCreate sets it.
    connect(dbcFokszam, &QComboBox::activated, this, widgets::GuardedSlot(this, &TfrmLekAnyag::dbcFokszamClick));
    connect(dbcAnyag, &QComboBox::activated, this, widgets::GuardedSlot(this, &TfrmLekAnyag::dbcAnyagClick));
    // The properties group follows the material chosen, however it is chosen, and shows none
    // while the number box names another or none.
    connect(dbcAnyag, &QComboBox::currentIndexChanged, this, widgets::GuardedSlot(this, &TfrmLekAnyag::showProperties));
    // Every keystroke in the number box reruns showProperties, which blanks the group until the
    // text agrees with the chosen material.
    connect(edtAnyagKod, &QLineEdit::textChanged, this, widgets::GuardedSlot(this, &TfrmLekAnyag::showProperties));
    widgets::OnEnter(dbcAnyag, [this] { widgets::Guarded(this, [&] { dbcAnyagKeyPress(); }); });
    widgets::OnEnter(edtAnyagKod, [this] { widgets::Guarded(this, [&] { edtAnyagKodKeyPress(); }); });
    // Leaving the material box copies its number, as a click does.
    struct FocusOut : QObject {
        TfrmLekAnyag* form;
        FocusOut(TfrmLekAnyag* f) : QObject(f), form(f) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::FocusOut)
                widgets::Guarded(form, [&] { form->dbcAnyagClick(); });
            return QObject::eventFilter(watched, event);
        }
    };
    dbcAnyag->installEventFilter(new FocusOut(this));
    watchRun({cmbEv, dtpDatumtol, dtpDatumig, dbcFokszam, dbcAnyag});
    runState->ShowsGrid(dsoKarton);
    runState->ShowsFigures({lblBe, lblKi, lblO, lblBeC, lblKiC, lblOC, lblAtlag2});
    widgets::ApplyFormConventions(this);
}

// The grid is detached from its model before the data sets it reads from are closed.
TfrmLekAnyag::~TfrmLekAnyag()
{
    DBGrid1->setModel(nullptr);
    if (qryKarton)
        qryKarton->Close();
    if (tblAnyag)
        tblAnyag->Close();
}

void TfrmLekAnyag::closeEvent(QCloseEvent* event)
{
    // Moving the focus away first lets a box being left, such as dbcAnyag through its focus-out
    // filter, run its leaving handler before the dialog closes.
    btnKilep->setFocus();
    QDialog::closeEvent(event);
}

// tblAnyag uses the OrderMegn index, which sets the order of the material list. qryKarton is
// prepared once from AnyagKartonSql for the active store room and is reopened by each run. The
// year box is filled with its signals blocked, and the print button starts disabled.
void TfrmLekAnyag::FormCreate()
{
    db::Database& db = m_ctx.Db();
    tblAnyag = std::make_unique<db::Table>(db, m_ctx.RoomTable(QStringLiteral("Anyag.DB")));
    tblAnyag->SetIndexName(QStringLiteral("OrderMegn"));
    qryKarton = std::make_unique<db::Query>(db, AnyagKartonSql(m_ctx.AktivRaktar));
    setExport(qryKarton.get(), dsoKarton, QStringLiteral("Anyagkarton.csv"), ExportGrid::Reselect);
    {
        const QSignalBlocker block(cmbEv);
        FillEvCombo(m_ctx, cmbEv, dtpDatumtol, dtpDatumig);
    }
    {
        master::FillKeyNameBox(dbcFokszam, master::FokszamLookup(db, m_ctx.AktivRaktar));
        // The context's default entry when the list holds it, otherwise the first entry; on an
        // empty list, index 0 selects nothing.
        const int wanted = dbcFokszam->findData(m_ctx.GetDefaultFokszam());
        dbcFokszam->setCurrentIndex(wanted >= 0 ? wanted : 0);
    }
    fillAnyag();

    dsoKarton->setDataSet(qryKarton.get(), {
        QueryColumn("Datum", u"Dátum", 90),
        QueryColumn("BizSzam", u"Biz. szám", 75),
        QueryColumn("BK", u"BE/KI", 45),
        QueryColumn("Megnevezes_2", u"Mozgásnem", 130),
        QueryColumn("KiAr", u"Nyilv. ár", 80, kMoneyMask),
        QueryColumn("BeAr", u"Be-ki ár", 80, kMoneyMask),
        QueryColumn("TetelMenny", u"Tételmenny.", 95, kQuantityMask),
        QueryColumn("TetelErtek", u"Tételérték", 90, kMoneyMask),
        QueryColumn("KeszletMenny", u"Készletmenny.", 100, kQuantityMask),
        QueryColumn("KeszletErtek", u"Készletérték", 95, kMoneyMask),
        QueryColumn("Lejarat", u"Lejárat", 90),
        QueryColumn("Nev", u"Beszállító", 160),
        QueryColumn("Irszam", u"Irsz.", 50),
        QueryColumn("Telepules", u"Település", 110),
        QueryColumn("Utca", u"Cím", 150),
        QueryColumn("User", u"Felhasználó", 90)
    });
    dsoKarton->attach(DBGrid1);
    btnNyomtat->setEnabled(false);
}

QString TfrmLekAnyag::fokSzam() const
{
    return dbcFokszam->currentData().toString();
}

// With no item selected, currentData is invalid and this gives an empty string.
QString TfrmLekAnyag::nyilvSzam() const
{
    return dbcAnyag->currentData().toString();
}

// Reopens tblAnyag filtered to the current dbcFokszam entry and lists its materials, showing
// Megnevezes with NyilvSzam as item data. m_refusedFrom is cleared because it named a material of
// the old list. The first material is selected, or none when the list is empty, and the number box
// is set to match.
void TfrmLekAnyag::fillAnyag()
{
    tblAnyag->Close();
    tblAnyag->SetFilter(QStringLiteral("FokonyviSzam = :fok"), {{QStringLiteral(":fok"), fokSzam()}});
    tblAnyag->SetFiltered(true);
    tblAnyag->Open();
    dbcAnyag->clear();
    const int fn = tblAnyag->FieldIndex(QStringLiteral("NyilvSzam"));
    const int fm = tblAnyag->FieldIndex(QStringLiteral("Megnevezes"));
    const int n = tblAnyag->RecordCount();
    for (int i = 0; i < n; ++i)
        dbcAnyag->addItem(tblAnyag->ValueAt(i, fm).toString(), tblAnyag->ValueAt(i, fn).toString());
    m_refusedFrom.clear();
    dbcAnyag->setCurrentIndex(n > 0 ? 0 : -1);
    edtAnyagKod->setText(nyilvSzam());
    // Also called directly for FormCreate, when the change signals are not yet connected.
    showProperties();
}

void TfrmLekAnyag::dbcFokszamClick()
{
    fillAnyag();
}

void TfrmLekAnyag::dbcAnyagClick()
{
    // Left naming nothing (beside a refused number), the list writes nothing into the box.
    if (dbcAnyag->currentIndex() >= 0)
        edtAnyagKod->setText(nyilvSzam());
}

// Enter in the list copies its number as a click does, then moves on to the number box.
void TfrmLekAnyag::dbcAnyagKeyPress()
{
    dbcAnyagClick();
    edtAnyagKod->setFocus(Qt::OtherFocusReason);
}

// Searches the item data for the exact text typed. Example: with materials 100 and 200 and 100
// chosen, typing 999 stores "100" in m_refusedFrom, selects nothing and returns false, and that
// index change blanks the properties group. A hit selects that material and returns true.
bool TfrmLekAnyag::lookUpAnyagKod(bool speak)
{
    const int found = dbcAnyag->findData(edtAnyagKod->text());
    if (found < 0) {
        if (speak)
            widgets::Warning(widgets::msg::NemTalalhato);
        // Beside a number that names no material the list names none either.
        if (dbcAnyag->currentIndex() >= 0) {
            // Only when a material was named, so a second refused number in a row keeps the first
            // remembered material.
            m_refusedFrom = nyilvSzam();
            dbcAnyag->setCurrentIndex(-1);
        }
        return false;
    }
    dbcAnyag->setCurrentIndex(found);
    return true;
}

// A found number moves the focus to the start button. A refused one brings back the material named
// before it, or none when nothing was named then, and rewrites the box with that number, so after
// Enter the box never keeps a refused text.
void TfrmLekAnyag::edtAnyagKodKeyPress()
{
    if (lookUpAnyagKod(true)) {
        BitBtn1->setFocus(Qt::OtherFocusReason);
    } else {
        // Enter turns a refused number back to the material chosen before it.
        if (dbcAnyag->currentIndex() < 0)
            dbcAnyag->setCurrentIndex(dbcAnyag->findData(m_refusedFrom));
        edtAnyagKod->setText(nyilvSzam());
    }
}

void TfrmLekAnyag::cmbEvChange()
{
    SetEvRange(cmbEv, dtpDatumtol, dtpDatumig);
}

// Early return example: after 999 was refused, typing 100 back selects 100 again. That index
// change reruns this method, so the current call stops.
void TfrmLekAnyag::showProperties()
{
    // The number of the material named before a refusal typed back: the list names it again
    // (and shows its properties through its own change).
    if (dbcAnyag->currentIndex() < 0 && !m_refusedFrom.isEmpty() && edtAnyagKod->text() == m_refusedFrom) {
        if (const int i = dbcAnyag->findData(m_refusedFrom); i >= 0) {
            dbcAnyag->setCurrentIndex(i);
            return;
        }
    }
    // Reads the material of the current dbcFokszam entry and list item. When the number box does
    // not agree or no row is found, the group, lblAtlag and m_mertKod are cleared.
    db::Statement st(m_ctx.Db(),
                     QStringLiteral("SELECT NyilvSzam, Kerekites, MenySzorzo, KeszletMennyiseg, KeszletMin, KeszletMax, "
                                    "Mertekegyseg, NyilvAr FROM \"%1\" WHERE FokonyviSzam = :f AND NyilvSzam = :n")
                         .arg(m_ctx.RoomTable(QStringLiteral("Anyag.DB"))));
    st.bind(QStringLiteral(":f"), fokSzam()).bind(QStringLiteral(":n"), nyilvSzam());
    // The row is read only when the box agrees, because of the short-circuit.
    if (!edtAnyagKod->Agrees() || !st.step()) {
        for (QLabel* l : {dbtNyilvSzam, dbtKerekites, dbtMenySzorzo, lblKeszlet, dbtKeszletMin, dbtKeszletMax, lblAtlag})
            l->clear();
        m_mertKod.clear();
        return;
    }
    // m_mertKod keeps the unit code for the run's quantity labels and for the print.
    m_mertKod = st.value(6).toString();
    dbtNyilvSzam->setText(st.value(0).toString());
    // Indexes follow the SELECT list: Kerekites is shown as a count of decimals, and the stock,
    // its minimum and maximum each carry the unit.
    dbtKerekites->setText(QString::number(st.int64(1)) + QStringLiteral(" tizedes"));
    dbtMenySzorzo->setText(hu::FloatToStr(st.real(2)));
    lblKeszlet->setText(hu::FormatFloat(u"###,###,##0.00 ", st.real(3)) + m_mertKod);
    dbtKeszletMin->setText(hu::FloatToStr(st.real(4)) + u' ' + m_mertKod);
    dbtKeszletMax->setText(hu::FloatToStr(st.real(5)) + u' ' + m_mertKod);
    lblAtlag->setText(QStringLiteral("Nyilv. átl. ár: ") + hu::FormatMoney(st.real(7)));
}

// Stops when the year box holds no year or runState->FieldsTaken refuses. Running, GridFreeze and
// the progress message hold for the rest of the method. The parameters are cleared and set again
// on the closed query before it is reopened.
void TfrmLekAnyag::BitBtn1Click()
{
    if (!CheckYearBox(cmbEv) || !runState->FieldsTaken(this))
        return;
    const widgets::RunState::Running running(*runState, BitBtn1);
    const widgets::GridFreeze freeze(dsoKarton);
    const shell::ProgressMessage progress;
    qryKarton->Close();
    qryKarton->ClearParams();
    qryKarton->SetParam(QStringLiteral("datumtol"), dtpDatumtol->date());
    qryKarton->SetParam(QStringLiteral("datumig"), dtpDatumig->date());
    qryKarton->SetParam(QStringLiteral("fokszla"), fokSzam());
    qryKarton->SetParam(QStringLiteral("nyilvszam"), nyilvSzam());
    qryKarton->Open();
    // A query knows its fields only once open: the columns are bound again, with their widths.
    dsoKarton->setDataSet(qryKarton.get(), dsoKarton->columns());
    // m_totals feeds the labels below, and their texts are what the print copies.
    m_totals = SumKarton(*qryKarton);

    // Rereads the material first, so m_mertKod holds its current unit for the quantity labels.
    showProperties();
    const QString unit = m_mertKod;
    lblBeC->setText(QStringLiteral("BE: ") + hu::FormatMoney(m_totals.beErtek));
    lblKiC->setText(QStringLiteral("KI: ") + hu::FormatMoney(m_totals.kiErtek));
    lblOC->setText(QStringLiteral("Egyenleg: ") + hu::FormatMoney(m_totals.egyenlegErtek()));
    lblBe->setText(QStringLiteral("BE: ") + Quantity(m_totals.beMenny, unit));
    lblKi->setText(QStringLiteral("KI: ") + Quantity(m_totals.kiMenny, unit));
    lblO->setText(QStringLiteral("Egyenleg: ") + Quantity(m_totals.egyenlegMenny(), unit));
    lblAtlag2->setText(QStringLiteral("Átlagár: ") + hu::FormatMoney(m_totals.atlagAr()));
    runState->Ran(qryKarton->RecordCount() > 0);
}

// Prints nothing when there is no open result, no row, or runState reports the result as stale.
// The material is read again for its name, stock quantity, stock value and unit; when it is not
// found, the name is blank, both figures are 0 and the unit falls back to m_mertKod.
void TfrmLekAnyag::btnNyomtatClick()
{
    if (!qryKarton->Active() || qryKarton->RecordCount() == 0 || runState->Stale())
        return;
    db::Statement st(m_ctx.Db(), QStringLiteral("SELECT Megnevezes, KeszletMennyiseg, KeszletErtek, Mertekegyseg "
                                                    "FROM \"%1\" WHERE FokonyviSzam = :f AND NyilvSzam = :n")
                                         .arg(m_ctx.RoomTable(QStringLiteral("Anyag.DB"))));
    st.bind(QStringLiteral(":f"), fokSzam()).bind(QStringLiteral(":n"), nyilvSzam());
    const bool found = st.step();
    const QString unit = found ? st.value(3).toString() : m_mertKod;

    TqrpAnyagKarton rep;
    rep.setDataSet(qryKarton.get());
    shell::FillReportHeader(rep, m_ctx);
    rep.label(QStringLiteral("qrlAnyagnev"))->setText(found ? st.value(0).toString() : QString());
    rep.label(QStringLiteral("qrlAzonosito"))->setText(QStringLiteral("Azonosító: ") + nyilvSzam());
    rep.label(QStringLiteral("qrlKeszlet"))
        ->setText(QStringLiteral("Készlet: ") + hu::FormatFloat(u"0.###", found ? st.real(1) : 0) + u' ' + unit);
    rep.label(QStringLiteral("qrlSzorzo"))
        ->setText(QStringLiteral("Érték: ") + hu::FormatFloat(u"0.00 ", found ? st.real(2) : 0) + QString::fromUtf16(hu::kCurrencySymbol));
    const QString mask = QStringLiteral("yyyy.MM.dd");
    rep.label(QStringLiteral("qrlDatumok"))
        ->setText(QStringLiteral("Dátumtartomány: ") + dtpDatumtol->date().toString(mask) + QStringLiteral(" - ")
                  + dtpDatumig->date().toString(mask));
    rep.label(QStringLiteral("qrlMertegys"))->setText(u'[' + unit + u']');
    rep.label(QStringLiteral("qrlMertegys2"))->setText(u'[' + unit + u']');
    // The summary labels take the screen labels' texts, so the print shows the same totals and
    // averages as the screen, including lblAtlag from showProperties.
    const std::pair<const char*, QLabel*> totals[] = {{"qrlBeC", lblBeC}, {"qrlKiC", lblKiC},       {"qrlOC", lblOC},
                                                      {"qrlAtlag", lblAtlag}, {"qrlAtlag2", lblAtlag2}, {"qrlBe", lblBe},
                                                      {"qrlKi", lblKi},   {"qrlO", lblO}};
    for (const auto& [name, screen] : totals)
        rep.label(QLatin1String(name))->setText(screen->text());
    shell::ShowReport(rep, m_ctx, this);
    dsoKarton->showCurrent();
}

}  // namespace gabrolix::stockforms
