#include "db/OpenGate.h"

#include "db/DbError.h"
#include "db/FileRegistry.h"
#include "db/NoFollow.h"
#include "db/SetAside.h"
#include "db/SystemError.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gabrolix::db {

namespace {

constexpr const char* kJournal = "-journal";
constexpr const char* kWal = "-wal";
constexpr const char* kShm = "-shm";

thread_local QString t_refusal;
// What SQLite opens on this thread now (the type bits of its xOpen flags), 0 outside one.
thread_local int t_openingAs = 0;
// The journal SQLite last opened on this thread: the one whose super-journal it asks about.
thread_local std::string t_journal;
// The file the gate's last open on this thread made (O_EXCL): SQLite hands it over or
// removes it (a temporary file) right after.
struct Made {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
};
thread_local Made t_made;
// The super-journal at SQLite's own name that SQLite has open on this thread: while it
// reads it, what it asks about and opens with its flags are the journals it lists.
struct Super {
    int fd = -1;
    std::string path;
};
thread_local Super t_super;

// What SQLite opens a name as.
enum class As { Database, Journal, Log, LogIndex, SuperJournal, Temporary, Other };

bool EndsWith(const char* name, const char* suffix)
{
    const size_t n = std::strlen(name), m = std::strlen(suffix);
    return n >= m && std::memcmp(name + n - m, suffix, m) == 0;
}

As OpenedAs(const char* path)
{
    const int type = t_openingAs;
    if (type & SQLITE_OPEN_MAIN_DB)
        return As::Database;
    if (type & SQLITE_OPEN_MAIN_JOURNAL)
        return As::Journal;
    if (type & SQLITE_OPEN_WAL)
        return As::Log;
    if (type & SQLITE_OPEN_SUPER_JOURNAL)
        return As::SuperJournal;
    if (type & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL))
        return As::Temporary;
    // Outside an xOpen: a log's index, or the folder of a file to sync.
    return EndsWith(path, kShm) ? As::LogIndex : As::Other;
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
QString KindRefusal(mode_t mode, const QString& path, bool journal)
{
    const QString where = journal ? QStringLiteral("Egy adatbázisfájl naplójának helyén %1 áll, nem naplófájl")
                                  : QStringLiteral("Egy adatbázisfájl vagy naplója helyén %1 áll, "
                                                   "nem adatbázis- vagy naplófájl");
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
    return KindRefusal(st.st_mode, shown, true);
}

// A journal SQLite could not open, named with its owner when it is another user's
// that this one may not use (left so by a kill under that user's umask or group).
QString NoAccess(const char* journal, const struct stat& st)
{
    if (!S_ISREG(st.st_mode) || st.st_uid == ::geteuid())
        return {};
    const QString owner = OwnerName(st.st_uid);
    return QStringLiteral("Egy adatbázisfájl naplóját ez a felhasználó nem nyithatja meg, ezért ebbe az adatbázisba "
                          "nem írhat (és amíg a napló nem üres, nem is olvashat belőle):\r%1\r"
                          "(nincs hozzá jogosultság; %2 tulajdona)\r"
                          "A naplót a program eltávolítja, amikor %2 legközelebb elindítja.")
        .arg(QDir::toNativeSeparators(QFile::decodeName(journal)), owner);
}

// A log SQLite found beside a database file (it takes up only one that holds
// something): another program's, never this one's.
QString LogRefusal(const char* log)
{
    return QStringLiteral("Egy adatbázisfájl mellett írási napló (-wal fájl) áll; ezt nem ez a program készítette, "
                          "és nem olvasztja be az adatbázisba. Amíg ott áll, a program nem nyitja meg az "
                          "adatbázist:\r%1\r"
                          "Távolítsa el a fájlt, vagy adja át annak a programnak, amelyik készítette!")
        .arg(QDir::toNativeSeparators(QFile::decodeName(log)));
}

// A journal naming as its super-journal what SQLite never makes one of.
QString SuperJournalRefusal(const char* named)
{
    const QString journal = t_journal.empty() ? QStringLiteral("(ismeretlen)")
                                              : QDir::toNativeSeparators(QFile::decodeName(t_journal.c_str()));
    return QStringLiteral("Egy adatbázisfájl naplója több adatbázisfájlra kiterjedő írás közös naplójaként olyan "
                          "fájlt nevez meg, amely nem egy adatbázisfájl melletti közös napló:\r%1\r"
                          "A napló:\r%2\r"
                          "A program ezt a fájlt nem nyitja meg és nem törli, a naplót nem játssza vissza; amíg a "
                          "napló ott áll, az adatbázis nem használható. Ha egy munkaállomás, amely az adatbázis "
                          "mappáját más útvonalon éri el, írás közben állt le, indítsa el ott a programot: az "
                          "visszajátssza. Egyébként nézze meg, honnan került oda a napló, és távolítsa el!")
        .arg(QDir::toNativeSeparators(QFile::decodeName(named)), journal);
}

// A super-journal listing what is no journal of this database's files. Named by the
// super-journal, SQLite's own name: what it lists are bytes of a file.
QString ListedRefusal()
{
    return QStringLiteral("Egy több adatbázisfájlra kiterjedő írás közös naplója olyan fájlt sorol fel, amely nem "
                          "ennek az adatbázisnak a naplója:\r%1\r"
                          "A program a felsorolt fájlt nem nyitja meg, és ezt a közös naplót nem törli. Nézze meg, "
                          "honnan került oda, és minden munkaállomás bezárása után távolítsa el; ha az adatbázis "
                          "fájlja ezután sérült, töltse vissza a mentésből!")
        .arg(QDir::toNativeSeparators(QFile::decodeName(t_super.path.c_str())));
}

// A removal SQLite asked for of what is none of its names.
QString RemovalRefusal(const char* path)
{
    return QStringLiteral("Az adatbázis-kezelő egy olyan fájlt törölne, amely nem egy adatbázisfájl melletti "
                          "napló; a program nem törli:\r%1\r"
                          "Ha a fájl helyén egy napló állt, nézze meg, honnan került oda, és távolítsa el!")
        .arg(QDir::toNativeSeparators(QFile::decodeName(path)));
}

// `path` as a message names it.
QString Shown(const char* path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

// A database file found where SQLite keeps a journal or log of one (moved there, say):
// never removed nor written as one. A second name of one is a link's to remove.
QString DatabaseAtJournalRefusal(const struct stat& st, const char* path)
{
    const QString shown = QFile::decodeName(path);
    if (st.st_nlink > 1)
        return LinkRefusal(shown);
    QString file = shown;
    for (const char* suffix : {kJournal, kWal, kShm})
        if (file.endsWith(QLatin1String(suffix)))
            file.chop(int(std::strlen(suffix)));
    return QStringLiteral("Egy adatbázisfájl naplójának helyén egy adatbázisfájl áll (például oda nevezték át), "
                          "ezért a program nem törli, és nem is írja naplóként:\r%1\r"
                          "Ha a(z) %2 helyéről került oda, minden munkaállomás bezárása után nevezze vissza arra a "
                          "névre, egyébként vigye el onnan! Utána indítsa újra a programot, és nézze meg, benne "
                          "van-e az utolsó írás.")
        .arg(QDir::toNativeSeparators(shown), QDir::toNativeSeparators(file));
}

// What stands at a journal's name that cannot be told from a database file (it cannot be read).
QString UnknownAtJournalRefusal(const char* path)
{
    return QStringLiteral("Egy adatbázisfájl naplójának helyén egy fájl áll, amelyet a program nem tud elolvasni, "
                          "így azt sem, hogy nem adatbázisfájl-e; ezért nem törli, és nem is írja naplóként:\r%1\r"
                          "Amíg ott áll, az adatbázisba nem lehet írni: vigye el onnan!")
        .arg(Shown(path));
}

// Something put at a journal's name again each time the one there was taken away.
QString KeepsComingBackRefusal(const char* path)
{
    return QStringLiteral("Egy adatbázisfájl naplójának helyére újra és újra egy másik fájl kerül, ezért a program "
                          "most nem ír az adatbázisba:\r%1\r"
                          "Nézze meg, melyik program teszi oda, állítsa le, és próbálja újra!")
        .arg(Shown(path));
}

// A log index another program holds: SQLite would map it and write into it.
QString LogIndexRefusal(const char* path, bool asked = true)
{
    return QStringLiteral("Egy adatbázisfájl mellett írási napló indexe (-shm fájl) áll, amelyet nem ez a program "
                          "készített, és %1; ezért ez a program nem nyitja meg az adatbázist:\r%2\r"
                          "Zárja be a másik programot, vagy minden munkaállomás bezárása után távolítsa el a fájlt!")
        .arg(asked ? QStringLiteral("egy másik program még használja")
                   : QStringLiteral("nem tudni, használja-e még egy másik program (a /proc nélkül ez nem kérdezhető "
                                    "meg)"),
             Shown(path));
}

// What could not be put back where it stood stays in the folder it was set aside in.
QString LeftAsideSentence(const char* path, const QByteArray& leftAt)
{
    const char* slash = std::strrchr(path, '/');
    const QByteArray at = (slash ? QByteArray(path, int(slash - path + 1)) : QByteArray()) + leftAt;
    return QStringLiteral("A fájl helyére közben más került, ezért az itt maradt:\r%1").arg(Shown(at.constData()));
}

// A write that went into a database file no longer at its name: its journal is gone with it.
QString StaleWriteRefusal(const std::string& db)
{
    return QStringLiteral("Egy adatbázisfájlt, amelyet ez a munkaállomás használ, írás közben eltávolítottak vagy "
                          "egy másikra cseréltek (például visszatöltötték):\r%1\r"
                          "Az utolsó művelet még a régi fájlba került, a most ott állóban nincs benne. Lépjen ki a "
                          "programból, indítsa újra, és nézze meg, meg kell-e ismételni az utolsó műveletet!")
        .arg(Shown(db.c_str()));
}

// A journal another workstation is writing beside a database file put at its name since.
QString LiveJournalRefusal(const char* journal)
{
    return QStringLiteral("Egy adatbázisfájl mellett egy másik munkaállomás éppen írás közben lévő naplója áll, pedig "
                          "az adatbázisfájlt azóta lecserélték (például visszatöltötték vagy átmásolták):\r%1\r"
                          "Ez a napló a régi fájlhoz tartozik, ezért a program nem játssza vissza az újba. Próbálja "
                          "újra egy kis idő múlva; ha a hiba megmarad, lépjen ki a programból minden munkaállomáson, "
                          "és indítsa újra!")
        .arg(Shown(journal));
}

// A journal beside a database file that is no longer the one this process has open.
QString StaleRefusal(const std::string& db)
{
    return QStringLiteral("Egy adatbázisfájlt, amelyet ez a munkaállomás használ, azóta eltávolítottak vagy egy "
                          "másikra cseréltek (például visszatöltötték):\r%1\r"
                          "Ez a munkaállomás még a régi fájlt látja, ezért a mellette álló naplót nem nyitja meg, "
                          "nem írja és nem törli. Lépjen ki a programból, és indítsa újra!")
        .arg(QDir::toNativeSeparators(QFile::decodeName(db.c_str())));
}

int Refused(const QString& why, int error)
{
    if (!why.isEmpty())
        t_refusal = why;
    errno = error;
    return -1;
}

using SystemOpen = int (*)(const char*, int, int);
using SystemClose = int (*)(int);
using SystemUnlink = int (*)(const char*);
using SystemFchown = int (*)(int, uid_t, gid_t);
using SystemFchmod = int (*)(int, mode_t);
SystemOpen g_open = nullptr;
SystemClose g_close = nullptr;
SystemUnlink g_unlink = nullptr;
SystemFchown g_fchown = nullptr;
SystemFchmod g_fchmod = nullptr;
sqlite3_vfs* g_unix = nullptr;
bool g_proc = false;  // a descriptor's file can be opened again through /proc/self/fd
std::atomic<bool> g_noOpenat2 {false};

// The journals this process writes now, each marked by a read lock of SQLite's own open
// file description of it on its first byte. A journal beside a database file that was
// replaced since its writer opened it (a copy moved over it) stands beside a file that
// holds none of the writer's locks, so another workstation would take it for a crash's
// and play it into the new file: the mark tells that its writer is alive. SQLite closes a
// journal just before it removes it (in a rollback journal the removal is the commit), so
// that close waits for the removal and the mark holds until the journal is gone. A kill
// ends the mark with the process.
struct Mark {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;
    bool closed = false;  // SQLite has closed it: the descriptor is the mark's alone
};
std::mutex g_marksMutex;
std::vector<Mark> g_marks;
constexpr size_t kMaxMarks = 64;

// A lock of the open file description `fd` on the journal's first byte: `type`, or asked
// about (F_OFD_GETLK) whether another description's stands in the way of a write lock.
bool FirstByte(int fd, int cmd, short type, struct flock* fl)
{
    *fl = {};
    fl->l_type = type;
    fl->l_whence = SEEK_SET;
    fl->l_start = 0;
    fl->l_len = 1;
    return ::fcntl(fd, cmd, fl) == 0;
}

// The marks that `drop` picks let go of: a descriptor SQLite has closed is closed now, one
// it still holds keeps its lock until SQLite closes it.
template <typename Drop>
void Unmark(Drop drop)
{
    std::vector<int> closing;
    {
        const std::lock_guard lock(g_marksMutex);
        for (auto it = g_marks.begin(); it != g_marks.end();)
            if (drop(*it)) {
                if (it->closed)
                    closing.push_back(it->fd);
                it = g_marks.erase(it);
            } else {
                ++it;
            }
    }
    for (const int old : closing)
        g_close(old);
}

// The journal `fd`, which this open has just made for a write, marked (see above).
void MarkWritten(int fd, const char* path)
{
    struct stat st {};
    struct flock fl {};
    if (::fstat(fd, &st) != 0 || !FirstByte(fd, F_OFD_SETLK, F_RDLCK, &fl))
        return;
    Unmark([&](const Mark& m) { return m.path == path; });
    const std::lock_guard lock(g_marksMutex);
    if (g_marks.size() >= kMaxMarks && g_marks.front().closed)
        g_close(g_marks.front().fd);
    if (g_marks.size() >= kMaxMarks)
        g_marks.erase(g_marks.begin());
    g_marks.push_back({path, st.st_dev, st.st_ino, fd});
}

// SQLite's close of a marked journal: kept open for the mark until the journal is removed.
bool KeptForMark(int fd)
{
    const std::lock_guard lock(g_marksMutex);
    for (Mark& m : g_marks)
        if (m.fd == fd && !m.closed)
            return m.closed = true;
    return false;
}

// Whether the journal SQLite opened as `fd` to play it back is marked by a writer still at
// work: another process, or a connection here still writing it. A mark whose writing here
// has ended (SQLite closed the journal, its removal failed) goes first.
bool WrittenElsewhere(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    Unmark([&](const Mark& m) { return m.closed && m.dev == st.st_dev && m.ino == st.st_ino; });
    struct flock fl {};
    return FirstByte(fd, F_OFD_GETLK, F_WRLCK, &fl) && fl.l_type != F_UNLCK;
}

// `path` walked one name at a time from "/" (or from `dir`, for a relative path):
// each folder on the way entered through no link, the last name opened with `flags`
// and O_NOFOLLOW. What openat2 does with RESOLVE_NO_SYMLINKS, where it does not serve.
int WalkNoLink(int dir, const char* path, int flags, mode_t mode)
{
    if (!*path || std::strlen(path) >= PATH_MAX) {
        errno = *path ? ENAMETOOLONG : ENOENT;
        return -1;
    }
    int at = dir, entered = -1;  // `entered`: the folder reached, this walk's to close
    if (*path == '/') {
        at = entered = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (at < 0)
            return -1;
    }
    int fd = -1;
    for (const char* name = path;;) {
        while (*name == '/')
            ++name;
        const char* end = std::strchr(name, '/');
        if (!end) {
            // The last name; none after a "/" at the end: that folder itself.
            fd = ::openat(at, *name ? name : ".", flags | O_NOFOLLOW | O_CLOEXEC, mode);
            break;
        }
        char folder[NAME_MAX + 1];
        if (size_t(end - name) > NAME_MAX) {
            errno = ENAMETOOLONG;
            break;
        }
        std::memcpy(folder, name, size_t(end - name));
        folder[end - name] = '\0';
        const int next = EnterFolderAt(at, folder, O_PATH);
        const int error = errno;
        if (entered >= 0)
            ::close(entered);  // an O_PATH descriptor of a folder: its close lets go of no lock
        at = entered = next;
        errno = error;
        if (next < 0)
            return -1;
        name = end;
    }
    const int error = errno;
    if (entered >= 0)
        ::close(entered);
    errno = error;
    return fd;
}

// `path` opened following no link anywhere on its way (a link there was put there
// since SQLite resolved the path).
int OpenNoLink(int dir, const char* path, int flags, mode_t mode)
{
    if (!g_noOpenat2.load(std::memory_order_relaxed)) {
        struct open_how how {};
        how.flags = unsigned(flags | O_NOFOLLOW | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_NO_SYMLINKS;
        const long fd = ::syscall(SYS_openat2, dir, path, &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS)
            return int(fd);
        g_noOpenat2 = true;  // taken away since the probe (a filter set later)
    }
    return WalkNoLink(dir, path, flags, mode);
}

// Whether openat2 serves this process: an older kernel has none (ENOSYS), a sandbox's
// filter or a container's default refuses it (EPERM, or another answer), an odd kernel
// may not take its arguments (E2BIG, EINVAL). Only a look at "/" through it that works
// means it does; a refusal of a real open later is that open's answer.
bool Openat2Serves()
{
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how);
    if (fd < 0)
        return false;
    ::close(int(fd));
    return true;
}

// Why what stands at `path` is no plain file to open as `as` (*error set then); empty when it is
// one, or the folder of a file SQLite syncs.
QString NotAFile(const struct stat& st, const char* path, As as, int* error)
{
    const QString shown = QFile::decodeName(path);
    if (S_ISLNK(st.st_mode)) {
        *error = ELOOP;
        return LinkRefusal(shown);
    }
    if (S_ISDIR(st.st_mode)) {
        if (as == As::Other)
            return {};
        *error = EISDIR;
        return KindRefusal(st.st_mode, shown, as != As::Database);
    }
    if (!S_ISREG(st.st_mode)) {
        *error = ENXIO;
        return KindRefusal(st.st_mode, shown, as != As::Database && as != As::Other);
    }
    return {};
}

// Why what O_PATH found at `path` is not to be opened as `as` (*error set then); empty when it may be.
QString Judge(const struct stat& st, const char* path, As as, int* error)
{
    if (QString why = NotAFile(st, path, as, error); *error != 0 || S_ISDIR(st.st_mode))
        return why;
    // A database file SQLite opens may have other names: it locks the file, not a name.
    if (as == As::Database || as == As::Temporary)
        return {};
    // Anything else is never a file SQLite has open as a database, under whatever names.
    if (st.st_nlink > 1 || IsOpenDatabase(st)) {
        *error = EMLINK;
        return DatabaseAtJournalRefusal(st, path);
    }
    // A log SQLite would take up: one that holds something is another program's.
    if (as == As::Log && st.st_size != 0) {
        *error = ENXIO;
        return LogRefusal(path);
    }
    return {};
}

// The words for an open the system refused: a link met on the way (put there since
// SQLite resolved the path) is named.
QString FailedOpen(const char* path, int error)
{
    return error == ELOOP ? LinkRefusal(QFile::decodeName(path)) : QString();
}

// The file `probe` (O_PATH) is of, opened with SQLite's `flags`.
int OpenJudged(int probe, const char* path, int flags, const struct stat& judged)
{
    const int wanted = flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK);
    if (g_proc) {
        const std::string self = "/proc/self/fd/" + std::to_string(probe);
        return g_open(self.c_str(), wanted | O_CLOEXEC, 0);
    }
    // Without /proc: the name opened again, without waiting; kept unless it is the same file.
    const int fd = OpenNoLink(AT_FDCWD, path, wanted | O_NONBLOCK, 0);
    if (fd < 0)
        return fd;
    struct stat st {};
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || st.st_dev != judged.st_dev || st.st_ino != judged.st_ino || status == -1
        || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        KeepForGood(fd);  // what it is is not known for sure: it may be a file SQLite holds
        errno = EMLINK;
        return -1;
    }
    return fd;
}

// The folder `path` names its last name in.
std::string FolderPath(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const std::string folder = slash ? std::string(path, size_t(slash - path)) : std::string(".");
    return folder.empty() ? std::string("/") : folder;
}

// That folder opened following no link (O_PATH), and the name.
int FolderOf(const char* path, const char** name)
{
    const char* slash = std::strrchr(path, '/');
    *name = slash ? slash + 1 : path;
    const std::string folder = FolderPath(path);
    const int dir = OpenNoLink(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY, 0);
    // The folder itself a link (put there since SQLite resolved the path) is named as one.
    struct stat st {};
    if (dir < 0 && errno == ENOTDIR && ::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        errno = ELOOP;
    return dir;
}

// `fd`, which this open has just made at `path`: SQLite may hand it over.
int Made(int fd, const char* path, As as)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        t_made = {fd, st.st_dev, st.st_ino, {}};  // a path only for a temporary file, which SQLite removes by it
        if (as == As::Database)
            OpenedAsDatabase(fd, st, path);
    }
    return fd;
}

// `name` made anew in the folder `dir` (O_EXCL): its descriptor; or -1, having refused it,
// unless something stands there and SQLite did not ask for a new file (*there set then).
int MakeNew(int dir, const char* name, const char* path, int flags, int mode, As as, bool* there)
{
    *there = false;
    const int fd = OpenNoLink(dir, name, flags | O_EXCL, mode_t(mode));
    if (fd >= 0)
        return Made(fd, path, as);
    const int error = errno;
    if (error == EEXIST && !(flags & O_EXCL)) {
        *there = true;
        return -1;
    }
    return Refused(FailedOpen(path, error), error);
}

bool IsFile(const struct stat& st, const SideFile& file)
{
    return st.st_dev == file.dev && st.st_ino == file.ino;
}

// Why the file set aside from `path` must stay (*error set then): anything but a plain
// file, a database file or one of this process's files under whatever name, or what
// cannot be told from one. Empty when it is nobody's and may go.
QString Unfit(const SetAside& held, const char* path, int* error)
{
    const struct stat& st = held.what();
    if (QString why = NotAFile(st, path, As::Journal, error); *error != 0)
        return why;
    if (IsSideFileElsewhere(st, path)) {
        *error = EMLINK;
        return LinkRefusal(QFile::decodeName(path));
    }
    if (IsOpenDatabase(st) || Registered(st, true, true)) {
        *error = EMLINK;
        return DatabaseAtJournalRefusal(st, path);
    }
    static const char kHeader[] = "SQLite format 3";  // and its 0: sixteen bytes
    char head[sizeof kHeader] = {};
    if (st.st_size < qint64(sizeof head))
        return {};
    if (const int failed = held.readHead(head, sizeof head); failed == ENODATA) {
        return {};  // cut short since: no database's header
    } else if (failed != 0) {
        *error = failed == EPERM ? EACCES : failed;
        const QString owner = failed == EACCES || failed == EPERM ? NoAccess(path, st) : QString();
        return owner.isEmpty() ? UnknownAtJournalRefusal(path) : owner;
    }
    if (std::memcmp(head, kHeader, sizeof head) == 0) {
        *error = EMLINK;
        return DatabaseAtJournalRefusal(st, path);
    }
    return {};
}

// Takes away what stands at `name` in the folder `dir` (`path`) where it may go, and says
// why not where it may not (*error set then). With `own`, only that file goes (judged
// first unless this process made it); without, whatever is nobody's (see Unfit).
// Nothing there counts as taken away. What stands there is looked at first, so that
// nothing else is moved even for a moment where it need not be.
QString TakeAway(int dir, const char* name, const char* path, const SideFile* own, int* error)
{
    *error = 0;
    struct stat look {};
    if (::fstatat(dir, name, &look, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            *error = errno;
        return {};
    }
    // Ours gone: another removed it, which in a rollback journal is the commit. What stands
    // there now is left alone (the next journal made there judges it).
    if (own && !IsFile(look, *own))
        return {};
    if (QString why = NotAFile(look, path, As::Journal, error); *error != 0)
        return why;
    SetAside held(dir, FolderPath(path), QByteArray(name));
    if (!held.taken()) {
        if (errno == ENOENT)
            return {};
        *error = errno;
        struct stat st {};
        const bool access = *error == EACCES || *error == EPERM;
        return access && ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? NoAccess(path, st) : QString();
    }
    if (own && !IsFile(held.what(), *own)) {
        // Put there since the look, in place of ours, which is gone all the same: it goes back
        // as it was. Should yet another have come there meanwhile, it stays aside, named.
        if (held.putBack())
            return {};
        *error = EEXIST;
        return LeftAsideSentence(path, held.leftAt());
    }
    // Nobody's live journal only beside the very file this process holds locks on: one
    // put at the database file's name since the look may have a writer's journal there.
    if (!own)
        if (const std::string stale = StaleDatabaseOf(path); !stale.empty()) {
            *error = EPERM;
            return held.putBack() ? StaleRefusal(stale) : StaleRefusal(stale) + u'\r' + LeftAsideSentence(path, held.leftAt());
        }
    QString why = own && own->made ? QString() : Unfit(held, path, error);
    if (*error == 0) {
        if (!held.remove())
            *error = errno;
        return {};
    }
    if (!held.putBack())
        why += u'\r' + LeftAsideSentence(path, held.leftAt());
    return why;
}

// SQLite's open of `name` in the folder `dir` (AT_FDCWD: `name` is the path) as `as`:
// what stands there looked at (O_PATH) and judged before that very file is opened.
int OpenLooked(int dir, const char* name, const char* path, int flags, int mode, As as)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A file this open makes is nobody else's.
        if (flags & O_CREAT) {
            bool there = false;
            if (const int fd = MakeNew(dir, name, path, flags, mode, as, &there); !there)
                return fd;
        }
        const int probe = OpenNoLink(dir, name, O_PATH, 0);
        if (probe < 0) {
            const int error = errno;
            if (error == ENOENT && (flags & O_CREAT))
                continue;  // removed since: made anew
            return Refused(FailedOpen(path, error), error);
        }
        struct stat st {};
        if (::fstat(probe, &st) != 0) {
            const int error = errno;
            g_close(probe);
            return Refused({}, error);
        }
        int error = 0;
        if (const QString why = Judge(st, path, as, &error); error != 0) {
            g_close(probe);  // an O_PATH descriptor: its close lets go of no lock
            return Refused(why, error);
        }
        const int fd = OpenJudged(probe, path, flags, st);
        error = errno;
        g_close(probe);
        if (fd < 0) {
            const bool journal = as == As::Journal && (error == EACCES || error == EPERM)
                                 && (flags & O_ACCMODE) == O_RDONLY;
            return Refused(journal ? NoAccess(path, st) : FailedOpen(path, error), error);
        }
        if (as == As::Database)
            OpenedAsDatabase(fd, st, path);
        return fd;
    }
    return Refused({}, ENOENT);
}

// A journal made for a write, in its folder `dir`. SQLite makes one only holding the
// database file's reserved lock, so whatever stands at the name is nobody's live journal:
// it goes (never a database file nor one of this process's) and the journal is made anew.
// Nothing that stood there is written as a journal.
int MakeJournal(int dir, const char* name, const char* path, int flags, int mode, bool* ours)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool there = false;
        if (const int fd = MakeNew(dir, name, path, flags, mode, As::Journal, &there); !there)
            return fd;
        // One this process made there (the program by hand, with the group's access) is written.
        struct stat st {};
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && IsOwnSideFile(path, st)) {
            const int probe = OpenNoLink(dir, name, O_PATH, 0);
            struct stat found {};
            if (probe >= 0 && ::fstat(probe, &found) == 0 && found.st_dev == st.st_dev && found.st_ino == st.st_ino) {
                const int own = OpenJudged(probe, path, flags, st);
                const int error = errno;
                g_close(probe);
                *ours = own >= 0;
                return own >= 0 ? own : Refused(FailedOpen(path, error), error);
            }
            if (probe >= 0)
                g_close(probe);
            continue;  // changed since the look
        }
        int error = 0;
        if (const QString why = TakeAway(dir, name, path, nullptr, &error); error != 0)
            return Refused(why, error);
    }
    return Refused(KeepsComingBackRefusal(path), EEXIST);
}

// Why the log index standing at `name` in the folder `dir` stays: a process maps it
// (holds its lock, which every user of one holds), or it cannot be asked. Empty, having
// taken it away, when nobody uses it: an index of nothing, which SQLite would truncate.
QString TakeAwayUnusedLogIndex(int dir, const char* name, const char* path, int* error)
{
    *error = 0;
    const int probe = OpenNoLink(dir, name, O_PATH, 0);
    struct stat st {};
    if (probe < 0 || ::fstat(probe, &st) != 0) {
        *error = errno == ENOENT ? 0 : errno;
        if (probe >= 0)
            g_close(probe);
        return FailedOpen(path, *error);
    }
    QString why = NotAFile(st, path, As::LogIndex, error);
    const bool ours = IsSideFileElsewhere(st, path) || IsOpenDatabase(st) || Registered(st, true, true);
    if (*error == 0 && (ours || !g_proc)) {
        *error = EBUSY;
        why = LogIndexRefusal(path, ours);
    }
    if (*error == 0) {
        // Asked through a descriptor of its own of the very file judged: none of this
        // process's, so its close lets go of nothing.
        const std::string self = "/proc/self/fd/" + std::to_string(probe);
        const int fd = g_open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 128;  // the lock every connection mapping the index holds (SQLite's "DMS" byte)
        lock.l_len = 1;
        if (fd < 0 || ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK) {
            *error = EBUSY;
            why = LogIndexRefusal(path);
        }
        if (fd >= 0)
            g_close(fd);
    }
    g_close(probe);
    if (*error != 0)
        return why;
    const SideFile asked {st.st_dev, st.st_ino, -1, false};
    why = TakeAway(dir, name, path, &asked, error);
    if (*error == 0 && ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        *error = EBUSY;  // another came in its place
        why = LogIndexRefusal(path);
    }
    return why;
}

// A log's index (-shm), which SQLite maps and writes: only one this open makes.
int OpenLogIndex(int dir, const char* name, const char* path, int flags, int mode)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (flags & O_CREAT) {
            bool there = false;
            if (const int fd = MakeNew(dir, name, path, flags, mode, As::LogIndex, &there); !there)
                return fd;
        }
        int error = 0;
        if (const QString why = TakeAwayUnusedLogIndex(dir, name, path, &error); error != 0)
            return Refused(why, error);
        if (!(flags & O_CREAT))
            return Refused({}, ENOENT);
    }
    return Refused(KeepsComingBackRefusal(path), EEXIST);
}

int GateOpen(const char* path, int flags, int mode)
{
    if (!path)
        return g_open(path, flags, mode);
    // The layer's source of randomness, and what fills a low descriptor (the one call without O_CLOEXEC).
    if ((t_openingAs == 0 && std::strcmp(path, "/dev/urandom") == 0)
        || (std::strcmp(path, "/dev/null") == 0 && !(flags & O_CLOEXEC)))
        return g_open(path, flags, mode);
    const As as = OpenedAs(path);
    t_made = {};
    // Played back or written beside another file than its own, a journal would be lost to it.
    if (as == As::Journal || as == As::SuperJournal)
        if (const std::string stale = StaleDatabaseOf(path); !stale.empty()) {
            // The database file itself moved to the journal's name says more.
            struct stat at {};
            if (::lstat(path, &at) == 0 && S_ISREG(at.st_mode) && (at.st_nlink > 1 || IsOpenDatabase(at)))
                return Refused(DatabaseAtJournalRefusal(at, path), EMLINK);
            return Refused(StaleRefusal(stale), EPERM);
        }
    // A super-journal only at SQLite's own name; the journals it lists, which SQLite opens
    // with its flags while it reads it, only where they are this database's.
    if (as == As::SuperJournal && (t_super.fd >= 0 ? !IsFamilyJournal(path) : !IsSuperJournalName(path)))
        return Refused(t_super.fd >= 0 ? ListedRefusal() : SuperJournalRefusal(path), EPERM);
    // A temporary file SQLite names itself and makes anew where the system keeps them.
    if (as == As::Temporary) {
        const int fd = g_open(path, flags | O_NOFOLLOW, mode);
        if (fd >= 0 && (flags & O_CREAT) && (flags & O_EXCL))
            t_made = {fd, 0, 0, path};
        return fd;
    }
    if (as == As::Database || as == As::Other)
        return OpenLooked(AT_FDCWD, path, path, flags, mode, as);
    // Beside a database file: opened in its folder, which the record keeps for the removal.
    const char* name = nullptr;
    const int dir = FolderOf(path, &name);
    if (dir < 0) {
        const int error = errno;
        return Refused(FailedOpen(path, error), error);
    }
    bool ours = false;
    const bool writing = as == As::Journal && (flags & O_CREAT);
    const int fd = writing                ? MakeJournal(dir, name, path, flags, mode, &ours)
                   : as == As::LogIndex ? OpenLogIndex(dir, name, path, flags, mode)
                                        : OpenLooked(dir, name, path, flags, mode, as);
    if (fd >= 0 && writing)
        MarkWritten(fd, path);
    if (fd >= 0 && as == As::Journal && !writing && WrittenElsewhere(fd)) {
        g_close(fd);  // a journal's descriptor: SQLite holds no lock on it
        g_close(dir);
        return Refused(LiveJournalRefusal(path), EBUSY);
    }
    struct stat st {};
    const bool made = fd >= 0 && t_made.fd == fd;
    if (made) {
        st.st_dev = t_made.dev;
        st.st_ino = t_made.ino;
    }
    if (fd < 0 || (!made && ::fstat(fd, &st) != 0)) {
        const int error = errno;
        g_close(dir);
        errno = error;
        return fd;
    }
    OpenedBesideDatabase(path, st, dir, made || ours);
    return fd;
}

// The super-journal at SQLite's own name, as it is opened, kept in mind until it is closed.
int GateOpenNotingSuper(const char* path, int flags, int mode)
{
    const bool super =
        t_super.fd < 0 && (t_openingAs & SQLITE_OPEN_SUPER_JOURNAL) && path && IsSuperJournalName(path);
    const int fd = GateOpen(path, flags, mode);
    if (super && fd >= 0)
        t_super = {fd, path};
    return fd;
}

int GateClose(int fd)
{
    if (const std::string folder = DescriptorClosing(fd); !folder.empty())
        ForgetSetAsideFolder(folder);
    if (t_super.fd == fd)
        t_super = {};
    if (t_made.fd == fd)
        t_made = {};
    return KeptForMark(fd) ? 0 : g_close(fd);
}

// A removal reaches only SQLite's own names beside a database file it has open here,
// with no link followed on the way, or the temporary file it has just made; of those,
// only the file this process made or opened there, or else one that is nobody's.
int GateUnlink(const char* path)
{
    if (!path)
        return g_unlink(path);
    if (!t_made.path.empty() && t_made.path == path) {
        t_made.path.clear();
        return g_unlink(path);
    }
    SideFile own;
    const bool recorded = TakeSideFile(path, &own);
    if (!recorded) {
        if (!IsNameBesideDatabase(path))
            return Refused(RemovalRefusal(path), EPERM);
        if (const std::string stale = StaleDatabaseOf(path); !stale.empty())
            return Refused(StaleRefusal(stale), EPERM);
    }
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const int dir = recorded ? own.dir : FolderOf(path, &name);
    if (dir < 0) {
        const int error = errno;
        return Refused(FailedOpen(path, error), error);
    }
    int error = 0;
    const QString why = TakeAway(dir, name, path, recorded ? &own : nullptr, &error);
    g_close(dir);
    Unmark([&](const Mark& m) { return m.path == path; });
    if (error != 0)
        return Refused(why, error);
    // Ours is gone; a write into a file no longer at its name is told so.
    if (recorded)
        if (const std::string stale = StaleDatabaseOf(path); !stale.empty()) {
            // The database file itself moved to the journal's name (only for the words) says more.
            struct stat at {};
            if (::lstat(path, &at) == 0 && S_ISREG(at.st_mode) && IsOpenDatabase(at))
                return Refused(DatabaseAtJournalRefusal(at, path), EMLINK);
            return Refused(StaleWriteRefusal(stale), EPERM);
        }
    return 0;
}

// Only a file the open before made is handed over to the database file's owner.
bool MadeHere(int fd)
{
    struct stat st {};
    return t_made.fd == fd && ::fstat(fd, &st) == 0 && st.st_dev == t_made.dev && st.st_ino == t_made.ino;
}

int GateFchown(int fd, uid_t uid, gid_t gid)
{
    if (!MadeHere(fd)) {
        errno = EPERM;
        return -1;
    }
    return g_fchown(fd, uid, gid);
}

int GateFchmod(int fd, mode_t mode)
{
    if (!MadeHere(fd)) {
        errno = EPERM;
        return -1;
    }
    return g_fchmod(fd, mode);
}

// SQLite's own VFS under another name, told what each open is for.
sqlite3_vfs g_vfs;

int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    constexpr int kTypes = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB
                           | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL
                           | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL;
    const int outer = std::exchange(t_openingAs, flags & kTypes);
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && name)
        t_journal = name;
    const int rc = g_unix->xOpen(g_unix, name, file, flags, outFlags);
    t_openingAs = outer;
    return rc;
}

// SQLite asks about its own names beside a database file open here (its journal, its
// log, a super-journal's name as it commits), whether a journal's super-journal is there
// before it plays the journal back, and, reading the super-journal, whether each journal
// it lists is. Any other name is refused then, before anything is opened, played back or
// removed: a super-journal not at SQLite's own name, a listed journal that is no journal
// of this database's files (named by its super-journal: the name is the file's bytes).
int ShimAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    const bool listing = t_super.fd >= 0;
    if (name && !IsNameBesideDatabase(name) && !(listing && IsFamilyJournal(name))) {
        *out = 0;
        t_refusal = listing ? ListedRefusal() : SuperJournalRefusal(name);
        return SQLITE_IOERR_ACCESS;
    }
    return g_unix->xAccess(g_unix, name, flags, out);
}

template <typename F>
void Replace(sqlite3_vfs* unix, const char* name, F** original, F* gate)
{
    *original = reinterpret_cast<F*>(unix->xGetSystemCall(unix, name));
    if (*original)
        unix->xSetSystemCall(unix, name, reinterpret_cast<sqlite3_syscall_ptr>(gate));
}

}  // namespace

void InstallFileGate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        if (!unix || unix->iVersion < 3 || !unix->xSetSystemCall)
            return;
        g_noOpenat2 = !Openat2Serves();
        g_proc = ::access("/proc/self/fd", X_OK) == 0;
        Replace(unix, "open", &g_open, &GateOpenNotingSuper);
        Replace(unix, "close", &g_close, &GateClose);
        Replace(unix, "unlink", &g_unlink, &GateUnlink);
        Replace(unix, "fchown", &g_fchown, &GateFchown);
        Replace(unix, "fchmod", &g_fchmod, &GateFchmod);
        g_unix = unix;
        g_vfs = *unix;
        g_vfs.zName = "gabrolix";
        g_vfs.pNext = nullptr;
        g_vfs.xOpen = &ShimOpen;
        g_vfs.xAccess = &ShimAccess;
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

void ForgetGateRefusal()
{
    t_refusal.clear();
}

QString TakeGateRefusal()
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

QString UnwantedReadOnly(sqlite3* db, const char* schema, const QString& file)
{
    if (sqlite3_db_readonly(db, schema) != 1
        || ::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), R_OK | W_OK, AT_EACCESS) != 0)
        return {};
    return QStringLiteral("Az adatbázis fájlját a program csak olvasásra tudta megnyitni, pedig ez a felhasználó "
                          "írhatja:\r%1\r"
                          "A fájlt egy másik program vagy a hálózati megosztás épp lefoglalva tartotta. Próbálja "
                          "újra!")
        .arg(QDir::toNativeSeparators(file));
}

}  // namespace gabrolix::db
