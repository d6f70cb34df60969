#pragma once
// A second workstation as a real process. The child runs its part and the two
// sides tell each other where they stand one byte at a time over two pipes, so
// a test orders the two by what happened, never by the clock.
//
// Open no database before the fork: SQLite's lock bookkeeping must not be
// shared by the two processes. Each side opens its own connection.

#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gabrolix::testing {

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
    ~OtherWorkstation()
    {
        if (m_pid > 0 && !m_waited)
            wait();
        ::close(m_in);
        ::close(m_out);
    }
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    bool started() const { return m_pid >= 0; }
    pid_t pid() const { return m_pid; }
    // To the other side.
    void send(char c) { EXPECT_EQ(write(m_out, &c, 1), 1); }
    // The next byte from the other side; 0 once it has ended without sending one.
    char receive()
    {
        char c = 0;
        return read(m_in, &c, 1) == 1 ? c : 0;
    }
    // Parent: the child's exit status (-1 when it did not end normally).
    int wait()
    {
        m_waited = true;
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    bool m_waited = false;
};

}  // namespace gabrolix::testing
