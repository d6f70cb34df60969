#pragma once
// What this process knows of the files it has open, by device and inode: the
// descriptors it keeps for good (a file met under a second name may be a database
// file SQLite holds locks on, and closing any descriptor of it would let go of
// them), the files it holds a lock on by hand (db/HandFile.h), and the files
// SQLite's unix layer opened as databases (db/OpenGate.h), with the names SQLite
// keeps beside them. One descriptor is kept per file at most: whoever opens a
// file that may be one of these looks here first (HandFile and the gate open a
// name without following it, O_PATH, and judge that before any descriptor that
// could let go of a lock exists).

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace gabrolix::db {

// `fd` kept open for the life of the process (never closed): the file it is of,
// `st`, or none when that could not be told.
void KeepDescriptor(int fd, const struct stat* st);
// `fd`, a descriptor of a plain file that may be another name of a file this process
// holds locks on, kept as above.
void KeepForGood(int fd);
// Whether a descriptor of the file is kept (`kept`) or a lock on it held by hand (`held`).
bool Registered(const struct stat& st, bool kept, bool held);
// A lock on the file is held by hand from now on, or no longer.
void HoldFile(const struct stat& st);
void UnholdFile(const struct stat& st);

// SQLite's unix layer opened `fd` at `path` as a database file; it closes `fd`.
void OpenedAsDatabase(int fd, const struct stat& st, const char* path);
// The folder of the database file `fd` is of, where it was the last one SQLite has open
// there; empty otherwise.
std::string DescriptorClosing(int fd);
// Whether `st` is a file SQLite has open here as a database.
bool IsOpenDatabase(const struct stat& st);
// A descriptor SQLite's unix layer holds of `st` as a database file, or -1: only to be
// asked about (never closed, nor read by hand).
int DatabaseDescriptor(const struct stat& st);
// Whether `path` is a name SQLite keeps beside a database file it has open in this
// process: its journal, log, log index or a super-journal it makes there ("-mj" and
// nine hexadecimal digits); for a store room's file, also a super-journal of the
// root's file above its folder.
bool IsNameBesideDatabase(const char* path);
// The same for a super-journal alone.
bool IsSuperJournalName(const char* path);
// Whether `path` is the journal of a file of the database of one SQLite has open here: of
// that file, of the root's file above a store room's folder, or of a store room's file
// (`Raktar_<n>/<name>`) below the root's folder. A super-journal SQLite made lists only those.
bool IsFamilyJournal(const char* path);
// The database file `path` is the journal of, where SQLite has a file of that name open
// here that is no longer the one at the name (removed, or another put in its place since
// it was opened); empty otherwise. Its journal is then another file's.
std::string StaleDatabaseOf(const char* path);

// The journal, log, log index or super-journal SQLite's unix layer made (`made`: O_EXCL)
// or opened at `path`: the file, and the folder it is in (an O_PATH descriptor, which
// holds no lock), so that its removal takes away that file and no other, wherever the
// folder went since. One record a path; the oldest go beyond a few dozen.
struct SideFile {
    dev_t dev = 0;
    ino_t ino = 0;
    int dir = -1;
    bool made = false;
};
// Recorded from now on (the record before of `path` goes); `file.dir` is the registry's.
void OpenedBesideDatabase(const char* path, const struct stat& st, int dir, bool made);
// The record of `path`, taken away (its folder descriptor the caller's to close); false when none.
bool TakeSideFile(const char* path, SideFile* file);
// Whether `st` is a file recorded so under another name than `path`.
bool IsSideFileElsewhere(const struct stat& st, const char* path);
// The program made `st` by hand as a journal for SQLite to write (with the database file's
// group and mode): found at the journal's name as it was made, it is this process's own,
// until SQLite opens it.
void MadeForJournal(const struct stat& st);
// Whether `st`, found at `path`, is the file this process made there: recorded so, or made by hand.
bool IsOwnSideFile(const char* path, const struct stat& st);

}  // namespace gabrolix::db
