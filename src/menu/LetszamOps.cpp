/*
 * Reads and writes a store room's Letszam.DB, where a row is keyed by date and meal code
 * (Etkezesek), and builds the SQL of the headcount screen's meal list. Only EnsureLetszam wraps
 * its lookup and insert in one transaction. WriteLetszam only updates, so the row must exist
 * first, for example through EnsureLetszam.
 */
#include "menu/LetszamOps.h"

#include "db/Database.h"
#include "db/RoomTable.h"

namespace gabrolix::menu {

namespace {

// The :d and :k parameters shared by every statement that finds the row of a meal on a day.
db::Params Key(const QDate& datum, const QString& etkKod)
{
    return {{QStringLiteral(":d"), datum}, {QStringLiteral(":k"), etkKod}};
}

}  // namespace

std::optional<LetszamSor> ReadLetszam(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod)
{
    db::Statement st(db, QStringLiteral("SELECT COALESCE(Letszam, 0), COALESCE(Kiadva, 0) FROM %1 "
                                        "WHERE Datum = :d AND Etkezesek = :k")
                             .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB")));
    st.bindAll(Key(datum, etkKod));
    if (!st.step())
        return std::nullopt;
    // NULL Letszam and Kiadva read as 0 and not issued; any nonzero Kiadva counts as issued.
    return LetszamSor{int(st.int64(0)), st.int64(1) != 0};
}

LetszamSor EnsureLetszam(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod)
{
    db::Transaction tx(db);
    if (const auto row = ReadLetszam(db, storeRoom, datum, etkKod)) {
        tx.commit();
        return *row;
    }
    db.exec(QStringLiteral("INSERT INTO %1 (Datum, Etkezesek, Letszam, Kiadva) VALUES (:d, :k, 0, 0)")
                .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB")),
            Key(datum, etkKod));
    tx.commit();
    // Mirrors the inserted 0 and not-issued values instead of reading the row back.
    return {};
}

void WriteLetszam(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod, int letszam)
{
    db::Params p = Key(datum, etkKod);
    p.emplace_back(QStringLiteral(":l"), letszam);
    // When no row exists for the key, nothing is changed and nothing reports it.
    db.exec(QStringLiteral("UPDATE %1 SET Letszam = :l WHERE Datum = :d AND Etkezesek = :k").arg(db::QuotedRoomTable(storeRoom, "Letszam.DB")),
            p);
}

bool DropZeroLetszam(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod)
{
    // Through COALESCE a NULL count or flag counts as 0. An issued row or one with a nonzero count
    // stays, and false is returned.
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE Datum = :d AND Etkezesek = :k "
                                  "AND COALESCE(Letszam, 0) = 0 AND COALESCE(Kiadva, 0) = 0")
                       .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB")),
                   Key(datum, etkKod))
           > 0;
}

int MarkLetszamKiadva(db::Database& db, int storeRoom, const QDate& datum, const QStringList& etkKodok,
                      const QString& mozgnem)
{
    // Returns early so that no statement with an empty IN list is built.
    if (etkKodok.isEmpty())
        return 0;
    db::Params params{{QStringLiteral(":d"), datum}, {QStringLiteral(":m"), mozgnem}};
    QStringList codes;
    // Each code gets its own parameter, so none is spliced into the SQL text; ["01","03"] gives IN
    // (:k0, :k1).
    for (int i = 0; i < etkKodok.size(); ++i) {
        codes << QStringLiteral(":k%1").arg(i);
        params.emplace_back(codes.last(), etkKodok[i]);
    }
    // Returns the number of rows updated. Meals with no headcount row that day get no row here.
    return db.exec(QStringLiteral("UPDATE %1 SET Kiadva = 1, Mozgnem = :m WHERE Datum = :d AND Etkezesek IN (%2)")
                       .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB"), codes.join(u", ")),
                   params);
}

// The returned SQL expects its runner to bind :d. F is NULL for a meal that has no headcount row
// that day.
QString MealListSql(int storeRoom)
{
    // Grouped by meal only, so with every day shown a meal is still one row; the
    // headcount is always that of the chosen day, the one the dialog changes.
    return QStringLiteral("SELECT t.EtkTip, (SELECT l.Letszam FROM %1 l WHERE l.Datum = :d AND l.Etkezesek = t.EtkKod) AS F, "
                          "t.EtkKod, t.Tip, t.Enorma FROM %2 t GROUP BY t.EtkTip, t.EtkKod, t.Tip, t.Enorma "
                          "ORDER BY t.Tip, t.Enorma, t.EtkKod")
        .arg(db::QuotedRoomTable(storeRoom, "Letszam.DB"), db::QuotedRoomTable(storeRoom, "TmpEtlap.db"));
}

}  // namespace gabrolix::menu
