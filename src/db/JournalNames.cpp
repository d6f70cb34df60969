#include "db/JournalNames.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/NoFollow.h"

#include <QDir>
#include <QFile>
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
    return QStringLiteral("Egy adatbázisfájl naplójának helyén %1 áll, nem naplófájl, ezért a program nem nyitja meg "
                          "az adatbázist, és nem is vár rá:\r%2\r"
                          "Amíg ez a név ott áll, az adatbázis nem használható: törölje vagy nevezze át!")
        .arg(Kind(st.st_mode), QDir::toNativeSeparators(shown));
}

bool EndsWith(const char* name, const char* suffix)
{
    const size_t n = std::strlen(name), m = std::strlen(suffix);
    return n >= m && std::memcmp(name + n - m, suffix, m) == 0;
}

// A log's name with its index's: SQLite opens the index itself once it has the log.
QString LogProblem(const char* wal)
{
    const QByteArray log(wal);
    if (QString problem = NameProblem(log); !problem.isEmpty())
        return problem;
    return NameProblem(log.chopped(int(std::strlen(kWal))) + kShm);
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

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_guard;

int GuardOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const bool journal = name && (flags & SQLITE_OPEN_MAIN_JOURNAL);
    const bool log = name && (flags & SQLITE_OPEN_WAL);
    if (journal || log) {
        if (QString problem = journal ? NameProblem(name) : LogProblem(name); !problem.isEmpty()) {
            t_refusal = problem;
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    const int rc = g_base->xOpen(g_base, name, file, flags, outFlags);
    if (rc != SQLITE_OK && (journal || log))
        if (QString owned = NoAccess(name); !owned.isEmpty())
            t_refusal = owned;
    return rc;
}

// SQLite asks whether a journal or a log is there before it takes it up.
int GuardAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    if (name && flags == SQLITE_ACCESS_EXISTS) {
        QString problem;
        if (EndsWith(name, kJournal))
            problem = NameProblem(name);
        else if (EndsWith(name, kWal))
            problem = LogProblem(name);
        if (!problem.isEmpty()) {
            t_refusal = problem;
            return SQLITE_IOERR_ACCESS;
        }
    }
    return g_base->xAccess(g_base, name, flags, out);
}

}  // namespace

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

void GuardJournalNames()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base)
            return;
        g_guard = *g_base;
        g_guard.zName = "gabrolix-naplo";
        g_guard.pNext = nullptr;
        g_guard.xOpen = GuardOpen;
        g_guard.xAccess = GuardAccess;
        sqlite3_vfs_register(&g_guard, 1);
    });
}

QString TakeJournalRefusal()
{
    QString taken;
    taken.swap(t_refusal);
    return taken;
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
