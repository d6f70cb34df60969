/*
 * Builds the material dialog that adds or changes one row of the opener's table. It has a
 * ledger-number box, a material box filled from the stock list of that ledger number, stock and
 * unit labels, and a quantity field. ShowNew or ShowModify first positions the opener's tables and
 * fills the boxes, then runs the dialog modally. Choosing a ledger number refills the materials;
 * choosing a material updates the unit, rounding digits and stock. On "Rögzít" the base class
 * edits the current row in modify mode or calls the subclass's saveNew in new mode. Every write
 * goes through PostChecked.
 */
#include "ration/forms/UjKiszabatMod.h"
#include "db/RoomTable.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "master/forms/CodeTable.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/DocumentForm.h"
#include "widgets/Controls.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Lookup.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace gabrolix::rationforms {


namespace {

const QString kNoMaterial = QStringLiteral("Hibás értékadás!\rNem adott meg anyagnevet!");

// Object and field names are ASCII literals, so a Latin-1 conversion keeps them as written.
QString F(const char* name)
{
    return QString::fromLatin1(name);
}

}  // namespace

UjKiszabatDialog::UjKiszabatDialog(const shell::WorkContext& ctx, const KiszabatOpener& opener, const QString& objectName,
                                   const QString& helpTopic, const QString& newCaption, const QString& modifyCaption,
                                   QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_opener(opener), m_newCaption(newCaption), m_modifyCaption(modifyCaption)
{
    setObjectName(objectName);
    setWindowTitle(newCaption);

    auto* grid = new QGridLayout;
    auto* label5 = new QLabel(QStringLiteral("Főkönyvi szám:"), this);
    label5->setObjectName(F("Label5"));
    dbcFokszam = widgets::MakeLookup(this, F("dbcFokszam"), 200);
    auto* label6 = new QLabel(QStringLiteral("Anyag megnevezése:"), this);
    label6->setObjectName(F("Label6"));
    dbcAnyag = widgets::MakeLookup(this, F("dbcAnyag"), 450);
    dbcAnyag->setMinimumWidth(260);
    edtAN = new QLineEdit(this);
    edtAN->setObjectName(F("edtAN"));
    edtAN->setEnabled(false);
    // The name field stands in the material box's place.
    m_anyagPlace = new QStackedLayout;
    // The material box is added first, so it is the page shown until ShowModify switches the place
    // to the name field.
    m_anyagPlace->addWidget(dbcAnyag);
    m_anyagPlace->addWidget(edtAN);
    auto* label1 = new QLabel(QStringLiteral("Raktárkészlet:"), this);
    label1->setObjectName(F("Label1"));
    lblRakt = new QLabel(this);
    lblRakt->setObjectName(F("lblRakt"));
    QFont bold = lblRakt->font();
    bold.setBold(true);
    lblRakt->setFont(bold);
    auto* label7 = new QLabel(QStringLiteral("Mennyiség:"), this);
    label7->setObjectName(F("Label7"));
    edtMennyiseg = stockforms::ItemNumberEdit(this, F("edtMennyiseg"), 0);
    edtMennyiseg->SetLimits(0, widgets::FlEdit::kMaxValue);  // nothing is issued below nothing
    lblMertegys = new QLabel(this);
    lblMertegys->setObjectName(F("lblMertegys"));
    lblMertegys->setFont(bold);

    grid->addWidget(label5, 0, 0);
    grid->addWidget(dbcFokszam, 0, 1, 1, 2);
    grid->addWidget(label6, 1, 0);
    grid->addLayout(m_anyagPlace, 1, 1, 1, 2);
    grid->addWidget(label1, 2, 0);
    grid->addWidget(lblRakt, 2, 1, 1, 2);
    grid->addWidget(label7, 3, 0);
    grid->addWidget(edtMennyiseg, 3, 1);
    grid->addWidget(lblMertegys, 3, 2);

    btnRogzit = new QPushButton(QStringLiteral("&Rögzít"), this);
    btnRogzit->setObjectName(F("btnRogzit"));
    btnMegse = new QPushButton(QStringLiteral("&Mégse"), this);
    btnMegse->setObjectName(F("btnMegse"));
    btnSugo = new QPushButton(QStringLiteral("&Súgó"), this);
    btnSugo->setObjectName(F("btnSugo"));
    // With no auto-default button, Enter in a field does not press a button; the entry order set
    // below decides where Enter goes.
    for (QPushButton* b : {btnRogzit, btnMegse, btnSugo})
        b->setAutoDefault(false);
    QHBoxLayout* buttons = widgets::ButtonRow({}, {btnRogzit, btnMegse, btnSugo});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // With a fixed size constraint, the dialog takes its layout's size hint and cannot be resized
    // by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The ledger numbers of the opener's ledger table.
    {
        // The ledger box is filled once, here, from every record of the opener's ledger table.
        // Each row shows the number and the name, and the number is the key that LookupKey and
        // SelectLookupKey work with.
        db::Table& t = *m_opener.tblFokszam;
        std::vector<QStringList> rows;
        QStringList keys;
        const int kod = t.FieldIndex(F("FokonyviSzam"));
        const int nev = t.FieldIndex(F("Megnevezes"));
        for (int i = 0, n = t.RecordCount(); i < n; ++i) {
            const QString k = t.ValueAt(i, kod).toString();
            rows.push_back({k, t.ValueAt(i, nev).toString()});
            keys << k;
        }
        widgets::FillLookup(dbcFokszam, rows, keys);
    }
    // A filter of the opener's material table would hide materials from the positioning.
    m_opener.tblAnyag->SetFiltered(false);

    // QComboBox::activated fires only on a user's choice, so the boxes selected by SelectLookupKey
    // in ShowNew and ShowModify do not trigger these handlers.
    connect(dbcFokszam, &QComboBox::activated, this, [this] { widgets::Guarded(this, [this] { dbcFokszamClick(); }); });
    connect(dbcAnyag, &QComboBox::activated, this, [this] { widgets::Guarded(this, [this] { dbcAnyagClick(); }); });
    connect(btnRogzit, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { btnRogzitClick(); }); });
    widgets::SetCancelButton(this, btnMegse);
    widgets::ConnectHelpButton(btnSugo, helpTopic);
    // Enter walks ledger -> material -> quantity -> "&Rögzít"; it never saves from the quantity.
    widgets::SetEntryOrder({dbcFokszam, dbcAnyag, edtMennyiseg, btnRogzit});
    widgets::ApplyFormConventions(this);
}

UjKiszabatDialog::~UjKiszabatDialog() = default;

// Moves the opener's ledger table onto the given number. An empty or unknown number falls back to
// the first record, so callers read FokonyviSzam from whatever record is current afterwards. They
// check IsEmpty first, for a table with no records.
void UjKiszabatDialog::positionLedger(const QString& fokSzam)
{
    db::Table& t = *m_opener.tblFokszam;
    if (fokSzam.isEmpty() || !t.Locate(F("FokonyviSzam"), fokSzam))
        t.First();
}

// Lists the materials of one ledger number that have positive stock, from the inventory table of
// the opener's store room, sorted by name with the HU collation. m_items and the lookup rows are
// filled in the same order, so box index i is m_items[i]. The inventory number is the key.
void UjKiszabatDialog::fillMaterials(const QString& fokSzam)
{
    // Cleared first, so the list never mixes the materials of two ledger numbers.
    m_items.clear();
    const db::TableRef& ref = m_opener.tblLeltar->ref();
    const QString leltar = db::RoomTable(ref.storeRoom, ref.table);
    db::Query q(m_opener.tblLeltar->database(),
                QStringLiteral("SELECT FokSzam, NyilvSzam, Megnevezes, Mertekegyseg, KeszletMenny FROM \"%1\" "
                               "WHERE FokSzam = :f AND KeszletMenny > 0 ORDER BY Megnevezes COLLATE HU")
                    .arg(leltar));
    // The ledger number is bound as a parameter. Only the table name is put into the text, from
    // RoomTable.
    q.SetParam(F(":f"), fokSzam);
    q.Open();
    std::vector<QStringList> rows;
    QStringList keys;
    for (q.First(); !q.Eof(); q.Next()) {
        Item it{q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString(),
                q.Fields(4).AsFloat()};
        rows.push_back({it.megnevezes, hu::FloatToStr(it.keszletMenny), it.mertekegyseg});
        keys << it.nyilvSzam;
        m_items.push_back(std::move(it));
    }
    widgets::FillLookup(dbcAnyag, rows, keys);
}

// Expects the opener's material table to stand on the chosen material. The unit label shows
// MertKod only when the material's unit is found in the units table; otherwise it is left empty.
void UjKiszabatDialog::unitAndDigits()
{
    db::Table& anyag = *m_opener.tblAnyag;
    const QString mert = anyag.FieldByName(F("Mertekegyseg")).AsString();
    db::Table& units = *m_opener.tblMertegys;
    lblMertegys->setText(!mert.isEmpty() && units.Locate(F("MertKod"), mert)
                             ? units.FieldByName(F("MertKod")).AsString()
                             : QString());
    // A quantity typed before another material was chosen stays as typed; the save judges it.
    edtMennyiseg->SetDigitsKeepingText(int(anyag.FieldByName(F("Kerekites")).AsInteger()));
}

void UjKiszabatDialog::setStock(double keszletMenny)
{
    // Index = the material's rounding digits. For example, Kerekites 2 selects "0.00", so a stock
    // of 12.5 prints with two decimals, followed by a space and the unit label. The unit label
    // must therefore be set first, which is why unitAndDigits runs before setStock.
    static const char* const masks[] = {"0", "0.0", "0.00", "0.000"};
    const qint64 k = m_opener.tblAnyag->FieldByName(F("Kerekites")).AsInteger();
    if (k < 0 || k > 3)
        return;  // other digit counts leave the label as it was
    lblRakt->setText(hu::FormatFloat(QString::fromLatin1(masks[k]), keszletMenny) + u' ' + lblMertegys->text());
}

void UjKiszabatDialog::materialInfo()
{
    // No current item, or an index past the list (an empty list gives -1), clears both labels.
    const int i = dbcAnyag->currentIndex();
    if (i < 0 || i >= int(m_items.size())) {
        lblMertegys->clear();
        lblRakt->clear();
        return;
    }
    const Item& it = m_items[size_t(i)];
    // If the material is not in the material table, both labels keep their earlier text.
    if (!m_opener.tblAnyag->Locate(QStringList{F("FokonyviSzam"), F("NyilvSzam")}, QVariantList{it.fokSzam, it.nyilvSzam}))
        return;
    unitAndDigits();
    setStock(it.keszletMenny);
}

void UjKiszabatDialog::dbcFokszamClick()
{
    // The materials come from the ledger table's current record, not from the box's key. An
    // unknown key therefore lists the first ledger number's materials.
    positionLedger(widgets::LookupKey(dbcFokszam));
    fillMaterials(m_opener.tblFokszam->IsEmpty() ? QString()
                                                 : m_opener.tblFokszam->FieldByName(F("FokonyviSzam")).AsString());
    materialInfo();
}

void UjKiszabatDialog::dbcAnyagClick()
{
    materialInfo();
}

// Prepares a new row: the context's default ledger number (or the first one) is selected, its
// materials are listed, the first material's info is shown, and the quantity starts at 0.
void UjKiszabatDialog::ShowNew()
{
    setWindowTitle(m_newCaption);
    Mode = kNew;
    positionLedger(m_ctx.GetDefaultFokszam());
    const QString fok =
        m_opener.tblFokszam->IsEmpty() ? QString() : m_opener.tblFokszam->FieldByName(F("FokonyviSzam")).AsString();
    widgets::SelectLookupKey(dbcFokszam, fok);
    fillMaterials(fok);
    materialInfo();
    edtMennyiseg->SetValue(0);
    widgets::ExecModal(this);
}

// Prepares the opener's current row. The ledger and inventory numbers come from the target row,
// the quantity is preloaded, and both boxes are disabled, so only the quantity can change.
void UjKiszabatDialog::ShowModify()
{
    setWindowTitle(m_modifyCaption);
    Mode = kModify;
    db::Table& row = *m_opener.target;
    const QString fok = row.FieldByName(F("FokSzam")).AsString();
    const QString nyilv = row.FieldByName(F("NyilvSzam")).AsString();
    positionLedger(fok);
    widgets::SelectLookupKey(dbcFokszam, fok);
    fillMaterials(fok);
    if (widgets::SelectLookupKey(dbcAnyag, nyilv)) {
        materialInfo();
    } else {
        // No stock left at the ration date: the name in place of the material box.
        db::Table& anyag = *m_opener.tblAnyag;
        const bool found = anyag.Locate(QStringList{F("FokonyviSzam"), F("NyilvSzam")}, QVariantList{fok, nyilv});
        if (found)
            unitAndDigits();
        // The stock label shows zero with the unit when one was found.
        setStock(0);
        edtAN->setText(found ? anyag.FieldByName(F("Megnevezes")).AsString() : QString());
        m_anyagPlace->setCurrentWidget(edtAN);
    }
    edtMennyiseg->SetValue(row.FieldByName(F("Mennyiseg")).AsFloat());
    dbcFokszam->setEnabled(false);
    dbcAnyag->setEnabled(false);
    widgets::ExecModal(this);
}

bool UjKiszabatDialog::materialChosen() const
{
    // Both keys must be non-empty; an empty material list leaves the material key empty.
    return !widgets::LookupKey(dbcFokszam).isEmpty() && !widgets::LookupKey(dbcAnyag).isEmpty();
}

QString UjKiszabatDialog::fokSzam() const
{
    return widgets::LookupKey(dbcFokszam);
}

QString UjKiszabatDialog::nyilvSzam() const
{
    return widgets::LookupKey(dbcAnyag);
}

QString UjKiszabatDialog::anyagNev() const
{
    return m_opener.tblAnyag->FieldByName(F("Megnevezes")).AsString();
}

// Looks in the opener's inventory table by ledger and inventory number, not in the query of
// fillMaterials. A material missing there counts as 0.
double UjKiszabatDialog::keszlet(const QString& fok, const QString& nyilv) const
{
    db::Table& leltar = *m_opener.tblLeltar;
    return leltar.Locate(QStringList{F("FokSzam"), F("NyilvSzam")}, QVariantList{fok, nyilv})
               ? leltar.FieldByName(F("KeszletMenny")).AsFloat()
               : 0.0;
}

// Locks the target's store room when it has one (storeRoom > 0), otherwise the root. The opener's
// mayWrite check runs inside the transaction, before Post. If the check throws, the pending insert
// or edit is cancelled and the exception goes on to the caller.
void UjKiszabatDialog::PostChecked(db::Table& target)
{
    db::Database& db = target.database();
    db::Transaction tx(db, {target.ref().storeRoom > 0 ? target.ref().storeRoom : db::Transaction::kRoot});
    try {
        if (m_opener.mayWrite)
            m_opener.mayWrite();
    } catch (...) {
        target.Cancel();
        throw;
    }
    // The commit is reached only after Post returns.
    target.Post();
    tx.commit();
}

void UjKiszabatDialog::btnRogzitClick()
{
    // When the field checks fail, the dialog stays open with nothing written.
    if (!widgets::CheckFields(this))
        return;
    // In modify mode only the quantity is written back to the target's current row.
    if (Mode == kModify) {
        db::Table& row = *m_opener.target;
        row.Edit();
        row.FieldByName(F("Mennyiseg")).SetFloat(edtMennyiseg->Value());
        PostChecked(row);
        if (m_ctx.GetDisplayModify())
            widgets::Information(widgets::msg::ModositasSikeres);
        accept();
    } else if (Mode == kNew) {
        // A row without a material could never be issued.
        if (!materialChosen()) {
            widgets::ErrorMessage(kNoMaterial);
            return;
        }
        // When saveNew returns false, the dialog stays open and nothing is reported.
        if (!saveNew())
            return;
        if (m_ctx.GetDisplayNew())
            widgets::Information(widgets::msg::UjAdatBekerult);
        // Added tells the opener that a row was inserted, so it can do its follow-up.
        if (m_opener.Added)
            *m_opener.Added = true;
        accept();
    }
}

// Runs on every close, OK or cancel: the material list is dropped, and focus moves to "&Mégse"
// before the base close.
void UjKiszabatDialog::done(int result)
{
    m_items.clear();
    btnMegse->setFocus();
    QDialog::done(result);
}

TfrmUjKiszabat_mod::TfrmUjKiszabat_mod(const shell::WorkContext& ctx, const KiszabatOpener& opener, QWidget* parent,
                                       const QString& helpTopic)
    : UjKiszabatDialog(ctx, opener, F("frmUjKiszabat_mod"), helpTopic, QStringLiteral("Új anyag felvitele"),
                       QStringLiteral("Anyag módosítása"), parent)
{
}

// Refuses a ledger and inventory number pair already in the totals. The false result keeps the
// dialog open so another material can be chosen.
bool TfrmUjKiszabat_mod::saveNew()
{
    db::Table& totals = *m_opener.target;
    const QString fok = fokSzam();
    const QString nyilv = nyilvSzam();
    if (totals.Locate(QStringList{F("FokSzam"), F("NyilvSzam")}, QVariantList{fok, nyilv})) {
        widgets::ErrorMessage(QStringLiteral("Az anyag már létezik!\rMég nem létező anyagot adhat meg csak!"));
        return false;
    }
    // The stock is read before Insert. The name comes from the material table's record, where
    // materialInfo positioned it.
    const double stock = keszlet(fok, nyilv);
    totals.Insert();
    totals.FieldByName(F("FokSzam")).SetString(fok);
    totals.FieldByName(F("NyilvSzam")).SetString(nyilv);
    totals.FieldByName(F("Megnevezes")).SetString(anyagNev());
    totals.FieldByName(F("Mennyiseg")).SetFloat(edtMennyiseg->Value());
    totals.FieldByName(F("KeszletMennyiseg")).SetFloat(stock);
    totals.FieldByName(F("Mertekegyseg")).SetString(lblMertegys->text());
    PostChecked(totals);
    return true;
}

TfrmUjKiszabat_Mod3::TfrmUjKiszabat_Mod3(const shell::WorkContext& ctx, const KiszabatOpener& opener, QWidget* parent)
    : UjKiszabatDialog(ctx, opener, F("frmUjKiszabat_Mod3"), F("UjKiszabat_Mod3.htm"), QStringLiteral("Új anyag felvitele:"),
                       QStringLiteral("Anyag módosítása:"), parent)
{
}

// Unlike the totals, no check is made for an existing line of the same material. The name is the
// material box's current text, not the material table's name field.
bool TfrmUjKiszabat_Mod3::saveNew()
{
    db::Table& lines = *m_opener.target;
    lines.Insert();
    lines.FieldByName(F("Mennyiseg")).SetFloat(edtMennyiseg->Value());
    lines.FieldByName(F("FokSzam")).SetString(fokSzam());
    lines.FieldByName(F("NyilvSzam")).SetString(nyilvSzam());
    lines.FieldByName(F("Mertekegyseg")).SetString(lblMertegys->text());
    lines.FieldByName(F("Megnevezes")).SetString(dbcAnyag->currentText());
    PostChecked(lines);
    return true;
}

}  // namespace gabrolix::rationforms
