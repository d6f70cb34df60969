#include "admin/backup/Backup.h"
#include "admin/backup/BackupWork.h"
#include "admin/backup/OwnFiles.h"
#include "admin/backup/SecondNames.h"
#include "db/RoomTable.h"

#include "db/DbError.h"
#include "db/NoFollow.h"
#include "db/OpenGate.h"
#include "db/Snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>

namespace gabrolix::admin {

QStringList ArchiveNames(const Target& target)
{
    QStringList names;
    if (target.scope == Scope::StoreRoom) {
        const QDir dir(QDir(target.dbPath).filePath(db::RoomDir(target.storeRoom)));
        if (!QFileInfo::exists(dir.filePath(kDbFile)))
            throw BackupError(QStringLiteral("A(z) %1. raktár nem található.").arg(target.storeRoom));
        names << kDbFile;
        if (db::PresentNoFollow(dir.path(), kVersionFile))  // a link there is named, to be refused
            names << kVersionFile;
        return names;
    }
    const QDir root(target.dbPath);
    if (!QFileInfo::exists(root.filePath(kDbFile)))
        throw BackupError(QStringLiteral("Az adatbázis nem található: %1").arg(QDir::toNativeSeparators(target.dbPath)));
    names << kDbFile;
    for (int n : db::StoreRoomsOf(target.dbPath)) {
        const QString dir = db::RoomDir(n);
        names << dir + u'/' << dir + u'/' + kDbFile;
        if (db::PresentNoFollow(target.dbPath, dir + u'/' + kVersionFile))
            names << dir + u'/' + kVersionFile;
    }
    return names;
}

namespace {

// The folder archived, relative to the alias root.
QString SourceFolder(const Target& target)
{
    return target.scope == Scope::StoreRoom ? db::RoomDir(target.storeRoom) + u'/' : QString();
}

}  // namespace

QString BackupFolder(const QString& programPath, const QString& dbPath)
{
    const QString dir = QDir(programPath).filePath(QStringLiteral("Backup"));
    try {
        MakeFolder(dir, AccessOf(dbPath));
    } catch (const db::DbError& e) {
        throw BackupError(e.message());
    }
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
    const QStringList names = ArchiveNames(target);
    const QString root = target.dbPath;
    const QString source = SourceFolder(target);
    try {
        // Nothing is read through a link below the root, nor a database file that is another's too.
        for (const QString& name : names) {
            if (!name.endsWith(kDbFile)) {
                db::RefuseLinkOnTheWay(root, source + name);
                continue;
            }
            db::RefuseLinkAtDatabase(root, source + name);
            if (const QString refusal = SecondNameRefusal(root, source + name); !refusal.isEmpty())
                throw BackupError(refusal);
        }
    } catch (const db::DbError& e) {
        throw BackupError(e.message());
    }
    // What a backup killed before left there counts against the disk: gone before this one starts.
    RemoveDeadBackups(stagingParent);
    BackupWork work(stagingParent, target.dbPath, true);
    // Filled by its real path, through no link (not even at its own name).
    const QString staged = db::NoLinkName(stagingParent, QFileInfo(work.stagingFolder()).fileName());
    const QString top = QStringLiteral("/");
    const Access access = AccessOf(target.dbPath);
    try {
        for (const QString& name : names) {
            if (name.endsWith(u'/')) {
                // Any user may remove it if this one dies.
                const QString path = QDir(staged).filePath(name);
                const db::HandFile in = db::OpenNoFollow(top, staged, O_PATH | O_DIRECTORY);
                if (!in.isOpen() || !MakeOwnFolder(in.fd(), QFile::encodeName(name.chopped(1)), access).isOpen())
                    throw db::DbError(db::NoFollowFailure(top, path, QStringLiteral("A mappa nem hozható létre: %1")));
            } else if (name.endsWith(kDbFile)) {
                // The staged copy is only read by the archiver and then removed.
                db::SnapshotFile(db::NoLinkName(root, source + name), QDir(staged).filePath(name), 8000,
                                 db::CopyKind::Scratch);
            } else {
                const QByteArray text = db::ReadNoFollow(root, source + name, 1 << 20);
                const QString path = QDir(staged).filePath(name);
                db::HandFile out = db::OpenNoFollow(top, path, O_WRONLY | O_CREAT | O_EXCL, 0600);
                if (!out.isOpen())
                    throw db::DbError(db::NoFollowFailure(top, path, QStringLiteral("A fájl nem írható: %1")));
                if (!out.writeAll(text) || out.close() != 0)
                    throw BackupError(QStringLiteral("A fájl nem írható: %1").arg(path));
            }
            if (progress)
                progress();
        }
        WriteZip(archive, staged, names, progress, [&](const QString& temp) { work.willWrite(temp); });
    } catch (const db::DbError& e) {
        throw BackupError(e.message());
    } catch (const ZipError& e) {
        throw BackupError(e.message());
    }
}

QString ZipActiveRaktar(const QString& programPath, const QString& dbPath, int storeRoom, QString* why)
{
    // Removed through no link: whoever may write the program folder could put one at Backup.
    const QString name = QStringLiteral("Backup/DBRaktar_%1.zip").arg(storeRoom);
    const QString archive = QDir(programPath).filePath(name);
    try {
        const QString folder = BackupFolder(programPath, dbPath);
        db::RemoveNoFollow(programPath, name);
        MakeBackup({dbPath, Scope::StoreRoom, storeRoom}, archive, folder);
    } catch (const BackupError& e) {
        db::RemoveNoFollow(programPath, name);
        if (why)
            *why = e.message();
        return QString();
    }
    ShareLikeDatabase(archive, dbPath);
    return archive;
}

}  // namespace gabrolix::admin
