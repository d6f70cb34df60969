#include "db/LockHolder.h"

#include "db/FileRegistry.h"
#include "db/LocalFolder.h"
#include "db/SystemError.h"

#include <QFile>
#include <QStringList>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace gabrolix::db {

namespace {

// SQLite's locks on a database file (its unix layer): the pending byte at 1 GiB, the
// reserved byte after it, then the 510 bytes readers share and a writer takes whole.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kLockBytes = 2 + 510;

// The descriptor SQLite's unix layer holds of the main file of `db`, or -1 where the
// name no longer gives its file. Only asked about, never opened or closed here.
int DescriptorOf(sqlite3* db)
{
    const char* name = sqlite3_db_filename(db, "main");
    struct stat named {};
    if (!name || !*name || ::lstat(name, &named) != 0 || !S_ISREG(named.st_mode))
        return -1;
    int moved = 1;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return -1;
    return DatabaseDescriptor(named);
}

// A file of /proc/<pid> whole, or nothing where it cannot be read.
QByteArray ProcText(pid_t pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A holder of the lock, as far as the system tells it.
struct LockHolder {
    pid_t pid = 0;       // 0: the system does not tell (no lock met, or one of no process)
    bool local = false;  // the file lies on a disk of this machine: the pid is one of its processes
    QString program;     // where the system tells: the process's program and user
    QString user;
};

LockHolder HolderOfLock(sqlite3* db)
{
    LockHolder holder;
    const int fd = DescriptorOf(db);
    if (fd < 0)
        return holder;
    // Locks of this process never stand in its way, nor does F_GETLK tell them.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kPendingByte;
    lock.l_len = kLockBytes;
    if (::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK || lock.l_pid <= 0)
        return holder;  // an open file description's lock (-1), or a file server that names none
    holder.pid = lock.l_pid;
    struct statfs fs {};
    holder.local = ::fstatfs(fd, &fs) == 0 && IsLocalFileSystem(quint32(fs.f_type));
    if (!holder.local)
        return holder;
    holder.program = QString::fromLocal8Bit(ProcText(holder.pid, "comm").trimmed());
    // Whose it is: the real user of its status ("Uid: real effective saved fs").
    for (const QByteArray& line : ProcText(holder.pid, "status").split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        bool ok = false;
        const uint uid = line.mid(4).simplified().split(' ').value(0).toUInt(&ok);
        if (ok)
            holder.user = OwnerName(uid_t(uid));
    }
    return holder;
}

}  // namespace

QString LockHolderSentence(sqlite3* db)
{
    const LockHolder h = HolderOfLock(db);
    if (h.pid <= 0)
        return QStringLiteral("Hogy melyik folyamat zárolja, azt a rendszer nem mondja meg.");
    if (!h.local)
        return QStringLiteral("A fájlkiszolgáló szerint a(z) %1 azonosítójú folyamat zárolja, lehet, hogy egy másik "
                              "gépen.")
            .arg(h.pid);
    QStringList about;
    if (!h.program.isEmpty())
        about << QStringLiteral("program: %1").arg(h.program);
    if (!h.user.isEmpty())
        about << QStringLiteral("felhasználó: %1").arg(h.user);
    const QString said = about.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(about.join(QStringLiteral(", ")));
    return QStringLiteral("A fájlt a(z) %1 azonosítójú folyamat zárolja%2.").arg(h.pid).arg(said);
}

}  // namespace gabrolix::db
