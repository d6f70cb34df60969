#pragma once
// An archive to restore: its entries checked against what a restore of the target
// takes, then, once extracted into a staging folder, every database in it verified.

#include "admin/backup/OwnFiles.h"
#include "admin/backup/Basics.h"
#include "admin/backup/Zip.h"

#include <QList>
#include <QString>
#include <utility>
#include <vector>

namespace gabrolix::admin {

// The archive checked against the scope: every file entry with the path it
// gets below the alias root.
struct Staged {
    std::vector<std::pair<ZipEntry, QString>> files;  // entry, path relative to the root
    QList<int> rooms;                                  // store rooms with a database file
    qint64 bytes = 0;
};

// The entries of an archive for the target, or Refuse naming what does not fit.
Staged Classify(const std::vector<ZipEntry>& entries, const Target& target);

// The staged files of the archive written into `stage` (a folder straight below the
// alias root, made with `access`), through descriptors of our own: whoever may write
// the root could put a link in the folder's way. Throws DbError or ZipError.
void Extract(ZipReader& reader, const Staged& staged, const QString& stage, const Access& access,
             const ZipProgress& progress);

// Every staged database in `stage` (a folder straight below the alias root) opens,
// checks clean and has our tables for its place; else Refuse saying why.
void Verify(const QString& stage, const Target& target, const Staged& staged);

// `relative` in one of a restore's folders (`folder`, straight below the alias
// root), named for SQLite so that no link below the root is followed.
QString InFolder(const QString& folder, const QString& relative);

}  // namespace gabrolix::admin
