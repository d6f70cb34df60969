// Failures of the engine as a workstation's user meets them: a Hungarian
// sentence for the kind of failure with the engine's text as a detail, never
// the statement, and the posting that met it undone whole.
#include "../TwoProcesses.h"
#include "AdminFixture.h"

#include "db/DbError.h"
#include "admin/backup/LeftJournals.h"
#include "db/OpenGate.h"

#include <QDirIterator>
#include <QFile>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace admintest;
using gabrolix::testing::OtherWorkstation;

namespace {

constexpr uid_t kCreator = 40011;  // the user whose program was killed
constexpr uid_t kNext = 40012;     // the next user to post
constexpr gid_t kKitchen = 40100;  // the group the two share a database in

// Where a posting of store room 1 is killed: the moment SQLite has made its journal,
// before it gives it the database file's mode (what is left is empty, with the maker's
// umask and group); after the journal's header and first page are written but not yet
// synced (the header still zero: SQLite would not play it back); or at its first write
// into the file itself (the journal synced whole before it: hot, played back).
enum class KillAt { JournalMade, JournalWritten, FileWritten };

KillAt g_killAt = KillAt::JournalMade;
int g_journalWrites = 0;
sqlite3_syscall_ptr g_fchmod = nullptr, g_write = nullptr, g_pwrite = nullptr, g_pwrite64 = nullptr;

bool IsStoreRoom1s(int fd, const char* suffix)
{
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    const QByteArray path(target, int(n));
    return path.endsWith(QByteArray("/Raktar_1/gabrolix.sqlite").append(suffix));
}

int KillAtTheJournal(int fd, mode_t mode)
{
    if (g_killAt == KillAt::JournalMade && IsStoreRoom1s(fd, "-journal"))
        ::raise(SIGKILL);
    return reinterpret_cast<int (*)(int, mode_t)>(g_fchmod)(fd, mode);
}

void KillIfDue(int fd)
{
    if (g_killAt == KillAt::JournalWritten && IsStoreRoom1s(fd, "-journal") && ++g_journalWrites == 3)
        ::raise(SIGKILL);
    if (g_killAt == KillAt::FileWritten && IsStoreRoom1s(fd, ""))
        ::raise(SIGKILL);
}

ssize_t KillingWrite(int fd, const void* data, size_t n)
{
    KillIfDue(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(g_write)(fd, data, n);
}

ssize_t KillingPwrite(int fd, const void* data, size_t n, off_t at)
{
    KillIfDue(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite)(fd, data, n, at);
}

ssize_t KillingPwrite64(int fd, const void* data, size_t n, off64_t at)
{
    KillIfDue(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(g_pwrite64)(fd, data, n, at);
}

// From now on this process is killed at `at` of its next posting to store room 1.
void DieAt(KillAt at)
{
    g_killAt = at;
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    const auto replace = [&](const char* name, sqlite3_syscall_ptr& saved, auto* with) {
        saved = unix->xGetSystemCall(unix, name);
        if (saved)
            unix->xSetSystemCall(unix, name, reinterpret_cast<sqlite3_syscall_ptr>(with));
    };
    replace("fchmod", g_fchmod, KillAtTheJournal);
    replace("write", g_write, KillingWrite);
    replace("pwrite", g_pwrite, KillingPwrite);
    replace("pwrite64", g_pwrite64, KillingPwrite64);
}

class EngineErrorTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        close();
        ShareWithEveryone(tmp.path());
    }

    // Store room 1's journal as a kill leaves it between SQLite making it and giving
    // it the database file's access: empty, of its creator, with the creator's umask.
    void leaveJournal(mode_t mode) const
    {
        const QByteArray journal = QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite-journal");
        const int fd = ::open(journal.constData(), O_CREAT | O_EXCL | O_WRONLY, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchmod(fd, mode), 0);
        ASSERT_EQ(::fchown(fd, kCreator, kCreator), 0);
        ::close(fd);
    }

    // A receipt posted by `uid` on a connection of its own: "posted", or the message it got.
    QString postAs(uid_t uid, int n, const std::vector<gid_t>& groups = {})
    {
        const QString said = QDir(tmp.path()).filePath(QStringLiteral("valasz%1.txt").arg(n));
        OtherWorkstation other([&](OtherWorkstation&) {
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                return 90;
            QString text = QStringLiteral("posted");
            try {
                open();
                const QString biz = QStringLiteral("24%1").arg(500 + n, 6, 10, QChar('0'));
                if (!post(1, Receipt(biz, QDate(2024, 9, 2), "0001", 1, 300)).posted)
                    text = QStringLiteral("refused");
            } catch (const gabrolix::db::DbError& e) {
                text = e.message();
            }
            close();
            QFile f(said);
            return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.flush() ? 0 : 91;
        });
        EXPECT_EQ(other.wait(), 0);
        QFile f(said);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The start of `uid`'s program, up to where it would open the database.
    static void startAs(uid_t uid, const QString& dbPath, const std::vector<gid_t>& groups = {})
    {
        EXPECT_EQ(AsUser(
                      uid,
                      [&] {
                          gabrolix::admin::ClearLeftJournals(dbPath);
                          return 0;
                      },
                      022, groups),
                  0);
    }

    std::map<QString, QStringList> ledger()
    {
        open();
        auto all = tables();
        close();
        return all;
    }
};

}  // namespace

// A posting killed the moment SQLite made its journal leaves it empty and its creator's:
// under umask 077 others may neither read nor write it, under umask 022 they may read it
// only. An empty journal holds nothing the file needs, and the next user's posting holds
// the file's reserved lock: it takes the journal away and makes its own, going through at
// once, in the ledger once.
TEST_F(EngineErrorTest, AnEmptyJournalAnotherUsersKillLeftGoesWithTheNextPosting)
{
    const QString journal = dbPath + "/Raktar_1/gabrolix.sqlite-journal";
    int n = 0;
    for (const mode_t mode : {0600, 0644}) {
        SCOPED_TRACE(::testing::Message() << std::oct << mode);
        leaveJournal(mode);
        const auto before = ledger();
        EXPECT_EQ(postAs(kNext, ++n), "posted");
        EXPECT_FALSE(QFile::exists(journal));
        const auto after = ledger();
        const QString row = QStringLiteral("24%1").arg(500 + n, 6, 10, QChar('0'));
        const QStringList& rows = after.at(QStringLiteral("Raktar_1\\Raktar.DB"));
        EXPECT_EQ(rows.filter(u'|' + row + u'|').size(), 1);
        EXPECT_EQ(rows.size(), before.at(QStringLiteral("Raktar_1\\Raktar.DB")).size() + 1);
    }
}

// A posting killed the moment SQLite has made its journal, under umask 077, or
// in a folder a group shares without the setgid bit (the journal in its maker's
// own group): the journal is empty, and the other user's posting takes it away and
// goes through. Killed in its middle in such a folder, its journal written but not
// yet synced, or synced whole and hot: the other user's posting is refused naming
// the journal and its maker, nothing of either posting is in the ledger, and the
// maker's next start takes the journal away (playing a hot one back), so that the
// other user's posting goes through.
TEST_F(EngineErrorTest, AJournalLeftByAKillGoesAtItsMakersNextStart)
{
    const QString journal = dbPath + "/Raktar_1/gabrolix.sqlite-journal";
    const struct {
        const char* what;
        mode_t mask;
        bool group;
        KillAt at;
    } cases[] = {
        {"umask 077, as the journal is made", 077, false, KillAt::JournalMade},
        {"a group's folder without setgid, as the journal is made", 022, true, KillAt::JournalMade},
        {"a group's folder without setgid, the journal half written", 022, true, KillAt::JournalWritten},
        {"a group's folder without setgid, the journal hot", 022, true, KillAt::FileWritten},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<gid_t> groups;
        if (c.group) {
            groups = {kKitchen};
            QDirIterator it(dbPath, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QByteArray path = QFile::encodeName(it.next());
                ASSERT_EQ(::chown(path.constData(), 0, kKitchen), 0);
                ASSERT_EQ(::chmod(path.constData(), it.fileInfo().isDir() ? 0770 : 0660), 0);
            }
            ASSERT_EQ(::chown(QFile::encodeName(dbPath).constData(), 0, kKitchen), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(dbPath).constData(), 0770), 0);
        }
        const auto before = ledger();
        EXPECT_EQ(AsUser(
                      kCreator,
                      [&] {
                          DieAt(c.at);
                          open();
                          post(1, Receipt("24000900", QDate(2024, 9, 2), "0001", 1, 300));
                          return 0;
                      },
                      c.mask, groups),
                  -1);
        ASSERT_TRUE(QFile::exists(journal));
        EXPECT_EQ(QFileInfo(journal).size() == 0, c.at == KillAt::JournalMade);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(journal).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kCreator);
        EXPECT_EQ(c.group ? st.st_gid : st.st_mode & 0777, c.group ? gid_t(kCreator) : 0600u);

        if (c.at == KillAt::JournalMade) {
            EXPECT_EQ(postAs(kNext, ++n, groups), "posted");
            EXPECT_FALSE(QFile::exists(journal));
            EXPECT_NE(ledger(), before);
            continue;
        }
        const QString text = postAs(kNext, ++n, groups);
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(journal))) << text.toStdString();
        EXPECT_TRUE(text.contains("a(z) 40011 azonosítójú felhasználó tulajdona")) << text.toStdString();

        startAs(kCreator, dbPath, groups);
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_EQ(ledger(), before);
        EXPECT_EQ(postAs(kNext, ++n, groups), "posted");
        EXPECT_NE(ledger(), before);
    }
}

// A workstation killed with a store room open leaves the folder it sets names aside in
// beside the store room's file, empty once its removals are done. Its user's next start
// takes its empty ones away; one holding what a kill left between the setting aside and
// the removal stays for the administrator, and so does another user's. A workstation of
// that user still running makes its folder again at its next removal.
TEST_F(EngineErrorTest, AnAsideFolderAKillLeftGoesAtItsUsersNextStartWhenEmpty)
{
    const QDir room(dbPath + "/Raktar_1");
    const auto folders = [&] {
        QStringList names = room.entryList({QStringLiteral("gabrolix.sqlite.torol-*")}, QDir::Dirs | QDir::Hidden);
        names.sort();
        return names;
    };
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    EXPECT_EQ(AsUser(kCreator,
                     [&]() -> int {
                         open();
                         const bool posted = post(1, Receipt("24000950", QDate(2024, 9, 2), "0001", 1, 300)).posted;
                         ::_exit(posted ? 0 : 1);  // killed with the store room open
                     }),
              0);
    const QStringList left = folders();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(QFileInfo(room.filePath(left[0])).ownerId(), kCreator);
    EXPECT_TRUE(QDir(room.filePath(left[0])).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    const auto plant = [&](const char* name, uid_t owner, bool holding) {
        const QByteArray folder = QFile::encodeName(room.filePath(QString::fromLatin1(name)));
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        if (holding) {
            const QByteArray inside = folder + "/gabrolix.sqlite-journal";
            const int fd = ::open(inside.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
            ASSERT_GE(fd, 0);
            ::close(fd);
            ASSERT_EQ(::chown(inside.constData(), owner, owner), 0);
        }
        ASSERT_EQ(::chown(folder.constData(), owner, owner), 0);
    };
    plant("gabrolix.sqlite.torol-Ab12Cd", kCreator, true);
    plant("gabrolix.sqlite.torol-Ef34Gh", kNext, false);
    startAs(kNext, dbPath);
    EXPECT_EQ(folders(), sorted({"gabrolix.sqlite.torol-Ab12Cd", left[0]}));
    plant("gabrolix.sqlite.torol-Ef34Gh", kNext, false);
    startAs(kCreator, dbPath);
    EXPECT_EQ(folders(), QStringList({"gabrolix.sqlite.torol-Ab12Cd", "gabrolix.sqlite.torol-Ef34Gh"}));

    // This workstation's own, taken away by the start of another of its user's.
    open();
    EXPECT_TRUE(post(1, Receipt("24000951", QDate(2024, 9, 2), "0001", 1, 300)).posted);
    EXPECT_EQ(folders().size(), 3);
    startAs(0, dbPath);
    EXPECT_EQ(folders(), QStringList({"gabrolix.sqlite.torol-Ab12Cd", "gabrolix.sqlite.torol-Ef34Gh"}));
    EXPECT_TRUE(post(1, Receipt("24000952", QDate(2024, 9, 2), "0001", 1, 300)).posted);
    EXPECT_EQ(folders().size(), 3);
    close();
    EXPECT_EQ(folders(), QStringList({"gabrolix.sqlite.torol-Ab12Cd", "gabrolix.sqlite.torol-Ef34Gh"}));
    const auto rows = ledger().at(QStringLiteral("Raktar_1\\Raktar.DB"));
    for (const char* biz : {"24000950", "24000951", "24000952"})
        EXPECT_EQ(rows.filter(QStringLiteral("|%1|").arg(QLatin1String(biz))).size(), 1) << biz;
}
