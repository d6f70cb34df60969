/*
 * Gives files and folders the owner, group and mode of the database file, and makes, removes and
 * syncs folders with that access. AccessOf reads the access from the database file and the folder
 * holding it. Share applies it to an open descriptor, and the path-based helpers open, make or
 * walk paths and hand their descriptors to Share. A refused change of owner or mode is let pass,
 * so the item keeps its creator's access. A folder that cannot be made, removed or written to disk
 * throws db::DbError, worded through OpenFailure or NoFollowFailure.
 */
#include "admin/OwnFiles.h"

#include "admin/Backup.h"

#include "db/DbError.h"
#include "db/NoFollow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace gabrolix::admin {

// Owner, group and mode are taken only from a regular file reached without a link, otherwise the
// Access defaults stay; setgid comes from the folder itself, which stat reaches through links.
Access AccessOf(const QString& dbPath)
{
    Access a;
    struct stat st {};
    // The file itself: a link there gives no access to copy.
    if (::lstat(QFile::encodeName(QDir(dbPath).filePath(kDbFile)).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Only the permission bits are kept: a file with st_mode 0100664 gives 0664, dropping the
        // file type and any setuid, setgid or sticky bit.
        a.mode = st.st_mode & 0777;
        a.uid = st.st_uid;
        a.gid = st.st_gid;
    }
    if (::stat(QFile::encodeName(dbPath).constData(), &st) == 0)
        a.setgid = (st.st_mode & S_ISGID) != 0;
    return a;
}

// Leaves the item alone unless the effective user owns it or the process runs as root. Root sets
// owner and group together; any other user sets only the group, which the system allows only to a
// member of that group.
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
    // Folders get an execute bit for each read bit. For example, mode 0640 gives 0640 | 0110 =
    // 0750, or 02750 when the database folder is setgid. Files get the mode unchanged. Masking
    // with 07777 lets a missing setgid bit count as a difference.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != want && ::fchmod(fd, want) != 0) {
        // the file system keeps no modes
    }
}

// Turns an errno value into a short Hungarian phrase. ELOOP and EMLINK are both reported as a link
// standing at the file's place, and any other code is shown by its number.
QString OpenFailure(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("nincs hozzá jogosultság");
    case EROFS: return QStringLiteral("a mappa csak olvasható");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("a mappa nem található");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("nincs elég hely a lemezen");
    case ELOOP:
    case EMLINK: return QStringLiteral("a fájl helyén hivatkozás áll");
    default: return QStringLiteral("rendszerhiba %1").arg(error);
    }
}

// A folder is opened with O_DIRECTORY, so something other than a folder at the path fails to open.
// A path that cannot be opened keeps its access.
void ShareAt(const QString& path, const Access& access, bool folder)
{
    const db::HandFile fd =
        db::HandFile::OpenAt(AT_FDCWD, QFile::encodeName(path), (folder ? O_DIRECTORY : 0) | O_RDONLY);
    if (fd.isOpen())
        Share(fd.fd(), access, folder);
}

// Climbs to the parent folder until a path exists or the top is reached, where absolutePath equals
// itself. For example, /a/b/c with only /a present gives /a.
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
    // Checks run in order on the nearest existing folder above the path: not a folder, then no
    // write-and-enter right for the effective user, then no free blocks. The first one found is
    // named, and an empty string means none was found.
    const QByteArray name = QFile::encodeName(Existing(QFileInfo(path).absolutePath()));
    struct stat st {};
    int error = 0;
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        error = ENOTDIR;
    else if (::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        error = errno;
    else if (struct statvfs fs {}; ::statvfs(name.constData(), &fs) == 0 && fs.f_bavail == 0)
        error = ENOSPC;
    return error == 0 ? QString() : QStringLiteral(" (%1)").arg(OpenFailure(error));
}

}  // namespace

// An existing folder, or ".", returns at once without its access changing. mkpath may make several
// missing parents, but only the last folder is given the access.
void MakeFolder(const QDir& base, const QString& rel, const Access& access)
{
    const QString path = base.filePath(rel);
    if (rel == u"." || QFileInfo(path).isDir())
        return;
    if (!base.mkpath(rel))
        throw db::DbError(QStringLiteral("A mappa nem hozható létre: %1").arg(path) + WhyNoFolder(path));
    ShareAt(path, access, true);
}

// Only a folder this call made is given the access; an existing one keeps its own.
void MakeFolderBelow(const QString& root, const QString& relative, const Access& access)
{
    if (relative.isEmpty() || relative == u".")
        return;
    bool made = false;
    const db::HandFile fd = db::MakeFolderNoFollow(root, relative, 0777, &made);
    if (!fd.isOpen())
        throw db::DbError(db::NoFollowFailure(root, relative, QStringLiteral("A mappa nem hozható létre: %1")));
    if (made)
        Share(fd.fd(), access, true);
}

void RemoveBelow(const QString& root, const QString& relative)
{
    if (!db::RemoveNoFollow(root, relative))
        throw db::DbError(db::NoFollowFailure(root, relative, QStringLiteral("A fájl nem törölhető: %1")));
}

bool MakeSharedFolder(const QString& folder, const QString& dbPath)
{
    // Made absolute so that the current folder, used as the base through QDir(), leaves the path
    // as it is.
    const QString path = QFileInfo(folder).absoluteFilePath();
    try {
        MakeFolder(QDir(), path, AccessOf(dbPath));
    } catch (const db::DbError&) {
        return false;
    }
    // One of ours made before (by a program that gave it no group) gets it now.
    ShareAt(path, AccessOf(dbPath), true);
    return true;
}

// lstat keeps a link from being followed, and the item's own type picks the folder or file mode.
void ShareLikeDatabase(const QString& path, const QString& dbPath)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode))
        ShareAt(path, AccessOf(dbPath), S_ISDIR(st.st_mode));
}

// As root, owner and group are set together, so both must be known. Otherwise only the group
// changes and the owner is passed as -1.
void ShareOwner(const QString& root, const QString& relative, const Access& a)
{
    const bool asRoot = ::geteuid() == 0;
    if (a.gid == gid_t(-1) || (asRoot && a.uid == uid_t(-1)))
        return;
    if (!db::ChownNoFollow(root, relative, asRoot ? a.uid : uid_t(-1), a.gid)) {
        // stays the creator's (or in the creator's group, for a user not in the database's)
    }
}

bool SyncFolder(const QString& path)
{
    // The alias root's own path is followed as the system follows it.
    const db::HandFile fd = db::HandFile::Folder(path, true);
    return fd.isOpen() && ::fsync(fd.fd()) == 0;
}

// Walks from the parent folder by the folder's name, sharing and then fsyncing each item. After a
// failure, errno ELOOP reports `failed` as a link; any other value reports it as not written to
// disk.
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
