#pragma once
// The headcount summaries: the issued headcounts of a period with their norm
// budget (row by row or merged per meal) into TmpLetszam, and the monthly matrix
// of one row per day and one column per chosen meal into TmpLetszHo. Both work
// tables are private to the connection (db::PrivateTable).

#include "analysis/Frame.h"
#include "base/Money.h"

namespace gabrolix::db {
class PrivateTable;
}

namespace gabrolix::analysis {

struct LekLetszamParams {
    int storeRoom = 0;
    Period period;
    QStringList etkKodok;
    bool osszevonas = false;  // one row per meal, the headcounts summed
};
Stmt LekLetszamSql(const LekLetszamParams& p);
// Refills TmpLetszam.db; the total norm budget.
Money RunLekLetszam(db::Database& db, const LekLetszamParams& p, db::PrivateTable& tmpLetszam);

struct LekLetszHoParams {
    int storeRoom = 0;
    int year = 0, month = 0;
    QStringList etkKodok;
    bool kiszabott = true;  // only issued headcounts
};
inline const QString kLetszHoOssz = QStringLiteral("Össz:");
Stmt LekLetszHoSql(const LekLetszHoParams& p);
// Re-creates TmpLetszHo.DB with Napok and one whole-number field per chosen code,
// and writes a row per day and the total row "Össz:".
void RunLekLetszHo(db::Database& db, const LekLetszHoParams& p, db::PrivateTable& tmpLetszHo);

}  // namespace gabrolix::analysis
