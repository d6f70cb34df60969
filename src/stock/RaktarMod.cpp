#include "stock/RaktarMod.h"

#include "db/Database.h"
#include "db/RoomTable.h"

namespace gabrolix::stock {

namespace {

// Before any ledger date: with no closing every row is later.
const QDate kNoClosing(1900, 1, 1);

// OrderLista (direction, date, document, material) gives the first order as it
// stands, from the ids alone. The other order sorts what the closing leaves: the
// unary plus keeps the planner from walking all of OrderBizSzam (and the table
// behind it) for the sake of the order, when the rows after the closing are few.
QString OrderBy(RaktarModOrder order)
{
    return order == RaktarModOrder::DatumBizonylat ? QStringLiteral("r.Datum, r.BizSzam, r.FokSzla, r.NyilvSzam")
                                                   : QStringLiteral("+r.BizSzam, r.Datum, r.FokSzla, r.NyilvSzam");
}

const char* kWhere = "WHERE r.BK = :irany AND r.Datum > :datum AND r.BizSzam LIKE :szuro ";

}  // namespace

namespace {

QString SelectJoined(int storeRoom)
{
    // Left joins: an item whose partner or material row is missing still shows and can be corrected.
    return QStringLiteral("SELECT r.*, a.Megnevezes AS Megnevezes, a.Mertekegyseg AS Mertekegyseg, "
                          "m.Megnevezes AS Megnevezes_1, p.Nev AS Nev, p.Irszam AS Irszam, "
                          "p.Telepules AS Telepules, p.Utca AS Utca "
                          "FROM %1 r "
                          "LEFT JOIN %2 a ON a.NyilvSzam = r.NyilvSzam AND a.FokonyviSzam = r.FokSzla "
                          "LEFT JOIN %3 m ON m.MozgnemKod = r.Mozgnem "
                          "LEFT JOIN %4 p ON p.PartAzon = r.PartAzon ")
        .arg(db::QuotedRoomTable(storeRoom, QStringLiteral("Raktar.DB")),
             db::QuotedRoomTable(storeRoom, QStringLiteral("Anyag.DB")),
             db::QuotedRoomTable(storeRoom, QStringLiteral("Mozgnem.DB")),
             db::QuotedRoomTable(storeRoom, QStringLiteral("Partner.DB")));
}

}  // namespace

QString RaktarModSql(int storeRoom, RaktarModOrder order)
{
    return SelectJoined(storeRoom) + QLatin1String(kWhere) + QStringLiteral("ORDER BY ") + OrderBy(order);
}

QString RaktarModPageSql(int storeRoom)
{
    return SelectJoined(storeRoom) + QStringLiteral("WHERE r.RaktAzon IN ({ids})");
}

QString RaktarModIdSql(int storeRoom, RaktarModOrder order)
{
    return QStringLiteral("SELECT r.RaktAzon FROM %1 r ").arg(db::QuotedRoomTable(storeRoom, QStringLiteral("Raktar.DB")))
           + QLatin1String(kWhere) + QStringLiteral("ORDER BY ") + OrderBy(order);
}

std::vector<std::pair<QString, QVariant>> RaktarModParams(const RaktarModFilter& filter)
{
    return {{QStringLiteral(":szuro"), QString(u'%' + filter.text + u'%')},
            {QStringLiteral(":irany"), filter.irany},
            {QStringLiteral(":datum"), filter.lastClosed.value_or(kNoClosing)}};
}

QStringList RaktarModPlan(db::Database& db, int storeRoom, const RaktarModFilter& filter)
{
    return db::QueryPlan(db, RaktarModIdSql(storeRoom, filter.order), RaktarModParams(filter));
}

RaktarModMark MarkOf(bool stat, const QString& mozgnem)
{
    if (!stat)
        return RaktarModMark::None;
    return mozgnem == QLatin1String("08") ? RaktarModMark::ALaCarte : RaktarModMark::Kiszabat;
}

}  // namespace gabrolix::stock
