#pragma once
// Pieces of SQL text the layer builds from the registry. Orders and indexes are
// built by the same functions, so that an order finds its index.

#include "db/Schema.h"

#include <QString>
#include <QStringList>

namespace gabrolix::db {

// "Name" with inner quotes doubled.
QString Quote(const QString& identifier);
// One ORDER BY / index column: the field with its collation and direction.
QString OrderTerm(const FieldDef& field, bool caseInsensitive, bool descending);
// The SQLite name of a secondary index: index names are per table in the registry,
// per file in SQLite.
QString IndexSqlName(const QString& table, const IndexDef& index);
// CREATE INDEX of a registry index in a schema ("r1"); its fields, then the covering columns.
QString CreateIndexSql(const QString& schemaName, const TableDef& def, const IndexDef& index);
class Database;
// The registry indexes of a table that the file lacks or has in another shape.
QStringList IndexProblems(Database& db, const QString& schemaName, const TableDef& def);

}  // namespace gabrolix::db
