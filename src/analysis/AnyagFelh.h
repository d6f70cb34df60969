#pragma once
// The actual material usage: the stock ledger of a period summed per material
// (receipts, issues, their balances and the average price of the balance, into
// TmpAnyagFelhReszl.db) or per movement type and direction (TmpAnyagFelh.db), under
// one filter: a ledger number, material, movement-type and partner ranges, an
// optional food group and VAT code. The work tables are private to the connection.

#include "analysis/Frame.h"

#include <optional>

namespace gabrolix::db {
class PrivateTable;
}

namespace gabrolix::analysis {

struct AnyagFelhParams {
    int storeRoom = 0;
    Period period;
    QString fokszam;
    QString anyagtol, anyagig;      // material numbers, compared as text
    MozgnemRange mozgnem;
    QString partnertol, partnerig;  // partner identifiers, compared as text
    std::optional<QString> csoport;  // only this food group
    std::optional<QString> afakod;   // only ledger rows of this VAT code
};

// The receipt and issue totals of a run; the balance is their difference.
struct AnyagFelhOsszesen {
    double be = 0, ki = 0;
};
// "Összesítés: BE: 1 234,50 Ft  KI: ...  Egyenleg: ...".
QString OsszesitesText(const AnyagFelhOsszesen& t);

// The ledger rows of one direction ("BE", "KI") summed per material.
Stmt AnyagFelhReszlSql(const AnyagFelhParams& p, const QString& bk);
// Refills TmpAnyagFelhReszl.db: receipts per material first, materials with issues
// only after them.
AnyagFelhOsszesen RunAnyagFelhReszl(db::Database& db, const AnyagFelhParams& p, db::PrivateTable& tmp);

// The ledger rows summed per movement type, its name and direction; the statement's
// text has one element a line (the layout of Debug.sql.txt).
Stmt AnyagFelhSql(const AnyagFelhParams& p);
// The name of the file the run leaves its query in.
inline const QString kDebugSqlFile = QStringLiteral("Debug.sql.txt");
// Refills TmpAnyagFelh.db: a row per movement type and direction, a direction other
// than "BE" counting as an issue. Once the query runs, its text goes into `debugDir`'s
// Debug.sql.txt; a file that cannot be written is no failure of the run.
AnyagFelhOsszesen RunAnyagFelh(db::Database& db, const AnyagFelhParams& p, db::PrivateTable& tmp,
                               const QString& debugDir);
// Writes the text of `stmt` as Debug.sql.txt wants it: its lines ended by CR LF, in
// Windows-1250. False when the file cannot be written.
bool WriteDebugSql(const QString& path, const Stmt& stmt);

}  // namespace gabrolix::analysis
