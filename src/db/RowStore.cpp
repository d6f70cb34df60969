/*
 * Holds query rows as raw SQLite cells. Each Cell keeps an integer, a double's bits, or an offset
 * and length into one byte buffer for text and blobs, and raw() turns them back into values.
 * RowPages reads rows by id a page of kPageRows ids at a time, through a statement whose last
 * parameters take the ids. It appends them to its RowStore and maps each id to its row slot in a
 * hash. A thread-local spare keeps the largest emptied buffers of destroyed stores for the next
 * store's reserve().
 */
#include "db/RowStore.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace gabrolix::db {

std::vector<FieldDef> DeclaredFields(sqlite3_stmt* st, int first, std::vector<char>& typed)
{
    const int cols = sqlite3_column_count(st);
    std::vector<FieldDef> fields;
    // Sized to one entry per column from `first` on, so column c maps to typed[c - first]. When
    // `first` is past the column count, both results are empty.
    typed.assign(size_t(std::max(0, cols - first)), 0);
    for (int c = first; c < cols; ++c) {
        bool known = false;
        fields.push_back(DeclaredField(st, c, &known));
        typed[size_t(c - first)] = known ? 1 : 0;
    }
    return fields;
}

void InferType(FieldDef& field, char& typed, const RawValue& v)
{
    // A type once set, whether declared or inferred earlier, stays. NULL values leave it open, so
    // the first non-NULL value decides it: integer gives Long, float gives Number, blob gives
    // Graphic, text gives Memo.
    if (typed || v.storage == SQLITE_NULL)
        return;
    switch (v.storage) {
    case SQLITE_INTEGER: field.type = FieldType::Long; break;
    case SQLITE_FLOAT: field.type = FieldType::Number; break;
    case SQLITE_BLOB: field.type = FieldType::Graphic; break;
    default: field.type = FieldType::Memo; break;
    }
    typed = 1;
}

void SetNamedParam(Params& params, const QString& name, const QVariant& value)
{
    // Both spellings reduce to one key, so "qty" and ":qty" replace the same entry rather than
    // adding a second.
    const QString key = name.startsWith(u':') ? name : u':' + name;
    for (auto& p : params) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    params.emplace_back(key, value);
}

void RowStore::reset(int columns)
{
    m_columns = columns;
    m_cells.clear();
    m_data.clear();
}

struct RowStore::Spare {
    // The most kept: the row cache of a table of 64 fields.
    static constexpr size_t kMaxCells = size_t(RowPages::kMaxCachedRows + RowPages::kPageRows) * 64;
    // Sixteen bytes of text per cell: (2048 + 128) rows of 64 fields give 139,264 cells and at
    // most 2,228,224 bytes.
    static constexpr size_t kMaxBytes = kMaxCells * 16;
    std::vector<Cell> cells;
    std::vector<char> data;
    bool* gone;
    ~Spare() { *gone = true; }
};

RowStore::Spare* RowStore::spare()
{
    // The flag outlives the spare, so a store destroyed after its thread's spare
    // (a static one at exit) keeps its buffers to itself.
    static thread_local bool gone = false;
    static thread_local Spare kept{{}, {}, &gone};
    return gone ? nullptr : &kept;
}

RowStore::~RowStore()
{
    Spare* s = spare();
    if (!s)
        return;
    // The spare always holds empty buffers: a buffer is cleared before it is handed over, and
    // reserve() swaps only into an empty store. Only a larger buffer within the limit replaces the
    // kept one.
    if (m_cells.capacity() > s->cells.capacity() && m_cells.capacity() <= Spare::kMaxCells) {
        m_cells.clear();
        s->cells.swap(m_cells);
    }
    if (m_data.capacity() > s->data.capacity() && m_data.capacity() <= Spare::kMaxBytes) {
        m_data.clear();
        s->data.swap(m_data);
    }
}

void RowStore::reserve(int rows, size_t bytes)
{
    const size_t cells = size_t(rows) * size_t(m_columns);
    if (Spare* s = spare()) {
        // Only an empty store takes the spare's buffer, since a swap would otherwise give its rows
        // away.
        if (m_cells.empty() && s->cells.capacity() > m_cells.capacity())
            s->cells.swap(m_cells);
        if (m_data.empty() && s->data.capacity() > m_data.capacity())
            s->data.swap(m_data);
    }
    m_cells.reserve(cells);
    m_data.reserve(bytes);
}

int RowStore::append(sqlite3_stmt* stmt, int first)
{
    // The new row's index is the row count before appending: 3 columns and 6 cells give row 2.
    const int row = rows();
    for (int c = 0; c < m_columns; ++c) {
        // One look-up of the cell, its type and contents read from it (the statement
        // is this connection's, used on one thread).
        sqlite3_value* v = sqlite3_column_value(stmt, first + c);
        Cell cell;
        cell.storage = sqlite3_value_type(v);
        switch (cell.storage) {
        case SQLITE_INTEGER:
            cell.bits = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT: {
            const double real = sqlite3_value_double(v);
            std::memcpy(&cell.bits, &real, sizeof real);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char* data = cell.storage == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                                           : static_cast<const char*>(sqlite3_value_blob(v));
            cell.bytes = sqlite3_value_bytes(v);
            // Text and blob cells keep an offset into m_data rather than a pointer, since the
            // buffer may move as it grows. After 10 stored bytes, the next text starts at offset
            // 10.
            cell.bits = qint64(m_data.size());
            if (cell.bytes > 0)
                m_data.insert(m_data.end(), data, data + cell.bytes);
            break;
        }
        // A NULL cell keeps only its storage type.
        default:
            break;
        }
        m_cells.push_back(cell);
    }
    return row;
}

void RowPages::setSql(const QString& sql, int columns, int key, int first)
{
    m_sql = sql;
    m_key = key;
    m_first = first;
    m_store.reset(columns);
    m_slot.clear();
    m_lastId = -1;
    m_rowsRead = 0;
}

void RowPages::clear()
{
    // Keeps the column count but drops rows and id slots. m_rowsRead is not reset, so it counts
    // across clears.
    m_store.reset(m_store.columns());
    m_slot.clear();
    m_lastId = -1;
}

int RowPages::findSlot(Database& db, const std::vector<qint64>& ids, int position, const Params& params)
{
    const qint64 id = ids[size_t(position)];
    if (const auto it = m_slot.constFind(id); it != m_slot.constEnd()) {
        m_lastId = id;
        m_lastSlot = *it;
        return *it;
    }
    // Past kMaxCachedRows the whole cache is dropped, not trimmed, and this page is read into an
    // empty store.
    if (m_slot.size() > kMaxCachedRows)
        clear();
    if (m_store.rows() == 0) {
        // Room for what the cache holds at most, so a long walk does not grow it
        // row by row (the bytes as the last fill took).
        const int rows = std::min(int(ids.size()), kMaxCachedRows + kPageRows);
        m_store.reserve(rows, m_bytesPerRow * size_t(rows));
        m_slot.reserve(rows);
    }
    // Pages align on multiples of kPageRows: position 300 reads ids 256 to 383, or fewer where the
    // ids end.
    const int start = position - position % kPageRows;
    const int end = std::min(int(ids.size()), start + kPageRows);
    std::vector<qint64> missing;
    // Ids already cached are not asked for again. When the whole page is cached, the statement
    // still runs, with every mark bound NULL.
    for (int i = start; i < end; ++i)
        if (!m_slot.contains(ids[size_t(i)]))
            missing.push_back(ids[size_t(i)]);
    Statement st(db, m_sql);
    sqlite3_stmt* h = st.handle();
    for (const auto& [name, value] : params) {
        const QByteArray key = (name.startsWith(u':') ? name : u':' + name).toUtf8();
        if (const int index = sqlite3_bind_parameter_index(h, key.constData()); index > 0)
            BindValue(h, index, value);
    }
    // The id marks are the statement's last parameters.
    const int first = sqlite3_bind_parameter_count(h) - kPageRows + 1;
    for (int i = 0; i < kPageRows; ++i) {
        if (i < int(missing.size()))
            sqlite3_bind_int64(h, first + i, missing[size_t(i)]);
        else
            sqlite3_bind_null(h, first + i);
    }
    while (st.step()) {
        const qint64 rid = sqlite3_column_int64(h, m_key);
        // A row returned twice keeps its first slot, so the store holds no duplicate.
        if (!m_slot.contains(rid)) {
            m_slot.insert(rid, m_store.append(h, m_first));
            ++m_rowsRead;
        }
    }
    if (m_store.rows() > 0)
        m_bytesPerRow = std::max(m_bytesPerRow, m_store.bytes() / size_t(m_store.rows()) + 1);
    const auto it = m_slot.constFind(id);
    // An id the statement did not return answers -1 and leaves the last-row memo unchanged.
    if (it == m_slot.constEnd())
        return -1;
    m_lastId = id;
    m_lastSlot = *it;
    return *it;
}

QString RowPages::Marks()
{
    // Builds exactly kPageRows marks, the count findSlot binds.
    QString marks = QStringLiteral("?");
    for (int i = 1; i < kPageRows; ++i)
        marks += QStringLiteral(",?");
    return marks;
}

}  // namespace gabrolix::db
