#include "stock/Leltar.h"
#include "db/RoomTable.h"

#include "base/Money.h"
#include "base/Rounding.h"
#include "db/Database.h"

#include <optional>
#include <tuple>
#include <string>
#include <unordered_map>

namespace gabrolix::stock {

namespace {

double Money4(double x)
{
    return Money::fromDouble(x).toDouble();
}

// Sums of one material over the period, receipts [0] and issues [1].
struct Sums {
    double q[2] = {}, v[2] = {}, a[2] = {}, b[2] = {};
};

// The material key as the ledger stores it.
std::string KeyOf(QByteArrayView fok, QByteArrayView nyilv)
{
    std::string key(fok.data(), size_t(fok.size()));
    key += '\x1f';
    key.append(nyilv.data(), size_t(nyilv.size()));
    return key;
}

// The latest opening row of each material within the period: from there on its
// figures restart, as they do in the walk. Through the movement-type index
// (the "+" keeps the planner off the date index): only "00" rows are read.
const char* kOpeningsSql =
    "SELECT FokSzla, NyilvSzam, Datum, RaktAzon FROM {R} "
    "WHERE Mozgnem = '00' AND +BK = 'BE' AND +Datum >= :s AND +Datum <= :d";
// The period's receipts and issues: two ranges of the ledger's date index,
// which carries the summed columns, so the table is never read and a period
// lies on consecutive pages of the file.
const char* kPeriodSql =
    "SELECT FokSzla, NyilvSzam, BK, Datum, Mozgnem, RaktAzon, TetelMenny, TetelErtek, AfaErtek, Brutto FROM {R} "
    "WHERE BK IN ('BE', 'KI') AND Datum >= :s AND Datum <= :d";
// The materials in key order; one with no row in the period still gets its row
// of zeros when it has ledger rows of other dates.
const char* kMaterialsSql =
    "SELECT FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, MenySzorzo FROM {A} ORDER BY FokonyviSzam, NyilvSzam";
const char* kHasRowsSql = "SELECT 1 FROM {R} WHERE FokSzla = :f AND NyilvSzam = :n LIMIT 1";
QString LeltarSql(const char* sql, const QString& raktar, const QString& anyag)
{
    QString text = QString::fromLatin1(sql);
    text.replace(QLatin1String("{R}"), raktar).replace(QLatin1String("{A}"), anyag);
    return text;
}

// A ledger row's place in its material's walk order (OrderCal).
struct WalkKey {
    QByteArray datum, bk, mozgnem;
    qint64 raktAzon = 0;
    bool operator<(const WalkKey& o) const
    {
        return std::tie(datum, bk, mozgnem, raktAzon) < std::tie(o.datum, o.bk, o.mozgnem, o.raktAzon);
    }
};

// A material's period: its sums, and its latest opening row when it has one.
struct Period {
    Sums sums;
    std::optional<WalkKey> opening;
};

std::unordered_map<std::string, Period> SumPeriod(db::Database& db, const QString& raktar,
                                                  const QDate& start, const QDate& end)
{
    std::unordered_map<std::string, Period> period;
    period.reserve(4096);
    {
        db::Statement st(db, LeltarSql(kOpeningsSql, raktar, QString()));
        st.bind(QStringLiteral(":s"), start).bind(QStringLiteral(":d"), end);
        while (st.step()) {
            const WalkKey k{st.utf8(2).toByteArray(), "BE", "00", st.int64(3)};
            std::optional<WalkKey>& o = period[KeyOf(st.utf8(0), st.utf8(1))].opening;
            if (!o || *o < k)
                o = k;
        }
    }
    db::Statement st(db, LeltarSql(kPeriodSql, raktar, QString()));
    st.bind(QStringLiteral(":s"), start).bind(QStringLiteral(":d"), end);
    std::string key;
    while (st.step()) {
        const QByteArrayView fok = st.utf8(0), nyilv = st.utf8(1);
        key.assign(fok.data(), size_t(fok.size())).append(1, '\x1f').append(nyilv.data(), size_t(nyilv.size()));
        auto it = period.find(key);
        if (it == period.end())
            it = period.emplace(key, Period{}).first;
        Period& m = it->second;
        const int k = st.utf8(2) == "KI" ? 1 : 0;
        if (m.opening) {
            // Before the opening in the walk order: carried by the opening row itself.
            const WalkKey& o = *m.opening;
            const QByteArrayView datum = st.utf8(3);
            if (datum < o.datum)
                continue;
            if (datum == o.datum && k == 0) {
                const QByteArrayView mozgnem = st.utf8(4);
                if (mozgnem < o.mozgnem || (mozgnem == o.mozgnem && st.int64(5) < o.raktAzon))
                    continue;
            }
        }
        m.sums.q[k] += st.real(6);
        m.sums.v[k] += st.real(7);
        m.sums.a[k] += st.real(8);
        m.sums.b[k] += st.real(9);
    }
    return period;
}

}  // namespace

QStringList CalcLeltarPlan(db::Database& db, int storeRoom)
{
    const QString raktar = db::QuotedRoomTable(storeRoom, "Raktar.DB");
    const QString anyag = db::QuotedRoomTable(storeRoom, "Anyag.DB");
    QStringList out;
    for (const char* sql : {kOpeningsSql, kPeriodSql, kMaterialsSql, kHasRowsSql})
        out << db::QueryPlan(db, LeltarSql(sql, raktar, anyag));
    return out;
}

void WriteLeltarRows(db::Database& db, const QString& table, const std::vector<LeltarRow>& rows)
{
    db.exec(QStringLiteral("DELETE FROM %1").arg(table));
    db::Statement ins(db, QStringLiteral("INSERT INTO %1 (FokSzam, NyilvSzam, Megnevezes, Mertekegyseg, Szorzo, "
                                         "KeszletMenny, KeszletErtek, KeszletAFA, KeszletBrutto, NyilvAr) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
                              .arg(table));
    for (const LeltarRow& r : rows) {
        ins.bind(1, r.fokSzam).bind(2, r.nyilvSzam).bind(3, r.megnevezes).bind(4, r.mertekegyseg);
        ins.bind(5, r.szorzo).bind(6, r.keszletMenny).bind(7, r.keszletErtek).bind(8, r.keszletAfa);
        ins.bind(9, r.keszletBrutto).bind(10, r.nyilvAr);
        ins.exec();
        ins.reset();
    }
}

LeltarResult CalcLeltar(db::Database& db, const LeltarParams& params, bool writeTable)
{
    const int munkaEv = params.munkaEv > 0 ? params.munkaEv : params.datum.year();
    const int selected = params.selectedYear > 0 ? params.selectedYear : munkaEv;

    LeltarResult result;
    result.end = params.datum;
    if (selected < munkaEv) {
        result.start = QDate(selected, 1, 1);
        // Later years are carried by their own opening rows: summing past the
        // chosen year would count their stock twice.
        const QDate yearEnd(selected, 12, 31);
        if (result.end > yearEnd)
            result.end = yearEnd;
    } else {
        result.start = QDate(munkaEv, 1, 1);
    }

    const QString raktar = db::QuotedRoomTable(params.storeRoom, "Raktar.DB");
    const QString anyag = db::QuotedRoomTable(params.storeRoom, "Anyag.DB");
    const QString leltar = db::QuotedRoomTable(params.storeRoom, "Leltar.DB");
    // A store room's file cannot be attached inside a transaction: attach it now.
    if (!db.inTransaction()) {
        db.resolve(raktar.mid(1).chopped(1));
    }

    std::optional<db::Transaction> tx;
    if (writeTable)
        tx.emplace(db);

    {
        const std::unordered_map<std::string, Period> period = SumPeriod(db, raktar, result.start, result.end);
        db::Statement st(db, LeltarSql(kMaterialsSql, raktar, anyag));
        db::Statement hasRows(db, LeltarSql(kHasRowsSql, raktar, anyag));
        Money sumErtek, sumAfa, sumBrutto;
        while (st.step()) {
            const auto it = period.find(KeyOf(st.utf8(0), st.utf8(1)));
            if (it == period.end()) {
                hasRows.bind(1, st.value(0)).bind(2, st.value(1));
                const bool any = hasRows.step();
                hasRows.reset();
                if (!any)
                    continue;  // never in the ledger: no row
            }
            LeltarRow row;
            row.fokSzam = st.value(0).toString();
            row.nyilvSzam = st.value(1).toString();
            row.megnevezes = st.value(2).toString();
            row.mertekegyseg = st.value(3).toString();
            row.szorzo = st.real(4);
            if (it != period.end()) {
                const Sums& s = it->second.sums;
                const double q = RoundHalfEven(s.q[0] - s.q[1], 3);
                if (q > 0) {
                    row.keszletMenny = q;
                    row.keszletErtek = Money4(s.v[0] - s.v[1]);
                    row.keszletAfa = Money4(s.a[0] - s.a[1]);
                    row.keszletBrutto = Money4(s.b[0] - s.b[1]);
                    // By the unrounded quantity: 10.0004 units worth 100 cost 9.9996.
                    row.nyilvAr = Money4((s.v[0] - s.v[1]) / (s.q[0] - s.q[1]));
                }
            }
            sumErtek += Money::fromDouble(row.keszletErtek);
            sumAfa += Money::fromDouble(row.keszletAfa);
            sumBrutto += Money::fromDouble(row.keszletBrutto);
            result.rows.push_back(std::move(row));
        }
        result.keszletErtek = sumErtek.toDouble();
        result.keszletAfa = sumAfa.toDouble();
        result.keszletBrutto = sumBrutto.toDouble();
    }

    if (writeTable) {
        WriteLeltarRows(db, leltar, result.rows);
        tx->commit();
    }
    return result;
}

}  // namespace gabrolix::stock
