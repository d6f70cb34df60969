#pragma once
// What this user may not change and stands in a restore's way.

#include "admin/backup/RestoreFiles.h"

#include "db/DbError.h"

#include <QString>

class QDir;

namespace gabrolix::admin {

// Something this user may not change stands in a restore's way: another user's
// file it may not write (a journal a kill left, under that user's umask), a folder
// it may not write in, a full disk. It stops the restore where it is; it never
// turns a finish into an undo.
class InTheWay : public db::DbError {
public:
    using db::DbError::DbError;
};

enum class Need { Read, ReadWrite, Enter, WriteIn };

// Throws InTheWay when `path` is there and this user may not use it as `need`
// says, naming it and its owner.
void CheckUse(const QString& path, Need need);

// What replacing the files needs of the live side: each database file there and its
// journal read and written, the folders they lie in (or, where one is still to be
// made, the folder above) written in. Throws InTheWay.
void CheckLiveSide(const QDir& root, const FileSet& set);

}  // namespace gabrolix::admin
