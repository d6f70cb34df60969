#pragma once
// The database every ledger benchmark starts from, and the receipt they post.

#include "db/Database.h"
#include "stock/StockLedger.h"

#include <memory>

namespace gabrolix::bench {

// The root tables and store room 1, the default store room, in `dir`.
inline std::unique_ptr<db::Database> CreateBenchDatabase(const QString& dir)
{
    auto db = std::make_unique<db::Database>(dir, db::Database::Mode::Create);
    db->createRootTables();
    db->createStoreRoom(1);
    db->setDefaultStoreRoom(1);
    return db;
}

// A receipt of 5 at 120 (27 % VAT) from partner 00002.
inline stock::TetelInput BenchReceipt(const QString& bizSzam, const QDate& datum, const QString& fokSzla,
                                      const QString& nyilvSzam)
{
    stock::TetelInput in;
    in.bizSzam = bizSzam;
    in.datum = datum;
    in.mozgnem = QStringLiteral("01");
    in.partAzon = QStringLiteral("00002");
    in.fokSzla = fokSzla;
    in.nyilvSzam = nyilvSzam;
    in.tetelMenny = 5;
    in.beAr = 120;
    in.tetelErtek = 600;
    in.afaErtek = 162;
    in.brutto = 762;
    in.afaKod = QStringLiteral("01");
    return in;
}

}  // namespace gabrolix::bench
