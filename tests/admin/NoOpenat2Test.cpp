// Where the system has no openat2 (a kernel before 5.6) or a sandbox's filter refuses
// it, the gate walks each path one name at a time following no link: the link tests hold
// there as well, and where /proc is not mounted either (the gate then opens again by its
// name what it looked at). Each run is a fresh process of this binary made such a system
// before it starts, as a workstation starts there: its gate is installed after that.
#include "AdminFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace admintest;

namespace {

constexpr const char* kLinkTests = "LinkTest.APostingGoesThroughNoLinkAtADatabaseFileOrAStoreRoomsFolder:"
                                   "LinkTest.AFolderOfTheWorkSwappedForALinkIsNotFollowed:"
                                   "JournalNameTest.AFolderSwappedForALinkAsTheJournalIsOpenedIsNotFollowed:"
                                   "JournalNameTest.AStoreRoomsFolderSwappedForALinkIsFollowedByNoOpen";
constexpr const char* kRan = "4 tests from 2 test suites ran";

struct System {
    const char* what;
    int error;     // what openat2 fails with
    bool hideProc;  // /proc not mounted
};

// In this process and what it runs: an empty folder where /proc was.
bool HideProc()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && ::mount("tmpfs", "/proc", "tmpfs", 0, "size=4k,mode=555") == 0;
}

// This binary started afresh on `tests` as `system`, its output going to `log`.
pid_t StartOn(const System& system, const char* tests, const QString& log)
{
    char self[PATH_MAX];  // named while /proc is there
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = '\0';
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
            _exit(76);
        if ((system.hideProc && !HideProc()) || !RefuseSystemCall(SYS_openat2, system.error))
            _exit(77);
        ::alarm(280);  // a guard only: the tests take seconds
        const std::string filter = std::string("--gtest_filter=") + tests;
        ::execl(self, "test_admin", filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
        _exit(78);
    }
    return pid;
}

}  // namespace

TEST(NoOpenat2, TheLinkTestsHoldWhereOpenat2IsMissingOrRefused)
{
    const QTemporaryDir logs;
    const System systems[] = {
        {"openat2 missing (ENOSYS)", ENOSYS, false},
        {"openat2 refused by a filter (EPERM)", EPERM, false},
        {"openat2 missing and /proc not mounted", ENOSYS, true},
    };
    pid_t runs[std::size(systems)];
    for (size_t i = 0; i < std::size(systems); ++i)  // all at once
        runs[i] = StartOn(systems[i], kLinkTests, logs.filePath(QString::number(i)));
    int status[std::size(systems)];
    for (size_t i = 0; i < std::size(systems); ++i)
        if (runs[i] < 0 || ::waitpid(runs[i], &status[i], 0) != runs[i])
            status[i] = -1;
    size_t made = 0;
    for (size_t i = 0; i < std::size(systems); ++i) {
        SCOPED_TRACE(systems[i].what);
        if (WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 77)
            continue;  // the system does not let this process make it
        ++made;
        QFile log(logs.filePath(QString::number(i)));
        const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        EXPECT_TRUE(WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 0 && said.contains(kRan)) << said.toStdString();
    }
    if (made == 0)
        GTEST_SKIP() << "the system lets this process set no filter";
}
