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

// One kind of DbError, told apart by its type; `subject` names what it is about
// (the table, the field, the filter expression) where the kind has one.
template <class Kind>
class DbErrorOf : public DbError {
public:
    using DbError::DbError;
    DbErrorOf(const QString& subject, const QString& message) : DbError(message), m_subject(subject) {}
    const QString& subject() const { return m_subject; }

private:
    QString m_subject;
};

// A duplicate primary key or unique index value.
using KeyViolation = DbErrorOf<struct KeyViolationKind>;
using TableNotFound = DbErrorOf<struct TableNotFoundKind>;
// The database stayed locked by another user beyond the busy timeout.
using DatabaseLocked = DbErrorOf<struct DatabaseLockedKind>;
// SQLite cannot read the file as a database: cut short, overwritten, or none at all.
using DatabaseDamaged = DbErrorOf<struct DatabaseDamagedKind>;
// A value that does not fit its field: too long, wrong type, unknown field.
using FieldError = DbErrorOf<struct FieldErrorKind>;
using InvalidFilter = DbErrorOf<struct InvalidFilterKind>;
// A file of a later structure than this program's (a newer program upgraded it); the
// subject names both structures.
using NewerStructure = DbErrorOf<struct NewerStructureKind>;

}  // namespace gabrolix::db
