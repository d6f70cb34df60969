#pragma once
// Statements and transactions on a database's connection (db/Connection.h).

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace gabrolix::db {

using Params = std::vector<std::pair<QString, QVariant>>;

class Connection;

// A prepared statement borrowed from the database's cache; reset when it goes away.
class Statement {
public:
    Statement(Connection& db, const QString& sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    Statement& bind(const QString& name, const QVariant& value);  // ":name" or "name"
    Statement& bind(int index, const QVariant& value);            // 1-based
    Statement& bindAll(const Params& params);
    // Steps once; true while a row is there.
    bool step();
    // Runs to the end; the number of rows changed.
    int exec();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    // The column's text as stored (UTF-8), valid until the next step.
    QByteArrayView utf8(int column) const;
    bool isNull(int column) const;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    Connection* m_db;
    QString m_key;
    sqlite3_stmt* m_stmt;
    bool m_started = false;  // stepped since the last reset
};

// A transaction for an operation that writes several rows, or a savepoint when
// one is already open. Rolled back unless committed. It takes the write locks of
// the files it is to write before it reads anything, and of those only: a writer
// in one store room never waits for one in another, and a change of one file
// commits without a super-journal (BEGIN IMMEDIATE would lock every attached file).
// A file written without having been named is locked when first written.
class Transaction {
public:
    static constexpr int kRoot = -1;  // the alias root's file (login, raktarak)

    // Writes the default store room's file (the root's when no store room is set).
    explicit Transaction(Connection& db);
    // Writes these files: store rooms by number (0: the default one) and kRoot.
    Transaction(Connection& db, const std::vector<int>& files);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Connection& m_db;
    int m_level;
    bool m_open = true;
};

}  // namespace gabrolix::db
