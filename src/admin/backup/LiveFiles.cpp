#include "admin/backup/LiveFiles.h"

#include "admin/backup/InTheWay.h"
#include "admin/backup/RestoreError.h"
#include "admin/backup/SecondNames.h"

#include "db/Database.h"
#include "db/NoFollow.h"
#include "db/OpenGate.h"
#include "db/Snapshot.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace gabrolix::admin {

namespace {

using Kind = RestoreError::Kind;

// A database file copied as bytes is read whole, whatever its size.
constexpr qint64 kWholeFile = std::numeric_limits<qint64>::max();

QString LockedText(const QString& relative)
{
    if (relative == kDbFile)
        return QStringLiteral("Az adatbázist (felhasználók, raktárak) egy másik munkaállomás használja.\r"
                              "Próbálja újra, amikor ott befejezték a munkát!");
    return QStringLiteral("A(z) %1. raktárt egy másik munkaállomás használja.\r"
                          "Próbálja újra, amikor ott befejezték a munkát!")
        .arg(relative.section(u'/', 0, 0).mid(7));
}

}  // namespace

LiveFiles::LiveFiles(const QString& root, FileSet set, int lockTimeoutMs)
    : m_set(std::move(set)), m_root(root), m_access(AccessOf(root)), m_lockTimeoutMs(lockTimeoutMs)
{
    try {
        RefuseLinks(root, m_set);
    } catch (const RestoreError& e) {
        throw RestoreError(e.kind(), e.message(), e.until().isEmpty() ? kUntilLinkGone : e.until());
    }
    try {
        CheckLiveSide(m_root, m_set);
    } catch (const InTheWay& e) {
        throw RestoreError(Kind::InTheWay, e.message(), kUntilOwner);
    }
    for (const QString& rel : m_set.dbFiles) {
        if (!QFileInfo::exists(m_root.filePath(rel)))
            continue;
        // One SQLite cannot read is held too: a workstation that had it open before the
        // damage reads it still, and goes on with what is put into it.
        bool damaged = false;
        m_held[rel] = hold(rel, m_lockTimeoutMs, &damaged);
        if (damaged)
            m_damaged << rel;
    }
}

LiveFiles::~LiveFiles() = default;

void LiveFiles::saveTo(const QString& stage)
{
    const QString root = m_root.path();
    const QString into = QFileInfo(stage).fileName() + u'/';
    auto save = [&](const QString& rel) {
        MakeFolderBelow(root, into + QFileInfo(rel).path(), m_access);
        if (const auto it = m_held.find(rel); it != m_held.end() && it->second && it->second->damaged()) {
            writeFile(into + rel, it->second->bytes());  // its bytes as they are, for an undo to put back
        } else if (it != m_held.end() && it->second) {
            it->second->snapshotTo(db::NoLinkName(root, into + rel));
        } else {
            db::RefuseLinkAtDatabase(root, rel);
            if (const QString refusal = SecondNameRefusal(root, rel); !refusal.isEmpty())
                throw db::DbError(refusal);
            db::SnapshotFile(db::NoLinkName(root, rel), db::NoLinkName(root, into + rel));
        }
    };
    save(kDbFile);
    for (int n : db::StoreRoomsOf(root)) {
        save(db::RoomDir(n) + u'/' + kDbFile);
        const QString version = db::RoomDir(n) + u'/' + kVersionFile;
        if (db::PresentNoFollow(root, version))
            copyFile(version, into + version);
    }
}

void LiveFiles::apply(const QString& stage, const QMap<QString, qint64>& listed, const QStringList& asBytes,
                      const ReplaceHooks& hooks)
{
    const QString root = m_root.path();
    const QString from = QFileInfo(stage).fileName() + u'/';
    const QString journal = QStringLiteral("-journal");
    // The record says what the folder holds: a listed copy that is not there is no file
    // the archive lacks, it means the copies are not whole.
    const auto listedThere = [&](const QString& rel) {
        if (!listed.contains(rel))
            return false;
        if (!db::PresentNoFollow(root, from + rel))
            throw CopiesNotWhole(QStringLiteral("A visszatöltés ideiglenes mappája hiányos, ez a fájl eltűnt belőle: %1")
                                  .arg(QDir::toNativeSeparators(m_root.filePath(from + rel))));
        return true;
    };
    for (const QString& rel : m_set.dbFiles) {
        if (listedThere(rel)) {
            if (hooks.before)
                hooks.before(rel);
            auto& held = m_held[rel];
            if (!held)
                held = holdOrMake(rel);
            if (asBytes.contains(rel)) {
                // A damaged file's bytes go back into the file itself, as they were.
                held->putBytes(db::ReadNoFollow(root, from + rel, kWholeFile));
                held.reset();
                if (hooks.after)
                    hooks.after(rel);
                continue;
            }
            // The journal first, and the group's: a kill while the file is copied leaves it,
            // half written, to the others. One there already is SQLite's, kept while the file is held.
            MakeEmptyFileBelow(root, rel + journal, m_access);
            const QString copy = db::NoLinkName(root, from + rel);
            const QString print = db::Fingerprint(copy);
            held->replaceFrom(copy);
            if (hooks.after)
                hooks.after(rel);
            held = verified(rel, print);
        } else if (const auto it = m_held.find(rel);
                   (it != m_held.end() && it->second) || m_damaged.contains(rel) || m_made.contains(rel)) {
            // Held, damaged, or made here: a file whose new hold was refused is gone too.
            m_held.erase(rel);
            RemoveBelow(root, rel);
            RemoveBelow(root, rel + journal);
        }
    }
    for (const QString& rel : m_set.versionFiles) {
        if (listedThere(rel)) {
            MakeFolderBelow(root, QFileInfo(rel).path(), m_access);
            copyFile(from + rel, rel);
        } else {
            RemoveBelow(root, rel);
        }
    }
    // A store room gone from the database leaves no empty folder behind.
    for (const QString& rel : m_set.dbFiles)
        if (rel.contains(u'/') && !QFileInfo::exists(m_root.filePath(rel)))
            m_root.rmdir(QFileInfo(rel).path());
}

std::unique_ptr<db::ExclusiveFile> LiveFiles::holdOrMake(const QString& rel)
{
    const QString root = m_root.path();
    const QString journal = rel + QStringLiteral("-journal");
    MakeFolderBelow(root, QFileInfo(rel).path(), m_access);
    RemoveBelow(root, journal);  // a stray journal must not be played into it
    if (MakeEmptyFileBelow(root, rel, m_access)) {
        m_made << rel;
        // SQLite writes a new file's first page as it first holds it, through a journal of
        // its own making, in its maker's group: that one goes, and ours takes its place
        // before the copy is written.
        hold(rel, db::ExclusiveFile::kUntilFree).reset();
        RemoveBelow(root, journal);
    }
    bool damaged = false;  // a file half put back before a break is held too
    return hold(rel, db::ExclusiveFile::kUntilFree, &damaged);
}

std::unique_ptr<db::ExclusiveFile> LiveFiles::verified(const QString& rel, const QString& print)
{
    // Opened anew: what SQLite wrote is what the next connection finds (a second name at
    // the journal's, say, has the journal written into the file itself and then emptied).
    // Another workstation's read in between goes away: waited for, it turns back nothing.
    m_held[rel].reset();
    auto held = hold(rel, db::ExclusiveFile::kUntilFree);
    if (held->fingerprint() != print)
        throw NotItsCopy(QStringLiteral("A visszatöltött fájl nem azt tartalmazza, ami a mentésben van: %1\r"
                                        "Valami más is ír bele, például a naplófájlja helyén álló másik név "
                                        "(hivatkozás).")
                             .arg(QDir::toNativeSeparators(m_root.filePath(rel))));
    return held;
}

std::unique_ptr<db::ExclusiveFile> LiveFiles::hold(const QString& rel, int waitMs, bool* damaged)
{
    const QString root = m_root.path();
    try {
        db::RefuseLinkAtDatabase(root, rel);
    } catch (const db::DbError& e) {
        throw RestoreError(Kind::Refused, e.message(), kUntilLinkGone);
    }
    std::unique_ptr<db::ExclusiveFile> held;
    try {
        held = std::make_unique<db::ExclusiveFile>(db::NoLinkName(root, rel), waitMs, damaged != nullptr);
        if (damaged)
            *damaged = held->damaged();
    } catch (const db::DatabaseLocked&) {
        throw RestoreError(Kind::Locked, LockedText(rel));
    } catch (const db::DbError& e) {
        throw RestoreError(Kind::InTheWay, e.message(), kUntilOpens);
    }
    // Given a second name since it was looked at: the file held may not be ours.
    if (const QString refusal = SecondNameRefusal(root, rel); !refusal.isEmpty())
        throw RestoreError(Kind::Refused, refusal, kUntilOneName);
    return held;
}

void LiveFiles::copyFile(const QString& from, const QString& to, qint64 limit)
{
    writeFile(to, db::ReadNoFollow(m_root.path(), from, limit));
}

void LiveFiles::writeFile(const QString& to, const QByteArray& bytes)
{
    db::ReplaceNoFollow(m_root.path(), to, bytes, [&](int fd) { Share(fd, m_access, false); });
}

}  // namespace gabrolix::admin
