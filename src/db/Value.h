#pragma once
// How field values travel between the program and SQLite.

#include "db/Schema.h"

#include <QVariant>

struct sqlite3_stmt;

namespace gabrolix::db {

// The declared SQL type of a field; it keeps the field's type readable from the file
// (the structure check) while giving SQLite the right affinity.
QString SqlTypeName(const FieldDef& field);
// The constraint that keeps an Alpha field within its size; empty for other types.
QString LengthCheckSql(const FieldDef& field);
// The field type a declared SQL type stands for; Number for anything unknown.
FieldType FieldTypeFromSql(const QString& declaredType, bool* known = nullptr);

// The length in a declared type's parentheses ("TEXT(20)", "varchar ( 20 )"); -1 when it
// has none that reads as a length.
int SqlTypeLength(const QString& declaredType);
// A field of a declared SQL type. A text type with no length holds text of any length: Memo.
FieldDef FieldOfSqlType(const QString& name, const QString& declaredType, bool* known);

// A result column as a field: its name, and the type (and Alpha width) of its
// declared SQL type; Number with `known` false for an expression column.
FieldDef DeclaredField(sqlite3_stmt* stmt, int column, bool* known);

// Binds a value: null, text, numbers, Boolean, QDate ("YYYY-MM-DD"), QDateTime, QTime, bytes.
void BindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
// A stored value as SQLite hands it over, before it becomes a Qt value. Text and
// bytes are borrowed from the statement's row or from a row store.
struct RawValue {
    int storage = 5;  // SQLITE_INTEGER, _FLOAT, _TEXT, _BLOB or _NULL
    qint64 integer = 0;
    double real = 0;
    const char* data = nullptr;
    int bytes = 0;
};
RawValue ColumnRaw(sqlite3_stmt* stmt, int column);
// Converts a stored value by the field's type: dates, times and logical values.
QVariant RawToVariant(const RawValue& raw, FieldType type);
// What the typed readers below (VariantToString and the rest) give for
// RawToVariant(raw, type), without making the QVariant where the cell is the
// usual one: a text field's text, a number, an ISO date.
QString RawToString(const RawValue& raw, FieldType type);
double RawToDouble(const RawValue& raw, FieldType type);
qint64 RawToInteger(const RawValue& raw, FieldType type);
QDate RawToDate(const RawValue& raw, FieldType type);

// Reads a column, converting dates, times and logical values by the declared type.
QVariant ColumnValue(sqlite3_stmt* stmt, int column);
QVariant ColumnValue(sqlite3_stmt* stmt, int column, FieldType type);

// Converts a value to what a field of that type stores; throws FieldError when it cannot.
// Empty text becomes null and trailing blanks are cut from Alpha values.
QVariant NormalizeForField(const FieldDef& field, const QVariant& value);

// Typed readers of a stored value; a null reads as 0, false, empty or an invalid date.
QString VariantToString(const QVariant& v, FieldType type);
double VariantToDouble(const QVariant& v);
qint64 VariantToInt(const QVariant& v);
bool VariantToBool(const QVariant& v);
QDate VariantToDate(const QVariant& v);
QDateTime VariantToDateTime(const QVariant& v);
// The plain-text form of exports: general number form, short date, "True"/"False".
QString VariantToPlainText(const QVariant& v, FieldType type);

}  // namespace gabrolix::db
