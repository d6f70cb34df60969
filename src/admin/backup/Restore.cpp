// The restore of an archive made by MakeBackup (see Backup.h), as steps over the
// rooms it uses: the archive checked and staged, the room asked for, the live files
// held and saved, the record written, the files replaced; a failure, or a start
// after a break, puts the saved state back or finishes from the staged copies.

#include "admin/backup/Restore.h"
#include "admin/backup/Backup.h"
#include "admin/backup/BackupWork.h"
#include "admin/backup/InTheWay.h"
#include "admin/backup/OwnFiles.h"
#include "admin/backup/RestoreFiles.h"
#include "admin/backup/RestoreRecord.h"
#include "admin/backup/DiskSpace.h"
#include "admin/backup/StagedArchive.h"
#include "admin/backup/LiveFiles.h"

#include "db/Database.h"
#include "db/NoFollow.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <optional>

namespace gabrolix::admin {

namespace {

using Kind = RestoreError::Kind;

void Step(const RestoreRequest& r, RestoreStep step)
{
    if (r.onStep)
        r.onStep(step);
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
    // What a backup or a safety copy killed before left in the Backup folder takes room.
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
        CheckRoom(r, staged);
        // Written through descriptors of our own: whoever may write the root could
        // put a link in the folder's way.
        const QString into = QFileInfo(stage.path()).fileName() + u'/';
        for (const auto& [entry, rel] : staged.files) {
            MakeFolderBelow(root, into + QFileInfo(rel).path(), access);
            db::HandFile fd = db::OpenNoFollow(root, into + rel, O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (!fd.isOpen())
                throw db::DbError(db::NoFollowFailure(root, into + rel, QStringLiteral("A fájl nem írható: %1")));
            QFile out;
            out.open(fd.release(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
            reader.read(entry, &out, QDir(root).filePath(into + rel), r.progress);
        }
    } catch (const ZipError& e) {
        Refuse(e.message());
    } catch (const db::DbError& e) {
        Refuse(e.message());
    }
    Verify(stage.path(), r.target, staged);

    RefuseLinks(root, SavedFiles(root));
    Swap swap(root, TouchedFiles(r.target, staged.rooms), r.lockTimeoutMs);

    Step(r, RestoreStep::SafetyCopy);
    StagingFolder saved(root, kSavedPrefix, access);
    try {
        if (!saved.isValid())
            throw db::DbError(root);
        swap.saveTo(saved.path());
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

    // The staged copies as the checks left them: room to replace the files and to put them back.
    RequireRoom(r, root, ApplyNeeds(QDir(root), swap.files(), SizesIn(stage.path())));
    Step(r, RestoreStep::Restoring);
    Record record{true, QFileInfo(stage.path()).fileName(), QFileInfo(saved.path()).fileName(), r.safetyCopy,
                  swap.files(), FolderFiles(stage.path(), swap.files()), FolderFiles(saved.path(), swap.files())};
    record.damaged = swap.damaged();
    try {
        // What the next start could not apply is not begun.
        if (!Complete(record))
            throw db::DbError(QStringLiteral("A visszatöltés fájljai változtak a mentés közben."));
        SyncTree(stage.path(), access);
        SyncTree(saved.path(), access);
        record.stagedPrints = FolderPrints(stage.path(), swap.files());
        record.savedPrints = FolderPrints(saved.path(), swap.files(), record.damaged);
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
        swap.apply(stage.path(), record.stagedFiles, {}, &r);
        RemoveRecord(root);
        RemoveStaging(root);
        return result;
    } catch (const std::exception& e) {
        result.detail = QString::fromUtf8(e.what());
    }
    try {
        record.forward = false;
        WriteRecord(root, record);
        Step(r, RestoreStep::RollingBack);
        CheckFolder(saved.path(), record.savedFiles, record.savedPrints, record.files, record.damaged);
        swap.apply(saved.path(), record.savedFiles, record.damaged, nullptr);
        RemoveRecord(root);
        RemoveStaging(root);
        result.outcome = RestoreOutcome::RolledBack;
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
        // What stands in the way here (another user's file, a full disk) leaves the record as
        // it is: the next start that can goes on the same way. Only copies that are no longer
        // whole turn a finish into an undo.
        const auto blocked = [&](const QString& why, const QString& until) {
            return Recovery{RecoveryOutcome::Blocked, why, out.safetyCopy, until};
        };
        const auto after = [](const QString& failed, const QString& why) {
            return failed.isEmpty() ? why : failed + u'\r' + why;
        };
        try {
            Swap swap(dbPath, record->files, lockTimeoutMs);
            const QString staged = root.filePath(record->staged), saved = root.filePath(record->saved);
            QString failed;
            // The staged copies not whole: the restore turns back, the record saying so first.
            const auto turnBack = [&](const QString& why) -> std::optional<Recovery> {
                failed = why;
                record->forward = false;
                try {
                    WriteRecord(dbPath, *record);
                } catch (const db::DbError& e) {
                    return blocked(failed + u'\r' + e.message(), kUntilGone);
                }
                return std::nullopt;
            };
            for (;;) {
                if (record->forward) {
                    try {
                        CheckFolder(staged, record->stagedFiles, record->stagedPrints, record->files);
                    } catch (const InTheWay& e) {
                        return blocked(e.message(), kUntilOwner);
                    } catch (const db::DbError& e) {
                        if (auto stop = turnBack(e.message()))
                            return *stop;
                    }
                }
                if (!record->forward) {
                    try {
                        CheckFolder(saved, record->savedFiles, record->savedPrints, record->files, record->damaged);
                    } catch (const InTheWay& e) {
                        return blocked(after(failed, e.message()), kUntilOwner);
                    } catch (const db::DbError& e) {
                        return {RecoveryOutcome::Failed, after(failed, e.message()), out.safetyCopy, {}};
                    }
                }
                const QString& from = record->forward ? staged : saved;
                const qint64 need = ApplyNeeds(root, record->files, SizesIn(from));
                if (const qint64 free = FreeBytes(dbPath); free >= 0 && need > free)
                    return blocked(QStringLiteral("Megtelt a lemez: a megszakadt visszatöltés %1 %2 MB szabad hely kell, "
                                                  "most %3 MB van.\r%4")
                                       .arg(record->forward ? QStringLiteral("befejezéséhez")
                                                            : QStringLiteral("visszavonásához"),
                                            Megabytes(need, true), Megabytes(free, false),
                                            QDir::toNativeSeparators(dbPath)),
                                   QStringLiteral("A visszatöltést a program első olyan indítása folytatja, amikor a "
                                                  "lemezen már van %1 MB szabad hely.")
                                       .arg(Megabytes(need, true)));
                try {
                    if (record->forward)
                        swap.apply(from, record->stagedFiles, {}, hooks);
                    else
                        swap.apply(from, record->savedFiles, record->damaged, hooks);
                } catch (const CopyMissing& e) {
                    if (!record->forward)
                        return {RecoveryOutcome::Failed, after(failed, e.message()), out.safetyCopy, {}};
                    if (auto stop = turnBack(e.message()))
                        return *stop;
                    continue;
                } catch (const NotItsCopy& e) {
                    return blocked(after(failed, e.message()), kUntilWrittenAlone);
                } catch (const InTheWay& e) {
                    return blocked(after(failed, e.message()), kUntilOwner);
                } catch (const std::exception& e) {
                    return blocked(after(failed, QString::fromUtf8(e.what())), kUntilGone);
                }
                break;
            }
            out.outcome = record->forward ? RecoveryOutcome::Finished : RecoveryOutcome::Undone;
            out.damaged = record->damaged;
            RemoveRecord(dbPath);
        } catch (const RestoreError& e) {
            // Another user's file in the way, a workstation holding the files, or a
            // link in the way (refused before anything is touched): the record stays as it is.
            if (e.kind() == Kind::InTheWay || e.kind() == Kind::Refused)
                return blocked(e.message(), e.until().isEmpty() ? kUntilGone : e.until());
            return {e.kind() == Kind::Locked ? RecoveryOutcome::Busy : RecoveryOutcome::Failed, e.message(),
                    out.safetyCopy, {}};
        } catch (const std::exception& e) {
            return {RecoveryOutcome::Failed, QString::fromUtf8(e.what()), out.safetyCopy, {}};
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
