// The two-process helper itself: a test that fails while the other workstation
// waits for a byte ends at once, and a side that stops answering fails the test
// instead of holding the suite up until CI's limit.
#include "../TwoProcesses.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <unistd.h>

using gabrolix::testing::Answered;
using gabrolix::testing::EndChild;
using gabrolix::testing::OtherWorkstation;

namespace {

// The other side waits for a byte, then for ever.
int WaitsForEver(OtherWorkstation& me)
{
    me.receive();
    for (;;)
        ::pause();
}

}  // namespace

TEST(TwoProcessesTest, ATestThatFailsBeforeItSendsTheByteEndsAtOnce)
{
    // The failing test runs in a process of its own, so that its failure is not this one's.
    const pid_t failing = ::fork();
    if (failing == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        {
            OtherWorkstation other(WaitsForEver);
            ADD_FAILURE() << "the assertion before the send";
        }
        _exit(7);
    }
    // Far less than the helper's own cap: a destructor that waits for the child hangs here.
    EXPECT_EQ(EndChild(failing, true, 20000), 7);
}

TEST(TwoProcessesTest, ASideThatSendsNothingFailsTheWaitNamingIt)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(Answered(fds[0], "send its byte", 50)), "did not send its byte");
    ::close(fds[1]);
    EXPECT_TRUE(Answered(fds[0], "end"));  // a closed end is an answer: the read gives 0
    ::close(fds[0]);
}
