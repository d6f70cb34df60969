/*
 * Wraps libzip for the backup screens. WriteZip opens each file from "/" with no link followed,
 * adds it to an archive whose bytes go through OutputCommand into a temporary file beside the
 * target, and that file is synced and renamed over the archive only at commit. ZipReader opens an
 * archive with consistency checks, lists every entry with its declared sizes, encryption and
 * whether its external attributes mark a non-regular file, and reads one entry at a time with the
 * declared size enforced. TestZip runs a reader over every entry to count those that come back
 * whole, and ZipErrorText turns libzip codes into Hungarian messages.
 */
#include "admin/backup/Zip.h"

#include "db/NoFollow.h"
#include "db/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace gabrolix::admin {

namespace {

// Level 5: a store room of 1M ledger rows packs in a third of level 9's time
// into an archive 9 % larger; level 6 saves little more and doubles the time.
constexpr zip_uint32_t kLevel = 5;
constexpr zip_uint32_t kReparsePoint = 0x400;  // the DOS attribute of links and junctions

// Both overloads end in ZipErrorText, so the system errno is appended only where libzip types the
// code as a system error.
QString ErrorText(const zip_error_t* err)
{
    return ZipErrorText(zip_error_code_zip(err), zip_error_code_system(err));
}

QString ErrorText(zip_t* za)
{
    return ErrorText(zip_get_error(za));
}

// The archive as libzip writes it: into a temporary file of our own beside it,
// named to the caller before it is made, synced and renamed over the archive once
// whole. A write cut off leaves the old archive and that file.
struct Output {
    // The final path; the temporary file is renamed onto it only at commit.
    QString archive;
    // Told each candidate name before that file can exist, so a caller can find and remove a
    // leftover after a crash.
    std::function<void(const QString&)> onTemp;
    // Empty once renamed into place or discarded, which tells Discard there is nothing left to
    // unlink.
    QString temp;
    db::HandFile file;
    // `offset` is the current write position and `size` the furthest byte written, the end that
    // SEEK_WRITE resolves against.
    zip_uint64_t offset = 0, size = 0;
    zip_error_t error;
};

// Records the codes for libzip to fetch through ZIP_SOURCE_ERROR; -1 is what libzip takes as a
// failed command.
zip_int64_t Failed(Output* out, int zipCode, int systemCode)
{
    zip_error_set(&out->error, zipCode, systemCode);
    return -1;
}

// A name beside the archive that nothing else has, made with no link followed.
bool MakeTemp(Output* out)
{
    struct stat old {};
    // Only whether an archive already exists and its mode bits matter here, to carry its access
    // over to the replacement.
    const bool replaces = ::stat(QFile::encodeName(out->archive).constData(), &old) == 0;
    QByteArray name;
    // Candidates are named with the archive's path plus "." as prefix, opened read-write at mode
    // 0666 before the umask.
    out->file = db::MakeUnique(AT_FDCWD, QFile::encodeName(out->archive + u'.'), {}, db::NewKind::File, O_RDWR, 0666,
                               &name, [&](const QByteArray& candidate) {
                                   if (out->onTemp)
                                       out->onTemp(QFile::decodeName(candidate));
                               });
    if (!out->file.isOpen())
        return false;
    out->temp = QFile::decodeName(name);
    // An archive replaced keeps its access, as libzip's own writing keeps it.
    if (replaces && ::fchmod(out->file.fd(), old.st_mode & 0777) != 0) {
        // stays as this user's mask makes it
    }
    return true;
}

// pwrite may write less than asked, so the loop keeps going until every byte is down; a zero-byte
// write counts as a full disk. Example: 100 bytes at 0 give offset 100 and size 100; a seek to 10
// and 4 more bytes give offset 14 while size stays 100.
zip_int64_t Write(Output* out, const void* data, zip_uint64_t length)
{
    const char* p = static_cast<const char*>(data);
    zip_uint64_t left = length;
    while (left > 0) {
        const ssize_t n = ::pwrite(out->file.fd(), p, left, off_t(out->offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Failed(out, ZIP_ER_WRITE, n < 0 ? errno : ENOSPC);
        p += n;
        left -= zip_uint64_t(n);
        out->offset += zip_uint64_t(n);
    }
    out->size = std::max(out->size, out->offset);
    return zip_int64_t(length);
}

// Runs on rollback and again from WriteZip's Cleanup; after a commit has cleared `temp` it only
// closes the file.
void Discard(Output* out)
{
    out->file.close();
    if (!out->temp.isEmpty())
        ::unlink(QFile::encodeName(out->temp).constData());
    out->temp.clear();
}

// The function source libzip writes through: every command arrives here with the Output that
// WriteZip passed as state.
zip_int64_t OutputCommand(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd)
{
    auto* out = static_cast<Output*>(state);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
                                              ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                              ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:  // always a new archive: the old one is never read
        // With ZIP_CREATE, a stat failing as a read error with ENOENT makes libzip treat the
        // archive as absent and start a new one.
        return Failed(out, ZIP_ER_READ, ENOENT);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&out->error, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
        // Each write begins from an empty file, so the size from any earlier attempt must not
        // carry over.
        out->offset = out->size = 0;
        return MakeTemp(out) ? 0 : Failed(out, ZIP_ER_TMPOPEN, errno);
    case ZIP_SOURCE_WRITE: return Write(out, data, length);
    case ZIP_SOURCE_TELL_WRITE: return zip_int64_t(out->offset);
    case ZIP_SOURCE_SEEK_WRITE: {
        // libzip's helper resolves the whence in `data` against the current offset and the
        // furthest byte written, and rejects a position before the start.
        const zip_int64_t at = zip_source_seek_compute_offset(out->offset, out->size, data, length, &out->error);
        if (at < 0)
            return -1;
        out->offset = zip_uint64_t(at);
        return 0;
    }
    // Sync, close, rename in that order; `temp` is cleared only after the rename, so a failure at
    // any step leaves the file for Discard to unlink.
    case ZIP_SOURCE_COMMIT_WRITE: {
        // Synced first: a full disk that a file system only finds then is the archive's failure.
        if (::fsync(out->file.fd()) != 0)
            return Failed(out, ZIP_ER_WRITE, errno);
        if (out->file.close() != 0)
            return Failed(out, ZIP_ER_CLOSE, errno);
        if (::rename(QFile::encodeName(out->temp).constData(), QFile::encodeName(out->archive).constData()) != 0)
            return Failed(out, ZIP_ER_RENAME, errno);
        out->temp.clear();
        return 0;
    }
    case ZIP_SOURCE_ROLLBACK_WRITE: Discard(out); return 0;
    case ZIP_SOURCE_REMOVE:
        // libzip asks for removal when the archive ends with no entries; one that never existed
        // counts as removed.
        if (::unlink(QFile::encodeName(out->archive).constData()) != 0 && errno != ENOENT)
            return Failed(out, ZIP_ER_REMOVE, errno);
        return 0;
    // Output lives on WriteZip's stack, so there is nothing here to free.
    case ZIP_SOURCE_FREE: return 0;
    default: return Failed(out, ZIP_ER_OPNOTSUPP, 0);
    }
}

// libzip's fraction done is ignored; the callback only gives the screens a chance to run their
// events.
void OnProgress(zip_t*, double, void* state)
{
    const auto* progress = static_cast<const ZipProgress*>(state);
    if (progress && *progress)
        (*progress)();
}

}  // namespace

QString ZipErrorText(int zipCode, int systemCode)
{
    QString text;
    switch (zipCode) {
    case ZIP_ER_OK: text = QStringLiteral("nincs hiba"); break;
    case ZIP_ER_MULTIDISK: text = QStringLiteral("több lemezre írt csomag nem olvasható"); break;
    case ZIP_ER_RENAME: text = QStringLiteral("az ideiglenes fájl nem nevezhető át"); break;
    case ZIP_ER_CLOSE: text = QStringLiteral("a csomag nem zárható le"); break;
    case ZIP_ER_SEEK: text = QStringLiteral("hiba a fájlban való pozicionáláskor"); break;
    case ZIP_ER_READ: text = QStringLiteral("olvasási hiba"); break;
    case ZIP_ER_WRITE: text = QStringLiteral("írási hiba"); break;
    case ZIP_ER_CRC: text = QStringLiteral("ellenőrzőösszeg-hiba, az adat sérült"); break;
    case ZIP_ER_ZIPCLOSED: text = QStringLiteral("a csomag már le van zárva"); break;
    case ZIP_ER_NOENT: text = QStringLiteral("nincs ilyen fájl"); break;
    case ZIP_ER_EXISTS: text = QStringLiteral("a fájl már létezik"); break;
    case ZIP_ER_OPEN: text = QStringLiteral("a fájl nem nyitható meg"); break;
    case ZIP_ER_TMPOPEN: text = QStringLiteral("az ideiglenes fájl nem hozható létre"); break;
    case ZIP_ER_ZLIB: text = QStringLiteral("tömörítési hiba"); break;
    case ZIP_ER_MEMORY: text = QStringLiteral("nincs elég memória"); break;
    case ZIP_ER_CHANGED: text = QStringLiteral("az elem közben megváltozott"); break;
    case ZIP_ER_COMPNOTSUPP: text = QStringLiteral("ismeretlen tömörítési mód"); break;
    case ZIP_ER_EOF: text = QStringLiteral("a fájl idő előtt véget ér, csonka"); break;
    case ZIP_ER_INVAL: text = QStringLiteral("érvénytelen paraméter"); break;
    case ZIP_ER_NOZIP: text = QStringLiteral("a fájl nem ZIP csomag"); break;
    case ZIP_ER_INTERNAL: text = QStringLiteral("belső hiba"); break;
    case ZIP_ER_INCONS: text = QStringLiteral("a csomag szerkezete hibás"); break;
    case ZIP_ER_REMOVE: text = QStringLiteral("a fájl nem törölhető"); break;
    case ZIP_ER_DELETED: text = QStringLiteral("az elem törölve lett"); break;
    case ZIP_ER_ENCRNOTSUPP: text = QStringLiteral("ismeretlen titkosítási mód"); break;
    case ZIP_ER_RDONLY: text = QStringLiteral("a csomag csak olvasható"); break;
    case ZIP_ER_NOPASSWD: text = QStringLiteral("a csomag jelszóval védett"); break;
    case ZIP_ER_WRONGPASSWD: text = QStringLiteral("hibás jelszó"); break;
    case ZIP_ER_OPNOTSUPP: text = QStringLiteral("a művelet nem támogatott"); break;
    case ZIP_ER_INUSE: text = QStringLiteral("az erőforrás még használatban van"); break;
    case ZIP_ER_TELL: text = QStringLiteral("a fájlbeli pozíció nem kérdezhető le"); break;
    case ZIP_ER_COMPRESSED_DATA: text = QStringLiteral("a tömörített adat sérült"); break;
    case ZIP_ER_CANCELLED: text = QStringLiteral("a művelet megszakítva"); break;
    default: text = QStringLiteral("ismeretlen hiba (%1)").arg(zipCode); break;
    }
    // A nonzero systemCode is appended only for codes libzip types as system errors, so a stray
    // errno never shows up after a format error.
    if (zip_error_get_sys_type(zipCode) == ZIP_ET_SYS && systemCode != 0)
        text += QStringLiteral(": ") + db::SystemFailure(systemCode);
    return text;
}

bool StoredUncompressed(const QString& fileName)
{
    static const QStringList kStored = {"gif", "png", "z",   "zip", "zoo", "arc", "lzh", "arj", "taz",
                                        "tgz", "lha", "rar", "ace", "cab", "gz",  "gzip", "jar"};
    // Only the last suffix counts, in any case: "db.TAR.GZ" gives "gz" and is stored; a name with
    // no suffix is deflated.
    return kStored.contains(QFileInfo(fileName).suffix().toLower());
}

void WriteZip(const QString& archive, const QString& baseDir, const QStringList& files, const ZipProgress& progress,
              const std::function<void(const QString& temp)>& onTemp)
{
    // Cleanup's destructor runs on every exit, thrown or not, so a temporary file that was never
    // renamed is always unlinked and the error freed.
    Output out{archive, onTemp, {}, {}, 0, 0, {}};
    zip_error_init(&out.error);
    struct Cleanup {
        Output& out;
        ~Cleanup()
        {
            Discard(&out);
            zip_error_fini(&out.error);
        }
    } cleanup{out};
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_function_create(OutputCommand, &out, &error);
    // ZIP_TRUNCATE makes libzip start from no entries, matching the STAT answer that no old
    // archive is read.
    zip_t* za = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!za) {
        const QString text = ErrorText(&error);
        zip_error_fini(&error);
        zip_source_free(target);
        throw ZipError(QStringLiteral("A mentés nem hozható létre: %1 (%2)").arg(archive, text));
    }
    zip_error_fini(&error);
    // The text is fetched before zip_discard, which frees the archive and its error.
    auto fail = [&](const QString& what) {
        const QString text = ErrorText(za);
        zip_discard(za);
        throw ZipError(QStringLiteral("%1 (%2)").arg(what, text));
    };
    for (const QString& name : files) {
        const QByteArray utf8 = name.toUtf8();
        if (name.endsWith(u'/')) {
            const zip_int64_t i = zip_dir_add(za, utf8.constData(), ZIP_FL_ENC_UTF_8);
            if (i < 0)
                fail(QStringLiteral("A mappa nem vehető fel a mentésbe: %1").arg(name));
            // Unix mode bits go in the upper 16 bits of the external attributes; folders get
            // drwxr-xr-x.
            zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFDIR | 0755u) << 16);
            continue;
        }
        const QString path = QDir(baseDir).filePath(name);
        // No link anywhere on the way: `baseDir` is a real path.
        const QString top = QStringLiteral("/");
        const QString real = QFileInfo(path).absoluteFilePath();
        // The absolute path is opened from "/" with no link followed at any step; O_NONBLOCK keeps
        // a FIFO in the way from blocking the open.
        db::HandFile fd = db::OpenNoFollow(top, real, O_RDONLY | O_NONBLOCK);
        struct stat st {};
        const bool stated = fd.isOpen() && ::fstat(fd.fd(), &st) == 0;
        // The message code: the open's or fstat's errno when either failed, EISDIR for a folder,
        // EIO when a regular file could not be wrapped by fdopen, ENXIO for any other kind of
        // file.
        const int error = !stated ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? EIO : ENXIO;
        FILE* file = stated && S_ISREG(st.st_mode) ? ::fdopen(fd.fd(), "rb") : nullptr;
        // From here fclose owns the descriptor, so the HandFile must not close it a second time.
        if (file)
            fd.release();  // the FILE's now
        if (!file) {
            fd.close();
            zip_discard(za);
            // The chosen code is put back into errno, which the close and discard above may have
            // changed, before the message is built.
            errno = error;
            throw ZipError(db::NoFollowFailure(top, real, QStringLiteral("A fájl nem olvasható: %1"))
                           + QStringLiteral(" (%1)").arg(db::SystemFailure(error)));
        }
        // Offset 0 and length -1 take the whole file; once libzip has the source, freeing it
        // closes the FILE, so only this failure path calls fclose itself.
        zip_source_t* src = zip_source_filep(za, file, 0, -1);
        if (!src) {
            std::fclose(file);
            fail(QStringLiteral("A fájl nem olvasható: %1").arg(path));
        }
        // With ZIP_FL_OVERWRITE a name listed twice replaces the earlier entry instead of failing.
        const zip_int64_t i = zip_file_add(za, utf8.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (i < 0) {
            zip_source_free(src);
            fail(QStringLiteral("A fájl nem vehető fel a mentésbe: %1").arg(name));
        }
        const bool stored = StoredUncompressed(name);
        // Stored entries take level 0; the rest are deflated at kLevel.
        zip_set_file_compression(za, zip_uint64_t(i), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : kLevel);
        zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
    }
    // Called at most once per 1 % of progress; `progress` outlives zip_close, where the callback
    // runs.
    if (progress)
        zip_register_progress_callback_with_state(za, 0.01, OnProgress, nullptr, const_cast<ZipProgress*>(&progress));
    // The archive is written at the close (into a temporary file renamed at the end).
    if (zip_close(za) != 0)
        fail(QStringLiteral("Hiba történt a mentés írása során: %1").arg(archive));
}

ZipReader::ZipReader(const QString& archive) : m_archive(archive)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers while
    // opening, so an inconsistent archive fails here.
    m_zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // Taken at once so later calls cannot overwrite it before the message is built.
    const int sys = errno;
    if (!m_zip)
        throw ZipError(QStringLiteral("A fájl nem olvasható ZIP csomagként: %1 (%2)").arg(archive, ZipErrorText(code, sys)));
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // A constructor that throws gets no destructor call, so the archive is discarded and the
        // pointer cleared here by hand.
        if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            zip_discard(m_zip);
            m_zip = nullptr;
            throw ZipError(QStringLiteral("A csomag sérült: %1").arg(archive));
        }
        ZipEntry e;
        e.index = i;
        e.name = QString::fromUtf8(st.name);
        e.folder = e.name.endsWith(u'/');
        // Fields libzip could not fill count as zero.
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_zip, zip_uint64_t(i), 0, &opsys, &attributes) == 0) {
            if (opsys == ZIP_OPSYS_UNIX) {
                // Example: a stored mode of 0120777 has link type bits and is special; a mode of
                // 0644 with no type bits is a plain file.
                const mode_t mode = mode_t(attributes >> 16);
                // Some writers leave the file-type bits empty: that is a plain file.
                e.special = (mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode);
            } else if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT) {
                // The DOS attributes sit in the low bits, so the reparse-point bit marks links and
                // junctions.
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

void ZipReader::read(const ZipEntry& entry, QIODevice* out, const QString& dest, const ZipProgress& progress)
{
    // Flags 0 leave decompression and the CRC check to libzip.
    zip_file_t* zf = zip_fopen_index(m_zip, zip_uint64_t(entry.index), 0);
    if (!zf)
        throw ZipError(QStringLiteral("A csomag eleme nem olvasható: %1 (%2)").arg(entry.name, ErrorText(m_zip)));
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // One byte past the declared size is enough to refuse the entry.
        const qint64 want = std::min<qint64>(buffer.size(), entry.size - total + 1);
        const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(want));
        if (n < 0) {
            const QString text = ErrorText(zip_file_get_error(zf));
            zip_fclose(zf);
            throw ZipError(QStringLiteral("A csomag eleme hibás: %1 (%2)").arg(entry.name, text));
        }
        // zip_fread returns 0 only at the end of the entry's data.
        if (n == 0)
            break;
        total += n;
        // A declared size is what the free-space check counted on.
        if (total > entry.size) {
            zip_fclose(zf);
            throw ZipError(QStringLiteral("A csomag eleme hosszabb a megadottnál: %1").arg(entry.name));
        }
        if (out && out->write(buffer.constData(), n) != n) {
            zip_fclose(zf);
            throw ZipError(QStringLiteral("A fájl nem írható: %1").arg(dest));
        }
        if (progress)
            progress();
    }
    // A CRC mismatch can show up here as the close's return code as well as from a read.
    const int rc = zip_fclose(zf);
    if (rc != 0)
        throw ZipError(QStringLiteral("A csomag eleme hibás: %1 (%2)").arg(entry.name, ZipErrorText(rc)));
    // An entry that ends early fails too, so the declared size is always exactly what was written.
    if (total != entry.size)
        throw ZipError(QStringLiteral("A csomag eleme rövidebb a megadottnál: %1").arg(entry.name));
    // Only a file device is flushed; a write to it may sit in Qt's buffer until then.
    auto* file = qobject_cast<QFileDevice*>(out);
    if (file && !file->flush())
        throw ZipError(QStringLiteral("A fájl nem írható: %1").arg(dest));
}

// Any failure, the whole archive's or one entry's, is swallowed and only lowers the counts: an
// unreadable archive gives zero entries, so ok() is false. Folder entries count as succeeded
// without a read.
ZipCounts TestZip(const QString& archive, const ZipProgress& progress)
{
    ZipCounts counts;
    try {
        ZipReader reader(archive);
        counts.entries = int(reader.entries().size());
        for (const ZipEntry& e : reader.entries()) {
            try {
                if (!e.folder)
                    reader.read(e, nullptr, {}, progress);
                ++counts.succeeded;
            } catch (const ZipError&) {
            }
        }
    } catch (const ZipError&) {
    }
    return counts;
}

}  // namespace gabrolix::admin
