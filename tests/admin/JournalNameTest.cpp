// What whoever may write the database folder can put at the names SQLite keeps
// beside a database file (its journal, a write-ahead log and its index): a pipe,
// a socket, a folder, a device, or a second name of a database file. Every open,
// posting, backup, error report's archive, restore and start refuses it naming it,
// before anything is touched, and nothing waits on it. Each case runs in a process
// of its own, so that one that would hang fails instead of holding the suite up.
#include "AdminFixture.h"

#include "admin/SqlConsole.h"
#include "db/DbError.h"

#include <QFile>
#include <csignal>
#include <sqlite3.h>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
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
std::function<void()> g_plant;

int OpenAfterPlant(const char* path, int flags, int mode)
{
    if (g_plant && path && QByteArray(path).endsWith(g_plantAt))
        std::exchange(g_plant, {})();
    return g_nextOpen(path, flags, mode);
}

// In this process only (a child): the layer's open, whatever the program put there, wrapped.
void PlantAsOpened(const QString& dbPath, const QString& relative, const std::function<void()>& plant)
{
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    g_nextOpen = reinterpret_cast<SystemOpen>(unix->xGetSystemCall(unix, "open"));
    (void)dbPath;
    g_plantAt = QFile::encodeName(u'/' + relative);  // the root's own path may be a link's
    g_plant = plant;
    unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenAfterPlant));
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

// A journal a kill left in the middle of a commit over two store rooms names the
// super-journal the commit made. A pipe put at that name holds neither the playback
// nor the store room's lock up: it is refused naming it, and once it is gone the store
// room is used again.
TEST_F(JournalNameTest, APipeAtTheSuperJournalsNameHoldsNoPlaybackUp)
{
    close();
    const QString room1 = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString said = InAProcessOfItsOwn([&] {
        // The commit is killed where it would remove its super-journal.
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        unix->xSetSystemCall(unix, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(+[](const char* path) -> int {
                                 if (std::strstr(path, "-mj"))
                                     _exit(0);
                                 return ::unlink(path);
                             }));
        sqlite3* c = nullptr;
        sqlite3_open_v2(QFile::encodeName(room1).constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray attach = "ATTACH '" + QFile::encodeName(dbPath + "/Raktar_2/gabrolix.sqlite") + "' AS r2";
        sqlite3_exec(c, attach.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(c, "BEGIN; PRAGMA main.user_version=7; PRAGMA r2.user_version=7; COMMIT", nullptr, nullptr, nullptr);
        return QStringLiteral("committed");
    });
    ASSERT_TRUE(said.isEmpty()) << said.toStdString();  // ended at the super-journal's removal
    ASSERT_TRUE(QFile::exists(room1 + "-journal"));
    const QStringList supers = QDir(dbPath + "/Raktar_1").entryList({"gabrolix.sqlite-mj*"}, QDir::Files);
    ASSERT_EQ(supers.size(), 1);
    const QString super = dbPath + "/Raktar_1/" + supers[0];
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
        unix->xSetSystemCall(unix, "open", nullptr);  // the system's own, as another program opens
        const QByteArray file = QFile::encodeName(dir + "/idegen.sqlite");
        sqlite3* c = nullptr;
        sqlite3_open_v2(file.constData(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
