#include "admin/backup/OwnFiles.h"

#include "db/DbError.h"
#include "db/FileRegistry.h"
#include "db/NoFollow.h"
#include "db/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace gabrolix::admin {

void ShareAt(const QString& path, const Access& access, bool folder)
{
    // Whoever may write the folder may have put a pipe there since: not waited on, nor shared.
    const db::HandFile fd =
        db::HandFile::OpenAt(AT_FDCWD, QFile::encodeName(path), (folder ? O_DIRECTORY : O_NONBLOCK) | O_RDONLY);
    struct stat st {};
    if (fd.isOpen() && ::fstat(fd.fd(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
        Share(fd.fd(), access, folder);
}

QString Existing(const QString& path)
{
    QString at = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at)
        at = QFileInfo(at).absolutePath();
    return at;
}

namespace {

// Why a folder could not be made, in brackets: what stops it in the nearest folder above that is there.
QString WhyNoFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(Existing(QFileInfo(path).absolutePath()));
    struct stat st {};
    int error = 0;
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        error = ENOTDIR;
    else if (::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        error = errno;
    else if (struct statvfs fs {}; ::statvfs(name.constData(), &fs) == 0 && fs.f_bavail == 0)
        error = ENOSPC;
    return error == 0 ? QString() : QStringLiteral(" (%1)").arg(db::SystemFailure(error));
}

}  // namespace

void MakeFolder(const QString& path, const Access& access)
{
    const QFileInfo fi(QFileInfo(path).absoluteFilePath());
    const db::HandFile parent = db::HandFile::Folder(fi.path());
    if (!parent.isOpen() || !MakeOwnFolder(parent.fd(), QFile::encodeName(fi.fileName()), access).isOpen()) {
        struct stat st {};
        if (parent.isOpen() && ::fstatat(parent.fd(), QFile::encodeName(fi.fileName()).constData(), &st,
                                         AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            throw db::DbError(db::LinkRefusal(fi.filePath()));  // never made or entered through it
        throw db::DbError(QStringLiteral("A mappa nem hozható létre: %1").arg(fi.filePath()) + WhyNoFolder(fi.filePath()));
    }
}

namespace {

// The folder `relative` lies in, below the alias root, reached through no link.
db::HandFile FolderAbove(const QString& root, const QString& relative)
{
    const QString above = QFileInfo(relative).path();
    return above == u"." ? db::HandFile::Folder(root) : db::OpenNoFollow(root, above, O_PATH | O_DIRECTORY);
}

}  // namespace

void MakeFolderBelow(const QString& root, const QString& relative, const Access& access)
{
    if (relative.isEmpty() || relative == u".")
        return;
    const db::HandFile parent = FolderAbove(root, relative);
    if (!parent.isOpen() || !MakeOwnFolder(parent.fd(), QFile::encodeName(QFileInfo(relative).fileName()), access).isOpen())
        throw db::DbError(db::NoFollowFailure(root, relative, QStringLiteral("A mappa nem hozható létre: %1")));
}

bool MakeEmptyFileBelow(const QString& root, const QString& relative, const Access& access)
{
    const db::HandFile parent = FolderAbove(root, relative);
    if (parent.isOpen()) {
        const QByteArray name = QFile::encodeName(QFileInfo(relative).fileName());
        // Our descriptor is of the new file alone: closing it lets go of no lock SQLite holds.
        if (const db::HandFile made = db::MakeOwnNew(parent.fd(), name, db::NewKind::File, access); made.isOpen()) {
            // A journal made so is SQLite's to write, not a stranger's file to take away.
            struct stat st {};
            if (name.endsWith("-journal") && ::fstat(made.fd(), &st) == 0)
                db::MadeForJournal(st);
            return true;
        }
        if (errno == EEXIST)
            return false;
    }
    throw db::DbError(db::NoFollowFailure(root, relative, QStringLiteral("A fájl nem hozható létre: %1")));
}

void RemoveBelow(const QString& root, const QString& relative)
{
    if (!db::RemoveNoFollow(root, relative))
        throw db::DbError(db::NoFollowFailure(root, relative, QStringLiteral("A fájl nem törölhető: %1")));
}

void ShareLikeDatabase(const QString& path, const QString& dbPath)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode))
        ShareAt(path, AccessOf(dbPath), S_ISDIR(st.st_mode));
}

bool SyncFolder(const QString& path)
{
    // The alias root's own path is followed as the system follows it.
    const db::HandFile fd = db::HandFile::Folder(path, true);
    return fd.isOpen() && ::fsync(fd.fd()) == 0;
}

void SyncTree(const QString& dir, const Access& access)
{
    const QFileInfo fi(dir);
    QString failed;
    if (!db::WalkNoFollow(fi.path(), fi.fileName(),
                          [&](int fd, bool folder) {
                              Share(fd, access, folder);
                              return ::fsync(fd) == 0;
                          },
                          &failed))
        throw db::DbError(errno == ELOOP ? db::LinkRefusal(failed)
                                         : QStringLiteral("A fájl nem írható lemezre: %1").arg(failed));
}

}  // namespace gabrolix::admin
