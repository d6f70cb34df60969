/*
 * Statement runs one prepared statement that it borrows from a Connection through acquire() and
 * gives back under the same key through release() when destroyed. Callers bind values, step
 * through the rows and read the columns. Transaction takes a level from the Connection's
 * beginTransaction() and ends it with commitTransaction() or rollbackTransaction(), rolling back
 * on destruction if it was never committed.
 */
#include "db/Statement.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/LockWait.h"
#include "db/OpenGate.h"
#include "db/Value.h"

#include <sqlite3.h>

namespace gabrolix::db {

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection& db, const QString& sql) : m_db(&db), m_stmt(db.acquire(sql, &m_key)) {}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_key(std::move(other.m_key)), m_stmt(other.m_stmt), m_started(other.m_started)
{
    // The moved-from object gives up the statement, so only one destructor releases it.
    other.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (m_stmt)
        m_db->release(m_key, m_stmt);
}

Statement& Statement::bind(int index, const QVariant& value)
{
    BindValue(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(const QString& name, const QVariant& value)
{
    QByteArray key = name.toUtf8();
    // A bare name gets ':' in front, so bind("id", v) looks up ":id"; index 0 means the statement
    // has no such parameter.
    if (!key.startsWith(':') && !key.startsWith('@') && !key.startsWith('$'))
        key.prepend(':');
    const int index = sqlite3_bind_parameter_index(m_stmt, key.constData());
    if (index == 0)
        throw DbError(QStringLiteral("Ismeretlen SQL paraméter: %1").arg(name));
    BindValue(m_stmt, index, value);
    return *this;
}

Statement& Statement::bindAll(const Params& params)
{
    for (const auto& [name, value] : params)
        bind(name, value);
    return *this;
}

bool Statement::step()
{
    int rc;
    // Only a first step outside a transaction waits and retries; once rows have come, a retry
    // would start the results over.
    if (!m_started && sqlite3_get_autocommit(m_db->handle())) {
        // Outside a transaction a statement that met a lock has done nothing: it may wait and run again.
        rc = m_db->withLockWait([this] {
            ForgetGateRefusal();
            const int r = sqlite3_step(m_stmt);
            // Reset after a busy result, so the retried step runs the statement from its start.
            if (IsBusy(r))
                sqlite3_reset(m_stmt);
            return r;
        });
    } else {
        ForgetGateRefusal();
        rc = sqlite3_step(m_stmt);
    }
    // Stays true only while rows keep coming: DONE or an error lets the next step wait again.
    m_started = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_db->raiseFor(rc, m_stmt);
}

int Statement::exec()
{
    // changes() keeps the count of the last INSERT, UPDATE or DELETE: a statement that
    // changed no rows (a DETACH, a CREATE, an UPDATE of none) gives none of its own.
    const sqlite3_int64 before = sqlite3_total_changes64(m_db->handle());
    while (step()) {
    }
    // For example, a DETACH after an UPDATE of 3 rows gives 0, not the UPDATE's 3.
    return sqlite3_total_changes64(m_db->handle()) == before ? 0 : sqlite3_changes(m_db->handle());
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    m_started = false;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    const char* name = sqlite3_column_name(m_stmt, column);
    return QString::fromUtf8(name ? name : "");
}

QVariant Statement::value(int column) const
{
    return ColumnValue(m_stmt, column);
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // A NULL column gives an empty view; the length is asked after the text, so it counts the
    // UTF-8 form.
    return QByteArrayView(text, text ? sqlite3_column_bytes(m_stmt, column) : 0);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& db) : Transaction(db, std::vector<int>{0}) {}

Transaction::Transaction(Connection& db, const std::vector<int>& files)
    : m_db(db), m_level(db.beginTransaction(files))
{
}

void Transaction::commit()
{
    if (!m_open)
        return;
    // m_open is cleared only after a successful commit, so a commit that throws is still rolled
    // back by the destructor.
    m_db.commitTransaction(m_level);
    m_open = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    // Cleared first: if the rollback throws, the destructor does not try it again.
    m_open = false;
    m_db.rollbackTransaction(m_level);
}

Transaction::~Transaction()
{
    rollback();
}

}  // namespace gabrolix::db
