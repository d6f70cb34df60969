/*
 * Computes the norm balance and builds the queries behind the balance and material-list screens.
 * Budget and usage come from one of two routes. RunNapiErt reads the ration lines of the chosen
 * meals. RunBeallas sums the issued headcounts × norms and the ledger values of the ration issues
 * in two separate queries. Both routes end in CalcBeallas, and FormatBeallas turns the result into
 * text. The material-list and headcount statements go through OpenQuery into a db::Query, after
 * which OsszLetszam totals the headcount column. Each meal filter comes from BuildEtkFeltetel, and
 * its bound values follow the period's.
 */
#include "analysis/Beallas.h"

#include "analysis/AnyagHo.h"
#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/RoomTable.h"

namespace gabrolix::analysis {

namespace {

// The second overload extends this one with the movement-type range.
db::Params PeriodParams(const Period& period)
{
    return {{QStringLiteral(":datumtol"), period.tol}, {QStringLiteral(":datumig"), period.ig}};
}

db::Params PeriodParams(const Period& period, const MozgnemRange& mozgnem)
{
    db::Params p = PeriodParams(period);
    p.emplace_back(QStringLiteral(":mozgnemtol"), mozgnem.tol);
    p.emplace_back(QStringLiteral(":mozgnemig"), mozgnem.ig);
    return p;
}

// The statements passed here have no GROUP BY, so the single row's first column is the whole sum.
double Sum(db::Database& db, const Stmt& s)
{
    return db.scalar(s.sql, s.params).toDouble();
}

}  // namespace

Beallas CalcBeallas(double normakeret, double anyag)
{
    // Example: budget 1 200 and usage 1 500 give a difference of 300 and a percentage of 125.00.
    return {normakeret, anyag, anyag - normakeret, Szazalek(anyag, normakeret)};
}

BeallasTexts FormatBeallas(const Beallas& b)
{
    return {hu::FormatMoney(b.normakeret), hu::FormatMoney(b.anyag), hu::FormatMoney(b.elteres),
            hu::FormatFloat(u"###,###,##0.00 %", b.szazalek)};
}

BeallasTexts InitialBeallasTexts()
{
    // The zero is formatted once and reused for the three money fields. The percentage is a fixed
    // literal rather than FormatFloat output.
    const QString zero = hu::FormatMoney(0);
    return {zero, zero, zero, QStringLiteral("0 %")};
}

Stmt NapiErtSql(int storeRoom, const Period& period, const QStringList& etkKodok)
{
    const Stmt etk = BuildEtkFeltetel(QStringLiteral("EtkKod"), etkKodok);
    // Grouping by day, meal code and norm gives one row per meal per day. Adding up Norma_Etk over
    // those rows therefore counts each meal's norm once a day, while SUM(Anyagar) takes in all of
    // that meal's lines.
    Stmt s{QStringLiteral("SELECT Norma_Etk, SUM(Anyagar) FROM %1 WHERE Datum BETWEEN :datumtol AND :datumig "
                          "AND %2 GROUP BY Datum, EtkKod, Norma_Etk")
               .arg(db::QuotedRoomTable(storeRoom, "Kiszabat.db"), etk.sql),
           PeriodParams(period)};
    AppendParams(s.params, etk.params);
    return s;
}

Beallas RunNapiErt(db::Database& db, int storeRoom, const Period& period, const QStringList& etkKodok)
{
    const Stmt s = NapiErtSql(storeRoom, period, etkKodok);
    db::Statement st(db, s.sql);
    st.bindAll(s.params);
    double b = 0, u = 0;
    // Example: rows (500, 480) and (700, 760) give a budget of 1 200 and usage of 1 240.
    while (st.step()) {
        b += st.real(0);
        u += st.real(1);
    }
    return CalcBeallas(b, u);
}

Stmt BeallasNormaSql(int storeRoom, const Period& period, const MozgnemRange& mozgnem)
{
    return {QStringLiteral("SELECT SUM(l.Letszam * e.Norma) FROM %1 l JOIN %2 e ON e.EtkTip = l.Etkezesek "
                           "WHERE l.Datum BETWEEN :datumtol AND :datumig AND l.Kiadva = 1 "
                           "AND l.Mozgnem BETWEEN :mozgnemtol AND :mozgnemig")
                .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB"), db::QuotedRoomTable(storeRoom, "Etkezesek.DB")),
            PeriodParams(period, mozgnem)};
}

Stmt BeallasFelhSql(int storeRoom, const Period& period, const MozgnemRange& mozgnem)
{
    return {QStringLiteral("SELECT SUM(TetelErtek) FROM %1 WHERE Stat = 1 AND Datum BETWEEN :datumtol AND :datumig "
                           "AND Mozgnem BETWEEN :mozgnemtol AND :mozgnemig")
                .arg(db::QuotedRoomTable(storeRoom, "Raktar.DB")),
            PeriodParams(period, mozgnem)};
}

Beallas RunBeallas(db::Database& db, int storeRoom, const Period& period, const MozgnemRange& mozgnem)
{
    // Two scalar queries, each over the same period and movement-type range.
    return CalcBeallas(Sum(db, BeallasNormaSql(storeRoom, period, mozgnem)),
                       Sum(db, BeallasFelhSql(storeRoom, period, mozgnem)));
}

Stmt AnyaglistaSql(int storeRoom, const Period& period, const QStringList& etkKodok, bool perMeal)
{
    const Stmt etk = BuildEtkFeltetel(QStringLiteral("EtkKod"), etkKodok);
    // The inner select and GROUP BY take the meal columns only in per-meal mode. outMeal exposes
    // them under the same names, and the ORDER BY puts them first.
    const QString meal = perMeal ? QStringLiteral("EtkKod, EtkTip, ") : QString();
    const QString outMeal = perMeal ? QStringLiteral("k.EtkKod AS EtkKod, k.EtkTip AS EtkTip, ") : QString();
    // The lines are summed first and the material joined to the sums: the name and
    // unit follow from the material's key, so the groups are the same.
    Stmt s;
    s.sql = QStringLiteral("SELECT k.FokSzam AS FokSzam, k.NyilvSzam AS Nyilvszam, a.Megnevezes AS Amegn, "
                           "a.Mertekegyseg AS Amert, %1k.Menny AS Menny, k.Netto AS Netto "
                           "FROM (SELECT %2FokSzam, NyilvSzam, SUM(Mennyiseg) AS Menny, SUM(Anyagar) AS Netto "
                           "FROM %3 WHERE Datum BETWEEN :datumtol AND :datumig AND %4 "
                           "GROUP BY %2FokSzam, NyilvSzam) k "
                           "JOIN %5 a ON a.FokonyviSzam = k.FokSzam AND a.NyilvSzam = k.NyilvSzam "
                           "WHERE k.Netto > 0 ORDER BY %6k.FokSzam, k.NyilvSzam, a.Megnevezes, a.Mertekegyseg")
                .arg(outMeal, meal, db::QuotedRoomTable(storeRoom, "Kiszabat.db"), etk.sql,
                     db::QuotedRoomTable(storeRoom, "Anyag.DB"),
                     perMeal ? QStringLiteral("k.EtkKod, k.EtkTip, ") : QString());
    // Only the period and the meal codes are bound. This list has no movement-type range.
    s.params = PeriodParams(period);
    AppendParams(s.params, etk.params);
    return s;
}

Stmt EtkLetszamSql(int storeRoom, const Period& period, const MozgnemRange& mozgnem, const QStringList& etkKodok)
{
    const Stmt etk = BuildEtkFeltetel(QStringLiteral("l.Etkezesek"), etkKodok);
    Stmt s{QStringLiteral("SELECT l.Etkezesek AS Etkezesek, SUM(l.Letszam) AS ETKLETSZ, e.Megnevezes AS Megnevezes "
                          "FROM %1 l JOIN %2 e ON e.EtkTip = l.Etkezesek "
                          "WHERE l.Datum BETWEEN :datumtol AND :datumig AND l.Kiadva = 1 "
                          "AND l.Mozgnem BETWEEN :mozgnemtol AND :mozgnemig AND %3 "
                          "GROUP BY l.Etkezesek, e.Megnevezes ORDER BY l.Etkezesek")
               .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB"), db::QuotedRoomTable(storeRoom, "Etkezesek.DB"),
                    etk.sql),
           PeriodParams(period, mozgnem)};
    AppendParams(s.params, etk.params);
    return s;
}

void OpenQuery(db::Query& q, const Stmt& s)
{
    // The query is closed before its SQL is replaced. Its parameters are cleared so names from a
    // previous statement do not linger.
    q.Close();
    q.SetSQL(s.sql);
    q.ClearParams();
    for (const auto& [name, value] : s.params)
        q.SetParam(name, value);
    q.Open();
}

qint64 OsszLetszam(db::Query& q)
{
    // The column is found by name, so it does not depend on where EtkLetszamSql places ETKLETSZ.
    // Every record is added up as a 64-bit value.
    const int f = q.FieldIndex(QStringLiteral("ETKLETSZ"));
    qint64 total = 0;
    for (int i = 0, n = q.RecordCount(); i < n; ++i)
        total += q.ValueAt(i, f).toLongLong();
    return total;
}

}  // namespace gabrolix::analysis
