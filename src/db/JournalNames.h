#pragma once
// The journals a kill left beside the database files (the names and what the gate
// lets SQLite open are db/OpenGate.h's).

#include <QString>

namespace gabrolix::db {

// At start, before any connection to the database: a journal of this user's that a
// kill left empty beside the root's or a store room's file (under umask 077 or in
// a group's folder without setgid only this user may open it, and every other
// user's write is refused until it goes) is removed. Only under the file's write
// lock, taken without waiting: no workstation is then between making a journal and
// writing into it. A journal of this user's with content is played back by SQLite
// as it takes that lock. Fails silently: a posting then says what is in its way.
void ClearLeftJournals(const QString& rootDir);

}  // namespace gabrolix::db
