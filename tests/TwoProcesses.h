#pragma once
// A second workstation as a real process. The child runs its part and the two
// sides tell each other where they stand one byte at a time over two pipes, so
// a test orders the two by what happened, never by the clock.
//
// Open no database before the fork: SQLite's lock bookkeeping must not be
// shared by the two processes. Each side opens its own connection.
//
// A test that fails, or a side that stops answering, must not hold the suite up
// until CI's limit: a failed test's child is killed at once, and every wait for
// the other side has a cap far beyond what a case takes (only a guard).

#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <utility>
#include <unistd.h>

namespace gabrolix::testing {

inline constexpr int kOtherSideCapMs = 120000;

// Whether `fd` has something to read (or its other end closed) within the cap; a
// failure of the running test, naming `what`, when it has not.
inline bool Answered(int fd, const char* what, int capMs = kOtherSideCapMs)
{
    pollfd p {fd, POLLIN, 0};
    int n;
    while ((n = ::poll(&p, 1, capMs)) < 0 && errno == EINTR) {
    }
    if (n > 0)
        return true;
    ADD_FAILURE() << "the other workstation did not " << what << " within " << capMs / 1000 << " s";
    return false;
}

// Ends the child `pid` and reaps it: at once when the running test has failed already
// (the byte it waits for may never come); otherwise it is waited for up to the cap
// (its pipes already closed, so a read of it ends), then killed as a failure. Its
// exit status, -1 when it did not end normally.
inline int EndChild(pid_t pid, bool waitForIt, int capMs = kOtherSideCapMs)
{
    if (pid <= 0)
        return -1;
    if (::testing::Test::HasFailure())
        waitForIt = false;
    int status = 0;
    pid_t got = 0;
    timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (waitForIt && (got = ::waitpid(pid, &status, WNOHANG)) == 0) {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 > capMs) {
            ADD_FAILURE() << "the other workstation did not end within " << capMs / 1000 << " s";
            break;
        }
        const timespec step {0, 2000000};
        ::nanosleep(&step, nullptr);
    }
    if (got != pid) {
        ::kill(pid, SIGKILL);
        while ((got = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class OtherWorkstation {
public:
    // Forks; the child runs `part` and ends with its result as exit status
    // (an exception ends it with 100).
    explicit OtherWorkstation(const std::function<int(OtherWorkstation&)>& part)
    {
        int toChild[2], toParent[2];
        if (pipe(toChild) != 0 || pipe(toParent) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            m_child = true;
            ::close(toChild[1]);
            ::close(toParent[0]);
            m_in = toChild[0];
            m_out = toParent[1];
            int rc = 100;
            try {
                rc = part(*this);
            } catch (...) {
            }
            _exit(rc);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_in = toParent[0];
        m_out = toChild[1];
    }
    // The pipes go first: a child waiting for a byte that never came reads their end.
    ~OtherWorkstation()
    {
        closePipes();
        if (m_pid > 0 && !m_waited)
            EndChild(m_pid, true);
    }
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    bool started() const { return m_pid >= 0; }
    pid_t pid() const { return m_pid; }
    // To the other side.
    void send(char c) { EXPECT_EQ(write(m_out, &c, 1), 1); }
    // The next byte from the other side; 0 once it has ended without sending one (or,
    // in the parent, when it sent none within the cap: the test fails then).
    char receive()
    {
        char c = 0;
        if (!m_child && !Answered(m_in, "send the byte the test waits for"))
            return 0;
        return read(m_in, &c, 1) == 1 ? c : 0;
    }
    // Parent: the child's exit status (-1 when it did not end normally, or was killed
    // because the test had failed or it did not end within the cap).
    int wait()
    {
        m_waited = true;
        // Nothing more goes to it: a child still waiting for a byte reads the end at once.
        if (m_out >= 0)
            ::close(std::exchange(m_out, -1));
        return EndChild(m_pid, true);
    }

private:
    void closePipes()
    {
        for (int* fd : {&m_in, &m_out})
            if (*fd >= 0)
                ::close(std::exchange(*fd, -1));
    }

    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    bool m_waited = false;
    bool m_child = false;
};

}  // namespace gabrolix::testing
