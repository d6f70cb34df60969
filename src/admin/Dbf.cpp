#include "admin/Dbf.h"

#include "admin/Error.h"

#include <QDir>
#include <QFile>
#include <clocale>
#include <cstdlib>
#include <shapefil.h>

namespace gabrolix::admin {

namespace {
DBFHandle H(void* h)
{
    return static_cast<DBFHandle>(h);
}

// dBase writes its figures with a point; the library's atof reads them in the C
// library's locale, which a Hungarian desktop makes one of decimal commas.
double CAtof(const char* text)
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return strtod_l(text, nullptr, c);
}
}  // namespace

DbfFile::DbfFile(const QString& path) : m_path(path)
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Atof = CAtof;
    m_handle = DBFOpenLL(QFile::encodeName(path).constData(), "rb", &hooks);
    if (!m_handle)
        throw Error(QStringLiteral("A dBase fájl nem nyitható meg: %1").arg(QDir::toNativeSeparators(path)));
    // The header's record count decides how far every reader walks: a file that holds
    // fewer records than it claims is damaged, and nothing of it is read. The count is
    // taken from the header's own four bytes: the library drops the top bit of it.
    // Read and measured on the library's own handle: it may have opened the name with the other extension case.
    const DBFHandle h = H(m_handle);
    unsigned char count[4] = {};
    const bool read = h->sHooks.FSeek(h->fp, 4, SEEK_SET) == 0 && h->sHooks.FRead(count, 1, 4, h->fp) == 4;
    const quint32 records = quint32(count[0]) | quint32(count[1]) << 8 | quint32(count[2]) << 16 | quint32(count[3]) << 24;
    const qint64 claimed = qint64(h->nHeaderLength) + qint64(records) * h->nRecordLength;
    h->sHooks.FSeek(h->fp, 0, SEEK_END);
    const qint64 size = qint64(h->sHooks.FTell(h->fp));
    if (!read || qint64(records) != qint64(h->nRecords) || claimed > size) {
        const qint64 held = h->nRecordLength > 0 ? qMax<qint64>(0, size - h->nHeaderLength) / h->nRecordLength : 0;
        DBFClose(h);
        m_handle = nullptr;
        throw Error(QStringLiteral("A dBase fájl sérült: a fejléce szerint %1 rekordot tartalmaz, de csak %2 fér el "
                                   "benne.\r%3")
                        .arg(records)
                        .arg(held)
                        .arg(QDir::toNativeSeparators(path)));
    }
    const int n = DBFGetFieldCount(H(m_handle));
    for (int i = 0; i < n; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(H(m_handle), i, name, &width, &decimals);
        m_fields.push_back({QString::fromLatin1(name).trimmed(), DBFGetNativeFieldType(H(m_handle), i), width, decimals});
    }
}

DbfFile::~DbfFile()
{
    if (m_handle)
        DBFClose(H(m_handle));
}

int DbfFile::recordCount() const
{
    return DBFGetRecordCount(H(m_handle));
}

int DbfFile::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool DbfFile::isDeleted(int record) const
{
    return DBFIsRecordDeleted(H(m_handle), record) != 0;
}

bool DbfFile::isNull(int record, int field) const
{
    return DBFIsAttributeNULL(H(m_handle), record, field) != 0;
}

QByteArray DbfFile::bytes(int record, int field) const
{
    const char* s = DBFReadStringAttribute(H(m_handle), record, field);
    return s ? QByteArray(s).trimmed() : QByteArray();
}

double DbfFile::number(int record, int field) const
{
    return DBFReadDoubleAttribute(H(m_handle), record, field);
}

bool DbfFile::logical(int record, int field) const
{
    const char* s = DBFReadLogicalAttribute(H(m_handle), record, field);
    return s && (*s == 'T' || *s == 't' || *s == 'Y' || *s == 'y');
}

QDate DbfFile::date(int record, int field) const
{
    return QDate::fromString(QString::fromLatin1(bytes(record, field)), QStringLiteral("yyyyMMdd"));
}

QString FindFileNoCase(const QString& dir, const QString& name)
{
    const QDir d(dir);
    for (const QString& entry : d.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return d.filePath(entry);
    return QString();
}

}  // namespace gabrolix::admin
