#pragma once
// The restore of a backup archive over the whole database or one store room. It
// checks the whole archive before it touches anything, extracts it into a staging
// folder and verifies every database in it, saves the current state, then copies
// the files in under an exclusive lock; a failure puts the saved state back. A
// restore cut off half-way is finished or undone by the next start.

#include "admin/backup/Basics.h"
#include "admin/backup/RestoreError.h"
#include "admin/backup/Zip.h"

#include <QString>
#include <functional>

namespace gabrolix::admin {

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
    Stopped,         // the user stopped it where it waited for another workstation: the record
                     // stays as a kill would leave it, for the next start to go on its way
                     // (detail: why it was putting the saved state back, if it was)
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
