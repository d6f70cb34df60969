// Where the system has no openat2 (a kernel before 5.6) or a sandbox's filter refuses
// it, the gate walks each path one name at a time following no link: the link tests hold
// there as well. Each run is a fresh process of this binary under such a filter, as a
// workstation starts on that system: its gate is installed after the filter.
#include "AdminFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <string>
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

// This binary started afresh on `tests`, every openat2 in it failing with `error`, its
// output going to `log`.
pid_t StartWithoutOpenat2(int error, const char* tests, const QString& log)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
            _exit(76);
        if (!RefuseSystemCall(SYS_openat2, error))
            _exit(77);
        ::alarm(280);  // a guard only: the tests take seconds
        const std::string filter = std::string("--gtest_filter=") + tests;
        ::execl("/proc/self/exe", "test_admin", filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
        _exit(78);
    }
    return pid;
}

}  // namespace

TEST(NoOpenat2, TheLinkTestsHoldWhereOpenat2IsMissingOrRefused)
{
    const QTemporaryDir logs;
    const struct {
        int error;
        const char* what;
    } systems[] = {{ENOSYS, "openat2 missing (ENOSYS)"}, {EPERM, "openat2 refused by a filter (EPERM)"}};
    pid_t runs[std::size(systems)];
    for (size_t i = 0; i < std::size(systems); ++i)  // both at once
        runs[i] = StartWithoutOpenat2(systems[i].error, kLinkTests, logs.filePath(QString::number(i)));
    int status[std::size(systems)];
    for (size_t i = 0; i < std::size(systems); ++i)
        if (runs[i] < 0 || ::waitpid(runs[i], &status[i], 0) != runs[i])
            status[i] = -1;
    for (size_t i = 0; i < std::size(systems); ++i) {
        SCOPED_TRACE(systems[i].what);
        if (WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 77)
            GTEST_SKIP() << "the system lets this process set no filter";
        QFile log(logs.filePath(QString::number(i)));
        const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        EXPECT_TRUE(WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 0 && said.contains(kRan)) << said.toStdString();
    }
}
