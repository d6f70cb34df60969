/*
 * Keeps the numbered summary periods (tablók) of a store room in Tablo.DB and builds the movement
 * summary over a period. ProposeTablo suggests the period following the last saved one, SaveTablo
 * checks a period and stores it under the next number inside a write transaction, and TabloList
 * reads them all back in number order. MozgOsszSql groups the ledger's receipts and issues by day,
 * document, direction, movement type and partner; SumMozgOssz adds up the rows of that query, once
 * loaded into a data set, per direction.
 */
#include "stock/MozgOssz.h"

#include "base/HuFormat.h"
#include "base/Money.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/RoomTable.h"

namespace gabrolix::stock {

namespace {

QString TabloTable(int storeRoom)
{
    return db::QuotedRoomTable(storeRoom, QStringLiteral("Tablo.DB"));
}

// The highest number comes first because numbers are stored zero-padded to three digits, so text
// order equals number order.
std::optional<Tablo> LastTablo(db::Database& db, int storeRoom)
{
    db::Statement st(db, QStringLiteral("SELECT Tabloszam, NyitoDatum, ZaroDatum FROM %1 ORDER BY Tabloszam DESC LIMIT 1")
                             .arg(TabloTable(storeRoom)));
    if (!st.step())
        return std::nullopt;
    return Tablo{st.value(0).toString(), st.value(1).toDate(), st.value(2).toDate()};
}

}  // namespace

std::vector<Tablo> TabloList(db::Database& db, int storeRoom)
{
    std::vector<Tablo> out;
    db::Statement st(db, QStringLiteral("SELECT Tabloszam, NyitoDatum, ZaroDatum FROM %1 ORDER BY Tabloszam")
                             .arg(TabloTable(storeRoom)));
    while (st.step())
        out.push_back({st.value(0).toString(), st.value(1).toDate(), st.value(2).toDate()});
    return out;
}

TabloProposal ProposeTablo(db::Database& db, int storeRoom, int munkaEv, const QDate& today)
{
    TabloProposal p;
    const std::optional<Tablo> last = LastTablo(db, storeRoom);
    // No saved period, or one without a closing date: January 1 of the work year (of today's year
    // when munkaEv is 0) to today, with no lower limit.
    if (!last || !last->zaroDatum.isValid()) {
        p.from = QDate(munkaEv > 0 ? munkaEv : today.year(), 1, 1);
        p.to = today;
        return p;
    }
    const QDate next = last->zaroDatum.addDays(1);
    p.from = next;
    p.lowerLimit = next;
    // A last period closing after today would make the new one start after today; the end is then
    // put on the start so the proposal is never backwards.
    p.to = next <= today ? today : next;
    return p;
}

TabloSave SaveTablo(db::Database& db, int storeRoom, const QDate& from, const QDate& to)
{
    TabloSave res;
    // Invalid or reversed dates are refused before the database is touched.
    if (!from.isValid() || !to.isValid() || to < from) {
        res.refusal = MakeMessage(MessageId::TabloBackwards);
        return res;
    }
    // Resolved before the transaction, as a store room's file cannot be attached inside one.
    db.resolve(db::RoomTable(storeRoom, QStringLiteral("Tablo.DB")));
    // The last period and the new number are read under the write lock: two
    // workstations saving at once get two numbers, the later one refused if it overlaps.
    db::Transaction tx(db, {storeRoom});
    const std::optional<Tablo> last = LastTablo(db, storeRoom);
    // A start on or before the last closing date overlaps; the refusal names the earliest allowed
    // start, the day after that closing date.
    if (last && last->zaroDatum.isValid() && from <= last->zaroDatum) {
        res.refusal = MakeMessage(MessageId::TabloOverlap, hu::DateToStr(last->zaroDatum.addDays(1)));
        return res;
    }
    // Tabloszam "007" gives 8; an empty table starts at 1.
    const int number = last ? last->tabloszam.toInt() + 1 : 1;
    // After "999" the next number would be 1000, which no longer fits three digits.
    if (number > 999) {
        res.refusal = MakeMessage(MessageId::TabloFull);
        return res;
    }
    // Padded back to three digits: 8 becomes "008", keeping text order equal to number order.
    res.tabloszam = QString::number(number).rightJustified(3, u'0');
    db.exec(QStringLiteral("INSERT INTO %1 (Tabloszam, NyitoDatum, ZaroDatum) VALUES (:t, :n, :z)").arg(TabloTable(storeRoom)),
            {{QStringLiteral(":t"), res.tabloszam}, {QStringLiteral(":n"), from}, {QStringLiteral(":z"), to}});
    tx.commit();
    res.saved = true;
    return res;
}

// nyitoTetel false leaves out the year opening's rows, so only real movements are summed.
QString MozgOsszSql(int storeRoom, bool nyitoTetel)
{
    // Both directions named, so the period is two ranges of OrderLista, which carries
    // every column summed and grouped: the table is never read, only the groups sorted.
    return QStringLiteral("SELECT Datum, BizSzam, Mozgnem, PartAzon, BK, TOTAL(TetelErtek) AS Netto, "
                          "TOTAL(AfaErtek) AS Afa, TOTAL(Brutto) AS Brutto FROM %1 "
                          "WHERE BK IN ('BE', 'KI') AND Datum >= :datumtol AND Datum <= :datumig%2 "
                          "GROUP BY Datum, BizSzam, BK, Mozgnem, PartAzon ORDER BY Datum, BizSzam, BK, Mozgnem, PartAzon")
        .arg(db::QuotedRoomTable(storeRoom, QStringLiteral("Raktar.DB")),
             // The year opening writes its rows as document 00000000 of movement type 00.
             nyitoTetel ? QString() : QStringLiteral(" AND NOT (BizSzam = '00000000' AND Mozgnem = '00')"));
}

QStringList MozgOsszPlan(db::Database& db, int storeRoom, bool nyitoTetel)
{
    // The full-year range is bound only so the plan is taken for the statement as it runs with
    // parameters.
    return db::QueryPlan(db, MozgOsszSql(storeRoom, nyitoTetel),
                         {{QStringLiteral(":datumtol"), QDate(2024, 1, 1)}, {QStringLiteral(":datumig"), QDate(2024, 12, 31)}});
}

MozgOsszSums SumMozgOssz(db::DataSet& summary)
{
    Money nBe, aBe, bBe, nKi, aKi, bKi;
    const int fBk = summary.FieldIndex(QStringLiteral("BK"));
    const int fN = summary.FieldIndex(QStringLiteral("Netto"));
    const int fA = summary.FieldIndex(QStringLiteral("Afa"));
    const int fB = summary.FieldIndex(QStringLiteral("Brutto"));
    // An inactive data set is read as having no rows, so every sum is 0.
    const int n = summary.Active() ? summary.RecordCount() : 0;
    for (int i = 0; i < n; ++i) {
        // Each value goes through Money before adding, so the totals are summed on fixed decimals
        // rather than as doubles.
        const Money netto = Money::fromDouble(summary.ValueAt(i, fN).toDouble());
        const Money afa = Money::fromDouble(summary.ValueAt(i, fA).toDouble());
        const Money brutto = Money::fromDouble(summary.ValueAt(i, fB).toDouble());
        // Every row whose BK is not "BE" counts as an issue; the query returns only "BE" and "KI".
        if (summary.ValueAt(i, fBk).toString() == QLatin1String("BE")) {
            nBe += netto;
            aBe += afa;
            bBe += brutto;
        } else {
            nKi += netto;
            aKi += afa;
            bKi += brutto;
        }
    }
    MozgOsszSums s;
    s.nettoBe = nBe.toDouble();
    s.afaBe = aBe.toDouble();
    s.bruttoBe = bBe.toDouble();
    s.nettoKi = nKi.toDouble();
    s.afaKi = aKi.toDouble();
    s.bruttoKi = bKi.toDouble();
    return s;
}

}  // namespace gabrolix::stock
