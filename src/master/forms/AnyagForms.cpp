/*
 * Maintains the materials of the active room. A browse lists them in fixed-width columns and
 * guards modifying and deleting with ledger and recipe checks. An edit dialog covers identity,
 * stock, price, VAT group, nutrients per 100 g and two allergen lists: "contains" and "may
 * contain". The dialog's constructor fills the lookups, then prepareNew or loadCurrent sets the
 * fields. saveNew or saveModify validates through checkInput and writes the row with fill, inside
 * store's transaction together with the allergen codes. m_state chooses which allergen list is
 * shown, and m_pending keeps a new material's selections until its save. m_shownPrice,
 * m_shownNutrients and m_shownSzorzo remember what loadCurrent displayed, so untouched values keep
 * their stored precision.
 */
#include "master/forms/AnyagForms.h"
#include "db/RoomTable.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "base/ZeroPad.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "master/forms/AnyagReport.h"
#include "master/forms/Lookups.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "widgets/Lookup.h"
#include "widgets/FieldEdit.h"
#include "widgets/FormConventions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include "widgets/Controls.h"
#include <QVBoxLayout>
#include <cmath>

namespace gabrolix::master {

using shell::frmDialog;
using widgets::FlEdit;

namespace {

// Used both when the usage check finds the material and when DeleteMaterial reports a failure.
const QString kNemTorolheto = QStringLiteral("Az adat nem törölhető!\rMás tábla már használja az anyagot.");

// For example, SearchRange(999) gives the message for a three-digit ledger number search.
QString SearchRange(int maximum)
{
    return QStringLiteral("Hibás keresési értékadás!\rEz a mezőfajta csak 0..%1 közötti számot tartalmazhat!").arg(maximum);
}

BrowseDef AnyagDef()
{
    using widgets::GridColumn;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Amounts as every other screen shows them: two decimals, thousands grouped.
    const QString money = hu::kMoneyMask.toString();
    BrowseDef s;
    s.objectName = QStringLiteral("frmTallozasAnyag");
    s.caption = QStringLiteral("Nyersanyagok karbantartása");
    s.table = QStringLiteral("Anyag.DB");
    s.keyField = QStringLiteral("NyilvSzam");
    // Fixed widths: the grid never measures the rows to size its columns.
    s.columns = {
        GridColumn{QStringLiteral("FokonyviSzam"), QStringLiteral("Fők. szám"), right, QColor(Qt::yellow), {}, 85},
        GridColumn{QStringLiteral("NyilvSzam"), QStringLiteral("Azonosító"), right, QColor(Qt::yellow), {}, 85},
        GridColumn{QStringLiteral("Megnevezes"), QStringLiteral("Megnevezés"), left, {}, {}, 260},
        GridColumn{QStringLiteral("Csoport"), QString(), right, {}, {}, 60},
        GridColumn{QStringLiteral("Mertekegyseg"), QStringLiteral("Mért. egys."), left, {}, {}, 90},
        GridColumn{QStringLiteral("MenySzorzo"), QStringLiteral("Menny. szorzó"), right, {}, {}, 110},
        GridColumn{QStringLiteral("AfaCsoport"), QStringLiteral("ÁFA csop."), right, {}, {}, 85},
        GridColumn{QStringLiteral("NyilvAr"), QStringLiteral("Nyilv. ár"), right, {}, money, 90},
        GridColumn{QStringLiteral("KeszletMennyiseg"), QStringLiteral("Készletmennyiség [m.e.]"), right, {}, {}, 180},
        GridColumn{QStringLiteral("KeszletErtek"), QStringLiteral("Készletérték"), right, {}, money, 100},
        GridColumn{QStringLiteral("Kerekites"), QStringLiteral("Kerekítés"), right, {}, {}, 80},
        GridColumn{QStringLiteral("KeszletMin"), QStringLiteral("Készlet Min."), right, {}, {}, 100},
        GridColumn{QStringLiteral("KeszletMax"), QStringLiteral("Készlet Max."), right, {}, {}, 100},
        GridColumn{QStringLiteral("LeltarMennyiseg"), QStringLiteral("Leltár"), right, {}, {}, 80},
        GridColumn{QStringLiteral("Energia"), QStringLiteral("Energia [KJ/m.e.]"), right, {}, {}, 140},
        GridColumn{QStringLiteral("Feherje"), QStringLiteral("Fehérje [g/m.e.]"), right, {}, {}, 130},
        GridColumn{QStringLiteral("AllatiFeh"), QStringLiteral("Állati [g/m.e.]"), right, {}, {}, 120},
        GridColumn{QStringLiteral("Zsir"), QStringLiteral("Zsír [g/m.e.]"), right, {}, {}, 110},
        GridColumn{QStringLiteral("ZsirTe"), QStringLiteral("Telített zsír [g/m.e.]"), right, {}, {}, 165},
        GridColumn{QStringLiteral("Transz"), QStringLiteral("Transz zsír [g/m.e.]"), right, {}, {}, 155},
        GridColumn{QStringLiteral("Szenhidrat"), QStringLiteral("Szénhidrát [g/m.e.]"), right, {}, {}, 155},
        GridColumn{QStringLiteral("Cukor"), QStringLiteral("Cukor [g/m.e.]"), right, {}, {}, 115},
        GridColumn{QStringLiteral("Hamu"), QStringLiteral("Hamu [g/m.e.]"), right, {}, {}, 115},
        GridColumn{QStringLiteral("Rost"), QStringLiteral("Rost [g/m.e.]"), right, {}, {}, 110},
        GridColumn{QStringLiteral("Koleszterin"), QStringLiteral("Koleszterin [g/m.e.]"), right, {}, {}, 160},
        GridColumn{QStringLiteral("So"), QStringLiteral("Só [g/m.e.]"), right, {}, {}, 90},
        GridColumn{QStringLiteral("Kalcium"), QStringLiteral("Kalcium [g/m.e.]"), right, {}, {}, 130},
        GridColumn{QStringLiteral("Vkod"), QStringLiteral("Veszt."), right, {}, {}, 55},
        GridColumn{QStringLiteral("Hso"), QStringLiteral("Hozzáadott só"), left, {}, {}, 115},
        GridColumn{QStringLiteral("Hcukor"), QStringLiteral("Hozzáadott cukor"), left, {}, {}, 130},
    };
    using Match = SearchEntry::Match;
    // Each exact-key search pairs its digit count with its limit: 3 digits with 999, 4 with 9999
    // and 2 with 99. The name search matches a prefix and has no range message.
    s.searches = {{QStringLiteral("Főkönyvi számra"), QStringLiteral("FokonyviSzam"), Match::KeyExact, 3, SearchRange(999)},
                  {QStringLiteral("Azonosítóra"), QStringLiteral("NyilvSzam"), Match::KeyExact, 4, SearchRange(9999)},
                  {QStringLiteral("Megnevezésre"), QStringLiteral("Megnevezes"), Match::TextPrefix},
                  {QStringLiteral("Csoportra"), QStringLiteral("Csoport"), Match::KeyExact, 2, SearchRange(99)}};
    // Each order lists its sort fields separated by semicolons; the first two sort by the ledger
    // number first.
    s.orders = {{QStringLiteral("Főkönyvi szám+Azonosító szerint"), QStringLiteral("FokonyviSzam;NyilvSzam")},
                {QStringLiteral("Főkönyvi szám+Megnevezés szerint"), QStringLiteral("FokonyviSzam;Megnevezes")},
                {QStringLiteral("Megnevezés szerint rendez"), QStringLiteral("Megnevezes")},
                {QStringLiteral("Csoport szerint rendez"), QStringLiteral("Csoport")},
                {QStringLiteral("Készlet mennyiség szerint rendez"), QStringLiteral("KeszletMennyiseg")}};
    s.csvFile = QStringLiteral("Anyag.csv");
    s.helpTopic = QStringLiteral("tallozasanyag.htm");
    return s;
}

// Creates an empty combo with its object name and a minimum width; its items come later, from
// fillLookups.
QComboBox* Lookup(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(200);
    return c;
}

// Selects the row of `key`; a code of the row that the lookup does not list is kept as
// an item of its own, so a save does not replace it.
void SelectKey(QComboBox* c, const QString& key, bool keepUnknown)
{
    // The search is on the item data, the key, not on the shown text.
    const int i = c->findData(key);
    // With keepUnknown set, KeepLookupKey runs whether or not the key was found. Without it, an
    // unknown key, such as a default that is no longer listed, selects the first item, or nothing
    // when the combo is empty.
    if (i >= 0 || keepUnknown) {
        widgets::KeepLookupKey(c, key);
    } else {
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    }
}

QString CurrentKey(const QComboBox* c)
{
    // No selection gives an empty key, which fill then writes to the field.
    return c->currentIndex() < 0 ? QString() : c->currentData().toString();
}

// dbcAfa items carry the VAT row's code as their main data and the VAT group under this role.
// reset, loadCurrent and fill select or store by the group.
constexpr int kAfaCsoportRole = Qt::UserRole + 1;
const QString kFokszamKotelezo = QStringLiteral("Hibás értékadás!\rA főkönyvi számot kötelező megadni!");

// The material's numbers: the save refuses what is no number within the limits and decimals.
FlEdit* NumberEdit(QWidget* parent, const QString& objectName, int decimals, double minimum, double maximum)
{
    auto* e = new FlEdit(parent, objectName, decimals, minimum, maximum);
    e->SetRefusal(FlEdit::Refusal::AtSave);
    e->setMaximumWidth(110);
    return e;
}

}  // namespace

// ---------------------------------------------------------------- browse

TfrmTallozasAnyag::TfrmTallozasAnyag(shell::WorkContext& ctx, QWidget* owner)
    : CodeTableOf(ctx, AnyagDef(), owner)
{
    // Only the starting size; the grid's columns keep their fixed widths.
    resize(980, 560);
}

void TfrmTallozasAnyag::btnModositClick()
{
    // The keys are taken before the base handler runs, so the recipe check refers to the row
    // chosen for modification.
    QString fokszam, nyilvSzam;
    // On an empty table both keys stay empty and the recipe check below is skipped.
    if (!isEmpty()) {
        fokszam = Torzs().FieldByName(QStringLiteral("FokonyviSzam")).AsString();
        nyilvSzam = Torzs().FieldByName(QStringLiteral("NyilvSzam")).AsString();
    }
    CodeTableBrowse::btnModositClick();
    // The dialog tells nothing of what it stored: a recipe of the material is due for recalculation anyway.
    if (!nyilvSzam.isEmpty()
        && MaterialInRecipe(database(), ctx().AktivRaktar, fokszam, nyilvSzam))
        ctx().SetTapValt(true);
}

void TfrmTallozasAnyag::btnTorolClick()
{
    if (isEmpty()) {
        Warning(msg::NincsKivalasztott);
        return;
    }
    const QString fokszam = Torzs().FieldByName(QStringLiteral("FokonyviSzam")).AsString();
    const QString nyilvSzam = Torzs().FieldByName(QStringLiteral("NyilvSzam")).AsString();
    const int room = ctx().AktivRaktar;
    // Use in either the ledger or a recipe blocks deletion. Checking before the confirmation means
    // the user is never asked about a delete that cannot happen.
    if (MaterialInLedger(database(), room, fokszam, nyilvSzam) || MaterialInRecipe(database(), room, fokszam, nyilvSzam)) {
        Warning(kNemTorolheto);
        return;
    }
    // Only a return value of 1 goes on; any other answer leaves the row in place.
    if (frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1, msg::ValobanTorli, QStringLiteral("OK"),
                               QStringLiteral("Mégse"))
        != 1)
        return;
    // A failed delete reports the same in-use message, and the table is refreshed either way.
    if (!DeleteMaterial(database(), room, fokszam, nyilvSzam))
        Warning(kNemTorolheto);
    RefreshTorzs();
}

// ---------------------------------------------------------------- edit dialog

TfrmUjAnyag::TfrmUjAnyag(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : CodeTableEdit(ctx, torzs, parent, QStringLiteral("frmUjAnyag"), QStringLiteral("ujanyag.htm"))
{
    // A single body widget holds both columns and is added to the form as one row at the end.
    auto* body = new QWidget(this);
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);

    // Identity, stock and price.
    auto* data = new QGridLayout;
    int row = 0;
    // Puts the caption in column 0 and the widget in column 1, spanning span columns, then moves
    // to the next row. It returns the label so the caller can style it, as with the bold name
    // caption.
    const auto addRow = [&](const QString& caption, QWidget* w, int span = 3) {
        auto* l = new QLabel(caption, body);
        data->addWidget(l, row, 0);
        data->addWidget(w, row, 1, 1, span);
        ++row;
        return l;
    };
    dbcFokszam = Lookup(body, "dbcFokszam");
    addRow(QStringLiteral("Főkönyvi szám:"), dbcFokszam);
    edtNyilvSzam = widgets::FieldEdit(body, QStringLiteral("edtNyilvSzam"), 4);
    edtNyilvSzam->setMaximumWidth(70);
    addRow(QStringLiteral("Nyilvántartási szám:"), edtNyilvSzam, 1);
    dbcAnyagCsoport = Lookup(body, "dbcAnyagCsoport");
    addRow(QStringLiteral("Csoport:"), dbcAnyagCsoport);
    edtMegnevezes = widgets::FieldEdit(body, QStringLiteral("edtMegnevezes"), 50);
    edtMegnevezes->setMinimumWidth(300);
    QFont bold = font();
    bold.setBold(true);
    addRow(QStringLiteral("Megnevezés:"), edtMegnevezes)->setFont(bold);
    dbcVkod = Lookup(body, "dbcVkod");
    addRow(QStringLiteral("Veszt.:"), dbcVkod);
    dbcMertegys = Lookup(body, "dbcMertegys");
    addRow(QStringLiteral("Mértékegység:"), dbcMertegys);
    // The multiplier converts between the stored per-unit values and the per-100 g values shown,
    // and it must stay between 0.001 and 1000. New rows start at 1.
    edtSzorzo = NumberEdit(body, QStringLiteral("edtSzorzo"), 3, 0.001, 1000);
    edtSzorzo->SetValue(1);
    {
        auto* about = new QHBoxLayout;
        about->addWidget(new QLabel(QStringLiteral("<--       Ez kb.:"), body));
        about->addWidget(edtSzorzo);
        about->addWidget(new QLabel(QStringLiteral("x 100g"), body));
        about->addStretch(1);
        // This row has no caption of its own; the arrow label points at the unit chosen in the row
        // above.
        data->addLayout(about, row++, 1, 1, 3);
    }
    // The stock limits' decimals are changed later by comKerekitesChange to match the rounding.
    edtKeszletMin = NumberEdit(body, QStringLiteral("edtKeszletMin"), 2, 0, 1000000);
    addRow(QStringLiteral("Készlet minimum:"), edtKeszletMin, 1);
    edtKeszletMax = NumberEdit(body, QStringLiteral("edtKeszletMax"), 2, 0, 1000000);
    addRow(QStringLiteral("Készlet maximum:"), edtKeszletMax, 1);
    comKerekites = new QComboBox(body);
    comKerekites->setObjectName(QStringLiteral("comKerekites"));
    // Each item's index equals its number of decimals (0 to 3), and setKerekites and fill rely on
    // this.
    comKerekites->addItems({QStringLiteral("0 - egészre"), QStringLiteral("1 - 1 tizedes"), QStringLiteral("2 - 2 tizedes"),
                            QStringLiteral("3 - 3 tizedes")});
    addRow(QStringLiteral("Kerekítés:"), comKerekites, 1);
    // The price is shown with one decimal; saveModify keeps the stored four when the text is left
    // alone.
    edtNyar = NumberEdit(body, QStringLiteral("edtNyar"), 1, 0, 1000000);
    lblCurr = new QLabel(QString::fromUtf16(hu::kCurrencySymbol), body);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    {
        auto* l = new QLabel(QStringLiteral("Nyilvántartási ár:"), body);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(p);
        data->addWidget(l, row, 0);
        data->addWidget(edtNyar, row, 1);
        // The currency label takes column 2, which is why the price edit spans only one column.
        data->addWidget(lblCurr, row, 2);
        ++row;
    }
    dbcAfa = Lookup(body, "dbcAfa");
    addRow(QStringLiteral("ÁFA csoport:"), dbcAfa);
    // The stretch on the row after the last one keeps the rows packed at the top.
    data->setRowStretch(row, 1);
    data->setColumnStretch(3, 1);

    // Nutrients per 100 g.
    auto* nutrients = new QGroupBox(QStringLiteral("Tápanyagértékek"), body);
    nutrients->setObjectName(QStringLiteral("GroupBox1"));
    auto* ngrid = new QGridLayout(nutrients);
    auto* note = new QLabel(QStringLiteral("Az értékeket 100 grammra vonatkoztatva grammban kell megadni!"), nutrients);
    note->setObjectName(QStringLiteral("lblFigyelem"));
    note->setFont(bold);
    {
        QPalette p = note->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        note->setPalette(p);
    }
    note->setWordWrap(true);
    ngrid->addWidget(note, 0, 0, 1, 4);
    edtEnergiaKJ = NumberEdit(nutrients, QStringLiteral("edtEnergiaKJ"), 0, 0, 1000000);
    edtEnergiaCal = NumberEdit(nutrients, QStringLiteral("edtEnergiaCal"), 0, 0, 1000000);
    {
        auto* energy = new QHBoxLayout;
        energy->addWidget(edtEnergiaKJ);
        energy->addWidget(new QLabel(QStringLiteral("KJ"), nutrients));
        energy->addSpacing(8);
        energy->addWidget(edtEnergiaCal);
        energy->addWidget(new QLabel(QStringLiteral("Cal"), nutrients));
        energy->addStretch(1);
        ngrid->addWidget(new QLabel(QStringLiteral("Energia:"), nutrients), 1, 0);
        ngrid->addLayout(energy, 1, 1, 1, 3);
    }
    // The 12 nutrient edits fill two columns of six rows. Edits 0 to 5 go into rows 2 to 7 at
    // columns 0 and 1; edits 6 to 11 go into the same rows at columns 2 and 3. For example, i = 7
    // gives r = 3 and c = 2.
    for (int i = 0; i < 12; ++i) {
        const NutrientField& n = kNutrients[i];
        auto* e = NumberEdit(nutrients, QString::fromLatin1(n.edit), n.decimals, 0, 100000);
        nutrientEdits[size_t(i)] = e;
        const int r = 2 + i % 6, c = (i / 6) * 2;
        ngrid->addWidget(new QLabel(QString::fromUtf8(n.label), nutrients), r, c);
        ngrid->addWidget(e, r, c + 1);
    }
    chkSo = new QCheckBox(QStringLiteral("Hozzáadott Só"), nutrients);
    chkSo->setObjectName(QStringLiteral("chkSo"));
    chkCukor = new QCheckBox(QStringLiteral("Hozzáadott Cukor"), nutrients);
    chkCukor->setObjectName(QStringLiteral("chkCukor"));
    // The check boxes take row 8, just below the sixth nutrient row.
    ngrid->addWidget(chkSo, 8, 0, 1, 2);
    ngrid->addWidget(chkCukor, 8, 2, 1, 2);

    // The nutrients under the data, the allergens beside both: the dialog fits a small screen.
    auto* middle = new QVBoxLayout;
    middle->addLayout(data);
    middle->addWidget(nutrients);
    columns->addLayout(middle);

    // Allergens.
    auto* allergens = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Allergén összetevők:"), body);
    title->setFont(bold);
    allergens->addWidget(title);
    lbxAllergen = new QListWidget(body);
    lbxAllergen->setObjectName(QStringLiteral("lbxAllergen"));
    // MultiSelection toggles an item on each click without needing Ctrl.
    lbxAllergen->setSelectionMode(QAbstractItemView::MultiSelection);
    lbxAllergen->setMinimumWidth(220);
    allergens->addWidget(lbxAllergen, 1);
    chkTartalmazhat = new QCheckBox(QStringLiteral("Tartalmazhat"), body);
    chkTartalmazhat->setObjectName(QStringLiteral("chkTartalmazhat"));
    // The background is filled so that the pink shows; it is the same colour that showState gives
    // the list in the "may contain" state.
    chkTartalmazhat->setAutoFillBackground(true);
    {
        QPalette p = chkTartalmazhat->palette();
        p.setColor(QPalette::Window, QColor(255, 204, 204));
        chkTartalmazhat->setPalette(p);
    }
    allergens->addWidget(chkTartalmazhat);
    auto* selectRow = new QHBoxLayout;
    lblSelect = widgets::ClickLabel(body, "lblSelect", QStringLiteral(" Összes kijelölése "), [this] { lblSelectClick(); });
    lbldselect = widgets::ClickLabel(body, "lbldselect", QStringLiteral("Kijelölés törlése"), [this] { lbldselectClick(); });
    selectRow->addWidget(lblSelect);
    selectRow->addStretch(1);
    selectRow->addWidget(lbldselect);
    allergens->addLayout(selectRow);
    columns->addLayout(allergens);
    form()->addRow(body);

    // textEdited fires only on the user's typing, not on SetValue, so the two energy handlers
    // never trigger each other.
    connect(edtEnergiaKJ, &QLineEdit::textEdited, this, [this] { edtEnergiaKJChange(); });
    connect(edtEnergiaCal, &QLineEdit::textEdited, this, [this] { edtEnergiaCalChange(); });
    // Fires on changes made in code as well; setKerekites also calls the handler directly for the
    // case where the index does not change.
    connect(comKerekites, &QComboBox::currentIndexChanged, this, [this](int i) { comKerekitesChange(i); });
    connect(chkTartalmazhat, &QCheckBox::clicked, this, [this] { widgets::Guarded(this, [this] { chkTartalmazhatClick(); }); });

    std::vector<QWidget*> order{dbcFokszam, edtNyilvSzam, dbcAnyagCsoport, edtMegnevezes, dbcVkod, dbcMertegys,
                                edtSzorzo, edtKeszletMin, edtKeszletMax, comKerekites, edtNyar, dbcAfa,
                                edtEnergiaKJ, edtEnergiaCal};
    for (FlEdit* e : nutrientEdits)
        order.push_back(e);
    for (QWidget* w : {static_cast<QWidget*>(chkSo), static_cast<QWidget*>(chkCukor),
                       static_cast<QWidget*>(chkTartalmazhat), static_cast<QWidget*>(lbxAllergen)})
        order.push_back(w);
    setEntryOrder(order);

    // FormCreate: the lookups and the allergen list of the contains state.
    fillLookups();
    showState();
    FillAllergenList();
}

int TfrmUjAnyag::room() const
{
    // Every table that the dialog reads or writes belongs to this room.
    return ctx().AktivRaktar;
}

void TfrmUjAnyag::fillLookups()
{
    db::Database& db = Torzs().database();
    // Each lookup is cleared and refilled from its query. The first column becomes the item data,
    // and the callback builds the shown text.
    const auto fill = [&](QComboBox* c, const QString& sql, const std::function<QString(db::Statement&)>& text) {
        c->clear();
        db::Statement st(db, sql);
        while (st.step())
            c->addItem(text(st), st.value(0).toString());
    };
    const auto keyAndName = [](db::Statement& st) -> QString {
        return QStringLiteral("%1 - %2").arg(st.value(0).toString(), st.value(1).toString());
    };
    const auto name = [](db::Statement& st) -> QString { return st.value(1).toString(); };
    const auto table = [this](const char* file) { return db::RoomTable(room(), QString::fromLatin1(file)); };
    dbcFokszam->clear();
    FillKeyNameBox(dbcFokszam, FokszamLookup(db, room()));
    fill(dbcAnyagCsoport, QStringLiteral("SELECT Kod, Megnevezes FROM \"%1\" ORDER BY Kod").arg(table("Anyagcsoport.DB")), name);
    fill(dbcVkod, QStringLiteral("SELECT Vkod, ElelmiAnyag FROM \"%1\" ORDER BY Vkod").arg(table("Veszteseg.db")), name);
    fill(dbcMertegys, QStringLiteral("SELECT MertKod, Megnevezes FROM \"%1\" ORDER BY MertKod").arg(table("Mertegys.DB")),
         keyAndName);
    dbcAfa->clear();
    // Several VAT rows may share a group. Since they are listed in code order, selecting by group
    // lands on the first row of that group.
    for (const AfaSor& a : AfaLookup(db, room(), AfaOrder::Code)) {
        dbcAfa->addItem(QStringLiteral("%1  %2 %  %3").arg(a.csoport, hu::FloatToStr(a.ertek), hu::DateToStr(a.datum)), a.kod);
        dbcAfa->setItemData(dbcAfa->count() - 1, a.csoport, kAfaCsoportRole);
    }
}

// ---- allergens

void TfrmUjAnyag::FillAllergenList()
{
    // Clearing the list also drops its selection. Each item reads as the code, a dash and the
    // name, and selectAllergens depends on this layout.
    lbxAllergen->clear();
    db::Statement st(Torzs().database(),
                     QStringLiteral("SELECT AzonAl, Allergen FROM \"%1\" ORDER BY AzonAl").arg(db::RoomTable(room(), QStringLiteral("Allergen.DB"))));
    while (st.step())
        lbxAllergen->addItem(QStringLiteral("%1 - %2").arg(st.value(0).toString(), st.value(1).toString()));
}

void TfrmUjAnyag::selectAllergens(const QStringList& codes)
{
    // Only the first two characters of an item are compared, so this relies on two-digit codes.
    // For example, "05 - ..." matches code "05". Codes missing from the list are ignored, and the
    // search stops at the first match.
    for (const QString& code : codes) {
        for (int i = 0; i < lbxAllergen->count(); ++i) {
            QListWidgetItem* item = lbxAllergen->item(i);
            if (item->text().left(2) == code) {
                item->setSelected(true);
                break;
            }
        }
    }
}

QStringList TfrmUjAnyag::selectedAllergens() const
{
    return widgets::SelectedCodes(lbxAllergen);
}

void TfrmUjAnyag::LoadAllergenSelection()
{
    // Loads the codes for the state now shown and the material's stored keys.
    selectAllergens(LoadAllergenCodes(Torzs().database(), room(), m_state, m_fokszam, m_nyilvSzam));
}

void TfrmUjAnyag::SaveAllergenSelection()
{
    SaveAllergenCodes(Torzs().database(), room(), m_state, m_fokszam, m_nyilvSzam, selectedAllergens());
}

void TfrmUjAnyag::showState()
{
    QPalette p = lbxAllergen->palette();
    // The list is pink in the "may contain" state and white in the "contains" state.
    p.setColor(QPalette::Base, m_state == AllergenState::Tartalmazhat ? QColor(255, 204, 204) : QColor(Qt::white));
    lbxAllergen->setPalette(p);
}

void TfrmUjAnyag::chkTartalmazhatClick()
{
    const AllergenState next = chkTartalmazhat->isChecked() ? AllergenState::Tartalmazhat : AllergenState::Tartalmaz;
    // A click that leaves the state unchanged does nothing, so the list and its selection stay as
    // they are.
    if (next == m_state)
        return;
    // A stored material gets the list it leaves at once. A new one does not exist yet: its
    // number may still change or belong to another material, so the list waits for the save.
    if (mode() == Mode::Modify)
        SaveAllergenSelection();
    else
        m_pending[int(m_state)] = selectedAllergens();
    // The state changes only after the old selection has been saved or set aside, and the list is
    // then rebuilt and reselected for the new state.
    m_state = next;
    showState();
    FillAllergenList();
    if (mode() == Mode::Modify)
        LoadAllergenSelection();
    else
        selectAllergens(m_pending[int(m_state)]);
}

void TfrmUjAnyag::lblSelectClick()
{
    lbxAllergen->selectAll();
}

void TfrmUjAnyag::lbldselectClick()
{
    lbxAllergen->clearSelection();
}

// ---- conversions

// Each energy box follows the other; nothing follows from a text a box cannot take.
void TfrmUjAnyag::edtEnergiaKJChange()
{
    // Checked is empty for text that the box refuses; in that case the other box is cleared rather
    // than given a stale value.
    if (const auto kj = edtEnergiaKJ->Checked())
        edtEnergiaCal->SetValue(KjToKcal(*kj));
    else
        edtEnergiaCal->clear();
}

void TfrmUjAnyag::edtEnergiaCalChange()
{
    if (const auto kcal = edtEnergiaCal->Checked())
        edtEnergiaKJ->SetValue(KcalToKj(*kcal));
    else
        edtEnergiaKJ->clear();
}

void TfrmUjAnyag::comKerekitesChange(int index)
{
    // Index -1, from a cleared combo, leaves the digits unchanged.
    if (index < 0)
        return;
    edtKeszletMin->SetDigits(index);
    edtKeszletMax->SetDigits(index);
}

void TfrmUjAnyag::setKerekites(int digits)
{
    comKerekites->setCurrentIndex(digits);
    comKerekitesChange(digits);  // also when the index was already this one
}

// ---- modes

void TfrmUjAnyag::reset(bool resetLossCode)
{
    // A new material gets a proposed number for this room in place of the previous one.
    edtNyilvSzam->setText(ProposeNyilvSzam(Torzs().database(), room()));
    // false means a default that is no longer listed falls back to the first item.
    SelectKey(dbcFokszam, ctx().GetDefaultFokszam(), false);
    SelectKey(dbcAnyagCsoport, ctx().GetDefaultCsoport(), false);
    SelectKey(dbcMertegys, ctx().GetDefaultMertegys(), false);
    if (resetLossCode)
        SelectKey(dbcVkod, ctx().GetDefaultVeszteseg(), false);
    // The VAT default is a group: its first row.
    int afa = dbcAfa->count() > 0 ? 0 : -1;
    // Picks the first row whose group equals the default. If none matches, the selection stays on
    // the first item, or on nothing when there are no VAT rows.
    for (int i = 0; i < dbcAfa->count(); ++i) {
        if (dbcAfa->itemData(i, kAfaCsoportRole).toString() == ctx().GetDefaultAfa()) {
            afa = i;
            break;
        }
    }
    dbcAfa->setCurrentIndex(afa);
    // Two decimals is the starting rounding, and it also sets the decimals of the stock limits.
    setKerekites(2);
    edtMegnevezes->clear();
    for (FlEdit* e : {edtEnergiaKJ, edtEnergiaCal, edtNyar, edtKeszletMin, edtKeszletMax})
        e->SetValue(0);
    for (FlEdit* e : nutrientEdits)
        e->SetValue(0);
    edtSzorzo->SetValue(1);
    chkSo->setChecked(false);
    chkCukor->setChecked(false);
    // Both states' pending allergen lists are dropped together with the rest of the entry.
    m_pending[0].clear();
    m_pending[1].clear();
    FillAllergenList();
}

void TfrmUjAnyag::prepareNew()
{
    // Empty keys mean no stored material: LoadAllergenSelection has nothing to load for this
    // dialog until a save.
    m_fokszam.clear();
    m_nyilvSzam.clear();
    dbcFokszam->setEnabled(true);
    setKeyEditable(edtNyilvSzam, true);
    // The loss code is reset only here. btnUjfelvitelClick keeps the one last chosen and also
    // leaves m_fokszam and m_nyilvSzam as they were.
    reset(true);
    dbcFokszam->setFocus(Qt::OtherFocusReason);
}

void TfrmUjAnyag::btnUjfelvitelClick()
{
    reset(false);
    dbcFokszam->setFocus(Qt::OtherFocusReason);
}

void TfrmUjAnyag::loadCurrent()
{
    db::Table& t = Torzs();
    const auto str = [&](const char* f) { return t.FieldByName(QString::fromLatin1(f)).AsString(); };
    const auto num = [&](const char* f) { return t.FieldByName(QString::fromLatin1(f)).AsFloat(); };
    m_fokszam = str("FokonyviSzam");
    m_nyilvSzam = str("NyilvSzam");
    // A stored code that the lookup no longer lists is kept, so saving writes it back unchanged.
    // The same holds for the group, unit and loss codes below.
    SelectKey(dbcFokszam, m_fokszam, true);
    dbcFokszam->setEnabled(false);
    edtNyilvSzam->setText(m_nyilvSzam);
    setKeyEditable(edtNyilvSzam, false);
    SelectKey(dbcAnyagCsoport, str("Csoport"), true);
    SelectKey(dbcMertegys, str("Mertekegyseg"), true);
    SelectKey(dbcVkod, str("Vkod"), true);
    const QString afaCsoport = str("AfaCsoport");
    int afa = -1;
    for (int i = 0; i < dbcAfa->count() && afa < 0; ++i)
        if (dbcAfa->itemData(i, kAfaCsoportRole).toString() == afaCsoport)
            afa = i;
    // No VAT row carries the stored group, so an item with only the group as its text and an empty
    // code is added for it.
    if (afa < 0) {
        // A group without a VAT row: kept as it is.
        dbcAfa->addItem(afaCsoport, QString());
        afa = dbcAfa->count() - 1;
        dbcAfa->setItemData(afa, afaCsoport, kAfaCsoportRole);
    }
    dbcAfa->setCurrentIndex(afa);

    const db::Field kerekites = t.FieldByName(QStringLiteral("Kerekites"));
    // A null rounding falls back to 2, and out-of-range values are clamped: 7 becomes 3 and -1
    // becomes 0.
    setKerekites(kerekites.IsNull() ? 2 : int(std::clamp<qint64>(kerekites.AsInteger(), 0, 3)));
    edtKeszletMin->SetValue(num("KeszletMin"));
    edtKeszletMax->SetValue(num("KeszletMax"));
    edtMegnevezes->setText(str("Megnevezes"));
    // A stored multiplier of zero or below is shown and used as 1 for the per-100 g values.
    const double szorzo = num("MenySzorzo") > 0 ? num("MenySzorzo") : 1.0;
    edtSzorzo->SetValue(szorzo);
    edtNyar->SetValue(num("NyilvAr"));
    // Remembers the price text as shown, so saveModify can tell whether the user typed a new
    // price.
    m_shownPrice = edtNyar->text();

    edtEnergiaKJ->SetValue(Per100g(num("Energia"), szorzo));
    // kcal is derived from the kJ value as shown, or from 0 when that text cannot be read.
    edtEnergiaCal->SetValue(ShownKcal(edtEnergiaKJ->Checked().value_or(0)));
    // Slot 0 holds energy and slots 1 to 12 hold the nutrients, each with the shown text and the
    // stored value.
    m_shownNutrients[0] = {edtEnergiaKJ->text(), num("Energia")};
    for (int i = 0; i < 12; ++i) {
        nutrientEdits[size_t(i)]->SetValue(Per100g(num(kNutrients[i].field), szorzo));
        m_shownNutrients[size_t(i) + 1] = {nutrientEdits[size_t(i)]->text(), num(kNutrients[i].field)};
    }
    // The multiplier at load time, which fill uses to rescale untouched nutrients.
    m_shownSzorzo = szorzo;
    chkSo->setChecked(t.FieldByName(QStringLiteral("Hso")).AsBoolean());
    chkCukor->setChecked(t.FieldByName(QStringLiteral("Hcukor")).AsBoolean());
    FillAllergenList();
    // Selection runs after the list is rebuilt, because the rebuild clears it.
    LoadAllergenSelection();
    edtMegnevezes->setFocus(Qt::OtherFocusReason);
}

bool TfrmUjAnyag::checkInput()
{
    // Every numeric box is checked first, and the first invalid one is refused with its own
    // message.
    std::vector<FlEdit*> numbers{edtSzorzo, edtKeszletMin, edtKeszletMax, edtNyar, edtEnergiaKJ, edtEnergiaCal};
    numbers.insert(numbers.end(), nutrientEdits.begin(), nutrientEdits.end());
    for (FlEdit* e : numbers)
        if (!e->Checked())
            return refuse(e, e->RefusalText());
    if (edtMegnevezes->text().trimmed().size() < 2)  // blanks alone are no name
        return refuse(edtMegnevezes, QStringLiteral("Hibás értékadás!\rA megnevezést kötelező megadni!"));
    // The limits are compared only after the boxes have been checked, so Value() reads valid
    // numbers.
    if (!StockLimitsValid(edtKeszletMin->Value(), edtKeszletMax->Value()))
        return refuse(edtKeszletMax,
                      QStringLiteral("Hibás értékadás!\rA Készlet maximumnak nagyobbnak kell lennie\ra minimumnál!"));
    return true;
}

void TfrmUjAnyag::fill(db::Table& t, bool writePrice)
{
    const auto set = [&](const char* f, const QVariant& v) { t.FieldByName(QString::fromLatin1(f)).SetValue(v); };
    // One multiplier value converts every nutrient in this write.
    const double szorzo = edtSzorzo->Value();
    set("Megnevezes", edtMegnevezes->text());
    set("Csoport", CurrentKey(dbcAnyagCsoport));
    set("Mertekegyseg", CurrentKey(dbcMertegys));
    set("MenySzorzo", szorzo);
    set("AfaCsoport", dbcAfa->currentIndex() < 0 ? QString() : dbcAfa->currentData(kAfaCsoportRole).toString());
    // Without writePrice the stored price is not touched, so its four decimals survive.
    if (writePrice)
        set("NyilvAr", RoundHalfEven(edtNyar->Value(), 4));
    set("Kerekites", comKerekites->currentIndex());
    set("KeszletMin", edtKeszletMin->Value());
    set("KeszletMax", edtKeszletMax->Value());
    // The edits show values per 100 g rounded: an untouched one is written from the stored
    // value (rescaled when the multiplier changed), so a rename loses no precision.
    const auto nutrient = [&](const char* field, FlEdit* edit, const Shown& shown) {
        // A nutrient is written from its edit when the text differs from what was loaded, or on
        // any new row. An untouched nutrient is rescaled only if the multiplier changed: stored 50
        // with old 2 and new 4 becomes 50 / 2 * 4 = 100. Otherwise the field is left alone.
        if (!m_keepUntouched || edit->text() != shown.text)
            set(field, PerUnit(edit->Value(), szorzo));
        else if (szorzo != m_shownSzorzo)
            set(field, shown.stored / m_shownSzorzo * szorzo);
    };
    nutrient("Energia", edtEnergiaKJ, m_shownNutrients[0]);
    for (int i = 0; i < 12; ++i)
        nutrient(kNutrients[i].field, nutrientEdits[size_t(i)], m_shownNutrients[size_t(i) + 1]);
    set("Vkod", CurrentKey(dbcVkod));
    set("Hso", chkSo->isChecked());
    set("Hcukor", chkCukor->isChecked());
}

bool TfrmUjAnyag::store(const std::function<void()>& write)
{
    // The row and the allergen codes are committed together or not at all.
    try {
        db::Transaction tx(Torzs().database());
        write();
        tx.commit();
    } catch (...) {
        // Rolled back: the dataset must not show a row that is not there.
        try {
            // If the refresh fails as well, that error is swallowed so that the original exception
            // is the one rethrown.
            Torzs().Refresh();
        } catch (...) {
        }
        throw;
    }
    // Reached only after a commit; every failure leaves through the rethrown exception.
    return true;
}

bool TfrmUjAnyag::saveModify()
{
    if (!checkInput())
        return false;
    // The edit shows the price to one decimal: an untouched price keeps its four.
    const bool priceTyped = edtNyar->text() != m_shownPrice;
    m_keepUntouched = true;
    return store([&] {
        // The allergen codes are saved in the same transaction as the row, under the material's
        // unchanged keys.
        writeRow(false, [&](db::Table& t) { fill(t, priceTyped); });
        SaveAllergenSelection();
    });
}

bool TfrmUjAnyag::saveNew()
{
    if (!checkInput())
        return false;
    // The typed number is normalised to four digits by ZeroPad; text it rejects is refused.
    const auto nyilv = ZeroPad(edtNyilvSzam->text(), 4);
    if (!nyilv)
        return refuse(edtNyilvSzam, QStringLiteral("Hibás értékadás!\rA Nyilvántartási szám értéke 0..10000 között lehet!"));
    const QString fokszam = CurrentKey(dbcFokszam);
    // A material without a ledger number could be neither posted nor found again.
    if (fokszam.isEmpty())
        return refuse(dbcFokszam, kFokszamKotelezo);
    db::Database& db = Torzs().database();
    // The number only has to be unique within the chosen ledger number; a null result means no
    // such row exists.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM \"%1\" WHERE FokonyviSzam = :f AND NyilvSzam = :n")
                       .arg(db::RoomTable(room(), QStringLiteral("Anyag.DB"))),
                   {{QStringLiteral(":f"), fokszam}, {QStringLiteral(":n"), *nyilv}})
             .isNull())
        return refuse(edtNyilvSzam,
                      QStringLiteral("A nyilvántartási szám már létezik ezen\ra főkönyvi számon. Kérem adjon meg másat!"));
    // Sets the current state's selection aside; the other state's list was set aside by
    // chkTartalmazhatClick when the user switched away from it.
    m_pending[int(m_state)] = selectedAllergens();
    return store([&] {
        writeRow(true, [&](db::Table& t) {
            t.FieldByName(QStringLiteral("FokonyviSzam")).SetString(fokszam);
            t.FieldByName(QStringLiteral("NyilvSzam")).SetString(*nyilv);
            fill(t, true);
            // A new material starts with zero stock quantity, stock value and inventory quantity.
            for (const char* f : {"KeszletMennyiseg", "KeszletErtek", "LeltarMennyiseg"})
                t.FieldByName(QString::fromLatin1(f)).SetFloat(0);
        });
        // Both lists are written under the new keys, including a list that is empty.
        for (AllergenState s : {AllergenState::Tartalmaz, AllergenState::Tartalmazhat})
            SaveAllergenCodes(db, room(), s, fokszam, *nyilv, m_pending[int(s)]);
    });
}

}  // namespace gabrolix::master
