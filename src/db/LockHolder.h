#pragma once
// Who holds the lock that keeps a connection of this process out of its database
// file, as the system tells: asked of the lock byte range SQLite's unix layer uses,
// through a descriptor this process already has of that file (SQLite's own: opening
// and closing another would let go of every lock the process holds on it).

#include <QString>

struct sqlite3;

namespace gabrolix::db {

// A sentence naming the first lock of another process that keeps a write out of the
// main file of `db`: the process and, on a disk of this machine, its program and user;
// or saying that the system does not tell who holds it.
QString LockHolderSentence(sqlite3* db);

}  // namespace gabrolix::db
