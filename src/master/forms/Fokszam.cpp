#include "master/forms/Fokszam.h"

#include "master/forms/Reports.h"

#include <QLineEdit>

namespace gabrolix::master {

namespace {
BrowseDef FokszamDef()
{
    BrowseDef def = KeyNameBrowseDef({.objectName = QStringLiteral("frmTallozasFokszam"),
        .caption = QStringLiteral("Főkönyvi számok karbantartása"), .table = QStringLiteral("Fokszam.DB"),
        .keyField = QStringLiteral("FokonyviSzam"), .keyTitle = QStringLiteral("Főkönyvi szám"), .keyWidth = 110,
        .keyDigits = 3, .usage = {{QStringLiteral("Anyag.DB"), QStringLiteral("FokonyviSzam")}},
        .csvFile = QStringLiteral("Fokonyviszam.csv"), .helpTopic = QStringLiteral("tallozasfokszam.htm")});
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
                  {QStringLiteral("frmUjFokszam"), QStringLiteral("ujfokszam.htm"), QStringLiteral("edtFokszam"),
                   QStringLiteral("Főkönyvi szám:"), QStringLiteral("FokonyviSzam"), 3, QStringLiteral("Megnevezes"),
                   QStringLiteral("Megnevezés:"), 50, 3,
                   QStringLiteral("Hibás számot adott meg!\rA szám 0 és 999 közötti lehet"),
                   QStringLiteral("A főkönyvi szám már létezik!\rMég nem létező számot adhat meg csak")})
{
    edtFokszam = keyEdit;
    setEntryOrder({edtFokszam, edtMegnev});
}

}  // namespace gabrolix::master
