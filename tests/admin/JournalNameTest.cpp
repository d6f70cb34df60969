// What whoever may write the database folder can put at the names SQLite keeps
// beside a database file (its journal, a write-ahead log and its index): a pipe,
// a socket, a folder, a device, or a second name of a database file. Every open,
// posting, backup, error report's archive, restore and start refuses it naming it,
// before anything is touched, and nothing waits on it. Each case runs in a process
// of its own, so that one that would hang fails instead of holding the suite up.
#include "AdminFixture.h"
#include "../TwoProcesses.h"

#include "admin/SqlConsole.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QFile>
#include <csignal>
#include <sqlite3.h>
#include <cstring>
#include <dirent.h>
#include <grp.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

using namespace admintest;
using namespace gabrolix::admin;

namespace {

enum class Thing { Pipe, Socket, Folder, Device, ItsOwnFile, AnotherRoomsFile };

struct Planted {
    Thing thing;
    const char* what;    // for the trace
    const char* named;   // what the refusal says it is
};

const Planted kThings[] = {
    {Thing::Pipe, "a named pipe", "csővezeték (FIFO)"},
    {Thing::Socket, "a socket", "socket"},
    {Thing::Folder, "a folder", "mappa"},
    {Thing::Device, "a device", "eszközfájl"},
    {Thing::ItsOwnFile, "a second name of the file itself", "hivatkozás (link) áll"},
    {Thing::AnotherRoomsFile, "a second name of store room 2's file", "hivatkozás (link) áll"},
};

// Puts `thing` at `path`, the database file beside it being `file`; false when the
// system does not let this process make it (a device in a container).
bool Plant(Thing thing, const QString& path, const QString& file, const QString& dbPath)
{
    const QByteArray at = QFile::encodeName(path);
    switch (thing) {
    case Thing::Pipe: return ::mkfifo(at.constData(), 0666) == 0;
    case Thing::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        if (fd < 0 || size_t(at.size()) >= sizeof addr.sun_path)
            return false;
        std::memcpy(addr.sun_path, at.constData(), size_t(at.size()));
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }
    case Thing::Folder: return ::mkdir(at.constData(), 0777) == 0;
    case Thing::Device: return ::mknod(at.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Thing::ItsOwnFile: return ::link(QFile::encodeName(file).constData(), at.constData()) == 0;
    case Thing::AnotherRoomsFile:
        return ::link(QFile::encodeName(dbPath + "/Raktar_2/gabrolix.sqlite").constData(), at.constData()) == 0;
    }
    return false;
}

void Unplant(const QString& path)
{
    const QByteArray at = QFile::encodeName(path);
    EXPECT_TRUE(::unlink(at.constData()) == 0 || ::rmdir(at.constData()) == 0) << path.toStdString();
}

// `run` in a process of its own: what it returned, or "HUNG" when it had not ended
// after a cap far beyond what any case takes (only a guard: nothing waits for it).
QString InAProcessOfItsOwn(const std::function<QString()>& run)
{
    static const QTemporaryDir answers;  // beside the files compared
    const QString said = QDir(answers.path()).filePath("valasz.txt");
    QFile::remove(said);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(10);  // a wait on what was planted ends the child here; a case takes milliseconds
        QString text;
        try {
            text = run();
        } catch (const std::exception& e) {
            text = QStringLiteral("exception: ") + QString::fromUtf8(e.what());
        }
        QFile f(said);
        _exit(f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.flush() ? 0 : 91);
    }
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, 0);
    EXPECT_EQ(got, pid) << errno;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return QStringLiteral("HUNG");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    QFile f(said);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// SQLite's unix layer opening `g_plantAt` for the first time from here on: `g_plant`
// runs just before, as whoever writes the folder could act between a look and the open.
using SystemOpen = int (*)(const char*, int, int);
SystemOpen g_nextOpen = nullptr;
QByteArray g_plantAt;
std::function<void()> g_plant, g_unplant;

int OpenAfterPlant(const char* path, int flags, int mode)
{
    if (!g_plant || !path || !QByteArray(path).endsWith(g_plantAt))
        return g_nextOpen(path, flags, mode);
    std::exchange(g_plant, {})();
    const int fd = g_nextOpen(path, flags, mode);
    const int error = errno;
    if (g_unplant)
        std::exchange(g_unplant, {})();
    errno = error;
    return fd;
}

// In this process only (a child): the layer's open, whatever the program put there, wrapped;
// `unplant` runs right after that open.
void PlantAsOpened(const QString& dbPath, const QString& relative, const std::function<void()>& plant,
                   const std::function<void()>& unplant = {})
{
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    g_nextOpen = reinterpret_cast<SystemOpen>(unix->xGetSystemCall(unix, "open"));
    (void)dbPath;
    g_plantAt = QFile::encodeName(u'/' + relative);  // the root's own path may be a link's
    g_plant = plant;
    g_unplant = unplant;
    unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenAfterPlant));
}

// The same for the layer's removal of a name ending in `relative`: `before` runs first.
using SystemUnlink = int (*)(const char*);
SystemUnlink g_nextUnlink = nullptr;
QByteArray g_removeAt;
std::function<void()> g_beforeRemoval;

int UnlinkAfter(const char* path)
{
    if (g_beforeRemoval && path && QByteArray(path).endsWith(g_removeAt))
        std::exchange(g_beforeRemoval, {})();
    return g_nextUnlink(path);
}

void BeforeRemoval(const QString& relative, const std::function<void()>& before)
{
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    g_nextUnlink = reinterpret_cast<SystemUnlink>(unix->xGetSystemCall(unix, "unlink"));
    g_removeAt = QFile::encodeName(u'/' + relative);
    g_beforeRemoval = before;
    unix->xSetSystemCall(unix, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&UnlinkAfter));
}

class JournalNameTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        const QString probe = QDir(tmp.path()).filePath("eszkoz");
        devices = Plant(Thing::Device, probe, {}, dbPath);
        ::unlink(QFile::encodeName(probe).constData());
    }

    // Whether this process may put it there (a device: not where the system lets no one make one).
    bool canPlant(Thing thing) const { return thing != Thing::Device || devices; }

    bool devices = false;

    // Store room 1's file as it is now copied to `copy`, then one posting more made in the
    // file (the two differ): the tables as the copy holds them.
    std::map<QString, QStringList> copyThenPost(const QByteArray& room1, const QByteArray& copy, const char* biz)
    {
        close();
        const QByteArray good = Read(QFile::decodeName(room1));
        open();
        auto before = tables();
        EXPECT_TRUE(post(1, Receipt(biz, QDate(2024, 9, 2), "0001", 1, 300)).posted);
        close();
        QFile f(QFile::decodeName(copy));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(good) == good.size());
        return before;
    }

    // The message names what stands there, and where.
    static void ExpectNamed(const QString& message, const Planted& p, const QString& path)
    {
        EXPECT_TRUE(message.contains(QString::fromUtf8(p.named))) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path))) << message.toStdString();
    }
};

// The refusal of a restore, a backup or an archive for the error report; empty when it went through.
QString Refusal(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Error& e) {
        return e.message();
    } catch (const gabrolix::db::DbError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

TEST_F(JournalNameTest, NothingButAPlainFileOfOneNameIsTakenForAJournal)
{
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    ASSERT_TRUE(QFile::copy(dbPath + "/Raktar_1/gabrolix.sqlite", dbPath + "/sajat.sqlite"));
    close();
    BackupFolder(programPath, dbPath);
    const QString root = "gabrolix.sqlite", room = "Raktar_1/gabrolix.sqlite", own = "sajat.sqlite";
    const struct Path {
        const char* what;
        QString file;    // whose names the thing is put at
        const char* name;  // which of them
        // Plants the thing by calling `plant` (before its work, or in the middle of it); the refusal.
        std::function<QString(const std::function<void()>& plant)> run;
    } paths[] = {
        {"the database opened", root, "-journal",
         [&](const auto& plant) {
             plant();
             return Refusal([&] { open(); });
         }},
        {"a posting to store room 1 after the program starts", room, "-journal",
         [&](const auto& plant) {
             plant();
             return Refusal([&] {
                 open();
                 post(1, Receipt("24000101", QDate(2024, 9, 2), "0001", 1, 300));
             });
         }},
        {"a posting of a workstation running since before", room, "-journal",
         [&](const auto& plant) {
             open();
             plant();
             return Refusal([&] { post(1, Receipt("24000102", QDate(2024, 9, 2), "0001", 1, 300)); });
         }},
        {"a posting of a workstation running since before, at the log", room, "-wal",
         [&](const auto& plant) {
             open();
             plant();
             return Refusal([&] { post(1, Receipt("24000103", QDate(2024, 9, 2), "0001", 1, 300)); });
         }},
        {"store room 1 opened, at the log's index", room, "-shm",
         [&](const auto& plant) {
             plant();
             return Refusal([&] { open(); });
         }},
        {"the whole database backed up", room, "-journal",
         [&](const auto& plant) {
             plant();
             return Refusal([&] { backup(Scope::Database, 0, "uj-teljes.zip"); });
         }},
        {"store room 1 backed up", room, "-wal",
         [&](const auto& plant) {
             plant();
             return Refusal([&] { backup(Scope::StoreRoom, 1, "uj-raktar1.zip"); });
         }},
        {"store room 1 zipped for the error report", room, "-journal",
         [&](const auto& plant) {
             plant();
             QString why;
             EXPECT_EQ(ZipActiveRaktar(programPath, dbPath, 1, &why), QString());
             return why;
         }},
        {"the whole database restored", room, "-journal",
         [&](const auto& plant) {
             plant();
             return Refusal([&] { RestoreArchive(request(Scope::Database, 1, whole)); });
         }},
        {"the whole database restored, at the root's journal", root, "-journal",
         [&](const auto& plant) {
             plant();
             return Refusal([&] { RestoreArchive(request(Scope::Database, 1, whole)); });
         }},
        {"store room 1 restored", room, "-journal",
         [&](const auto& plant) {
             plant();
             return Refusal([&] { RestoreArchive(request(Scope::StoreRoom, 1, room1)); });
         }},
        {"store room 1 read in the SQL console", room, "-journal",
         [&](const auto& plant) {
             plant();
             return Refusal([&] {
                 SqlConsole console(dbPath, 2);
                 console.RunQuery("SELECT COUNT(*) FROM \"Raktar_1\\Anyag.DB\"");
             });
         }},
        {"a file of the kitchen's own attached in the SQL console", own, "-journal",
         [&](const auto& plant) {
             SqlConsole console(dbPath, 2);
             plant();
             return Refusal([&] {
                 console.Exec(QStringLiteral("ATTACH '%1' AS sajat").arg(dbPath + "/sajat.sqlite"));
                 console.RunQuery("SELECT COUNT(*) FROM sajat.Anyag");
             });
         }},
    };
    const auto before = files();
    for (const Planted& p : kThings) {
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(p.what) + " at " + path.name + ", " + path.what);
            const QString file = QDir(dbPath).filePath(path.file);
            const QString at = file + QString::fromLatin1(path.name);
            if (!canPlant(p.thing))
                continue;
            const QString said = InAProcessOfItsOwn([&] {
                return path.run([&] {
                    if (!Plant(p.thing, at, file, dbPath))
                        _exit(77);
                });
            });
            ExpectNamed(said, p, at);
            Unplant(at);
            EXPECT_TRUE(files() == before);
        }
    }
    // Nothing there, the same work goes through.
    EXPECT_EQ(RestoreArchive(request(Scope::StoreRoom, 1, room1)).outcome, RestoreOutcome::Restored);
    EXPECT_FALSE(ZipActiveRaktar(programPath, dbPath, 1).isEmpty());
    open();
    EXPECT_TRUE(post(1, Receipt("24000104", QDate(2024, 9, 2), "0001", 1, 300)).posted);
}

// A restore cut off with its record written: the start that would finish it meets
// the thing at a journal's name of a file it replaces and stops, naming it, the
// record and every file as they were, and says what ends the stop in words true of
// that thing (no link to wait for when a pipe stands there); once the name is gone,
// the next start finishes.
TEST_F(JournalNameTest, AStartFinishesNoCutRestoreWhileAJournalsNameHoldsSomethingElse)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    ASSERT_TRUE(post(2, Issue("24000015", QDate(2024, 9, 1), "0001", 1)).posted);
    close();
    cutAfterTheRootsFile(archive);
    ASSERT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    const QByteArray record = Read(dbPath + "/visszatoltes.naplo");
    const auto before = files();
    for (const Planted& p : kThings) {
        for (const char* name : {"/Raktar_1/gabrolix.sqlite-journal", "/Raktar_2/gabrolix.sqlite-wal"}) {
            SCOPED_TRACE(std::string(p.what) + " at " + name);
            const QString at = dbPath + name;
            if (!canPlant(p.thing))
                continue;
            ASSERT_TRUE(Plant(p.thing, at, at.section(u'-', 0, -2), dbPath));
            const QString said = InAProcessOfItsOwn([&] {
                const Recovery r = RecoverRestore(dbPath, 1000);
                return r.outcome == RecoveryOutcome::Blocked ? r.detail + "\n" + r.until
                                                             : QStringLiteral("outcome %1").arg(int(r.outcome));
            });
            ExpectNamed(said.section(u'\n', 0, 0), p, at);
            const QString until = said.section(u'\n', 1);
            EXPECT_TRUE(until.contains("név helyén") && !until.contains("hivatkozás")) << until.toStdString();
            EXPECT_EQ(Read(dbPath + "/visszatoltes.naplo"), record);
            Unplant(at);
            EXPECT_TRUE(files() == before);
        }
    }
    const Recovery r = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(r.outcome, RecoveryOutcome::Finished) << r.detail.toStdString();
    open();
    EXPECT_EQ(tables(), restored);
}

// Whoever may write the folder acts between the program's look at a journal's name
// and SQLite's open of it: a pipe swapped in holds no reader up, and a second name of
// a database file put there is neither read as a journal nor written as one. Each is
// refused naming it, and both store rooms stay whole.
TEST_F(JournalNameTest, WhatIsPutAtAJournalsNameAsItIsOpenedIsRefusedNotOpened)
{
    const QString journal = "Raktar_1/gabrolix.sqlite-journal";
    const QString at = QDir(dbPath).filePath(journal);
    const QString aside = at + ".cso";
    const auto before = tables();
    close();
    const struct {
        const char* what;
        const Planted& named;
        std::function<void()> prepare;  // before the posting
        std::function<void()> plant;    // the moment SQLite opens the journal
    } cases[] = {
        {"a pipe swapped in for a journal that is not hot", kThings[0],
         [&] {
             QFile zeros(at);  // a header not yet written: there, but not to be played back
             ASSERT_TRUE(zeros.open(QIODevice::WriteOnly) && zeros.write(QByteArray(4096, '\0')) == 4096);
             ASSERT_EQ(::mkfifo(QFile::encodeName(aside).constData(), 0666), 0);
         },
         [&] { ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(at).constData()); }},
        {"a second name of the store room's own file", kThings[4], [] {},
         [&] { ::link(QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite").constData(), QFile::encodeName(at).constData()); }},
        {"a second name of store room 2's file", kThings[5], [] {},
         [&] { ::link(QFile::encodeName(dbPath + "/Raktar_2/gabrolix.sqlite").constData(), QFile::encodeName(at).constData()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const QString said = InAProcessOfItsOwn([&] {
            return Refusal([&] {
                open();
                PlantAsOpened(dbPath, journal, c.plant);
                post(1, Receipt("24000201", QDate(2024, 9, 2), "0001", 1, 300));
            });
        });
        ExpectNamed(said, c.named, at);
        Unplant(at);
        open();
        EXPECT_EQ(tables(), before);
        close();
    }
}

namespace {

// A commit over the database files `written` (attached to a connection whose main file
// is `main`, unless it is one of them) killed where it would remove its super-journal,
// beside `main`: their journals name it. Its path.
QString KillACommitOver(const QString& main, const QStringList& written)
{
    const QString said = InAProcessOfItsOwn([&] {
        // The commit is killed where it would remove its super-journal.
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        unix->xSetSystemCall(unix, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(+[](const char* path) -> int {
                                 if (std::strstr(path, "-mj"))
                                     _exit(0);
                                 return ::unlink(path);
                             }));
        sqlite3* c = nullptr;
        sqlite3_open_v2(QFile::encodeName(main).constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
        QByteArray commit = "BEGIN;";
        for (qsizetype i = 0; i < written.size(); ++i) {
            QByteArray schema = "main";
            if (written[i] != main) {
                schema = "r" + QByteArray::number(i);
                const QByteArray attach = "ATTACH '" + QFile::encodeName(written[i]) + "' AS " + schema;
                sqlite3_exec(c, attach.constData(), nullptr, nullptr, nullptr);
            }
            commit += "PRAGMA " + schema + ".user_version=7;";
        }
        commit += "COMMIT";
        sqlite3_exec(c, commit.constData(), nullptr, nullptr, nullptr);
        return QStringLiteral("committed");
    });
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();  // ended at the super-journal's removal
    for (const QString& file : written)
        EXPECT_TRUE(QFile::exists(file + "-journal")) << file.toStdString();
    const QFileInfo file(main);
    const QStringList supers = file.dir().entryList({file.fileName() + "-mj*"}, QDir::Files);
    EXPECT_EQ(supers.size(), 1);
    return supers.size() == 1 ? file.dir().filePath(supers[0]) : QString();
}

QString KillACommitOverTwoStoreRooms(const QString& dbPath)
{
    const QString room1 = dbPath + "/Raktar_1/gabrolix.sqlite";
    return KillACommitOver(room1, {room1, dbPath + "/Raktar_2/gabrolix.sqlite"});
}

}  // namespace

// A journal a kill left in the middle of a commit over two store rooms names the
// super-journal the commit made. A pipe put at that name holds neither the playback
// nor the store room's lock up: it is refused naming it, and once it is gone the store
// room is used again.
TEST_F(JournalNameTest, APipeAtTheSuperJournalsNameHoldsNoPlaybackUp)
{
    close();
    const QString super = KillACommitOverTwoStoreRooms(dbPath);
    ASSERT_FALSE(super.isEmpty());
    ASSERT_TRUE(QFile::remove(super));
    ASSERT_EQ(::mkfifo(QFile::encodeName(super).constData(), 0666), 0);
    const QString refused = InAProcessOfItsOwn([&] {
        return Refusal([&] {
            open();
            post(1, Receipt("24000202", QDate(2024, 9, 2), "0001", 1, 300));
        });
    });
    ExpectNamed(refused, kThings[0], super);
    Unplant(super);
    open();
    EXPECT_TRUE(post(1, Receipt("24000203", QDate(2024, 9, 2), "0001", 1, 300)).posted);
}

namespace {

// Another program's write-ahead log of a database of its own, `rows` rows in it.
QByteArray ForeignLog(const QString& dir, int rows)
{
    QByteArray log;
    const pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        unix->xSetSystemCall(unix, nullptr, nullptr);  // the system's own calls, as another program makes them
        const QByteArray file = QFile::encodeName(dir + "/idegen.sqlite");
        sqlite3* c = nullptr;
        sqlite3_open_v2(file.constData(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix");
        sqlite3_exec(c, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE idegen(a)", nullptr,
                     nullptr, nullptr);
        for (int i = 0; i < rows; ++i)
            sqlite3_exec(c, "INSERT INTO idegen VALUES (1)", nullptr, nullptr, nullptr);
        _exit(QFile::copy(QFile::decodeName(file + "-wal"), dir + "/idegen.wal") ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return Read(dir + "/idegen.wal");
}

}  // namespace

// A write-ahead log beside a database file (the program writes none: another tool's,
// or a folder copied in with its logs) is never merged into it: one that holds anything
// is refused naming it, at the open, the attach of a store room and a backup's copy,
// and nothing changes; an empty one is passed by, and the work goes through.
TEST_F(JournalNameTest, ALogBesideADatabaseFileIsRefusedNeverMerged)
{
    const QString work = QDir(tmp.path()).filePath("idegen");
    ASSERT_TRUE(QDir().mkpath(work));
    const QByteArray log = ForeignLog(work, 20);
    ASSERT_GT(log.size(), 0);
    auto before = tables();
    close();
    const struct {
        const char* what;
        QString file;
        std::function<void()> run;
    } paths[] = {
        {"the database opened", "gabrolix.sqlite", [&] { open(); }},
        {"store room 1 attached", "Raktar_1/gabrolix.sqlite",
         [&] {
             open();
             post(1, Receipt("24000301", QDate(2024, 9, 2), "0001", 1, 300));
         }},
        {"store room 1 backed up", "Raktar_1/gabrolix.sqlite", [&] { backup(Scope::StoreRoom, 1, "uj-raktar1.zip"); }},
    };
    for (const auto& path : paths) {
        for (const bool empty : {false, true}) {
            SCOPED_TRACE(std::string(path.what) + (empty ? ", an empty log" : ", a log with pages"));
            const QString at = QDir(dbPath).filePath(path.file) + "-wal";
            {
                QFile f(at);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(empty ? QByteArray() : log) == (empty ? 0 : log.size()));
            }
            const QString said = InAProcessOfItsOwn([&] { return Refusal(path.run); });
            if (empty) {
                EXPECT_EQ(said, QString());
            } else {
                EXPECT_TRUE(said.contains(QDir::toNativeSeparators(at)) && said.contains("nem ez a program készítette"))
                    << said.toStdString();
                EXPECT_EQ(Read(at), log);
            }
            ASSERT_TRUE(!QFile::exists(at) || QFile::remove(at));
            QFile::remove(BackupFolder(programPath, dbPath) + "/uj-raktar1.zip");
            open();
            if (!empty)
                EXPECT_EQ(tables(), before);
            else
                before = tables();
            {
                db::Statement st(*db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idegen'"));
                ASSERT_TRUE(st.step());
                EXPECT_EQ(st.value(0).toInt(), 0);
            }  // before the connection it belongs to goes
            close();
        }
    }
}

// A copy an outside tool once switched to write-ahead logging and closed again has no
// log beside it, only the mode in its header: nothing stands there to merge or to remove,
// and the store room is backed up and used as before.
TEST_F(JournalNameTest, AFileAnotherToolOnceSwitchedToALogIsStillUsed)
{
    close();
    const QString room1 = QDir(dbPath).filePath("Raktar_1/gabrolix.sqlite");
    const QString outside = QStringLiteral("sqlite3 '%1' 'PRAGMA journal_mode=WAL;' >/dev/null").arg(room1);
    ASSERT_EQ(std::system(outside.toLocal8Bit().constData()), 0);
    ASSERT_FALSE(QFile::exists(room1 + "-wal"));
    // A backup reads it first: a read-only open, which leaves the empty log it opened.
    const QString backedUp =
        InAProcessOfItsOwn([&] { return Refusal([&] { backup(Scope::StoreRoom, 1, "uj-raktar1.zip"); }); });
    EXPECT_EQ(backedUp, QString()) << backedUp.toStdString();
    const QString said = InAProcessOfItsOwn([&] {
        return Refusal([&] {
            open();
            post(1, Receipt("24000401", QDate(2024, 9, 2), "0001", 1, 300));
        });
    });
    EXPECT_EQ(said, QString()) << said.toStdString();
    EXPECT_FALSE(QFile::exists(room1 + "-wal"));
    EXPECT_FALSE(QFile::exists(room1 + "-shm"));
}

namespace {

const char* const kRoom1Journal = "Raktar_1/gabrolix.sqlite-journal";

// A read of store room 1 (attaching it first).
void ReadStoreRoom1(db::Database& db)
{
    db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\""));
}

// The rows of the document `biz` in store room `n`'s ledger.
int LedgerRows(db::Database& db, int n, const QString& biz)
{
    db::Statement st(db, QStringLiteral("SELECT COUNT(*) FROM \"Raktar_%1\\Raktar.DB\" WHERE BizSzam = ?").arg(n));
    st.bind(1, biz);
    return st.step() ? st.value(0).toInt() : -1;
}

// The descriptors this process has open.
int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

void MustPost(const stock::PostResult& r)
{
    if (!r.posted)
        throw std::runtime_error("not posted");
}

}  // namespace

// Another process (a cleaning script on the share, a sync client) removes a posting's
// journal just before SQLite's own removal, which is the commit: the posting is in the
// file, so it is reported done, and it is in the ledger once.
TEST_F(JournalNameTest, AJournalRemovedByAnotherJustBeforeTheCommitLeavesThePostingDone)
{
    close();
    const QString at = QDir(dbPath).filePath(kRoom1Journal);
    const QString said = InAProcessOfItsOwn([&] {
        return Refusal([&] {
            open();
            BeforeRemoval(kRoom1Journal, [&] {
                const pid_t cleaner = ::fork();
                if (cleaner == 0)
                    _exit(::unlink(QFile::encodeName(at).constData()) == 0 ? 0 : 1);
                int status = 0;
                ::waitpid(cleaner, &status, 0);
            });
            MustPost(post(1, Receipt("24000501", QDate(2024, 9, 2), "0001", 1, 300)));
        });
    });
    EXPECT_EQ(said, QString());
    EXPECT_FALSE(QFile::exists(at));
    open();
    EXPECT_EQ(LedgerRows(*db, 1, "24000501"), 1);
}

// A read meets a second name at store room 1's journal's name, and then another
// workstation's lock: it is told as the lock. A connection of SQLite's own then meets the
// name too and leaves the refusal untaken. An open that fails after both for a reason of
// its own is told in its own words, not as that name: each engine call forgets what an
// earlier one left.
TEST_F(JournalNameTest, ARefusalIsToldOnlyForTheFailureItCaused)
{
    close();
    const QString room1 = dbPath + "/Raktar_1/gabrolix.sqlite", at = room1 + "-journal";
    Workstation reader([&](Workstation& self) {
        sqlite3* c = nullptr;
        sqlite3_open_v2(QFile::encodeName(room1).constData(), &c, SQLITE_OPEN_READONLY, nullptr);
        if (sqlite3_exec(c, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 1;
        self.ready();  // its read lock held until told
        self.waitForStop();
        sqlite3_close(c);
        return 0;
    });
    ASSERT_TRUE(reader.awaitReady());
    const QString said = InAProcessOfItsOwn([&] {
        open();
        db->setLockWaitLimit(0);
        ReadStoreRoom1(*db);
        if (::link(QFile::encodeName(dbPath + "/Raktar_2/gabrolix.sqlite").constData(),
                   QFile::encodeName(at).constData())
            != 0)
            return QStringLiteral("no link");
        const QString busy = Refusal([&] { ReadStoreRoom1(*db); });
        sqlite3* own = nullptr;
        sqlite3_open_v2(QFile::encodeName(room1).constData(), &own, SQLITE_OPEN_READONLY, nullptr);
        const bool met = sqlite3_exec(own, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK;
        sqlite3_close(own);
        ::unlink(QFile::encodeName(at).constData());
        if (!met)
            return QStringLiteral("the second name was not met");
        const QString cannotOpen = Refusal([&] {
            db::Statement st(*db, QStringLiteral("ATTACH DATABASE ? AS idegen"));
            st.bind(1, QString(dbPath + "/nincs/ilyen.sqlite"));
            st.exec();
        });
        return QString(busy + "\n" + cannotOpen);
    });
    EXPECT_EQ(reader.finish(), 0);
    const QString busy = said.section(u'\n', 0, 0), cannotOpen = said.section(u'\n', 1);
    EXPECT_TRUE(busy.contains("zárolja")) << said.toStdString();
    EXPECT_TRUE(cannotOpen.contains("nem nyitható meg")) << said.toStdString();
    EXPECT_FALSE(cannotOpen.contains(QDir::toNativeSeparators(at))) << said.toStdString();
}

// A second name of store room 2's file stands at store room 1's journal's name: each of a
// hundred reads is refused naming it, and the refusals keep no descriptor each; once the
// name is gone the store room is read again.
TEST_F(JournalNameTest, ReadsRefusedAtASecondNameKeepNoDescriptorEach)
{
    close();
    const QString at = QDir(dbPath).filePath(kRoom1Journal);
    const QString said = InAProcessOfItsOwn([&] {
        open();
        ReadStoreRoom1(*db);
        if (::link(QFile::encodeName(dbPath + "/Raktar_2/gabrolix.sqlite").constData(),
                   QFile::encodeName(at).constData())
            != 0)
            return QStringLiteral("no link");
        const int before = OpenDescriptors();
        int refused = 0;
        for (int i = 0; i < 100; ++i)
            refused += Refusal([&] { ReadStoreRoom1(*db); }).contains(QDir::toNativeSeparators(at));
        const int kept = OpenDescriptors() - before;
        ::unlink(QFile::encodeName(at).constData());
        return QStringLiteral("%1 refused, %2 kept, then: %3").arg(refused).arg(kept).arg(Refusal([&] {
            ReadStoreRoom1(*db);
        }));
    });
    EXPECT_TRUE(said.startsWith("100 refused, ")) << said.toStdString();
    const int kept = said.section(u' ', 2, 2).toInt();
    EXPECT_LE(kept, 2) << said.toStdString();
    EXPECT_TRUE(said.endsWith("then: ")) << said.toStdString();
}

// The journal's name holds one of the store room's own names for the journal's creating
// open alone (a second name, or its only one moved there and back): whatever its link
// count, a database file SQLite has open is never taken for a journal. The posting is
// refused naming it (a second name as a link to remove, its only name as the database
// file itself, to be moved back), and the store room stays whole.
TEST_F(JournalNameTest, TheStoreRoomsOwnFileAtItsJournalsNameForTheOpenAloneIsRefused)
{
    const QByteArray room1 = QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite"), at = room1 + "-journal";
    const auto before = tables();
    close();
    const Planted itself {Thing::ItsOwnFile, "the database file itself", "naplójának helyén egy adatbázisfájl áll"};
    const struct {
        const char* what;
        std::function<void()> plant, unplant;
        const Planted& named;
    } cases[] = {
        {"a second name", [&] { ::link(room1.constData(), at.constData()); }, [&] { ::unlink(at.constData()); },
         kThings[4]},
        {"its only name", [&] { ::rename(room1.constData(), at.constData()); },
         [&] { ::rename(at.constData(), room1.constData()); }, itself},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString said = InAProcessOfItsOwn([&] {
            return Refusal([&] {
                open();
                ReadStoreRoom1(*db);
                PlantAsOpened(dbPath, kRoom1Journal, c.plant, c.unplant);
                post(1, Receipt("24000701", QDate(2024, 9, 2), "0001", 1, 300));
            });
        });
        ExpectNamed(said, c.named, QFile::decodeName(at));
        ASSERT_FALSE(QFile::exists(QFile::decodeName(at)));
        open();
        EXPECT_EQ(tables(), before);
        close();
    }
}

// Store room 1's folder swapped for a link (to the same files moved elsewhere) between
// SQLite's look at the path and its open of the journal: the open follows no link on the
// way, and the posting is refused naming it.
TEST_F(JournalNameTest, AFolderSwappedForALinkAsTheJournalIsOpenedIsNotFollowed)
{
    const QByteArray folder = QFile::encodeName(dbPath + "/Raktar_1"), aside = QFile::encodeName(dbPath + "/masik");
    const auto before = tables();
    close();
    const QString said = InAProcessOfItsOwn([&] {
        return Refusal([&] {
            open();
            ReadStoreRoom1(*db);
            PlantAsOpened(dbPath, kRoom1Journal, [&] {
                ::rename(folder.constData(), aside.constData());
                ::symlink("masik", folder.constData());
            });
            post(1, Receipt("24000801", QDate(2024, 9, 2), "0001", 1, 300));
        });
    });
    EXPECT_TRUE(said.contains("hivatkozás") && said.contains(QDir::toNativeSeparators(dbPath + "/" + kRoom1Journal)))
        << said.toStdString();
    ASSERT_EQ(::unlink(folder.constData()), 0);
    ASSERT_EQ(::rename(aside.constData(), folder.constData()), 0);
    EXPECT_FALSE(QFile::exists(dbPath + "/" + kRoom1Journal));
    open();
    EXPECT_EQ(tables(), before);
}

// Store room 1's folder swapped for a link to a folder outside the database folder that
// holds a second name of the store room's file: while the store room is attached (the
// posting then makes its journal), or as the attach opens the file. No open follows the
// link: the posting is refused naming it, nothing of it is in the file, and no journal is
// made outside. With nothing swapped the posting and the read go through. Where openat2 is
// missing or refused, NoOpenat2.TheLinkTestsHoldWhereOpenat2IsMissingOrRefused runs it too.
TEST_F(JournalNameTest, AStoreRoomsFolderSwappedForALinkIsFollowedByNoOpen)
{
    const QByteArray folder = QFile::encodeName(dbPath + "/Raktar_1"), aside = QFile::encodeName(dbPath + "/felre"),
                     elsewhere = QFile::encodeName(QDir(tmp.path()).filePath("masutt"));
    const auto swap = [&] {
        if (::rename(folder.constData(), aside.constData()) != 0 || ::mkdir(elsewhere.constData(), 0700) != 0
            || ::link(QByteArray(aside + "/gabrolix.sqlite").constData(),
                      QByteArray(elsewhere + "/gabrolix.sqlite").constData())
                   != 0
            || ::symlink(elsewhere.constData(), folder.constData()) != 0)
            _exit(77);
    };
    const struct {
        const char* what;
        const char* biz;
        std::function<void()> run;  // in a process of its own: the read and the posting, swapping on the way
        const char* named;          // below the database folder: what the refusal names; none when it went through
    } cases[] = {
        {"nothing swapped", "24000811",
         [&] {
             open();
             ReadStoreRoom1(*db);
             MustPost(post(1, Receipt("24000811", QDate(2024, 9, 2), "0001", 1, 300)));
         },
         nullptr},
        {"swapped while the store room is attached", "24000812",
         [&] {
             open();
             ReadStoreRoom1(*db);
             swap();
             post(1, Receipt("24000812", QDate(2024, 9, 2), "0001", 1, 300));
         },
         kRoom1Journal},
        {"swapped as the attach opens the file", "24000813",
         [&] {
             PlantAsOpened(dbPath, "Raktar_1/gabrolix.sqlite", swap);
             open();
             ReadStoreRoom1(*db);
             post(1, Receipt("24000813", QDate(2024, 9, 2), "0001", 1, 300));
         },
         "Raktar_1/gabrolix.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = tables();
        close();
        const QString said = InAProcessOfItsOwn([&] { return Refusal(c.run); });
        if (QFileInfo(QFile::decodeName(folder)).isSymLink()) {
            ASSERT_EQ(::unlink(folder.constData()), 0);
            ASSERT_EQ(::rename(aside.constData(), folder.constData()), 0);
            EXPECT_EQ(QDir(QFile::decodeName(elsewhere)).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{"gabrolix.sqlite"});
            ASSERT_TRUE(QDir(QFile::decodeName(elsewhere)).removeRecursively());
        }
        EXPECT_FALSE(QFile::exists(dbPath + "/" + kRoom1Journal));
        open();
        if (c.named) {
            EXPECT_TRUE(said.contains("hivatkozás (link) áll")
                        && said.contains(QDir::toNativeSeparators(dbPath + "/" + c.named)))
                << said.toStdString();
            EXPECT_EQ(tables(), before);
        } else {
            EXPECT_EQ(said, QString());
            EXPECT_EQ(LedgerRows(*db, 1, c.biz), 1);
        }
    }
}

namespace {

// In this process: the layer's opens of store room 1's live file (not a restore's copy of
// it) for writing fail as an open that met a lease does without waiting.
SystemOpen g_beforeLease = nullptr;

int LeasedOpen(const char* path, int flags, int mode)
{
    if (path && QByteArray(path).endsWith("/db/Raktar_1/gabrolix.sqlite") && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return g_beforeLease(path, flags, mode);
}

}  // namespace

// Another machine holds a lease on store room 1's file (a file server's delegation, a
// share's oplock): a posting waits the moment the holder takes to let go, and its
// connection is not left read-only. Where an open for writing still comes back read-only
// although the user may write the file (where /proc is not mounted, a lease is not waited
// out), the posting, or a restore's hold of the file, says so, not that it is read-only,
// and nothing is changed.
TEST_F(JournalNameTest, ALeaseOnAStoreRoomsFileIsWaitedOutNotTurnedReadOnly)
{
    const QString archive = backup(Scope::StoreRoom, 1, "raktar1.zip");
    close();
    const QByteArray room1 = QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite");
    Workstation holder([&](Workstation& self) {
        sigset_t io;
        sigemptyset(&io);
        sigaddset(&io, SIGIO);
        sigprocmask(SIG_BLOCK, &io, nullptr);
        const int fd = ::open(room1.constData(), O_RDONLY);
        if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
            return 2;
        self.ready();
        const timespec cap {10, 0};  // a guard only: the posting's open breaks the lease at once
        if (::sigtimedwait(&io, nullptr, &cap) != SIGIO)
            return 3;
        ::fcntl(fd, F_SETLEASE, F_UNLCK);  // let go while the posting waits
        self.waitForStop();
        return 0;
    });
    ASSERT_TRUE(holder.awaitReady());
    const QString said = InAProcessOfItsOwn([&] {
        return Refusal([&] {
            open();
            MustPost(post(1, Receipt("24000901", QDate(2024, 9, 2), "0001", 1, 300)));
            if (sqlite3_db_readonly(db->handle(), "r1") != 0)
                throw std::runtime_error("read-only");
            MustPost(post(1, Receipt("24000902", QDate(2024, 9, 2), "0001", 1, 300)));
        });
    });
    EXPECT_EQ(said, QString());
    EXPECT_EQ(holder.finish(), 0);
    open();
    EXPECT_EQ(LedgerRows(*db, 1, "24000901"), 1);
    EXPECT_EQ(LedgerRows(*db, 1, "24000902"), 1);
    close();

    const std::pair<const char*, std::function<void()>> works[] = {
        {"a posting",
         [&] {
             open();
             post(1, Receipt("24000903", QDate(2024, 9, 2), "0001", 1, 300));
         }},
        {"a restore of the store room",
         [&] {
             const RestoreResult r = RestoreArchive(request(Scope::StoreRoom, 1, archive));
             if (r.outcome != RestoreOutcome::Restored)
                 throw std::runtime_error(r.detail.toStdString());
         }},
    };
    const auto before = files();
    for (const auto& [what, work] : works) {
        SCOPED_TRACE(what);
        const QString readOnly = InAProcessOfItsOwn([&] {
            sqlite3_vfs* unix = sqlite3_vfs_find("unix");
            g_beforeLease = reinterpret_cast<SystemOpen>(unix->xGetSystemCall(unix, "open"));
            unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&LeasedOpen));
            return Refusal(work);
        });
        EXPECT_TRUE(readOnly.contains("csak olvasásra tudta megnyitni")
                    && readOnly.contains(QDir::toNativeSeparators(QFile::decodeName(room1))))
            << readOnly.toStdString();
        EXPECT_TRUE(files() == before);
    }
}

namespace {

// `journal` with its super-journal record naming `named` instead (the trailer SQLite
// writes at a journal's end: page number, name, its length, its checksum, the magic).
QByteArray NamingAnother(const QByteArray& journal, const QByteArray& named)
{
    auto be32 = [](const QByteArray& b, qsizetype at) {
        return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8
               | quint32(uchar(b[at + 3]));
    };
    auto put32 = [](QByteArray& b, quint32 v) {
        for (int shift : {24, 16, 8, 0})
            b.append(char((v >> shift) & 0xff));
    };
    const qsizetype size = journal.size();
    const quint32 length = be32(journal, size - 16);
    QByteArray out = journal.left(size - 16 - qsizetype(length));  // up to the page number
    out += named;
    put32(out, quint32(named.size()));
    quint32 sum = 0;
    for (char c : named)
        sum += quint32(qint32(c));
    put32(out, sum);
    out += journal.right(8);
    return out;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush());
}

// What the private files outside the database folder hold, and when they were last read.
const QByteArray kPrivate("privat-sor-4242\n");
constexpr time_t kLongAgo = 1000000000;

// Another user's private files in a folder of its own outside the database folder
// (this user's own where it is not root): `titok.txt`, and `titok-journal`, named as a
// journal would be.
struct PrivateFiles {
    QString folder, plain, journal;
};

PrivateFiles PlacePrivateFiles(const QString& tmp)
{
    const QString folder = QDir(tmp).filePath("masik");
    EXPECT_TRUE(QDir().mkpath(folder));
    const PrivateFiles files {folder, folder + "/titok.txt", folder + "/titok-journal"};
    for (const QString& file : {files.plain, files.journal}) {
        Write(file, kPrivate);
        const QByteArray name = QFile::encodeName(file);
        const timespec times[2] = {{kLongAgo, 0}, {0, UTIME_OMIT}};
        EXPECT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        EXPECT_EQ(::chmod(name.constData(), 0600), 0);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(name.constData(), 4242, 4242), 0);
        }
    }
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    if (::geteuid() == 0) {
        EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), 4242, 4242), 0);
    }
    return files;
}

// Neither read (its access time as it was set) nor changed.
void ExpectUnread(const QString& file)
{
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
    EXPECT_EQ(st.st_atim.tv_sec, kLongAgo) << file.toStdString();
    EXPECT_EQ(Read(file), kPrivate) << file.toStdString();
}

// In this process only (a child): the opens SQLite's unix layer asks for of `path` from
// here on, counted, whatever the program's gate then makes of them.
SystemOpen g_watchedNext = nullptr;
QByteArray g_watched;
int g_opensWatched = 0;

int OpenWatched(const char* path, int flags, int mode)
{
    if (path && g_watched == path)
        ++g_opensWatched;
    return g_watchedNext(path, flags, mode);
}

void WatchOpens(const QString& path)
{
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    g_watchedNext = reinterpret_cast<SystemOpen>(unix->xGetSystemCall(unix, "open"));
    g_watched = QFile::encodeName(path);
    g_opensWatched = 0;
    unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenWatched));
}

}  // namespace

// A journal at store room 1's journal's name whose super-journal record names a file that
// is no super-journal beside a database file (another user's private file, one named as
// a journal, the root's own database file, a device): nothing is opened as one, read or
// removed, and the journal is not played back; each read is refused naming the journal
// and the name it records, never what the file holds, the journal left where it is.
TEST_F(JournalNameTest, AJournalsSuperJournalRecordNamingAnythingElseRemovesNothing)
{
    close();
    const QString room1 = dbPath + "/Raktar_1/gabrolix.sqlite", journal = room1 + "-journal";
    const QString super = KillACommitOverTwoStoreRooms(dbPath);
    ASSERT_FALSE(super.isEmpty());
    const QByteArray fileBytes = Read(room1), journalBytes = Read(journal);
    ASSERT_TRUE(journalBytes.contains(QFile::encodeName(super)));
    ASSERT_TRUE(QFile::remove(super));
    const PrivateFiles secret = PlacePrivateFiles(tmp.path());
    const QString root = dbPath + "/gabrolix.sqlite";
    const QByteArray rootBytes = Read(root);
    const struct {
        const char* what;
        QString named;
        bool device;   // in a mount namespace of its own
        bool outside;  // no file the connection opens anyway
    } cases[] = {
        {"another user's private file", secret.plain, false, true},
        {"another user's private file named as a journal", secret.journal, false, true},
        {"the root's own database file", root, false, false},
        {"a device", QStringLiteral("/dev/null"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(room1, fileBytes);
        const QByteArray planted = NamingAnother(journalBytes, QFile::encodeName(c.named));
        Write(journal, planted);
        const QString said = InAProcessOfItsOwn([&] {
            if (c.device) {
                // A /dev of its own, so that a removal would not reach the machine's.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tmpfs", "/dev", "tmpfs", 0, "mode=755") != 0
                    || ::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0
                    || ::mknod("/dev/urandom", S_IFCHR | 0666, makedev(1, 9)) != 0)
                    return QStringLiteral("no namespace");
            }
            if (c.outside)
                WatchOpens(c.named);
            const QString refused = Refusal([&] {
                open();
                ReadStoreRoom1(*db);
            });
            struct stat st {};
            return QString(refused + (::lstat(QFile::encodeName(c.named).constData(), &st) == 0 ? "" : "\nREMOVED")
                           + (g_opensWatched ? "\nOPENED" : ""));
        });
        if (said == "no namespace")
            continue;
        EXPECT_FALSE(said.contains("REMOVED") || said.contains("OPENED")) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(c.named)) && said.contains(QDir::toNativeSeparators(journal))
                    && said.contains("közös napló"))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QString::fromLatin1(kPrivate.trimmed()))) << said.toStdString();
        EXPECT_EQ(Read(journal), planted);  // neither played back nor removed
        EXPECT_EQ(Read(room1), fileBytes);
    }
    ExpectUnread(secret.plain);
    ExpectUnread(secret.journal);
    EXPECT_EQ(Read(root), rootBytes);
}

// A super-journal at SQLite's own name beside the root's file, left by a commit over the
// root and store room 1 that a kill cut off. As the commit made it, the program's
// connection plays both journals back and removes it. Planted to list first a file
// outside the database folder (another user's private file, one named as a journal), it
// has the listed file neither opened nor read, and the refusal names the super-journal,
// never what it lists.
TEST_F(JournalNameTest, ASuperJournalListingAFileOutsideTheFolderHasItNeitherOpenedNorShown)
{
    close();
    const QString root = dbPath + "/gabrolix.sqlite", room1 = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString super = KillACommitOver(root, {root, room1});
    ASSERT_TRUE(super.startsWith(root + "-mj")) << super.toStdString();
    const QStringList kept = {root, root + "-journal", room1, room1 + "-journal", super};
    QList<QByteArray> keptBytes;
    for (const QString& file : kept)
        keptBytes << Read(file);
    const PrivateFiles secret = PlacePrivateFiles(tmp.path());
    const struct {
        const char* what;
        QString listed;  // first, before what the commit listed
    } cases[] = {
        {"as the commit made it", {}},
        {"listing another user's private file named as a journal", secret.journal},
        {"listing another user's private file", secret.plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (qsizetype i = 0; i < kept.size(); ++i)
            Write(kept[i], keptBytes[i]);
        if (!c.listed.isEmpty())
            Write(super, QFile::encodeName(c.listed) + '\0' + keptBytes.last());
        const QString said = InAProcessOfItsOwn([&] {
            WatchOpens(c.listed);
            const QString refused = Refusal([&] {
                open();
                ReadStoreRoom1(*db);
            });
            return QString(refused + (g_opensWatched ? "\nOPENED" : ""));
        });
        if (c.listed.isEmpty()) {
            EXPECT_EQ(said, QString());
            EXPECT_FALSE(QFile::exists(super) || QFile::exists(root + "-journal") || QFile::exists(room1 + "-journal"));
            continue;
        }
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(super)) && said.contains("sorol fel")) << said.toStdString();
        EXPECT_FALSE(said.contains("OPENED") || said.contains(QDir::toNativeSeparators(secret.folder))
                     || said.contains(QString::fromLatin1(kPrivate.trimmed())))
            << said.toStdString();
        EXPECT_TRUE(QFile::exists(super));
    }
    ExpectUnread(secret.plain);
    ExpectUnread(secret.journal);
}

// Run as root, a posting meets at its journal's name a third user's private empty file,
// put there by another user who may write the shared folder: it holds no journal, so it
// goes, and the journal SQLite writes is one its own open made, which it hands over to
// the database file's owner with the file's mode. The third user's file is neither
// written nor handed over.
TEST_F(JournalNameTest, RunAsRootNoFileTheOpenDidNotMakeIsHandedOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "run as root only";
    close();
    ShareWithEveryone(tmp.path());
    const QByteArray mine = QFile::encodeName(dbPath + "/Raktar_1/sajat.txt");
    const QByteArray at = QFile::encodeName(dbPath + "/" + kRoom1Journal);
    ASSERT_EQ(AsUser(4244, [&] { return ::open(mine.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600) >= 0 ? 0 : 1; }),
              0);
    ASSERT_EQ(AsUser(4243, [&] { return ::rename(mine.constData(), at.constData()); }), 0);
    const QString said = InAProcessOfItsOwn([&] {
        QString seen;
        const QString refused = Refusal([&] {
            open();
            BeforeRemoval(kRoom1Journal, [&] {
                struct stat st {};
                ::lstat(at.constData(), &st);
                seen = QStringLiteral("%1 %2").arg(st.st_uid).arg(st.st_mode & 07777, 0, 8);
            });
            MustPost(post(1, Receipt("24001001", QDate(2024, 9, 2), "0001", 1, 300)));
        });
        return QString(refused + "|" + seen);
    });
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite").constData(), &file), 0);
    EXPECT_EQ(said, QStringLiteral("|%1 %2").arg(file.st_uid).arg(file.st_mode & 07777, 0, 8));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(at)));
}

// A commit the program's connection makes (the root its main file) over the root's file
// and store room 1, or over store rooms 1 and 2, killed where it would remove its
// super-journal, beside the root's file: store room 1 opened alone (by a backup, a
// restore, the start) still plays its journal back, and the store room is as before the
// commit.
TEST_F(JournalNameTest, AStoreRoomOpenedAloneStillPlaysBackAJournalNamingTheRootsSuperJournal)
{
    close();
    const QString root = dbPath + "/gabrolix.sqlite", room1 = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString room2 = dbPath + "/Raktar_2/gabrolix.sqlite";
    const struct {
        const char* what;
        QStringList written;
    } cases[] = {
        {"the root and store room 1", {root, room1}},
        {"store rooms 1 and 2", {room1, room2}},
    };
    const QByteArray fresh = Read(room1), fresh2 = Read(room2), freshRoot = Read(root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(room1, fresh);
        Write(room2, fresh2);
        Write(root, freshRoot);
        for (const QString& file : {root, room1, room2})
            QFile::remove(file + "-journal");
        const QString super = KillACommitOver(root, c.written);
        ASSERT_TRUE(super.startsWith(root + "-mj")) << super.toStdString();
        const QString said = InAProcessOfItsOwn([&] {
            sqlite3* conn = nullptr;
            int version = -1;
            const bool opened = sqlite3_open_v2(QFile::encodeName(room1).constData(), &conn, SQLITE_OPEN_READWRITE,
                                                nullptr) == SQLITE_OK;
            sqlite3_stmt* st = nullptr;
            const int rc = opened ? sqlite3_prepare_v2(conn, "PRAGMA user_version", -1, &st, nullptr) : SQLITE_CANTOPEN;
            if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                version = sqlite3_column_int(st, 0);
            const QString text = version < 0 ? QString::fromUtf8(sqlite3_errmsg(conn)) : QString::number(version);
            sqlite3_finalize(st);
            sqlite3_close(conn);
            return text;
        });
        EXPECT_EQ(said, QString::number(db::Database::kStructure << 16));  // the structure it was made with
        EXPECT_FALSE(QFile::exists(room1 + "-journal"));
        EXPECT_TRUE(QFile::exists(super));  // the other file's journal still names it
        QFile::remove(super);
    }
}

// A good copy of store room 1 put at its name (a copying tool, a sync client, an `mv`)
// while a workstation's write is between its journal's creation and its end: the write,
// committed or rolled back into the file it has open, takes its own journal away with
// it, so that nothing is left for the next opener to play into the copy, which keeps
// exactly its own rows; and the workstation is told to restart.
TEST_F(JournalNameTest, AStoreRoomsFileReplacedUnderAWriteLeavesTheNewFileItsOwnRows)
{
    const QByteArray room1 = QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite");
    const QByteArray copy = QFile::encodeName(dbPath + "/Raktar_1/masolat.sqlite");
    const QString journal = QDir(dbPath).filePath(kRoom1Journal);
    const struct {
        const char* what;
        std::function<QString()> write;  // what the posting (after the write rolled back) is told
    } cases[] = {
        {"a posting committed",
         [&] { return Refusal([&] { MustPost(post(1, Receipt("24001102", QDate(2024, 9, 2), "0001", 1, 300))); }); }},
        {"a write rolled back once its journal is synced (the cache spilled)",
         [&] {
             db->exec("PRAGMA r1.cache_size=10");
             {
                 db::Transaction tx(*db, {1});
                 db->exec("CREATE TABLE r1.Tolt (Adat BLOB)");
                 db->exec("INSERT INTO r1.Tolt VALUES (randomblob(1000000))");
             }  // not committed
             return Refusal([&] { MustPost(post(1, Receipt("24001103", QDate(2024, 9, 2), "0001", 1, 300))); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = copyThenPost(room1, copy, "24001101");
        const QString said = InAProcessOfItsOwn([&] {
            open();
            ReadStoreRoom1(*db);
            PlantAsOpened(dbPath, kRoom1Journal, [] {}, [&] { ::rename(copy.constData(), room1.constData()); });
            return c.write();
        });
        EXPECT_TRUE(said.contains("újra") && said.contains("indít")) << said.toStdString();
        EXPECT_FALSE(QFile::exists(journal));
        open();
        EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
        EXPECT_EQ(tables(), before);
    }
}

// The same while the write is still at work: a good copy moved over store room 1 once the
// posting's journal is written, and another workstation reads the store room before the
// posting ends. The journal, beside a file that holds none of its writer's locks, looks
// like a crash's; its writer's mark says it is not, so the reader plays nothing into the
// copy, which keeps exactly its own rows.
TEST_F(JournalNameTest, AReadWhileAReplacedFilesWriteGoesOnPlaysItsJournalIntoNothing)
{
    const QByteArray room1 = QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite");
    const QByteArray copy = QFile::encodeName(dbPath + "/Raktar_1/masolat.sqlite");
    const auto before = copyThenPost(room1, copy, "24001301");
    gabrolix::testing::OtherWorkstation writer([&](gabrolix::testing::OtherWorkstation& me) {
        open();
        ReadStoreRoom1(*db);
        BeforeRemoval(kRoom1Journal, [&] {
            ::rename(copy.constData(), room1.constData());
            me.send('r');
            me.receive();
        });
        const QString said = Refusal([&] { MustPost(post(1, Receipt("24001302", QDate(2024, 9, 2), "0001", 1, 300))); });
        return said.contains("újra") && said.contains("indít") ? 0 : 1;
    });
    ASSERT_EQ(writer.receive(), 'r');
    const QString read = Refusal([&] {
        open();
        ReadStoreRoom1(*db);
    });
    EXPECT_TRUE(read.contains("másik munkaállomás éppen írás közben")) << read.toStdString();
    close();
    writer.send('g');
    EXPECT_EQ(writer.wait(), 0);
    open();
    EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
    EXPECT_EQ(tables(), before);
}

// Store room 1's only name moved to its journal's name at the moment a posting's commit
// removes its journal: the removal takes away no database file under any name. The store
// room's file stays there, whole, and the posting says what stands at the journal's name.
TEST_F(JournalNameTest, AStoreRoomMovedToItsJournalsNameAtTheCommitIsNotRemoved)
{
    const QByteArray room1 = QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite"), at = room1 + "-journal";
    close();
    const QString said = InAProcessOfItsOwn([&] {
        return Refusal([&] {
            open();
            BeforeRemoval(kRoom1Journal, [&] { ::rename(room1.constData(), at.constData()); });
            MustPost(post(1, Receipt("24001201", QDate(2024, 9, 2), "0001", 1, 300)));
        });
    });
    EXPECT_TRUE(said.contains("naplójának helyén egy adatbázisfájl áll")
                && said.contains(QDir::toNativeSeparators(QFile::decodeName(at))))
        << said.toStdString();
    ASSERT_TRUE(QFile::exists(QFile::decodeName(at)));
    ASSERT_EQ(::rename(at.constData(), room1.constData()), 0);
    open();
    EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
    EXPECT_LE(LedgerRows(*db, 1, "24001201"), 1);
}

namespace {

// The second name the trap below takes away, and the name it stands at.
char g_secondName[4096];

// Whoever put a second name at a journal's or log index's name takes it away the moment the
// gate has looked at the name (an O_PATH open of it), before it judges what it found.
void TakeAwayAfterTheLook(int, siginfo_t*, void* context)
{
    auto* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const char* path = reinterpret_cast<const char*>(regs[REG_RSI]);
    struct {
        open_how how;
        __u64 more;
    } wider {};  // one zeroed word longer, which the system takes alike: not trapped again
    std::memcpy(&wider.how, reinterpret_cast<const void*>(regs[REG_RDX]), sizeof(open_how));
    const long fd = ::syscall(SYS_openat2, regs[REG_RDI], path, &wider, sizeof wider);
    regs[REG_RAX] = fd >= 0 ? fd : -errno;
    const char* base = std::strrchr(g_secondName, '/');
    const char* name = std::strrchr(path, '/');
    if (fd >= 0 && (wider.how.flags & O_PATH) && base && std::strcmp(name ? name + 1 : path, base + 1) == 0
        && ::unlink(g_secondName) == 0)
        g_secondName[0] = 0;
}

}  // namespace

// A second name of another file put at store room 1's journal's name, or at its log index's
// name (the store room left in log mode by another tool), and taken away between the
// gate's look at the name and its judgement of what it found: store room 2's file, and,
// run as root, another user's private file outside the folder, linked there by that user.
// Nothing of either is written as a journal or mapped as an index, and a posting reported
// done is in the ledger once.
TEST_F(JournalNameTest, ASecondNameTakenAwayAfterTheLookGetsNoJournalNorIndex)
{
    close();
    ShareWithEveryone(tmp.path());
    const QString room1 = dbPath + "/Raktar_1/gabrolix.sqlite", room2 = dbPath + "/Raktar_2/gabrolix.sqlite";
    const QString other = QDir(tmp.path()).filePath("masik"), secret = other + "/titok.txt";
    ASSERT_TRUE(QDir().mkpath(other));
    Write(secret, QByteArray(5000, 't'));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(secret).constData(), 4245, 4245), 0);
        ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 4245, 4245), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(other).constData(), 0700), 0);
    const struct {
        const char* what;
        QString victim;
        bool asItsOwner;  // linked by the victim's owner, another user
    } victims[] = {
        {"store room 2's file", room2, false},
        {"another user's private file", secret, true},
    };
    int n = 0;
    for (const char* at : {"-journal", "-shm"}) {
        for (const auto& v : victims) {
            SCOPED_TRACE(std::string(v.what) + " at " + at);
            if (v.asItsOwner && !root)
                continue;
            if (std::strcmp(at, "-shm") == 0) {
                const QString wal = QStringLiteral("sqlite3 '%1' 'PRAGMA journal_mode=WAL;' >/dev/null").arg(room1);
                ASSERT_EQ(std::system(wal.toLocal8Bit().constData()), 0);
            }
            const QByteArray name = QFile::encodeName(room1 + at), victim = QFile::encodeName(v.victim);
            const QByteArray bytes = Read(v.victim);
            const QString biz = QStringLiteral("2400130%1").arg(++n);
            const QString said = InAProcessOfItsOwn([&] {
                std::snprintf(g_secondName, sizeof g_secondName, "%s", name.constData());
                if (!TrapSystemCall(SYS_openat2, 3, sizeof(open_how), TakeAwayAfterTheLook))
                    return QStringLiteral("no trap");
                // Put there once the program has looked at the names, as SQLite opens it.
                PlantAsOpened(dbPath, QStringLiteral("Raktar_1/gabrolix.sqlite") + at, [&] {
                    const auto link = [&] { return ::link(victim.constData(), name.constData()); };
                    if ((v.asItsOwner ? AsUser(4245, link) : link()) != 0)
                        _exit(78);
                });
                return Refusal([&] {
                    open();
                    MustPost(post(1, Receipt(biz, QDate(2024, 9, 2), "0001", 1, 300)));
                });
            });
            EXPECT_NE(said, "no trap");
            EXPECT_EQ(Read(v.victim), bytes);
            ::unlink(name.constData());
            open();
            EXPECT_EQ(LedgerRows(*db, 1, biz), said.isEmpty() ? 1 : 0) << said.toStdString();
            EXPECT_EQ(LedgerRows(*db, 2, "24000001"), 1);  // attached, and read
            EXPECT_EQ(db->scalar("PRAGMA r2.integrity_check").toString(), "ok");
            EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
            close();
        }
    }
}

// Store room 1 left in log mode by another tool that still has it open: its log index is
// that tool's, mapped there. A workstation's posting is refused naming it, and nothing of
// the index is written.
TEST_F(JournalNameTest, ALogIndexAnotherProgramHoldsIsRefusedNamingIt)
{
    close();
    const QString room1 = dbPath + "/Raktar_1/gabrolix.sqlite", index = room1 + "-shm";
    const QString wal = QStringLiteral("sqlite3 '%1' 'PRAGMA journal_mode=WAL;' >/dev/null").arg(room1);
    ASSERT_EQ(std::system(wal.toLocal8Bit().constData()), 0);
    Workstation tool([&](Workstation& self) {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        unix->xSetSystemCall(unix, nullptr, nullptr);  // the system's own calls, as another program makes them
        sqlite3* c = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(room1).constData(), &c, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK
            || sqlite3_exec(c, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 1;
        self.ready();  // its read, and the index mapped, until told
        self.waitForStop();
        sqlite3_close(c);
        return 0;
    });
    ASSERT_TRUE(tool.awaitReady());
    const QByteArray before = Read(index);
    ASSERT_FALSE(before.isEmpty());
    const QString said = InAProcessOfItsOwn([&] {
        return Refusal([&] {
            open();
            post(1, Receipt("24001401", QDate(2024, 9, 2), "0001", 1, 300));
        });
    });
    EXPECT_TRUE(said.contains("írási napló indexe") && said.contains(QDir::toNativeSeparators(index)))
        << said.toStdString();
    EXPECT_EQ(Read(index), before);
    EXPECT_EQ(tool.finish(), 0);
}

// Another user links store room 2's file, and a private file of its own outside the folder,
// at store room 1's journal's name and takes the name away again, over and over, while a
// workstation run as root posts to store room 1: neither file is written, and every
// posting reported done is in the ledger once.
TEST_F(JournalNameTest, SecondNamesRacedAtAJournalsNameByAnotherUserGetNoJournal)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "run as root only";
    close();
    ShareWithEveryone(tmp.path());
    constexpr uid_t kPlanter = 4246;
    const QString room2 = dbPath + "/Raktar_2/gabrolix.sqlite";
    const QString other = QDir(tmp.path()).filePath("masik"), secret = other + "/titok.txt";
    ASSERT_TRUE(QDir().mkpath(other));
    Write(secret, QByteArray(5000, 't'));
    ASSERT_EQ(::chown(QFile::encodeName(secret).constData(), kPlanter, kPlanter), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_EQ(::chown(QFile::encodeName(other).constData(), kPlanter, kPlanter), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(other).constData(), 0700), 0);
    const QByteArray room2Bytes = Read(room2), secretBytes = Read(secret);
    const QByteArray at = QFile::encodeName(QDir(dbPath).filePath(kRoom1Journal));
    const QByteArray victims[] = {QFile::encodeName(room2), QFile::encodeName(secret)};
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    Workstation planter([&](Workstation& self) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kPlanter) != 0 || ::setuid(kPlanter) != 0)
            return 90;
        self.ready();
        char c = 0;
        if (::read(go[0], &c, 1) != 1)  // once the workstation has opened the database
            return 91;
        for (unsigned i = 0; !self.stopRequested(); ++i) {
            ::link(victims[i % 2].constData(), at.constData());
            ::unlink(at.constData());
        }
        return 0;
    });
    ASSERT_TRUE(planter.awaitReady());
    open();
    ReadStoreRoom1(*db);
    // Store room 2 attached too, as a workstation keeps the store rooms it used: its file,
    // met at the journal's name where ours was, is one of this process's open files.
    db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Raktar_2\\Raktar.DB\""));
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    QStringList done;
    for (int i = 0; i < 300; ++i) {
        const QString biz = QStringLiteral("24%1").arg(2000 + i, 6, 10, QChar('0'));
        if (Refusal([&] { MustPost(post(1, Receipt(biz, QDate(2024, 9, 2), "0001", 1, 300))); }).isEmpty())
            done << biz;
    }
    EXPECT_EQ(planter.finish(), 0);
    ::close(go[0]);
    ::close(go[1]);
    ::unlink(at.constData());
    close();
    EXPECT_EQ(Read(room2), room2Bytes);
    EXPECT_EQ(Read(secret), secretBytes);
    open();
    EXPECT_EQ(LedgerRows(*db, 2, "24000001"), 1);  // attached, and read
    EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
    EXPECT_EQ(db->scalar("PRAGMA r2.integrity_check").toString(), "ok");
    EXPECT_FALSE(done.isEmpty());
    for (const QString& biz : done)
        EXPECT_EQ(LedgerRows(*db, 1, biz), 1) << biz.toStdString();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam >= '24002000'").toInt(),
              int(done.size()));
}

// A store room another tool left in write-ahead mode is put back to the rollback journal
// at its attach, and SQLite removes the log index this open made. A database file moved to
// the index's name just before that removal is none of this process's: it stays, whole.
TEST_F(JournalNameTest, AFileMovedToTheLogIndexsNameAsItGoesIsNotRemoved)
{
    close();
    const QString room1 = dbPath + "/Raktar_1/gabrolix.sqlite", shm = room1 + "-shm";
    const QString switched = InAProcessOfItsOwn([&] {
        sqlite3* c = nullptr;
        const bool ok = sqlite3_open(QFile::encodeName(room1).constData(), &c) == SQLITE_OK
                        && sqlite3_exec(c, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(c);
        return ok ? QString() : QStringLiteral("not switched");
    });
    ASSERT_EQ(switched, QString());
    ASSERT_FALSE(QFile::exists(shm));
    const QString other = dbPath + "/masik.sqlite";
    ASSERT_TRUE(QFile::copy(dbPath + "/Raktar_2/gabrolix.sqlite", other));
    const QByteArray otherBytes = Read(other);
    const QString said = InAProcessOfItsOwn([&] {
        BeforeRemoval("Raktar_1/gabrolix.sqlite-shm", [&] {
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(shm).constData());
        });
        return Refusal([&] {
            open();
            MustPost(post(1, Receipt("24000601", QDate(2024, 9, 2), "0001", 1, 300)));
        });
    });
    EXPECT_EQ(said, QString()) << said.toStdString();
    EXPECT_EQ(Read(shm), otherBytes);
    ASSERT_TRUE(QFile::remove(shm));
    open();
    EXPECT_EQ(LedgerRows(*db, 1, "24000601"), 1);
}

// A kitchen may reach its database folder through a link (a mount point's, a share's in
// a home folder): postings there are done, a journal a kill left is played back, and
// once the program closes nothing of the journals' is left beside the files, as through
// the real path.
TEST_F(JournalNameTest, PostingsThroughALinkedFolderLeaveNothingBeside)
{
    close();
    QTemporaryDir elsewhere;
    const QString real = dbPath;
    dbPath = QDir(elsewhere.path()).filePath("db");
    ASSERT_TRUE(QFile::link(real, dbPath));
    InAProcessOfItsOwn([&] {
        open();
        db->exec("BEGIN IMMEDIATE");
        db->exec("INSERT INTO \"Raktar_1\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES ('2031', 0)");
        db->exec("PRAGMA r1.cache_size=1");
        db->exec("CREATE TABLE r1.Tolt (Adat BLOB)");
        db->exec("INSERT INTO r1.Tolt VALUES (randomblob(200000))");  // spilled: the journal is hot
        _exit(0);  // killed mid-write
        return QString();
    });
    EXPECT_TRUE(QFile::exists(real + "/Raktar_1/gabrolix.sqlite-journal"));
    open();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar_1\\Munkaev.DB\" WHERE MunkaEv = '2031'").toInt(), 0);
    for (int i = 0; i < 3; ++i)
        MustPost(post(1, Receipt(QStringLiteral("2400150%1").arg(i), QDate(2024, 9, 2), "0001", 1, 300)));
    EXPECT_EQ(LedgerRows(*db, 1, "24001502"), 1);
    close();
    for (const QString& folder : {real, QString(real + "/Raktar_1")}) {
        const QStringList beside = QDir(folder).entryList({"*-journal", "*-wal", "*-shm", "*.torol-*"},
                                                          QDir::AllEntries | QDir::Hidden | QDir::System);
        EXPECT_EQ(beside, QStringList()) << folder.toStdString();
    }
}
