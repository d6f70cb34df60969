#pragma once
// The nutrient analyses: what the rations took, material by material with their
// nutrients (TmpTapReszl), or by food group and fourteen nutrient figures set
// against the daily norms of an age group of TapRendelet.DB (TmpTapCsop,
// TmpTapCsop2). Both read the issued lines of Kiszabat.db over a period, or the lines
// of the day's ration not issued yet in TmpKiszabat.db. The work tables are private
// to the connection.

#include "analysis/Frame.h"

namespace gabrolix::db {
class PrivateTable;
}

namespace gabrolix::analysis {

enum class RationSource {
    // Kiszabat.db: lines of the period whose headcount row has a movement type in the range.
    Issued,
    // TmpKiszabat.db: the one day the ration form computed; no date or movement type.
    Planned,
};

struct TapParams {
    int storeRoom = 0;
    RationSource source = RationSource::Issued;
    Period period;         // Issued only
    MozgnemRange mozgnem;  // Issued only
    QStringList etkKodok;
    int letszam = 1, napok = 1;  // the average headcount and days, at least 1
};

// ---- materials with their nutrients

// The summary rows' keys: the total and average rows are marked "-" (red in the grid).
inline const QString kTapOsszesKulcs = QStringLiteral("-");
// The material rows of the chosen meals, grouped by material.
Stmt TapReszlSql(const TapParams& p);
// Refills TmpTapReszl.db: a row per material, the total, the average per person and
// day, the separator. The total's label repeats the edits' texts.
void RunTapReszl(db::Database& db, const TapParams& p, const QString& napokText, const QString& letszamText,
                 db::PrivateTable& tmpTapReszl);

// ---- food groups and nutrients against the norms

// Deviation from a norm: below the minimum negative, above a maximum (0 = none)
// positive, within them 0; a minimum above the maximum gives the maximum's.
double Elteres(double napi, double min, double max);

struct TapCsopParams : TapParams {
    QString korcsoport;              // Megnevezes of TapRendelet.DB
    bool allatiFeherjevel = false;   // "Fehérje:" counts the animal protein too
};
// The grams and the fourteen amounts per food group of the chosen meals.
Stmt TapCsopSql(const TapCsopParams& p);
// Refills TmpTapCsop.db (a row per food group of Anyagcsoport.DB in its order) and
// TmpTapCsop2.DB (the fourteen nutrient rows). A norm column the age-group table lacks
// is refused by name before anything is written.
void RunTapCsop(db::Database& db, const TapCsopParams& p, db::PrivateTable& tmpTapCsop,
                db::PrivateTable& tmpTapCsop2);

// The materials of the run's lines whose food group Anyagcsoport.DB does not hold, which
// the comparison leaves out: "ledger number/number name (group)", in material order.
QStringList TapCsopNoGroup(db::Database& db, const TapCsopParams& p);

// The age groups of TapRendelet.DB in table order.
QStringList Korcsoportok(db::Database& db, int storeRoom);

}  // namespace gabrolix::analysis
