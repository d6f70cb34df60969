/*
 * Packs files into a ZIP archive and reads one back, on top of libzip. WriteZip adds each name
 * relative to a base folder, treating names ending in "/" as folder entries, and stores
 * already-packed suffixes uncompressed while deflating the rest. ZipReader opens an archive
 * read-only with consistency checks and lists its entries up front, marking links, devices and
 * reparse points as special. read then streams one entry, into a file or only through the checks.
 * TestZip uses the reader to count the entries that read through.
 */
#include "admin/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <zip.h>

namespace gabrolix::admin {

namespace {

// Level 5: a store room of 1M ledger rows packs in a third of level 9's time
// into an archive 9 % larger; level 6 saves little more and doubles the time.
constexpr zip_uint32_t kLevel = 5;
constexpr zip_uint32_t kReparsePoint = 0x400;  // the DOS attribute of links and junctions

// Turns a libzip error code into its message through a temporary zip_error_t, which is released
// before returning.
QString ErrorText(int code)
{
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
}

// libzip passes the done fraction, which is ignored: each call only ticks the caller's
// ZipProgress, reached through the state pointer.
void OnProgress(zip_t*, double, void* state)
{
    const auto* progress = static_cast<const ZipProgress*>(state);
    if (progress && *progress)
        (*progress)();
}

}  // namespace

// Matched on the last suffix, lower-cased: "Photo.PNG" gives "png" and "a.tar.gz" gives "gz", so
// both are stored.
bool StoredUncompressed(const QString& fileName)
{
    static const QStringList kStored = {"gif", "png", "z",   "zip", "zoo", "arc", "lzh", "arj", "taz",
                                        "tgz", "lha", "rar", "ace", "cab", "gz",  "gzip", "jar"};
    return kStored.contains(QFileInfo(fileName).suffix().toLower());
}

void WriteZip(const QString& archive, const QString& baseDir, const QStringList& files, const ZipProgress& progress)
{
    int code = 0;
    // ZIP_TRUNCATE drops whatever an existing archive of that name held.
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        throw ZipError(QStringLiteral("A mentés nem hozható létre: %1 (%2)").arg(archive, ErrorText(code)));
    // Every failure after opening goes through here: the handle is discarded before throwing, so a
    // half-built archive is not written.
    auto fail = [&](const QString& what) {
        const QString text = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        throw ZipError(QStringLiteral("%1 (%2)").arg(what, text));
    };
    for (const QString& name : files) {
        const QByteArray utf8 = name.toUtf8();
        // A trailing "/" marks a folder entry; nothing is read from disk for it.
        if (name.endsWith(u'/')) {
            const zip_int64_t i = zip_dir_add(za, utf8.constData(), ZIP_FL_ENC_UTF_8);
            if (i < 0)
                fail(QStringLiteral("A mappa nem vehető fel a mentésbe: %1").arg(name));
            // The Unix mode sits in the upper 16 bits of the external attributes.
            zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFDIR | 0755u) << 16);
            continue;
        }
        const QString path = QDir(baseDir).filePath(name);
        zip_source_t* src = zip_source_file(za, QFile::encodeName(path).constData(), 0, -1);
        if (!src)
            fail(QStringLiteral("A fájl nem olvasható: %1").arg(path));
        // With ZIP_FL_OVERWRITE, a name given twice replaces the earlier entry instead of failing.
        const zip_int64_t i = zip_file_add(za, utf8.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (i < 0) {
            // A failed zip_file_add leaves the source with the caller, so it is freed here.
            zip_source_free(src);
            fail(QStringLiteral("A fájl nem vehető fel a mentésbe: %1").arg(name));
        }
        const bool stored = StoredUncompressed(name);
        // A stored entry takes level 0; the others take kLevel.
        zip_set_file_compression(za, zip_uint64_t(i), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : kLevel);
        zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
    }
    // Called for every 1 % of progress during zip_close; `progress` outlives that call because it
    // is this function's parameter.
    if (progress)
        zip_register_progress_callback_with_state(za, 0.01, OnProgress, nullptr, const_cast<ZipProgress*>(&progress));
    // The archive is written at the close (into a temporary file renamed at the end).
    if (zip_close(za) != 0)
        fail(QStringLiteral("Hiba történt a mentés írása során: %1").arg(archive));
}

ZipReader::ZipReader(const QString& archive) : m_archive(archive)
{
    int code = 0;
    // ZIP_CHECKCONS makes an inconsistent archive fail at opening instead of at reading.
    m_zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip)
        throw ZipError(QStringLiteral("A fájl nem olvasható ZIP csomagként: %1 (%2)").arg(archive, ErrorText(code)));
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry without a readable name makes the whole archive count as damaged. The
        // constructor throws, so the destructor never runs, and the handle is discarded here.
        if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            zip_discard(m_zip);
            m_zip = nullptr;
            throw ZipError(QStringLiteral("A csomag sérült: %1").arg(archive));
        }
        ZipEntry e;
        e.index = i;
        e.name = QString::fromUtf8(st.name);
        e.folder = e.name.endsWith(u'/');
        // An unknown size counts as 0, so any data in that entry later fails read's length check.
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_zip, zip_uint64_t(i), 0, &opsys, &attributes) == 0) {
            if (opsys == ZIP_OPSYS_UNIX) {
                const mode_t mode = mode_t(attributes >> 16);
                // Mode 0 carries no type and is not special; a symlink (S_IFLNK) or a device is.
                e.special = mode != 0 && !S_ISREG(mode) && !S_ISDIR(mode);
            } else if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT) {
                e.special = (attributes & kReparsePoint) != 0;
            }
        }
        m_entries.push_back(e);
    }
}

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

void ZipReader::read(const ZipEntry& entry, const QString& dest, const ZipProgress& progress)
{
    zip_file_t* zf = zip_fopen_index(m_zip, zip_uint64_t(entry.index), 0);
    if (!zf)
        throw ZipError(QStringLiteral("A csomag eleme nem olvasható: %1 (%2)").arg(entry.name, QString::fromUtf8(zip_strerror(m_zip))));
    QFile out(dest);
    // An empty `dest` only reads the entry through its checks, as TestZip does.
    if (!dest.isEmpty() && !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zip_fclose(zf);
        throw ZipError(QStringLiteral("A fájl nem írható: %1").arg(dest));
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            const QString text = QString::fromUtf8(zip_file_strerror(zf));
            zip_fclose(zf);
            throw ZipError(QStringLiteral("A csomag eleme hibás: %1 (%2)").arg(entry.name, text));
        }
        if (n == 0)
            break;
        total += n;
        // A declared size is what the free-space check counted on.
        if (total > entry.size) {
            zip_fclose(zf);
            throw ZipError(QStringLiteral("A csomag eleme hosszabb a megadottnál: %1").arg(entry.name));
        }
        if (!dest.isEmpty() && out.write(buffer.constData(), n) != n) {
            zip_fclose(zf);
            throw ZipError(QStringLiteral("A fájl nem írható: %1").arg(dest));
        }
        if (progress)
            progress();
    }
    // zip_fclose reports a checksum mismatch. A total below the declared size also fails, e.g. 10
    // bytes read of a declared 12.
    const int rc = zip_fclose(zf);
    if (rc != 0 || total != entry.size)
        throw ZipError(QStringLiteral("A csomag eleme hibás: %1 (%2)").arg(entry.name, ErrorText(rc)));
    if (!dest.isEmpty() && !out.flush())
        throw ZipError(QStringLiteral("A fájl nem írható: %1").arg(dest));
}

// `succeeded` includes folder entries, which are never read. An archive that cannot be opened
// gives 0 entries and 0 succeeded. A failing entry is skipped and the count goes on.
ZipCounts TestZip(const QString& archive, const ZipProgress& progress)
{
    ZipCounts counts;
    try {
        ZipReader reader(archive);
        counts.entries = int(reader.entries().size());
        for (const ZipEntry& e : reader.entries()) {
            try {
                if (!e.folder)
                    reader.read(e, QString(), progress);
                ++counts.succeeded;
            } catch (const ZipError&) {
            }
        }
    } catch (const ZipError&) {
    }
    return counts;
}

}  // namespace gabrolix::admin
