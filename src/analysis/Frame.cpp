/*
 * Shared helpers for the analyses: assembling statements and parameters, month periods, the
 * movement-type range, meal lists and names, the meal IN condition, default headcounts, day texts,
 * and inspecting query plans. BuildEtkFeltetel returns a Stmt whose SQL goes into the caller's
 * WHERE clause and whose parameters the caller appends after its own. Both default-headcount
 * functions feed their statement to MeanOfDays. QueryPlan produces the plan lines that TableScans
 * then filters.
 */
#include "analysis/Frame.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "db/RoomTable.h"

#include <QRegularExpression>
#include <cmath>

namespace gabrolix::analysis {

void AppendParams(db::Params& to, const db::Params& from)
{
    // Appends in order. Duplicate names are not merged.
    to.insert(to.end(), from.begin(), from.end());
}

Period MonthPeriod(int year, int month)
{
    // The last day comes from daysInMonth, so a 30-day month runs from day 1 to day 30.
    const QDate first(year, month, 1);
    return {first, QDate(year, month, first.daysInMonth())};
}

MozgnemRange AllMozgnem(db::Database& db, int storeRoom)
{
    const QString t = db::QuotedRoomTable(storeRoom, "Mozgnem.DB");
    MozgnemRange r;
    // Two queries pick the lowest and highest code in text order, the same order in which the
    // range is compared.
    r.tol = db.scalar(QStringLiteral("SELECT MozgnemKod FROM %1 ORDER BY MozgnemKod LIMIT 1").arg(t)).toString();
    r.ig = db.scalar(QStringLiteral("SELECT MozgnemKod FROM %1 ORDER BY MozgnemKod DESC LIMIT 1").arg(t)).toString();
    return r;
}

QStringList EtkezesItems(db::Database& db, int storeRoom)
{
    db::Statement st(db, QStringLiteral("SELECT EtkTip, Megnevezes FROM %1 ORDER BY EtkTip")
                             .arg(db::QuotedRoomTable(storeRoom, "Etkezesek.DB")));
    QStringList items;
    while (st.step())
        items << st.value(0).toString() + QStringLiteral(" - ") + st.value(1).toString();
    return items;
}

QStringList KiszabatEtkezesItems(db::Database& db, int storeRoom)
{
    // GROUP BY collapses repeated code/name pairs into one item. COLLATE HU sorts the names in
    // that collation.
    db::Statement st(db, QStringLiteral("SELECT EtkKod, EtkTip FROM %1 GROUP BY EtkTip, EtkKod "
                                        "ORDER BY EtkTip COLLATE HU, EtkKod")
                             .arg(db::QuotedRoomTable(storeRoom, "TmpKiszabat.db")));
    QStringList items;
    while (st.step())
        items << st.value(0).toString() + QStringLiteral(" - ") + st.value(1).toString();
    return items;
}

QString EtkezesNev(db::Database& db, int storeRoom, const QString& etkTip)
{
    return db
        .scalar(QStringLiteral("SELECT Megnevezes FROM %1 WHERE EtkTip = :k")
                    .arg(db::QuotedRoomTable(storeRoom, "Etkezesek.DB")),
                {{QStringLiteral(":k"), etkTip}})
        .toString();
}

QStringList CollectEtkKodok(const QStringList& selectedItems)
{
    QStringList codes;
    codes.reserve(selectedItems.size());
    for (const QString& item : selectedItems)
        codes << item.left(2);
    return codes;
}

Stmt BuildEtkFeltetel(const QString& field, const QStringList& codes)
{
    // Example: codes {a, b} give "field IN (:etk0, :etk1)". Every call numbers its placeholders
    // from :etk0, so a statement can hold only one such condition.
    if (codes.isEmpty())
        return {QStringLiteral("0 = 1"), {}};
    Stmt s;
    QStringList marks;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString name = QStringLiteral(":etk%1").arg(i);
        marks << name;
        s.params.emplace_back(name, codes[i]);
    }
    s.sql = field + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
    return s;
}

namespace {

// Each row is one day's average headcount, because the callers group by Datum. napok counts those
// rows. Example: averages of 40.5 and 43 give 41.75, which goes through SnapToStep and then the
// ceiling.
LetszamNapok MeanOfDays(db::Database& db, const Stmt& stmt)
{
    db::Statement st(db, stmt.sql);
    st.bindAll(stmt.params);
    LetszamNapok r;
    double sum = 0;
    while (st.step()) {
        sum += st.real(1);
        ++r.napok;
    }
    // With no days letszam stays 0, so there is no division by zero.
    if (r.napok > 0)
        r.letszam = int(std::ceil(SnapToStep(sum / r.napok, 1)));
    return r;
}

}  // namespace

LetszamNapok DefaultLetszam(db::Database& db, int storeRoom, const Period& period, const MozgnemRange& mozgnem,
                            const QStringList& etkKodok)
{
    const Stmt etk = BuildEtkFeltetel(QStringLiteral("Etkezesek"), etkKodok);
    Stmt s{QStringLiteral("SELECT Datum, AVG(Letszam) FROM %1 WHERE Datum BETWEEN :datumtol AND :datumig "
                          "AND Kiadva = 1 AND Mozgnem BETWEEN :mozgnemtol AND :mozgnemig AND %2 GROUP BY Datum")
               .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB"), etk.sql),
           {{QStringLiteral(":datumtol"), period.tol},
            {QStringLiteral(":datumig"), period.ig},
            {QStringLiteral(":mozgnemtol"), mozgnem.tol},
            {QStringLiteral(":mozgnemig"), mozgnem.ig}}};
    AppendParams(s.params, etk.params);
    return MeanOfDays(db, s);
}

LetszamNapok DefaultLetszamNap(db::Database& db, int storeRoom, const QDate& datum, const QStringList& etkKodok)
{
    const Stmt etk = BuildEtkFeltetel(QStringLiteral("Etkezesek"), etkKodok);
    Stmt s{QStringLiteral("SELECT Datum, AVG(Letszam) FROM %1 WHERE Datum = :datum AND %2 GROUP BY Datum")
               .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB"), etk.sql),
           {{QStringLiteral(":datum"), datum}}};
    AppendParams(s.params, etk.params);
    return MeanOfDays(db, s);
}

QString NapText(const QDate& date, const QString& separator)
{
    // The day is padded to two digits with '0', so day 5 becomes "05".
    return QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0')) + separator + hu::WeekdayName(date.dayOfWeek());
}

bool IsHetvege(const QString& napok, int year, int month)
{
    bool ok = false;
    // The total row's text does not parse as a number, so it gives false. A day outside the month,
    // such as 31 in a 30-day month, fails isValid.
    const int day = napok.left(2).toInt(&ok);
    if (!ok)
        return false;
    const QDate d(year, month, day);
    return d.isValid() && d.dayOfWeek() >= 6;
}

QStringList QueryPlan(db::Database& db, const Stmt& stmt)
{
    // The statement's own placeholders still need binding for the plan to be prepared. Column 3 of
    // EXPLAIN QUERY PLAN is the detail text.
    db::Statement st(db, QStringLiteral("EXPLAIN QUERY PLAN ") + stmt.sql);
    st.bindAll(stmt.params);
    QStringList out;
    while (st.step())
        out << st.value(3).toString();
    return out;
}

QStringList TableScans(const QStringList& plan, const QStringList& small)
{
    // Static, so the patterns are compiled once. The capture is the table or alias name after
    // SCAN.
    static const QRegularExpression scan(QStringLiteral(R"(^SCAN (\S+))"));
    static const QRegularExpression subquery(QStringLiteral(R"(^(MATERIALIZE|CO-ROUTINE) (\S+))"));
    // Reading a subquery's own result whole is no table scan.
    QStringList skip = small;
    skip << QStringLiteral("CONSTANT");
    for (const QString& line : plan)
        if (const auto m = subquery.match(line); m.hasMatch())
            skip << m.captured(2);
    QStringList out;
    for (const QString& line : plan)
        if (const auto m = scan.match(line); m.hasMatch() && !skip.contains(m.captured(1)))
            out << line;
    return out;
}

}  // namespace gabrolix::analysis
