#pragma once
// What the program makes beside the database and in the Backup folder (staging
// folders and copies, records, lock files, archives) is given the access of the
// database file: any workstation, logged in as any user of the database, may have
// to finish or remove it.

#include "db/HandFile.h"

#include <QString>
#include <functional>
#include <sys/types.h>

namespace gabrolix::admin {

// Who may use what is made beside the database: whoever may use the database file,
// as SQLite gives its journals the database file's mode (and its owner, when it runs
// as root). A database shared by a group has its files in that group, whichever
// member made them.
struct Access {
    mode_t mode = 0644;
    uid_t uid = uid_t(-1);
    gid_t gid = gid_t(-1);
    bool setgid = false;  // the database folder passes its group on to what is made in it
};

// The access of the database file at `dbPath` (the alias root).
Access AccessOf(const QString& dbPath);

// Gives a file or folder of our own, open at `fd`, that access (a folder may be
// entered by whoever may read it). Where the file system keeps no modes it stays as
// it is. A member of the database file's group may give it that group; root gives
// the owner too.
void Share(int fd, const Access& access, bool folder);
// The same for a file or folder of our own at `path` (no database file SQLite has
// open); a link, a pipe or anything but a plain file (a folder) there is left alone,
// unwaited: whoever may write the folder could have put it.
void ShareAt(const QString& path, const Access& access, bool folder);

// What the program makes appears under its name only with that access: it is made
// under a temporary name beside it ("<name>.uj-XXXXXX"), given the access through its
// descriptor, and renamed into place. A kill in between leaves only the temporary,
// empty, which whoever next makes something of the same name or kind removes (an
// empty folder or an empty file of one name; the folder it lies in is open to every
// user of the database).
//
// The folder `name` in the folder open at `parent`, made so when missing (*made then
// tells); one that is there, of ours or not, is opened as it is and keeps its own access.
db::HandFile MakeOwnFolder(int parent, const QByteArray& name, const Access& access, bool* made = nullptr);
// The file `name` in the folder open at `parent`, made so (empty) when missing, then
// opened with `flags`; one that is there keeps its own access.
db::HandFile MakeOwnFile(int parent, const QByteArray& name, int flags, const Access& access);
// Something new of the kind under a unique name (`prefix`, six letters or digits,
// `suffix`, see db::MakeUnique) in the folder open at `parent`, made so; a file opened
// read-write, a folder for reading. *name gets its name.
// `ready` is given it before it is placed (a lock taken there); false stops it.
db::HandFile MakeOwnUnique(int parent, const QByteArray& prefix, const QByteArray& suffix, db::NewKind kind,
                           const Access& access, QByteArray* name, const std::function<bool(int fd)>& ready = {});

// Removes from the folder open at `parent` the temporaries kills left while things
// named `prefix`XXXXXX`suffix` were made (see above).
void RemoveLeftTemporaries(int parent, const QByteArray& prefix, const QByteArray& suffix);

// Gives a file or folder of our own the access of the database file at `dbPath`: its
// mode and, for a member of its group, its group. A link at `path` is left alone.
void ShareLikeDatabase(const QString& path, const QString& dbPath);

// The folder at `path` (the one above it there already) made when missing, as
// MakeOwnFolder makes it, open to whoever may use the database whatever this user's
// umask. Throws DbError saying what stops it (naming a link at `path`).
void MakeFolder(const QString& path, const Access& access);
// The folder `relative` below the alias root (the folders above it there already),
// made when missing as MakeFolder makes it; a link at it or on the way is refused.
void MakeFolderBelow(const QString& root, const QString& relative, const Access& access);
// The empty plain file `relative` below the alias root (its folder there already), made
// as MakeOwnFile makes it when nothing stands there: a database file or a journal SQLite
// is to write is made so with the database file's owner, group and mode, which a name
// given them afterwards could have taken to another user's file by then. False when
// something stands there, left as it is; throws DbError saying what stops it, a link
// on the way refused.
bool MakeEmptyFileBelow(const QString& root, const QString& relative, const Access& access);
// Removes `relative` below the alias root, a link there and never what it points to;
// a link on the way is refused (DbError).
void RemoveBelow(const QString& root, const QString& relative);

// A folder's names on the disk; false when they could not be written there.
bool SyncFolder(const QString& path);
// Every file and folder below `dir` (a restore's folder straight below the root,
// none of them open in SQLite), and `dir` itself, on the disk and with that access;
// none reached through a link. Throws DbError naming what failed.
void SyncTree(const QString& dir, const Access& access);

// The nearest folder at or above `path` that is there.
QString Existing(const QString& path);

}  // namespace gabrolix::admin
