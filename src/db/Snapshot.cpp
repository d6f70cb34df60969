#include "db/Snapshot.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/EngineError.h"
#include "db/LockHolder.h"
#include "db/LockWait.h"
#include "db/OpenGate.h"
#include "db/NoFollow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace gabrolix::db {

namespace {

// `name` is what SQLite opens (a file or a URI), through no link; `file` names it in a message.
sqlite3* Open(const QString& name, int flags, int busyTimeoutMs, const QString& file = QString())
{
    InstallFileGate();
    RefuseOddJournalNames(file.isEmpty() ? name : file);
    ForgetGateRefusal();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = EngineErrorText(db, rc, file.isEmpty() ? name : file);
        sqlite3_close(db);
        throw DbError(msg);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    AddProgramSql(db);  // a check of the indexes compares their keys as the program does
    return db;
}

void Exec(sqlite3* db, const char* sql, const QString& file)
{
    ForgetGateRefusal();
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        RaiseEngineError(db, rc, file);
}

// A failure the copy meets while it reads: the source's lock held by another
// connection, its pages damaged or cut short.
bool ReadFault(int rc)
{
    const EngineFault f = FaultOf(rc, 0);
    return f == EngineFault::Locked || f == EngineFault::Damaged || rc == SQLITE_IOERR_READ
           || rc == SQLITE_IOERR_SHORT_READ;
}

// All pages in one step: the source is read under one shared lock, so the copy
// is one consistent state even while other processes commit around it. A failure
// names the file it is about: the source where it is read, the copy where it is written.
void Copy(sqlite3* dest, const QString& destName, sqlite3* source, const QString& sourceName)
{
    // The source's first page, its journal and its lock: what fails here is the source's.
    Exec(source, "SELECT count(*) FROM sqlite_master", sourceName);
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup)
        RaiseEngineError(dest, sqlite3_errcode(dest), destName);
    const int step = sqlite3_backup_step(backup, -1);
    const int rc = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE)
        RaiseEngineError(step == SQLITE_BUSY || step == SQLITE_LOCKED ? source : dest, step,
                         ReadFault(step) ? sourceName : destName);
    if (rc != SQLITE_OK)
        RaiseEngineError(dest, rc, ReadFault(rc) ? sourceName : destName);
}

// The rows of `sql`, a tab between columns and a line a row; throws DbError naming `file`.
QByteArray Rows(sqlite3* db, const char* sql, const QString& file)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    QByteArray out;
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(st);
        for (int i = 0; i < columns; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            out += QByteArray(text ? text : "") + (i + 1 < columns ? '\t' : '\n');
        }
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        RaiseEngineError(db, rc, file);
    return out;
}

// Why SQLite cannot read a file whole, or nothing. Taking a lock reads the first page
// only; a page past it (where a disk fault strikes as well) is met by a walk of every tree.
QString Unreadable(sqlite3* db, const QString& file)
{
    try {
        const QByteArray found = Rows(db, "PRAGMA main.quick_check(1)", file).trimmed();
        return found == "ok" ? QString() : EngineErrorText(SQLITE_CORRUPT, 0, QString::fromUtf8(found), file);
    } catch (const DatabaseDamaged& e) {
        return e.message();
    } catch (const DbError&) {
        return {};  // no check of it (an index of the console's naming what the program lacks): read as before
    }
}

QString FingerprintOf(sqlite3* db, const QString& file)
{
    // The schema first: its read is what fails on a file that is no database.
    const QByteArray schema =
        Rows(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema ORDER BY type, name", file);
    const QByteArray shape = Rows(db, "PRAGMA main.page_size", file) + Rows(db, "PRAGMA main.page_count", file)
                             + Rows(db, "PRAGMA main.user_version", file);
    return QString::fromLatin1(shape.trimmed().replace('\n', '/')) + u'/'
           + QString::fromLatin1(QCryptographicHash::hash(schema, QCryptographicHash::Sha256).toHex());
}

// A copy made before at `dest` goes; `dest` has no link in its path (as every
// name given here), so a link on the way is not followed to remove another file.
void RemoveCopy(const QString& dest)
{
    RemoveNoFollow(QStringLiteral("/"), QFileInfo(dest).absoluteFilePath());
}

// What a restore's wait without end for `file` waits for, and whom, and what a stop there leaves.
QString WaitingText(sqlite3* db, const QString& file)
{
    return QStringLiteral("A visszatöltés arra vár, hogy egy másik munkaállomás elengedje ezt a fájlt:\r%1\r%2\r"
                          "Ha leállítja, a program kilép, és a következő induláskor folytatja a visszatöltést.")
        .arg(QDir::toNativeSeparators(file), LockHolderSentence(db));
}

}  // namespace

QString Fingerprint(const QString& file)
{
    sqlite3* db = Open(file, SQLITE_OPEN_READONLY, 0);
    try {
        const QString print = FingerprintOf(db, file);
        sqlite3_close(db);
        return print;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

void SnapshotFile(const QString& source, const QString& dest, int busyTimeoutMs, CopyKind kind)
{
    sqlite3* src = Open(source, SQLITE_OPEN_READONLY, busyTimeoutMs);
    sqlite3* out = nullptr;
    try {
        RemoveCopy(dest);
        out = Open(dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busyTimeoutMs);
        if (kind == CopyKind::Scratch) {
            Exec(out, "PRAGMA journal_mode=OFF", dest);
            Exec(out, "PRAGMA synchronous=OFF", dest);
        }
        Copy(out, dest, src, source);
    } catch (...) {
        sqlite3_close(out);
        sqlite3_close(src);
        throw;
    }
    const int rc = sqlite3_close(out);
    sqlite3_close(src);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("A másolat nem zárható le: %1").arg(dest));
}

ExclusiveFile::ExclusiveFile(const QString& file, int busyTimeoutMs, bool evenDamaged)
    : m_file(file),
      m_db(Open(file, SQLITE_OPEN_READWRITE, busyTimeoutMs == kUntilFree ? Database::kLockSliceMs : busyTimeoutMs))
{
    // In exclusive locking mode the lock taken by BEGIN EXCLUSIVE stays after the
    // transaction, until the connection closes.
    const auto take = [&](const char* journalMode, const char* end) {
        Exec(m_db, journalMode, file);
        // Held, the file keeps its journal after each commit: emptied there, it takes
        // no room while the other files of a restore are replaced.
        Exec(m_db, "PRAGMA journal_size_limit=0", file);
        const int rc = WaitForLocks([&] { return sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr); },
                                    busyTimeoutMs == kUntilFree ? -1 : 0, [&] { return WaitingText(m_db, file); });
        if (rc != SQLITE_OK)
            RaiseEngineError(m_db, rc, file);
        Exec(m_db, end, file);
    };
    try {
        // Opened read-only (a lease the open did not wait out), the hold could write nothing back.
        if (const QString readOnly = UnwantedReadOnly(m_db, "main", file); !readOnly.isEmpty())
            throw DbError(readOnly);
        Exec(m_db, "PRAGMA locking_mode=EXCLUSIVE", file);
        try {
            take("PRAGMA journal_mode=DELETE", "COMMIT");
            // Held as any other, it is damaged all the same where a page past the first is.
            if (evenDamaged)
                m_damaged = Unreadable(m_db, file);
        } catch (const DatabaseDamaged& e) {
            if (!evenDamaged)
                throw;
            // Taken for an empty file (SQLite's reset flag), it is locked as any other. The
            // first page the transaction makes anew goes back with it, journaled in memory:
            // nothing is written, beside the file or into it.
            m_damaged = e.message();
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
            take("PRAGMA journal_mode=MEMORY", "ROLLBACK");
            Exec(m_db, "PRAGMA journal_mode=DELETE", file);
        }
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

ExclusiveFile::~ExclusiveFile()
{
    sqlite3_close(m_db);
}

void ExclusiveFile::readable()
{
    if (damaged())
        throw DatabaseDamaged(m_damaged);
}

void ExclusiveFile::snapshotTo(const QString& dest)
{
    readable();
    RemoveCopy(dest);
    sqlite3* out = Open(dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
    try {
        Copy(out, dest, m_db, m_file);
    } catch (...) {
        sqlite3_close(out);
        throw;
    }
    if (sqlite3_close(out) != SQLITE_OK)
        throw DbError(QStringLiteral("A másolat nem zárható le: %1").arg(dest));
}

void ExclusiveFile::replaceFrom(const QString& source)
{
    sqlite3* src = Open(source, SQLITE_OPEN_READONLY, 0);
    try {
        Copy(m_db, m_file, src, source);
    } catch (...) {
        sqlite3_close(src);
        throw;
    }
    sqlite3_close(src);
    if (damaged()) {
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
        m_damaged.clear();
    }
}

QString ExclusiveFile::fingerprint()
{
    readable();
    return FingerprintOf(m_db, m_file);
}

sqlite3_file* ExclusiveFile::handle()
{
    sqlite3_file* f = nullptr;
    const int rc = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &f);
    if (rc != SQLITE_OK || !f || !f->pMethods)
        RaiseEngineError(m_db, rc == SQLITE_OK ? SQLITE_MISUSE : rc, m_file);
    return f;
}

namespace {

// SQLite's unix layer reads and writes less than 128 KiB in one call.
constexpr int kChunk = 64 << 10;

[[noreturn]] void RaiseFileError(sqlite3* db, int rc, const QString& file)
{
    int error = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
    throw DbError(EngineErrorText(rc, error, QString::fromUtf8(sqlite3_errstr(rc)), file));
}

}  // namespace

QByteArray ExclusiveFile::bytes()
{
    sqlite3_file* f = handle();
    sqlite3_int64 size = 0;
    int rc = f->pMethods->xFileSize(f, &size);
    QByteArray out;
    if (rc == SQLITE_OK)
        out.resize(qsizetype(size));
    for (sqlite3_int64 at = 0; rc == SQLITE_OK && at < size; at += kChunk)
        rc = f->pMethods->xRead(f, out.data() + at, int(std::min<sqlite3_int64>(kChunk, size - at)), at);
    if (rc != SQLITE_OK)
        RaiseFileError(m_db, rc, m_file);
    return out;
}

void ExclusiveFile::putBytes(const QByteArray& bytes)
{
    sqlite3_file* f = handle();
    int rc = SQLITE_OK;
    for (qsizetype at = 0; rc == SQLITE_OK && at < bytes.size(); at += kChunk)
        rc = f->pMethods->xWrite(f, bytes.constData() + at, int(std::min<qsizetype>(kChunk, bytes.size() - at)), at);
    if (rc == SQLITE_OK)
        rc = f->pMethods->xTruncate(f, bytes.size());
    if (rc == SQLITE_OK)
        rc = f->pMethods->xSync(f, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK)
        RaiseFileError(m_db, rc, m_file);
}

}  // namespace gabrolix::db
