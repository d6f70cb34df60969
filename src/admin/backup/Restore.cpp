// The restore of an archive made by MakeBackup (see Backup.h), as steps over the
// rooms it uses: the restore's lock taken (RestoreLock), the archive checked and
// staged (StagedArchive, StagingFolders), the disk space asked for (DiskSpace), the
// live files held and saved (LiveFiles), the record written (RestoreRecord), the
// files replaced; a failure, or a start after a break, puts the saved state back or
// finishes from the staged copies once they are checked (CopyCheck).

#include "admin/backup/Restore.h"

#include "admin/backup/Backup.h"
#include "admin/backup/BackupWork.h"
#include "admin/backup/CopyCheck.h"
#include "admin/backup/DiskSpace.h"
#include "admin/backup/InTheWay.h"
#include "admin/backup/LiveFiles.h"
#include "admin/backup/OwnFiles.h"
#include "admin/backup/RestoreFiles.h"
#include "admin/backup/RestoreLock.h"
#include "admin/backup/RestoreRecord.h"
#include "admin/backup/StagedArchive.h"
#include "admin/backup/StagingFolders.h"

#include "db/Database.h"
#include "db/LockWait.h"
#include "db/NoFollow.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace gabrolix::admin {

namespace {

using Kind = RestoreError::Kind;

void Step(const RestoreRequest& r, RestoreStep step)
{
    if (r.onStep)
        r.onStep(step);
}

// What a request's own hooks are told of the files replaced (none without one).
ReplaceHooks HooksOf(const RestoreRequest* r)
{
    return r ? ReplaceHooks{r->beforeReplace, r->afterReplace} : ReplaceHooks{};
}

// One direction of a record applied: the folder it applies checked against the record,
// the room it needs on the disk asked for, and its files put in place.
void ApplyRecorded(LiveFiles& live, const QString& dbPath, const Record& r, const ReplaceHooks& hooks)
{
    const QDir root(dbPath);
    const QString from = root.filePath(r.forward ? r.staged : r.saved);
    const QMap<QString, qint64>& files = r.forward ? r.stagedFiles : r.savedFiles;
    const QStringList asBytes = r.forward ? QStringList() : r.damaged;
    CheckFolder(from, files, r.forward ? r.stagedPrints : r.savedPrints, r.files, asBytes);
    RequireDiskSpaceToApply(dbPath, ApplyNeeds(root, r.files, SizesIn(from)), r.forward);
    live.apply(from, files, asBytes, hooks);
}

// What the failure being handled makes of a start's recovery. What stands in the way
// (another user's file, a link or a second name, a full disk, a file another writes
// into, a record that cannot be written) leaves the record as it is, for the next
// start that can to go on the same way, with a sentence saying what will end it; a
// workstation restoring or holding the files makes the start wait; copies not whole
// for an undo leave the files half-way. `failed`: why a finish turned into an undo,
// said first.
Recovery Stopped(const QString& failed, const QString& safetyCopy)
{
    const auto said = [&](const QString& why) { return failed.isEmpty() ? why : failed + u'\r' + why; };
    const auto blocked = [&](const QString& why, const QString& until) {
        return Recovery{RecoveryOutcome::Blocked, said(why), safetyCopy, until};
    };
    try {
        throw;
    } catch (const db::LockWaitStopped&) {
        // Stopped where another workstation holds a file: the start waits, as for one restoring.
        return {RecoveryOutcome::Busy, failed, safetyCopy, {}};
    } catch (const InTheWay& e) {
        return blocked(e.message(), kUntilOwner);
    } catch (const NotItsCopy& e) {
        return blocked(e.message(), kUntilWrittenAlone);
    } catch (const CopiesNotWhole& e) {
        return {RecoveryOutcome::Failed, said(e.message()), safetyCopy, {}};
    } catch (const RestoreError& e) {
        if (e.kind() == Kind::Locked)
            return {RecoveryOutcome::Busy, said(e.message()), safetyCopy, {}};
        if (e.kind() == Kind::InTheWay || e.kind() == Kind::Refused)
            return blocked(e.message(), e.until().isEmpty() ? kUntilGone : e.until());
        return {RecoveryOutcome::Failed, said(e.message()), safetyCopy, {}};
    } catch (const std::exception& e) {
        return blocked(QString::fromUtf8(e.what()), kUntilGone);
    }
}

}  // namespace

RestoreResult RestoreArchive(const RestoreRequest& r)
{
    Step(r, RestoreStep::Checking);
    const QString root = r.target.dbPath;
    RestoreLock lock(root, r.lockTimeoutMs);
    if (!lock.error().isEmpty())
        throw RestoreError(Kind::Locked, lock.error());
    if (!lock.held())
        throw RestoreError(Kind::Locked, QStringLiteral("Egy másik munkaállomáson éppen visszatöltés folyik.\r"
                                                        "Próbálja újra, amikor ott befejeződött!"));
    if (const QString link = db::LinkOnTheWay(root, kRecordFile); !link.isEmpty())
        Refuse(db::LinkRefusal(link));
    if (QFileInfo::exists(QDir(root).filePath(kRecordFile)))
        throw RestoreError(Kind::Locked, QStringLiteral("Egy korábbi visszatöltés félbeszakadt.\r"
                                                        "Indítsa újra a programot: induláskor befejezi vagy visszavonja."));
    // A store room's archive replaces a store room that is there, its file damaged or gone
    // maybe: undoing it puts that back.
    if (r.target.scope == Scope::StoreRoom
        && !QFileInfo::exists(QDir(root).filePath(db::RoomDir(r.target.storeRoom))))
        Refuse(QStringLiteral("A(z) %1. raktár nem található.").arg(r.target.storeRoom));
    // What a backup or a safety copy killed before left in the Backup folder takes disk space.
    RemoveDeadBackups(QFileInfo(r.safetyCopy).absolutePath());
    // The copies lie beside the database, so that any workstation can finish the restore.
    const Access access = AccessOf(root);
    StagingFolder stage(root, kStagePrefix, access);
    if (!stage.isValid())
        Refuse(QStringLiteral("Nem hozható létre ideiglenes mappa: %1").arg(root));

    // Nothing is touched before the archive has passed every check.
    Staged staged;
    try {
        ZipReader reader(r.archive);
        staged = Classify(reader.entries(), r.target);
        CheckDiskSpace(r.target, r.safetyCopy, r.freeSpace, staged);
        Extract(reader, staged, stage.path(), access, r.progress);
    } catch (const ZipError& e) {
        Refuse(e.message());
    } catch (const db::DbError& e) {
        Refuse(e.message());
    }
    Verify(stage.path(), r.target, staged);

    RefuseLinks(root, SavedFiles(root));
    LiveFiles live(root, TouchedFiles(r.target, staged.rooms), r.lockTimeoutMs);

    Step(r, RestoreStep::SafetyCopy);
    StagingFolder saved(root, kSavedPrefix, access);
    try {
        if (!saved.isValid())
            throw db::DbError(root);
        live.saveTo(saved.path());
        // Whoever restores next replaces the copy; a failed start points every user to it.
        MakeFolder(QFileInfo(r.safetyCopy).absolutePath(), access);
        BackupWork work(QFileInfo(r.safetyCopy).absolutePath(), root, false);
        WriteZip(r.safetyCopy, InFolder(saved.path(), QStringLiteral(".")), ArchiveNames({saved.path(), Scope::Database, 0}),
                 r.progress, [&](const QString& temp) { work.willWrite(temp); });
        ShareAt(r.safetyCopy, access, false);
    } catch (const std::exception& e) {
        throw RestoreError(Kind::SafetyCopy, QString::fromUtf8(e.what()));
    }
    Step(r, RestoreStep::SafetyTest);
    if (!TestZip(r.safetyCopy, r.progress).ok())
        throw RestoreError(Kind::SafetyCopy, QStringLiteral("A biztonsági másolat ellenőrzése hibát talált."));

    // The staged copies as the checks left them: disk space to replace the files and to put them back.
    RequireDiskSpace(r.freeSpace, root, ApplyNeeds(QDir(root), live.files(), SizesIn(stage.path())));
    Step(r, RestoreStep::Restoring);
    Record record{true, QFileInfo(stage.path()).fileName(), QFileInfo(saved.path()).fileName(), r.safetyCopy,
                  live.files(), FolderFiles(stage.path(), live.files()), FolderFiles(saved.path(), live.files())};
    record.damaged = live.damaged();
    try {
        // What the next start could not apply is not begun.
        if (!Complete(record))
            throw db::DbError(QStringLiteral("A visszatöltés fájljai változtak a mentés közben."));
        SyncTree(stage.path(), access);
        SyncTree(saved.path(), access);
        record.stagedPrints = FolderPrints(stage.path(), live.files());
        record.savedPrints = FolderPrints(saved.path(), live.files(), record.damaged);
        WriteRecord(root, record);
    } catch (const std::exception& e) {
        RemoveRecord(root);
        throw RestoreError(Kind::SafetyCopy, QString::fromUtf8(e.what()));
    }
    // From here on the folders belong to the record: a workstation starting
    // after a break needs them, and they go with the record.
    stage.keep();
    saved.keep();
    RestoreResult result;
    result.damaged = record.damaged;
    try {
        live.apply(stage.path(), record.stagedFiles, {}, HooksOf(&r));
        RemoveRecord(root);
        RemoveStaging(root);
        return result;
    } catch (const db::LockWaitStopped&) {
        result.outcome = RestoreOutcome::Stopped;
        return result;
    } catch (const std::exception& e) {
        result.detail = QString::fromUtf8(e.what());
    }
    try {
        record.forward = false;
        WriteRecord(root, record);
        Step(r, RestoreStep::RollingBack);
        ApplyRecorded(live, root, record, {});
        RemoveRecord(root);
        RemoveStaging(root);
        result.outcome = RestoreOutcome::RolledBack;
    } catch (const db::LockWaitStopped&) {
        result.outcome = RestoreOutcome::Stopped;
    } catch (const std::exception& e) {
        // The record stays: the next start tries again before anyone opens the database.
        result.outcome = RestoreOutcome::RollbackFailed;
        result.detail += u'\r' + QString::fromUtf8(e.what());
    }
    return result;
}

Recovery RecoverRestore(const QString& dbPath, int lockTimeoutMs, const RestoreRequest* hooks)
{
    const QDir root(dbPath);
    const bool stray = !StagingEntries(root).isEmpty() || QFileInfo::exists(root.filePath(kNewRecordFile));
    const bool recorded = db::PresentNoFollow(dbPath, kRecordFile);
    if (!recorded && !stray)
        return {};
    // Without a record the files are whole: folders of a restore that another
    // workstation is preparing are no reason to wait.
    RestoreLock lock(dbPath, recorded ? lockTimeoutMs : 0);
    if (!lock.held()) {
        if (!QFileInfo::exists(root.filePath(kRecordFile)))
            return {};
        // A lock file this user may not open (a link there, another user's) stops it, the record as it is.
        if (!lock.error().isEmpty())
            return {RecoveryOutcome::Blocked, lock.error(), {}, lock.until()};
        return {RecoveryOutcome::Busy, {}, {}, {}};
    }
    Recovery out;
    std::optional<Record> record;
    try {
        record = ReadRecord(dbPath);
    } catch (const db::DbError& e) {
        return {RecoveryOutcome::Failed, e.message(), {}, {}};
    }
    if (record) {
        out.safetyCopy = record->safetyCopy;
        QString failed;  // why a finish turned into an undo
        try {
            LiveFiles live(dbPath, record->files, lockTimeoutMs);
            for (;;) {
                try {
                    ApplyRecorded(live, dbPath, *record, HooksOf(hooks));
                    break;
                } catch (const CopiesNotWhole& e) {
                    // Only copies that are no longer whole turn a finish into an undo, the record
                    // saying so first.
                    if (!record->forward)
                        throw;
                    failed = e.message();
                    record->forward = false;
                    WriteRecord(dbPath, *record);
                }
            }
            out.outcome = record->forward ? RecoveryOutcome::Finished : RecoveryOutcome::Undone;
            out.damaged = record->damaged;
            RemoveRecord(dbPath);
        } catch (...) {
            return Stopped(failed, out.safetyCopy);
        }
    }
    RemoveStaging(dbPath);
    return out;
}

void GuardWritesAgainstCutOffRestores()
{
    db::Database::setCommitGuard([](const QString& dbPath, const QStringList& files) -> QString {
        if (!QFileInfo::exists(QDir(dbPath).filePath(kRecordFile)))
            return {};
        QStringList halfWay = files;  // a record that cannot be read may name any of them
        try {
            if (const std::optional<Record> r = ReadRecord(dbPath))
                halfWay = r->files.dbFiles;
            else
                return {};
        } catch (const db::DbError&) {
        }
        if (std::none_of(files.begin(), files.end(), [&](const QString& f) { return halfWay.contains(f); }))
            return {};
        return QStringLiteral("Egy másik munkaállomáson megszakadt egy adatbázis-visszatöltés, az adatbázis fájljai "
                              "félúton vannak, ezért itt semmi sem menthető.\r"
                              "A programot újra kell indítani: induláskor befejezi vagy visszavonja a visszatöltést.");
    });
}

}  // namespace gabrolix::admin
