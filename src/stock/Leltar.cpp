#include "stock/Leltar.h"
#include "db/RoomTable.h"

#include "base/Money.h"
#include "base/Rounding.h"
#include "db/Database.h"

#include <optional>

namespace gabrolix::stock {

namespace {

double Money4(double x)
{
    return Money::fromDouble(x).toDouble();
}

// One pass over the ledger, material by material through OrderCal: Anyag
// drives the join, so the groups come out in key order without a sort, and
// the index range covers only the rows of the period from the material's
// latest opening row of the period on (an opening row restarts the figures,
// as it does in the walk). The openings come from the Mozgnem index and touch
// only "00" rows. A material with ledger rows outside the period still gets
// its row of zeros.
const char* kSql =
    "WITH op AS ("
    " SELECT FokSzla, NyilvSzam, substr(k, 1, 10) AS od, CAST(substr(k, 12) AS INTEGER) AS oid FROM ("
    "  SELECT FokSzla, NyilvSzam, MAX(Datum || '/' || printf('%012d', RaktAzon)) AS k"
    "  FROM {R} WHERE Mozgnem = '00' AND BK = 'BE' AND Datum >= :s AND Datum <= :d"
    "  GROUP BY FokSzla, NyilvSzam)) "
    "SELECT a.FokonyviSzam, a.NyilvSzam, a.Megnevezes, a.Mertekegyseg, a.MenySzorzo,"
    " TOTAL(CASE WHEN r.BK = 'BE' THEN r.TetelMenny END), TOTAL(CASE WHEN r.BK = 'BE' THEN r.TetelErtek END),"
    " TOTAL(CASE WHEN r.BK = 'BE' THEN r.AfaErtek END), TOTAL(CASE WHEN r.BK = 'BE' THEN r.Brutto END),"
    " TOTAL(CASE WHEN r.BK = 'KI' THEN r.TetelMenny END), TOTAL(CASE WHEN r.BK = 'KI' THEN r.TetelErtek END),"
    " TOTAL(CASE WHEN r.BK = 'KI' THEN r.AfaErtek END), TOTAL(CASE WHEN r.BK = 'KI' THEN r.Brutto END) "
    "FROM {A} a LEFT JOIN op ON op.FokSzla = a.FokonyviSzam AND op.NyilvSzam = a.NyilvSzam "
    "LEFT JOIN {R} r ON r.FokSzla = a.FokonyviSzam AND r.NyilvSzam = a.NyilvSzam"
    " AND r.Datum >= COALESCE(op.od, :s) AND r.Datum <= :d"
    " AND (op.oid IS NULL OR (r.Datum, r.BK, r.Mozgnem, r.RaktAzon) >= (op.od, 'BE', '00', op.oid)) "
    "WHERE EXISTS (SELECT 1 FROM {R} x WHERE x.FokSzla = a.FokonyviSzam AND x.NyilvSzam = a.NyilvSzam) "
    "GROUP BY a.FokonyviSzam, a.NyilvSzam "
    "ORDER BY a.FokonyviSzam, a.NyilvSzam";

// The statement on the tables of one store room (QString::arg would take the
// printf mask for a place marker).
QString LeltarSql(const QString& raktar, const QString& anyag)
{
    QString sql = QString::fromLatin1(kSql);
    sql.replace(QLatin1String("{R}"), raktar).replace(QLatin1String("{A}"), anyag);
    return sql;
}

}  // namespace

QStringList CalcLeltarPlan(db::Database& db, int storeRoom)
{
    const QString raktar = db::QuotedRoomTable(storeRoom, "Raktar.DB");
    const QString anyag = db::QuotedRoomTable(storeRoom, "Anyag.DB");
    return db::QueryPlan(db, LeltarSql(raktar, anyag),
                         {{QStringLiteral(":s"), QDate(2024, 1, 1)}, {QStringLiteral(":d"), QDate(2024, 12, 31)}});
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
        db::Statement st(db, LeltarSql(raktar, anyag));
        st.bind(QStringLiteral(":s"), result.start).bind(QStringLiteral(":d"), result.end);
        Money sumErtek, sumAfa, sumBrutto;
        while (st.step()) {
            LeltarRow row;
            row.fokSzam = st.value(0).toString();
            row.nyilvSzam = st.value(1).toString();
            row.megnevezes = st.value(2).toString();
            row.mertekegyseg = st.value(3).toString();
            row.szorzo = st.real(4);
            const double qBE = st.real(5), vBE = st.real(6), aBE = st.real(7), bBE = st.real(8);
            const double qKI = st.real(9), vKI = st.real(10), aKI = st.real(11), bKI = st.real(12);
            const double q = RoundHalfEven(qBE - qKI, 3);
            if (q > 0) {
                row.keszletMenny = q;
                row.keszletErtek = Money4(vBE - vKI);
                row.keszletAfa = Money4(aBE - aKI);
                row.keszletBrutto = Money4(bBE - bKI);
                // By the unrounded quantity: 10.0004 units worth 100 cost 9.9996.
                row.nyilvAr = Money4((vBE - vKI) / (qBE - qKI));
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
        db.exec(QStringLiteral("DELETE FROM %1").arg(leltar));
        db::Statement ins(db, QStringLiteral("INSERT INTO %1 (FokSzam, NyilvSzam, Megnevezes, Mertekegyseg, Szorzo, "
                                             "KeszletMenny, KeszletErtek, KeszletAFA, KeszletBrutto, NyilvAr) "
                                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
                                  .arg(leltar));
        for (const LeltarRow& r : result.rows) {
            ins.bind(1, r.fokSzam).bind(2, r.nyilvSzam).bind(3, r.megnevezes).bind(4, r.mertekegyseg);
            ins.bind(5, r.szorzo).bind(6, r.keszletMenny).bind(7, r.keszletErtek).bind(8, r.keszletAfa);
            ins.bind(9, r.keszletBrutto).bind(10, r.nyilvAr);
            ins.exec();
            ins.reset();
        }
        tx->commit();
    }
    return result;
}

}  // namespace gabrolix::stock
