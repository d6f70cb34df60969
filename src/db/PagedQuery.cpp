#include "db/PagedQuery.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace gabrolix::db {

PagedQuery::PagedQuery(Database& db) : m_db(db) { m_defs = &m_fields; }

PagedQuery::PagedQuery(Database& db, const QString& idSql, const QString& rowSql, const QString& keyField)
    : m_db(db), m_idSql(idSql), m_rowSql(rowSql), m_keyField(keyField)
{
    m_defs = &m_fields;
}

void PagedQuery::SetSQL(const ListSql& sql)
{
    Close();
    m_sql = sql;
    m_params.clear();
}

void PagedQuery::SetParam(const QString& name, const QVariant& value)
{
    SetNamedParam(m_params, name, value);
}

QString PagedQuery::whereClause() const
{
    return m_sql.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_sql.where;
}

namespace {

// A column's value as bytes, equal for two values SQLite orders as equal (BINARY).
void ValueBytes(sqlite3_stmt* st, int column, std::string& out)
{
    out.clear();
    const int type = sqlite3_column_type(st, column);
    if (type == SQLITE_NULL) {
        out += 'n';
    } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(st, column);
        out += 'r';
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    } else {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, column));
        out += type == SQLITE_TEXT ? 't' : 'b';
        out.append(bytes ? bytes : "", size_t(sqlite3_column_bytes(st, column)));
    }
}

// Binds those of `params` the statement names.
void BindNamed(Statement& st, const Params& params)
{
    for (const auto& [name, value] : params) {
        QByteArray key = name.toUtf8();
        if (!key.startsWith(':'))
            key.prepend(':');
        if (sqlite3_bind_parameter_index(st.handle(), key.constData()) > 0)
            st.bind(name, value);
    }
}

}  // namespace

void PagedQuery::readIds(int limit)
{
    m_rowids.clear();
    m_totals.assign(size_t(m_sql.sums.size()), 0.0);
    m_pending = false;
    const auto full = [&] {
        if (limit >= 0 && int(m_rowids.size()) > limit) {
            m_rowids.pop_back();
            m_pending = true;
            return true;
        }
        return false;
    };
    if (!m_idSql.isEmpty()) {
        Statement st(m_db, m_idSql);
        st.bindAll(m_params);
        while (st.step()) {
            m_rowids.push_back(st.int64(0));
            if (full())
                break;
        }
        return;
    }
    const bool resort = !m_sql.sortKey.isEmpty();
    const bool lookups = !m_sql.lookups.empty();
    // The keys that exist, each the bytes of its columns; a blank key matches
    // nothing, as in a join.
    const auto keyOf = [](const Statement& st, int first, int count, std::string& key) {
        key.clear();
        for (int c = first; c < first + count; ++c) {
            if (st.isNull(c))
                return false;
            if (c > first)
                key += '\x1f';
            const QByteArrayView v = st.utf8(c);
            key.append(v.data(), size_t(v.size()));
        }
        return true;
    };
    std::string key;
    std::vector<std::unordered_set<std::string>> valid;
    for (const ListLookup& l : m_sql.lookups) {
        std::unordered_set<std::string>& keys = valid.emplace_back();
        Statement st(m_db, l.valid);
        while (st.step())
            if (keyOf(st, 0, st.columnCount(), key))
                keys.insert(key);
    }
    QStringList select{m_sql.rowId};
    for (const ListLookup& l : m_sql.lookups)
        select << l.keys;
    const int firstSum = int(select.size());
    select << m_sql.sums;
    const int sortColumn = int(select.size());
    // Rows of one document repeat its partner and codes: the last answer is kept.
    std::vector<std::pair<std::string, bool>> last;
    const auto listed = [&](const Statement& ids) {
        int column = 1;
        for (size_t l = 0; l < valid.size(); ++l) {
            const int n = int(m_sql.lookups[l].keys.size());
            bool found = keyOf(ids, column, n, key);
            if (found && key == last[l].first) {
                found = last[l].second;
            } else if (found) {
                found = valid[l].count(key) > 0;
                last[l] = {key, found};
            }
            if (!found)
                return false;
            column += n;
        }
        return true;
    };
    // The listed ids of `ids` until the first screen is full (true) or they end;
    // `stepped` counts the rows read.
    const auto firstIds = [&](Statement& ids, qint64* stepped = nullptr) {
        last.assign(valid.size(), {std::string(1, '\0'), false});
        while (ids.step()) {
            if (stepped)
                ++*stepped;
            if (!listed(ids))
                continue;
            m_rowids.push_back(ids.int64(0));
            if (full())
                return true;
        }
        return false;
    };
    const QString source = (lookups ? m_sql.driving : m_sql.from) + whereClause();
    const QString keys = QStringList(select.mid(0, firstSum)).join(QStringLiteral(", "));
    if (resort && limit >= 0 && !m_sql.keyWalk.isEmpty()) {
        // Along the key's index first: its first entries the filter's indexed
        // terms let through, up to where a key ends, are where the list starts
        // unless the numbering puts others first; then they are too few and the
        // filter's range is read below.
        const int walk = 8 * (limit + 1);
        std::vector<qint64> hits;
        size_t whole = 0;  // the hits of the keys walked to their end
        int visited = 0;
        {
            Statement w(m_db, m_sql.keyWalk + QStringLiteral(" LIMIT %1").arg(walk));
            BindNamed(w, m_params);
            std::string entryKey, lastKey;
            while (w.step()) {
                ValueBytes(w.handle(), 1, entryKey);
                if (visited++ > 0 && entryKey != lastKey) {
                    whole = hits.size();
                    if (int(whole) > 2 * limit)
                        break;
                }
                lastKey.swap(entryKey);
                if (w.int64(2))
                    hits.push_back(w.int64(0));
            }
        }
        if (visited < walk)
            whole = hits.size();  // the index walked to its end
        if (int(whole) > limit) {
            QString idList;
            for (size_t i = 0; i < whole; ++i)
                idList += (i ? QStringLiteral(",") : QString()) + QString::number(hits[i]);
            Statement ids(m_db, QStringLiteral("SELECT %1 FROM json_each(:pagedIds) pagedIds CROSS JOIN %2 "
                                               "%3 %4 = pagedIds.value ORDER BY +%5, %6, %4")
                                    .arg(keys, lookups ? m_sql.driving : m_sql.from,
                                         m_sql.where.isEmpty() ? QStringLiteral("WHERE")
                                                               : QStringLiteral("WHERE (%1) AND").arg(m_sql.where),
                                         m_sql.rowId, m_sql.sortKey, m_sql.orderBy));
            ids.bindAll(m_params);
            ids.bind(QStringLiteral(":pagedIds"), QString(u'[' + idList + u']'));
            if (firstIds(ids))
                return;
            m_rowids.clear();
        }
    }
    if (resort && limit >= 0) {
        // The first ids of a list ordered by its key: SQLite keeps the smallest of
        // the rows in a bounded sorter while reading the filter's range, without
        // sorting them all (the + keeps the key's collation but no index of it walks
        // the whole table in key order). Rows the lookups leave out may leave the
        // page short: then more are asked for.
        for (qint64 ask = 2 * (qint64(limit) + 1);; ask *= 4) {
            m_rowids.clear();
            Statement ids(m_db, QStringLiteral("SELECT %1 FROM %2 ORDER BY +%3, %4, %5 LIMIT %6")
                                    .arg(keys, source, m_sql.sortKey, m_sql.orderBy, m_sql.rowId,
                                         QString::number(ask)));
            ids.bindAll(m_params);
            qint64 stepped = 0;
            if (firstIds(ids, &stepped))
                return;
            if (stepped < ask)
                break;
        }
        // A short list: read whole below, with its totals.
        m_rowids.clear();
        limit = -1;
    }
    // Ordered in memory: the ids in orderBy's order (and by id where it orders
    // rows as equal) with the key, sorted stably by the key once all are read.
    if (resort)
        select << m_sql.sortKey;
    // The listed rows' sort keys, one after the other: offset and length (-1: blank).
    std::string keyBytes;
    std::vector<std::pair<size_t, int>> keyAt;
    Statement ids(m_db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(select.join(QStringLiteral(", ")), source,
                                 resort ? m_sql.orderBy + QStringLiteral(", ") + m_sql.rowId : m_sql.orderBy));
    ids.bindAll(m_params);
    last.assign(valid.size(), {std::string(1, '\0'), false});
    while (ids.step()) {
        if (!listed(ids))
            continue;
        m_rowids.push_back(ids.int64(0));
        if (full())
            break;
        for (size_t i = 0; i < m_totals.size(); ++i)
            m_totals[i] += ids.real(firstSum + int(i));
        if (resort) {
            if (ids.isNull(sortColumn)) {
                keyAt.emplace_back(keyBytes.size(), -1);
            } else {
                const QByteArrayView v = ids.utf8(sortColumn);
                keyAt.emplace_back(keyBytes.size(), int(v.size()));
                keyBytes.append(v.data(), size_t(v.size()));
            }
        }
    }
    if (!resort)
        return;
    std::vector<int> order(m_rowids.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const auto sortBytes = [&](int i) {
        const auto& [at, n] = keyAt[size_t(i)];
        return std::string_view(keyBytes.data() + at, size_t(std::max(n, 0)));
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool blankA = keyAt[size_t(a)].second < 0, blankB = keyAt[size_t(b)].second < 0;
        if (blankA || blankB)
            return blankA && !blankB;
        return sortBytes(a) < sortBytes(b);
    });
    std::vector<qint64> sorted(m_rowids.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = m_rowids[size_t(order[i])];
    m_rowids.swap(sorted);
}

void PagedQuery::readRest()
{
    if (!m_pending)
        return;
    const qint64 current = m_pos >= 0 && m_pos < int(m_rowids.size()) ? m_rowids[size_t(m_pos)] : -1;
    readIds();
    // Read again from the start: another workstation may have changed the first rows meanwhile.
    if (const int at = current >= 0 ? positionOf(current) : -1; at >= 0)
        m_pos = at;
    if (m_pos >= int(m_rowids.size()))
        m_pos = int(m_rowids.size()) - 1;
    if (m_rowids.empty())
        m_eof = m_bof = true;
    restRead();
}

void PagedQuery::restRead()
{
    if (m_whenAllRead)
        std::exchange(m_whenAllRead, {})();
    if (m_onRestRead)
        m_onRestRead();
}

int PagedQuery::rowCount()
{
    readRest();
    return int(m_rowids.size());
}

const std::vector<double>& PagedQuery::Totals()
{
    readRest();
    return m_totals;
}

void PagedQuery::WhenAllRead(std::function<void()> fn)
{
    checkActive();
    if (m_pending)
        m_whenAllRead = std::move(fn);
    else if (fn)
        fn();
}

void PagedQuery::doOpen()
{
    readIds(kFirstIds);
    // A page: the listed rows by id, through the joins that give their columns.
    const bool parts = m_idSql.isEmpty();
    const QString page = parts ? QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                                     .arg(m_sql.rowId, m_sql.columns, m_sql.from, RowPages::Marks())
                               : QString(m_rowSql).replace(QLatin1String("{ids}"), RowPages::Marks());
    const int first = parts ? 1 : 0;
    std::vector<char> typed;
    int key = 0;
    {
        Statement st(m_db, page);
        m_fields = DeclaredFields(st.handle(), first, typed);
        if (!parts) {
            const auto it = std::find_if(m_fields.begin(), m_fields.end(), [&](const FieldDef& f) {
                return f.name.compare(m_keyField, Qt::CaseInsensitive) == 0;
            });
            if (it == m_fields.end())
                throw FieldError(m_keyField, QStringLiteral("Ismeretlen mező: %1").arg(m_keyField));
            key = int(it - m_fields.begin());
        }
    }
    m_rows.setSql(page, int(m_fields.size()), key, first);
    if (std::find(typed.begin(), typed.end(), 0) != typed.end()) {
        // Expression columns are typed by the first page's values.
        for (int pos = 0; pos < std::min(int(m_rowids.size()), RowPages::kPageRows); ++pos) {
            const int slot = m_rows.slotOf(m_db, m_rowids, pos, m_params);
            if (slot < 0)
                continue;
            for (size_t c = 0; c < m_fields.size(); ++c)
                InferType(m_fields[c], typed[c], m_rows.raw(slot, int(c)));
        }
    }
}

void PagedQuery::Refresh()
{
    checkActive();
    const qint64 current = m_pos >= 0 && m_pos < int(m_rowids.size()) ? m_rowids[size_t(m_pos)] : -1;
    const bool pending = m_pending;
    readIds();
    m_rows.clear();
    const int at = current >= 0 ? positionOf(current) : -1;
    if (at >= 0)
        m_pos = at;
    settle();
    m_eof = m_rowids.empty();
    m_bof = m_pos <= 0;
    if (pending)
        restRead();
}

void PagedQuery::doClose()
{
    m_pending = false;
    m_whenAllRead = {};
    m_rowids.clear();
    m_totals.clear();
    m_rows.setSql(QString(), 0);
}

QVariant PagedQuery::rowValue(int position, int field)
{
    if (position < 0 || position >= int(m_rowids.size()) || field < 0 || field >= int(m_fields.size()))
        return QVariant();
    const int slot = m_rows.slotOf(m_db, m_rowids, position, m_params);
    if (slot < 0)
        return QVariant();  // gone meanwhile: reads as blank
    return m_rows.value(slot, field, m_fields[size_t(field)].type);
}

bool PagedQuery::rowRaw(int position, int field, RawValue& out)
{
    const int slot = position >= 0 && position < int(m_rowids.size()) && field >= 0 && field < int(m_fields.size())
        ? m_rows.slotOf(m_db, m_rowids, position, m_params)
        : -1;
    if (slot >= 0)
        m_rows.raw(slot, field, out);
    else
        out = RawValue{};  // gone meanwhile: reads as blank
    return true;
}

int PagedQuery::positionOf(qint64 bookmark)
{
    readRest();
    const auto it = std::find(m_rowids.begin(), m_rowids.end(), bookmark);
    return it == m_rowids.end() ? -1 : int(it - m_rowids.begin());
}

}  // namespace gabrolix::db
