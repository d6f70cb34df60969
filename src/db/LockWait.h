#pragma once
// The wait for other workstations' locks that every wait of the db layer shares.

#include <functional>

namespace gabrolix::db {

// Runs `attempt` (an SQLite call that has done nothing when it fails for a lock, and
// waits one slice for it) again until it gets past the lock, or until `limitMs` has
// passed (never, when negative), telling the lock-wait hook (Database::setLockWaitHook)
// between attempts; its last result.
int WaitForLocks(const std::function<int()>& attempt, int limitMs);
// A result that is another connection's lock (SQLITE_BUSY, extended codes too).
bool IsBusy(int rc);

}  // namespace gabrolix::db
