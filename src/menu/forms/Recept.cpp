/*
 * Maintains recipes: a browse of dish headers, with the selected dish's ingredient lines and
 * preparation text beneath it, plus dialogs for a header, an ingredient line and a copy's code.
 * The header table drives the detail: each move of its cursor reruns Query1 for that dish's lines,
 * but only while SyncDetail is on. Each edit dialog detaches the browse's grids in its constructor
 * and reattaches them when its modal run ends; the ingredient dialog first recalculates the dish's
 * totals. Reads and writes go through free functions that take a ReceptContext of database, store
 * room and today's date.
 */
#include "menu/forms/Recept.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "base/ZeroPad.h"
#include "db/Database.h"
#include "master/forms/CodeTable.h"
#include "menu/forms/ReceptReports.h"
#include "shell/CsvExport.h"
#include "shell/Confirm.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "widgets/Lookup.h"
#include "widgets/ClickTable.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"
#include "widgets/EntryFrame.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::menu {

using widgets::ErrorMessage;
using widgets::Information;
using widgets::Warning;
using shell::frmDialog;

// Points at the most recently constructed browse; the destructor clears it only while it still
// points at that same instance.
TfrmTallozasRecept* frmTallozasRecept = nullptr;

namespace {

// Shared by the name check of both save branches of the header dialog.
const QString kNevKotelezo = QStringLiteral("A receptnevet kötelező megadni!");
// Upper limit passed to the ingredient quantity edit.
constexpr double kMaxMennyiseg = 10000000;

using widgets::Button;

// The code edit of the two modes: white and enabled for a new dish, grey and disabled otherwise.
void SetKeyEditable(QWidget* edit, bool editable)
{
    edit->setEnabled(editable);
    QPalette pal = edit->palette();
    // Enabled edits get white and disabled ones the palette's Button colour, so a locked code
    // reads as grey rather than as an empty white field.
    const QColor base = editable ? QColor(Qt::white) : pal.color(QPalette::Active, QPalette::Button);
    // Base is written into every colour group because a disabled widget paints from the Disabled
    // group; changing only Active would leave the locked edit's background as before.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Base, base);
    edit->setPalette(pal);
}

// Items of a lookup combo: the shown text and the key as its data.
void FillLookup(QComboBox* combo, db::Table& t, const QString& keyField, const QString& nameField, bool keyFirst)
{
    // Cleared first, so filling a combo a second time replaces its items instead of adding
    // duplicates.
    combo->clear();
    // Opens the table itself, so a caller may pass one it has just constructed.
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
        const QString key = t.FieldByName(keyField).AsString();
        const QString name = t.FieldByName(nameField).AsString();
        // With key 311 and name Bread the text is "311 - Bread" when keyFirst is set and "Bread
        // (311)" otherwise; the key is stored as item data, which is what SelectKey searches.
        combo->addItem(keyFirst ? QString(key + QStringLiteral(" - ") + name) : QString(name + QStringLiteral(" (") + key + u')'),
                       key);
    }
}

using widgets::LookupKey;

// Selects the item of `key`; a key that is not there leaves the combo where it was.
bool SelectKey(QComboBox* combo, const QString& key)
{
    // findData matches the item data, so the search is on the keys filled by FillLookup and never
    // on the shown text.
    const int i = combo->findData(key);
    // Callers decide the fallback: the ingredient dialog's ShowNew then takes the first ledger
    // number, while the header dialog's ShowModify keeps whatever item the combo had.
    if (i < 0)
        return false;
    combo->setCurrentIndex(i);
    return true;
}

// Runs `body`, then `close` however `body` ends. An error of `close` reaches the
// caller's handler instead of escaping a destructor, which would end the program.
template <typename Body, typename Close>
void WithClose(Body&& body, Close&& close)
{
    try {
        body();
    } catch (...) {
        // The close step's own failure is swallowed here, so the body's exception is the one that
        // leaves.
        try {
            close();
        } catch (...) {
        }
        throw;
    }
    // On a normal finish the close step runs outside any try, so its exception reaches the caller
    // unchanged.
    close();
}

}  // namespace

// ---------------------------------------------------------------- browse

TfrmTallozasRecept::TfrmTallozasRecept(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmTallozasRecept"));
    resize(980, 640);
    // Makes this instance reachable through the global pointer for as long as it lives.
    frmTallozasRecept = this;

    btnFelvitel = Button(this, "btnFelvitel", QStringLiteral("&Új"));
    btnModosit = Button(this, "btnModosit", QStringLiteral("&Módosít"));
    btnTorol = Button(this, "btnTorol", QStringLiteral("&Töröl"));
    btnMasol = Button(this, "btnMasol", QStringLiteral("Más&ol"));
    auto* lblOrder = new QLabel(QStringLiteral("Rendezés:"), this);
    comOrder = widgets::Named(new QComboBox(this), "comOrder");
    comOrder->addItems({QStringLiteral("Receptnév + norma szerint rendez"), QStringLiteral("Ételkód szerint rendez"),
                        QStringLiteral("Norma szerint rendez")});
    auto* lblSearch = new QLabel(QStringLiteral("Keresés:"), this);
    comSearch = widgets::Named(new QComboBox(this), "comSearch");
    comSearch->addItems({QStringLiteral("Ételkód"), QStringLiteral("Receptnév")});
    edtSearch = widgets::Named(new QLineEdit(this), "edtSearch");
    edtSearch->setToolTip(QStringLiteral("Kereséshez üsse le az ENTER-t"));
    edtSearch->setPlaceholderText(edtSearch->toolTip());
    // The search runs only on Enter, not on each keystroke.
    widgets::OnEnter(edtSearch, [this] { edtSearchKeyPress(); });

    // DBGrid1 lists the dish headers and DBGrid2 the ingredient lines of the current dish.
    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1");
    DBGrid2 = widgets::BrowseGrid(this, "DBGrid2");
    memRecept = widgets::Named(new QPlainTextEdit(this), "memRecept");
    memRecept->setReadOnly(true);
    dsoReceptfej = widgets::Named(new widgets::DataSetModel(this), "dsoReceptfej");
    dsoRecept = widgets::Named(new widgets::DataSetModel(this), "dsoRecept");

    btnFelvitelA = Button(this, "btnFelvitelA", QStringLiteral("Ú&j"));
    btnModositA = Button(this, "btnModositA", QStringLiteral("Mó&dosít"));
    btnTorolA = Button(this, "btnTorolA", QStringLiteral("Tö&röl"));
    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("&Export"));
    btnFresh = Button(this, "btnFresh", QStringLiteral("&Táp. szám."));
    btnPrint = Button(this, "btnPrint", QStringLiteral("&Nyomtat"));
    btnKilep = Button(this, "btnKilep", QStringLiteral("&Bezár"));
    btnSugo = Button(this, "btnSugo", QStringLiteral("&Súgó"));

    auto* top = new QHBoxLayout;
    for (QPushButton* b : {btnFelvitel, btnModosit, btnTorol, btnMasol})
        top->addWidget(b);
    top->addSpacing(12);
    top->addWidget(lblOrder);
    top->addWidget(comOrder);
    top->addSpacing(12);
    top->addWidget(lblSearch);
    top->addWidget(comSearch);
    top->addWidget(edtSearch, 1);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(DBGrid2, 3);
    lowerLayout->addWidget(memRecept, 2);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGrid1);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* bottom =
        widgets::ButtonRow({btnFelvitelA, btnModositA, btnTorolA, BitBtn1, btnFresh, btnPrint}, {btnSugo, btnKilep});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    widgets::ConnectClicks(this, {{btnFelvitel, &TfrmTallozasRecept::btnFelvitelClick},
                                  {btnModosit, &TfrmTallozasRecept::btnModositClick},
                                  {btnTorol, &TfrmTallozasRecept::btnTorolClick},
                                  {btnMasol, &TfrmTallozasRecept::btnMasolClick},
                                  {btnFelvitelA, &TfrmTallozasRecept::btnFelvitelAClick},
                                  {btnModositA, &TfrmTallozasRecept::btnModositAClick},
                                  {btnTorolA, &TfrmTallozasRecept::btnTorolAClick},
                                  {btnFresh, &TfrmTallozasRecept::btnFreshClick},
                                  {btnPrint, &TfrmTallozasRecept::btnPrintClick},
                                  {BitBtn1, &TfrmTallozasRecept::BitBtn1Click}});
    connect(btnKilep, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ConnectHelpButton(btnSugo, QStringLiteral("tallozasrecept.htm"));

    // Opens the tables and builds both models; the widgets above must already exist because
    // FormCreate sets the combos' first entries and attaches the models to the grids.
    FormCreate();
    // Connected after the first order is set: opening is not a user's choice.
    connect(comOrder, &QComboBox::currentIndexChanged, this,
            [this](int entry) { widgets::Guarded(this, [&] { comOrderChange(entry); }); });
    widgets::ApplyFormConventions(this);
    DBGrid1->setFocus();
}

TfrmTallozasRecept::~TfrmTallozasRecept()
{
    // The grids must not read closed datasets while they go.
    DBGrid1->setModel(nullptr);
    DBGrid2->setModel(nullptr);
    // Another browse may have taken the global pointer meanwhile, and it is left alone then.
    if (frmTallozasRecept == this)
        frmTallozasRecept = nullptr;
}

ReceptContext TfrmTallozasRecept::Context() const
{
    // The date is read at each call, so a browse left open past midnight works with the new day.
    return ReceptContext{m_ctx.Db(), m_storeRoom, QDate::currentDate()};
}

void TfrmTallozasRecept::FormCreate()
{
    // The store room is fixed when the browse opens; later changes of the active room do not reach
    // this browse or its dialogs, which all take their context from here.
    m_storeRoom = m_ctx.AktivRaktar;
    db::Database& d = m_ctx.Db();
    tblReceptfej = std::make_unique<db::Table>(d, m_ctx.RoomTable(QStringLiteral("ReceptFej.DB")));
    tblRecept = std::make_unique<db::Table>(d, m_ctx.RoomTable(QStringLiteral("Recept.DB")));
    tblAnyag = std::make_unique<db::Table>(d, m_ctx.RoomTable(QStringLiteral("Anyag.DB")));
    tblFokszam = std::make_unique<db::Table>(d, m_ctx.RoomTable(QStringLiteral("Fokszam.DB")));
    tblMertegys = std::make_unique<db::Table>(d, m_ctx.RoomTable(QStringLiteral("Mertegys.DB")));
    // The search starts on the name entry and the order on the first entry, whose index
    // OrderMegnev is set just below to match.
    comSearch->setCurrentIndex(1);
    comOrder->setCurrentIndex(0);
    tblReceptfej->SetIndexName(QStringLiteral("OrderMegnev"));
    tblReceptfej->Open();
    tblRecept->Open();
    tblAnyag->SetIndexName(QStringLiteral("OrderMegn"));
    tblAnyag->Open();
    tblFokszam->Open();
    tblMertegys->Open();

    // The detail query below is built once from the context's table names; afterwards only its
    // :etelkod parameter changes.
    const ReceptContext ctx = Context();
    // The unit is joined outside the line: a material with an unknown unit still shows its line.
    Query1 = std::make_unique<db::Query>(
        d, QStringLiteral("SELECT r.Mennyiseg, r.FokSzla, r.NyilvSzam, a.Megnevezes, r.ReceptAzon, "
                          "m.MertKod AS Megnevezes_1 FROM %1 r "
                          "JOIN %2 a ON a.FokonyviSzam = r.FokSzla AND a.NyilvSzam = r.NyilvSzam "
                          "LEFT JOIN %3 m ON m.MertKod = a.Mertekegyseg "
                          "WHERE r.EtelKod = :etelkod ORDER BY a.Megnevezes COLLATE HU, r.ReceptAzon")
               .arg(ctx.table("Recept.DB"), ctx.table("Anyag.DB"), ctx.table("Mertegys.DB")));

    using widgets::GridColumn;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString money = QStringLiteral("###,###,##0.00");
    const QString amount = QStringLiteral("###,###,##0.###");
    std::vector<GridColumn> fej{
        {QStringLiteral("EtelKod"), QStringLiteral("Ételkód"), Qt::AlignLeft | Qt::AlignVCenter, {}, {}, 55},
        {QStringLiteral("Megnevezes"), QStringLiteral("Megnevezés"), Qt::AlignLeft | Qt::AlignVCenter, {}, {}, 260},
        {QStringLiteral("Netto"), QStringLiteral("Nettó ár"), right, {}, money, 80},
        {QStringLiteral("Afa"), QStringLiteral("ÁFA érték"), right, {}, money, 80},
        {QStringLiteral("Enorma"), QStringLiteral("Norma"), Qt::AlignLeft | Qt::AlignVCenter, {}, {}, 60},
    };
    // Each nutrient becomes a right-aligned column with up to three decimals, after the header's
    // fixed columns.
    const std::pair<const char*, const char16_t*> nutrients[] = {
        {"Energia", u"Energia [KJ]"},       {"Feherje", u"Fehérje [g]"},      {"Allati", u"Állati feh. [g]"},
        {"Zsir", u"Zsír [g]"},              {"ZsirTe", u"Telített zsír [g]"}, {"Transz", u"Transz zsír [g]"},
        {"Szenhidrat", u"Szénhidrát [g]"},  {"Cukor", u"Cukor [g]"},          {"Hamu", u"Hamu [g]"},
        {"Rost", u"Rost [g]"},              {"Koleszterin", u"Koleszterin [g]"}, {"Kalcium", u"Kálcium [g]"},
        {"So", u"Só [g]"},                  {"HCukor", u"H. adott cukor [g]"}, {"HSo", u"H. adott só [g]"},
    };
    for (const auto& [field, title] : nutrients)
        fej.push_back({QLatin1String(field), QString::fromUtf16(title), right, {}, amount, 90});
    // The date and food-type columns come last, left-aligned and unformatted.
    for (const auto& [field, title] : {std::pair{"LetrDat", u"Létrehozva"}, std::pair{"ModDat", u"Módosítva"},
                                       std::pair{"UseDat", u"Utolsó használat"}, std::pair{"EndDat", u"Megszünés"},
                                       std::pair{"ValtAzon", u"Ételféleség"}})
        fej.push_back({QLatin1String(field), QString::fromUtf16(title), Qt::AlignLeft | Qt::AlignVCenter, {}, {}, 90});
    // The header model reads tblReceptfej directly, so its row order is whatever index the order
    // combo last set.
    dsoReceptfej->setDataSet(tblReceptfej.get(), std::move(fej));
    dsoReceptfej->attach(DBGrid1);
    // After the model's own handler: the header table is on the clicked row by then.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { widgets::Guarded(this, [this] { tblReceptfejAfterScroll(); }); });

    // A null parameter matches no line, so the query opens empty until the first sync below gives
    // it a code.
    Query1->SetParam(QStringLiteral(":etelkod"), QVariant());
    Query1->Open();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    dsoRecept->setDataSet(Query1.get(), {{QStringLiteral("Megnevezes"), QStringLiteral("Anyagnév"), left, {}, {}, 240},
                                         {QStringLiteral("Mennyiseg"), QStringLiteral("Mennyiség"), right, {}, amount, 90},
                                         {QStringLiteral("Megnevezes_1"), QStringLiteral("M.e."), left, {}, {}, 50},
                                         {QStringLiteral("FokSzla"), QStringLiteral("Fők. szám"), left, {}, {}, 70},
                                         {QStringLiteral("NyilvSzam"), QStringLiteral("Nyilv. szám"), left, {}, {}, 70}});
    dsoRecept->attach(DBGrid2);

    // Turned on only once both models exist, because the sync writes into the detail model and the
    // memo.
    SyncDetail = true;
    tblReceptfejAfterScroll();
    setWindowTitle(QStringLiteral("Receptek karbantartása - az értékek 100 adagra értendőek"));
    // Táp. szám. is offered only while the stored flag says the nutrient totals are stale.
    btnFresh->setEnabled(m_ctx.GetTapValt());
}

namespace {
// An empty set: nothing is chosen, and the user is told so.
bool NoneChosen(db::DataSet& set)
{
    // A set with rows counts as chosen, with no further check of its current row.
    if (!set.IsEmpty())
        return false;
    Warning(widgets::msg::NincsKivalasztott);
    return true;
}
}  // namespace

bool TfrmTallozasRecept::noDish()
{
    return NoneChosen(*tblReceptfej);
}

QString TfrmTallozasRecept::currentEtelKod()
{
    // An empty table gives an empty code instead of reading a field of no row.
    if (tblReceptfej->IsEmpty())
        return QString();
    return tblReceptfej->FieldByName(QStringLiteral("EtelKod")).AsString();
}

// Unlike FreezeGrids, this leaves the grids off until AttachGrids is called; the dialogs call it
// in their constructors, and ReceptDialog::FormClose undoes it.
void TfrmTallozasRecept::DetachGrids()
{
    SyncDetail = false;
    dsoReceptfej->setEnabled(false);
    dsoRecept->setEnabled(false);
}

// Callers keep the returned object in a local for the length of their work; the callback it
// carries turns SyncDetail back on, re-reads the headers when asked, and refills the detail from
// the current header row.
widgets::GridFreeze TfrmTallozasRecept::FreezeGrids(bool refreshHeaders)
{
    SyncDetail = false;
    return widgets::GridFreeze({dsoReceptfej, dsoRecept}, [this, refreshHeaders] {
        SyncDetail = true;
        if (refreshHeaders)
            tblReceptfej->Refresh();
        tblReceptfejAfterScroll();
    });
}

// Enables the models again and refills the detail, because the header cursor may have moved while
// the grids were off.
void TfrmTallozasRecept::AttachGrids()
{
    SyncDetail = true;
    dsoReceptfej->setEnabled(true);
    dsoRecept->setEnabled(true);
    tblReceptfejAfterScroll();
}

void TfrmTallozasRecept::tblReceptfejAfterScroll()
{
    // Off while the grids are detached or frozen, so bulk work on the header table does not rerun
    // the detail query for each row it passes.
    if (!SyncDetail)
        return;
    const bool any = !tblReceptfej->IsEmpty();
    // The query is closed before its parameter changes and reopened afterwards, which is what
    // reruns it.
    Query1->Close();
    // With no header the parameter is null, and r.EtelKod = NULL holds for no row, so the detail
    // empties.
    Query1->SetParam(QStringLiteral(":etelkod"), any ? QVariant(currentEtelKod()) : QVariant());
    Query1->Open();
    // The model re-reads the reopened query; without this the grid would keep the previous dish's
    // lines.
    dsoRecept->reload();
    memRecept->setPlainText(any ? tblReceptfej->FieldByName(QStringLiteral("Leiras")).AsString() : QString());
}

// Refresh re-reads the rows written by the dialogs; the model and the detail then follow.
void TfrmTallozasRecept::RefreshReceptfej()
{
    tblReceptfej->Refresh();
    dsoReceptfej->reload();
    tblReceptfejAfterScroll();
}

void TfrmTallozasRecept::RecalcRecept(int etelKod)
{
    // The grids stay detached after this call; reattaching them is left to the caller, as
    // ReceptDialog::FormClose does after TfrmUjReceptA's recalculation.
    DetachGrids();
    // A false result returns without a refresh, leaving the header table where it was.
    if (!menu::RecalcRecept(Context(), etelKod))
        return;
    tblReceptfej->Refresh();
    // The code came in as a number, for example 42 from the text 0042 by toInt; EtelKodOf turns it
    // back into a key, so the cursor returns to the recalculated dish after the refresh.
    tblReceptfej->Locate(QStringLiteral("EtelKod"), EtelKodOf(etelKod));
}

void TfrmTallozasRecept::RecalcAllRecept()
{
    // The headers are re-read when the freeze ends, so the grid shows the new totals.
    const widgets::GridFreeze detached = FreezeGrids(true);
    const shell::ProgressMessage progress(QStringLiteral("Kérem várjon, tápanyagszámítás folyamatban...\r"
                                                         "Ez nagyon hosszú időt is igénybevehet!"));
    // Paint the progress box, but take no clicks while the transaction is open.
    menu::RecalcAllRecept(Context(), widgets::LetEventsRun);
}

void TfrmTallozasRecept::comOrderChange(int entry)
{
    switch (entry) {
    case 0: tblReceptfej->SetIndexName(QStringLiteral("OrderMegnev")); break;
    // Ordering by code uses field names, not a named index as the other two entries do.
    case 1: tblReceptfej->SetIndexFieldNames(QStringLiteral("Etelkod")); break;
    case 2: tblReceptfej->SetIndexName(QStringLiteral("OrderNorma")); break;
    // An entry out of range changes nothing and skips the reload.
    default: return;
    }
    // Reloaded so the grid shows the rows in the new order; the detail follows whichever header is
    // current after the switch.
    dsoReceptfej->reload();
    tblReceptfejAfterScroll();
}

void TfrmTallozasRecept::edtSearchKeyPress()
{
    widgets::Guarded(this, [&] { Search(comSearch->currentIndex(), edtSearch->text()); });
}

bool TfrmTallozasRecept::Search(int entry, const QString& text)
{
    bool found = false;
    if (entry == 0) {
        // A code search first turns the text into a four-character code; text that ZeroPad cannot
        // turn into one ends the search with a message instead of a Locate.
        const auto kod = ZeroPad(text.trimmed(), 4);
        if (!kod) {
            ErrorMessage(widgets::msg::KeresesSzam);
            return false;
        }
        // Codes match case-sensitively as a prefix, and names case-insensitively as a prefix.
        found = tblReceptfej->Locate(QStringLiteral("Etelkod"), *kod, {.caseInsensitive = false, .partialKey = true});
    } else if (entry == 1) {
        found = tblReceptfej->Locate(QStringLiteral("Megnevezes"), text, {.caseInsensitive = true, .partialKey = true});
    } else {
        return false;
    }
    if (!found) {
        Warning(widgets::msg::NemTalalhato);
        return false;
    }
    // Brings the found row into view in the grid, then refills the detail for it directly.
    dsoReceptfej->showCurrent();
    tblReceptfejAfterScroll();
    return true;
}

void TfrmTallozasRecept::btnFelvitelClick()
{
    runDishDialog(false);
}

void TfrmTallozasRecept::btnModositClick()
{
    // Modify needs a current dish; a new one does not.
    if (!noDish())
        runDishDialog(true);
}

void TfrmTallozasRecept::runDishDialog(bool modify)
{
    {
        // The dialog lives in its own block, so it is destroyed before the list is refreshed.
        TfrmUjRecept dialog(*this);
        // Both Show methods run the modal loop themselves and return only when the dialog closes.
        modify ? dialog.ShowModify() : dialog.ShowNew();
    }
    // Re-read after every run, saved or not, because the dialog can save several rows before it
    // closes.
    RefreshReceptfej();
    DBGrid1->setFocus();
}

void TfrmTallozasRecept::btnTorolClick()
{
    if (noDish())
        return;
    const ReceptContext ctx = Context();
    const QString kod = currentEtelKod();
    // Withdrawal sets an end date instead of deleting; it is offered both when the menu uses the
    // dish and when the delete itself fails.
    const auto offerWithdrawal = [&] {
        if (shell::CancelOrOk(QStringLiteral("A receptet használja az étlap, így nem törölhető Beállítsam a "
                                             "megszüntetés dátumát?"))) {
            WithdrawRecept(ctx, kod);
            RefreshReceptfej();
        }
    };
    // A dish still on the menu is never deleted; the user is only offered withdrawal.
    if (ReceptOnMenu(ctx, kod)) {
        offerWithdrawal();
        return;
    }
    if (!shell::CancelOrOk(QStringLiteral("Valóban törli a receptet?\rAz adat visszavonhatatlanul törlődik!")))
        return;
    // A false result from DeleteRecept leads to the same withdrawal offer.
    if (!DeleteRecept(ctx, kod)) {
        offerWithdrawal();
        return;
    }
    RefreshReceptfej();
    DBGrid1->setFocus();
}

void TfrmTallozasRecept::btnMasolClick()
{
    if (noDish())
        return;
    // The headers are re-read when the freeze ends, so the copy shows in the list.
    const widgets::GridFreeze detached = FreezeGrids(true);
    const ReceptContext ctx = Context();
    const QString source = currentEtelKod();
    // The proposal is only a default, and the user may overwrite it in the prompt.
    QString azon = LowestFreeEtelKod(ctx);
    {
        // The prompt has no cancel; however it closes, the edit's text is taken as the new code.
        TfrmTallozasReceptEdit prompt(this);
        prompt.GetAzon(azon);
    }
    // CopyRecept decides whether the code can be used; a false result means nothing was copied,
    // and the user is told so.
    if (!CopyRecept(ctx, source, azon)) {
        ErrorMessage(QStringLiteral("Nem generálható új azonosító!\rA másolás nem hajtható végre."));
        return;
    }
    Information(QStringLiteral("A másolás sikeresen megtörtént."));
}

void TfrmTallozasRecept::btnFelvitelAClick()
{
    // With no dish the line would belong to nothing.
    if (noDish())
        return;
    // Also when the dialog ends in an error: a line may be in whose dish is not recalculated.
    const auto offerRecalc = [this] {
        // The stale flag is stored and the recalculation button enabled, so the totals can be
        // recomputed later.
        m_ctx.SetTapValt(true);
        btnFresh->setEnabled(true);
    };
    // offerRecalc runs after the dialog both on a normal close and when it throws.
    WithClose(
        [this] {
            TfrmUjReceptA dialog(*this);
            dialog.ShowNew();
        },
        offerRecalc);
    RefreshReceptfej();
    DBGrid1->setFocus();
}

void TfrmTallozasRecept::btnModositAClick()
{
    // Ingredient actions check the line query, not the header table.
    if (NoneChosen(*Query1))
        return;
    // The line's key is read before the dialog detaches the grids and before its recalculation
    // moves the tables.
    const qint64 id = Query1->FieldByName(QStringLiteral("ReceptAzon")).AsInteger();
    {
        TfrmUjReceptA dialog(*this);
        dialog.ShowModify(id);
    }
    RefreshReceptfej();
    DBGrid1->setFocus();
}

void TfrmTallozasRecept::btnTorolAClick()
{
    if (NoneChosen(*Query1))
        return;
    if (!shell::CancelOrOk(QStringLiteral("Valóban törli az anyagot?\rAz adat visszavonhatatlanul törlődik!")))
        return;
    // Read before the freeze, while the detail still sits on the chosen line.
    const qint64 id = Query1->FieldByName(QStringLiteral("ReceptAzon")).AsInteger();
    // The headers are re-read when the freeze ends.
    const widgets::GridFreeze detached = FreezeGrids(true);
    DeleteReceptLine(Context(), id);
}

void TfrmTallozasRecept::btnFreshClick()
{
    // Disabled before the long run, so a second click cannot start another one.
    btnFresh->setEnabled(false);
    // Cleared before the run; the catch below sets it again if the run fails.
    m_ctx.SetTapValt(false);
    try {
        RecalcAllRecept();
    } catch (...) {
        // Nothing was written (one transaction): the totals are as stale as before.
        m_ctx.SetTapValt(true);
        btnFresh->setEnabled(true);
        throw;
    }
}

void TfrmTallozasRecept::btnPrintClick()
{
    // Only the answer 7 prints the current dish with its lines; any other answer prints the list
    // of all recipes.
    const int answer = frmDialog->ShowMessage(QStringLiteral("Kérdés"), 4, QStringLiteral("Egyszerű listát kíván nyomtatni?"),
                                              QStringLiteral("Igen"), QStringLiteral("Nem"));
    if (answer == 7) {
        // The single-dish print needs a dish; the list does not.
        if (noDish())
            return;
        TqrpRecept rep;
        // The header fields come from the current row, and the lines come from Query1 as it stands
        // for that dish.
        rep.SetRecept(*tblReceptfej);
        rep.setDataSet(Query1.get());
        shell::FillReportHeader(rep, m_ctx);
        shell::ShowReport(rep, m_ctx, this);
        // Puts the detail grid back on its current line after the report.
        dsoRecept->showCurrent();
        return;
    }
    // The list print reads its own query, so the headers need no re-read when the freeze ends.
    const widgets::GridFreeze detached = FreezeGrids(false);
    // The list's SQL comes from TqrpReceptLista for this context, in a query that lives only for
    // this print.
    db::Query qryTemp(m_ctx.Db(), TqrpReceptLista::ListQuery(Context()));
    TqrpReceptLista rep;
    rep.label(QStringLiteral("QRLabel1"))->setText(QStringLiteral("Receptek listája"));
    rep.setDataSet(&qryTemp);
    shell::FillReportHeader(rep, m_ctx);
    shell::ShowReport(rep, m_ctx, this);
}

void TfrmTallozasRecept::BitBtn1Click()
{
    const widgets::GridFreeze detached = FreezeGrids(false);
    shell::TfrmCsvExport exporter(this);
    // The exporter is published through the global pointer before exporting.
    shell::frmCsvExport = &exporter;
    exporter.ShowProgress = true;
    exporter.SaveDialog1FileName = QStringLiteral("Receptfej.csv");
    // Two files are written in turn, the headers to Receptfej.csv and then all lines to
    // Recept.csv, with the progress flag set again before each one.
    exporter.ExportDataSet(*tblReceptfej);
    exporter.ShowProgress = true;
    exporter.SaveDialog1FileName = QStringLiteral("Recept.csv");
    exporter.ExportDataSet(*tblRecept);
}

// The dialog is owned by the browse it edits for.
ReceptDialog::ReceptDialog(TfrmTallozasRecept& browse, const char* name) : QDialog(&browse), m_browse(browse)
{
    setObjectName(QLatin1String(name));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void ReceptDialog::FormClose()
{
    // Reverses the DetachGrids that each edit dialog makes in its constructor.
    m_browse.AttachGrids();
}

void ReceptDialog::execAttached()
{
    // The grids come back even when the modal run throws.
    WithClose([this] { widgets::ExecModal(this); }, [this] { FormClose(); });
}

void ReceptDialog::modified(bool found)
{
    if (!found)
        Warning(widgets::msg::NincsKivalasztott);  // deleted meanwhile at another workstation
    else if (m_browse.ctx().GetDisplayModify())
        Information(widgets::msg::ModositasSikeres);
    // The dialog closes after a modify whether or not the row was found.
    accept();
}

void ReceptDialog::added()
{
    // After an add the dialog stays open and is reset for the next entry, so several rows can go
    // in during one run.
    if (m_browse.ctx().GetDisplayNew())
        Information(widgets::msg::UjAdatBekerult);
    btnUjfelvitelClick();
}

// ---------------------------------------------------------------- dish header dialog

TfrmUjRecept::TfrmUjRecept(TfrmTallozasRecept& browse) : ReceptDialog(browse, "frmUjRecept")
{
    edtEtelkod = widgets::Named(new QLineEdit(this), "edtEtelkod");
    widgets::SetFieldLength(edtEtelkod, 4);
    edtEtelkod->setMaximumWidth(80);
    edtEtelnev = widgets::Named(new QLineEdit(this), "edtEtelnev");
    widgets::SetFieldLength(edtEtelnev, 50);
    edtEtelnev->setMinimumWidth(340);
    dblcNorma = widgets::Named(new QComboBox(this), "dblcNorma");
    dblcEtelfeleseg = widgets::Named(new QComboBox(this), "dblcEtelfeleseg");
    memRecept = widgets::Named(new QPlainTextEdit(this), "memRecept");
    memRecept->setMinimumHeight(120);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ételkód:"), edtEtelkod);
    form->addRow(QStringLiteral("Ételnév:"), edtEtelnev);
    form->addRow(QStringLiteral("Étkezési norma:"), dblcNorma);
    form->addRow(QStringLiteral("Étel fajta:"), dblcEtelfeleseg);
    form->addRow(QStringLiteral("Elkészítési javaslat:"), memRecept);
    widgets::EntryFrame(this, form, QStringLiteral("ujrecept.htm"));
    // The tab order ends at the save button.
    widgets::SetEntryOrder({edtEtelkod, edtEtelnev, dblcNorma, dblcEtelfeleseg, btnRogzit});
    widgets::ApplyFormConventions(this);

    // FormCreate: the browse stands still while the dialog works.
    m_browse.DetachGrids();
    // Both lookup tables are local: their rows are copied into the combos, and the tables go when
    // the constructor ends.
    db::Database& d = m_browse.ctx().Db();
    db::Table norma(d, m_browse.ctx().RoomTable(QStringLiteral("Etknorma.DB")));
    // Norms and food types are shown name first, with the key in parentheses.
    FillLookup(dblcNorma, norma, QStringLiteral("Enorma"), QStringLiteral("Megnevezes"), false);
    db::Table fajta(d, m_browse.ctx().RoomTable(QStringLiteral("Etelfeleseg.DB")));
    FillLookup(dblcEtelfeleseg, fajta, QStringLiteral("ValtAzon"), QStringLiteral("Etelfeleseg"), false);
}

TfrmUjRecept::~TfrmUjRecept() = default;

void TfrmUjRecept::ShowNew()
{
    m_mode = Mode::New;
    setWindowTitle(QStringLiteral("Új recept felvitele"));
    // Only a new dish may have its code typed.
    SetKeyEditable(edtEtelkod, true);
    // The proposed code can still be overwritten before saving.
    edtEtelkod->setText(ProposeEtelKod(m_browse.Context()));
    // Starts on the first norm and food type when there are any, and on no item otherwise.
    dblcNorma->setCurrentIndex(dblcNorma->count() > 0 ? 0 : -1);
    dblcEtelfeleseg->setCurrentIndex(dblcEtelfeleseg->count() > 0 ? 0 : -1);
    edtEtelkod->setFocus(Qt::OtherFocusReason);
    execAttached();
}

void TfrmUjRecept::ShowModify()
{
    m_mode = Mode::Modify;
    setWindowTitle(QStringLiteral("Recept módosítása"));
    // The fields come from the browse's current header row, which the browse checked exists.
    db::Table& fej = *m_browse.tblReceptfej;
    edtEtelkod->setText(fej.FieldByName(QStringLiteral("EtelKod")).AsString());
    edtEtelnev->setText(fej.FieldByName(QStringLiteral("Megnevezes")).AsString());
    memRecept->setPlainText(fej.FieldByName(QStringLiteral("Leiras")).AsString());
    // A key missing from the lookup is ignored, so the combo stays on its first item from the
    // fill, and that item's key is what a save stores.
    SelectKey(dblcNorma, fej.FieldByName(QStringLiteral("Enorma")).AsString());
    SelectKey(dblcEtelfeleseg, fej.FieldByName(QStringLiteral("ValtAzon")).AsString());
    // The code is locked in modify, so refuse does not focus it.
    SetKeyEditable(edtEtelkod, false);
    edtEtelnev->setFocus(Qt::OtherFocusReason);
    execAttached();
}

ReceptFejInput TfrmUjRecept::input() const
{
    // The code is not part of the input; the saves take it separately.
    return {edtEtelnev->text(), LookupKey(dblcNorma), LookupKey(dblcEtelfeleseg), memRecept->toPlainText()};
}

bool TfrmUjRecept::refuse(QWidget* focus, const QString& text)
{
    ErrorMessage(text);
    // A disabled field cannot take focus, so only the message is shown.
    if (focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    // Always false; callers ignore it and return themselves.
    return false;
}

void TfrmUjRecept::btnRogzitClick()
{
    // The general field checks run first, and a refusal there ends the save with nothing written.
    if (!widgets::CheckFields(this))
        return;
    const ReceptContext ctx = m_browse.Context();
    // Blanks alone are no name.
    const bool nameOk = edtEtelnev->text().trimmed().size() >= 3;
    // A modify checks the name only, since its code is locked and already exists.
    if (m_mode == Mode::Modify) {
        if (!nameOk) {
            refuse(edtEtelnev, kNevKotelezo);
            return;
        }
        // ModifyReceptFej reports whether the row was still there; modified shows the matching
        // message and closes.
        modified(ModifyReceptFej(ctx, edtEtelkod->text(), input()));
        return;
    }
    // A new code is checked in order: first that ZeroPad accepts it, then that it is not yet used,
    // then the name; the first failure moves focus to its field.
    const auto kod = ZeroPad(edtEtelkod->text().trimmed(), 4);
    if (!kod) {
        refuse(edtEtelkod, QStringLiteral("Az azonosító értéke hibás!\rCsak 0 és 9999 közötti értéket adhat meg!"));
        return;
    }
    if (EtelKodExists(ctx, *kod)) {
        refuse(edtEtelkod, QStringLiteral("Az azonosító már létezik!\rVálasszon más azonosítót!"));
        return;
    }
    if (!nameOk) {
        refuse(edtEtelnev, kNevKotelezo);
        return;
    }
    // After the insert the dialog stays open for the next dish.
    InsertReceptFej(ctx, *kod, input());
    added();
}

void TfrmUjRecept::btnUjfelvitelClick()
{
    // The next dish gets a fresh proposal; the norm stays as chosen, and the food type goes back
    // to the first item.
    edtEtelkod->setText(ProposeEtelKod(m_browse.Context()));
    edtEtelnev->clear();
    memRecept->clear();
    edtEtelkod->setFocus(Qt::OtherFocusReason);
    dblcEtelfeleseg->setCurrentIndex(dblcEtelfeleseg->count() > 0 ? 0 : -1);
}

// ---------------------------------------------------------------- ingredient dialog

TfrmUjReceptA::TfrmUjReceptA(TfrmTallozasRecept& browse) : ReceptDialog(browse, "frmUjReceptA")
{
    dbcFokszam = widgets::Named(new QComboBox(this), "dbcFokszam");
    dbcFokszam->setMinimumWidth(300);
    dbcAnyag = widgets::Named(new QComboBox(this), "dbcAnyag");
    dbcAnyag->setMinimumWidth(300);
    // The text stays as written; the save refuses what is no number within the limits.
    edtMennyiseg = new widgets::FlEdit(this, QStringLiteral("edtMennyiseg"), 0, 0, kMaxMennyiseg);
    // Out-of-range or non-numeric text is kept and refused only at save time.
    edtMennyiseg->SetRefusal(widgets::FlEdit::Refusal::AtSave);
    // An empty field is not read as 0.
    edtMennyiseg->SetEmptyIsZero(false);
    edtMennyiseg->setMaximumWidth(140);
    lblMertegys = widgets::Named(new QLabel(this), "lblMertegys");
    QFont bold = lblMertegys->font();
    bold.setBold(true);
    lblMertegys->setFont(bold);
    Label1 = widgets::Named(new QLabel(this), "Label1");
    Label1->setFont(bold);
    // The red label tells how many portions the quantity refers to; ShowNew and ShowModify write
    // it.
    Label1->setStyleSheet(QStringLiteral("color: red;"));

    auto* qty = new QHBoxLayout;
    qty->addWidget(edtMennyiseg);
    qty->addWidget(lblMertegys);
    qty->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Főkönyvi szám:"), dbcFokszam);
    form->addRow(QStringLiteral("Anyag megnevezése:"), dbcAnyag);
    form->addRow(QStringLiteral("Mennyiség:"), qty);
    widgets::EntryFrame(this, form, QStringLiteral("UjReceptA.htm"), {Label1});
    // activated fires only on a user's choice, so the programmatic selections in ShowNew and
    // ShowModify do not refill the materials a second time.
    connect(dbcFokszam, &QComboBox::activated, this, [this] { widgets::Guarded(this, [this] { dbcFokszamClick(); }); });
    connect(dbcAnyag, &QComboBox::activated, this, [this] { widgets::Guarded(this, [this] { dbcAnyagClick(); }); });
    widgets::SetEntryOrder({dbcFokszam, dbcAnyag, edtMennyiseg, btnRogzit});
    widgets::ApplyFormConventions(this);

    // FormCreate: the browse stands still while the dialog works.
    m_browse.DetachGrids();
    // The dish is fixed when the dialog opens; with no header the code stays empty, and FormClose
    // then skips the recalculation.
    m_etelKod = m_browse.tblReceptfej->IsEmpty()
                    ? QString()
                    : m_browse.tblReceptfej->FieldByName(QStringLiteral("EtelKod")).AsString();
    // Ledger numbers show code first, the reverse of the header dialog's lookups.
    FillLookup(dbcFokszam, *m_browse.tblFokszam, QStringLiteral("FokonyviSzam"), QStringLiteral("Megnevezes"), true);
}

TfrmUjReceptA::~TfrmUjReceptA() = default;

void TfrmUjReceptA::FormClose()
{
    // Whatever closed the dialog, the dish's totals are current afterwards; the
    // grids come back also when that fails.
    WithClose(
        [this] {
            // toInt turns the code text into the number that RecalcRecept takes.
            if (!m_etelKod.isEmpty())
                m_browse.RecalcRecept(m_etelKod.toInt());
        },
        [this] { ReceptDialog::FormClose(); });
}

void TfrmUjReceptA::setDigits(int digits)
{
    // Keeps the digit count between 0 and 3: a Kerekites of 5 gives 3, and a negative one gives 0.
    m_digits = std::clamp(digits, 0, 3);
    // Changes the digits without rewriting what is typed.
    edtMennyiseg->SetDigitsKeepingText(m_digits);
}

void TfrmUjReceptA::fillAnyag(const QString& fokszam)
{
    db::Table& anyag = *m_browse.tblAnyag;
    // Ordered by ledger number and then name, so the range below picks one ledger number and the
    // list comes out sorted by name.
    anyag.SetIndexFieldNames(QStringLiteral("FokonyviSzam;Megnevezes"));
    // Equal start and end keys limit the material table to the given ledger number.
    anyag.SetRange({fokszam}, {fokszam});
    // The items are material names, each with its NyilvSzam as data.
    dbcAnyag->clear();
    for (anyag.First(); !anyag.Eof(); anyag.Next())
        dbcAnyag->addItem(anyag.FieldByName(QStringLiteral("Megnevezes")).AsString(),
                          anyag.FieldByName(QStringLiteral("NyilvSzam")).AsString());
    // The first material is selected, or none when the ledger number has no material.
    dbcAnyag->setCurrentIndex(dbcAnyag->count() > 0 ? 0 : -1);
}

void TfrmUjReceptA::showUnit()
{
    db::Table& anyag = *m_browse.tblAnyag;
    const QString nyilv = LookupKey(dbcAnyag);
    QString unit;
    int digits = 0;
    // With no material chosen, or one not found, the unit stays blank and the digits 0.
    if (!nyilv.isEmpty() && anyag.Locate(QStringLiteral("NyilvSzam"), nyilv)) {
        const QString mertekegyseg = anyag.FieldByName(QStringLiteral("Mertekegyseg")).AsString();
        // The unit shows only when its code is found in Mertegys; the text shown is the code
        // itself.
        if (!mertekegyseg.isEmpty() && m_browse.tblMertegys->Locate(QStringLiteral("MertKod"), mertekegyseg))
            unit = m_browse.tblMertegys->FieldByName(QStringLiteral("MertKod")).AsString();
        // Kerekites gives the decimals the quantity edit allows, clamped by setDigits.
        digits = int(anyag.FieldByName(QStringLiteral("Kerekites")).AsInteger());
    }
    lblMertegys->setText(unit);
    setDigits(digits);
}

void TfrmUjReceptA::ShowNew()
{
    m_mode = Mode::New;
    setWindowTitle(QStringLiteral("Új anyag felvitele"));
    // Starts on the default ledger number when it is among the items, otherwise on the first.
    if (!SelectKey(dbcFokszam, m_browse.ctx().GetDefaultFokszam()))
        dbcFokszam->setCurrentIndex(dbcFokszam->count() > 0 ? 0 : -1);
    // The materials and unit are filled here by hand, because the programmatic selection fires no
    // activated signal.
    fillAnyag(LookupKey(dbcFokszam));
    showUnit();
    // A new line starts at 0.
    edtMennyiseg->setText(QStringLiteral("0"));
    // The quantity of a new line is typed for GetReceptFo portions; the save converts it through
    // ReceptLineQuantity.
    Label1->setText(QStringLiteral("Az anyag mennyisége %1 adagra értendő!").arg(m_browse.ctx().GetReceptFo()));
    dbcFokszam->setFocus(Qt::OtherFocusReason);
    // Runs modally and reattaches the browse grids when the run ends, also on an error.
    execAttached();
}

void TfrmUjReceptA::ShowModify(qint64 receptAzon)
{
    // showModify runs the modal loop itself rather than through execAttached, so FormClose is
    // wrapped here: the dish is recalculated and the grids come back on every way out, including
    // the early return when the line is gone.
    WithClose([&] { showModify(receptAzon); }, [this] { FormClose(); });
}

void TfrmUjReceptA::showModify(qint64 receptAzon)
{
    m_mode = Mode::Modify;
    m_receptAzon = receptAzon;
    setWindowTitle(QStringLiteral("Anyag módosítása"));
    db::Table& recept = *m_browse.tblRecept;
    // Re-read so that a line deleted or changed at another workstation is seen.
    recept.Refresh();
    if (!recept.Locate(QStringLiteral("ReceptAzon"), receptAzon)) {
        // Deleted meanwhile at another workstation.
        Warning(widgets::msg::NincsKivalasztott);
        return;
    }
    // Ledger number first, then its materials, then the line's material among them; the order
    // matters because fillAnyag replaces the material items.
    SelectKey(dbcFokszam, recept.FieldByName(QStringLiteral("FokSzla")).AsString());
    fillAnyag(LookupKey(dbcFokszam));
    SelectKey(dbcAnyag, recept.FieldByName(QStringLiteral("NyilvSzam")).AsString());
    showUnit();
    // The stored quantity, turned into text by hu::FloatToStr.
    const QString stored = hu::FloatToStr(recept.FieldByName(QStringLiteral("Mennyiseg")).AsFloat());
    // A stored quantity finer than the material's digits stays editable as it is.
    if (!hu::KeepsToDecimals(stored, m_digits))
        edtMennyiseg->SetDigitsKeepingText(3);
    edtMennyiseg->setText(stored);
    // Stored quantities are per 100 portions, and a modify saves what is typed without conversion.
    Label1->setText(QStringLiteral("Az anyag mennyisége 100 adagra értendő!"));
    dbcAnyag->setFocus(Qt::OtherFocusReason);
    widgets::ExecModal(this);
}

void TfrmUjReceptA::dbcFokszamClick()
{
    fillAnyag(LookupKey(dbcFokszam));
    showUnit();
}

void TfrmUjReceptA::dbcAnyagClick()
{
    showUnit();
}

void TfrmUjReceptA::btnRogzitClick()
{
    // There is no value when the text is not a number within the limits; the edit supplies the
    // message.
    const std::optional<double> typed = edtMennyiseg->Checked();
    if (!typed) {
        ErrorMessage(edtMennyiseg->RefusalText());
        edtMennyiseg->setFocus(Qt::OtherFocusReason);
        return;
    }
    const ReceptContext ctx = m_browse.Context();
    ReceptLine line{LookupKey(dbcFokszam), LookupKey(dbcAnyag), 0};
    if (m_mode == Mode::Modify) {
        // Rounds half to even at three decimals: a scaled value of 1234.5 becomes 1234 and 1235.5
        // becomes 1236, giving 1.234 and 1.236.
        line.mennyiseg = RoundHalfEven(*typed * 1000.0, 0) / 1000.0;
        modified(ModifyReceptLine(ctx, m_receptAzon, line));
        return;
    }
    // A new line is typed per GetReceptFo portions and converted by ReceptLineQuantity before it
    // is stored.
    line.mennyiseg = ReceptLineQuantity(*typed, m_browse.ctx().GetReceptFo());
    if (AddReceptLine(ctx, m_etelKod, line) == 0) {
        // The dish went away meanwhile at another workstation.
        Warning(widgets::msg::NincsKivalasztott);
        // The dialog closes without the added-line message.
        reject();
        return;
    }
    // A successful add keeps the dialog open for the next line.
    added();
}

void TfrmUjReceptA::btnUjfelvitelClick()
{
    // The ledger number and material stay as chosen; only the quantity is reset.
    edtMennyiseg->setText(QStringLiteral("0"));
    dbcFokszam->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- code prompt of a copy

TfrmTallozasReceptEdit::TfrmTallozasReceptEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTallozasReceptEdit"));
    setWindowTitle(QStringLiteral("Recept azonosító"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Edit1 = widgets::Named(new QLineEdit(this), "Edit1");
    widgets::SetFieldLength(Edit1, 4);
    btnOK = widgets::Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    // Enter in the code edit presses OK.
    btnOK->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Azonosító:"), this));
    row->addWidget(Edit1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
    // The prompt keeps the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    widgets::ApplyFormConventions(this);
}

// azon is both in and out: the proposal goes in, and the edited text comes back.
void TfrmTallozasReceptEdit::GetAzon(QString& azon)
{
    Edit1->setText(azon);
    // Selected so that typing replaces the proposal at once.
    Edit1->selectAll();
    widgets::ExecModal(this);
    // Read after the modal run, however it ended.
    azon = Edit1->text();
}

}  // namespace gabrolix::menu
