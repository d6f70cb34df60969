#include "db/OwnFile.h"

#include "db/RoomTable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gabrolix::db {

Access AccessOf(const QString& dbPath)
{
    Access a;
    struct stat st {};
    // The file itself: a link there gives no access to copy.
    const QByteArray file = QFile::encodeName(QDir(dbPath).filePath(QString::fromLatin1(kDatabaseFileName)));
    if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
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
    HandFile listed = HandFile::OpenAt(dir, ".", O_RDONLY | O_DIRECTORY);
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
HandFile MakeShared(int parent, const QByteArray& name, NewKind kind, const Access& access,
                    const std::function<bool(int fd)>& ready = {})
{
    const bool folder = kind == NewKind::Folder;
    QByteArray temp;
    HandFile made = MakeUnique(parent, name + kTempMark, {}, kind, folder ? 0 : O_RDWR, folder ? 0700 : 0600, &temp);
    if (!made.isOpen())
        return made;
    Share(made.fd(), access, folder);
    if ((ready && !ready(made.fd())) || !PlaceNew(parent, temp, name, folder)) {
        const int error = errno;
        ::unlinkat(parent, temp.constData(), folder ? AT_REMOVEDIR : 0);
        made.close();
        errno = error;
        return HandFile::Own(-1);
    }
    return made;
}

}  // namespace

HandFile MakeOwnNew(int parent, const QByteArray& name, NewKind kind, const Access& access)
{
    RemoveLeftTemps(parent, TempsOf(name, false, {}));
    return MakeShared(parent, name, kind, access);
}

HandFile MakeOwnFolder(int parent, const QByteArray& name, const Access& access, bool* made)
{
    if (made)
        *made = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        HandFile there = HandFile::OpenAt(parent, name, O_RDONLY | O_DIRECTORY);
        if (there.isOpen() || there.error() != ENOENT)
            return there;
        HandFile fd = MakeOwnNew(parent, name, NewKind::Folder, access);
        if (fd.isOpen()) {
            if (made)
                *made = true;
            return fd;
        }
        if (errno != EEXIST && errno != ENOENT)  // else another made it, or took our temporary for a left one
            return fd;
    }
    return HandFile::Own(-1);
}

HandFile MakeOwnFile(int parent, const QByteArray& name, int flags, const Access& access)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        HandFile there = HandFile::OpenAt(parent, name, flags);
        if (there.isOpen() || there.error() != ENOENT)
            return there;
        if (!MakeOwnNew(parent, name, NewKind::File, access).isOpen() && errno != EEXIST && errno != ENOENT)
            return HandFile::Own(-1);
    }
    return HandFile::Own(-1);
}

HandFile MakeOwnUnique(int parent, const QByteArray& prefix, const QByteArray& suffix, NewKind kind,
                       const Access& access, QByteArray* name, const std::function<bool(int fd)>& ready)
{
    RemoveLeftTemps(parent, TempsOf(prefix, true, suffix));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = UniqueName(prefix, suffix);
        HandFile made = MakeShared(parent, candidate, kind, access, ready);
        if (made.isOpen()) {
            *name = candidate;
            return made;
        }
        if (errno != EEXIST && errno != ENOENT)
            return made;
    }
    errno = EEXIST;
    return HandFile::Own(-1);
}

void RemoveLeftTemporaries(int parent, const QByteArray& prefix, const QByteArray& suffix)
{
    RemoveLeftTemps(parent, TempsOf(prefix, true, suffix));
}

}  // namespace gabrolix::db
