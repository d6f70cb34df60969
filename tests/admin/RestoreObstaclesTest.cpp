// Another user or a full disk in a restore's way: it stops where it is and says what
// stands there, and never turns a finish into an undo; the restore asks for all the
// room it needs before it changes anything; what the program makes beside a database
// shared by a group is that group's; what a killed backup left goes with the next one.
#include "AdminFixture.h"
#include "../HeldRead.h"

#include "admin/backup/BackupWork.h"
#include "admin/backup/Zip.h"
#include "db/DbError.h"
#include "db/LockWait.h"
#include "db/SystemError.h"

#include <QDirIterator>
#include <QFile>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <grp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

using namespace admintest;
using namespace gabrolix::admin;
using gabrolix::testing::HoldARead;
using gabrolix::testing::OtherWorkstation;

namespace {

// The whole file, or nothing when it cannot be read.
QByteArray ReadIfThere(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A child's words for its parent: written to `file`, 0 when they were.
int Say(const QString& file, const QString& text)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0 ? 0 : 91;
}

// The restore's leftovers beside the database.
QStringList Leftovers(const QString& dbPath)
{
    return QDir(dbPath).entryList({"visszatoltes-*", "allapot-*", "visszatoltes.naplo*"},
                                  QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

// The temporary archives beside `archive`.
QStringList Temps(const QString& archive)
{
    const QFileInfo fi(archive);
    return QDir(fi.path()).entryList({fi.fileName() + ".??????"}, QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

// A restore under umask 077 (or 022) killed between SQLite making a file's journal and
// giving it the file's mode leaves an empty journal that only the restorer may write.
// Until the restorer is back, another user's start stops, naming the journal and whose it
// is, and leaves the record as it was; a workstation running since before the cut is told
// to restart. The restorer's next start then finishes the restore (or the undo it was in).
TEST_F(AdminTest, AnotherUsersJournalStopsTheRecoveryButNeverTurnsItBack)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    const struct passwd* pw = ::getpwnam("nobody");
    const uid_t restorer = pw ? pw->pw_uid : 40001;
    const QString owner = pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("40001 azonosítójú");
    constexpr uid_t kNext = 40002, kRunning = 40003;
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    ASSERT_TRUE(post(2, Issue("24000050", QDate(2024, 9, 1), "0001", 1)).posted);
    const auto old = tables();
    close();
    BackupFolder(programPath, dbPath);
    const QString before = QDir(tmp.path()).filePath("elotte");
    CopyTree(dbPath, before);
    const QString said = QDir(tmp.path()).filePath("valasz.txt");

    struct Case {
        const char* what;
        QString file;  // whose journal the kill leaves
        mode_t mask;
        bool undoing;  // killed while it put the old state back
    };
    const std::vector<Case> cases = {
        {"finishing, the root's file, umask 077", "gabrolix.sqlite", 077, false},
        {"finishing, store room 1, umask 077", "Raktar_1/gabrolix.sqlite", 077, false},
        {"finishing, store room 1, umask 022", "Raktar_1/gabrolix.sqlite", 022, false},
        {"undoing, store room 2, umask 077", "Raktar_2/gabrolix.sqlite", 077, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(dbPath).removeRecursively());
        CopyTree(before, dbPath);
        ShareWithEveryone(tmp.path());
        const QString journal = QDir(dbPath).filePath(c.file + "-journal");

        // A workstation at work since before the cut.
        OtherWorkstation running([&](OtherWorkstation& self) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kRunning) != 0 || ::setuid(kRunning) != 0)
                return 90;
            GuardWritesAgainstCutOffRestores();
            open();
            self.send('r');
            if (self.receive() != 'p')
                return 92;
            QString text = QStringLiteral("posted");
            try {
                if (c.file == "gabrolix.sqlite")
                    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('kozben', 'y', 3)");
                else
                    post(c.file.mid(7, 1).toInt(), Issue("24000051", QDate(2024, 9, 2), "0001", 1));
            } catch (const gabrolix::db::DbError& e) {
                text = e.message();
            }
            close();
            return Say(said + ".fut", text);
        });
        ASSERT_EQ(running.receive(), 'r');

        EXPECT_EQ(AsUser(
                      restorer,
                      [&] {
                          // What SQLite's open leaves before it gives the journal the file's mode.
                          auto leaveJournal = [&] {
                              ::close(::open(QFile::encodeName(journal).constData(), O_CREAT | O_EXCL | O_WRONLY, 0666));
                              ::kill(::getpid(), SIGKILL);
                          };
                          RestoreRequest req = request(Scope::Database, 1, archive);
                          req.beforeReplace = [&](const QString& rel) {
                              if (rel != c.file)
                                  return;
                              if (c.undoing)
                                  throw gabrolix::db::DbError("lemez megtelt");
                              leaveJournal();
                          };
                          req.onStep = [&](RestoreStep s) {
                              if (s == RestoreStep::RollingBack)
                                  leaveJournal();
                          };
                          RestoreArchive(req);
                          return 0;
                      },
                      c.mask),
                  -1);  // killed
        ASSERT_EQ(QFileInfo(journal).size(), 0);
        ASSERT_EQ(QFileInfo(journal).ownerId(), restorer);
        const QByteArray record = ReadIfThere(dbPath + "/visszatoltes.naplo");
        ASSERT_FALSE(record.isEmpty());

        EXPECT_EQ(AsUser(kNext,
                         [&] {
                             const Recovery r = RecoverRestore(dbPath, 1000);
                             return Say(said, QString::number(int(r.outcome)) + u'|' + r.detail);
                         }),
                  0);
        const QString start = QString::fromUtf8(ReadIfThere(said));
        EXPECT_TRUE(start.startsWith(QString::number(int(RecoveryOutcome::Blocked)) + u'|')) << start.toStdString();
        EXPECT_TRUE(start.contains(QDir::toNativeSeparators(journal))) << start.toStdString();
        EXPECT_TRUE(start.contains(owner)) << start.toStdString();
        EXPECT_FALSE(start.contains("visszatoltes-") || start.contains("allapot-")) << start.toStdString();
        EXPECT_EQ(ReadIfThere(dbPath + "/visszatoltes.naplo"), record);  // still says which way to go

        running.send('p');
        EXPECT_EQ(running.wait(), 0);
        const QString posting = QString::fromUtf8(ReadIfThere(said + ".fut"));
        EXPECT_TRUE(posting.contains("újra kell indítani")) << posting.toStdString();
        EXPECT_FALSE(posting.contains("hálózati") || posting.contains("jogosultság")) << posting.toStdString();

        EXPECT_EQ(AsUser(restorer, [&] { return int(RecoverRestore(dbPath, 1000).outcome); }),
                  int(c.undoing ? RecoveryOutcome::Undone : RecoveryOutcome::Finished));
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_EQ(Leftovers(dbPath), QStringList());
        open();
        EXPECT_EQ(tables(), c.undoing ? old : restored);
        close();
    }
}

// A database shared by a group: files 0660 and folders 0770 of that group, each member
// with a primary group of its own and umask 007. What one member's backup, error report
// or restore makes (the Backup folder, the safety copy, the report's archive, the staging
// folders and their files, the record, the lock files, a store room the archive brings)
// is the group's, so the next member restores into it, finishes a restore cut off and
// cleans up after it.
TEST_F(AdminTest, WhatOneMemberOfAGroupMakesServesTheOthers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    constexpr gid_t kGroup = 45000;
    constexpr uid_t kFirst = 45001, kSecond = 45002;
    db->createStoreRoom(3);
    db->exec("INSERT INTO \"Raktar_3\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES ('2024', 1)");
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    close();
    ASSERT_TRUE(QDir(dbPath + "/Raktar_3").removeRecursively());
    ASSERT_TRUE(QDir(programPath + "/Backup").removeRecursively());  // a member's backup makes it
    const QString own = QDir(tmp.path()).filePath("sajat.zip");  // a member's backup, where that member chose
    auto share = [&](const QString& path, bool folder) {
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), 0, kGroup), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), folder ? 0770 : 0660), 0);
    };
    QDirIterator all(tmp.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        share(path, all.fileInfo().isDir());
    }
    share(tmp.path(), true);
    const QString said = QDir(tmp.path()).filePath("valasz.txt");
    // What is not the group's, or not open to it as the database file is.
    auto notShared = [&] {
        QStringList out;
        QDirIterator it(tmp.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            if (path == own || path == said || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
                continue;
            const mode_t want = S_ISDIR(st.st_mode) ? 0770 : 0660;
            if (st.st_gid != kGroup || (st.st_mode & 07777) != want)
                out << QStringLiteral("%1 %2 %3").arg(QDir(tmp.path()).relativeFilePath(path)).arg(st.st_mode & 07777, 0, 8).arg(st.st_gid);
        }
        return out;
    };
    auto member = [&](uid_t uid, const std::function<int()>& body) { return AsUser(uid, body, 007, {kGroup}); };

    // The first member's backup and error report make the Backup folder.
    EXPECT_EQ(member(kFirst,
                     [&] {
                         MakeBackup({dbPath, Scope::Database, 0}, own, BackupFolder(programPath, dbPath));
                         return ZipActiveRaktar(programPath, dbPath, 1).isEmpty() ? 1 : 0;
                     }),
              0);
    EXPECT_EQ(notShared(), QStringList());
    // The second member restores: whatever the restore has made is the group's by the time it replaces files.
    EXPECT_EQ(member(kSecond,
                     [&] {
                         RestoreRequest req = request(Scope::Database, 1, archive);
                         QStringList found;
                         req.afterReplace = [&](const QString&) { found << notShared(); };
                         try {
                             if (RestoreArchive(req).outcome != RestoreOutcome::Restored)
                                 return 2;
                         } catch (const RestoreError& e) {
                             return Say(said, e.message()) + 3;
                         }
                         return Say(said, found.join(u'\n'));
                     }),
              0)
        << ReadIfThere(said).toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadIfThere(said)), QString());
    EXPECT_EQ(notShared(), QStringList());
    // The first member's restore cut off half-way: the second member finishes it.
    open();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    close();
    EXPECT_EQ(member(kFirst,
                     [&] {
                         RestoreRequest req = request(Scope::Database, 1, archive);
                         req.afterReplace = [](const QString&) { ::kill(::getpid(), SIGKILL); };
                         RestoreArchive(req);
                         return 0;
                     }),
              -1);
    EXPECT_EQ(notShared(), QStringList());
    EXPECT_EQ(member(kSecond, [&] { return int(RecoverRestore(dbPath, 1000).outcome); }),
              int(RecoveryOutcome::Finished));
    EXPECT_EQ(Leftovers(dbPath), QStringList());
    EXPECT_EQ(notShared(), QStringList());
    open();
    EXPECT_EQ(tables(), restored);
}

// A database shared by a group, as above: one member's restore killed while it copies a
// store room's file into place (the journal half written) is finished by the next member
// to start, as the journal SQLite keeps beside the held file is the group's before
// anything is written into it.
TEST_F(AdminTest, AMembersRestoreKilledWhileItCopiesAFileIsFinishedByAnother)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    constexpr gid_t kGroup = 45000;
    constexpr uid_t kFirst = 45001, kSecond = 45002;
    // Large enough that its copy is seen under way.
    db->exec("CREATE TABLE r1.Nagy (Adat BLOB)");
    db->exec("INSERT INTO r1.Nagy VALUES (randomblob(6000000))");
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    close();
    BackupFolder(programPath, dbPath);
    const QString before = QDir(tmp.path()).filePath("elotte");
    CopyTree(dbPath, before);
    const QString journal = dbPath + "/Raktar_1/gabrolix.sqlite-journal";
    bool cut = false;
    for (int attempt = 0; attempt < 20 && !cut; ++attempt) {
        ASSERT_TRUE(QDir(dbPath).removeRecursively());
        CopyTree(before, dbPath);
        QDirIterator all(tmp.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        for (QString path = tmp.path(); !path.isEmpty(); path = all.hasNext() ? all.next() : QString()) {
            const bool folder = QFileInfo(path).isDir();
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, kGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), folder ? 0770 : 0660), 0);
        }
        const pid_t restorer = ::fork();
        ASSERT_GE(restorer, 0);
        if (restorer == 0) {
            const gid_t groups[] = {kGroup};
            if (::setgroups(1, groups) != 0 || ::setgid(kFirst) != 0 || ::setuid(kFirst) != 0)
                _exit(90);
            ::umask(007);
            try {
                RestoreArchive(request(Scope::Database, 1, archive));
            } catch (...) {
            }
            _exit(0);
        }
        // Killed once the journal holds much of what the copy overwrites.
        int status = 0;
        while (::waitpid(restorer, &status, WNOHANG) == 0) {
            struct stat st {};
            if (::lstat(QFile::encodeName(journal).constData(), &st) == 0 && st.st_size > (1 << 20)) {
                ::kill(restorer, SIGKILL);
                ASSERT_EQ(::waitpid(restorer, &status, 0), restorer);
                cut = true;
                break;
            }
        }
    }
    ASSERT_TRUE(cut) << "the copy was never seen under way";
    ASSERT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    const QString said = QDir(tmp.path()).filePath("valasz.txt");
    EXPECT_EQ(AsUser(
                  kSecond,
                  [&] {
                      const Recovery r = RecoverRestore(dbPath, 1000);
                      return Say(said, r.detail) + int(r.outcome);
                  },
                  007, {kGroup}),
              int(RecoveryOutcome::Finished))
        << ReadIfThere(said).toStdString();
    EXPECT_EQ(Leftovers(dbPath), QStringList());
    open();
    EXPECT_EQ(tables(), restored);
}

// A restore refused because it cannot write its safety copy in the program folder says
// why, and so does a backup that cannot stage its copies there.
TEST_F(AdminTest, ARestoreRefusedForTheProgramFolderSaysWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    close();
    ShareWithEveryone(tmp.path());
    const QString backupFolder = programPath + "/Backup";
    const struct {
        const char* what;
        QString readOnly;  // made so before the restore; with no Backup folder: the program folder
    } cases[] = {
        {"no Backup folder, a program folder it may not write", programPath},
        {"a Backup folder it may not write", backupFolder},
    };
    QTemporaryDir answers;  // beside the installation, whose files stay as they were
    ASSERT_EQ(::chmod(QFile::encodeName(answers.path()).constData(), 0777), 0);
    const QString said = QDir(answers.path()).filePath("valasz.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(backupFolder).removeRecursively();
        if (c.readOnly == backupFolder) {
            ASSERT_TRUE(QDir().mkpath(backupFolder));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(c.readOnly).constData(), 0555), 0);
        const auto before = files();
        EXPECT_EQ(AsUser(40001,
                         [&] {
                             try {
                                 RestoreArchive(request(Scope::Database, 1, archive));
                             } catch (const RestoreError& e) {
                                 return Say(said, e.message()) + (e.kind() == RestoreError::Kind::SafetyCopy ? 0 : 2);
                             }
                             return 1;
                         }),
                  0);
        const QString text = QString::fromUtf8(ReadIfThere(said));
        EXPECT_TRUE(text.contains("nincs hozzá jogosultság")) << text.toStdString();
        EXPECT_TRUE(text.contains(backupFolder)) << text.toStdString();
        EXPECT_TRUE(files() == before);
        // A backup that cannot stage its copies there says so too.
        EXPECT_EQ(AsUser(40001,
                         [&] {
                             try {
                                 MakeBackup({dbPath, Scope::StoreRoom, 1}, QDir(answers.path()).filePath("r.zip"),
                                            BackupFolder(programPath, dbPath));
                             } catch (const BackupError& e) {
                                 return Say(said, e.message());
                             }
                             return 1;
                         }),
                  0);
        const QString backupText = QString::fromUtf8(ReadIfThere(said));
        EXPECT_TRUE(backupText.contains("nincs hozzá jogosultság") && backupText.contains(backupFolder))
            << backupText.toStdString();
        ::chmod(QFile::encodeName(c.readOnly).constData(), 0777);
    }
}

// A backup killed while it writes its archive (or a restore killed while it writes its
// safety copy) leaves a staging copy the size of the database and a temporary archive.
// The next backup, restore or start removes them, and what an older program left in the
// Backup folder; what another workstation's backup still under way holds stays.
TEST_F(AdminTest, WhatAKilledBackupLeftGoesWithTheNextBackupRestoreOrStart)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    close();
    const QString folder = BackupFolder(programPath, dbPath);
    const QString underWay = QDir(tmp.path()).filePath("folyamatban.zip");
    auto work = [&] {
        return QDir(folder).entryList({"mentes-*"}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    struct Killed {
        const char* what;
        QString archive;  // whose temporary archive it leaves
        std::function<void(const std::function<void()>& progress)> run;
        int work;  // lock files and staging folders it leaves
    };
    const std::vector<Killed> killed = {
        {"a backup killed while it writes its archive", QDir(tmp.path()).filePath("megszakadt.zip"),
         [&](const std::function<void()>& progress) {
             MakeBackup({dbPath, Scope::Database, 0}, QDir(tmp.path()).filePath("megszakadt.zip"), folder, progress);
         },
         2},
        {"a restore killed while it writes its safety copy", SafetyCopyPath(programPath),
         [&](const std::function<void()>& progress) {
             RestoreRequest req = request(Scope::Database, 1, archive);
             req.progress = progress;
             RestoreArchive(req);
         },
         1},
    };
    struct Next {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Next> nexts = {
        {"the next backup",
         [&] { MakeBackup({dbPath, Scope::StoreRoom, 2}, QDir(tmp.path()).filePath("kovetkezo.zip"), folder); }},
        {"the next restore",
         [&] { EXPECT_EQ(RestoreArchive(request(Scope::Database, 1, archive)).outcome, RestoreOutcome::Restored); }},
        {"the next start", [&] { RemoveDeadBackups(folder); }},
    };
    for (const Killed& k : killed) {
        for (const Next& next : nexts) {
            SCOPED_TRACE(std::string(k.what) + ", " + next.what);
            // Another workstation's backup, in the middle of writing its archive all the while.
            Workstation running([&](Workstation& self) {
                bool told = false;
                MakeBackup({dbPath, Scope::Database, 0}, underWay, folder, [&] {
                    if (!told && !Temps(underWay).isEmpty()) {
                        told = true;
                        self.ready();
                        self.waitForStop();
                    }
                });
                return TestZip(underWay).ok() ? 0 : 3;
            });
            ASSERT_TRUE(running.awaitReady());
            const QStringList runningWork = work();
            ASSERT_EQ(runningWork.size(), 2);  // its lock file and its staging folder

            Workstation cut([&](Workstation&) {
                k.run([&] {
                    if (!Temps(k.archive).isEmpty())
                        ::kill(::getpid(), SIGKILL);
                });
                return 0;
            });
            ASSERT_EQ(cut.finish(), -1);
            ASSERT_EQ(Temps(k.archive).size(), 1);
            ASSERT_EQ(work().size(), 2 + k.work) << work().join(' ').toStdString();
            // An older program's staging folder, with no lock file.
            ASSERT_TRUE(QDir().mkpath(folder + "/mentes-Regi01/Raktar_1"));
            ASSERT_TRUE(QFile::copy(dbPath + "/Raktar_1/gabrolix.sqlite", folder + "/mentes-Regi01/Raktar_1/gabrolix.sqlite"));

            next.run();
            EXPECT_TRUE(Temps(k.archive).isEmpty());
            EXPECT_EQ(Temps(underWay).size(), 1);
            EXPECT_EQ(work(), runningWork);
            EXPECT_EQ(running.finish(), 0);
            EXPECT_EQ(work(), QStringList());
            EXPECT_TRUE(Temps(underWay).isEmpty());
            RecoverRestore(dbPath, 1000);  // the cut restore's staging beside the database
            EXPECT_EQ(Leftovers(dbPath), QStringList());
        }
    }
}

namespace {

// The test's folder on a file system of its own, whose free room a test sets.
class SmallDiskTest : public AdminTest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "skipped: mounting a file system needs root";
        if (::mount("tmpfs", QFile::encodeName(tmp.path()).constData(), "tmpfs", 0, "size=64m,mode=0777") != 0) {
            // Root in a container without the right to mount.
            ASSERT_TRUE(errno == EPERM || errno == EACCES) << std::strerror(errno);
            GTEST_SKIP() << "skipped: mounting a file system is not allowed here";
        }
        m_mounted = true;
        AdminTest::SetUp();
    }
    void TearDown() override
    {
        close();
        for (const QString& path : m_more)
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
        if (m_mounted)
            ::umount2(QFile::encodeName(tmp.path()).constData(), MNT_DETACH);
    }
    // Leaves `bytes` free on the file system at `path` (its size made what is used and that).
    static void Leave(const QString& path, qint64 bytes)
    {
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(QFile::encodeName(path).constData(), &fs), 0);
        const qint64 used = qint64(fs.f_blocks - fs.f_bfree) * qint64(fs.f_frsize);
        const qint64 size = (used + bytes + 4095) / 4096 * 4096;
        const QByteArray options = "size=" + QByteArray::number(size);
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_REMOUNT, options.constData()), 0)
            << size;
    }
    void leave(qint64 bytes) { Leave(tmp.path(), bytes); }
    // Another small file system below the test's folder, as a pen drive's.
    QString mountSmall(const char* name, qint64 bytes)
    {
        const QString path = QDir(tmp.path()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        EXPECT_EQ(::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()), 0);
        m_more << path;
        return path;
    }

private:
    bool m_mounted = false;
    QStringList m_more;
};

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;

}  // namespace

// Whatever room is left, a restore either goes through whole or is refused before it
// changes anything, saying how much it needs: it asks for the staged copies, the saved
// state and its safety copy, the journals and the growth of the files, not only for the
// archive's bytes. A restore cut off and then met by a full disk at the next start is
// left for a start with room, which is told that the disk is full and how much it needs.
TEST_F(SmallDiskTest, ARestoreAsksForAllTheRoomItNeedsBeforeItChangesAnything)
{
    db->createStoreRoom(3);
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    const QString room = backup(Scope::StoreRoom, 1, "raktar1.zip");
    close();
    ASSERT_TRUE(QDir(dbPath + "/Raktar_3").removeRecursively());
    open();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    ASSERT_TRUE(post(1, Issue("24000060", QDate(2024, 9, 1), "0001", 1)).posted);
    close();
    QTemporaryDir keep;  // the state before, off the small disk
    CopyTree(dbPath, keep.path());
    auto reset = [&] {
        leave(48 * kMiB);
        ASSERT_TRUE(QDir(dbPath).removeRecursively());
        CopyTree(keep.path(), dbPath);
        QDir(programPath + "/Backup").removeRecursively();
    };
    std::map<QString, QStringList> wholeRestored;
    for (const auto& [scope, archive] : {std::pair{Scope::Database, whole}, std::pair{Scope::StoreRoom, room}}) {
        SCOPED_TRACE(scope == Scope::Database ? "whole database" : "store room");
        reset();
        ASSERT_EQ(RestoreArchive(request(scope, 1, archive)).outcome, RestoreOutcome::Restored);
        open();
        const auto restored = tables();
        close();
        if (scope == Scope::Database)
            wholeRestored = restored;
        int refusals = 0, restores = 0;
        for (qint64 free = 512 * kKiB; free <= 8 * kMiB; free += 128 * kKiB) {
            SCOPED_TRACE(free);
            reset();
            leave(free);
            const auto before = files();
            try {
                const RestoreResult r = RestoreArchive(request(scope, 1, archive));
                EXPECT_EQ(r.outcome, RestoreOutcome::Restored) << r.detail.toStdString();
                ++restores;
                open();
                EXPECT_EQ(tables(), restored);
                close();
            } catch (const RestoreError& e) {
                EXPECT_EQ(e.kind(), RestoreError::Kind::Refused) << e.message().toStdString();
                EXPECT_TRUE(e.message().startsWith("Nincs elég szabad hely a visszatöltéshez")
                            && e.message().contains("MB kell"))
                    << e.message().toStdString();
                EXPECT_TRUE(files() == before);
                ++refusals;
            }
            EXPECT_EQ(Leftovers(dbPath), QStringList());
        }
        EXPECT_GT(refusals, 0);
        EXPECT_GT(restores, 0);
    }

    // Cut off half-way, then a full disk at the next start.
    reset();
    cutAfterTheRootsFile(whole);
    const QByteArray record = ReadIfThere(dbPath + "/visszatoltes.naplo");
    ASSERT_FALSE(record.isEmpty());
    leave(32 * kKiB);
    const Recovery full = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(full.outcome, RecoveryOutcome::Blocked) << full.detail.toStdString();
    EXPECT_TRUE(full.detail.startsWith("Megtelt a lemez") && full.detail.contains("MB szabad hely kell"))
        << full.detail.toStdString();
    EXPECT_EQ(ReadIfThere(dbPath + "/visszatoltes.naplo"), record);
    leave(48 * kMiB);
    EXPECT_EQ(RecoverRestore(dbPath, 1000).outcome, RecoveryOutcome::Finished);
    open();
    EXPECT_EQ(tables(), wholeRestored);
}

// A backup that meets a full disk names what to free, in Hungarian: the disk of the
// Backup folder where its staging copy (gone with the failure) could not be written, the
// archive where the pen drive is full; and it leaves neither behind.
TEST_F(SmallDiskTest, ABackupOnAFullDiskNamesWhatToFree)
{
    close();
    const QString folder = BackupFolder(programPath, dbPath);
    const QString pen = mountSmall("pendrive", 16 * kKiB);
    const struct {
        const char* what;
        QString archive;
        qint64 free;  // left on the test's own disk
        QString named;
    } cases[] = {
        {"the staging copy", QDir(tmp.path()).filePath("mentes.zip"), 300 * kKiB, "\r" + tmp.path()},
        {"the archive", pen + "/mentes.zip", 48 * kMiB, pen + "/mentes.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        leave(c.free);
        try {
            MakeBackup({dbPath, Scope::Database, 0}, c.archive, folder);
            ADD_FAILURE() << "backed up";
        } catch (const BackupError& e) {
            EXPECT_TRUE(e.message().contains(c.named)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("egtelt a lemez")) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(dbPath + "/")) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("mentes-")) << "a staged name, gone: " << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("disk is full")) << e.message().toStdString();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(QDir(QFileInfo(c.archive).path()).entryList({"mentes.zip*"}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
}

#if defined(__x86_64__)
namespace {

// The workstation whose read ReadWhileOpenedAnew begins, once armed.
OtherWorkstation* g_reader = nullptr;
bool g_armed = false;

// Another workstation begins a read of store room 1 the moment the restore, having let
// the replaced file go, opens it anew (SQLite's open of it through the gate: read-write,
// through no link, without waiting).
void ReadWhileOpenedAnew(int, siginfo_t*, void* context)
{
    auto* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const char* path = reinterpret_cast<const char*>(regs[REG_RSI]);
    static const char kLive[] = "/Raktar_1/gabrolix.sqlite";
    const size_t n = std::strlen(path);
    if (g_armed && n >= sizeof kLive - 1 && std::strcmp(path + n - (sizeof kLive - 1), kLive) == 0) {
        g_armed = false;
        g_reader->send('r');
        g_reader->receive();  // its read has begun
    }
    // Its description one zeroed word longer, which the system takes alike, keeps the call
    // from being trapped again.
    struct {
        open_how how;
        __u64 more;
    } wider {};
    std::memcpy(&wider.how, reinterpret_cast<const void*>(regs[REG_RDX]), sizeof(open_how));
    const long fd = ::syscall(SYS_openat2, regs[REG_RDI], path, &wider, sizeof wider);
    regs[REG_RAX] = fd >= 0 ? fd : -errno;
}

}  // namespace

// Another workstation's read of store room 1, begun while the restore opens the file it has
// just replaced anew and lasting well beyond the restore's lock wait: the restore waits for
// it as every lock wait does (the progress box is told), and is done.
TEST_F(AdminTest, AnotherWorkstationsReadWhileAReplacedFileIsOpenedAnewIsWaitedFor)
{
    const QString archive = backup(Scope::StoreRoom, 1, "raktar1.zip");
    const auto restored = tables();
    ASSERT_TRUE(post(1, Issue("24000070", QDate(2024, 9, 1), "0001", 1)).posted);
    close();
    const QByteArray live = QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite");
    OtherWorkstation reader([&](OtherWorkstation& self) { return HoldARead(self, live); });
    const QString said = QDir(tmp.path()).filePath("valasz.txt");
    Workstation restorer([&](Workstation& self) {
        ::alarm(60);
        RestoreRequest req = request(Scope::StoreRoom, 1, archive);
        bool waitedLong = false, waitOver = false;
        gabrolix::db::Database::setLockWaitHook([&](int waitedMs) {
            if (waitedMs >= 4 * req.lockTimeoutMs && !waitedLong) {
                waitedLong = true;
                self.ready();  // the read may end now
            }
            waitOver = waitedMs < 0;
        });
        g_reader = &reader;
        // SQLite's opens look at the name first (openat2), as nothing else here does.
        if (!TrapSystemCall(SYS_openat2, 3, sizeof(open_how), ReadWhileOpenedAnew))
            return 90;
        req.afterReplace = [](const QString& rel) { g_armed = rel == "Raktar_1/gabrolix.sqlite"; };
        const RestoreResult r = RestoreArchive(req);
        if (r.outcome != RestoreOutcome::Restored)
            return Say(said, r.detail) + 2;
        return waitedLong && waitOver ? 0 : 5;
    });
    const bool waited = restorer.awaitReady();
    reader.send('e');
    EXPECT_TRUE(waited);
    EXPECT_EQ(restorer.finish(), 0) << ReadIfThere(said).toStdString();
    EXPECT_EQ(reader.wait(), 0);
    EXPECT_EQ(Leftovers(dbPath), QStringList());
    open();
    EXPECT_EQ(tables(), restored);
}

// A read of a file the restore has replaced that does not end (a suspended laptop's grid, a
// file server's client that died holding its lock): the wait names the reader's process and
// user, and stopped there the restore leaves its record, as a kill would. A start while the
// reader still holds the file waits for it, as does one stopped where it meets another read
// at the same point; the start after them finishes the restore.
TEST_F(AdminTest, ARestoreStoppedAtAReadThatDoesNotEndIsFinishedByTheNextStart)
{
    const QString archive = backup(Scope::StoreRoom, 1, "raktar1.zip");
    const auto restored = tables();
    ASSERT_TRUE(post(1, Issue("24000070", QDate(2024, 9, 1), "0001", 1)).posted);
    close();
    const QString file = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QByteArray live = QFile::encodeName(file);
    OtherWorkstation reader([&](OtherWorkstation& self) { return HoldARead(self, live); });
    const QString said = QDir(tmp.path()).filePath("varakozas.txt");
    Workstation restorer([&](Workstation&) {
        ::alarm(60);
        RestoreRequest req = request(Scope::StoreRoom, 1, archive);
        QString waiting;
        gabrolix::db::Database::setLockWaitHook([&](int waitedMs) {
            if (waitedMs >= 0 && waiting.isEmpty()) {
                waiting = gabrolix::db::EndlessWaitText();
                gabrolix::db::StopLockWait();
            }
        });
        g_reader = &reader;
        if (!TrapSystemCall(SYS_openat2, 3, sizeof(open_how), ReadWhileOpenedAnew))
            return 90;
        req.afterReplace = [](const QString& rel) { g_armed = rel == "Raktar_1/gabrolix.sqlite"; };
        const RestoreResult r = RestoreArchive(req);
        return Say(said, waiting) + (r.outcome == RestoreOutcome::Stopped ? 0 : 5);
    });
    EXPECT_EQ(restorer.finish(), 0);
    const QString waiting = QString::fromUtf8(ReadIfThere(said));
    EXPECT_TRUE(waiting.contains(QDir::toNativeSeparators(file))) << waiting.toStdString();
    EXPECT_TRUE(waiting.contains(QString("A fájlt a(z) %1 azonosítójú folyamat zárolja").arg(reader.pid())))
        << waiting.toStdString();
    EXPECT_TRUE(waiting.contains("felhasználó: " + gabrolix::db::OwnerName(::getuid()))) << waiting.toStdString();
    EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));

    EXPECT_EQ(RecoverRestore(dbPath, 0).outcome, RecoveryOutcome::Busy);
    EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    reader.send('e');
    EXPECT_EQ(reader.wait(), 0);

    OtherWorkstation again([&](OtherWorkstation& self) { return HoldARead(self, live); });
    Workstation start([&](Workstation&) {
        ::alarm(60);
        bool stopped = false;
        gabrolix::db::Database::setLockWaitHook([&](int waitedMs) {
            if (waitedMs >= 0 && !stopped) {
                stopped = true;
                gabrolix::db::StopLockWait();
            }
        });
        g_reader = &again;
        if (!TrapSystemCall(SYS_openat2, 3, sizeof(open_how), ReadWhileOpenedAnew))
            return 90;
        RestoreRequest hooks;
        hooks.afterReplace = [](const QString& rel) { g_armed = rel == "Raktar_1/gabrolix.sqlite"; };
        return RecoverRestore(dbPath, 0, &hooks).outcome == RecoveryOutcome::Busy && stopped ? 0 : 5;
    });
    EXPECT_EQ(start.finish(), 0);
    EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    again.send('e');
    EXPECT_EQ(again.wait(), 0);
    const Recovery next = RecoverRestore(dbPath);
    EXPECT_EQ(next.outcome, RecoveryOutcome::Finished) << next.detail.toStdString();
    EXPECT_EQ(Leftovers(dbPath), QStringList());
    open();
    EXPECT_EQ(tables(), restored);
}

namespace {

// The other user's file PlantAtChown gives the name of a file being given an owner.
char g_othersFile[4096];

// Whoever may write the database folder puts a second name of another user's file where
// the restore gives a database file or its journal the database file's owner by name,
// the moment before it does.
void PlantAtChown(int, siginfo_t*, void* context)
{
    auto* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const int dir = int(regs[REG_RDI]);
    const char* name = reinterpret_cast<const char*>(regs[REG_RSI]);
    if (std::strstr(name, "gabrolix.sqlite") && ::unlinkat(dir, name, 0) == 0)
        ::linkat(AT_FDCWD, g_othersFile, dir, name, 0);
    // AT_EMPTY_PATH, which a name makes no difference to, keeps the call from being trapped again.
    const long done = ::syscall(SYS_fchownat, dir, name, regs[REG_RDX], regs[REG_R10], regs[REG_R8] | AT_EMPTY_PATH);
    regs[REG_RAX] = done == 0 ? 0 : -errno;
}

}  // namespace

// A restore run as root into a database of another owner: the store room the archive
// brings and each replaced file's journal are that owner's, with the database file's
// mode, before anything is written into them; and a second name of another user's file
// put where one of them is being made is never given to anyone.
TEST_F(AdminTest, ARestoreAsRootGivesNoFileOfAnotherUserAway)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: giving files owners needs root";
    constexpr uid_t kOwner = 40011, kOther = 40012;
    db->createStoreRoom(3);
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    close();
    ASSERT_TRUE(QDir(dbPath + "/Raktar_3").removeRecursively());
    QDirIterator all(dbPath, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QByteArray path = QFile::encodeName(all.next());
        ASSERT_EQ(::lchown(path.constData(), kOwner, kOwner), 0);
        if (path.endsWith("gabrolix.sqlite"))
            ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    }
    const QString others = QDir(tmp.path()).filePath("titok.txt");
    {
        QFile f(others);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("titok");
    }
    ASSERT_EQ(::chown(QFile::encodeName(others).constData(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(others).constData(), 0600), 0);
    std::snprintf(g_othersFile, sizeof g_othersFile, "%s", QFile::encodeName(others).constData());
    const QString said = QDir(tmp.path()).filePath("valasz.txt");
    Workstation restorer([&](Workstation&) {
        if (!TrapSystemCall(SYS_fchownat, 4, AT_SYMLINK_NOFOLLOW, PlantAtChown))
            return 90;
        RestoreRequest req = request(Scope::Database, 1, archive);
        QStringList notTheOwners;
        // What SQLite is about to write the copy into, and its journal.
        req.afterReplace = [&](const QString& rel) {
            for (const QString& name : {rel, QString(rel + "-journal")}) {
                struct stat st {};
                const QString path = QDir(dbPath).filePath(name);
                if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != kOwner
                    || st.st_gid != kOwner || (st.st_mode & 07777) != 0640)
                    notTheOwners << name;
            }
        };
        const RestoreResult r = RestoreArchive(req);
        if (r.outcome != RestoreOutcome::Restored)
            return Say(said, r.detail) + 2;
        return Say(said, notTheOwners.join(u' '));
    });
    EXPECT_EQ(restorer.finish(), 0) << ReadIfThere(said).toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadIfThere(said)), QString());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(others).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_EQ(st.st_nlink, 1u);
    open();
    EXPECT_EQ(tables(), restored);
}
#endif
