#pragma once
// What a statement and a transaction need of the database they run on: its SQLite
// connection, its cache of prepared statements, the wait for other workstations'
// locks, the write locks of the files a transaction writes, and the words for a
// failure. The Database (db/Database.h) is one; a statement needs no more of it.

#include <QString>
#include <cstdlib>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gabrolix::db {

class Connection {
public:
    sqlite3* handle() const { return m_db; }
    // Runs `attempt` (an SQLite call that has done nothing when it fails for a lock) again
    // until it gets past the lock or the connection's lock wait has passed; its last result.
    virtual int withLockWait(const std::function<int()>& attempt) = 0;

protected:
    Connection() = default;
    ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* m_db = nullptr;

private:
    friend class Statement;
    friend class Transaction;
    // A prepared statement of `sql`, cached under *key; given back by release.
    virtual sqlite3_stmt* acquire(const QString& sql, QString* key) = 0;
    virtual void release(const QString& key, sqlite3_stmt* stmt) = 0;
    // Throws the failure `rc` that `statement` met.
    [[noreturn]] void raiseFor(int rc, sqlite3_stmt* statement) const
    {
        fail(rc, statement);
        std::abort();  // fail() always throws; a call through the table does not say so
    }
    [[noreturn]] virtual void fail(int rc, sqlite3_stmt* statement) const = 0;
    // A transaction (or a savepoint inside one) that writes `files` (as Transaction takes
    // them) begins, its write locks taken: its level, 1 for the outermost. Throws DbError.
    virtual int beginTransaction(const std::vector<int>& files) = 0;
    // The transaction of `level` ends: committed (throws DbError when that fails) or rolled back.
    virtual void commitTransaction(int level) = 0;
    virtual void rollbackTransaction(int level) = 0;
};

}  // namespace gabrolix::db
