/*
 * Turns a target into a ZIP archive. ArchiveNames lists what the archive holds, relative to
 * SourceFolder. MakeBackup stages those names in a BackupWork folder, snapshotting database files
 * instead of copying them, and WriteZip packs the staged copies. The BackupWork object owns the
 * staging folder and the temporary archives WriteZip reports, so they go when MakeBackup returns
 * or throws. Database and zip failures leave as BackupError, which ZipActiveRaktar turns into an
 * empty path.
 */
#include "admin/Backup.h"
#include "admin/BackupWork.h"
#include "db/RoomTable.h"

#include "db/DbError.h"
#include "db/Snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gabrolix::admin {

QString StoreDirName(int n)
{
    return db::RoomDir(n);
}

QStringList ArchiveNames(const Target& target)
{
    QStringList names;
    // A store room's names are relative to its own folder, so its archive holds no folder entry.
    if (target.scope == Scope::StoreRoom) {
        const QDir dir(QDir(target.dbPath).filePath(StoreDirName(target.storeRoom)));
        if (!QFileInfo::exists(dir.filePath(kDbFile)))
            throw BackupError(QStringLiteral("A(z) %1. raktár nem található.").arg(target.storeRoom));
        names << kDbFile;
        if (QFileInfo::exists(dir.filePath(kVersionFile)))
            names << kVersionFile;
        return names;
    }
    const QDir root(target.dbPath);
    if (!QFileInfo::exists(root.filePath(kDbFile)))
        throw BackupError(QStringLiteral("Az adatbázis nem található: %1").arg(QDir::toNativeSeparators(target.dbPath)));
    names << kDbFile;
    // Each room's folder entry comes before its files, so MakeBackup makes the folder before
    // copying into it; rooms 1 and 3 give gabrolix.sqlite, Raktar_1/, Raktar_1/gabrolix.sqlite,
    // Raktar_3/, Raktar_3/gabrolix.sqlite, plus any version files.
    for (int n : StoreRoomsOf(target.dbPath)) {
        const QString dir = StoreDirName(n);
        names << dir + u'/' << dir + u'/' + kDbFile;
        if (QFileInfo::exists(root.filePath(dir + u'/' + kVersionFile)))
            names << dir + u'/' + kVersionFile;
    }
    return names;
}

namespace {

QString SourceFolder(const Target& target)
{
    return target.scope == Scope::StoreRoom ? QDir(target.dbPath).filePath(StoreDirName(target.storeRoom))
                                            : target.dbPath;
}

}  // namespace

QList<int> StoreRoomsOf(const QString& dbPath)
{
    QList<int> rooms;
    // Only numbers 1 to 20 are looked at, and a room folder without its database file is not
    // counted.
    for (int n = 1; n <= 20; ++n)
        if (QFileInfo::exists(QDir(dbPath).filePath(StoreDirName(n) + u'/' + kDbFile)))
            rooms << n;
    return rooms;
}

QString BackupFolder(const QString& programPath, const QString& dbPath)
{
    const QString dir = QDir(programPath).filePath(QStringLiteral("Backup"));
    MakeSharedFolder(dir, dbPath);
    return dir;
}

QString SafetyCopyPath(const QString& programPath)
{
    // The restore makes the folder, with the access every user of the database needs.
    return QDir(programPath).filePath(QStringLiteral("Backup/DBBackup.zip"));
}

void MakeBackup(const Target& target, const QString& archive, const QString& stagingParent,
                const ZipProgress& progress)
{
    // Listed first: a missing target throws before any dead backup is cleaned or any staging
    // folder is made.
    const QStringList names = ArchiveNames(target);
    const QDir source(SourceFolder(target));
    // What a backup killed before left there counts against the disk: gone before this one starts.
    RemoveDeadBackups(stagingParent);
    // Its destructor removes the staging folder, the temporaries reported through willWrite and
    // its lock, on return and on throw alike.
    BackupWork work(stagingParent, target.dbPath, true);
    const QDir staged(work.stagingFolder());
    try {
        for (const QString& name : names) {
            // A name ending in '/' is a folder entry and is made as a folder in the staging area.
            if (name.endsWith(u'/')) {
                staged.mkpath(name);
                ShareLikeDatabase(staged.filePath(name), target.dbPath);  // any user may remove it if this one dies
            } else if (name.endsWith(kDbFile)) {
                // The staged copy is only read by the archiver and then removed.
                db::SnapshotFile(source.filePath(name), staged.filePath(name), 8000, db::CopyKind::Scratch);
            } else if (!QFile::copy(source.filePath(name), staged.filePath(name))) {
                throw BackupError(QStringLiteral("A fájl nem másolható: %1").arg(source.filePath(name)));
            }
            // Progress ticks once per staged name and is also handed on to WriteZip.
            if (progress)
                progress();
        }
        // Each temporary archive is recorded in the lock file before it exists, so a cleaning
        // after a kill can remove it.
        WriteZip(archive, staged.path(), names, progress, [&](const QString& temp) { work.willWrite(temp); });
    } catch (const db::DbError& e) {
        throw BackupError(e.message());
    } catch (const ZipError& e) {
        throw BackupError(e.message());
    }
}

QString ZipActiveRaktar(const QString& programPath, const QString& dbPath, int storeRoom)
{
    const QString folder = BackupFolder(programPath, dbPath);
    const QString archive = QDir(folder).filePath(QStringLiteral("DBRaktar_%1.zip").arg(storeRoom));
    // The earlier archive goes first, so a failed attempt leaves no older archive to be taken for
    // this one.
    QFile::remove(archive);
    try {
        // The Backup folder is also the staging parent, so dead backups left there are cleaned by
        // this call.
        MakeBackup({dbPath, Scope::StoreRoom, storeRoom}, archive, folder);
    } catch (const BackupError&) {
        QFile::remove(archive);
        return QString();
    }
    // Only a finished archive is given the database's access.
    ShareLikeDatabase(archive, dbPath);
    return archive;
}

}  // namespace gabrolix::admin
