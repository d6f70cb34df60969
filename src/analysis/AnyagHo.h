#pragma once
// The monthly usage per day: the value the ration issues took from stock against
// the norm budget of the issued headcounts, day by day and in total, within a
// movement-type range, into TmpAnyagHo.DB (private to the connection).

#include "analysis/Frame.h"
#include "base/Money.h"

namespace gabrolix::db {
class PrivateTable;
}

namespace gabrolix::analysis {

struct LekAnyagHoParams {
    int storeRoom = 0;
    int year = 0, month = 0;
    MozgnemRange mozgnem;
};

struct AnyagHoRow {
    QString napok;
    Money anyagfelh, normakeret, beallas;
    double beSzazalek = 0;
};

inline const QString kAnyagHoOsszesen = QStringLiteral("Összesen");

// The budget of a day: Σ headcount × norm of the issued headcounts; grouped by day.
Stmt AnyagHoNormaSql(const LekAnyagHoParams& p);
// The usage of a day: Σ TetelErtek of the ledger rows a ration issue wrote; grouped by day.
Stmt AnyagHoFelhSql(const LekAnyagHoParams& p);
// A row per day of the month, then the total row "Összesen".
std::vector<AnyagHoRow> CalcAnyagHo(db::Database& db, const LekAnyagHoParams& p);
// Re-creates TmpAnyagHo.DB and writes the rows of CalcAnyagHo.
void RunLekAnyagHo(db::Database& db, const LekAnyagHoParams& p, db::PrivateTable& tmpAnyagHo);

// Usage as a percentage of the budget, two decimals half to even; 0 when the budget
// is not above 0.
double Szazalek(double felhasznalas, double normakeret);

}  // namespace gabrolix::analysis
