// What the program makes beside the database and in the Backup folder appears under
// its name only with the database file's access, whoever made it under whatever umask
// and wherever a kill cut the making off; what it did not make keeps its own.
#include "AdminFixture.h"

#include "admin/backup/BackupWork.h"
#include "admin/backup/OwnFiles.h"
#include "db/DbError.h"

#include <QDirIterator>
#include <QFile>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

using namespace admintest;
using namespace gabrolix::admin;

namespace {

// From here on this process is killed at its first call of the system call `nr`
// whose second argument is `arg` (any, when -1): a kill at one exact step.
bool KilledAt(long nr, long arg)
{
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    if (arg < 0) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(nr), 0, 1));
    } else {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(nr), 0, 3));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(arg), 0, 1));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

constexpr uid_t kKilled = 40011, kNext = 40012;

#if defined(__x86_64__)
// Whoever may write the Backup folder swaps a backup's staging folder for a link to
// `g_victim`'s folder the moment a store room's folder has been made in it.
char g_victim[4096];

void SwapAfterMkdir(int, siginfo_t*, void* context)
{
    auto* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const int dir = int(regs[REG_RDI]);
    const char* name = reinterpret_cast<const char*>(regs[REG_RSI]);
    const long made = ::syscall(SYS_mkdirat, dir, name, mode_t(regs[REG_RDX]) | 0001);  // not trapped again
    regs[REG_RAX] = made == 0 ? 0 : -errno;
    if (made != 0 || std::strncmp(name, "Raktar_1", 8) != 0)
        return;
    char link[64], folder[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    if (::readlink(link, folder, sizeof folder - 1) <= 0)
        return;
    const std::string moved = std::string(folder) + "-elvitt";
    if (::rename(folder, moved.c_str()) == 0 && ::symlink(g_victim, folder) != 0)
        ::rename(moved.c_str(), folder);
}

// Every mkdirat with mode 0700 from here on runs through SwapAfterMkdir.
bool SwapsAfterMkdir()
{
    return TrapSystemCall(SYS_mkdirat, 2, 0700, SwapAfterMkdir);
}
#endif

}  // namespace

// A backup's staging folder swapped for a link to another user's folder right after a
// folder was made in it: the folder the backup made is shared through its own
// descriptor, and the other user's folder keeps its mode and owner.
TEST_F(AdminTest, AStagingFolderSwappedForALinkSharesNothingElsewhere)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "skipped: the swap is made at a system call, on x86-64";
#else
    close();
    const QString victim = QDir(tmp.path()).filePath("masik");
    ASSERT_TRUE(QDir().mkpath(victim + "/Raktar_1"));
    ASSERT_EQ(::chmod(QFile::encodeName(victim + "/Raktar_1").constData(), 0700), 0);
    const uid_t owner = ::geteuid() == 0 ? 40013 : ::geteuid();
    ASSERT_EQ(::chown(QFile::encodeName(victim + "/Raktar_1").constData(), owner, owner), 0);
    std::snprintf(g_victim, sizeof g_victim, "%s", QFile::encodeName(victim).constData());
    const QString folder = BackupFolder(programPath, dbPath);
    Workstation backup([&](Workstation&) {
        if (!SwapsAfterMkdir())
            return 90;
        try {
            MakeBackup({dbPath, Scope::Database, 0}, QDir(tmp.path()).filePath("masik.zip"), folder);
        } catch (const BackupError&) {
        }
        return 0;
    });
    EXPECT_EQ(backup.finish(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(victim + "/Raktar_1").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, owner);
#endif
}

// A Backup folder an administrator made for the program, 0700 and owned by someone
// else: the backup and the error report's archive use it as it is. Only what the
// program makes gets the database file's access.
TEST_F(AdminTest, ABackupFolderTheProgramDidNotMakeKeepsItsOwnAccess)
{
    close();
    const QString folder = programPath + "/Backup";
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    const uid_t owner = ::geteuid() == 0 ? 40010 : ::geteuid();
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), owner, owner), 0);
    MakeBackup({dbPath, Scope::Database, 0}, QDir(tmp.path()).filePath("teljes.zip"), BackupFolder(programPath, dbPath));
    EXPECT_FALSE(ZipActiveRaktar(programPath, dbPath, 1).isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, owner);
}

// A user's backup or restore killed under umask 077 at a step of making something of
// the program's (right after the Backup folder, a lock file or a work folder is made,
// or as it is renamed into place): the next user's backup or restore goes through,
// and afterwards nothing of the killed user's is left but what has the database
// file's access: no folder or lock file only the killed user may use, no temporary.
TEST_F(AdminTest, AKillWhileSomethingIsMadeLeavesNothingOnlyItsMakerMayUse)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    close();
    const QString backupFolder = programPath + "/Backup";
    auto doBackup = [&] {
        MakeBackup({dbPath, Scope::Database, 0}, QDir(tmp.path()).filePath("masik.zip"), BackupFolder(programPath, dbPath));
        return 0;
    };
    auto doRestore = [&] {
        try {
            return RestoreArchive(request(Scope::Database, 1, archive)).outcome == RestoreOutcome::Restored ? 0 : 2;
        } catch (const RestoreError& e) {
            fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 3;
        }
    };
    const struct {
        const char* name;
        bool restore;
        bool withBackupFolder;  // there already, shared
        bool withLockFile;      // the restore's, there already, shared
        long call, arg;         // the kill
    } cases[] = {
        {"backup, the Backup folder made", false, false, false, SYS_fchmod, 0777},
        {"backup, the Backup folder renamed into place", false, false, false, SYS_renameat2, -1},
        {"backup, its lock file made", false, true, false, SYS_fchmod, 0666},
        {"backup, its lock file renamed into place", false, true, false, SYS_renameat2, -1},
        {"backup, its staging folder made", false, true, false, SYS_fchmod, 0777},
        {"restore, its lock file made", true, true, false, SYS_fchmod, 0666},
        {"restore, its lock file renamed into place", true, true, false, SYS_renameat2, -1},
        {"restore, its staging folder made", true, true, true, SYS_fchmod, 0777},
        {"restore, its staging folder renamed into place", true, true, true, SYS_renameat2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(backupFolder).removeRecursively());
        QFile::remove(dbPath + "/" + kLockFile);
        if (c.withBackupFolder) {
            ASSERT_TRUE(QDir().mkdir(backupFolder));
        }
        if (c.withLockFile) {
            QFile lock(dbPath + "/" + kLockFile);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        ShareWithEveryone(tmp.path());
        AsUser(kKilled, [&] { return KilledAt(c.call, c.arg) ? (c.restore ? doRestore() : doBackup()) : 90; }, 077);
        EXPECT_EQ(AsUser(kNext, c.restore ? std::function<int()>(doRestore) : doBackup, 077), 0);
        QStringList left;
        QDirIterator it(tmp.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            const bool shared = (st.st_mode & 07777) == (S_ISDIR(st.st_mode) ? 0777u : 0666u);
            if (st.st_uid == kKilled && (!shared || path.contains(".uj-")))
                left << QStringLiteral("%1 %2").arg(QDir(tmp.path()).relativeFilePath(path)).arg(st.st_mode & 07777, 0, 8);
        }
        EXPECT_EQ(left, QStringList());
    }
}

// A database file the restore makes for SQLite to write (a store room the archive brings,
// a journal) is made empty with the database file's access, whatever its folder is
// called; a link where it is to stand is not followed, and what stands there already is
// left as it is.
TEST(MakeEmptyFileTest, ANewFileTakesTheAccessOfTheDatabaseFileAndNothingThereIsFollowed)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.filePath("Konyha #1 ?100% é");
    ASSERT_TRUE(QDir().mkpath(root + "/Raktar_3"));
    const QString ref = root + "/gabrolix.sqlite";
    ASSERT_TRUE(QFile(ref).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(ref).constData(), 0660), 0);
    const mode_t mask = ::umask(077);
    const bool made = MakeEmptyFileBelow(root, "Raktar_3/gabrolix.sqlite", AccessOf(root));
    ::umask(mask);
    EXPECT_TRUE(made);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(root + "/Raktar_3/gabrolix.sqlite").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(QDir(root + "/Raktar_3").entryList(QDir::Files | QDir::Hidden), QStringList{"gabrolix.sqlite"});

    const QString victim = tmp.filePath("victim.db");
    ASSERT_TRUE(QFile::link(victim, root + "/Raktar_3/gabrolix.sqlite-journal"));
    EXPECT_FALSE(MakeEmptyFileBelow(root, "Raktar_3/gabrolix.sqlite-journal", AccessOf(root)));
    EXPECT_FALSE(QFile::exists(victim));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("elsewhere")));
    ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere"), root + "/Raktar_4"));
    EXPECT_THROW(MakeEmptyFileBelow(root, "Raktar_4/gabrolix.sqlite", AccessOf(root)), gabrolix::db::DbError);
    EXPECT_EQ(QDir(tmp.filePath("elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}
