#pragma once
// The demo kitchen of ./run: master data, recipes, a week's menu and headcounts read
// from resources/demo (konyha.sql) with the à la carte groups, prices and menus, the
// receipt (bevetel.csv) posted through the stock ledger, then the recipes recalculated
// and the à la carte margins worked out. Nothing of it is part of the program.

#include <QDate>
#include <QString>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::demo {

// The Monday of the demo week: this week's, or the coming one's on a weekend.
QDate DemoMonday(const QDate& today);

// Loads the kitchen into `storeRoom` of a newly installed database. Throws db::DbError
// with the reason (a statement or a receipt line refused); what was written stays.
void LoadDemoKitchen(db::Database& db, const QString& dataDir, int storeRoom, const QDate& today);

}  // namespace gabrolix::demo
