#pragma once
// Backup of the whole database or of one store room as a ZIP archive. A backup
// never zips live files: each database file is first copied through SQLite's
// online backup API into a staging folder, and the archive is made of that
// snapshot (the restore is in Restore.h).
//
// Archive layout: the whole database holds "gabrolix.sqlite" (the root with
// login and raktarak) and "Raktar_<n>/" folders with the store room's
// "gabrolix.sqlite" and "db_version.txt"; a store room's archive holds its two
// files and no folder.

#include "admin/Error.h"
#include "admin/backup/Basics.h"
#include "admin/backup/Zip.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace gabrolix::admin {

// The names an archive of the target holds, relative to the folder archived
// ("Raktar_1/" is a folder entry). Throws BackupError when the target is missing.
QStringList ArchiveNames(const Target& target);

// The folder of the safety copy and of the error report's archive; created when missing,
// as MakeFolder (OwnFiles.h) makes it for the database at `dbPath`. Throws BackupError
// saying what stops it; a link at its name is refused, naming it.
QString BackupFolder(const QString& programPath, const QString& dbPath);
// The safety copy of the whole database made before every restore (its folder is
// the restore's to make when missing).
QString SafetyCopyPath(const QString& programPath);

// Writes the target into `archive` (replaced). Snapshots go into a staging
// folder under `stagingParent`, removed afterwards. Throws BackupError.
void MakeBackup(const Target& target, const QString& archive, const QString& stagingParent,
                const ZipProgress& progress = {});

// The active store room into Backup/DBRaktar_<n>.zip for the error report,
// without any message; the archive's path, or empty when it could not be made
// (then *why, when given, says why).
QString ZipActiveRaktar(const QString& programPath, const QString& dbPath, int storeRoom, QString* why = nullptr);

}  // namespace gabrolix::admin
