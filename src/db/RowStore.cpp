#include "db/RowStore.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace gabrolix::db {

std::vector<FieldDef> DeclaredFields(sqlite3_stmt* st, int first, std::vector<char>& typed)
{
    const int cols = sqlite3_column_count(st);
    std::vector<FieldDef> fields;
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

int RowStore::append(sqlite3_stmt* stmt, int first)
{
    const int row = rows();
    for (int c = 0; c < m_columns; ++c) {
        const RawValue v = ColumnRaw(stmt, first + c);
        Cell cell;
        cell.storage = v.storage;
        cell.bytes = v.bytes;
        if (v.storage == SQLITE_INTEGER) {
            cell.bits = v.integer;
        } else if (v.storage == SQLITE_FLOAT) {
            std::memcpy(&cell.bits, &v.real, sizeof v.real);
        } else if (v.storage == SQLITE_TEXT || v.storage == SQLITE_BLOB) {
            cell.bits = qint64(m_data.size());
            if (v.bytes > 0)
                m_data.insert(m_data.end(), v.data, v.data + v.bytes);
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
    if (m_slot.size() > kMaxCachedRows)
        clear();
    const int start = position - position % kPageRows;
    const int end = std::min(int(ids.size()), start + kPageRows);
    std::vector<qint64> missing;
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
        const qint64 rid = st.int64(m_key);
        if (!m_slot.contains(rid)) {
            m_slot.insert(rid, m_store.append(h, m_first));
            ++m_rowsRead;
        }
    }
    const auto it = m_slot.constFind(id);
    if (it == m_slot.constEnd())
        return -1;
    m_lastId = id;
    m_lastSlot = *it;
    return *it;
}

QString RowPages::Marks()
{
    QString marks = QStringLiteral("?");
    for (int i = 1; i < kPageRows; ++i)
        marks += QStringLiteral(",?");
    return marks;
}

}  // namespace gabrolix::db
