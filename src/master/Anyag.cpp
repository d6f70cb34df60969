/*
 * Computes and writes a store room's raw-material data outside the dialogs. Every keyed statement
 * uses one WHERE fragment that matches a blank ledger number whether it is stored as NULL or as
 * ''. The name of the ledger column is filled in per table. Allergen links live in two tables
 * chosen by AllergenState, and saving replaces one table's links. DeleteMaterial rechecks usage
 * inside its own transaction before it removes the links and then the material row.
 */
#include "master/Anyag.h"
#include "db/RoomTable.h"

#include "base/Rounding.h"
#include "db/Database.h"

namespace gabrolix::master {

const NutrientField kNutrients[12] = {
    {"Feherje", "edtFeherje", "Fehérje:", 2},
    {"Szenhidrat", "edtSzenhidrat", "Szénhidrát:", 2},
    {"Cukor", "edtCukor", "Cukor:", 2},
    {"ZsirTe", "edtZsirTe", "Telített zsír:", 2},
    {"So", "edtSo", "Só:", 3},
    {"Rost", "edtRost", "Rost:", 2},
    {"AllatiFeh", "edtAFeherje", "Állati feh.:", 2},
    {"Koleszterin", "edtKoleszterin", "Koleszterin:", 3},
    {"Zsir", "edtZsir", "Zsír:", 2},
    {"Transz", "edtTransz", "Transz zsír:", 2},
    {"Hamu", "edtHamu", "Hamu:", 2},
    {"Kalcium", "edtKalcium", "Kalcium:", 3},
};

namespace {
const QString kFokszam = QStringLiteral(":f");
const QString kNyilv = QStringLiteral(":n");
// The material key of a row: a blank ledger number is stored as NULL by the data layer and
// as '' by older rows, and both must be found (the index serves either branch).
const QString kKey = QStringLiteral("(%1 = :f OR (:f = '' AND %1 IS NULL)) AND NyilvSzam = :n");
// The ledger column is named differently per table: FokSzla in the ledger and recipes, Fokszam in
// the allergen links, FokonyviSzam in Anyag.DB. :f appears twice in the fragment under one name.
QString KeyOf(const char* column)
{
    return kKey.arg(QLatin1String(column));
}

// Zero, negative values and NaN all fail the comparison and fall back to 1.
double Multiplier(double menySzorzo)
{
    return menySzorzo > 0 ? menySzorzo : 1.0;
}
}  // namespace


QString ProposeNyilvSzam(db::Database& db, int storeRoom)
{
    const QVariant top = db.scalar(
        QStringLiteral("SELECT MAX(CAST(NyilvSzam AS INTEGER)) FROM \"%1\"").arg(db::RoomTable(storeRoom, QStringLiteral("Anyag.DB"))));
    // An empty room makes MAX NULL and gives "0001". A top of 42 gives "0043". A top of 9999 gives
    // 10000, which is refused below.
    const qint64 next = (top.isNull() ? 0 : top.toLongLong()) + 1;
    if (next >= 10000)
        return QString();
    return QStringLiteral("%1").arg(next, 4, 10, QChar(u'0'));
}

bool StockLimitsValid(double minimum, double maximum)
{
    // Equal nonzero limits are refused: 5 and 5 fails, while 0 and 0 passes.
    return minimum < maximum || (minimum == 0 && maximum == 0);
}

double KjToKcal(double kj)
{
    // Example: 1000 kJ / 4.19 = 238.66, rounded to 239.
    return RoundHalfEven(kj / 4.19, 0);
}

double KcalToKj(double kcal)
{
    // In hundredths: kcal * 4.19 in binary misses the halves (150 kcal gives 628.5000000000001, not 628.5).
    return RoundHalfEven(kcal * 419 / 100, 0);
}

double ShownKcal(double kj)
{
    // Multiplies by 0.239 rather than dividing by 4.19 as KjToKcal does, so the two can disagree.
    // For 100000 kJ this gives 23900, against 23866 from KjToKcal.
    return RoundHalfEven(kj * 0.239, 0);
}

// Example: 2.5 per 100 g with a multiplier of 0.25 stores 0.625.
double PerUnit(double per100g, double menySzorzo)
{
    // Both factors have at most three decimals: six keep the product exact.
    return RoundHalfEven(per100g * Multiplier(menySzorzo), 6);
}

double Per100g(double perUnit, double menySzorzo)
{
    // Returns the raw quotient without rounding, e.g. 0.625 / 0.25 = 2.5.
    return perUnit / Multiplier(menySzorzo);
}

bool MaterialInLedger(db::Database& db, int storeRoom, const QString& fokszam, const QString& nyilvSzam)
{
    // The posting's index leads with the material key.
    return !db.scalar(QStringLiteral("SELECT 1 FROM \"%1\" WHERE %2 LIMIT 1")
                          .arg(db::RoomTable(storeRoom, QStringLiteral("Raktar.DB")), KeyOf("FokSzla")),
                      {{kFokszam, fokszam}, {kNyilv, nyilvSzam}})
                .isNull();
}

bool MaterialInRecipe(db::Database& db, int storeRoom, const QString& fokszam, const QString& nyilvSzam)
{
    // Same probe as MaterialInLedger, run on recipe lines. A NULL scalar means that no line uses
    // the key.
    return !db.scalar(QStringLiteral("SELECT 1 FROM \"%1\" WHERE %2 LIMIT 1")
                          .arg(db::RoomTable(storeRoom, QStringLiteral("Recept.DB")), KeyOf("FokSzla")),
                      {{kFokszam, fokszam}, {kNyilv, nyilvSzam}})
                .isNull();
}

QString AllergenTable(AllergenState state)
{
    return state == AllergenState::Tartalmaz ? QStringLiteral("AllergenAny.DB") : QStringLiteral("AllergenAnyT.DB");
}

QStringList LoadAllergenCodes(db::Database& db, int storeRoom, AllergenState state, const QString& fokszam,
                              const QString& nyilvSzam)
{
    db::Statement st(db, QStringLiteral("SELECT AzonAl FROM \"%1\" WHERE %2 ORDER BY AzonAl")
                             .arg(db::RoomTable(storeRoom, AllergenTable(state)), KeyOf("Fokszam")));
    st.bind(kFokszam, fokszam).bind(kNyilv, nyilvSzam);
    QStringList codes;
    // An unknown material gives an empty list. The codes come in ascending text order of AzonAl.
    while (st.step())
        codes << st.value(0).toString();
    return codes;
}

void SaveAllergenCodes(db::Database& db, int storeRoom, AllergenState state, const QString& fokszam,
                       const QString& nyilvSzam, const QStringList& codes)
{
    const QString table = db::RoomTable(storeRoom, AllergenTable(state));
    db::Transaction tx(db);
    // Old links are deleted before the new ones are inserted, and everything is committed once at
    // the end. An empty list just removes every link of the material in this table.
    db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(table, KeyOf("Fokszam")),
            {{kFokszam, fokszam}, {kNyilv, nyilvSzam}});
    const QString insert = QStringLiteral("INSERT INTO \"%1\" (AzonAl, Fokszam, NyilvSzam) VALUES (:a, :f, :n)").arg(table);
    for (const QString& code : codes)
        db.exec(insert, {{QStringLiteral(":a"), code}, {kFokszam, fokszam}, {kNyilv, nyilvSzam}});
    tx.commit();
}

void DeleteAllergens(db::Database& db, int storeRoom, const QString& fokszam, const QString& nyilvSzam)
{
    db::Transaction tx(db);
    // Both tables are cleared under one transaction, committed after the second delete.
    for (AllergenState state : {AllergenState::Tartalmazhat, AllergenState::Tartalmaz})
        db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(db::RoomTable(storeRoom, AllergenTable(state)), KeyOf("Fokszam")),
                {{kFokszam, fokszam}, {kNyilv, nyilvSzam}});
    tx.commit();
}

bool DeleteMaterial(db::Database& db, int storeRoom, const QString& fokszam, const QString& nyilvSzam)
{
    // The transaction on the store room is opened before the usage check, so the check and the
    // deletes run in one transaction.
    db::Transaction tx(db, {storeRoom});
    // Checked again under the write lock: another workstation may have posted or used it since the question.
    if (MaterialInLedger(db, storeRoom, fokszam, nyilvSzam) || MaterialInRecipe(db, storeRoom, fokszam, nyilvSzam))
        return false;
    // Links go first, then the material row. The early return above leaves without reaching the
    // commit.
    DeleteAllergens(db, storeRoom, fokszam, nyilvSzam);
    db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2")
                .arg(db::RoomTable(storeRoom, QStringLiteral("Anyag.DB")), KeyOf("FokonyviSzam")),
            {{kFokszam, fokszam}, {kNyilv, nyilvSzam}});
    tx.commit();
    return true;
}

}  // namespace gabrolix::master
