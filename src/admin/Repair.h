#pragma once
// The database repair and the physical closing of the active store room, and
// the table engine they share with the table editor. Packing means SQLite's
// own: a quick check of the table, its indexes rebuilt, and the file rebuilt
// without its free pages. Nothing here shows a window.

#include "db/Database.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace gabrolix::admin {

class TableEngine {
public:
    explicit TableEngine(db::Database& db) : m_db(db) {}

    // False when the table ("Raktar_1\Anyag.DB") does not exist in its file;
    // otherwise PackTable of it.
    bool PackTableByName(const QString& tableName, bool compact = true);
    // Whether the table ("Raktar_1\Anyag.DB") exists in its file.
    bool TableExists(const QString& tableName);
    // Checks the table and rebuilds its indexes; with `compact` its file is
    // rebuilt too. False when the check finds a fault or another workstation
    // holds the file; other database errors propagate.
    bool PackTable(const db::TableRef& table, bool compact = true);
    // Rebuilds the file of one schema ("main", "r1"); false while another workstation holds it.
    bool Compact(const QString& schemaName);
    // Runs one statement; the number of rows changed. Errors propagate.
    int ExecSQL(const QString& sql, const db::Params& params = {});

private:
    std::optional<db::TableRef> existing(const QString& tableName);
    db::Database& m_db;
};

// Called before each table with its file name (the screens show it and let their events run).
using TableProgress = std::function<void(const QString& fileName)>;

struct PackResult {
    bool ok = true;
    QString failedTable;  // the file name of the first table that could not be packed
};

// The repair: packs the 52 tables of the store room in their fixed order,
// stopping at the first failure; when all are packed, deletes the ledger rows
// that a posting left unfinished.
struct RepairResult : PackResult {
    int placeholderRows = 0;
};
RepairResult RepairStoreRoom(db::Database& db, int storeRoom, const TableProgress& beforeTable = {});

// The rights levels that have the "Egyebek" menu may close.
bool MayCloseFizikai(int securLevel);

enum class ClosingRefusal {
    None,
    Rights,           // the level has no "Egyebek"
    NoDate,
    NoClosedMonth,    // nothing is closed yet
    AfterClosedMonth, // the date lies after the last closed month's end
    InWorkYear,       // the date is not before January 1 of the active work year
};
// Checks the rights and the date against the store room's own closings and work year.
ClosingRefusal CheckFizikaiZaras(db::Database& db, int storeRoom, int securLevel, const QDate& datum);
// The message of a refusal (empty for None).
QString ClosingRefusalText(ClosingRefusal refusal, db::Database& db, int storeRoom);

struct ClosingResult : PackResult {
    ClosingRefusal refusal = ClosingRefusal::None;
    int deletedRows = 0;   // documents, menus, headcounts, ration issues
};
// The physical closing: the guard again, then in one transaction the rows dated
// on or before `datum` of the ledger, menus, headcounts and ration and à la
// carte issues, and the unfinished ledger rows; then every table is packed: each
// must exist, and the file is rebuilt once (which rebuilds every index with it).
ClosingResult FizikaiZaras(db::Database& db, int storeRoom, int securLevel, const QDate& datum,
                           const TableProgress& beforeTable = {});

// The stored-against-real stock check: each material's stock quantity in
// Anyag.DB against the book stock summed from the ledger up to its last row.
struct StockDifference {
    QString fokSzam, nyilvSzam, megnevezes;
    double stored = 0, real = 0;
};
std::vector<StockDifference> CheckStoredStock(db::Database& db, int storeRoom, int munkaEv);
// The report of the check for the message box.
QString StockCheckText(const std::vector<StockDifference>& differences);

}  // namespace gabrolix::admin
