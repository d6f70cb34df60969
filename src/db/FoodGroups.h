#pragma once
// The food groups of Anyagcsoport.DB and the norm columns they give TapRendelet.DB:
// "E" + code (daily minimum) and "M" + code (daily maximum) for every group. The
// groups and age groups a store room ships with are part of the program.

#include <QString>
#include <QStringList>
#include <vector>

namespace gabrolix::db {

class Database;

struct ShippedRow {
    const char* key;
    const char* name;  // UTF-8
};
// Anyagcsoport.DB (Kod, Megnevezes) as shipped.
const std::vector<ShippedRow>& ShippedFoodGroups();
// The age groups of TapRendelet.DB as shipped; their norms are left blank.
const std::vector<const char*>& ShippedAgeGroups();

// A code that names norm columns: one or two letters or digits.
bool IsFoodGroupCode(const QString& kod);

// Gives TapRendelet.DB of a file the norm columns of every group of its Anyagcsoport.DB
// it lacks (a group added after the file was made), in one transaction. `schemaName`
// ("main", "r1") holds both tables; `files` is what the transaction locks. A code that
// can name no column gets none. Returns the columns added; none when either table is
// not in the file.
QStringList AddFoodGroupNormColumns(Database& db, const QString& schemaName, const std::vector<int>& files);

}  // namespace gabrolix::db
