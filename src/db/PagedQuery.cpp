#include "db/PagedQuery.h"

#include "db/Value.h"

#include <algorithm>

namespace gabrolix::db {

namespace {

constexpr int kPageRows = 128;
constexpr int kMaxCachedRows = 8192;

}  // namespace

PagedQuery::PagedQuery(Database& db, const QString& idSql, const QString& rowSql, const QString& keyField)
    : m_db(db), m_idSql(idSql), m_keyField(keyField)
{
    // One statement shape for every page, so it stays prepared.
    QString marks = QStringLiteral("?1");
    for (int i = 2; i <= kPageRows; ++i)
        marks += QStringLiteral(",?%1").arg(i);
    m_pageSql = QString(rowSql).replace(QLatin1String("{ids}"), marks);
}

void PagedQuery::SetParam(const QString& name, const QVariant& value)
{
    for (auto& [n, v] : m_params)
        if (n == name) {
            v = value;
            return;
        }
    m_params.emplace_back(name, value);
}

void PagedQuery::readIds()
{
    m_ids.clear();
    m_rows.clear();
    Statement st(m_db, m_idSql);
    st.bindAll(m_params);
    while (st.step())
        m_ids.push_back(st.int64(0));
}

void PagedQuery::doOpen()
{
    readIds();
    Statement st(m_db, m_pageSql);
    const int cols = st.columnCount();
    m_fields.clear();
    m_typed.assign(size_t(cols), false);
    m_keyColumn = -1;
    for (int c = 0; c < cols; ++c) {
        bool known = false;
        const FieldDef f = DeclaredField(st.handle(), c, &known);
        m_typed[size_t(c)] = known;
        if (m_keyColumn < 0 && f.name.compare(m_keyField, Qt::CaseInsensitive) == 0)
            m_keyColumn = c;
        m_fields.push_back(f);
    }
    if (m_keyColumn < 0)
        throw FieldError(m_keyField, QStringLiteral("Ismeretlen mező: %1").arg(m_keyField));
}

void PagedQuery::doClose()
{
    m_ids.clear();
    m_rows.clear();
}

void PagedQuery::Refresh()
{
    checkActive();
    const qint64 current = m_pos >= 0 && m_pos < int(m_ids.size()) ? m_ids[size_t(m_pos)] : -1;
    readIds();
    const int at = current >= 0 ? positionOf(current) : -1;
    if (at >= 0)
        m_pos = at;
    settle();
    m_eof = m_ids.empty();
    m_bof = m_pos <= 0;
}

void PagedQuery::fetchAround(int position)
{
    if (m_rows.size() > kMaxCachedRows)
        m_rows.clear();
    const int start = position - position % kPageRows;
    const int end = std::min(int(m_ids.size()), start + kPageRows);
    Statement st(m_db, m_pageSql);
    for (int i = 0; i < kPageRows; ++i)
        st.bind(i + 1, start + i < end ? QVariant(m_ids[size_t(start + i)]) : QVariant());
    const size_t cols = m_fields.size();
    while (st.step()) {
        std::vector<QVariant> row(cols);
        for (size_t c = 0; c < cols; ++c)
            row[c] = m_typed[c] ? ColumnValue(st.handle(), int(c), m_fields[c].type) : st.value(int(c));
        m_rows.insert(st.int64(m_keyColumn), std::move(row));
    }
}

QVariant PagedQuery::rowValue(int position, int field)
{
    if (position < 0 || position >= int(m_ids.size()))
        return QVariant();
    const qint64 id = m_ids[size_t(position)];
    auto it = m_rows.constFind(id);
    if (it == m_rows.constEnd()) {
        fetchAround(position);
        it = m_rows.constFind(id);
        if (it == m_rows.constEnd())
            return QVariant();  // gone since the ids were read
    }
    return (*it)[size_t(field)];
}

qint64 PagedQuery::bookmarkAt(int position)
{
    return m_ids[size_t(position)];
}

int PagedQuery::positionOf(qint64 bookmark)
{
    const auto it = std::find(m_ids.begin(), m_ids.end(), bookmark);
    return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

}  // namespace gabrolix::db
