#pragma once
// Backup and restore of the whole database or of one store room as a ZIP
// archive. A backup never zips live files: each database file is first copied
// through SQLite's online backup API into a staging folder, and the archive is
// made of that snapshot. A restore checks the whole archive before it touches
// anything, extracts it into a staging folder and verifies every database in
// it, saves the current state, then copies the files in under an exclusive
// lock; a failure puts the saved state back.
//
// Archive layout: the whole database holds "gabrolix.sqlite" (the root with
// login and raktarak) and "Raktar_<n>/" folders with the store room's
// "gabrolix.sqlite" and "db_version.txt"; a store room's archive holds its two
// files and no folder.

#include "admin/Zip.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace gabrolix::admin {

enum class Scope { Database, StoreRoom };

// What a backup reads or a restore replaces.
struct Target {
    QString dbPath;      // the alias root
    Scope scope = Scope::Database;
    int storeRoom = 0;   // StoreRoom: the store room; Database: the active one the archive must hold (0: any)
};

inline const QString kDbFile = QStringLiteral("gabrolix.sqlite");
inline const QString kVersionFile = QStringLiteral("db_version.txt");
// A restore's names in the alias root: its record (written beside under a longer
// name first), the lock of the one workstation restoring, and its staging folders.
inline const QString kRecordFile = QStringLiteral("visszatoltes.naplo");
inline const QString kNewRecordFile = QStringLiteral("visszatoltes.naplo.uj");
inline const QString kLockFile = QStringLiteral("visszatoltes.zar");
inline const QString kStagePrefix = QStringLiteral("visszatoltes-");
inline const QString kSavedPrefix = QStringLiteral("allapot-");

// The folder of store room n below the alias root: "Raktar_<n>".
QString StoreDirName(int n);
// The store rooms (1..20) that have a database file under dbPath.
QList<int> StoreRoomsOf(const QString& dbPath);
// The names an archive of the target holds, relative to the folder archived
// ("Raktar_1/" is a folder entry). Throws BackupError when the target is missing.
QStringList ArchiveNames(const Target& target);

// The folder of the safety copy and of the error report's archive; created when missing,
// as MakeSharedFolder (OwnFiles.h) makes it for the database at `dbPath`.
QString BackupFolder(const QString& programPath, const QString& dbPath);
// The safety copy of the whole database made before every restore (its folder is
// the restore's to make when missing).
QString SafetyCopyPath(const QString& programPath);

class BackupError : public Error {
public:
    using Error::Error;
};

// Writes the target into `archive` (replaced). Snapshots go into a staging
// folder under `stagingParent`, removed afterwards. Throws BackupError.
void MakeBackup(const Target& target, const QString& archive, const QString& stagingParent,
                const ZipProgress& progress = {});

// The active store room into Backup/DBRaktar_<n>.zip for the error report,
// without any message; the archive's path, or empty when it could not be made
// (then *why, when given, says why).
QString ZipActiveRaktar(const QString& programPath, const QString& dbPath, int storeRoom, QString* why = nullptr);

// ---------------------------------------------------------------- restore

class RestoreError : public Error {
public:
    enum class Kind {
        Refused,     // the archive does not fit: nothing was touched
        Locked,      // another workstation holds a file being replaced, or the restore's own
                     // lock file cannot be opened: nothing was touched
        SafetyCopy,  // the current state could not be saved: nothing was touched
        InTheWay,    // a file or folder of the database this user may not change (another
                     // user's journal, a folder it may not write in), or a database file that
                     // cannot be opened: nothing was touched
    };
    // `until`: for what stands in the way, a sentence saying what will end it.
    RestoreError(Kind kind, const QString& message, const QString& until = QString())
        : Error(message), m_kind(kind), m_until(until)
    {
    }
    Kind kind() const { return m_kind; }
    const QString& until() const { return m_until; }

private:
    Kind m_kind;
    QString m_until;
};

enum class RestoreStep { Checking, SafetyCopy, SafetyTest, Restoring, RollingBack };

struct RestoreRequest {
    Target target;
    QString archive;
    QString safetyCopy;     // the whole database is saved here first (replaced)
    int lockTimeoutMs = 3000;  // how long a workstation's running transaction is waited for
    // Bytes free at a path; empty: what the file system says.
    std::function<qint64(const QString& path)> freeSpace;
    std::function<void(RestoreStep)> onStep;
    // Called before and after each database file is replaced (tests inject a failure here).
    std::function<void(const QString& relativePath)> beforeReplace;
    std::function<void(const QString& relativePath)> afterReplace;
    ZipProgress progress;
};

enum class RestoreOutcome {
    Restored,
    RolledBack,      // the copying failed; the saved state is back
    RollbackFailed,  // and putting it back failed too
};

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Restored;
    QString detail;  // the error that made it roll back
    // The live files (below the alias root) SQLite could not read: the archive's copies
    // replaced them, or, rolled back, their bytes are back as they were.
    QStringList damaged;
};

// The whole restore. Our own connections to the target must be closed by the
// caller first and opened again afterwards. Throws RestoreError while nothing
// has been changed. The archive is staged in folders "visszatoltes-*" and
// "allapot-*" (the state before) in the alias root, and before the first file
// is replaced a record of the restore is written there, on the disk.
RestoreResult RestoreArchive(const RestoreRequest& request);

enum class RecoveryOutcome {
    None,      // no restore was cut off
    Finished,  // a restore cut off while it replaced the files is finished from its staged copies
    Undone,    // it could not be finished: the state before it is back
    Busy,      // another workstation restores or holds the files: the database must not be opened yet
    Blocked,   // something this user cannot change stands in the way (another user's file,
               // a full disk, a link at a file or folder of the database, a lock file it may
               // not open; the detail says what): the record stays as it was, for the next
               // start that can to go on in the same direction; the database must not be opened
    Failed,    // neither (or its record is not whole): the files may be half-way, the
               // database must not be opened
};

struct Recovery {
    RecoveryOutcome outcome = RecoveryOutcome::None;
    QString detail;
    QString safetyCopy;  // the cut-off restore's safety copy
    QString until;       // Blocked: a sentence saying what will end it
    QStringList damaged = {};  // Finished or Undone: as RestoreResult::damaged
};

// At start, before any connection to the database exists: a restore cut off
// on any workstation (its record in the alias root) is finished or undone, and
// staging folders left behind are removed. `hooks` is told of each database file
// replaced, as a restore's own request is (tests inject a failure there).
Recovery RecoverRestore(const QString& dbPath, int lockTimeoutMs = 30000, const RestoreRequest* hooks = nullptr);

// From now on this process commits nothing to a file that the record of a restore
// cut off on some workstation names: a workstation running since before the cut
// never recovered it, and the next start's finish or undo would take such writes
// away. Its other files are written on.
void GuardWritesAgainstCutOffRestores();

}  // namespace gabrolix::admin
