/*
 * Builds the three meal screens: meal norms, meal types and the meals themselves. Norms and types
 * are key-and-name tables whose code is stored as typed, and their browses take over the code
 * search so that Enter locates the whole code without regard to case. The meal browse shows a
 * query that joins each meal to its type. applyOrder rebuilds that query on every order change and
 * after each edit. The meal dialog edits the meal table itself, with combos filled from the norm
 * and type tables opened in openView. RegisterEtkezesScreens ties the three browses to their menu
 * handlers.
 */
#include "master/forms/Etkezes.h"

#include "base/Rounding.h"
#include "db/DataSet.h"
#include "shell/CsvExport.h"
#include "shell/Dialog.h"
#include "shell/ScreenTable.h"
#include "shell/core/WorkContext.h"
#include "widgets/Lookup.h"
#include "widgets/Controls.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"
#include "widgets/FieldEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::master {

using shell::frmDialog;

// A non-negative decimal edit: the places and the upper bound come from the caller, with 0 passed
// as the lower bound. The meal dialog's norm edit uses 2 places and 1000000.
widgets::FlEdit* DecimalEdit(QWidget* parent, const QString& objectName, int decimals, double maximum)
{
    auto* e = new widgets::FlEdit(parent, objectName, decimals, 0, maximum);
    // An emptied edit is left empty rather than read as zero, so the save can refuse it.
    e->SetEmptyIsZero(false);
    // What the field cannot take stays as typed for the save to refuse, never the last value instead.
    e->SetRefusal(widgets::FlEdit::Refusal::AtSave);
    return e;
}

namespace {

using widgets::Button;

// The code searches of the norms and the types: the whole code, without regard to
// case. Enter in the search box reaches this filter first and goes no further.
void InstallWholeCodeSearch(CodeTableBrowse* b, const QString& field)
{
    // Only entry 0, the code search of these key-name browses, is handled here. Any other entry
    // goes through the shared Search with its own matching and messages.
    OnEnter(b->edtSearch, [b, field] {
        widgets::Guarded(b, [&] {
            const int entry = b->comSearch->currentIndex();
            if (entry != 0) {
                b->Search(entry, b->edtSearch->text());
                return;
            }
            // Case is ignored but the key must match whole: "ab" finds "AB" but not "ABC". These
            // browses have no view of their own, so the table is also what the grid shows.
            if (!b->Torzs().Locate(field, b->edtSearch->text(), {.caseInsensitive = true, .partialKey = false})) {
                Warning(msg::NemTalalhato);
                return;
            }
            // Brings the located row into view in the grid.
            b->dsoTorzs->showCurrent();
        });
    });
}

// A lookup combo: the rows of `table` in its order, showing `listField`, keyed by `keyField`.
void FillLookup(QComboBox* combo, db::Table& table, const QString& keyField, const QString& listField)
{
    // Cleared first so a refill does not duplicate items. The loop walks the whole table, leaving
    // its cursor at the end, and keeps each row's key as the item data.
    combo->clear();
    for (table.First(); !table.Eof(); table.Next())
        combo->addItem(table.FieldByName(listField).AsString(), table.FieldByName(keyField).AsString());
}

QString LookupKey(const QComboBox* combo)
{
    // With no current item (index -1, e.g. an empty lookup table) the key is an empty string.
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

BrowseDef ENormaDef()
{
    BrowseDef def = KeyNameBrowseDef({.objectName = QStringLiteral("frmTallozasENorm"),
        .caption = QStringLiteral("Étkezési norma karbantartása"), .table = QStringLiteral("Etknorma.DB"),
        .keyField = QStringLiteral("Enorma"), .keyTitle = QStringLiteral("Normakód"), .keyWidth = 90,
        .keyMatch = SearchEntry::Match::TextExact, .usage = {{QStringLiteral("Etkezesek.DB"), QStringLiteral("Enorma")}},
        .csvFile = QStringLiteral("EtkezesNorma.csv"), .helpTopic = QStringLiteral("TallozasENorm.htm")});
    // KeyNameBrowseDef adds a code order and then a name order; dropping the last one leaves only
    // the code order.
    def.orders.pop_back();  // by the code only
    return def;
}

BrowseDef EtkTipDef()
{
    BrowseDef def = KeyNameBrowseDef({.objectName = QStringLiteral("frmTallozasEtkezes"),
        .caption = QStringLiteral("Étkezés tipusok karbantartása"), .table = QStringLiteral("EtkTip.DB"),
        .keyField = QStringLiteral("EtkAzon"), .keyTitle = QStringLiteral("Tipus azon."), .keyWidth = 90,
        .keyMatch = SearchEntry::Match::TextExact, .usage = {{QStringLiteral("Etkezesek.DB"), QStringLiteral("Tip")}},
        .csvFile = QStringLiteral("EtkezesTipus.csv"), .helpTopic = QStringLiteral("TallozasEtkezes.htm")});
    // Only the caption of the code search changes; its field and its matching stay as
    // KeyNameBrowseDef made them.
    def.searches.front().caption = QStringLiteral("Tipuskód");
    // The primary order: the one choice changes nothing.
    def.orders = {{QStringLiteral("Kód szerint rendez"), QString()}};
    return def;
}

}  // namespace

// ---------------------------------------------------------------- reports

TQrpEnorm::TQrpEnorm() : ListReport(QStringLiteral("QrpEnorm"), QStringLiteral("Étkezési normák"))
{
    // The column titles go in a child band under the head, with a rule beneath them. The detail
    // band prints the code and the name at the same left edges, 0 and 35, as their titles.
    auto* titles = head->addChild(QStringLiteral("ChildBand1"), 8);
    titles->addLabel(QStringLiteral("QRLabel4"), QStringLiteral("Norma kód"), {0, 1, 33, 5})->setBold(true);
    titles->addLabel(QStringLiteral("QRLabel8"), QStringLiteral("Megnevezés"), {35, 1, 150, 5})->setBold(true);
    titles->addHLine(QStringLiteral("QRShape1"), {0, 7, 190, 0});
    auto* detail = addDetail(QStringLiteral("QRBand2"), 6);
    detail->addDataText(QStringLiteral("QRDBText1"), QStringLiteral("Enorma"), {0, 0.5, 33, 5});
    detail->addDataText(QStringLiteral("QRDBText3"), QStringLiteral("Megnevezes"), {35, 0.5, 150, 5});
    addSummaryBand();
}

TQrpEtk::TQrpEtk() : ListReport(QStringLiteral("QrpEtk"), QStringLiteral("Étkezések listája"))
{
    // Each column is a title, a field and a width, plus an optional display mask; only the money
    // column has one.
    addColumns({{QStringLiteral("Tipuskód"), QStringLiteral("EtkTip"), 25},
                {QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes"), 85},
                {QStringLiteral("Norma [Ft]"), QStringLiteral("Norma"), 40, QStringLiteral("###,###,##0.00")},
                {QStringLiteral("Étk. típus"), QStringLiteral("Tip"), 40}});
    // Room between the money column and the type code.
    label(QStringLiteral("QRLabel7"))->moveToMm(155, 1);
    // The data text moves to the same 155 as its title, so the values stay under their heading.
    dataText(QStringLiteral("QRDBText4"))->moveToMm(155, 0.5);
    addSummaryBand();
}

// ---------------------------------------------------------------- code as typed

namespace {
// Both dialogs name their code edit alike and take two characters in it.
KeyNameDef WithCodeEdit(KeyNameDef def)
{
    // Set here for both dialogs, overriding whatever the definition carries; neither TfrmUjENorm
    // nor TfrmUjEtkezes sets these fields itself.
    def.keyEdit = QStringLiteral("edtEkod");
    def.keyMaxLength = 2;
    return def;
}
}  // namespace

CodeAsTypedEdit::CodeAsTypedEdit(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent, KeyNameDef def)
    : KeyNameEdit(ctx, torzs, parent, WithCodeEdit(std::move(def)))
{
    // keyEdit is built by the KeyNameEdit constructor, so the alias and the Enter order can be set
    // only after it has run.
    edtEkod = keyEdit;
    setEntryOrder({edtEkod, edtMegnev});
}

std::optional<QString> CodeAsTypedEdit::newKey()
{
    // The key is stored untrimmed. Only the blank check trims: " " is refused, while " 1" is
    // stored with its leading space.
    const QString key = keyEdit->text();
    // A blank key would be stored as no value, which no meal can refer to.
    if (key.trimmed().isEmpty()) {
        refuse(keyEdit, QStringLiteral("A kód megadása kötelező!"));
        return std::nullopt;
    }
    return key;
}

bool CodeAsTypedEdit::saveNew()
{
    // The order is the blank check, then the duplicate check, then the write. The name is written
    // as it stands, without a check of its own.
    const auto key = newKey();
    if (!key)
        return false;
    // A key already in the table is refused with this dialog's own duplicate message; refuse
    // always returns false.
    if (Torzs().Locate(m_def.keyField, *key))
        return refuse(keyEdit, m_def.duplicateError);
    const QString name = edtMegnev->text();
    writeRow(true, [&](db::Table& t) {
        t.FieldByName(m_def.keyField).SetString(*key);
        t.FieldByName(m_def.nameField).SetString(name);
    });
    return true;
}

bool CodeAsTypedEdit::saveModify()
{
    const QString name = edtMegnev->text();
    // Modify rewrites only the name, so the key of an existing row never changes from here.
    writeRow(false, [&](db::Table& t) { t.FieldByName(m_def.nameField).SetString(name); });
    return true;
}

// ---------------------------------------------------------------- meal norms

TfrmTallozasENorm::TfrmTallozasENorm(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, ENormaDef(), parent)
{
    // Installed after the base constructor has built edtSearch, so Enter on the code search
    // reaches this handler.
    InstallWholeCodeSearch(this, QStringLiteral("Enorma"));
}

// Norms use a 30-character name and the default of no digit count, since the key is taken as typed
// by CodeAsTypedEdit.
TfrmUjENorm::TfrmUjENorm(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : CodeAsTypedEdit(ctx, torzs, parent,
                      {.objectName = QStringLiteral("frmUjENorm"), .helpTopic = QStringLiteral("UjENorm.htm"),
                       .keyLabel = QStringLiteral("Norma kód:"), .keyField = QStringLiteral("Enorma"),
                       .nameMaxLength = 30,
                       .duplicateError = QStringLiteral("A normakód már létezik!\rMég nem létező számot adhat meg csak")})
{
}

// ---------------------------------------------------------------- meal types

TfrmTallozasEtkezes::TfrmTallozasEtkezes(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, EtkTipDef(), parent)
{
    InstallWholeCodeSearch(this, QStringLiteral("EtkAzon"));
}

std::unique_ptr<report::Report> TfrmTallozasEtkezes::makeReport()
{
    // Types have no list of their own: the norm list is reused, with its title, code column and
    // name field pointed at the type table.
    auto rep = std::make_unique<TQrpEnorm>();
    RetitleList(*rep, {.title = QStringLiteral("Étkezés tipusok"), .codeTitle = QStringLiteral("Tip. kód"),
                       .codeField = QStringLiteral("EtkAzon"), .nameText = QStringLiteral("QRDBText3"),
                       .nameField = QStringLiteral("Megnevezes")});
    return rep;
}

TfrmUjEtkezes::TfrmUjEtkezes(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : CodeAsTypedEdit(ctx, torzs, parent,
                      {.objectName = QStringLiteral("frmUjEtkezes"), .helpTopic = QStringLiteral("UjEtkezes.htm"),
                       .keyLabel = QStringLiteral("Étkezés kód:"), .keyField = QStringLiteral("EtkAzon"),
                       .nameMaxLength = 20,
                       .duplicateError = QStringLiteral("A kód már létezik!\rMég nem létező kódot adhat meg csak")})
{
}

// ---------------------------------------------------------------- meal browse

namespace {
// The orders carry only ORDER BY text because the view is a query. The code search zero-pads to 2
// digits, so a typed 5 locates "05" exactly. openLater is needed because a virtual call made in
// the base constructor cannot reach this class's openView and applyOrder.
BrowseDef EtkDef()
{
    return {.objectName = QStringLiteral("frmTallozasEtk"), .caption = QStringLiteral("Étkezések karbantartása"),
            .table = QStringLiteral("Etkezesek.DB"), .keyField = QStringLiteral("EtkTip"),
            .searches = {{QStringLiteral("Típuskód"), QStringLiteral("EtkTip"), SearchEntry::Match::KeyExact, 2},
                {QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes"), SearchEntry::Match::TextPrefix}},
            .orders = {{.caption = QStringLiteral("Étkezési típus + norma szerint rendez"),
                        .orderBy = QStringLiteral("e.Tip, e.Enorma")},
                {.caption = QStringLiteral("Étkezés kód szerint rendez"), .orderBy = QStringLiteral("e.EtkTip")},
                {.caption = QStringLiteral("Megnevezés szerint rendez"),
                 .orderBy = QStringLiteral("e.Megnevezes COLLATE HU")}},
            .usage = {{QStringLiteral("Etlap.DB"), QStringLiteral("EtkTip")}},
            .csvFile = QStringLiteral("Etkezesek.csv"), .helpTopic = QStringLiteral("TallozasEtk.htm"),
            .firstOrder = TfrmTallozasEtk::Kod, .openLater = true};
}
}  // namespace

TfrmTallozasEtk::TfrmTallozasEtk(shell::WorkContext& ctx, QWidget* parent) : CodeTableBrowse(ctx, EtkDef(), parent)
{
    resize(760, 480);
    // Called here, once the object is complete, so the overrides below are the ones that run.
    open();
}

void TfrmTallozasEtk::openView()
{
    // The meal table is opened here together with the two lookup tables the dialog needs. The
    // query stays without SQL until applyOrder supplies it.
    db::Database& d = database();
    Torzs().Open();
    tblENorma = std::make_unique<db::Table>(d, ctx().RoomTable(QStringLiteral("Etknorma.DB")));
    tblENorma->Open();
    tblEtkTip = std::make_unique<db::Table>(d, ctx().RoomTable(QStringLiteral("EtkTip.DB")));
    tblEtkTip->Open();
    qryEtk = std::make_unique<db::Query>(d);
    setView(qryEtk.get(),
            {{.field = QStringLiteral("EtkTip"), .title = QStringLiteral("Tipuskód"), .background = QColor(Qt::yellow),
              .width = 80},
             {.field = QStringLiteral("Megnevezes"), .title = QStringLiteral("Megnevezés"), .width = 230},
             {.field = QStringLiteral("Norma"), .alignment = Qt::AlignRight | Qt::AlignVCenter,
              .mask = QStringLiteral("###,###,##0.00"), .width = 100},
             {.field = QStringLiteral("Fajta"), .title = QStringLiteral("Étk. tipus"), .width = 160},
             {.field = QStringLiteral("Enorma"), .title = QStringLiteral("Étk. norma")}});
}

void TfrmTallozasEtk::applyOrder(const OrderEntry& order)
{
    // The meals joined with their types: a meal whose type is missing is not listed.
    qryEtk->Close();
    // %1 and %2 are the room's meal and type tables; %3 is the entry's ORDER BY, e.g. "e.Tip,
    // e.Enorma" for the first order. Fajta is the type's name. The query is closed before its text
    // changes, reopened, and put on its first row.
    qryEtk->SetSQL(QStringLiteral("SELECT e.EtkTip, e.Megnevezes, e.Norma, e.Enorma, e.Tip, t.Megnevezes AS Fajta "
                                  "FROM \"%1\" e, \"%2\" t WHERE e.Tip = t.EtkAzon ORDER BY %3")
                       .arg(ctx().RoomTable(QStringLiteral("Etkezesek.DB")), ctx().RoomTable(QStringLiteral("EtkTip.DB")),
                            order.orderBy));
    qryEtk->Open();
    qryEtk->First();
}

void TfrmTallozasEtk::refreshView()
{
    tblENorma->Refresh();
    tblEtkTip->Refresh();
    // The lookup tables are read again so the next dialog's combos show changes. An order index of
    // -1, meaning none chosen, falls back to order 0.
    applyOrder(def().orders[size_t(std::max(0, comOrder->currentIndex()))]);
}

void TfrmTallozasEtk::openEdit(bool modify)
{
    // Needs tblENorma and tblEtkTip, so openView must have run first; the dialog fills its combos
    // from them.
    TfrmUjEtk dialog(ctx(), Torzs(), *tblENorma, *tblEtkTip, this);
    if (modify)
        dialog.ShowModify();
    else
        dialog.ShowNew();
}

db::DataSet& TfrmTallozasEtk::printSet()
{
    // The print lists the meal table rather than the joined query, so meals whose type is missing
    // are printed too, in the table's own order.
    return Torzs();
}

std::unique_ptr<report::Report> TfrmTallozasEtk::makeReport()
{
    return std::make_unique<TQrpEtk>();
}

// ---------------------------------------------------------------- meal dialog

TfrmUjEtk::TfrmUjEtk(const shell::WorkContext& ctx, db::Table& torzs, db::Table& eNorma, db::Table& etkTip, QWidget* parent)
    : KeyedFieldsEdit(ctx, torzs, parent, QStringLiteral("frmUjEtk"), QStringLiteral("UjEtk.htm"))
{
    // Two characters, matching the 2 digits that newRowKey writes.
    edtEtKod = widgets::FieldEdit(this, QStringLiteral("edtEtKod"), 2);
    edtMegnev = widgets::FieldEdit(this, QStringLiteral("edtMegnev"), 30);
    edtMegnev->setMinimumWidth(260);
    fleNorma = DecimalEdit(this, QStringLiteral("fleNorma"), 2, 1000000);
    dbcEtip = new QComboBox(this);
    dbcEtip->setObjectName(QStringLiteral("dbcEtip"));
    dbcEnorma = new QComboBox(this);
    dbcEnorma->setObjectName(QStringLiteral("dbcEnorma"));
    form()->addRow(QStringLiteral("Étkezés kód:"), edtEtKod);
    form()->addRow(QStringLiteral("Megnevezés:"), edtMegnev);
    form()->addRow(QStringLiteral("Norma [Ft]:"), fleNorma);
    form()->addRow(QStringLiteral("Típus:"), dbcEtip);
    form()->addRow(QStringLiteral("Étkezési norma:"), dbcEnorma);
    // Filled once, when the dialog is built: each combo shows the names and carries the codes, in
    // table order.
    FillLookup(dbcEtip, etkTip, QStringLiteral("EtkAzon"), QStringLiteral("Megnevezes"));
    FillLookup(dbcEnorma, eNorma, QStringLiteral("Enorma"), QStringLiteral("Megnevezes"));
    setEntryOrder({edtEtKod, edtMegnev, fleNorma, dbcEtip, dbcEnorma});
}

void TfrmUjEtk::btnUjfelvitelClick()
{
    edtEtKod->clear();
    edtMegnev->clear();
    fleNorma->SetValue(0);
    edtEtKod->setFocus(Qt::OtherFocusReason);
}

void TfrmUjEtk::prepareNew()
{
    setKeyEditable(edtEtKod, true);
    fleNorma->SetValue(0);
    // The first lookup row is preselected when there is one; otherwise nothing is chosen and
    // LookupKey writes an empty code.
    dbcEnorma->setCurrentIndex(dbcEnorma->count() > 0 ? 0 : -1);
    dbcEtip->setCurrentIndex(dbcEtip->count() > 0 ? 0 : -1);
    edtEtKod->setFocus(Qt::OtherFocusReason);
}

void TfrmUjEtk::loadCurrent()
{
    db::Table& t = Torzs();
    // Reads the table's current row, which the browse has placed on the grid's row before opening
    // the dialog.
    edtEtKod->setText(t.FieldByName(QStringLiteral("EtkTip")).AsString());
    edtMegnev->setText(t.FieldByName(QStringLiteral("Megnevezes")).AsString());
    fleNorma->SetValue(t.FieldByName(QStringLiteral("Norma")).AsFloat());
    // A stored code missing from its lookup is kept, not written back empty.
    widgets::KeepLookupKey(dbcEnorma, t.FieldByName(QStringLiteral("Enorma")).AsString());
    widgets::KeepLookupKey(dbcEtip, t.FieldByName(QStringLiteral("Tip")).AsString());
    // In modify mode the key is greyed and disabled, and fill never writes EtkTip, so the key
    // stays as stored.
    setKeyEditable(edtEtKod, false);
    edtMegnev->setFocus(Qt::OtherFocusReason);
}

void TfrmUjEtk::fill(db::Table& t)
{
    t.FieldByName(QStringLiteral("Megnevezes")).SetString(edtMegnev->text());
    // Rounded half-even to 4 places before storing, although the edit itself shows 2 decimals.
    t.FieldByName(QStringLiteral("Norma")).SetFloat(RoundHalfEven(fleNorma->Value(), 4));
    t.FieldByName(QStringLiteral("Enorma")).SetString(LookupKey(dbcEnorma));
    t.FieldByName(QStringLiteral("Tip")).SetString(LookupKey(dbcEtip));
}

CodeTableEdit::KeyedInsert TfrmUjEtk::newRowKey()
{
    // The text is trimmed and written with 2 digits into EtkTip. No extra check is given, so a
    // refused key is either not such a number or already present.
    return {edtEtKod, edtEtKod->text().trimmed(), 2, QStringLiteral("EtkTip"),
            QStringLiteral("Hibás kódot adott meg!\rA szám 0 és 99 közötti lehet"),
            QStringLiteral("A tipuskód már létezik!\rMég nem létező számot adhat meg csak")};
}

// ---------------------------------------------------------------- menu


void RegisterEtkezesScreens()
{
    using shell::ShowForm;
    // Each menu handler name opens its browse through ShowForm.
    shell::RegisterScreenTable({{"tkezsinormk1Click", ShowForm<TfrmTallozasENorm>},
                                {"tkezstipusok1Click", ShowForm<TfrmTallozasEtkezes>},
                                {"tkezsek1Click", ShowForm<TfrmTallozasEtk>}});
}

}  // namespace gabrolix::master
