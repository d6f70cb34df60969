#pragma once
// The SQL console of the table editor: the user's statements in the program's
// own dialect ("Raktar_1\Anyag.DB" names a store room's table) on a connection
// of its own to the alias, so that nothing typed there can leave the program's
// connection in a transaction or with files attached. An authorizer keeps the
// statements inside the database folder: no ATTACH (nor VACUUM INTO) of a file
// outside it, at a name the program keeps there, or that is one of the program's
// database files or journals under another name (a hard link), no extensions, no pragma but
// those that read, no detaching the store rooms; and no transaction statement,
// so that every statement ends holding no lock another workstation waits for.
// The last query's rows can be saved as SQLresult.db.

#include "db/DataSet.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace gabrolix::admin {

class SqlConsole {
public:
    // The alias root and the store room unqualified table names mean.
    SqlConsole(const QString& dbPath, int storeRoom);
    ~SqlConsole();
    Q_DISABLE_COPY(SqlConsole)

    // Runs a statement and keeps its rows; throws db::DbError (a refusal as Error).
    db::Query& RunQuery(const QString& sql);
    // Runs a statement that returns no rows; the number of rows changed.
    int Exec(const QString& sql);
    // Whether the statement gives rows (a SELECT, a reading PRAGMA, a RETURNING); runs nothing.
    bool ReturnsRows(const QString& sql);
    // The last query's result, while it is open.
    db::Query* Result() { return m_query && m_query->Active() ? m_query.get() : nullptr; }
    void CloseResult();

    // Writes the open result's structure and rows as the table "SQLresult" of a new
    // file (replacing the file); false (nothing written) without an open, non-empty result.
    bool SaveResult(const QString& filePath);

    db::Database& database() { return *m_db; }

    // The statement templates of the template list (0 "<egyéni>" empties the memo).
    static QStringList Template(int index);

    // For the authorizer.
    int authorize(int action, const char* a1, const char* a2);

private:
    // Resolves the table paths with the layer's own attaches allowed, then the statement strictly.
    QString prepareText(const QString& sql);
    [[noreturn]] void rethrow(const std::exception& e);

    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Query> m_query;
    QString m_root;       // the database folder, canonical
    QString m_given;      // the same as the console was given it (through a link, say)
    bool m_layer = false; // the layer itself is attaching a store room
    QString m_refusal;    // why the last statement was refused
};

}  // namespace gabrolix::admin
