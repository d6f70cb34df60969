/*
 * Carries out the daily menu's writes on a store room's Etlap.DB, gated by two freezes: a closed
 * month (CheckLezartHo of stock::StockLedger) and the meal's headcount row in Letszam.DB.
 * CanModify and CanDelete combine the two checks. SaveEtlapSor, DeleteEtlapSor and CopyEtlapDay
 * run their checks inside the same transaction as their write, so the checks read the state that
 * the write then changes. A refusal returns before commit is reached.
 */
#include "menu/EtlapOps.h"
#include "db/RoomTable.h"

#include "db/Database.h"
#include "menu/EtlapBuild.h"
#include "stock/StockLedger.h"

#include <optional>

namespace gabrolix::menu {

namespace {

// A target date equal to this counts as no target in CopyEtlapDay, the same as an invalid date.
const QDate kNoTarget{1900, 1, 1};

}  // namespace

LetszamAllapot LetszamState(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod)
{
    // COALESCE turns a NULL Kiadva into 0, so the null tested below stands for no matching row
    // rather than an unset flag.
    const QVariant kiadva = db.scalar(
        QStringLiteral("SELECT COALESCE(Kiadva, 0) FROM %1 WHERE Datum = :d AND Etkezesek = :k").arg(db::QuotedRoomTable(storeRoom, "Letszam.DB")),
        {{QStringLiteral(":d"), datum}, {QStringLiteral(":k"), etkKod}});
    if (kiadva.isNull())
        return LetszamAllapot::Nincs;
    // Any nonzero Kiadva counts as issued, not only 1.
    return kiadva.toLongLong() != 0 ? LetszamAllapot::Kiadva : LetszamAllapot::Van;
}

bool DatumNyitott(db::Database& db, int storeRoom, const QDate& datum)
{
    stock::Context ctx;
    ctx.storeRoom = storeRoom;
    return stock::StockLedger(db, ctx).CheckLezartHo(datum);
}

QDate ElsoNyitottNap(db::Database& db, int storeRoom, const QDate& lezartHoDat)
{
    stock::Context ctx;
    ctx.storeRoom = storeRoom;
    std::optional<QDate> closed = stock::StockLedger(db, ctx).LastClosedDate();
    // The later of the ledger's last closed date and lezartHoDat wins. With closed 2025-02-28 and
    // lezartHoDat 2025-03-31 the answer is 2025-04-01. An invalid lezartHoDat is ignored; with
    // neither date the result is an invalid QDate.
    if (lezartHoDat.isValid() && (!closed || *closed < lezartHoDat))
        closed = lezartHoDat;
    return closed ? closed->addDays(1) : QDate();
}

std::optional<EtlapSorRow> ReadEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon)
{
    // The result's etlapAzon is the caller's argument; it is not read back from the row.
    db::Statement st(db, QStringLiteral("SELECT Datum, EtkTip, FokSzam, Etelkod, Mennyiseg FROM %1 WHERE EtlapAzon = :a")
                             .arg(db::QuotedRoomTable(storeRoom, "Etlap.DB")));
    st.bind(QStringLiteral(":a"), etlapAzon);
    if (!st.step())
        return std::nullopt;
    EtlapSorRow r;
    r.etlapAzon = etlapAzon;
    r.sor.datum = st.value(0).toDate();
    r.sor.etkTip = st.value(1).toString();
    r.sor.fokSzam = st.value(2).toString();
    r.sor.etelkod = st.value(3).toString();
    r.sor.mennyiseg = st.real(4);
    return r;
}

EtlapRefusal CanModify(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod)
{
    // The closed month is tested first, so a closed date reports ClosedMonth even when the
    // headcount is also issued.
    if (!DatumNyitott(db, storeRoom, datum))
        return EtlapRefusal::ClosedMonth;
    if (LetszamState(db, storeRoom, datum, etkKod) == LetszamAllapot::Kiadva)
        return EtlapRefusal::Issued;
    return EtlapRefusal::None;
}

EtlapRefusal CanDelete(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod)
{
    if (!DatumNyitott(db, storeRoom, datum))
        return EtlapRefusal::ClosedMonth;
    // Stricter than CanModify: any headcount row blocks the deletion, whether it is issued or not
    // and even when it holds 0.
    if (LetszamState(db, storeRoom, datum, etkKod) != LetszamAllapot::Nincs)
        return EtlapRefusal::HasLetszam;
    return EtlapRefusal::None;
}

EtlapRefusal SaveEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon, const EtlapSor& sor, qint64* written)
{
    // The transaction opens before the checks, so a concurrent change cannot slip between check
    // and write.
    db::Transaction tx(db);
    // Only the new date and meal of `sor` are checked; the stored line's previous date and meal
    // are not read here.
    if (const EtlapRefusal r = CanModify(db, storeRoom, sor.datum, sor.etkTip); r != EtlapRefusal::None)
        return r;
    // Written as a negation so that NaN is refused along with 0 and negative quantities.
    if (!(sor.mennyiseg > 0))
        return EtlapRefusal::TooLittle;
    const db::Params params{{QStringLiteral(":d"), sor.datum},
                            {QStringLiteral(":t"), sor.etkTip},
                            {QStringLiteral(":f"), sor.fokSzam},
                            {QStringLiteral(":e"), sor.etelkod},
                            {QStringLiteral(":m"), sor.mennyiseg}};
    if (etlapAzon == 0) {
        db.exec(QStringLiteral("INSERT INTO %1 (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (:d, :t, :f, :e, :m)")
                    .arg(db::QuotedRoomTable(storeRoom, "Etlap.DB")),
                params);
        etlapAzon = db.lastInsertRowId();
    } else {
        db::Params p = params;
        p.emplace_back(QStringLiteral(":a"), etlapAzon);
        const int n = db.exec(QStringLiteral("UPDATE %1 SET Datum = :d, EtkTip = :t, FokSzam = :f, Etelkod = :e, "
                                             "Mennyiseg = :m WHERE EtlapAzon = :a")
                                  .arg(db::QuotedRoomTable(storeRoom, "Etlap.DB")),
                              p);
        // No row updated means the line is gone; NoRow is returned without commit.
        if (n == 0)
            return EtlapRefusal::NoRow;
    }
    tx.commit();
    if (written)
        *written = etlapAzon;
    return EtlapRefusal::None;
}

EtlapRefusal DeleteEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon)
{
    db::Transaction tx(db);
    // The checks use the stored line's date and meal, read inside the transaction, rather than
    // anything the caller supplies.
    const std::optional<EtlapSorRow> row = ReadEtlapSor(db, storeRoom, etlapAzon);
    if (!row)
        return EtlapRefusal::NoRow;
    if (const EtlapRefusal r = CanDelete(db, storeRoom, row->sor.datum, row->sor.etkTip); r != EtlapRefusal::None)
        return r;
    db.exec(QStringLiteral("DELETE FROM %1 WHERE EtlapAzon = :a").arg(db::QuotedRoomTable(storeRoom, "Etlap.DB")),
            {{QStringLiteral(":a"), etlapAzon}});
    tx.commit();
    return EtlapRefusal::None;
}

CopyResult CopyEtlapDay(db::Database& db, int fromRoom, const QDate& from, int toRoom, const QDate& to)
{
    CopyResult result;
    // A room of 0 or less means the default store room. Both sides are resolved before they are
    // compared, so room 0 and the default room count as the same room.
    const int fromN = fromRoom > 0 ? fromRoom : db.defaultStoreRoom();
    const int toN = toRoom > 0 ? toRoom : db.defaultStoreRoom();
    // For example, copying 2025-03-17 of room 0 onto 2025-03-17 of the default room is refused as
    // Self.
    if (!to.isValid() || to == kNoTarget || (to == from && fromN == toN)) {
        result.refusal = CopyRefusal::Self;
        return result;
    }
    // Resolving the target attaches its file, which cannot happen inside a transaction.
    db.resolve(db::RoomTable(toN, QStringLiteral("Etlap.DB")));
    db.resolve(db::RoomTable(fromN, QStringLiteral("Etlap.DB")));
    db::Transaction tx(db, {toN});
    // Only the target date's month is checked; the source day is read whatever its state.
    if (!DatumNyitott(db, toN, to)) {
        result.refusal = CopyRefusal::ClosedMonth;
        return result;
    }
    // The lines are added in the source's EtlapAzon order and get the target table's own
    // identifiers. Existing target lines stay, so copying the same day twice doubles them.
    // `copied` is the row count that exec returns.
    result.copied = db.exec(QStringLiteral("INSERT INTO %1 (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) "
                                           "SELECT :to, EtkTip, FokSzam, Etelkod, Mennyiseg FROM %2 "
                                           "WHERE Datum = :from ORDER BY EtlapAzon")
                                .arg(db::QuotedRoomTable(toN, "Etlap.DB"), db::QuotedRoomTable(fromN, "Etlap.DB")),
                            {{QStringLiteral(":to"), to}, {QStringLiteral(":from"), from}});
    tx.commit();
    return result;
}

}  // namespace gabrolix::menu
