#pragma once
// The wait for other workstations' locks that every wait of the db layer shares.

#include <QString>
#include <functional>
#include <stdexcept>

namespace gabrolix::db {

// Runs `attempt` (an SQLite call that has done nothing when it fails for a lock, and
// waits one slice for it) again until it gets past the lock, or until `limitMs` has
// passed (never, when negative), telling the lock-wait hook (Database::setLockWaitHook)
// between attempts; its last result. A wait without end says what it waits for, as
// `waitingFor` words it before each telling (EndlessWaitText), and ends where the hook
// stops it (StopLockWait), throwing LockWaitStopped once the hook has been told it is over.
int WaitForLocks(const std::function<int()>& attempt, int limitMs,
                 const std::function<QString()>& waitingFor = {});
// A result that is another connection's lock (SQLITE_BUSY, extended codes too).
bool IsBusy(int rc);

// While the hook is told of a wait without end: what it waits for, and who holds the
// lock where the system tells; empty while the wait under way has a limit, or none is.
QString EndlessWaitText();
// Said from the hook: the wait without end under way gives up after the hook returns.
void StopLockWait();

// The user stopped a wait without end. No failure of a file (no DbError): whoever waited
// leaves its work where a kill would have left it.
class LockWaitStopped : public std::runtime_error {
public:
    LockWaitStopped() : std::runtime_error("a lock wait stopped by the user") {}
};

}  // namespace gabrolix::db
