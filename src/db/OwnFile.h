#pragma once
// What the program makes beside the database (lock files, staging folders and copies,
// records, archives) is given the access of the database file: any workstation, logged
// in as any user of the database, may have to use, finish or remove it. Made under a
// temporary name, given that access through its own descriptor, and only then renamed
// into place, never over what stands at its name.

#include "db/HandFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace gabrolix::db {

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

// What the program makes appears under its name only with that access: it is made
// under a temporary name beside it ("<name>.uj-XXXXXX"), given the access through its
// descriptor, and renamed into place. A kill in between leaves only the temporary,
// empty, which whoever next makes something of the same name or kind removes (an
// empty folder or an empty file of one name; the folder it lies in is open to every
// user of the database).
//
// `name` made new so in the folder open at `parent`: open (a file read-write, a folder
// for reading), or not open with errno set (EEXIST: something stands there, left as it is).
HandFile MakeOwnNew(int parent, const QByteArray& name, NewKind kind, const Access& access);
// The folder `name` in the folder open at `parent`, made so when missing (*made then
// tells); one that is there, of ours or not, is opened as it is and keeps its own access.
HandFile MakeOwnFolder(int parent, const QByteArray& name, const Access& access, bool* made = nullptr);
// The file `name` in the folder open at `parent`, made so (empty) when missing, then
// opened with `flags`; one that is there keeps its own access.
HandFile MakeOwnFile(int parent, const QByteArray& name, int flags, const Access& access);
// Something new of the kind under a unique name (`prefix`, six letters or digits,
// `suffix`, see MakeUnique) in the folder open at `parent`, made so; a file opened
// read-write, a folder for reading. *name gets its name.
// `ready` is given it before it is placed (a lock taken there); false stops it.
HandFile MakeOwnUnique(int parent, const QByteArray& prefix, const QByteArray& suffix, NewKind kind,
                       const Access& access, QByteArray* name, const std::function<bool(int fd)>& ready = {});

// Removes from the folder open at `parent` the temporaries kills left while things
// named `prefix`XXXXXX`suffix` were made (see above).
void RemoveLeftTemporaries(int parent, const QByteArray& prefix, const QByteArray& suffix);

}  // namespace gabrolix::db
