#include "admin/backup/DiskSpace.h"

#include "admin/backup/OwnFiles.h"
#include "admin/backup/RestoreError.h"
#include "admin/backup/StagedArchive.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStorageInfo>
#include <algorithm>
#include <sys/stat.h>

namespace gabrolix::admin {

constexpr qint64 kTenthMB = (qint64(1) << 20) / 10;

qint64 FreeBytes(const QString& path)
{
    QStorageInfo info(Existing(path));
    return info.isValid() ? info.bytesAvailable() : -1;
}

namespace {

qint64 FreeAt(const FreeSpace& freeSpace, const QString& path)
{
    return freeSpace ? freeSpace(path) : FreeBytes(path);
}

// Space for what else is written: the record (twice while it is replaced), version
// files, journal headers, and the blocks of folders and of files' last pages.
qint64 Slack(qsizetype files)
{
    return (qint64(128) << 10) + qint64(files) * (qint64(16) << 10);
}

// The journal of a copy over a file of `bytes`: every page with its number and checksum.
qint64 JournalBytes(qint64 bytes)
{
    return bytes + bytes / 64 + (qint64(64) << 10);
}

qint64 SizeOf(const QString& path)
{
    const QFileInfo fi(path);
    return fi.isFile() && !fi.isSymLink() ? fi.size() : 0;
}

// What the saved state of the whole database takes: a copy of each file.
qint64 SavedBytes(const QDir& root)
{
    qint64 bytes = SizeOf(root.filePath(kDbFile));
    for (int n : db::StoreRoomsOf(root.path()))
        bytes += SizeOf(root.filePath(db::RoomDir(n) + u'/' + kDbFile))
                 + SizeOf(root.filePath(db::RoomDir(n) + u'/' + kVersionFile));
    return bytes;
}

// The file system a path is on (the nearest folder that is there), 0 when unknown.
dev_t DeviceOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(Existing(path)).constData(), &st) == 0 ? st.st_dev : 0;
}

}  // namespace

// What making the live files of the set those of `next` (a file's size by its path
// below the root, 0 for none) writes beside them at most, and putting them back
// after a failure: each file's growth, and one journal at a time (a held file's
// journal is emptied once its file is replaced).
qint64 ApplyNeeds(const QDir& root, const FileSet& set, const std::function<qint64(const QString&)>& next)
{
    qint64 growth = 0, journal = 0;
    for (const QString& rel : set.dbFiles) {
        const qint64 live = SizeOf(root.filePath(rel));
        const qint64 size = next(rel);
        growth += std::max<qint64>(0, size - live);
        journal = std::max(journal, JournalBytes(std::max(live, size)));
    }
    return growth + journal + Slack(set.dbFiles.size() + set.versionFiles.size());
}

// The sizes of the files of the set in `folder` (a staging folder or the saved state).
std::function<qint64(const QString&)> SizesIn(const QString& folder)
{
    return [folder](const QString& rel) { return SizeOf(QDir(folder).filePath(rel)); };
}

QString Megabytes(qint64 bytes, bool up)
{
    const qint64 tenths = up ? (bytes + kTenthMB - 1) / kTenthMB : bytes / kTenthMB;
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

void RequireDiskSpace(const FreeSpace& freeSpace, const QString& where, qint64 need)
{
    const qint64 free = FreeAt(freeSpace, where);
    if (free >= 0 && need > free)
        Refuse(QStringLiteral("Nincs elég szabad hely a visszatöltéshez: %1 MB kell, %2 MB szabad.\r%3")
                   .arg(Megabytes(need, true), Megabytes(free, false), QDir::toNativeSeparators(where)));
}

// Space for all that the restore writes, on each file system it writes to, asked for
// before anything is written: the staged copies, the saved state of the whole
// database and its safety copy (deflated, at most its size), the replacing of the
// live files and, after a failure, their putting back.
void RequireDiskSpaceToApply(const QString& dbPath, qint64 need, bool forward)
{
    const qint64 free = FreeBytes(dbPath);
    if (free < 0 || need <= free)
        return;
    throw RestoreError(RestoreError::Kind::InTheWay,
                       QStringLiteral("Megtelt a lemez: a visszatöltés %1 %2 MB szabad hely kell, most %3 MB van.\r%4")
                           .arg(forward ? QStringLiteral("befejezéséhez") : QStringLiteral("visszavonásához"),
                                Megabytes(need, true), Megabytes(free, false), QDir::toNativeSeparators(dbPath)),
                       QStringLiteral("A visszatöltést a program első olyan indítása folytatja, amikor a lemezen már "
                                      "van %1 MB szabad hely.")
                           .arg(Megabytes(need, true)));
}

void CheckDiskSpace(const Target& target, const QString& safetyCopy, const FreeSpace& freeSpace, const Staged& staged)
{
    const QDir root(target.dbPath);
    QMap<QString, qint64> brought;
    for (const auto& [entry, rel] : staged.files)
        brought[rel] = entry.size;
    const FileSet set = TouchedFiles(target, staged.rooms);
    const qint64 saved = SavedBytes(root);
    const qint64 beside = staged.bytes + saved + ApplyNeeds(root, set, [&](const QString& rel) { return brought.value(rel); });
    const qint64 copy = saved + saved / 256 + Slack(set.dbFiles.size() + set.versionFiles.size());
    const QString folder = QFileInfo(safetyCopy).absolutePath();
    const dev_t device = DeviceOf(root.path());
    const bool one = device != 0 && device == DeviceOf(folder);
    RequireDiskSpace(freeSpace, root.path(), one ? beside + copy : beside);
    if (!one)
        RequireDiskSpace(freeSpace, folder, copy);
}

}  // namespace gabrolix::admin
