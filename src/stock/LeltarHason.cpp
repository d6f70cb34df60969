/*
 * Builds and updates the inventory-difference worksheet. FillLeltarHason refuses a closing date
 * before the work year, resolves the worksheet's store room before opening its transaction, runs
 * CalcLeltar (which also rewrites Leltar.db) and then rewrites the worksheet with one row per
 * book-stock row, each carrying its differences and the closing date. PostValosKeszlet later
 * recomputes a single row's differences from the book figures stored in that row when a count is
 * typed. LeltarHasonDatum and TotalsOf read the whole sheet back. Every function works on the
 * store room's TmpLeltarHason.db unless a sheet name is given.
 */
#include "stock/LeltarHason.h"

#include "base/Rounding.h"
#include "db/Database.h"
#include "db/RoomTable.h"
#include "db/SqlText.h"
#include "db/Value.h"
#include "stock/Leltar.h"

namespace gabrolix::stock {

namespace {

// An empty name selects the store room's own worksheet; any other text is used as the table's SQL
// text just as given.
QString Worksheet(int storeRoom, const QString& sheet = {})
{
    return sheet.isEmpty() ? db::QuotedRoomTable(storeRoom, QStringLiteral("TmpLeltarHason.db")) : sheet;
}

// A blank count is stored as a null column value, so the worksheet keeps a blank apart from a
// count of 0, while ComputeElteres still counts both as 0.
QVariant Count(std::optional<double> valos)
{
    return valos ? QVariant(*valos) : QVariant();
}

}  // namespace

Elteres ComputeElteres(double keszletMenny, double keszletErtek, double nyilvAr, std::optional<double> valos)
{
    // Example: book stock 10.5 units worth 21 at price 2, count 8: quantity difference 2.5, value
    // difference 21 - 16 = 5. With a blank count the differences equal the book figures.
    const double v = valos.value_or(0);
    return {RoundHalfEven(keszletMenny - v, 3), RoundHalfEven(keszletErtek - v * nyilvAr, 4)};
}

QString RefusalText(LeltarHasonRefusal refusal)
{
    switch (refusal) {
    case LeltarHasonRefusal::None: return QString();
    case LeltarHasonRefusal::BeforeWorkYear:
        return QStringLiteral("A leltár zárási dátuma nem lehet korábbi a munkaév első napjánál!");
    }
    // Reached only for a value outside the enum's listed ones.
    return QString();
}

void UpgradeLeltarHason(db::Database& db, int storeRoom)
{
    // The worksheet's date column, when opening the store room could not add it.
    db.upgradeStoreRoomNow(db.resolve(db::RoomTable(storeRoom, QStringLiteral("TmpLeltarHason.db"))).storeRoom);
}

std::optional<QDate> LeltarHasonDatum(db::Database& db, int storeRoom, const QString& sheet)
{
    // Resolved here, outside any transaction, so the sheet's store room is reachable before the
    // query names it.
    db.resolve(db::RoomTable(storeRoom, QStringLiteral("TmpLeltarHason.db")));
    db::Statement st(db, QStringLiteral("SELECT MAX(Datum) FROM %1").arg(Worksheet(storeRoom, sheet)));
    // MAX over an empty table still yields one row, holding null, which means an empty worksheet.
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    // Only the first ten characters are parsed, so a stored value with a time part still reads as
    // its day; anything unparsable gives nothing.
    const QDate d = QDate::fromString(st.value(0).toString().left(10), Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

LeltarHasonRefusal FillLeltarHason(db::Database& db, const LeltarHasonParams& params)
{
    // With munkaEv 2024 a closing date in 2023 is refused before anything is written; munkaEv 0
    // skips the check.
    if (params.munkaEv > 0 && params.datum < QDate(params.munkaEv, 1, 1))
        return LeltarHasonRefusal::BeforeWorkYear;
    const QString sheet = Worksheet(params.storeRoom, params.sheet);
    // A store room's file cannot be attached inside a transaction.
    UpgradeLeltarHason(db, params.storeRoom);
    db::Transaction tx(db, {params.storeRoom});

    // selectedYear stays 0, so CalcLeltar sums from January 1 of munkaEv (or of the date's year
    // when munkaEv is 0) to the end of the closing date.
    LeltarParams lp;
    lp.datum = params.datum;
    lp.munkaEv = params.munkaEv;
    lp.storeRoom = params.storeRoom;
    const LeltarResult stock = CalcLeltar(db, lp, true);

    // The earlier worksheet rows go, so counts typed against an earlier closing date are not kept.
    db.exec(QStringLiteral("DELETE FROM %1").arg(sheet));
    // Note the bind order: ?1 is NyilvSzam and ?2 is FokonyviSzam.
    db::Statement stored(db, QStringLiteral("SELECT KeszletMennyiseg FROM %1 WHERE NyilvSzam = ?1 AND FokonyviSzam = ?2")
                                 .arg(db::QuotedRoomTable(params.storeRoom, QStringLiteral("Anyag.DB"))));
    db::Statement ins(db, QStringLiteral("INSERT INTO %1 (FokSzam, NyilvSzam, Megnevezes, Mertekegyseg, KeszletMenny, "
                                         "NyilvAr, KeszletErtek, ValosKeszlet, Elteres, ElteresAr, Datum) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
                              .arg(sheet));
    for (const LeltarRow& r : stock.rows) {
        std::optional<double> valos;
        if (params.checkMode) {
            stored.bind(1, r.nyilvSzam).bind(2, r.fokSzam);
            // A material missing from Anyag.DB, or one with a null stock, keeps a blank count,
            // which counts as 0.
            if (stored.step() && !stored.isNull(0))
                valos = stored.real(0);
            // Reset so the same prepared statement can be bound and stepped again for the next
            // row.
            stored.reset();
        }
        const Elteres e = ComputeElteres(r.keszletMenny, r.keszletErtek, r.nyilvAr, valos);
        ins.bind(1, r.fokSzam).bind(2, r.nyilvSzam).bind(3, r.megnevezes).bind(4, r.mertekegyseg);
        ins.bind(5, r.keszletMenny).bind(6, r.nyilvAr).bind(7, r.keszletErtek).bind(8, Count(valos));
        // Every row carries the closing date, which LeltarHasonDatum reads back as MAX(Datum).
        ins.bind(9, e.elteres).bind(10, e.elteresAr).bind(11, params.datum);
        ins.exec();
        ins.reset();
    }
    tx.commit();
    return LeltarHasonRefusal::None;
}

bool PostValosKeszlet(db::Database& db, int storeRoom, const QString& fokSzam, const QString& nyilvSzam,
                      std::optional<double> valos)
{
    const QString sheet = Worksheet(storeRoom);
    // Resolved before the transaction starts, as a store room's file cannot be attached inside
    // one.
    db.resolve(db::RoomTable(storeRoom, QStringLiteral("TmpLeltarHason.db")));
    db::Transaction tx(db, {storeRoom});
    db::Statement st(db, QStringLiteral("SELECT KeszletMenny, KeszletErtek, NyilvAr FROM %1 "
                                        "WHERE FokSzam = ?1 AND NyilvSzam = ?2")
                             .arg(sheet));
    st.bind(1, fokSzam).bind(2, nyilvSzam);
    // The row is gone: the transaction ends without a commit and nothing is updated.
    if (!st.step())
        return false;
    // Worked from the book figures stored in the row, so the result matches what FillLeltarHason
    // computed for the same count.
    const Elteres e = ComputeElteres(st.real(0), st.real(1), st.real(2), valos);
    // Reset before the UPDATE touches the same table.
    st.reset();
    db.exec(QStringLiteral("UPDATE %1 SET ValosKeszlet = :v, Elteres = :e, ElteresAr = :ea "
                           "WHERE FokSzam = :f AND NyilvSzam = :n")
                .arg(sheet),
            {{QStringLiteral(":v"), Count(valos)},
             {QStringLiteral(":e"), e.elteres},
             {QStringLiteral(":ea"), e.elteresAr},
             {QStringLiteral(":f"), fokSzam},
             {QStringLiteral(":n"), nyilvSzam}});
    tx.commit();
    return true;
}

LeltarHasonTotals TotalsOf(db::Database& db, int storeRoom, const QString& sheet)
{
    // TOTAL yields 0 rather than null over no rows, so an empty worksheet gives zero totals; the
    // sums are rounded once after adding.
    db::Statement st(db, QStringLiteral("SELECT TOTAL(KeszletErtek), TOTAL(ElteresAr) FROM %1")
                             .arg(Worksheet(storeRoom, sheet)));
    if (!st.step())
        return {};
    return {RoundHalfEven(st.real(0), 4), RoundHalfEven(st.real(1), 4)};
}

}  // namespace gabrolix::stock
