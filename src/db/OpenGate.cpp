#include "db/OpenGate.h"

#include "db/DbError.h"
#include "db/HandFile.h"
#include "db/NoFollow.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gabrolix::db {

namespace {

constexpr const char* kJournal = "-journal";
constexpr const char* kWal = "-wal";
constexpr const char* kShm = "-shm";

thread_local QString t_refusal;

// What SQLite opens a name as, told by the name: the names beside a database file,
// or another (the database file, a super-journal, the folder it syncs).
enum class Name { Journal, Log, LogIndex, Other };

bool EndsWith(const char* name, const char* suffix)
{
    const size_t n = std::strlen(name), m = std::strlen(suffix);
    return n >= m && std::memcmp(name + n - m, suffix, m) == 0;
}

Name NameOf(const char* path)
{
    if (EndsWith(path, kJournal))
        return Name::Journal;
    if (EndsWith(path, kWal))
        return Name::Log;
    if (EndsWith(path, kShm))
        return Name::LogIndex;
    return Name::Other;
}

QString Kind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("egy csővezeték (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("egy socket");
    if (S_ISDIR(mode))
        return QStringLiteral("egy mappa");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("egy eszközfájl");
    return QStringLiteral("egy nem közönséges fájl");
}

// Something but a file, found where SQLite opens a file.
QString KindRefusal(mode_t mode, const QString& path, Name name)
{
    const QString where = name == Name::Other ? QStringLiteral("Egy adatbázisfájl vagy naplója helyén %1 áll, "
                                                               "nem adatbázis- vagy naplófájl")
                                              : QStringLiteral("Egy adatbázisfájl naplójának helyén %1 áll, "
                                                               "nem naplófájl");
    return QString(where + QStringLiteral(", ezért a program nem nyitja meg az adatbázist, és nem is vár rá:\r%2\r"
                                   "Amíg ez a név ott áll, az adatbázis nem használható: törölje vagy nevezze át!"))
        .arg(Kind(mode), QDir::toNativeSeparators(path));
}

// What stands at one of the names, looked at without following a link.
QString NameProblem(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    const QString shown = QFile::decodeName(path);
    // A second name of a file may be a database file: read or written as a journal, it is lost.
    if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1))
        return LinkRefusal(shown);
    if (S_ISREG(st.st_mode))
        return {};
    return KindRefusal(st.st_mode, shown, Name::Journal);
}

// A journal SQLite could not open, named with its owner when it is another user's
// that this one may not use (left so by a kill under that user's umask or group).
QString NoAccess(const char* journal)
{
    struct stat st {};
    if (::lstat(journal, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid == ::geteuid()
        || ::faccessat(AT_FDCWD, journal, R_OK | W_OK, AT_EACCESS) == 0)
        return {};
    const QString owner = OwnerName(st.st_uid);
    return QStringLiteral("Egy adatbázisfájl naplóját ez a felhasználó nem nyithatja meg, ezért ebbe az adatbázisba "
                          "nem írhat (és amíg a napló nem üres, nem is olvashat belőle):\r%1\r"
                          "(nincs hozzá jogosultság; %2 tulajdona)\r"
                          "A naplót a program eltávolítja, amikor %2 legközelebb elindítja.")
        .arg(QDir::toNativeSeparators(QFile::decodeName(journal)), owner);
}

// A log SQLite found beside a database file (it takes up only one that holds
// something): another program's, never this one's. Not opened: the words are
// made of a look at it, the refusal stands whatever it is.
QString LogRefusal(const char* log)
{
    struct stat st {};
    if (::lstat(log, &st) != 0)
        return {};
    const QString shown = QFile::decodeName(log);
    if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1))
        return LinkRefusal(shown);
    if (!S_ISREG(st.st_mode))
        return KindRefusal(st.st_mode, shown, Name::Log);
    return QStringLiteral("Egy adatbázisfájl mellett írási napló (-wal fájl) áll; ezt nem ez a program készítette, "
                          "és nem olvasztja be az adatbázisba. Amíg ott áll, a program nem nyitja meg az "
                          "adatbázist:\r%1\r"
                          "Távolítsa el a fájlt, vagy adja át annak a programnak, amelyik készítette!")
        .arg(QDir::toNativeSeparators(shown));
}

// The words for an open the system refused, where what stands there says more.
QString FailedOpen(const char* path, int flags, Name name, int error)
{
    if (error == ELOOP)
        return LinkRefusal(QFile::decodeName(path));
    // Refused for writing, SQLite tries reading: only that one's failure is the open's.
    if (error == EACCES || error == EPERM)
        return name == Name::Journal && (flags & O_ACCMODE) == O_RDONLY ? NoAccess(path) : QString();
    struct stat st {};
    if (::lstat(path, &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return KindRefusal(st.st_mode, QFile::decodeName(path), name);  // a pipe without a reader, a socket, a folder
}

using SystemOpen = int (*)(const char*, int, int);
SystemOpen g_open = nullptr;

int Refused(const QString& why, int error)
{
    if (!why.isEmpty())
        t_refusal = why;
    errno = error;
    return -1;
}

int GateOpen(const char* path, int flags, int mode)
{
    // The layer's other opens: its source of randomness, and what fills a low descriptor.
    if (!path || std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0)
        return g_open(path, flags, mode);
    const Name name = NameOf(path);
    // A file whose header another tool left in log mode has SQLite open a log before the
    // program's journal mode takes it back: one that holds nothing brings nothing foreign
    // (a new one, or one a read-only open left). Made only where nothing stands.
    bool makesLog = false;
    if (name == Name::Log) {
        struct stat at {};
        makesLog = ::lstat(path, &at) != 0 && errno == ENOENT;
        if (!(flags & O_CREAT) && makesLog)
            return Refused({}, ENOENT);
        if (!makesLog && !(S_ISREG(at.st_mode) && at.st_size == 0))
            return Refused(LogRefusal(path), ENXIO);
    }
    const int fd = g_open(path, flags | O_NOFOLLOW | O_NONBLOCK | (makesLog ? O_EXCL : 0), mode);
    if (fd < 0) {
        const int error = errno;
        if (name == Name::Log && error == EEXIST)  // put there since the look
            return Refused(LogRefusal(path), error);
        return Refused(FailedOpen(path, flags, name, error), error);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        KeepForGood(fd);  // what it is is not known: it may be a file SQLite holds
        return Refused({}, error);
    }
    if (name == Name::Log && S_ISREG(st.st_mode) && st.st_size != 0) {  // written since the look
        if (st.st_nlink > 1)
            KeepForGood(fd);
        else
            ::close(fd);
        return Refused(LogRefusal(path), ENXIO);
    }
    // A plain file of one name (none: removed since); the folder of a journal removed, synced.
    // A database file SQLite writes may have other names: it locks the file, not a name,
    // and another name is judged where it is opened as something else. Read only, a file
    // of another name may be a super-journal a journal names: one of one name only.
    const bool readWrite = (flags & O_ACCMODE) != O_RDONLY;
    if ((S_ISREG(st.st_mode) && (st.st_nlink <= 1 || (name == Name::Other && readWrite)))
        || (S_ISDIR(st.st_mode) && name == Name::Other)) {
        if (const int status = ::fcntl(fd, F_GETFL); status != -1)
            ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
        return fd;
    }
    const QString shown = QFile::decodeName(path);
    if (S_ISREG(st.st_mode)) {
        KeepForGood(fd);  // may be a second name of a file SQLite holds here: its close would let go of the locks
        return Refused(LinkRefusal(shown), EMLINK);
    }
    ::close(fd);
    return Refused(KindRefusal(st.st_mode, shown, name), S_ISDIR(st.st_mode) ? EISDIR : ENXIO);
}

}  // namespace

void GuardJournalNames()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        if (!unix || unix->iVersion < 3 || !unix->xSetSystemCall)
            return;
        g_open = reinterpret_cast<SystemOpen>(unix->xGetSystemCall(unix, "open"));
        if (g_open)
            unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&GateOpen));
    });
}

QString TakeJournalRefusal()
{
    QString taken;
    taken.swap(t_refusal);
    return taken;
}

QString JournalNamesProblem(const QString& dbFile)
{
    const QByteArray file = QFile::encodeName(QDir::cleanPath(dbFile));
    for (const char* suffix : {kJournal, kWal, kShm})
        if (QString problem = NameProblem(file + suffix); !problem.isEmpty())
            return problem;
    return {};
}

void RefuseOddJournalNames(const QString& dbFile)
{
    if (const QString problem = JournalNamesProblem(dbFile); !problem.isEmpty())
        throw DbError(problem);
}

void RefuseLinkAtDatabase(const QString& root, const QString& relative)
{
    RefuseLinkOnTheWay(root, relative);
    RefuseLinkOnTheWay(root, relative + QString::fromLatin1(kJournal));
    RefuseOddJournalNames(NoLinkName(root, relative));
}

QString OwnerName(uid_t uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("a(z) %1 azonosítójú felhasználó").arg(uid);
}

}  // namespace gabrolix::db
