#pragma once
// Rows kept as SQLite stored them: a cell becomes a Qt value only when it is
// read, so reading a page of rows costs what the page's bytes cost, not a
// QString and a QVariant per field. The datasets keep their rows here.

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Value.h"

#include <QHash>
#include <QVariant>
#include <cstring>
#include <vector>

struct sqlite3_stmt;

namespace gabrolix::db {

// The fields of a statement's columns from `first` on, typed by their declared
// types; `typed` tells which types are known.
std::vector<FieldDef> DeclaredFields(sqlite3_stmt* st, int first, std::vector<char>& typed);
// An expression column gets the type of its first value that is not blank.
void InferType(FieldDef& field, char& typed, const RawValue& v);
// Sets a named parameter (":name" or "name"), replacing its earlier value.
void SetNamedParam(Params& params, const QString& name, const QVariant& value);

class RowStore {
public:
    explicit RowStore(int columns = 0) : m_columns(columns) {}
    RowStore(const RowStore&) = default;
    RowStore& operator=(const RowStore&) = default;
    ~RowStore();

    // Empties the store for rows of `columns` cells.
    void reset(int columns);
    int columns() const { return m_columns; }
    int rows() const { return m_columns > 0 ? int(m_cells.size() / size_t(m_columns)) : 0; }
    size_t bytes() const { return m_data.size(); }
    void reserve(int rows, size_t bytes);

    // Appends the statement's current row from column `first` on; its index.
    int append(sqlite3_stmt* stmt, int first = 0);

    RawValue raw(int row, int column) const
    {
        RawValue v;
        raw(row, column, v);
        return v;
    }
    // Fills `out` in place: the readers of every field of a row call it per field.
    void raw(int row, int column, RawValue& out) const
    {
        const Cell& cell = m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
        out = RawValue{};
        out.storage = cell.storage;
        switch (cell.storage) {
        case 1:  // SQLITE_INTEGER
            out.integer = cell.bits;
            break;
        case 2:  // SQLITE_FLOAT
            std::memcpy(&out.real, &cell.bits, sizeof out.real);
            break;
        case 3:  // SQLITE_TEXT
        case 4:  // SQLITE_BLOB
            out.data = m_data.data() + cell.bits;
            out.bytes = cell.bytes;
            break;
        default:
            break;
        }
    }
    QVariant value(int row, int column, FieldType type) const { return RawToVariant(raw(row, column), type); }

private:
    struct Cell {
        qint64 bits = 0;  // the integer, the real's bits, or the offset of text and bytes
        int storage = 5;
        int bytes = 0;
    };
    // The buffers of a store gone stay for the next store of the same thread
    // (up to a table's row cache): a screen or an export opening table after
    // table then fills memory already in use instead of fresh pages.
    struct Spare;
    static Spare* spare();

    int m_columns = 0;
    std::vector<Cell> m_cells;
    std::vector<char> m_data;
};

// The rows of a dataset read by their ids a page at a time, through one
// statement shape whose last `kPageRows` parameters take the ids. Rows read
// stay until the cache is full; a row gone meanwhile reads as blank.
class RowPages {
public:
    static constexpr int kPageRows = 128;
    static constexpr int kMaxCachedRows = 2048;

    // The marks of one page of ids: "?,?,...".
    static QString Marks();
    // `sql` ends with the id marks; its row has `columns` columns from `first` on,
    // and the row's id in column `key`.
    void setSql(const QString& sql, int columns, int key = 0, int first = 1);
    const QString& sql() const { return m_sql; }
    void clear();
    void forget(qint64 id)
    {
        m_slot.remove(id);
        m_lastId = -1;
    }
    bool contains(qint64 id) const { return m_slot.contains(id); }

    // The slot of `ids[position]`, its page read first when needed; -1 when it is gone.
    int slotOf(Database& db, const std::vector<qint64>& ids, int position, const Params& params = {})
    {
        return ids[size_t(position)] == m_lastId ? m_lastSlot : findSlot(db, ids, position, params);
    }
    QVariant value(int slot, int column, FieldType type) const { return m_store.value(slot, column, type); }
    RawValue raw(int slot, int column) const { return m_store.raw(slot, column); }
    void raw(int slot, int column, RawValue& out) const { m_store.raw(slot, column, out); }
    // Rows read from the database since the statement was set (the ids not counted).
    qint64 rowsRead() const { return m_rowsRead; }

private:
    int findSlot(Database& db, const std::vector<qint64>& ids, int position, const Params& params);

    QString m_sql;
    int m_key = 0, m_first = 1;
    RowStore m_store;
    QHash<qint64, int> m_slot;
    // The row read last: a screen reading one row's fields asks for it once per field.
    qint64 m_lastId = -1;
    int m_lastSlot = -1;
    qint64 m_rowsRead = 0;
    size_t m_bytesPerRow = 0;  // of text and bytes, the most a fill took
};

}  // namespace gabrolix::db
