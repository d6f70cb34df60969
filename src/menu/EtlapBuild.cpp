/*
 * Fills the TmpEtlap work table of a store room from Etlap.DB menu lines, in two INSERT…SELECT
 * passes inside one transaction. The first pass takes dish lines, joined to ReceptFej.DB. The
 * second takes material lines, joined to Anyag.DB and Mertegys.DB. Both passes join the meal table
 * Etkezesek.DB. The date range and the meal codes become one WHERE suffix with named parameters,
 * and both passes share it. The options decide which optional columns get data and which are
 * written as NULL.
 */
#include "menu/EtlapBuild.h"

#include "db/Database.h"
#include "db/RoomTable.h"

namespace gabrolix::menu {

TmpEtlapOptions MenuScreenOptions(int storeRoom, const QDate& day, bool allDates)
{
    // `to` stays invalid, so only `day` is read. The meal list stays empty and mealsChosen stays
    // false, so every meal is taken. Any other option keeps its default.
    TmpEtlapOptions o;
    o.storeRoom = storeRoom;
    o.from = day;
    o.allDates = allDates;
    return o;
}

int BuildTmpEtlap(db::Database& db, const TmpEtlapOptions& o)
{
    // Quotes a table file name within the store room's tables.
    const auto t = [&](const char* file) { return db::QuotedRoomTable(o.storeRoom, QLatin1String(file)); };
    const QString target = o.table.isEmpty() ? db::RoomTable(o.storeRoom, QStringLiteral("TmpEtlap.db")) : o.table;
    const QString into = QStringLiteral(
                             "INSERT INTO \"%1\" (EtlapAzon, Datum, EtkKod, EtkTip, Megnevezes, Mennyiseg, "
                             "Mertekegyseg, FokSzam, NyilvSzam, Tip, Enorma) ")
                             .arg(target);

    db::Params params;
    QString where;
    // An invalid `to` reads `from` alone, as the range from..from.
    if (!o.allDates) {
        where += QStringLiteral(" AND e.Datum BETWEEN :from AND :to");
        params.emplace_back(QStringLiteral(":from"), o.from);
        params.emplace_back(QStringLiteral(":to"), o.to.isValid() ? o.to : o.from);
    }
    // A chosen but empty meal list matches nothing. The table is still emptied, so the result is
    // an empty table rather than stale rows.
    if (o.etkKod.isEmpty() && o.mealsChosen) {
        where += QStringLiteral(" AND 0 = 1");
    } else if (!o.etkKod.isEmpty()) {
        QStringList names;
        // One placeholder per code. For example, two codes give " AND e.EtkTip IN (:k0,:k1)".
        for (int i = 0; i < o.etkKod.size(); ++i) {
            names << QStringLiteral(":k%1").arg(i);
            params.emplace_back(names.back(), o.etkKod[i]);
        }
        where += QStringLiteral(" AND e.EtkTip IN (") + names.join(u',') + u')';
    }
    // When an option is off, its column becomes a literal NULL. This keeps both selects at the
    // eleven columns that the INSERT lists.
    const QString tip = o.tipEnorma ? QStringLiteral("k.Tip, k.Enorma") : QStringLiteral("NULL, NULL");
    const QString nyilv = o.nyilvSzam ? QStringLiteral("e.Etelkod") : QStringLiteral("NULL");
    const QString fok = o.fokSzam ? QStringLiteral("e.FokSzam") : QStringLiteral("NULL");

    // The delete and both inserts commit together, or none of them do.
    db::Transaction tx(db, db.writeFiles(target));
    db.exec(QStringLiteral("DELETE FROM \"%1\"").arg(target));
    // Dish rows are the lines with FokSzam '1000'. Their unit is the literal 'Adag'.
    int rows = db.exec(into
                           + QStringLiteral("SELECT e.EtlapAzon, e.Datum, e.EtkTip, k.Megnevezes, r.Megnevezes, "
                                            "e.Mennyiseg, 'Adag', %1, %2, %3 "
                                            "FROM %4 e JOIN %5 r ON r.EtelKod = e.Etelkod "
                                            "JOIN %6 k ON k.EtkTip = e.EtkTip WHERE e.FokSzam = '1000'")
                                 .arg(fok, nyilv, tip, t("Etlap.DB"), t("ReceptFej.DB"), t("Etkezesek.DB"))
                           + where,
                       params);
    // Material rows join Anyag.DB on ledger number and code. The Mertegys.DB join drops any line
    // whose unit is missing. "WHERE 1 = 1" lets the shared suffix start with AND.
    rows += db.exec(into
                        + QStringLiteral("SELECT e.EtlapAzon, e.Datum, e.EtkTip, k.Megnevezes, a.Megnevezes, "
                                         "e.Mennyiseg, a.Mertekegyseg, %1, %2, %3 "
                                         "FROM %4 e JOIN %5 a ON a.FokonyviSzam = e.FokSzam AND a.NyilvSzam = e.Etelkod "
                                         "JOIN %6 k ON k.EtkTip = e.EtkTip JOIN %7 m ON m.MertKod = a.Mertekegyseg "
                                         "WHERE 1 = 1")
                              .arg(fok, nyilv, tip, t("Etlap.DB"), t("Anyag.DB"), t("Etkezesek.DB"),
                                   t("Mertegys.DB"))
                        + where,
                    params);
    tx.commit();
    return rows;
}

}  // namespace gabrolix::menu
