#pragma once
// What a backup (or a restore's safety copy) leaves in the Backup folder while it
// runs: a staging folder "mentes-XXXXXX" and, beside the archive it writes, a
// temporary archive. A process killed in between leaves them, the size of the
// database; whoever comes next removes them once no backup runs on them any more.
// That is told by a lock: the running one holds a POSIX lock on a file of its own
// ("mentes-XXXXXX.zar", never a database file), where it names the temporary
// archive before making it. The lock goes with the process, on any workstation.
// Every user of the database may read the lock file and so test its lock; only its
// maker may write it, as what it names is removed by whoever cleans after it.

#include "db/HandFile.h"

#include <QString>
#include <QStringList>

namespace gabrolix::admin {

class BackupWork {
public:
    // The lock file in `folder` (made when missing, as the Backup folder is), and with
    // `staging` the staging folder beside it; the folder with the access of the
    // database file at `dbPath`, the lock file with its reading access (written by
    // this user only). Throws BackupError when either cannot be made.
    BackupWork(const QString& folder, const QString& dbPath, bool staging);
    // Removes the staging folder, a temporary archive still there and the lock file.
    ~BackupWork();
    BackupWork(const BackupWork&) = delete;
    BackupWork& operator=(const BackupWork&) = delete;

    const QString& stagingFolder() const { return m_staging; }
    // Named before the temporary archive is made (WriteZip's onTemp), by its folder's real path.
    void willWrite(const QString& temp);

private:
    QString m_lock, m_staging;
    QStringList m_temps;
    db::HandFile m_file;
};

// Removes from `folder` what backups no longer running left there (their staging
// folders, their lock files) and the temporary archives they named, where no one but
// the lock file's owner could have named them and they are that owner's own temporary
// archives (a plain file of one name, never a database file) in a folder that owner
// may change, reached through no link; what another workstation's running backup
// holds stays. Staging folders without a lock file are of a program that made none.
// A link at `folder`'s own name leads it nowhere.
void RemoveDeadBackups(const QString& folder);

}  // namespace gabrolix::admin
