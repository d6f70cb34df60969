/*
 * Planning front over Kiszabat. The constructor maps the date range, meals and store room into a
 * KiszabatContext, gives it the planning's three work tables and Anyag as the stock source, and
 * each view call forwards to it. View 3 recomputes lines, rounded-up totals, the norm and the
 * shortage on every call. Free functions give captions and grid titles by view number.
 */
#include "ration/KiszabatTerv.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/Database.h"

namespace gabrolix::ration {

namespace {

KiszabatContext Context(const TervContext& c)
{
    KiszabatContext k;
    // The range's first day serves as the ration date.
    k.kiszabatDatum = c.kezdDatum;
    k.vegDatum = c.vegDatum;
    k.etkKodok = c.etkKodok;
    k.aktivRaktar = c.aktivRaktar;
    return k;
}

}  // namespace

KiszabatTerv::KiszabatTerv(db::Database& db, const TervContext& context)
    : m_ctx(context), m_kiszabat(db, Context(context), Tables(), KeszletForras::Anyag)
{
}

KiszabatTables KiszabatTerv::Tables()
{
    return {QStringLiteral("TmpTervEtlap.db"), QStringLiteral("TmpTervKiszabat.db"),
            QStringLiteral("TmpTervKiszabat_2.db")};
}

int KiszabatTerv::BuildTmpEtlap()
{
    return m_kiszabat.BuildTmpEtlap();
}

std::unique_ptr<db::DataSet> KiszabatTerv::Nezet1DataSet()
{
    return m_kiszabat.Nezet1DataSet(true);
}

std::vector<Nezet1Row> KiszabatTerv::ShowNezet1()
{
    return m_kiszabat.ShowNezet1(true);
}

std::unique_ptr<db::DataSet> KiszabatTerv::Nezet2DataSet()
{
    return m_kiszabat.Nezet2DataSet();
}

std::vector<Nezet2Row> KiszabatTerv::ShowNezet2()
{
    return m_kiszabat.ShowNezet2();
}

Terv3Result KiszabatTerv::ShowNezet3()
{
    Terv3Result r;
    // Lines are computed first; totals, norm and shortage are all read from them.
    m_kiszabat.CalcKiszabat();
    r.totals = m_kiszabat.CalcTotals(KerekitesMode::Up);
    r.norma = m_kiszabat.CalcNorma();
    r.shortage = m_kiszabat.CheckShortage();
    return r;
}

std::unique_ptr<db::DataSet> KiszabatTerv::Nezet3DataSet()
{
    // The planning's third view shows the ration's fourth view data.
    return m_kiszabat.Nezet4DataSet();
}

QString KiszabatTerv::DatumTartText() const
{
    return QStringLiteral("Dátumtartomány: ") + hu::DateToStr(m_ctx.kezdDatum) + u'-' + hu::DateToStr(m_ctx.vegDatum);
}

QString TervCaption(int view)
{
    switch (view) {
    case 1: return QStringLiteral("Kiszabat, kiadás - Étlap részletes nézet");
    case 2: return QStringLiteral("Kiszabat, kiadás - Ételek szerinti összesítés");
    case 3: return QStringLiteral("Kiszabat, kiadás - Anyagok szerinti összesítés");
    // Any view number other than 1..3 gets the planning window's own caption.
    default: return QStringLiteral("Anyagfelhasználás tervezés");
    }
}

QStringList TervTitles(int view)
{
    switch (view) {
    // Planning spans several days, so a date column goes before the ration's view 1 titles.
    case 1: return QStringList{QStringLiteral("Dátum")} + NezetTitles(1);
    case 2: return NezetTitles(2);
    case 3: {
        QStringList titles = NezetTitles(4);
        // Same columns as the ration's view 4, with the last title renamed.
        titles.last() = QStringLiteral("Mértékegység");
        return titles;
    }
    default: return {};
    }
}

QString TervNormaDesignText()
{
    return QStringLiteral("Norma (3. nézet számítja)");
}

}  // namespace gabrolix::ration
