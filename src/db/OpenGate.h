#pragma once
// Every file SQLite opens goes through one gate: the open of its unix layer. Whoever
// may write the database folder could put something else where SQLite opens a file:
// a pipe (an open of it would wait for ever, holding the store room's lock), a folder,
// a device, a link, or a second name of a database file (read as a journal and played
// into the file, or written over as a journal; and closing that descriptor would let
// go of this process's locks on the file). So the gate opens without following a link
// and without waiting, and judges what it opened, not a name looked at before: only a
// plain file of one name goes to SQLite; anything else is refused naming it. The
// program never writes a write-ahead log, so one found beside a database file is
// refused, never taken up and merged into the file.
//
// Besides, the names SQLite keeps beside a database file ("-journal", "-wal", "-shm")
// are looked at once where a connection opens a file: SQLite opens a log's index only
// once it has taken up a log, so nothing else would ever name one that stands there.

#include <QString>
#include <sys/types.h>

namespace gabrolix::db {

// From now on every open of SQLite's unix layer in this process goes through the gate.
// Called before any connection is opened (each opener of a connection calls it).
void GuardJournalNames();
// The refusal that made SQLite's last open on this thread fail, taken; empty when
// none did. Whoever reports an engine failure asks it first.
QString TakeJournalRefusal();

// Why the names beside the database file `dbFile` hold what SQLite must not open,
// naming it; empty when each holds nothing or a plain file of one name.
QString JournalNamesProblem(const QString& dbFile);
// Throws DbError with it.
void RefuseOddJournalNames(const QString& dbFile);

// A link at a database file below `root`, at its journal or on the way to either is
// refused (db/NoFollow.h), and so is anything but nothing or a plain file of one name
// at the names beside it. Throws DbError naming it.
void RefuseLinkAtDatabase(const QString& root, const QString& relative);

// The user name of `uid`, or words with its number where the system knows none.
QString OwnerName(uid_t uid);

}  // namespace gabrolix::db
