#include "master/forms/Fokszam.h"

#include "master/forms/Reports.h"

#include <QLineEdit>

namespace gabrolix::master {

namespace {
BrowseDef FokszamDef()
{
    BrowseDef s;
    s.objectName = QStringLiteral("frmTallozasFokszam");
    s.caption = QStringLiteral("Főkönyvi számok karbantartása");
    s.table = QStringLiteral("Fokszam.DB");
    s.keyField = QStringLiteral("FokonyviSzam");
    s.columns = {{QStringLiteral("FokonyviSzam"), QStringLiteral("Főkönyvi szám"), Qt::AlignRight | Qt::AlignVCenter,
                  QColor(Qt::yellow), {}, 110},
                 {QStringLiteral("Megnevezes"), QStringLiteral("Megnevezés")}};
    s.searches = {{QStringLiteral("Főkönyvi szám"), QStringLiteral("FokonyviSzam"), SearchEntry::Match::KeyPrefix, 3},
                  {QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes"), SearchEntry::Match::TextPrefix}};
    s.orders = {{QStringLiteral("Főkönyvi szám szerint rendez"), QStringLiteral("FokonyviSzam")},
                {QStringLiteral("Megnevezés szerint rendez"), QStringLiteral("Megnevezes")}};
    s.searchHint = QStringLiteral("Kereséshez üsee le az ENTER-t");
    s.usage = {{QStringLiteral("Anyag.DB"), QStringLiteral("FokonyviSzam")}};
    s.csvFile = QStringLiteral("Fokonyviszam.csv");
    s.helpTopic = QStringLiteral("tallozasfokszam.htm");
    return s;
}
}  // namespace

TfrmTallozasFokszam::TfrmTallozasFokszam(shell::WorkContext& ctx, QWidget* parent) : CodeTableBrowse(ctx, FokszamDef(), parent) {}

void TfrmTallozasFokszam::openNew()
{
    TfrmUjFokszam dialog(ctx(), Torzs(), this);
    dialog.ShowNew();
}

void TfrmTallozasFokszam::openModify()
{
    TfrmUjFokszam dialog(ctx(), Torzs(), this);
    dialog.ShowModify();
}

std::unique_ptr<report::Report> TfrmTallozasFokszam::makeReport()
{
    return std::make_unique<TqrpFokszam>();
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
