#pragma once
// The copies a restore stages and saves beside the database: what each folder holds,
// the fingerprints of its databases, and the check that it still holds what the
// record says before it is applied.

#include "admin/backup/RestoreFiles.h"

#include "db/DbError.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace gabrolix::admin {

// The copies a folder was to hold are not whole: one is gone, changed or no longer
// read. A finish turns back for it; an undo cannot go on.
class CopiesNotWhole : public db::DbError {
public:
    using db::DbError::DbError;
};

// The files of the set that `folder` holds, with their sizes.
QMap<QString, qint64> FolderFiles(const QString& folder, const FileSet& set);
// The fingerprints of the database files of the set that `folder` (straight below
// the alias root) holds; of those in `asBytes` (a damaged file's bytes) the hash of
// their bytes. Throws DbError when one cannot be read.
QMap<QString, QString> FolderPrints(const QString& folder, const FileSet& set, const QStringList& asBytes = {});
// A folder still holds what the record says: applying it makes the files whole, each
// database file read through SQLite (those of `asBytes` as bytes) and with the
// fingerprint recorded. Throws InTheWay for what this user may not read there,
// CopiesNotWhole for what is missing, changed or not readable.
void CheckFolder(const QString& folder, const QMap<QString, qint64>& expected, const QMap<QString, QString>& prints,
                 const FileSet& set, const QStringList& asBytes = {});

}  // namespace gabrolix::admin
