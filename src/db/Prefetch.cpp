#include "db/Prefetch.h"

#include "db/Database.h"
#include "db/SqlText.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace gabrolix::db {

namespace {

constexpr int kMaxDepth = 20;
constexpr quint32 kMergeGap = 8;  // pages between two leaves read rather than asked for twice

quint32 U32(const unsigned char* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

quint16 U16(const unsigned char* p)
{
    return quint16(p[0] << 8 | p[1]);
}

// An SQLite varint at p; the bytes it takes, 0 when it runs past end.
int Varint(const unsigned char* p, const unsigned char* end, quint64* v)
{
    quint64 x = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        if (i == 8) {
            *v = x << 8 | p[i];
            return 9;
        }
        x = x << 7 | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *v = x;
            return i + 1;
        }
    }
    return 0;
}

// The file of one store room, read page by page.
class File {
public:
    File(const QByteArray& path, int pageSize) : m_fd(::open(path.constData(), O_RDONLY)), m_pageSize(pageSize)
    {
        m_page.resize(pageSize);
    }
    ~File()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The page's bytes, or nullptr.
    const unsigned char* read(quint32 page)
    {
        if (page == 0)
            return nullptr;
        const off_t at = off_t(page - 1) * m_pageSize;
        if (::pread(m_fd, m_page.data(), size_t(m_pageSize), at) != m_pageSize)
            return nullptr;
        return reinterpret_cast<const unsigned char*>(m_page.constData());
    }

private:
    int m_fd;
    int m_pageSize;
    QByteArray m_page;
};

using Key = std::vector<QByteArray>;

// The leading text columns of an interior index cell's key (the cell starts
// with its child's page number); nullopt when they are not all text held
// within the page: such a cell bounds nothing.
std::optional<Key> LeadingKey(const unsigned char* cell, const unsigned char* end, int columns, int usable)
{
    const unsigned char* p = cell + 4;
    quint64 payload = 0;
    int n = Varint(p, end, &payload);
    if (n == 0)
        return std::nullopt;
    p += n;
    // The part of the payload on this page (the rest is on overflow pages).
    const quint64 maxLocal = quint64((usable - 12) * 64 / 255 - 23);
    const quint64 minLocal = quint64((usable - 12) * 32 / 255 - 23);
    quint64 here = payload;
    if (payload > maxLocal) {
        here = minLocal + (payload - minLocal) % quint64(usable - 4);
        if (here > maxLocal)
            here = minLocal;
    }
    const unsigned char* local = p + here;
    if (local > end)
        return std::nullopt;
    quint64 headerSize = 0;
    n = Varint(p, local, &headerSize);
    if (n == 0)
        return std::nullopt;
    const unsigned char* type = p + n;
    const unsigned char* data = p + headerSize;
    Key key;
    for (int c = 0; c < columns; ++c) {
        quint64 serial = 0;
        n = Varint(type, data, &serial);
        if (n == 0 || serial < 13 || serial % 2 == 0)
            return std::nullopt;
        type += n;
        const quint64 bytes = (serial - 13) / 2;
        if (data + bytes > local)
            return std::nullopt;
        key.emplace_back(reinterpret_cast<const char*>(data), qsizetype(bytes));
        data += bytes;
    }
    return key;
}

// Compares the leading columns, byte by byte as SQLite's BINARY collation does.
int Compare(const Key& a, const Key& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (const int c = a[i].compare(b[i]); c != 0)
            return c < 0 ? -1 : 1;
    return 0;
}

}  // namespace

std::vector<quint32> IndexLeafPages(Database& db, int storeRoom, const QString& table, const QString& index,
                                    const QStringList& low, const QStringList& high)
{
    std::vector<quint32> leaves;
    const TableDef* def = schema::FindTable(table);
    const IndexDef* ix = def ? def->index(index) : nullptr;
    if (!ix || storeRoom <= 0 || low.size() != high.size() || low.isEmpty())
        return {};
    const QString indexSqlName = IndexSqlName(def->name(), *ix);
    const QString schema = QStringLiteral("r%1").arg(storeRoom);
    const char* path = sqlite3_db_filename(db.handle(), schema.toUtf8().constData());
    if (!path)
        return {};  // not attached
    const int pageSize = db.scalar(QStringLiteral("PRAGMA %1.page_size").arg(schema)).toInt();
    const quint32 root = quint32(db.scalar(QStringLiteral("SELECT rootpage FROM %1.sqlite_master WHERE type = 'index' "
                                                           "AND name = :n")
                                               .arg(schema),
                                           {{QStringLiteral(":n"), indexSqlName}})
                                     .toLongLong());
    if (!*path || pageSize < 512 || root == 0)
        return {};
    File file(QByteArray(path), pageSize);
    const unsigned char* first = file.ok() ? file.read(1) : nullptr;
    if (!first || std::memcmp(first, "SQLite format 3", 16) != 0)
        return {};
    const int usable = pageSize - first[20];
    Key lo, hi;
    for (const QString& s : low)
        lo.push_back(s.toUtf8());
    for (const QString& s : high)
        hi.push_back(s.toUtf8());
    const int columns = int(lo.size());

    // The depth of the leaves: all lie at one depth, found down the first children.
    int depth = 0;
    for (quint32 page = root;; ++depth) {
        const unsigned char* p = file.read(page);
        if (!p || depth > kMaxDepth)
            return {};
        const int h = page == 1 ? 100 : 0;
        if (p[h] == 0x0A)
            break;  // a leaf
        if (p[h] != 0x02 || U16(p + h + 3) == 0)
            return {};  // not an index's interior page
        page = U32(p + U16(p + h + 12));
    }
    if (depth == 0)
        return {root};  // the root is the one leaf

    // Down the levels, keeping the children whose key range meets [low, high].
    std::vector<quint32> level{root};
    for (int d = 0; d < depth; ++d) {
        std::vector<quint32> next;
        for (const quint32 page : level) {
            const unsigned char* p = file.read(page);
            const int h = page == 1 ? 100 : 0;
            if (!p || p[h] != 0x02)
                return {};  // the file changed under us: the scan goes without help
            const unsigned char* end = p + usable;
            const int cells = U16(p + h + 3);
            std::optional<Key> before;  // the key ending the previous child's range
            bool first = true;
            for (int i = 0; i <= cells; ++i) {
                const bool rightmost = i == cells;
                const unsigned char* cell = rightmost ? nullptr : p + U16(p + h + 12 + 2 * i);
                if (cell && cell + 4 > end)
                    return {};
                const quint32 child = rightmost ? U32(p + h + 8) : U32(cell);
                const std::optional<Key> key = rightmost ? std::nullopt : LeadingKey(cell, end, columns, usable);
                // The child holds the keys after `before` up to `key`.
                const bool afterLow = rightmost || !key || Compare(*key, lo) >= 0;
                const bool beforeHigh = first || !before || Compare(*before, hi) <= 0;
                if (afterLow && beforeHigh)
                    next.push_back(child);
                before = key;
                first = false;
            }
        }
        level = std::move(next);
    }
    leaves = std::move(level);
    std::sort(leaves.begin(), leaves.end());
    return leaves;
}

void PrefetchIndexRange(Database& db, int storeRoom, const QString& table, const QString& index,
                        const QStringList& low, const QStringList& high)
{
    const std::vector<quint32> leaves = IndexLeafPages(db, storeRoom, table, index, low, high);
    if (leaves.size() < 2)
        return;
    const QString schema = QStringLiteral("r%1").arg(storeRoom);
    const int pageSize = db.scalar(QStringLiteral("PRAGMA %1.page_size").arg(schema)).toInt();
    const int fd = ::open(sqlite3_db_filename(db.handle(), schema.toUtf8().constData()), O_RDONLY);
    if (fd < 0)
        return;
    quint32 from = leaves.front(), to = leaves.front();
    const auto ask = [&] {
        ::posix_fadvise(fd, off_t(from - 1) * pageSize, off_t(to - from + 1) * pageSize, POSIX_FADV_WILLNEED);
    };
    for (size_t i = 1; i < leaves.size(); ++i) {
        if (leaves[i] - to > kMergeGap) {
            ask();
            from = leaves[i];
        }
        to = leaves[i];
    }
    ask();
    ::close(fd);
}

}  // namespace gabrolix::db
