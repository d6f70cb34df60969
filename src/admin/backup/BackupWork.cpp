#include "admin/backup/BackupWork.h"

#include "admin/backup/Basics.h"
#include "admin/backup/OwnFiles.h"
#include "db/DbError.h"
#include "db/NoFollow.h"
#include "db/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gabrolix::admin {

namespace {

const QString kWorkPrefix = QStringLiteral("mentes-");
const QString kLockSuffix = QStringLiteral(".zar");

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// The running backup's lock is a write lock; a cleaning tests it with a read lock, so
// that it needs to read the lock file only.
bool Lock(int fd, short type = F_WRLCK)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &fl) == 0;
}

// A lock file is read by whoever may read the database file, and written by its maker
// only: what it names decides what a later cleaning removes.
Access ReadingAccess(const QString& dbPath)
{
    Access access = AccessOf(dbPath);
    access.mode = (access.mode & 0444) | 0600;
    access.uid = ::geteuid();  // stays its maker's, under root as well
    return access;
}

// Whether `name` in the folder open at `dir` still names the file open at `fd`: one
// cleaning may have removed it between another's opening and its locking.
bool StillNamed(int fd, int dir, const QByteArray& name)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::fstatat(dir, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// A staging folder `relative` below `root`, in the folder open at `dir` (a link at its
// name goes, never what it points to), where it is `owner`'s; of any owner where
// `owner` is -1.
void RemoveFolder(int dir, const QString& root, const QString& relative, uid_t owner)
{
    const QByteArray name = Native(QFileInfo(relative).fileName());
    struct stat st {};
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISLNK(st.st_mode))
        ::unlinkat(dir, name.constData(), 0);
    else if (S_ISDIR(st.st_mode) && (owner == uid_t(-1) || st.st_uid == owner))
        db::RemoveTreeNoFollow(root, relative);  // a link inside is not followed
}

// Whether `uid` is a member of `gid`; nothing when the system does not know the user.
std::optional<bool> InGroup(uid_t uid, gid_t gid)
{
    passwd entry {}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    if (entry.pw_gid == gid)
        return true;
    std::vector<gid_t> groups(64);
    int n = int(groups.size());
    while (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &n) < 0)
        groups.resize(size_t(n));  // n says how many it has
    return std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

// Whether `uid` may make and remove names in the folder `st`, by its mode: then it
// could have removed what it names there itself.
bool MayChange(const struct stat& st, uid_t uid)
{
    const auto allows = [&](mode_t bits) { return (st.st_mode & bits) == bits; };
    if (st.st_uid == uid)
        return allows(S_IWUSR | S_IXUSR);
    const std::optional<bool> member = InGroup(uid, st.st_gid);
    if (!member)  // either class may be its own
        return allows(S_IWGRP | S_IXGRP | S_IWOTH | S_IXOTH);
    return allows(*member ? S_IWGRP | S_IXGRP : S_IWOTH | S_IXOTH);
}

// A temporary archive a dead backup named in its lock file: only what WriteZip makes
// beside an archive, a plain file of one name ending in a dot and six letters or digits,
// made by the lock file's owner in a folder that owner may change; never a database
// file or a journal. Its folder is reached from the top through no link, and the file
// looked at and removed in that folder: a link on the way, there or turned in between,
// leads the removal nowhere.
void RemoveTemp(const QString& path, uid_t owner)
{
    static const QRegularExpression named(QStringLiteral("^.+\\.[A-Za-z0-9]{6}$"));
    struct stat folder {}, st {};
    const QFileInfo fi(path);
    if (!fi.isAbsolute() || QDir::cleanPath(path) != path || !named.match(fi.fileName()).hasMatch()
        || fi.fileName().startsWith(kDbFile, Qt::CaseInsensitive))
        return;
    const db::HandFile dir = db::OpenNoFollow(QStringLiteral("/"), fi.path(), O_PATH | O_DIRECTORY);
    const QByteArray name = Native(fi.fileName());
    if (!dir.isOpen() || ::fstat(dir.fd(), &folder) != 0 || !MayChange(folder, owner)
        || ::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
        || st.st_nlink != 1 || st.st_uid != owner)
        return;
    ::unlinkat(dir.fd(), name.constData(), 0);
}

QStringList NamedIn(int fd)
{
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; text.size() < (1 << 16) && (n = ::pread(fd, buffer, sizeof buffer, off_t(text.size()))) > 0;)
        text.append(buffer, n);
    QStringList names;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty())
            names << QFile::decodeName(line);
    return names;
}

}  // namespace

BackupWork::BackupWork(const QString& folder, const QString& dbPath, bool staging)
{
    const Access access = AccessOf(dbPath);
    try {
        MakeFolder(folder, access);
    } catch (const db::DbError& e) {
        throw BackupError(e.message());
    }
    const QDir dir(folder);
    const db::HandFile at = db::HandFile::Folder(folder);
    RemoveLeftTemporaries(at.fd(), Native(kWorkPrefix), {});  // staging folders a kill left unnamed
    for (int attempt = 0; attempt < 100 && !m_file.isOpen(); ++attempt) {
        // Locked before it has its name: no cleaning takes it for a dead backup's.
        QByteArray made;
        db::HandFile file = MakeOwnUnique(at.fd(), Native(kWorkPrefix), Native(kLockSuffix), db::NewKind::File,
                                          ReadingAccess(dbPath), &made, [](int fd) { return Lock(fd); });
        const QString lock = dir.filePath(QFile::decodeName(made));
        const QString name = lock.chopped(kLockSuffix.size()).section(u'/', -1);
        if (!file.isOpen())
            throw BackupError(QStringLiteral("Nem hozható létre ideiglenes fájl: %1 (%2)")
                                  .arg(QDir::toNativeSeparators(dir.filePath(kWorkPrefix + u'*' + kLockSuffix)),
                                       db::SystemFailure(errno)));
        if (!StillNamed(file.fd(), at.fd(), made))
            continue;
        m_file = std::move(file);
        m_lock = lock;
        m_file.hold();  // never opened by this process's own cleaning: that close would let go of the lock
        if (!staging)
            break;
        const QString path = dir.filePath(name);
        bool madeFolder = false;
        const db::HandFile staged = MakeOwnFolder(at.fd(), Native(name), access, &madeFolder);
        if (!staged.isOpen() || !madeFolder) {
            const int error = staged.isOpen() ? EEXIST : errno;
            ::unlink(Native(lock).constData());
            m_file.close();
            throw BackupError(QStringLiteral("Nem hozható létre ideiglenes mappa: %1 (%2)")
                                  .arg(QDir::toNativeSeparators(path), db::SystemFailure(error)));
        }
        m_staging = path;
    }
    if (!m_file.isOpen())
        throw BackupError(QStringLiteral("Nem hozható létre ideiglenes fájl: %1").arg(QDir::toNativeSeparators(folder)));
}

BackupWork::~BackupWork()
{
    if (!m_staging.isEmpty()) {
        const QFileInfo fi(m_staging);
        RemoveFolder(db::HandFile::Folder(fi.path()).fd(), fi.path(), fi.fileName(), uid_t(-1));
    }
    for (const QString& temp : m_temps)
        if (QFileInfo(temp).isFile())
            ::unlink(Native(temp).constData());
    ::unlink(Native(m_lock).constData());
    m_file.close();
}

void BackupWork::willWrite(const QString& temp)
{
    m_temps << temp;
    // By its real path: the cleaning reaches it through no link.
    const QFileInfo fi(temp);
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    const QByteArray line = Native(folder.isEmpty() ? fi.absoluteFilePath() : QDir(folder).filePath(fi.fileName())) + '\n';
    // On the disk before the file is made: a workstation that finds the lock free removes it.
    const int fd = m_file.fd();
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || ::pwrite(fd, line.constData(), size_t(line.size()), end) != line.size() || ::fsync(fd) != 0) {
        // unnamed, it stays if this process is killed
    }
}

void RemoveDeadBackups(const QString& folder)
{
    // The folder itself is entered through no link at its name: a link there leads the
    // cleaning nowhere. Its own path is followed as the system follows it.
    const QFileInfo at(QFileInfo(folder).absoluteFilePath());
    const QString root = at.path(), base = at.fileName() + u'/';
    db::HandFile dir = db::OpenNoFollow(root, at.fileName(), O_RDONLY | O_DIRECTORY);
    db::HandFile listed = dir.isOpen() ? db::HandFile::OpenAt(dir.fd(), ".", O_RDONLY | O_DIRECTORY) : db::HandFile();
    DIR* d = listed.isOpen() ? ::fdopendir(listed.fd()) : nullptr;
    if (!d)
        return;
    listed.release();  // the listing's now
    QStringList entries;
    while (const dirent* e = ::readdir(d))
        if (const QString name = QFile::decodeName(e->d_name); name.startsWith(kWorkPrefix))
            entries << name;
    ::closedir(d);
    static const QRegularExpression stagingName(QStringLiteral("^mentes-[A-Za-z0-9]{6}$"));
    for (const QString& entry : entries) {
        const QByteArray name = Native(entry);
        if (!entry.endsWith(kLockSuffix))
            continue;
        // A second name there could be a database file's: never locked, never closed; a lock
        // file of a backup running here is held (HandFile::hold), not opened.
        const db::HandFile file = db::HandFile::OpenAt(dir.fd(), name, O_RDONLY | O_NONBLOCK);
        const int fd = file.fd();
        struct stat own {};
        // Held by a backup running somewhere, or already taken away by another cleaning.
        if (fd < 0 || ::fstat(fd, &own) != 0 || !S_ISREG(own.st_mode) || !Lock(fd, F_RDLCK)
            || !StillNamed(fd, dir.fd(), name))
            continue;
        // What it names counts only where no one but its owner could have written it
        // (an older program's lock file had the database file's mode).
        if ((own.st_mode & 022) == 0)
            for (const QString& temp : NamedIn(fd))
                RemoveTemp(temp, own.st_uid);
        RemoveFolder(dir.fd(), root, base + entry.chopped(kLockSuffix.size()), own.st_uid);
        ::unlinkat(dir.fd(), name.constData(), 0);
    }
    // Made first and removed last, the lock file is there as long as its folder is:
    // a folder without one is a dead backup's whose lock file went, or an older program's.
    for (const QString& entry : entries) {
        struct stat st {};
        if (stagingName.match(entry).hasMatch()
            && ::fstatat(dir.fd(), Native(entry + kLockSuffix).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            RemoveFolder(dir.fd(), root, base + entry, uid_t(-1));
    }
}

}  // namespace gabrolix::admin
