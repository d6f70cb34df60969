#pragma once
// Runs that fail as a run meets a broken or unreadable file: while a FailingReads
// lives, every statement of the connection that reads a table of store room 1 is
// refused by SQLite with an error. LockedByAnother takes the store room's file from
// a second connection, as another workstation in the middle of a commit.

#include "db/Database.h"

#include <QString>
#include <cstring>
#include <sqlite3.h>

namespace gabrolix::testing {

class FailingReads {
public:
    explicit FailingReads(db::Database& db) : m_db(db)
    {
        // Statements prepared before are prepared again, and refused then.
        sqlite3_set_authorizer(m_db.handle(), &Deny, nullptr);
    }
    ~FailingReads() { sqlite3_set_authorizer(m_db.handle(), nullptr, nullptr); }
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

private:
    static int Deny(void*, int action, const char*, const char*, const char* schema, const char*)
    {
        return action == SQLITE_READ && schema && std::strcmp(schema, "r1") == 0 ? SQLITE_DENY : SQLITE_OK;
    }
    db::Database& m_db;
};

class LockedByAnother {
public:
    explicit LockedByAnother(const QString& rootDir) : m_db(rootDir)
    {
        m_db.resolve(QStringLiteral("Raktar_1\\Raktar.DB"));
        m_locked = sqlite3_exec(m_db.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockedByAnother() { sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr); }
    LockedByAnother(const LockedByAnother&) = delete;
    LockedByAnother& operator=(const LockedByAnother&) = delete;
    bool locked() const { return m_locked; }

private:
    db::Database m_db;
    bool m_locked = false;
};

}  // namespace gabrolix::testing
