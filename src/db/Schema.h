#pragma once
// The schema registry: every table of the database is declared here once.
// Creating a store room, the structure check, the repair and the table editor
// all read these declarations; nobody writes CREATE TABLE elsewhere.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace gabrolix::db {

enum class FieldType {
    Alpha,      // text of at most `size` characters
    Number,     // floating point
    Money,      // floating point kept at four decimals
    Short,      // small integer
    Long,       // integer
    AutoInc,    // integer assigned on insert, increasing, never reused
    Logical,    // 0/1
    Date,       // YYYY-MM-DD
    Time,       // hh:mm:ss
    Timestamp,  // YYYY-MM-DDThh:mm:ss
    Memo,       // text of any length
    Graphic,    // binary
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0;  // Alpha only: the width in characters
};

struct IndexDef {
    QString name;          // the name forms open the table with; empty for a plain field-list index
    QStringList fields;    // in order
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;  // ordered and matched without regard to case and accents
    // Carried after the fields, so that a query reading only these columns never
    // visits the table; not part of the order a dataset gets from the index.
    QStringList covering = {};
};

enum class TableLocation {
    Root,
    StoreRoom,
    // A work table no other workstation may see or disturb: each connection has its
    // own, in SQLite's temp schema, made when the connection opens. Named without a
    // store-room directory; it writes no database file, so it takes no file's lock.
    Connection,
};

struct TableDef {
    QString fileName;                // as the program names it, e.g. "Anyag.DB"
    TableLocation location = TableLocation::StoreRoom;
    std::vector<FieldDef> fields;    // in physical order
    QStringList primaryKey;          // empty: no key, rows keep insertion order
    std::vector<IndexDef> indexes;   // secondary indexes
    bool recreatedAtRunTime = false; // dropped and created again with run-time columns
    // Further Number columns "E"/"M" + a food-group code, added with the groups.
    bool foodGroupColumns = false;

    QString name() const;            // fileName without its extension
    const FieldDef* field(const QString& fieldName) const;  // case-insensitive
    const IndexDef* index(const QString& indexName) const;  // case-insensitive
};

// A row that comes with every new store room (or with the root database).
struct FixedRow {
    QString table;  // logical table name
    std::vector<std::pair<QString, QVariant>> values;
};

namespace schema {

// The store-room tables in their fixed order (the repair walks them in this order).
const std::vector<TableDef>& StoreRoomTables();
// The tables of the alias root: login and raktarak.
const std::vector<TableDef>& RootTables();
// The connection-private work tables.
const std::vector<TableDef>& ConnectionTables();
// Finds a table by any spelling of its name: "anyag", "Anyag.db", "Raktar_2\\Anyag.DB".
const TableDef* FindTable(const QString& name);
// The logical name of a file name: directory and extension removed.
QString LogicalName(const QString& fileName);
// The rows every new store room gets.
const std::vector<FixedRow>& StoreRoomFixedRows();
// Columns added to store-room tables after files were made without them, each the
// last of its table: (table, field). A file gets them when it is attached.
const std::vector<std::pair<QString, QString>>& AddedColumns();

}  // namespace schema
}  // namespace gabrolix::db
