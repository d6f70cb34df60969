#pragma once
// Whole-file copies of one database file through SQLite's online backup API:
// a backup reads a consistent snapshot while other workstations keep working,
// and a restore writes into the live file (journaled, under an exclusive lock)
// instead of replacing it underneath connections that other processes hold open.
//
// Every file is opened through no link, with SQLite's no-follow flag, which
// refuses a link anywhere in the path: name files by NoLinkName (db/NoFollow.h),
// the real path of the folder they belong to and the names below it.

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_file;

namespace gabrolix::db {

// Whether a copy must survive a crash, or is a scratch file read once and
// removed (written without journal and fsync: half the time of a large copy).
enum class CopyKind { Durable, Scratch };

// Copies `source` into `dest` (created or overwritten). Waits for a writer of
// another workstation up to `busyTimeoutMs`; throws DatabaseLocked after that
// and DbError on any other failure.
void SnapshotFile(const QString& source, const QString& dest, int busyTimeoutMs = 8000,
                  CopyKind kind = CopyKind::Durable);

// What a database file holds as SQLite reads it: its page size and count, its user
// version and its schema's text, hashed. A copy made through SQLite's backup has its
// source's; a file emptied, cut short or given other tables has another. Opened
// read-only; throws DbError when the file cannot be read as a database.
QString Fingerprint(const QString& file);

// Holds one database file so that no other connection reads or writes it,
// until destroyed. While held, its content can be copied out or replaced, in the
// file itself: every connection that has it open, in any process, goes on with it.
class ExclusiveFile {
public:
    // Waits for the other connections of the file to let it go up to `busyTimeoutMs`
    // and throws DatabaseLocked after that; with kUntilFree until they have, telling
    // the lock-wait hook (db/Database.h) as every lock wait does, saying what it waits
    // for and who holds the file (db/LockWait.h), and throwing LockWaitStopped where the
    // user stops it there. A file SQLite cannot read as a database throws DatabaseDamaged,
    // or with `evenDamaged` is held all the same (damaged()): SQLite takes its locks taking
    // it for an empty one, and its content is then only its bytes, or replaced. With
    // `evenDamaged` every page is read: one SQLite cannot read past the first makes the
    // file damaged() too, held as any other.
    static constexpr int kUntilFree = -1;
    ExclusiveFile(const QString& file, int busyTimeoutMs, bool evenDamaged = false);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    const QString& file() const { return m_file; }
    bool damaged() const { return !m_damaged.isEmpty(); }
    // The content as held, into `dest`.
    void snapshotTo(const QString& dest);
    // Makes the held file a copy of `source`; one journaled step: a failure
    // leaves the file as it was. A damaged one is readable afterwards.
    void replaceFrom(const QString& source);
    // The held file's Fingerprint.
    QString fingerprint();

    // The held file's bytes as they are, and the held file made `bytes` (on the disk),
    // through SQLite's own descriptor of it: no other one is opened or closed while its
    // locks are held. Not journaled: done again after a break, it gives the same result.
    // The hold knows nothing of the file then, and only serves to be let go.
    QByteArray bytes();
    void putBytes(const QByteArray& bytes);

private:
    sqlite3_file* handle();
    void readable();

    QString m_file;
    sqlite3* m_db = nullptr;
    QString m_damaged;  // why SQLite could not read it
};

}  // namespace gabrolix::db
