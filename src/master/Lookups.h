#pragma once
// The lists the entry and query screens offer from the code tables of a store
// room: ledger numbers, movement types (of one direction or all), partners and VAT
// codes. One query each; the screens choose which columns their boxes show.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::master {

// One entry of a list: its key, its column texts and an extra text.
struct LookupRow {
    QString key;
    QStringList columns;
    QString extra;
};
using LookupList = std::vector<LookupRow>;

// Fokszam.DB by number: columns number, name.
LookupList FokszamLookup(db::Database& db, int storeRoom);
// Mozgnem.DB by code, of one direction ("BE" or "KI"; empty: all): columns code, name, direction.
LookupList MozgnemLookup(db::Database& db, int storeRoom, const QString& irany = {});
// Partner.DB by name: columns name, town, street; extra: "postcode town, street".
LookupList PartnerLookup(db::Database& db, int storeRoom);
// The materials of one ledger number of Anyag.DB by number: columns number, name.
LookupList AnyagLookup(db::Database& db, int storeRoom, const QString& fokszam);
// Anyagcsoport.DB by code: columns code, name.
LookupList AnyagcsoportLookup(db::Database& db, int storeRoom);

// A row of Afa.DB.
struct AfaSor {
    QString kod, csoport;
    QDate datum;
    double ertek = 0;
};
enum class AfaOrder { Code, GroupAndDate };
std::vector<AfaSor> AfaLookup(db::Database& db, int storeRoom, AfaOrder order);

// The keys of a list, in its order.
QStringList Keys(const LookupList& list);

}  // namespace gabrolix::master
