/*
 * Declares the browse and the edit dialog of the general-ledger numbers. Both are built from
 * shared key-name settings: the browse from FokszamDef, and the dialog from the definition passed
 * to KeyNameEdit.
 */
#include "master/forms/Fokszam.h"

#include "master/forms/Reports.h"

#include <QLineEdit>

namespace gabrolix::master {

namespace {
BrowseDef FokszamDef()
{
    // Rows of Fokszam.DB are keyed on FokonyviSzam with three digits. The usage entry ties a
    // number to the FokonyviSzam field of Anyag.DB.
    BrowseDef def = KeyNameBrowseDef({.objectName = QStringLiteral("frmTallozasFokszam"),
        .caption = QStringLiteral("Főkönyvi számok karbantartása"), .table = QStringLiteral("Fokszam.DB"),
        .keyField = QStringLiteral("FokonyviSzam"), .keyTitle = QStringLiteral("Főkönyvi szám"), .keyWidth = 110,
        .keyDigits = 3, .usage = {{QStringLiteral("Anyag.DB"), QStringLiteral("FokonyviSzam")}},
        .csvFile = QStringLiteral("Fokonyviszam.csv"), .helpTopic = QStringLiteral("tallozasfokszam.htm")});
    // Replaces the default search hint of the key-name browse.
    def.searchHint = QStringLiteral("Kereséshez üsee le az ENTER-t");
    return def;
}
}  // namespace

TfrmTallozasFokszam::TfrmTallozasFokszam(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableOf(ctx, FokszamDef(), parent)
{
}

TfrmUjFokszam::TfrmUjFokszam(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent)
    : KeyNameEdit(ctx, torzs, parent,
                  {.objectName = QStringLiteral("frmUjFokszam"), .helpTopic = QStringLiteral("ujfokszam.htm"),
                   .keyEdit = QStringLiteral("edtFokszam"), .keyLabel = QStringLiteral("Főkönyvi szám:"),
                   .keyField = QStringLiteral("FokonyviSzam"), .keyMaxLength = 3, .digits = 3,
                   .duplicateError = QStringLiteral("A főkönyvi szám már létezik!\rMég nem létező számot adhat meg csak")})
{
    // The base builds the key edit; this name only points to it, and the entry order runs from
    // code to name.
    edtFokszam = keyEdit;
    setEntryOrder({edtFokszam, edtMegnev});
}

}  // namespace gabrolix::master
