// A dead backup's lock file decides nothing that another user could have written: it is
// its owner's to write and everyone's to read (a read lock tells whether its backup still
// runs), and the cleaning removes only a backup's own work, its staging folder and a
// temporary archive it made, never a database file or another file of its owner.
#include "AdminFixture.h"

#include "admin/backup/BackupWork.h"

#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

using namespace admintest;
using namespace gabrolix::admin;

namespace {

QStringList Temps(const QString& archive)
{
    const QFileInfo fi(archive);
    return QDir(fi.path()).entryList({fi.fileName() + ".??????"}, QDir::Files | QDir::Hidden | QDir::System);
}

// `lines` added at the end of `file`; 0 when written, 1 when the file may not be written.
int Append(const QString& file, const QStringList& lines)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 1;
    const QByteArray text = QFile::encodeName(lines.join(u'\n')) + '\n';
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok ? 0 : 2;
}

// `path` made `uid`'s (and its group of the same number's), with `mode`.
void Own(const QString& path, uid_t uid, mode_t mode)
{
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, uid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A whole backup of the database at `dbPath` by `uid` under umask 077, staged in `folder`,
// killed once it has made its temporary archive beside `archive`.
void KilledWhileWriting(uid_t uid, const QString& dbPath, const QString& archive, const QString& folder)
{
    EXPECT_EQ(AsUser(
                  uid,
                  [&] {
                      MakeBackup({dbPath, Scope::Database, 0}, archive, folder, [&] {
                          if (!Temps(archive).isEmpty())
                              ::kill(::getpid(), SIGKILL);
                      });
                      return 0;
                  },
                  077),
              -1);
    ASSERT_EQ(Temps(archive).size(), 1);
}

#if defined(__x86_64__)
// Whoever wrote a lock file puts its folder `g_link` aside (at `g_aside`) and a link to
// `g_victim`'s folder in its place the moment a cleaning has looked at a file named there.
char g_link[4096], g_aside[4096], g_victim[4096];

void SwapAfterLook(int, siginfo_t*, void* context)
{
    auto* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const char* name = reinterpret_cast<const char*>(regs[REG_RSI]);
    const long looked = ::syscall(SYS_newfstatat, int(regs[REG_RDI]), name, regs[REG_RDX],
                                  int(regs[REG_R10]) | AT_NO_AUTOMOUNT);  // not trapped again
    regs[REG_RAX] = looked == 0 ? 0 : -errno;
    const size_t n = std::strlen(name);
    if (n >= 13 && std::strcmp(name + n - 13, "places.sqlite") == 0 && ::rename(g_link, g_aside) == 0)
        ::symlink(g_victim, g_link);
}

// Every fstatat that does not follow a link runs through SwapAfterLook from here on.
bool SwapsAfterLook()
{
    return TrapSystemCall(SYS_newfstatat, 3, AT_SYMLINK_NOFOLLOW, SwapAfterLook);
}
#endif

}  // namespace

// The owner's backup killed while it writes its archive, under umask 077, in a database
// folder every user may write. Another user then adds lines to its lock file naming the
// owner's private file and store room 1's database file (the owner's): the lock file
// refuses the other user's writing, and neither the owner's nor the other user's next
// start, backup or restore removes what a line names, even where the lock file could be
// written by anyone (an older program's); a database file goes for no line, not even the
// owner's own. The dead backup's own work still goes; a backup under way stays.
TEST_F(AdminTest, ADeadBackupsLockFileRemovesNothingButItsOwnWork)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    constexpr uid_t kOwner = 40011, kOther = 40012;
    const QString room2 = backup(Scope::StoreRoom, 2, "raktar2.zip");
    close();
    const QString folder = BackupFolder(programPath, dbPath);
    ShareWithEveryone(tmp.path());
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    ASSERT_EQ(::chown(QFile::encodeName(live).constData(), kOwner, kOwner), 0);
    const QString home = QDir(tmp.path()).filePath("otthon");
    const QString privateFile = home + "/places.sqlite";
    {
        ASSERT_TRUE(QDir().mkpath(home));
        QFile f(privateFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a tulajdonos sajat adatai");
    }
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(privateFile).constData(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(privateFile).constData(), 0600), 0);
    const QByteArray livesBytes = Read(live), privateBytes = Read(privateFile);
    const QString cutArchive = QDir(tmp.path()).filePath("megszakadt.zip");
    const QString underWay = QDir(tmp.path()).filePath("folyamatban.zip");
    auto work = [&] {
        return QDir(folder).entryList({"mentes-*"}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };

    // The owner's backup under way all along, in the middle of writing its archive.
    Workstation running([&](Workstation& self) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOwner) != 0 || ::setuid(kOwner) != 0)
            return 90;
        ::umask(077);
        bool told = false;
        MakeBackup({dbPath, Scope::StoreRoom, 1}, underWay, folder, [&] {
            if (!told && !Temps(underWay).isEmpty()) {
                told = true;
                self.ready();
                self.waitForStop();
            }
        });
        return 0;
    });
    ASSERT_TRUE(running.awaitReady());
    const QStringList runningWork = work();
    ASSERT_EQ(runningWork.size(), 2);

    struct Lines {
        const char* what;
        bool everyoneWrites;  // the lock file made writable by all, as an older program made it
        uid_t writer;         // who adds the lines
        QStringList names;
    };
    const Lines lines[] = {
        {"another user's lines", false, kOther, {privateFile, live}},
        {"another user's lines in a lock file anyone may write", true, kOther, {privateFile, live}},
        {"the owner's own line naming a database file", false, kOwner, {live}},
    };
    struct Next {
        const char* what;
        uid_t uid;
        std::function<void()> run;
    };
    const Next nexts[] = {
        {"the owner's next start", kOwner, [&] { RemoveDeadBackups(folder); }},
        {"another user's start", kOther, [&] { RemoveDeadBackups(folder); }},
        {"the owner's next backup", kOwner,
         [&] { MakeBackup({dbPath, Scope::StoreRoom, 2}, QDir(tmp.path()).filePath("kovetkezo.zip"), folder); }},
        {"the owner's next restore", kOwner,
         [&] {
             if (RestoreArchive(request(Scope::StoreRoom, 2, room2)).outcome != RestoreOutcome::Restored)
                 throw 1;
         }},
    };
    for (const Lines& l : lines) {
        for (const Next& next : nexts) {
            SCOPED_TRACE(std::string(l.what) + ", " + next.what);
            ASSERT_NO_FATAL_FAILURE(KilledWhileWriting(kOwner, dbPath, cutArchive, folder));
            QStringList locks = work().filter(QRegularExpression("\\.zar$"));
            for (const QString& mine : runningWork)
                locks.removeAll(mine);
            ASSERT_EQ(locks.size(), 1);
            const QString lock = QDir(folder).filePath(locks.front());
            if (l.everyoneWrites) {
                ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0666), 0);
            }
            const int added = AsUser(l.writer, [&] { return Append(lock, l.names); });
            EXPECT_EQ(added, l.writer == kOther && !l.everyoneWrites ? 1 : 0);  // only its owner writes it

            EXPECT_EQ(AsUser(next.uid,
                             [&] {
                                 next.run();
                                 return 0;
                             },
                             077),
                      0);
            EXPECT_EQ(Read(privateFile), privateBytes);
            ASSERT_TRUE(QFileInfo::exists(live));
            EXPECT_EQ(Read(live), livesBytes);
            EXPECT_EQ(work(), runningWork);  // the dead backup's staging folder and lock file gone
            if (!l.everyoneWrites) {
                EXPECT_TRUE(Temps(cutArchive).isEmpty());
            }
            for (const QString& temp : Temps(cutArchive))
                QFile::remove(QDir(tmp.path()).filePath(temp));
            EXPECT_EQ(Temps(underWay).size(), 1);
        }
    }
    EXPECT_EQ(running.finish(), 0);
    EXPECT_EQ(work(), QStringList());
}

// Another user plants a lock file of its own naming files of its own that have a
// temporary archive's name: where that user may not remove them (a folder of root's) and
// through a link of that user's to a folder of its own. A workstation running as root
// cleans: both stay, the lock file goes. A real dead backup's temporary archive still
// goes: written where its archive's folder was reached through a link of its user's, or
// in a folder its user's group shares.
TEST_F(AdminTest, APlantedLockFileRemovesNothingItsOwnerCouldNotRemove)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    constexpr uid_t kOwner = 40011, kOther = 40012;
    close();
    const QString folder = BackupFolder(programPath, dbPath);
    ShareWithEveryone(tmp.path());
    const auto link = [](const QString& target, const QString& at, uid_t uid) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(at).constData(), uid, uid), 0);
    };
    const QString system = QDir(tmp.path()).filePath("rendszer"), theirs = QDir(tmp.path()).filePath("sajat");
    const struct {
        const char* what;
        QString file;    // the planter's
        QString listed;  // the lock file's line naming it
    } plants[] = {
        {"in a folder of root's", system + "/DBBackup.zip.Ab12Cd", system + "/DBBackup.zip.Ab12Cd"},
        {"through a link", theirs + "/DBRaktar_1.zip.Ab12Cd", QDir(tmp.path()).filePath("ut/DBRaktar_1.zip.Ab12Cd")},
    };
    ASSERT_TRUE(QDir().mkpath(system));
    ASSERT_TRUE(QDir().mkpath(theirs));
    Own(system, 0, 0755);
    Own(theirs, kOther, 0700);
    link(theirs, QDir(tmp.path()).filePath("ut"), kOther);
    QStringList lines;
    for (const auto& p : plants) {
        QFile f(p.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a masik felhasznalo adatai");
        f.close();
        Own(p.file, kOther, 0600);
        lines << p.listed;
    }
    // A user the system knows, into a folder its group shares (of root's, the group's to
    // write), cleaned before another's backup starts: that one's cleaning, as a user who
    // may not enter the folder, would leave its temporary archive.
    uid_t member = 0;
    for (const passwd* pw = (::setpwent(), ::getpwent()); pw && member == 0; pw = ::getpwent())
        if (pw->pw_uid != 0 && pw->pw_uid == pw->pw_gid && pw->pw_uid < 65534)
            member = pw->pw_uid;
    ::endpwent();
    if (member != 0) {
        const QString shared = QDir(tmp.path()).filePath("csoport");
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, member), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
        ASSERT_NO_FATAL_FAILURE(KilledWhileWriting(member, dbPath, shared + "/napi.zip", folder));
        RemoveDeadBackups(folder);
        EXPECT_TRUE(Temps(shared + "/napi.zip").isEmpty());
    }
    // The owner's backup into a folder of its own it reaches through a link.
    const QString real = QDir(tmp.path()).filePath("valodi"), archive = QDir(tmp.path()).filePath("mentesek/heti.zip");
    ASSERT_TRUE(QDir().mkpath(real));
    Own(real, kOwner, 0700);
    link(real, QDir(tmp.path()).filePath("mentesek"), kOwner);
    ASSERT_NO_FATAL_FAILURE(KilledWhileWriting(kOwner, dbPath, archive, folder));
    // Planted since: that backup's own cleaning would have taken it away.
    const QString planted = QDir(folder).filePath("mentes-Pl4nt1.zar");
    ASSERT_EQ(AsUser(kOther,
                     [&] {
                         QFile f(planted);
                         return f.open(QIODevice::WriteOnly) && f.write(QFile::encodeName(lines.join(u'\n')) + '\n') > 0
                                    ? 0
                                    : 1;
                     }),
              0);

    RemoveDeadBackups(folder);
    for (const auto& p : plants) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(Read(p.file), "a masik felhasznalo adatai");
    }
    EXPECT_TRUE(Temps(archive).isEmpty());
    EXPECT_EQ(QDir(folder).entryList({"mentes-*"}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

// Another user's own lock file names a file of its own in a folder of that user's; once
// the cleaning has looked at the file and found it the lock file owner's, the folder is
// put aside and a link to the cleaning user's private folder, where a file of the same
// name lies, put in its place. The cleaning removes what it looked at or nothing, never
// the cleaning user's file.
TEST_F(AdminTest, ALinkTurnedAfterTheLookRemovesNoOtherFile)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "skipped: the link is turned at a system call, on x86-64";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    constexpr uid_t kOwner = 40011, kOther = 40012;
    close();
    const QString folder = BackupFolder(programPath, dbPath);
    ShareWithEveryone(tmp.path());
    const QString home = QDir(tmp.path()).filePath("otthon"), way = QDir(tmp.path()).filePath("ut");
    for (const QString& dir : {home, way}) {
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile f(dir + "/places.sqlite");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("adatok");
    }
    Own(home, kOwner, 0700);
    Own(home + "/places.sqlite", kOwner, 0600);
    Own(way, kOther, 0755);
    Own(way + "/places.sqlite", kOther, 0600);
    const QString lock = QDir(folder).filePath("mentes-Ab12Cd.zar");
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QFile::encodeName(way + "/places.sqlite") + '\n');
    }
    Own(lock, kOther, 0644);
    std::snprintf(g_link, sizeof g_link, "%s", QFile::encodeName(way).constData());
    std::snprintf(g_aside, sizeof g_aside, "%s-felre", QFile::encodeName(way).constData());
    std::snprintf(g_victim, sizeof g_victim, "%s", QFile::encodeName(home).constData());

    EXPECT_EQ(AsUser(kOwner,
                     [&] {
                         if (!SwapsAfterLook())
                             return 90;
                         RemoveDeadBackups(folder);
                         return 0;
                     }),
              0);
    EXPECT_EQ(QFileInfo(way).symLinkTarget(), home);  // the link was turned
    EXPECT_TRUE(QFileInfo::exists(home + "/places.sqlite"));
    EXPECT_FALSE(QFileInfo::exists(lock));
#endif
}
