#pragma once
// While files are replaced, the alias root holds a record of the restore: the
// files it replaces, the folder with the archive's copies and the one with the
// state before. Every workstation looks for it at start, before it opens the
// database, and finishes or undoes the restore. A lock on a file beside it
// lets one workstation at a time restore or recover.

#include "admin/backup/OwnFiles.h"
#include "admin/backup/RestoreFiles.h"

#include "db/HandFile.h"

#include <QFileInfoList>
#include <QMap>
#include <QString>
#include <optional>

class QDir;

namespace gabrolix::admin {

// One workstation at a time: a POSIX lock on a file of its own (no database
// file), let go when this object ends or the process dies.
class RestoreLock {
public:
    RestoreLock(const QString& dbPath, int timeoutMs);
    RestoreLock(const RestoreLock&) = delete;
    RestoreLock& operator=(const RestoreLock&) = delete;
    bool held() const { return m_held; }
    // Why the lock file could not be opened; empty when it was (held or not).
    const QString& error() const { return m_error; }
    // And what will end that, in a sentence.
    const QString& until() const { return m_until; }

private:
    db::HandFile m_file;
    bool m_held = false;
    QString m_error, m_until;
};

struct Record {
    bool forward = true;  // finishing the restore; false: putting the saved state back
    QString staged, saved;  // folder names in the alias root
    QString safetyCopy;
    FileSet files;
    // What each folder held when the record was written: a file and its size.
    QMap<QString, qint64> stagedFiles, savedFiles;
    // And each database file's fingerprint (db::Fingerprint); none in an older program's record.
    QMap<QString, QString> stagedPrints = {}, savedPrints = {};
    // The live files SQLite could not read: saved as their bytes, their prints the bytes' hash.
    QStringList damaged = {};
};

// The files of the set that `folder` holds, with their sizes.
QMap<QString, qint64> FolderFiles(const QString& folder, const FileSet& set);
// The fingerprints of the database files of the set that `folder` (straight below
// the alias root) holds; of those in `asBytes` (a damaged file's bytes) the hash of
// their bytes. Throws DbError when one cannot be read.
QMap<QString, QString> FolderPrints(const QString& folder, const FileSet& set, const QStringList& asBytes = {});
// A folder still holds what the record says: applying it makes the files whole, each
// database file read through SQLite (those of `asBytes` as bytes) and with the
// fingerprint recorded. Throws InTheWay for what this user may not read there, DbError
// for what is missing, changed or not readable.
void CheckFolder(const QString& folder, const QMap<QString, qint64>& expected, const QMap<QString, QString>& prints,
                 const FileSet& set, const QStringList& asBytes = {});
// Whether the record says of every file what applying either folder makes of it.
bool Complete(const Record& r);

// The record written whole or not at all: a new file renamed over the old one.
void WriteRecord(const QString& dbPath, const Record& r);
void RemoveRecord(const QString& dbPath);
// The record, or nothing when there is none; throws DbError when it cannot be read
// or does not say of every file what to make of it (then nothing may be applied).
std::optional<Record> ReadRecord(const QString& dbPath);

// The entries of the alias root named like a restore's staging folders.
QFileInfoList StagingEntries(const QDir& root);
// The staging folders of restores that no record names any more, and a record
// never renamed into place (cut off while it was written).
void RemoveStaging(const QString& dbPath);

// A restore's folder straight below the alias root, under a name of its own and
// with that access from the start (see MakeOwnUnique), removed when it goes unless
// kept, through no link: whoever may write the root could have put one in its place.
class StagingFolder {
public:
    StagingFolder(const QString& root, const QString& prefix, const Access& access);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    bool isValid() const { return m_folder.isOpen(); }
    QString path() const;
    void keep() { m_kept = true; }

private:
    QString m_root, m_name;
    db::HandFile m_folder;
    bool m_kept = false;
};

}  // namespace gabrolix::admin
