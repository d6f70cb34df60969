#pragma once
// What the program makes beside the database and in the Backup folder (staging
// folders and copies, records, lock files, archives) is given the access of the
// database file: any workstation, logged in as any user of the database, may have
// to finish or remove it.

#include "db/HandFile.h"
#include "db/OwnFile.h"

#include <QString>
#include <functional>
#include <sys/types.h>

namespace gabrolix::admin {

// The ground of what is made beside the database (db/OwnFile.h).
using db::Access;
using db::AccessOf;
using db::MakeOwnFile;
using db::MakeOwnFolder;
using db::MakeOwnUnique;
using db::RemoveLeftTemporaries;
using db::Share;

// The same for a file or folder of our own at `path` (no database file SQLite has
// open); a link, a pipe or anything but a plain file (a folder) there is left alone,
// unwaited: whoever may write the folder could have put it.
void ShareAt(const QString& path, const Access& access, bool folder);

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
