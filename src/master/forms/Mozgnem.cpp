/*
 * Builds the movement-type browse and its dialog. The browse adds a direction column and a
 * direction order to the key-name layout, and it marks the factory types as fixed. Its modify path
 * checks whether the type is used and passes that to the dialog. The dialog's direction box then
 * stays locked.
 */
#include "master/forms/Mozgnem.h"

#include "db/DataSet.h"
#include "master/forms/Reports.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace gabrolix::master {

namespace {
BrowseDef MozgnemDef()
{
    BrowseDef def = KeyNameBrowseDef({.objectName = QStringLiteral("frmTallozasMozgnem"),
        .caption = QStringLiteral("Mozgásnemek karbantartása"), .table = QStringLiteral("Mozgnem.DB"),
        .keyField = QStringLiteral("MozgnemKod"), .keyTitle = QStringLiteral("Mozgásnem kód"), .keyWidth = 110,
        .keyDigits = 2, .nameWidth = 300, .usage = {{QStringLiteral("Raktar.DB"), QStringLiteral("Mozgnem")}},
        .csvFile = QStringLiteral("Mozgasnem.csv"), .helpTopic = QStringLiteral("tallozasmozgnem.htm")});
    // The rows that IsFactoryMozgnem accepts are the fixed ones that fixedMessage refers to.
    def.fixedKey = IsFactoryMozgnem;
    def.fixedMessage = QStringLiteral("A tétel nem módosítható!\rGyárilag beállított érték.");
    def.columns.push_back({.field = QStringLiteral("Irany"), .title = QStringLiteral("Irány")});
    def.orders.push_back({QStringLiteral("Mozgásnem iránya szerint rendez"), QStringLiteral("Irany")});
    return def;
}
}  // namespace

TfrmTallozasMozgnem::TfrmTallozasMozgnem(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, MozgnemDef(), parent) {}

void TfrmTallozasMozgnem::openModify()
{
    // IsUsed is read once, before the dialog opens, and decides whether the direction can change.
    const bool locked = IsUsed();
    TfrmUjMozgnem dialog(ctx(), Torzs(), this);
    dialog.ShowModify(locked);
}

TfrmUjMozgnem::TfrmUjMozgnem(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyNameEdit(ctx, torzs, parent,
                  {.objectName = QStringLiteral("frmUjMozgnem"), .helpTopic = QStringLiteral("ujmozgnem.htm"),
                   .keyEdit = QStringLiteral("edtMozgnem"), .keyLabel = QStringLiteral("Mozgásnem kód:"),
                   .keyField = QStringLiteral("MozgnemKod"), .keyMaxLength = 2, .digits = 2,
                   .keyError = QStringLiteral("Hibás kódot adott meg!\rA szám 0 és 99 közötti lehet"),
                   .duplicateError = QStringLiteral("A mozgásnem kód már létezik!\rMég nem létező számot adhat meg csak")})
{
    edtMozgnem = keyEdit;
    comIrany = new QComboBox(this);
    comIrany->setObjectName(QStringLiteral("comIrany"));
    comIrany->addItems({QStringLiteral("BE"), QStringLiteral("KI")});
    comIrany->setCurrentIndex(0);
    form()->addRow(QStringLiteral("Mozgás iránya:"), comIrany);
    setEntryOrder({edtMozgnem, edtMegnev, comIrany});
}

void TfrmUjMozgnem::ShowModify(bool locked)
{
    // Set first, since loadExtra reads it to lock the direction box.
    m_locked = locked;
    ShowModify();
}

void TfrmUjMozgnem::fillExtra(db::Table& t)
{
    // Index 1 stores "KI"; any other index stores "BE".
    t.FieldByName(QStringLiteral("Irany")).SetString(comIrany->currentIndex() == 1 ? QStringLiteral("KI") : QStringLiteral("BE"));
}

void TfrmUjMozgnem::resetExtra()
{
    // A new entry starts as "BE".
    comIrany->setCurrentIndex(0);
}

void TfrmUjMozgnem::loadExtra()
{
    // Any stored value other than "KI", an empty one too, shows as "BE".
    comIrany->setCurrentIndex(Torzs().FieldByName(QStringLiteral("Irany")).AsString() == QLatin1String("KI") ? 1 : 0);
    // While locked, the direction box cannot be changed.
    setKeyEditable(comIrany, !m_locked);
}

}  // namespace gabrolix::master
