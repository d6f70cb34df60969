#include "master/forms/Fokszam.h"

#include "master/forms/Reports.h"

#include <QLineEdit>

namespace gabrolix::master {

namespace {
BrowseDef FokszamDef()
{
    return {.objectName = QStringLiteral("frmTallozasFokszam"),
            .caption = QStringLiteral("Főkönyvi számok karbantartása"), .table = QStringLiteral("Fokszam.DB"),
            .keyField = QStringLiteral("FokonyviSzam"),
            .columns = {{QStringLiteral("FokonyviSzam"), QStringLiteral("Főkönyvi szám"), Qt::AlignRight | Qt::AlignVCenter,
                QColor(Qt::yellow), {}, 110},
                {QStringLiteral("Megnevezes"), QStringLiteral("Megnevezés")}},
            .searches = {{QStringLiteral("Főkönyvi szám"), QStringLiteral("FokonyviSzam"), SearchEntry::Match::KeyPrefix, 3},
                {QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes"), SearchEntry::Match::TextPrefix}},
            .orders = {{QStringLiteral("Főkönyvi szám szerint rendez"), QStringLiteral("FokonyviSzam")},
                {QStringLiteral("Megnevezés szerint rendez"), QStringLiteral("Megnevezes")}},
            .searchHint = QStringLiteral("Kereséshez üsee le az ENTER-t"),
            .usage = {{QStringLiteral("Anyag.DB"), QStringLiteral("FokonyviSzam")}},
            .csvFile = QStringLiteral("Fokonyviszam.csv"), .helpTopic = QStringLiteral("tallozasfokszam.htm")};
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
