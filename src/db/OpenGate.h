#pragma once
// SQLite's unix layer reaches files through a table of system calls; the ones that
// open, remove or hand over a file go through this gate, and every open is told what
// SQLite opens the name as (a database, its journal, a log, a super-journal, a file of
// its own). Whoever may write the database folder could put something else where
// SQLite opens a file: a pipe (an open of it would wait for ever, holding the store
// room's lock), a folder, a device, a link, or a name of a database file (read as a
// journal and played into the file, or written over as one). So the gate looks at the
// name without following a link anywhere on its way and without opening the file for
// reading or writing (O_PATH: nothing waits, and closing that lets go of no lock),
// judges what it found, and only then opens that very file with SQLite's own flags:
// a file someone holds a lease on is waited for as the system bounds the wait. A
// journal, a log or a super-journal is a plain file of one name that is none of the
// database files SQLite has open here; a super-journal has the name SQLite gives
// one beside a database file, and the journals it lists are asked about and opened
// only where they are journals of that database's files. Anything else is refused
// naming it (a listed name by its super-journal: the name is a file's bytes). SQLite
// removes nothing but its own names beside a database file it has open here (and the
// temporary file it has just made), and hands over (chown, chmod) only a file the
// open made.
// The program never writes a write-ahead log, so one found beside a database file is
// refused, never taken up and merged into the file. docs/shared-folder.md has the
// whole table of calls.

#include <QString>

struct sqlite3;

namespace gabrolix::db {

// From now on SQLite in this process goes through the gate. Called before any
// connection is opened (each opener of a connection calls it).
void InstallFileGate();
// Each engine call the program makes starts with this: a refusal the gate met
// during an earlier call is not this call's.
void ForgetGateRefusal();
// The refusal that made the engine call now failing fail, taken; empty when none did.
// Whoever reports an engine failure takes it first (whatever the failure is).
QString TakeGateRefusal();

// Why the names beside the database file `dbFile` hold what SQLite must not open,
// naming it; empty when each holds nothing or a plain file of one name.
QString JournalNamesProblem(const QString& dbFile);
// Throws DbError with it.
void RefuseOddJournalNames(const QString& dbFile);

// A link at a database file below `root`, at its journal or on the way to either is
// refused (db/NoFollow.h), and so is anything but nothing or a plain file of one name
// at the names beside it. Throws DbError naming it.
void RefuseLinkAtDatabase(const QString& root, const QString& relative);

// A connection opened to write `file` (schema `schema` of `db`) that SQLite opened
// read-only although this user may write the file (a lease the open did not wait
// out, say): the words saying so; empty when it may write.
QString UnwantedReadOnly(sqlite3* db, const char* schema, const QString& file);

}  // namespace gabrolix::db
