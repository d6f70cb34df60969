#pragma once
// Errors of the database layer. Every failure surfaces as one of these;
// the message is readable Hungarian text for the message dialog.

#include <QString>
#include <stdexcept>

namespace gabrolix::db {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A duplicate primary key or unique index value.
class KeyViolation : public DbError {
public:
    using DbError::DbError;
};

class TableNotFound : public DbError {
public:
    TableNotFound(const QString& table, const QString& message) : DbError(message), m_table(table) {}
    const QString& table() const { return m_table; }

private:
    QString m_table;
};

// The database stayed locked by another user beyond the busy timeout.
class DatabaseLocked : public DbError {
public:
    using DbError::DbError;
};

// A value that does not fit its field: too long, wrong type, unknown field.
class FieldError : public DbError {
public:
    FieldError(const QString& field, const QString& message) : DbError(message), m_field(field) {}
    const QString& field() const { return m_field; }

private:
    QString m_field;
};

class InvalidFilter : public DbError {
public:
    InvalidFilter(const QString& expression, const QString& message) : DbError(message), m_expression(expression) {}
    const QString& expression() const { return m_expression; }

private:
    QString m_expression;
};

}  // namespace gabrolix::db
