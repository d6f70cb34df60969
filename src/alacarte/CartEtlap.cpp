/*
 * Writes the à la carte menu lines of one store room and builds their readable view. Every change
 * or deletion first reads the stored line and passes it through Frozen, which refuses it when its
 * date's month is closed or its NettoAnyag no longer holds the not-issued mark; the tests and the
 * write share one room transaction. CartNezetSelect builds the view's SELECT, which
 * BuildTmpCartEtlap writes into a work table and CartKiszabat.cpp also runs to see whether the
 * menu moved on since an issue was computed.
 */
#include "alacarte/CartEtlap.h"

#include "db/Database.h"
#include "db/RoomTable.h"
#include "menu/EtlapOps.h"

namespace gabrolix::alacarte {

namespace {

// A target equal to this date is refused as Self, like an invalid one.
const QDate kNoTarget{1900, 1, 1};

// A stored line with its issue mark, which CartEtlapSor does not carry.
struct Row {
    CartEtlapSor sor;
    double nettoAnyag = 0;
};

// Nothing when no row has the identifier; columns 0..5 fill the line in field order and column 6
// is the mark.
std::optional<Row> ReadRow(db::Database& db, int storeRoom, qint64 etlapAzon)
{
    db::Statement st(db, QStringLiteral("SELECT Datum, Csoport, FokSzam, Etelkod, Mennyiseg, Letszam, NettoAnyag FROM %1 "
                                        "WHERE EtlapAzon = :a")
                             .arg(db::QuotedRoomTable(storeRoom, "CartEtlap.DB")));
    st.bind(QStringLiteral(":a"), etlapAzon);
    if (!st.step())
        return std::nullopt;
    Row r;
    r.sor = {st.value(0).toDate(), st.value(1).toString(), st.value(2).toString(), st.value(3).toString(),
             st.real(4), st.int64(5)};
    // A blank mark was never written by the menu: it does not count as open.
    r.nettoAnyag = st.isNull(6) ? 0 : st.real(6);
    return r;
}

CartEtlapRefusal Frozen(db::Database& db, int storeRoom, const Row& row)
{
    // The month is tested first, so an issued line in a closed month reports ClosedMonth.
    if (!menu::DatumNyitott(db, storeRoom, row.sor.datum))
        return CartEtlapRefusal::ClosedMonth;
    // Any mark but -1, such as the 0 written by an issue, counts as issued.
    if (row.nettoAnyag != kNemKiadott)
        return CartEtlapRefusal::Issued;
    return CartEtlapRefusal::None;
}

}  // namespace

// No transaction here, so the answer can be stale by the time of a save; SaveCartEtlapSor and
// DeleteCartEtlapSor repeat the test inside theirs.
CartEtlapRefusal CanChange(db::Database& db, int storeRoom, qint64 etlapAzon)
{
    const std::optional<Row> row = ReadRow(db, storeRoom, etlapAzon);
    return row ? Frozen(db, storeRoom, *row) : CartEtlapRefusal::NoRow;
}

CartEtlapRefusal SaveCartEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon, const CartEtlapSor& sor,
                                  qint64* written)
{
    db::Transaction tx(db, {storeRoom});
    if (etlapAzon != 0) {
        // A change is tested against the stored line, so its old date must be open and the line
        // not issued.
        const std::optional<Row> old = ReadRow(db, storeRoom, etlapAzon);
        if (!old)
            return CartEtlapRefusal::NoRow;
        if (const CartEtlapRefusal r = Frozen(db, storeRoom, *old); r != CartEtlapRefusal::None)
            return r;
    }
    // The new date is tested in both cases: a line cannot be moved into a closed month.
    if (!menu::DatumNyitott(db, storeRoom, sor.datum))
        return CartEtlapRefusal::ClosedMonth;
    // Written as !(x > 0) so that a NaN quantity is refused too.
    if (!(sor.mennyiseg > 0) || sor.letszam <= 0)
        return CartEtlapRefusal::TooLittle;
    db::Params p{{QStringLiteral(":d"), sor.datum},    {QStringLiteral(":c"), sor.csoport},
                 {QStringLiteral(":f"), sor.fokSzam},  {QStringLiteral(":e"), sor.etelkod},
                 {QStringLiteral(":m"), sor.mennyiseg}, {QStringLiteral(":l"), sor.letszam}};
    const QString table = db::QuotedRoomTable(storeRoom, "CartEtlap.DB");
    if (etlapAzon == 0) {
        // Only an insert sets the mark; the update below leaves NettoAnyag out, so a change keeps
        // -1.
        p.emplace_back(QStringLiteral(":n"), kNemKiadott);
        db.exec(QStringLiteral("INSERT INTO %1 (Datum, Csoport, FokSzam, Etelkod, Mennyiseg, Letszam, NettoAnyag) "
                               "VALUES (:d, :c, :f, :e, :m, :l, :n)")
                    .arg(table),
                p);
        etlapAzon = db.lastInsertRowId();
    } else {
        p.emplace_back(QStringLiteral(":a"), etlapAzon);
        db.exec(QStringLiteral("UPDATE %1 SET Datum = :d, Csoport = :c, FokSzam = :f, Etelkod = :e, Mennyiseg = :m, "
                               "Letszam = :l WHERE EtlapAzon = :a")
                    .arg(table),
                p);
    }
    tx.commit();
    if (written)
        *written = etlapAzon;
    return CartEtlapRefusal::None;
}

CartEtlapRefusal DeleteCartEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon)
{
    db::Transaction tx(db, {storeRoom});
    const std::optional<Row> row = ReadRow(db, storeRoom, etlapAzon);
    if (!row)
        return CartEtlapRefusal::NoRow;
    if (const CartEtlapRefusal r = Frozen(db, storeRoom, *row); r != CartEtlapRefusal::None)
        return r;
    db.exec(QStringLiteral("DELETE FROM %1 WHERE EtlapAzon = :a").arg(db::QuotedRoomTable(storeRoom, "CartEtlap.DB")),
            {{QStringLiteral(":a"), etlapAzon}});
    tx.commit();
    return CartEtlapRefusal::None;
}

CartCopyResult CopyCartEtlapDay(db::Database& db, int storeRoom, const QDate& from, const QDate& to)
{
    CartCopyResult result;
    // These refusals need no data, so they come before the transaction.
    if (!to.isValid() || to == kNoTarget || to == from) {
        result.refusal = CartCopyRefusal::Self;
        return result;
    }
    db::Transaction tx(db, {storeRoom});
    // Only the target's month is tested; the source date may lie in a closed month.
    if (!menu::DatumNyitott(db, storeRoom, to)) {
        result.refusal = CartCopyRefusal::ClosedMonth;
        return result;
    }
    // EtlapAzon is left out, so every copy gets a new identifier, in source order through ORDER
    // BY; each copy is not issued whatever its source mark. A source day with no lines copies 0
    // and still returns None.
    result.copied = db.exec(QStringLiteral("INSERT INTO %1 (Datum, Csoport, FokSzam, Etelkod, Mennyiseg, Letszam, NettoAnyag) "
                                           "SELECT :to, Csoport, FokSzam, Etelkod, Mennyiseg, Letszam, :n FROM %1 "
                                           "WHERE Datum = :from ORDER BY EtlapAzon")
                                .arg(db::QuotedRoomTable(storeRoom, "CartEtlap.DB")),
                            {{QStringLiteral(":to"), to}, {QStringLiteral(":from"), from}, {QStringLiteral(":n"), kNemKiadott}});
    tx.commit();
    return result;
}

// ---------------------------------------------------------------- the view

QString CartNezetSelect(const CartNezetOptions& o, db::Params& params)
{
    const auto t = [&o](const char* file) { return db::QuotedRoomTable(o.storeRoom, file); };
    // A true start so each filter below can be appended with AND.
    QString where = QStringLiteral("1 = 1");
    if (!o.allDates) {
        where += QStringLiteral(" AND e.Datum = :datum");
        params.emplace_back(QStringLiteral(":datum"), o.datum);
    }
    if (o.groupsChosen) {
        QStringList names;
        for (int i = 0; i < o.csoportok.size(); ++i) {
            // One named parameter per group: with "05" and "07" the test reads e.Csoport IN (:cs0,
            // :cs1).
            names << QStringLiteral(":cs%1").arg(i);
            params.emplace_back(names.last(), o.csoportok[i]);
        }
        // No group chosen: no line belongs.
        where += QStringLiteral(" AND e.Csoport IN (%1)").arg(names.isEmpty() ? QStringLiteral("NULL") : names.join(u", "));
    }
    if (o.openOnly) {
        where += QStringLiteral(" AND e.NettoAnyag = :open");
        params.emplace_back(QStringLiteral(":open"), kNemKiadott);
    }
    // A template filled twice: %1 is the name and %2 the unit, r.Megnevezes and 'adag' for dishes,
    // a.Megnevezes and a.Mertekegyseg for materials; a blank mark shows as 0.
    const QString columns = QStringLiteral("e.EtlapAzon, e.Datum, c.Megnev, e.Csoport, %1 AS Megnevezes, e.Mennyiseg, "
                                           "%2 AS Mertekegyseg, e.FokSzam, e.Etelkod, e.Letszam, "
                                           "COALESCE(e.NettoAnyag, 0) AS NettoAnyag");
    // Joined only in the material half, as an inner join, so it drops material lines whose unit
    // code has no row in Mertegys.DB.
    const QString unit = o.unitRequired
                             ? QStringLiteral("JOIN %1 u ON u.MertKod = a.Mertekegyseg ").arg(t("Mertegys.DB"))
                             : QString();
    // The same WHERE text goes into both halves, so each named parameter, bound once, serves both.
    return QStringLiteral("SELECT %1 FROM %3 e JOIN %4 r ON r.EtelKod = e.Etelkod JOIN %5 c ON c.Csoport = e.Csoport "
                          "WHERE e.FokSzam = '1000' AND %7 "
                          "UNION ALL SELECT %2 FROM %3 e JOIN %6 a ON a.FokonyviSzam = e.FokSzam AND a.NyilvSzam = e.Etelkod "
                          "%8JOIN %5 c ON c.Csoport = e.Csoport WHERE %7")
        .arg(columns.arg(QStringLiteral("r.Megnevezes"), QStringLiteral("'adag'")),
             columns.arg(QStringLiteral("a.Megnevezes"), QStringLiteral("a.Mertekegyseg")), t("CartEtlap.DB"),
             t("ReceptFej.DB"), t("CartCsop.db"), t("Anyag.DB"), where, unit);
}

int BuildTmpCartEtlap(db::Database& db, const CartNezetOptions& o)
{
    db::Params params;
    const QString select = CartNezetSelect(o, params);
    db::Transaction tx(db, db.writeFiles(o.table));
    // Emptied first, so the table holds only this view; the count returned covers the insert only.
    db.exec(QStringLiteral("DELETE FROM \"%1\"").arg(o.table));
    const int n = db.exec(QStringLiteral("INSERT INTO \"%1\" (EtlapAzon, Datum, Megnev, Csoport, Megnevezes, Mennyiseg, "
                                         "Mertekegyseg, Fokszam, Etelkod, Letszam, NettoAnyag) %2")
                              .arg(o.table, select),
                          params);
    tx.commit();
    return n;
}

}  // namespace gabrolix::alacarte
