#pragma once
// A system error as the user reads it: a few Hungarian words, never the C library's
// English text; and the disk a full one is, to say where room can be made.

#include <QString>
#include <sys/types.h>

namespace gabrolix::db {

// The reason of a failed call, from its errno ("nincs hozzá jogosultság").
QString SystemFailure(int error);

// The user name of `uid`, or words with its number where the system knows none.
QString OwnerName(uid_t uid);

// The folder at the top of the file system that holds `path` (its mount point),
// told from the nearest folder at or above `path` that is there: the disk to free
// when `path` met a full one, which outlasts any temporary file being written.
QString DiskOf(const QString& path);

}  // namespace gabrolix::db
