// A restore over a live file SQLite cannot read (cut short, its header or a later page
// overwritten) or that is gone: the archive's files are put in place, whole or of the
// store room, into the damaged file itself; the safety copy and a restore that turns
// back keep the damaged file's bytes as they were, and the result names the damaged file.
#include "AdminFixture.h"

#include "admin/backup/Zip.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QBuffer>
#include <QFile>
#include <memory>
#include <optional>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace admintest;
using namespace gabrolix::admin;

namespace {

// The entry `name` of the archive, or nothing when it holds none.
std::optional<QByteArray> Entry(const QString& archive, const QString& name)
{
    ZipReader reader(archive);
    for (const ZipEntry& e : reader.entries())
        if (e.name == name) {
            QByteArray bytes;
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            reader.read(e, &out);
            return bytes;
        }
    return std::nullopt;
}

// The file at `path`, told by its inode (0 for none).
ino_t InodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST_F(AdminTest, ARestoreGoesOverADamagedOrMissingFileAndATurnBackPutsItsBytesBack)
{
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    const auto restored = tables();
    const qint64 ledgerPage = db->scalar("SELECT rootpage FROM r1.sqlite_master WHERE name = 'Raktar'").toLongLong();
    ASSERT_GT(ledgerPage, 1);
    close();
    const QString before = QDir(tmp.path()).filePath("elotte");
    CopyTree(dbPath, before);
    const auto cut = [](qint64 size) {
        return [size](const QString& f) { ASSERT_EQ(::truncate(QFile::encodeName(f).constData(), size), 0); };
    };
    const auto garbageAt = [](qint64 page) {
        return [page](const QString& f) {
            QFile x(f);
            ASSERT_TRUE(x.open(QIODevice::ReadWrite));
            ASSERT_TRUE(x.seek((page - 1) * 4096));
            ASSERT_EQ(x.write(QByteArray(4096, 'x')), 4096);
        };
    };
    const auto gone = [](const QString& f) { ASSERT_TRUE(QFile::remove(f)); };
    const struct {
        const char* what;
        Scope scope;
        QString file;
        std::function<void(const QString&)> damage;
        bool damaged;  // else gone
    } cases[] = {
        {"store room 1 cut short, its own restore", Scope::StoreRoom, "Raktar_1/gabrolix.sqlite", cut(102400), true},
        {"store room 1 cut short, the whole restore", Scope::Database, "Raktar_1/gabrolix.sqlite", cut(102400), true},
        {"the root's file cut short, the whole restore", Scope::Database, "gabrolix.sqlite", cut(8192), true},
        {"a garbage page over store room 1's first, its own restore", Scope::StoreRoom, "Raktar_1/gabrolix.sqlite",
         garbageAt(1), true},
        {"a garbage page over the ledger's, past the first, its own restore", Scope::StoreRoom,
         "Raktar_1/gabrolix.sqlite", garbageAt(ledgerPage), true},
        {"store room 1's file gone, its own restore", Scope::StoreRoom, "Raktar_1/gabrolix.sqlite", gone, false},
    };
    enum class End { Restored, TurnedBack, KilledTurningBack };
    for (const auto& c : cases) {
        for (const End end : {End::Restored, End::TurnedBack, End::KilledTurningBack}) {
            SCOPED_TRACE(std::string(c.what) + ", end " + std::to_string(int(end)));
            ASSERT_TRUE(QDir(dbPath).removeRecursively());
            CopyTree(before, dbPath);
            const QString live = QDir(dbPath).filePath(c.file);
            c.damage(live);
            const std::optional<QByteArray> bytes = c.damaged ? std::optional(Read(live)) : std::nullopt;
            const ino_t inode = InodeOf(live);
            RestoreRequest req = request(c.scope, 1, c.scope == Scope::Database ? whole : room1);
            if (end != End::Restored)
                req.afterReplace = [&](const QString& rel) {
                    if (rel == c.file)
                        throw gabrolix::db::DbError("lemez megtelt");
                };
            if (end == End::KilledTurningBack) {
                req.onStep = [](RestoreStep s) {
                    if (s == RestoreStep::RollingBack)
                        ::kill(::getpid(), SIGKILL);
                };
                Workstation restorer([&](Workstation&) {
                    RestoreArchive(req);
                    return 0;
                });
                ASSERT_EQ(restorer.finish(), -1);
                const Recovery undone = RecoverRestore(dbPath, 1000);
                EXPECT_EQ(undone.outcome, RecoveryOutcome::Undone) << undone.detail.toStdString();
            } else {
                RestoreResult r;
                try {
                    r = RestoreArchive(req);
                } catch (const RestoreError& e) {
                    ADD_FAILURE() << e.message().toStdString();
                    continue;
                }
                EXPECT_EQ(r.outcome, end == End::Restored ? RestoreOutcome::Restored : RestoreOutcome::RolledBack)
                    << r.detail.toStdString();
                EXPECT_EQ(r.damaged, c.damaged ? QStringList{c.file} : QStringList());
            }
            EXPECT_EQ(Entry(req.safetyCopy, c.file), bytes);
            if (c.damaged) {
                EXPECT_EQ(InodeOf(live), inode) << "the file the workstations have open";
            }
            if (end == End::Restored) {
                open();
                EXPECT_EQ(tables(), restored);
                close();
            } else {
                EXPECT_EQ(QFile::exists(live), c.damaged);
                if (c.damaged) {
                    EXPECT_TRUE(Read(live) == *bytes);
                }
            }
            EXPECT_FALSE(QFile::exists(dbPath + "/visszatoltes.naplo"));
        }
    }
}

// Another user's damaged store room in a folder every user shares, restored by a user
// under umask 077: the file put in its place serves every user of the database, as the
// one it replaced did.
TEST_F(AdminTest, TheFileARestorePutsInPlaceOfADamagedOneServesEveryUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    close();
    BackupFolder(programPath, dbPath);
    ShareWithEveryone(tmp.path());
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    ASSERT_EQ(::chown(QFile::encodeName(live).constData(), 40001, 40001), 0);
    ASSERT_EQ(::truncate(QFile::encodeName(live).constData(), 102400), 0);
    const auto mode = QFileInfo(live).permissions();

    EXPECT_EQ(AsUser(40002,
                     [&] {
                         try {
                             const RestoreResult r = RestoreArchive(request(Scope::StoreRoom, 1, room1));
                             return r.outcome == RestoreOutcome::Restored && r.damaged.size() == 1 ? 0 : 1;
                         } catch (const RestoreError&) {
                             return 2;
                         }
                     },
                     077),
              0);
    EXPECT_EQ(QFileInfo(live).permissions(), mode);
    EXPECT_EQ(AsUser(40003,
                     [&] {
                         open();
                         return post(1, Issue("24000080", QDate(2024, 9, 3), "0001", 1)).posted ? 0 : 1;
                     },
                     077),
              0);
}

// A store room whose file was gone, restored, and the restore turned back because the
// file put in its place is refused as it is held anew (a second name given it meanwhile):
// the turn-back leaves the store room as it was, without a file.
TEST_F(AdminTest, ATurnBackOverAFileThatWasGoneLeavesItGone)
{
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    close();
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString other = dbPath + "/masik-nev";
    ASSERT_TRUE(QFile::remove(live));
    RestoreRequest req = request(Scope::StoreRoom, 1, room1);
    req.afterReplace = [&](const QString& rel) {
        if (rel == "Raktar_1/gabrolix.sqlite")
            ASSERT_EQ(::link(QFile::encodeName(live).constData(), QFile::encodeName(other).constData()), 0);
    };
    const RestoreResult r = RestoreArchive(req);
    EXPECT_EQ(r.outcome, RestoreOutcome::RolledBack) << r.detail.toStdString();
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_FALSE(QFile::exists(dbPath + "/visszatoltes.naplo"));
}

namespace {

// Workstation B: store room 1 attached from its start on, as the main window keeps it,
// reading its materials when asked.
class Reader {
public:
    explicit Reader(const QString& dbPath)
    {
        EXPECT_EQ(::pipe(m_ask), 0);
        EXPECT_EQ(::pipe(m_answer), 0);
        m_b = std::make_unique<Workstation>([this, dbPath](Workstation&) {
            gabrolix::db::Database d(dbPath);
            d.setDefaultStoreRoom(1);
            char c = 0;
            while (::read(m_ask[0], &c, 1) == 1 && c == 'r') {
                std::string out;
                try {
                    out = d.scalar("SELECT group_concat(NyilvSzam, ',') FROM (SELECT NyilvSzam FROM "
                                   "\"Raktar_1\\Anyag.DB\" ORDER BY NyilvSzam)")
                              .toString()
                              .toStdString();
                } catch (const gabrolix::db::DbError& e) {
                    out = "hiba: " + e.message().toStdString();
                }
                out += '\n';
                if (::write(m_answer[1], out.data(), out.size()) != ssize_t(out.size()))
                    return 1;
            }
            return 0;
        });
    }
    ~Reader()
    {
        for (int fd : {m_ask[0], m_ask[1], m_answer[0], m_answer[1]})
            ::close(fd);
    }
    std::string read()
    {
        EXPECT_EQ(::write(m_ask[1], "r", 1), 1);
        std::string line;
        char c = 0;
        pollfd p{m_answer[0], POLLIN, 0};
        while (::poll(&p, 1, 60000) == 1 && ::read(m_answer[0], &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    int end()
    {
        EXPECT_EQ(::write(m_ask[1], "q", 1), 1);
        return m_b->finish();
    }

private:
    int m_ask[2] = {-1, -1}, m_answer[2] = {-1, -1};
    std::unique_ptr<Workstation> m_b;
};

// Workstation C begins a change of store room 1, its pages in the file under its
// journal, and is killed.
void KilledMidChange(const QString& dbPath)
{
    Workstation c([&](Workstation&) {
        gabrolix::db::Database d(dbPath);
        d.setDefaultStoreRoom(1);
        gabrolix::db::Transaction tx(d, {1});
        d.exec("PRAGMA r1.cache_size = 1");  // its pages go into the file before the commit
        d.exec("DELETE FROM \"Raktar_1\\Anyag.DB\"");
        d.exec("CREATE TABLE r1.felbe(x)");
        d.exec("INSERT INTO r1.felbe VALUES (zeroblob(1000000))");
        ::kill(::getpid(), SIGKILL);
        return 0;
    });
    ASSERT_EQ(c.finish(), -1);
}

}  // namespace

// Workstation B has store room 1 open from before its file was cut to half. The store
// room's restore puts the archive's copy into that very file: B reads the restored rows.
// Workstation C then begins a change and is killed; B's next read rolls it back in the
// file every workstation has, and the next opener finds the restored rows whole.
TEST_F(AdminTest, AWorkstationThatHadADamagedStoreRoomOpenGoesOnWithTheRestoredFile)
{
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    const auto restored = tables();
    db->exec("DELETE FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0002'");
    close();
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString journal = live + "-journal";

    Reader b(dbPath);
    EXPECT_EQ(b.read(), "0001");
    ASSERT_EQ(::truncate(QFile::encodeName(live).constData(), QFileInfo(live).size() / 2), 0);
    EXPECT_EQ(b.read().rfind("hiba: ", 0), 0u);

    const RestoreResult r = RestoreArchive(request(Scope::StoreRoom, 1, room1));
    EXPECT_EQ(r.outcome, RestoreOutcome::Restored) << r.detail.toStdString();
    EXPECT_EQ(r.damaged, QStringList{"Raktar_1/gabrolix.sqlite"});
    EXPECT_EQ(b.read(), "0001,0002");

    KilledMidChange(dbPath);
    ASSERT_GT(QFileInfo(journal).size(), 0) << "C's change is in the file, its journal beside it";
    EXPECT_EQ(b.read(), "0001,0002");
    EXPECT_EQ(b.end(), 0);

    EXPECT_FALSE(QFile::exists(journal));
    open();
    EXPECT_EQ(tables(), restored);
    EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM r1.sqlite_master WHERE name = 'felbe'").toInt(), 0);
}

// B had store room 1 open when its file was removed; the restore makes the file anew,
// another file. B neither plays the new file's journal into the removed one nor takes it
// away: its read is refused, telling it to restart, and the next opener rolls C back.
TEST_F(AdminTest, AWorkstationThatHadARemovedStoreRoomOpenTouchesNoJournalOfTheNewFile)
{
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    const auto restored = tables();
    db->exec("DELETE FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0002'");
    close();
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString journal = live + "-journal";

    Reader b(dbPath);
    EXPECT_EQ(b.read(), "0001");
    ASSERT_TRUE(QFile::remove(live));
    const RestoreResult r = RestoreArchive(request(Scope::StoreRoom, 1, room1));
    EXPECT_EQ(r.outcome, RestoreOutcome::Restored) << r.detail.toStdString();

    KilledMidChange(dbPath);
    ASSERT_GT(QFileInfo(journal).size(), 0) << "C's change is in the file, its journal beside it";
    const std::string refused = b.read();
    EXPECT_EQ(refused.rfind("hiba: ", 0), 0u) << refused;
    EXPECT_NE(refused.find("indítsa újra"), std::string::npos) << refused;
    EXPECT_EQ(b.end(), 0);
    EXPECT_GT(QFileInfo(journal).size(), 0) << "the new file's journal is left for its own file";

    open();
    EXPECT_EQ(tables(), restored);
    EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM r1.sqlite_master WHERE name = 'felbe'").toInt(), 0);
}
