#pragma once
// The names SQLite keeps beside a database file: "<file>-journal", and the
// write-ahead log "<file>-wal" with its index "<file>-shm", which SQLite takes up
// whenever it finds a log there, whatever the journal mode. Whoever may write the
// folder could put something else at one of them: a pipe (SQLite's look at a hot
// journal would wait on it for ever), a folder, a device, a link, or a second name
// of a database file (taken for a hot journal and played into the file, or written
// over as a journal). Only nothing or a plain file of one name may stand there.
//
// The names are looked at, never opened: a descriptor of ours on a file SQLite
// holds would take this process's locks on it when closed.

#include <QString>
#include <sys/types.h>

namespace gabrolix::db {

// Why the names beside the database file `dbFile` hold what SQLite must not open,
// naming it; empty when each holds nothing or a plain file of one name.
QString JournalNamesProblem(const QString& dbFile);
// Throws DbError with it.
void RefuseOddJournalNames(const QString& dbFile);

// From now on every SQLite connection of this process looks at those names as
// above each time it looks for a journal or opens one, and refuses what may not be
// there instead of opening it; a journal another user's alone is named with its
// owner. Called before any connection is opened (the layer's own opens call it).
void GuardJournalNames();
// The refusal that made SQLite's last call on this thread fail, taken; empty when
// none did. Whoever reports an engine failure asks it first.
QString TakeJournalRefusal();

// The user name of `uid`, or words with its number where the system knows none.
QString OwnerName(uid_t uid);

}  // namespace gabrolix::db
