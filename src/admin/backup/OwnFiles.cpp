#include "admin/backup/OwnFiles.h"

#include "admin/backup/Basics.h"

#include "db/DbError.h"
#include "db/FileRegistry.h"
#include "db/NoFollow.h"
#include "db/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <dirent.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace gabrolix::admin {

Access AccessOf(const QString& dbPath)
{
    Access a;
    struct stat st {};
    // The file itself: a link there gives no access to copy.
    if (::lstat(QFile::encodeName(QDir(dbPath).filePath(kDbFile)).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        a.mode = st.st_mode & 0777;
        a.uid = st.st_uid;
        a.gid = st.st_gid;
    }
    if (::stat(QFile::encodeName(dbPath).constData(), &st) == 0)
        a.setgid = (st.st_mode & S_ISGID) != 0;
    return a;
}

void Share(int fd, const Access& a, bool folder)
{
    struct stat st {};
    const bool root = ::geteuid() == 0;
    if (::fstat(fd, &st) != 0 || (st.st_uid != ::geteuid() && !root))
        return;
    if (root && a.uid != uid_t(-1) && (st.st_uid != a.uid || st.st_gid != a.gid) && ::fchown(fd, a.uid, a.gid) != 0) {
        // stays the creator's
    } else if (!root && a.gid != gid_t(-1) && st.st_gid != a.gid && ::fchown(fd, uid_t(-1), a.gid) != 0) {
        // not a member: stays in the creator's group
    }
    // After the owner: a change of owner or group may take the setgid bit away.
    const mode_t want = folder ? a.mode | ((a.mode & 0444) >> 2) | (a.setgid ? S_ISGID : 0) : a.mode;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != want && ::fchmod(fd, want) != 0) {
        // the file system keeps no modes
    }
}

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

const QByteArray kTempMark = ".uj-";

// Names `from` in the folder open at `dir` `to`, never over what stands there (errno
// EEXIST then). Where the file system cannot say so at once (NFS), a file gets its
// name as a second one first, a folder only where nothing stands.
bool PlaceNew(int dir, const QByteArray& from, const QByteArray& to, bool folder)
{
    if (::renameat2(dir, from.constData(), dir, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (!folder) {
        if (::linkat(dir, from.constData(), dir, to.constData(), 0) != 0)
            return false;
        ::unlinkat(dir, from.constData(), 0);
        return true;
    }
    struct stat st {};
    if (::fstatat(dir, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(dir, from.constData(), dir, to.constData()) == 0;
}

// Removes from the folder open at `dir` what kills left under names `pattern` matches
// (temporaries of ours): an empty folder, an empty plain file of one name. What holds
// anything is left alone; a maker's that was just made is made again by its maker.
void RemoveLeftTemps(int dir, const QRegularExpression& pattern)
{
    db::HandFile listed = db::HandFile::OpenAt(dir, ".", O_RDONLY | O_DIRECTORY);
    DIR* d = listed.isOpen() ? ::fdopendir(listed.fd()) : nullptr;
    if (!d)
        return;
    listed.release();  // the listing's now
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(d))
        if (pattern.match(QString::fromLatin1(e->d_name)).hasMatch())
            names.emplace_back(e->d_name);
    ::closedir(d);
    for (const QByteArray& name : names) {
        if (::unlinkat(dir, name.constData(), AT_REMOVEDIR) == 0)
            continue;
        struct stat st {};
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1
            && st.st_size == 0)
            ::unlinkat(dir, name.constData(), 0);
    }
}

QRegularExpression TempsOf(const QByteArray& prefix, bool unique, const QByteArray& suffix)
{
    return QRegularExpression(u'^' + QRegularExpression::escape(QString::fromLatin1(prefix))
                              + (unique ? QStringLiteral("[A-Za-z0-9]{6}") : QString())
                              + QRegularExpression::escape(QString::fromLatin1(suffix + kTempMark))
                              + QStringLiteral("[A-Za-z0-9]{6}$"));
}

// `name` made new in the folder open at `parent` under a temporary name, shared,
// given to `ready` and placed; not open, errno set (EEXIST: something stands there).
db::HandFile MakeShared(int parent, const QByteArray& name, db::NewKind kind, const Access& access,
                        const std::function<bool(int fd)>& ready = {})
{
    const bool folder = kind == db::NewKind::Folder;
    QByteArray temp;
    db::HandFile made = db::MakeUnique(parent, name + kTempMark, {}, kind, folder ? 0 : O_RDWR, folder ? 0700 : 0600, &temp);
    if (!made.isOpen())
        return made;
    Share(made.fd(), access, folder);
    if ((ready && !ready(made.fd())) || !PlaceNew(parent, temp, name, folder)) {
        const int error = errno;
        ::unlinkat(parent, temp.constData(), folder ? AT_REMOVEDIR : 0);
        made.close();
        errno = error;
        return db::HandFile::Own(-1);
    }
    return made;
}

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

db::HandFile MakeOwnFolder(int parent, const QByteArray& name, const Access& access, bool* made)
{
    if (made)
        *made = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        db::HandFile there = db::HandFile::OpenAt(parent, name, O_RDONLY | O_DIRECTORY);
        if (there.isOpen() || there.error() != ENOENT)
            return there;
        RemoveLeftTemps(parent, TempsOf(name, false, {}));
        db::HandFile fd = MakeShared(parent, name, db::NewKind::Folder, access);
        if (fd.isOpen()) {
            if (made)
                *made = true;
            return fd;
        }
        if (errno != EEXIST && errno != ENOENT)  // else another made it, or took our temporary for a left one
            return fd;
    }
    return db::HandFile::Own(-1);
}

db::HandFile MakeOwnFile(int parent, const QByteArray& name, int flags, const Access& access)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        db::HandFile there = db::HandFile::OpenAt(parent, name, flags);
        if (there.isOpen() || there.error() != ENOENT)
            return there;
        RemoveLeftTemps(parent, TempsOf(name, false, {}));
        if (!MakeShared(parent, name, db::NewKind::File, access).isOpen() && errno != EEXIST && errno != ENOENT)
            return db::HandFile::Own(-1);
    }
    return db::HandFile::Own(-1);
}

db::HandFile MakeOwnUnique(int parent, const QByteArray& prefix, const QByteArray& suffix, db::NewKind kind,
                           const Access& access, QByteArray* name, const std::function<bool(int fd)>& ready)
{
    RemoveLeftTemps(parent, TempsOf(prefix, true, suffix));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = db::UniqueName(prefix, suffix);
        db::HandFile made = MakeShared(parent, candidate, kind, access, ready);
        if (made.isOpen()) {
            *name = candidate;
            return made;
        }
        if (errno != EEXIST && errno != ENOENT)
            return made;
    }
    errno = EEXIST;
    return db::HandFile::Own(-1);
}

void RemoveLeftTemporaries(int parent, const QByteArray& prefix, const QByteArray& suffix)
{
    RemoveLeftTemps(parent, TempsOf(prefix, true, suffix));
}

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
        RemoveLeftTemps(parent.fd(), TempsOf(name, false, {}));
        // Our descriptor is of the new file alone: closing it lets go of no lock SQLite holds.
        if (const db::HandFile made = MakeShared(parent.fd(), name, db::NewKind::File, access); made.isOpen()) {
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
