#pragma once
// Raw materials (Anyag.DB) of a store room: what the material screens compute and
// write apart from their widgets. A material is keyed by its ledger number and its
// four-digit material number; its nutrients are stored per unit of measure, typed
// per 100 g and multiplied by MenySzorzo (the weight of one unit in 100 g portions).

#include <QString>
#include <QStringList>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::master {

// A nutrient field of Anyag.DB with the edit that takes it per 100 g.
struct NutrientField {
    const char* field;
    const char* edit;
    const char* label;
    int decimals;
};
// Every nutrient but the energy, in the entry order of the material dialog.
extern const NutrientField kNutrients[12];

// The number offered for a new material: the largest material number of the store room
// (over all ledger numbers) plus one, four digits; empty when that would pass 9999.
QString ProposeNyilvSzam(db::Database& db, int storeRoom);

// Minimum below maximum, or both 0 (neither watched).
bool StockLimitsValid(double minimum, double maximum);

// The energy edits: typing one converts the other, in whole numbers (half to even).
double KjToKcal(double kj);
double KcalToKj(double kcal);
// The kcal shown beside a stored energy (modify mode).
double ShownKcal(double kj);

// A nutrient typed per 100 g as stored for one unit, and back. A multiplier that is not
// positive (a row written by another program) counts as 1, so nothing divides by zero.
double PerUnit(double per100g, double menySzorzo);
double Per100g(double perUnit, double menySzorzo);

// The material has a ledger row (any year, either direction) / a recipe line.
bool MaterialInLedger(db::Database& db, int storeRoom, const QString& fokszam, const QString& nyilvSzam);
bool MaterialInRecipe(db::Database& db, int storeRoom, const QString& fokszam, const QString& nyilvSzam);

// The two allergen link tables: the material contains / may contain the allergen.
enum class AllergenState { Tartalmaz, Tartalmazhat };
QString AllergenTable(AllergenState state);  // "AllergenAny.DB" / "AllergenAnyT.DB"

// The allergen codes linked to the material in one table, in code order.
QStringList LoadAllergenCodes(db::Database& db, int storeRoom, AllergenState state, const QString& fokszam,
                              const QString& nyilvSzam);
// Replaces the material's links in one table by `codes`.
void SaveAllergenCodes(db::Database& db, int storeRoom, AllergenState state, const QString& fokszam,
                       const QString& nyilvSzam, const QStringList& codes);
// Removes the material's links from both tables.
void DeleteAllergens(db::Database& db, int storeRoom, const QString& fokszam, const QString& nyilvSzam);
// Removes the material with both link sets, all or nothing; false (nothing removed) when
// the ledger or a recipe uses it, checked inside the deleting transaction.
bool DeleteMaterial(db::Database& db, int storeRoom, const QString& fokszam, const QString& nyilvSzam);

}  // namespace gabrolix::master
