#pragma once
// Free disk space for a restore: asked for on each file system it writes to
// before anything is written, and again before a cut-off restore is finished.

#include "admin/backup/RestoreFiles.h"

#include <QString>
#include <functional>

class QDir;

namespace gabrolix::admin {

struct Staged;

// Bytes free at a path (the nearest folder that is there), -1 when unknown.
qint64 FreeBytes(const QString& path);

// What making the live files of the set those of `next` (a file's size by its path
// below the root, 0 for none) writes beside them at most, and putting them back
// after a failure.
qint64 ApplyNeeds(const QDir& root, const FileSet& set, const std::function<qint64(const QString&)>& next);
// The sizes of the files of the set in `folder` (a staging folder or the saved state).
std::function<qint64(const QString&)> SizesIn(const QString& folder);

// Megabytes with one decimal, rounded up or down.
QString Megabytes(qint64 bytes, bool up);

// Bytes free at a path; empty: FreeBytes.
using FreeSpace = std::function<qint64(const QString& path)>;

// Refuses the restore when `where` has less than `need` bytes free.
void RequireDiskSpace(const FreeSpace& freeSpace, const QString& where, qint64 need);
// Refuses applying a folder of a cut restore's record (finishing it: `forward`, or
// undoing it) when the alias root has less than `need` bytes free: RestoreError
// (InTheWay) saying how many MB, with what will end the wait.
void RequireDiskSpaceToApply(const QString& dbPath, qint64 need, bool forward);
// Free space for all that the restore of the staged archive over the target writes, its
// safety copy at `safetyCopy` included.
void CheckDiskSpace(const Target& target, const QString& safetyCopy, const FreeSpace& freeSpace, const Staged& staged);

}  // namespace gabrolix::admin
