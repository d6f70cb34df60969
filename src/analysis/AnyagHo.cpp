/*
 * Builds the day-by-day usage-versus-norm table of a month. Two grouped queries share the month's
 * date bounds and movement-type range: one sums headcount × norm of the issued headcounts per day,
 * the other sums the ledger row values per day. CalcAnyagHo walks every calendar day, looks each
 * day up in both sums, and appends a total row. RunLekAnyagHo empties the private table, writes
 * those rows inside one transaction, and then refreshes the table's dataset.
 */
#include "analysis/AnyagHo.h"

#include "base/Rounding.h"
#include "db/PrivateTable.h"
#include "db/RoomTable.h"

#include <map>

namespace gabrolix::analysis {

namespace {

// Both statements use these same four placeholder names, so renaming a placeholder in either SQL
// text means changing it here too.
db::Params MonthParams(const LekAnyagHoParams& p)
{
    const Period period = MonthPeriod(p.year, p.month);
    return {{QStringLiteral(":datumtol"), period.tol},
            {QStringLiteral(":datumig"), period.ig},
            {QStringLiteral(":mozgnemtol"), p.mozgnem.tol},
            {QStringLiteral(":mozgnemig"), p.mozgnem.ig}};
}

// Reads the first column as the day and the second as the sum. GROUP BY Datum gives each day once,
// so no entry is overwritten.
std::map<QDate, double> SumByDay(db::Database& db, const Stmt& s)
{
    std::map<QDate, double> out;
    db::Statement st(db, s.sql);
    st.bindAll(s.params);
    while (st.step())
        out[st.value(0).toDate()] = st.real(1);
    return out;
}

}  // namespace

double Szazalek(double felhasznalas, double normakeret)
{
    // The negated comparison also sends a NaN budget to 0, because NaN > 0 is false. Example: 1
    // 500 used of a 1 200 budget gives 1500 / 12 = 125.00.
    if (!(normakeret > 0))
        return 0;
    return RoundHalfEven(felhasznalas / (normakeret / 100), 2);
}

Stmt AnyagHoNormaSql(const LekAnyagHoParams& p)
{
    return {QStringLiteral("SELECT l.Datum, SUM(l.Letszam * e.Norma) FROM %1 l JOIN %2 e ON e.EtkTip = l.Etkezesek "
                           "WHERE l.Datum BETWEEN :datumtol AND :datumig AND l.Kiadva = 1 "
                           "AND l.Mozgnem BETWEEN :mozgnemtol AND :mozgnemig GROUP BY l.Datum")
                .arg(db::QuotedRoomTable(p.storeRoom, "Letszam.DB"), db::QuotedRoomTable(p.storeRoom, "Etkezesek.DB")),
            MonthParams(p)};
}

Stmt AnyagHoFelhSql(const LekAnyagHoParams& p)
{
    return {QStringLiteral("SELECT Datum, SUM(TetelErtek) FROM %1 WHERE Stat = 1 "
                           "AND Datum BETWEEN :datumtol AND :datumig "
                           "AND Mozgnem BETWEEN :mozgnemtol AND :mozgnemig GROUP BY Datum")
                .arg(db::QuotedRoomTable(p.storeRoom, "Raktar.DB")),
            MonthParams(p)};
}

std::vector<AnyagHoRow> CalcAnyagHo(db::Database& db, const LekAnyagHoParams& p)
{
    const std::map<QDate, double> norma = SumByDay(db, AnyagHoNormaSql(p));
    const std::map<QDate, double> felh = SumByDay(db, AnyagHoFelhSql(p));
    const Period period = MonthPeriod(p.year, p.month);
    std::vector<AnyagHoRow> rows;
    // One slot per day plus the total row, for example 31 + 1 = 32.
    rows.reserve(size_t(period.ig.day()) + 1);
    // tu and tn add up the raw doubles, so the total row's usage and budget are converted to Money
    // once, from the exact sums. tb instead adds the per-day Money differences.
    double tu = 0, tn = 0;
    Money tb;
    // Days with no headcount and no ledger row still get a row, filled with zeros.
    for (QDate d = period.tol; d <= period.ig; d = d.addDays(1)) {
        AnyagHoRow r;
        r.napok = NapText(d, QStringLiteral(" "));
        const auto n = norma.find(d);
        const double budget = n == norma.end() ? 0 : n->second;
        const auto f = felh.find(d);
        const double usage = f == felh.end() ? 0 : f->second;
        r.normakeret = Money::fromDouble(budget);
        r.anyagfelh = Money::fromDouble(usage);
        r.beallas = r.anyagfelh - r.normakeret;
        // Works from the Money values, so the percentage matches the figures the row shows.
        r.beSzazalek = Szazalek(r.anyagfelh.toDouble(), r.normakeret.toDouble());
        tn += budget;
        tu += usage;
        tb += r.beallas;
        rows.push_back(r);
    }
    AnyagHoRow total;
    total.napok = kAnyagHoOsszesen;
    total.anyagfelh = Money::fromDouble(tu);
    total.normakeret = Money::fromDouble(tn);
    total.beallas = tb;
    // Computed from the summed totals, not averaged from the daily percentages. Example: days of
    // 100/50 and 0/0 give 200.00, where the mean of the daily percentages would be 100.
    total.beSzazalek = Szazalek(tu, tn);
    rows.push_back(total);
    return rows;
}

void RunLekAnyagHo(db::Database& db, const LekAnyagHoParams& p, db::PrivateTable& tmp)
{
    tmp.Empty();
    db::Transaction tx(db, std::vector<int>{});  // writes only the private table
    const std::vector<AnyagHoRow> rows = CalcAnyagHo(db, p);
    // Prepared once and reused for every row. Each row is bound, executed and reset before the
    // next one.
    db::Statement write(db, QStringLiteral("INSERT INTO %1 (Napok, Anyagfelh, Normakeret, Beallas, BeSzazalek) "
                                           "VALUES (:n, :a, :k, :b, :s)")
                                .arg(tmp.sql()));
    for (const AnyagHoRow& r : rows) {
        write.bind(QStringLiteral(":n"), r.napok)
            .bind(QStringLiteral(":a"), r.anyagfelh.toDouble())
            .bind(QStringLiteral(":k"), r.normakeret.toDouble())
            .bind(QStringLiteral(":b"), r.beallas.toDouble())
            .bind(QStringLiteral(":s"), r.beSzazalek);
        write.exec();
        write.reset();
    }
    tx.commit();
    // Runs after the commit so that views on the table show the new rows.
    tmp.dataset().Refresh();
}

}  // namespace gabrolix::analysis
