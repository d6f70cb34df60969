/*
 * Resolves a path given as a root plus a relative name one folder at a time with openat and
 * O_NOFOLLOW, so that no symbolic link below the root is followed. Names splits the relative part
 * and refuses "..". FolderOf and OpenFolderOf open the folder that holds the last name, and each
 * public function then acts on that name relative to the folder's descriptor: it opens, reads,
 * replaces atomically, removes, removes recursively, walks or makes a folder. Failures leave errno
 * set, and ELOOP means a link was met on the way; NoFollowFailure and LinkRefusal turn this into
 * messages.
 */
#include "db/NoFollow.h"

#include "db/DbError.h"
#include "db/HandFile.h"
#include "db/SystemError.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gabrolix::db {

namespace {

// The names of `relative`; none when one of them would climb out of the root.
QStringList Names(const QString& relative)
{
    // For example, "a/./b//c" gives ["a", "b", "c"], while "a/../b" gives an empty list, the same
    // as an empty path; FolderOf turns that empty list into EINVAL.
    QStringList names;
    for (const QString& name : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (name == u"..")
            return {};
        if (name != u".")
            names << name;
    }
    return names;
}

// EnterFolderAt, its descriptor owned.
HandFile EnterFolder(int dir, const QByteArray& name, int flags)
{
    return HandFile::Own(EnterFolderAt(dir, name.constData(), flags));
}

// The folder that holds the last name of `names`, each folder on the way entered
// through no link; the last folder opened with `lastFlags`. -1 with errno set.
HandFile OpenFolderOf(const QString& root, const QStringList& names, int lastFlags)
{
    // The root's own path is followed as the system follows it.
    HandFile dir = HandFile::Folder(root);
    // For the names ["a", "b", "c"], "a" is entered with O_PATH and "b" with lastFlags (i + 2 == 3
    // at i = 1), and "c" is left to the caller. The loop stops at the first failure, leaving errno
    // as EnterFolderAt set it.
    for (qsizetype i = 0; dir.isOpen() && i + 1 < names.size(); ++i)
        dir = EnterFolder(dir.fd(), QFile::encodeName(names[i]), i + 2 == names.size() ? lastFlags : O_PATH);
    // With a single name, the loop never runs and the holder is the root itself, so the root is
    // reopened through "." to give the caller the flags it asked for.
    if (dir.isOpen() && names.size() == 1 && lastFlags != O_PATH)
        dir = HandFile::OpenAt(dir.fd(), ".", lastFlags | O_DIRECTORY);
    return dir;
}

// The folder that holds the last name of `relative`, opened with `flags`, and
// that name in *last; -1 with errno set.
HandFile FolderOf(const QString& root, const QString& relative, int flags, QByteArray* last)
{
    const QStringList names = Names(relative);
    if (names.isEmpty()) {
        errno = EINVAL;
        return HandFile::Own(-1);
    }
    *last = QFile::encodeName(names.last());
    return OpenFolderOf(root, names, flags);
}

// The names in the folder open at `dir`, but "." and "..".
bool ListFolder(int dir, std::vector<QByteArray>* names)
{
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate and `dir` stays open for the caller. If fdopendir fails, `listed` still owns the
    // duplicate and closes it.
    HandFile listed = HandFile::Own(::dup(dir));
    DIR* d = listed.isOpen() ? ::fdopendir(listed.fd()) : nullptr;
    if (!d)
        return false;
    listed.release();  // the listing's now
    ::rewinddir(d);
    // readdir returns null both at the end and on an error; only errno, reset here, tells the two
    // apart.
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names->push_back(name);
    }
    const bool ok = errno == 0;
    ::closedir(d);
    return ok;
}

// Removes `name` in the folder open at `dir`, a folder with all it holds.
bool RemoveIn(int dir, const QByteArray& name)
{
    // A missing name counts as removed. EISDIR (Linux) or EPERM from a plain unlink means the name
    // is a folder.
    if (::unlinkat(dir, name.constData(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    // An empty folder goes without being entered: one another user made 0700 too.
    if (::unlinkat(dir, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        return true;
    // A non-empty folder is entered through no link and each entry is removed in turn. A failed
    // entry does not stop the rest, because RemoveIn is evaluated before `&& ok`; the folder
    // itself is removed last.
    const HandFile sub = EnterFolder(dir, name, O_RDONLY);
    std::vector<QByteArray> names;
    if (!sub.isOpen() || !ListFolder(sub.fd(), &names))
        return false;
    bool ok = true;
    for (const QByteArray& inner : names)
        ok = RemoveIn(sub.fd(), inner) && ok;
    return (::unlinkat(dir, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

// Depth-first walk that calls visit(fd, false) for each regular file and visit(dir, true) for each
// folder after everything inside it. Any other kind of entry stops the walk with EINVAL. *failed
// keeps the deepest failing path, since outer levels set it only while it is still empty.
bool Walk(int dir, const QString& path, const std::function<bool(int, bool)>& visit, QString* failed)
{
    std::vector<QByteArray> names;
    if (!ListFolder(dir, &names)) {
        *failed = path;
        return false;
    }
    for (const QByteArray& name : names) {
        const QString inner = path + u'/' + QFile::decodeName(name);
        // Not blocked by a pipe left there.
        const HandFile fd = HandFile::OpenAt(dir, name, O_RDONLY | O_NONBLOCK);
        struct stat st {};
        if (!fd.isOpen() || ::fstat(fd.fd(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            // EINVAL marks an entry that opened but is neither a file nor a folder; otherwise
            // errno is the open's own error.
            errno = fd.isOpen() ? EINVAL : fd.error();
            *failed = inner;
            return false;
        }
        if (S_ISDIR(st.st_mode) ? !Walk(fd.fd(), inner, visit, failed) : !visit(fd.fd(), false)) {
            if (failed->isEmpty())
                *failed = inner;
            return false;
        }
    }
    if (!visit(dir, true)) {
        *failed = path;
        return false;
    }
    return true;
}

// Used only to name the file in messages.
QString PathOf(const QString& root, const QString& relative)
{
    return QDir::toNativeSeparators(QDir(root).filePath(relative));
}

}  // namespace

// Returns a descriptor of the folder `name` under `dir`, or -1. O_CLOEXEC keeps the descriptor out
// of child processes.
int EnterFolderAt(int dir, const char* name, int flags)
{
    const int fd = ::openat(dir, name, flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // O_DIRECTORY met the link first.
        const int error = errno;
        struct stat st {};
        // errno becomes ELOOP only when the name itself is a symbolic link; any other failure
        // keeps the open's own error.
        errno = ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) ? ELOOP : error;
    }
    return fd;
}

QString LinkRefusal(const QString& path)
{
    // The message separates its lines with \r.
    return QStringLiteral("Egy adatbázisfájl vagy mappa helyén hivatkozás (link) áll, a program ezért nem olvas "
                          "és nem ír rajta keresztül:\r%1\r"
                          "Tegye a hivatkozás helyére a valódi fájlt vagy mappát, vagy törölje a hivatkozást!")
        .arg(QDir::toNativeSeparators(path));
}

// Reads errno, so it must be called right after the failing call. EMLINK refuses the path itself.
// ELOOP looks for the link on the way and falls back to the whole path when none is found. Any
// other error fills %1 of `otherwise` with the path.
QString NoFollowFailure(const QString& root, const QString& relative, const QString& otherwise)
{
    const QString path = QDir(root).filePath(relative);
    if (errno == EMLINK)
        return LinkRefusal(path);
    if (errno != ELOOP)
        return otherwise.arg(QDir::toNativeSeparators(path));
    const QString link = LinkOnTheWay(root, relative);
    return LinkRefusal(link.isEmpty() ? path : link);
}

QString NoLinkName(const QString& root, const QString& relative)
{
    // canonicalPath resolves links in the root's own path and is empty when the root does not
    // exist; the absolute path is used then.
    QString real = QDir(root).canonicalPath();
    if (real.isEmpty())
        real = QDir(root).absolutePath();
    return relative.isEmpty() || relative == u"." ? real : QDir(real).filePath(relative);
}

// True when the last name exists as anything, a link included, or when a link stands on the way
// (ELOOP), so that the caller refuses it. Any other failure, such as a missing folder, gives
// false.
bool PresentNoFollow(const QString& root, const QString& relative)
{
    QByteArray last;
    const HandFile dir = FolderOf(root, relative, O_PATH, &last);
    if (!dir.isOpen())
        return errno == ELOOP;  // a link in the way is there, to be refused
    struct stat st {};
    return ::fstatat(dir.fd(), last.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Checks each name without following it and returns root/prefix up to the first link; for example,
// "r1/x.db" with r1 a link gives root/r1. It returns empty when there is no link, a name is
// missing, or a non-folder comes before the last name.
QString LinkOnTheWay(const QString& root, const QString& relative)
{
    const QStringList names = Names(relative);
    HandFile dir = HandFile::Folder(root);
    if (!dir.isOpen())
        return {};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray name = QFile::encodeName(names[i]);
        struct stat st {};
        if (::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return {};
        if (S_ISLNK(st.st_mode))
            return QDir(root).filePath(names.mid(0, i + 1).join(u'/'));
        if (i + 1 == names.size() || !S_ISDIR(st.st_mode))
            return {};
        // A link swapped in after the fstatat above makes entering fail with ELOOP, and that name
        // is returned as the link.
        dir = EnterFolder(dir.fd(), name, O_PATH);
        if (!dir.isOpen())
            return errno == ELOOP ? QDir(root).filePath(names.mid(0, i + 1).join(u'/')) : QString();
    }
    return {};
}

void RefuseLinkOnTheWay(const QString& root, const QString& relative)
{
    if (const QString link = LinkOnTheWay(root, relative); !link.isEmpty())
        throw DbError(LinkRefusal(link));
}

HandFile OpenNoFollow(const QString& root, const QString& relative, int flags, mode_t mode)
{
    QByteArray last;
    // The holding folder is opened with O_PATH; only the last name gets the caller's flags and
    // mode.
    const HandFile dir = FolderOf(root, relative, O_PATH, &last);
    if (!dir.isOpen())
        return HandFile::Own(-1);
    HandFile fd = HandFile::OpenAt(dir.fd(), last, flags, mode);
    // EEXIST also comes from O_CREAT|O_EXCL when the last name is a link, and ENOTDIR from
    // O_DIRECTORY; both are rewritten to ELOOP when the name is a link.
    if (!fd.isOpen() && (fd.error() == ENOTDIR || fd.error() == EEXIST)) {
        // O_DIRECTORY or O_EXCL met a link first.
        struct stat st {};
        errno = ::fstatat(dir.fd(), last.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)
                    ? ELOOP
                    : fd.error();
    } else if (!fd.isOpen()) {
        // errno is copied from the HandFile so that NoFollowFailure can read it after this
        // returns.
        errno = fd.error();
    }
    return fd;
}

// Reads a regular file whole through no link. The limit is checked after each chunk of at most
// 4096 bytes, so a file of exactly `limit` bytes passes and one byte more throws.
QByteArray ReadNoFollow(const QString& root, const QString& relative, qint64 limit)
{
    const QString path = PathOf(root, relative);
    const auto unreadable = [&](const QString& why) {
        return DbError(QStringLiteral("A fájl nem olvasható: %1 (%2)").arg(path, why));
    };
    const HandFile fd = OpenNoFollow(root, relative, O_RDONLY | O_NONBLOCK);  // a pipe there does not hold it up
    if (!fd.isOpen()) {
        const int error = fd.error();
        if (error == EMLINK || error == ELOOP) {
            // errno is restored because NoFollowFailure decides from it.
            errno = error;
            throw DbError(NoFollowFailure(root, relative, QStringLiteral("A fájl nem olvasható: %1")));
        }
        throw unreadable(SystemFailure(error));
    }
    struct stat st {};
    if (::fstat(fd.fd(), &st) != 0)
        throw unreadable(SystemFailure(errno));
    if (S_ISDIR(st.st_mode))
        throw unreadable(SystemFailure(EISDIR));
    if (!S_ISREG(st.st_mode))  // a pipe, a socket, a device
        throw unreadable(SystemFailure(ENXIO));
    QByteArray data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.fd(), buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw unreadable(SystemFailure(errno));
        if (n == 0)
            return data;
        data.append(buffer, n);
        if (data.size() > limit)
            throw DbError(QStringLiteral("A fájl túl nagy: %1").arg(path));
    }
}

void ReplaceNoFollow(const QString& root, const QString& relative, const QByteArray& data,
                     const std::function<void(int fd)>& prepare)
{
    const QString path = PathOf(root, relative);
    const QString unwritable = QStringLiteral("A fájl nem írható: %1").arg(path);
    QByteArray name;
    // The folder is opened O_RDONLY, not O_PATH, because fsync needs a descriptor that can be
    // read, and so does the final fsync of the folder.
    const HandFile dir = FolderOf(root, relative, O_RDONLY, &name);
    if (!dir.isOpen())
        throw DbError(NoFollowFailure(root, relative, QStringLiteral("A fájl nem írható: %1")));
    QByteArray temp;
    // The data goes to a new unique name beside the target, mode 0600, and is renamed over the
    // target, so readers see either the whole old contents or the whole new ones.
    HandFile out = MakeUnique(dir.fd(), name + ".uj-", {}, NewKind::File, O_WRONLY, 0600, &temp);
    if (!out.isOpen())
        throw DbError(unwritable);
    // The hook gets the temporary file's descriptor before any data is written to it.
    if (prepare)
        prepare(out.fd());
    bool ok = out.writeAll(data) && ::fsync(out.fd()) == 0;
    // The close result is checked as well, since a write error can show up only at close; close
    // runs even after a failed write.
    ok = out.close() == 0 && ok;
    ok = ok && ::renameat(dir.fd(), temp.constData(), dir.fd(), name.constData()) == 0;
    if (!ok) {
        ::unlinkat(dir.fd(), temp.constData(), 0);
        throw DbError(unwritable);
    }
    // fsync of the folder makes the rename itself durable; if it fails, the new contents are
    // already in place but the call still throws.
    if (::fsync(dir.fd()) != 0)
        throw DbError(unwritable);
}

// True when the name is gone or was never there, a missing holding folder included. A link as the
// last name is removed itself, not its target, and a folder there fails because unlinkat is given
// no flags.
bool RemoveNoFollow(const QString& root, const QString& relative)
{
    QByteArray last;
    const HandFile dir = FolderOf(root, relative, O_PATH, &last);
    if (!dir.isOpen())
        return errno == ENOENT;
    return ::unlinkat(dir.fd(), last.constData(), 0) == 0 || errno == ENOENT;
}

// Removes the last name whether it is a file or a whole folder tree; see RemoveIn.
bool RemoveTreeNoFollow(const QString& root, const QString& relative)
{
    QByteArray last;
    const HandFile dir = FolderOf(root, relative, O_PATH, &last);
    if (!dir.isOpen())
        return errno == ENOENT;
    return RemoveIn(dir.fd(), last);
}

bool WalkNoFollow(const QString& root, const QString& relative, const std::function<bool(int fd, bool folder)>& visit,
                  QString* failed)
{
    // *failed is cleared first so that Walk can tell whether a deeper level has already named the
    // failure.
    failed->clear();
    QByteArray last;
    const HandFile dir = FolderOf(root, relative, O_PATH, &last);
    const HandFile top = dir.isOpen() ? EnterFolder(dir.fd(), last, O_RDONLY) : HandFile::Own(-1);
    if (!top.isOpen()) {
        *failed = QDir(root).filePath(relative);
        return false;
    }
    return Walk(top.fd(), QDir(root).filePath(relative), visit, failed);
}

// A folder that already exists is accepted with *made left false. The folder is then entered
// through no link, so an existing link under that name fails with ELOOP; the mode is further
// limited by the umask.
HandFile MakeFolderNoFollow(const QString& root, const QString& relative, mode_t mode, bool* made)
{
    *made = false;
    QByteArray last;
    const HandFile dir = FolderOf(root, relative, O_PATH, &last);
    if (!dir.isOpen())
        return HandFile::Own(-1);
    if (::mkdirat(dir.fd(), last.constData(), mode) == 0)
        *made = true;
    else if (errno != EEXIST)
        return HandFile::Own(-1);
    return EnterFolder(dir.fd(), last, O_RDONLY);
}

}  // namespace gabrolix::db
