#pragma once
// One database: the alias root directory with its own SQLite file (login,
// raktarak) and a file in every Raktar_<n> directory with that store room's
// tables, attached on demand. Table references name the directory as the
// program does: "Raktar_2\Etlap.DB"; an unqualified store-room table means the
// default store room.

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RoomTable.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gabrolix::db {

// A table reference resolved to its SQLite schema and the registry's declaration.
struct TableRef {
    QString schemaName;  // "main" for the root, "r<n>" for store room n
    QString table;       // logical name as declared ("Anyag")
    int storeRoom = 0;   // 0 for the root
    const TableDef* def = nullptr;  // the declaration (or a run-time one of a re-created table)
    QString sql() const { return schemaName + ".\"" + table + '"'; }
};

// A structure version as a number: "1.24" is 124.
constexpr int StructureNumber(const char* version)
{
    int major = 0, minor = 0;
    while (*version && *version != '.')
        major = major * 10 + (*version++ - '0');
    if (*version == '.')
        ++version;
    while (*version)
        minor = minor * 10 + (*version++ - '0');
    return major * 100 + minor;
}

class Database final : public Connection {
public:
    static constexpr const char* kFileName = kDatabaseFileName;
    static constexpr int kMaxStoreRooms = kStoreRoomLimit;
    // The structure of the database's files, recorded inside each of them (kStructure).
    // Raised with every table or column the registry gains: an older program takes a table
    // it does not know for one of the kitchen's own unless the file says it is of a later one.
    static constexpr const char* kStructureVersion = "1.25";
    // The same as a number, kept in every file this program makes or upgrades (the upper
    // half of SQLite's user version, the lower half holding marks of its own): the root or
    // a store room of a later structure is refused, saying a newer program upgraded it.
    static constexpr int kStructure = StructureNumber(kStructureVersion);
    static_assert(kStructure < (1 << 15), "the upper half of a 32-bit user version");
    // What db_version.txt says in every store room this program makes, whatever its
    // structure: the version the start's check needs. Nothing rewrites the file after the
    // store room is made (it comes with the database and with its archives), so it cannot
    // follow the structure; the file's own record is the one that decides.
    static constexpr const char* kDatabaseVersion = "1.23";

    // Locks of other workstations. The start of a transaction, its commit and a
    // statement outside any transaction wait for a lock in slices of kLockSliceMs;
    // between slices the lock-wait hook is told how long they have waited, and
    // after lockWaitLimit() they give up with DatabaseLocked, having written nothing.
    // A statement inside a transaction (a file its start did not lock) waits
    // kBusyTimeoutMs at most, without the hook.
    static constexpr int kLockWaitMs = 60000;
    static constexpr int kLockSliceMs = 250;
    static constexpr int kBusyTimeoutMs = 8000;
    // waitedMs >= 0 while waiting (called once per slice), -1 once the wait is over.
    // The db layer has no widgets: the shell sets a hook that shows its progress box.
    using LockWaitHook = std::function<void(int waitedMs)>;
    static void setLockWaitHook(LockWaitHook hook);
    // Asked before every commit that writes (a transaction's, or a statement's of its
    // own) with the files it writes, named relative to the root directory
    // ("gabrolix.sqlite", "Raktar_1/gabrolix.sqlite"). A text it returns refuses the
    // commit, which is rolled back, with that text. The administration tools set it.
    using CommitGuard = std::function<QString(const QString& rootDir, const QStringList& files)>;
    static void setCommitGuard(CommitGuard guard);
    int lockWaitLimit() const { return m_lockWaitMs; }
    void setLockWaitLimit(int ms) { m_lockWaitMs = ms; }

    // No file below the directory is opened through a link, neither the root's nor a
    // store room's, nor their folders: such a link is refused naming it. The path of
    // `rootDir` itself is followed once, as the system follows it (a mount point's, a
    // share's, the directory itself a link), but with OpenNoLink: then a link anywhere
    // in it is refused too (`rootDir` made by NoLinkName, db/NoFollow.h). OpenNoLink is
    // for a copy (a restore's staged one): a damaged file is named without the restore
    // as its remedy.
    enum class Mode { OpenExisting, Create, OpenNoLink };

    // Opens the database of the alias root directory `rootDir`; another file of
    // that directory by `fileName` (a copy, a result table saved by the console).
    explicit Database(const QString& rootDir, Mode mode = Mode::OpenExisting, const QString& fileName = QString());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // As given: what messages name.
    const QString& rootDir() const { return m_rootDir; }
    QString storeRoomDir(int n) const;
    // Whether something stands at the store room's database file: a link there or on
    // the way to it counts, to be refused when the store room is attached.
    bool storeRoomExists(int n) const;

    // The store room that unqualified store-room table names refer to (0: none).
    // Attaches it now: a file cannot be attached inside a transaction.
    void setDefaultStoreRoom(int n);
    int defaultStoreRoom() const { return m_defaultStoreRoom; }

    // Resolves "Anyag", "Anyag.DB", "Raktar_2\Anyag.DB" or "login.DB"; attaches the
    // store room's file when needed. Throws TableNotFound.
    TableRef resolve(const QString& tableName);
    // Replaces every double-quoted table path in SQL text with its resolved name.
    QString rewriteSql(const QString& sql);

    // Runs one statement with named parameters; the number of rows changed.
    int exec(const QString& sql, const Params& params = {});
    // The first column of the first row, or null.
    QVariant scalar(const QString& sql, const Params& params = {});
    qint64 lastInsertRowId() const;

    bool inTransaction() const { return m_txDepth > 0; }
    // The files a transaction writing `tableName` must lock, for Transaction(db, files):
    // its store room's, the root's, or none for a connection-private table.
    std::vector<int> writeFiles(const QString& tableName);

    // The tables of its files, made and checked against the registry (DatabaseSchema.cpp;
    // the upgrades in Indexes.cpp).

    // Creates the root tables (login, raktarak).
    void createRootTables();
    // Creates one table with its indexes in a schema ("main", "r1").
    void createTable(const QString& schemaName, const TableDef& def);
    // The tables of a schema's file, by name.
    QStringList tableNames(const QString& schemaName);
    // A table as its file has it: the fields by their declared types, the primary key and
    // the indexes, named as the registry names them (without the table's prefix).
    std::shared_ptr<TableDef> describeTable(const QString& schemaName, const QString& table);
    // Creates Raktar_<n> with every store-room table, its indexes and fixed rows, and
    // db_version.txt saying kDatabaseVersion.
    void createStoreRoom(int n);
    // Drops a table and creates it again with the given fields (work tables with run-time columns).
    void recreateTable(const QString& tableName, const std::vector<FieldDef>& fields,
                       const QStringList& primaryKey = {});
    // Differences between a directory's file and the registry; empty when they agree.
    // With `newer`, what only a newer program explains (a table, a column or a field
    // type this one does not know) goes there instead of into the result; with
    // `otherTables` too, the tables go there instead (a newer program's, or ones the
    // Superuser made in the console).
    QStringList checkStructure(int storeRoom, QStringList* newer = nullptr, QStringList* otherTables = nullptr);
    // The same for this directory's own file checked as the root or as a store
    // room (a copy of a store room's file opened on its own).
    QStringList checkFileAs(TableLocation location, QStringList* newer = nullptr, QStringList* otherTables = nullptr);
    // This directory's own file, a store room's opened on its own, given the columns
    // and indexes a store room's file gets when it is attached. Throws DbError.
    void upgradeFileAsStoreRoom();
    // The same for store room n's file as attached, waiting for other workstations as
    // any write does: for a screen that needs what the upgrade at attaching could not
    // add while another workstation held the file. Throws DbError.
    void upgradeStoreRoomNow(int storeRoom);

    // For the layer's own classes, besides handle() (db/Connection.h).
    // Throws the failure `rc` of the last call; a damaged file named as the file of
    // `statement` (the one that failed) or `relative` (below the root) when given.
    [[noreturn]] void raise(int rc, sqlite3_stmt* statement = nullptr, const QString& relative = QString()) const;
    // Runs `attempt` (an SQLite call that has done nothing when it fails for a lock)
    // again until it gets past the lock or lockWaitLimit() has passed; its last result.
    int withLockWait(const std::function<int()>& attempt) override;
    void attach(int storeRoom);
    const TableDef* runtimeDef(const QString& schemaName, const QString& table) const;

private:
    sqlite3_stmt* acquire(const QString& sql, QString* key) override;
    void release(const QString& key, sqlite3_stmt* stmt) override;
    [[noreturn]] void fail(int rc, sqlite3_stmt* statement) const override;
    int beginTransaction(const std::vector<int>& files) override;
    void commitTransaction(int level) override;
    void rollbackTransaction(int level) override;
    void clearStatementCache();
    // The columns of a table in its file; columns of a type the layer does not know
    // are read as numbers and listed in *unknown as (name, declared type).
    std::vector<FieldDef> liveFields(const QString& schemaName, const QString& table,
                                     std::vector<std::pair<QString, QString>>* unknown = nullptr);
    // The structure a schema's file was made or last upgraded with (0: none recorded);
    // throws DbError when the file cannot be read.
    int structureOf(const QString& schemaName);
    // Throws NewerStructure when the schema's file (the root, or store room n) is of a later
    // structure than this program's; a file that cannot be read is left to its first use.
    void refuseNewerStructure(const QString& schemaName, int storeRoom);
    // Records this program's structure in the schema's file, inside the caller's transaction.
    void recordStructure(const QString& schemaName);
    // Gives an attached store room's file what upgradeStoreRoomFile() adds, waiting
    // for no other workstation and failing silently: the next start tries again.
    void upgradeStoreRoom(int storeRoom);
    // Gives the store room's file of a schema ("r1", or "main" for a file opened on
    // its own) the columns and indexes the registry declares and it lacks, and records
    // this program's structure in it; a file of a later one is refused (NewerStructure).
    void upgradeStoreRoomFile(const QString& schemaName);
    // Records this program's structure in the root's file opened when it records an
    // earlier one and has the root's tables as declared (nothing has been added to them
    // since); waits for no other workstation and fails silently, as above.
    void upgradeRootFile();
    void insertFixedRows(const QString& schemaName);
    QStringList checkSchema(const QString& schemaName, const std::vector<TableDef>& tables, QStringList* newer,
                            QStringList* otherTables);
    // The schemas of the files a transaction writes, root first, then by store room.
    QStringList writeTargets(const std::vector<int>& files);
    // BEGIN and the write lock of every schema; on failure nothing is held.
    int beginWriting(const QStringList& schemas, QString* error);
    int lockForWriting(const QString& schema, QString* error);
    [[noreturn]] void raiseMessage(int rc, int ext, const QString& msg, const QStringList& damaged = {}) const;
    // Files found damaged, named, and for the program's own files the restore that puts them right.
    QString damagedText(const QString& msg, const QStringList& files) const;
    // The text of the failure `rc` of opening the main file.
    QString openFailure(int rc) const;
    // The files a statement reads or writes, as messages name them.
    QStringList filesOf(sqlite3_stmt* statement) const;
    // `relative` (below the root) as messages name it: the first link on the way to
    // it when there is one, else itself.
    QString shownPath(const QString& relative) const;
    static int busyHandler(void* self, int count);
    static int commitHook(void* self);

    QString m_rootDir;
    QString m_realRoot;  // m_rootDir's path with its links followed: what SQLite opens below
    QString m_fileName;  // of the main file, in m_rootDir
    bool m_copy = false;  // opened as a copy (OpenNoLink)
    int m_defaultStoreRoom = 0;
    int m_txDepth = 0;
    QStringList m_locked;  // schemas the open transaction holds the write lock of
    int m_lockWaitMs = kLockWaitMs;
    bool m_inLockWait = false;  // the busy handler waits one slice only
    QString m_commitRefusal;    // why the commit guard refused the last commit
    QElapsedTimer m_busyTimer;
    std::vector<int> m_attached;  // store rooms, least recently used first
    std::vector<int> m_indexesChecked;  // store rooms whose indexes were compared with the registry
    QHash<QString, std::vector<sqlite3_stmt*>> m_cache;
    // Declarations of tables re-created with run-time fields, by "schema.table" in lower case.
    QHash<QString, std::shared_ptr<TableDef>> m_runtimeDefs;
};

// SQLite's plan of a statement, one line a step (the detail column of EXPLAIN
// QUERY PLAN): what tests and benchmarks assert an index on.
QStringList QueryPlan(Database& db, const QString& sql, const Params& params = {});

// Lets SQLite's sorter sort a large GROUP BY's runs on `n` worker threads while it
// lives, beside the thread stepping the statement; the connection's setting before
// comes back when it goes (every other statement keeps sorting on its own thread).
// Only for sorts by plain text and numbers: the helpers would call the Hungarian
// collations from threads of their own.
class SorterThreads {
public:
    SorterThreads(Database& db, int n);
    ~SorterThreads();
    SorterThreads(const SorterThreads&) = delete;
    SorterThreads& operator=(const SorterThreads&) = delete;

private:
    Database& m_db;
    int m_before;
};

// How names compare in orders: a Hungarian collation (HU, or HUCI without regard
// to case) for natural-language text, plain text for codes.
bool IsNameField(const FieldDef& field);
// Folds text for case-insensitive matching; knows accented capitals ("ÁRPA" -> "árpa").
QString FoldCase(const QString& text);
// The collations (HU, HUCI) and functions (HU_FOLD, HALF_EVEN) the program's SQL and its
// indexes name, on a connection opened by other means than a Database.
void AddProgramSql(sqlite3* db);

}  // namespace gabrolix::db
