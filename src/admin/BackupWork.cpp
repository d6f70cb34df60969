#include "admin/BackupWork.h"

#include "admin/Backup.h"
#include "admin/OwnFiles.h"
#include "db/DbError.h"
#include "db/NoFollow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether `path` still names the file open at `fd`: one cleaning may have removed
// it between another's opening and its locking.
bool StillNamed(int fd, const QString& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(Native(path).constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

// A staging folder (a link at its name goes, never what it points to), where it is
// `owner`'s; a folder of any owner where `owner` is -1.
void RemoveFolder(const QString& path, uid_t owner)
{
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0)
        return;
    if (S_ISLNK(st.st_mode))
        ::unlink(Native(path).constData());
    else if (S_ISDIR(st.st_mode) && (owner == uid_t(-1) || st.st_uid == owner))
        db::RemoveTreeNoFollow(QFileInfo(path).path(), QFileInfo(path).fileName());  // a link inside is not followed
}

// A temporary archive a dead backup named in its lock file: only what WriteZip makes
// beside an archive, a plain file of one name ending in a dot and six letters or digits,
// made by the lock file's owner; never a database file or a journal. Looked at and
// removed in the one folder its path led to: a link on the way turned in between
// leads the removal nowhere else.
void RemoveTemp(const QString& path, uid_t owner)
{
    static const QRegularExpression named(QStringLiteral("^.+\\.[A-Za-z0-9]{6}$"));
    struct stat st {};
    const QFileInfo fi(path);
    if (!fi.isAbsolute() || QDir::cleanPath(path) != path || !named.match(fi.fileName()).hasMatch()
        || fi.fileName().startsWith(kDbFile, Qt::CaseInsensitive))
        return;
    const db::HandFile dir = db::HandFile::Folder(fi.path());
    const QByteArray name = Native(fi.fileName());
    if (!dir.isOpen() || ::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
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
                                       OpenFailure(errno)));
        if (!StillNamed(file.fd(), lock))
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
                                  .arg(QDir::toNativeSeparators(path), OpenFailure(error)));
        }
        m_staging = path;
    }
    if (!m_file.isOpen())
        throw BackupError(QStringLiteral("Nem hozható létre ideiglenes fájl: %1").arg(QDir::toNativeSeparators(folder)));
}

BackupWork::~BackupWork()
{
    if (!m_staging.isEmpty())
        RemoveFolder(m_staging, uid_t(-1));
    for (const QString& temp : m_temps)
        if (QFileInfo(temp).isFile())
            ::unlink(Native(temp).constData());
    ::unlink(Native(m_lock).constData());
    m_file.close();
}

void BackupWork::willWrite(const QString& temp)
{
    m_temps << temp;
    const QByteArray line = Native(QFileInfo(temp).absoluteFilePath()) + '\n';
    // On the disk before the file is made: a workstation that finds the lock free removes it.
    const int fd = m_file.fd();
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || ::pwrite(fd, line.constData(), size_t(line.size()), end) != line.size() || ::fsync(fd) != 0) {
        // unnamed, it stays if this process is killed
    }
}

void RemoveDeadBackups(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    static const QRegularExpression stagingName(QStringLiteral("^mentes-[A-Za-z0-9]{6}$"));
    const QFileInfoList entries =
        dir.entryInfoList({kWorkPrefix + u'*'}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        const QString path = fi.filePath();
        if (!path.endsWith(kLockSuffix) || fi.isSymLink() || !fi.isFile())
            continue;
        // A second name there could be a database file's: never locked, never closed; a lock
        // file of a backup running here is held (HandFile::hold), not opened.
        const db::HandFile file = db::HandFile::OpenAt(AT_FDCWD, Native(path), O_RDONLY | O_NONBLOCK);
        const int fd = file.fd();
        struct stat own {};
        // Held by a backup running somewhere, or already taken away by another cleaning.
        if (fd < 0 || !Lock(fd, F_RDLCK) || !StillNamed(fd, path) || ::fstat(fd, &own) != 0)
            continue;
        // What it names counts only where no one but its owner could have written it
        // (an older program's lock file had the database file's mode).
        if ((own.st_mode & 022) == 0)
            for (const QString& temp : NamedIn(fd))
                RemoveTemp(temp, own.st_uid);
        RemoveFolder(path.chopped(kLockSuffix.size()), own.st_uid);
        ::unlink(Native(path).constData());
    }
    // Made first and removed last, the lock file is there as long as its folder is:
    // a folder without one is a dead backup's whose lock file went, or an older program's.
    for (const QFileInfo& fi : entries) {
        struct stat st {};
        if (stagingName.match(fi.fileName()).hasMatch()
            && ::lstat(Native(fi.filePath() + kLockSuffix).constData(), &st) != 0)
            RemoveFolder(fi.filePath(), uid_t(-1));
    }
}

}  // namespace gabrolix::admin
