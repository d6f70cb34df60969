// The restore of an archive made by MakeBackup (see Backup.h).

#include "admin/Backup.h"

#include "db/Database.h"
#include "db/Snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>

namespace gabrolix::admin {

namespace {

using Kind = RestoreError::Kind;

[[noreturn]] void Refuse(const QString& why)
{
    throw RestoreError(Kind::Refused, why);
}

const QString kWholeArchive =
    QStringLiteral("A kiválasztott fájl a teljes adatbázis mentése, raktárként nem tölthető vissza.");
const QString kStoreArchive =
    QStringLiteral("A kiválasztott fájl egy raktár mentése, teljes adatbázisként nem tölthető vissza.");

// The store room of a folder name "Raktar_<n>" (any letter case), 0 for none.
int StoreRoomOfDir(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^raktar_([1-9][0-9]?)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    return n <= db::Database::kMaxStoreRooms ? n : 0;
}

// The entry's name with "\" as "/", refused when it could reach outside the
// folder it is extracted into or is no plain file or folder.
QString SafeName(const ZipEntry& e)
{
    if (e.special)
        Refuse(QStringLiteral("A csomag hivatkozást vagy eszközfájlt tartalmaz: %1").arg(e.name));
    if (e.encrypted)
        Refuse(QStringLiteral("A csomag jelszóval védett elemet tartalmaz: %1").arg(e.name));
    QString name = e.name;
    name.replace(u'\\', u'/');
    const bool folder = name.endsWith(u'/');
    const QString body = folder ? name.chopped(1) : name;
    const QString bad = QStringLiteral("A csomag tiltott elérési utat tartalmaz: %1").arg(e.name);
    if (body.isEmpty() || body.startsWith(u'/') || body.contains(u':'))
        Refuse(bad);
    for (const QChar c : body)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            Refuse(bad);
    for (const QString& part : body.split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            Refuse(bad);
    return name;
}

// The archive checked against the scope: every file entry with the path it
// gets below the alias root.
struct Staged {
    std::vector<std::pair<ZipEntry, QString>> files;  // entry, path relative to the root
    QList<int> rooms;                                  // store rooms with a database file
    qint64 bytes = 0;
};

// Limits that every real archive of ours keeps, checked before anything is
// extracted. No kitchen's database comes near 16 GiB (a store room with a
// million ledger rows has 350 MB). SQLite files deflate 2 to 10 to 1; only one
// whose pages are nearly all free (and zeroed) nears 100 to 1, where a run of
// zeros gives 1000 to 1.
constexpr qint64 kMaxDatabaseBytes = qint64(16) << 30;
constexpr qint64 kRatioCheckedFrom = qint64(16) << 20;
constexpr qint64 kMaxRatio = 500;

void CheckSizes(const ZipEntry& e)
{
    if (e.size > kMaxDatabaseBytes)
        Refuse(QStringLiteral("A csomag eleme nagyobb, mint amekkora adatbázis lehet (%1 MB): %2")
                   .arg(e.size >> 20)
                   .arg(e.name));
    if (e.size >= kRatioCheckedFrom && e.size > kMaxRatio * std::max<qint64>(e.compressedSize, 1))
        Refuse(QStringLiteral("A csomag eleme gyanúsan erősen tömörített (%1 KB-ból %2 MB lenne), nem adatbázis: %3")
                   .arg(e.compressedSize >> 10)
                   .arg(e.size >> 20)
                   .arg(e.name));
}

Staged Classify(const std::vector<ZipEntry>& entries, const Target& target)
{
    Staged out;
    if (std::none_of(entries.begin(), entries.end(), [](const ZipEntry& e) { return !e.folder; }))
        Refuse(QStringLiteral("A kiválasztott ZIP csomag üres, nem Gabrolix mentés."));
    QSet<QString> seen;
    std::vector<std::pair<ZipEntry, QString>> named;
    for (const ZipEntry& e : entries) {
        const QString name = SafeName(e);
        const QString key = name.toLower();
        if (seen.contains(key) || seen.contains(key + u'/') || (key.endsWith(u'/') && seen.contains(key.chopped(1))))
            Refuse(QStringLiteral("A csomagban kétszer szerepel: %1").arg(e.name));
        seen.insert(key);
        named.emplace_back(e, name);
    }
    const QString notOurs = QStringLiteral("A kiválasztott fájl nem Gabrolix mentés (ismeretlen elem: %1).");
    QSet<int> withVersion;
    bool root = false;
    for (const auto& [e, name] : named) {
        const QStringList parts = (e.folder ? name.chopped(1) : name).split(u'/');
        if (target.scope == Scope::StoreRoom) {
            if (parts.size() > 1 || e.folder)
                Refuse(kWholeArchive);
            const QString dir = StoreDirName(target.storeRoom) + u'/';
            if (name.compare(kDbFile, Qt::CaseInsensitive) == 0) {
                out.files.emplace_back(e, dir + kDbFile);
                out.rooms << target.storeRoom;
            } else if (name.compare(kVersionFile, Qt::CaseInsensitive) == 0) {
                out.files.emplace_back(e, dir + kVersionFile);
                withVersion << target.storeRoom;
            } else {
                Refuse(notOurs.arg(e.name));
            }
            continue;
        }
        if (parts.size() == 1 && !e.folder) {
            if (name.compare(kDbFile, Qt::CaseInsensitive) == 0) {
                out.files.emplace_back(e, kDbFile);
                root = true;
            } else if (name.compare(kVersionFile, Qt::CaseInsensitive) == 0) {
                Refuse(kStoreArchive);
            } else {
                Refuse(notOurs.arg(e.name));
            }
            continue;
        }
        const int n = StoreRoomOfDir(parts[0]);
        if (n == 0 || parts.size() > 2)
            Refuse(notOurs.arg(e.name));
        if (e.folder)
            continue;
        if (parts[1].compare(kDbFile, Qt::CaseInsensitive) == 0) {
            out.files.emplace_back(e, StoreDirName(n) + u'/' + kDbFile);
            out.rooms << n;
        } else if (parts[1].compare(kVersionFile, Qt::CaseInsensitive) == 0) {
            out.files.emplace_back(e, StoreDirName(n) + u'/' + kVersionFile);
            withVersion << n;
        } else {
            Refuse(notOurs.arg(e.name));
        }
    }
    if (target.scope == Scope::Database) {
        if (!root || out.rooms.isEmpty())
            Refuse(root ? QStringLiteral("A mentés nem tartalmaz raktárt.") : kStoreArchive);
        if (target.storeRoom > 0 && !out.rooms.contains(target.storeRoom))
            Refuse(QStringLiteral("A mentés nem tartalmazza az aktív (%1.) raktárt.").arg(target.storeRoom));
    } else if (out.rooms.isEmpty()) {
        Refuse(QStringLiteral("A kiválasztott fájl nem tartalmaz raktár adatbázist."));
    }
    for (int n : withVersion)
        if (!out.rooms.contains(n))
            Refuse(notOurs.arg(StoreDirName(n) + u'/' + kVersionFile));
    for (const auto& [e, path] : out.files) {
        if (path.endsWith(kVersionFile) && e.size > 4096)
            Refuse(QStringLiteral("A verziófájl túl nagy: %1").arg(e.name));
        CheckSizes(e);
        out.bytes += e.size;
    }
    return out;
}

qint64 FreeBytes(const RestoreRequest& r, const QString& path)
{
    if (r.freeSpace)
        return r.freeSpace(path);
    QStorageInfo info(path);
    return info.isValid() ? info.bytesAvailable() : -1;
}

QString QuickCheck(db::Database& d, const QString& schema)
{
    db::Statement st(d, QStringLiteral("PRAGMA %1.quick_check").arg(schema));
    QStringList problems;
    while (st.step() && problems.size() < 3)
        problems << st.value(0).toString();
    return problems == QStringList{QStringLiteral("ok")} ? QString() : problems.join(u"; ");
}

// Every staged database opens, checks clean and has our tables for its place.
void Verify(const QString& stage, const Target& target, const Staged& staged)
{
    auto broken = [](const QString& file, const QString& why) {
        Refuse(QStringLiteral("A mentésben lévő adatbázis hibás: %1\r%2").arg(file, why));
    };
    try {
        if (target.scope == Scope::StoreRoom) {
            const QString dir = StoreDirName(target.storeRoom);
            db::Database d(QDir(stage).filePath(dir));
            if (const QString bad = QuickCheck(d, QStringLiteral("main")); !bad.isEmpty())
                broken(kDbFile, bad);
            if (const QStringList p = d.checkFileAs(db::TableLocation::StoreRoom); !p.isEmpty()) {
                if (d.checkFileAs(db::TableLocation::Root).isEmpty())
                    Refuse(kWholeArchive);
                broken(kDbFile, p.mid(0, 3).join(u'\r'));
            }
            return;
        }
        db::Database d(stage);
        if (const QString bad = QuickCheck(d, QStringLiteral("main")); !bad.isEmpty())
            broken(kDbFile, bad);
        if (const QStringList p = d.checkStructure(0); !p.isEmpty()) {
            if (d.checkFileAs(db::TableLocation::StoreRoom).isEmpty())
                Refuse(kStoreArchive);
            broken(kDbFile, p.mid(0, 3).join(u'\r'));
        }
        for (int n : staged.rooms) {
            const QString file = StoreDirName(n) + u'/' + kDbFile;
            const QStringList p = d.checkStructure(n);
            if (!p.isEmpty())
                broken(file, p.mid(0, 3).join(u'\r'));
            if (const QString bad = QuickCheck(d, QStringLiteral("r%1").arg(n)); !bad.isEmpty())
                broken(file, bad);
        }
    } catch (const db::DbError& e) {
        Refuse(QStringLiteral("A mentésben lévő fájl nem Gabrolix adatbázis.\r%1").arg(e.message()));
    }
}

// The files a restore replaces, relative to the alias root: each store room's
// database and version file, and for the whole database the root's database.
struct FileSet {
    QStringList dbFiles;
    QStringList versionFiles;
};

FileSet TouchedFiles(const Target& target, const Staged& staged)
{
    FileSet set;
    QList<int> rooms;
    if (target.scope == Scope::StoreRoom) {
        rooms << target.storeRoom;
    } else {
        set.dbFiles << kDbFile;
        rooms = StoreRoomsOf(target.dbPath);
        for (int n : staged.rooms)
            if (!rooms.contains(n))
                rooms << n;
        std::sort(rooms.begin(), rooms.end());
    }
    for (int n : rooms) {
        set.dbFiles << StoreDirName(n) + u'/' + kDbFile;
        set.versionFiles << StoreDirName(n) + u'/' + kVersionFile;
    }
    return set;
}

QString LockedText(const QString& relative)
{
    if (relative == kDbFile)
        return QStringLiteral("Az adatbázist (felhasználók, raktárak) egy másik munkaállomás használja.\r"
                              "Próbálja újra, amikor ott befejezték a munkát!");
    return QStringLiteral("A(z) %1. raktárt egy másik munkaállomás használja.\r"
                          "Próbálja újra, amikor ott befejezték a munkát!")
        .arg(relative.section(u'/', 0, 0).mid(7));
}

// The live files of a restore, held exclusively from before the safety copy
// until the end, so that the copy is the state the restore replaces and no
// workstation writes in between.
class Swap {
public:
    Swap(const RestoreRequest& request, FileSet set) : m_r(request), m_set(std::move(set)), m_root(request.target.dbPath)
    {
        for (const QString& rel : m_set.dbFiles) {
            const QString live = m_root.filePath(rel);
            if (!QFileInfo::exists(live))
                continue;
            try {
                m_held[rel] = std::make_unique<db::ExclusiveFile>(live, m_r.lockTimeoutMs);
            } catch (const db::DatabaseLocked&) {
                throw RestoreError(Kind::Locked, LockedText(rel));
            } catch (const db::DbError& e) {
                throw RestoreError(Kind::Locked, e.message());
            }
        }
    }

    // The whole database as it stands into `stage`: the held files through their
    // lock, the others through a snapshot of their own.
    void saveTo(const QString& stage)
    {
        const QDir out(stage);
        auto save = [&](const QString& rel) {
            out.mkpath(QFileInfo(rel).path());
            if (const auto it = m_held.find(rel); it != m_held.end())
                it->second->snapshotTo(out.filePath(rel));
            else
                db::SnapshotFile(m_root.filePath(rel), out.filePath(rel));
        };
        save(kDbFile);
        for (int n : StoreRoomsOf(m_root.path())) {
            save(StoreDirName(n) + u'/' + kDbFile);
            const QString version = StoreDirName(n) + u'/' + kVersionFile;
            if (QFileInfo::exists(m_root.filePath(version)) && !QFile::copy(m_root.filePath(version), out.filePath(version)))
                throw db::DbError(QStringLiteral("A fájl nem másolható: %1").arg(m_root.filePath(version)));
        }
    }

    // Makes every file of the set what `stage` holds: copied in when it is there,
    // removed when it is not.
    void apply(const QString& stage, bool injectFailures)
    {
        const QDir from(stage);
        for (const QString& rel : m_set.dbFiles) {
            const QString source = from.filePath(rel);
            const QString live = m_root.filePath(rel);
            if (QFileInfo::exists(source)) {
                if (injectFailures && m_r.beforeReplace)
                    m_r.beforeReplace(rel);
                auto& held = m_held[rel];
                if (!held) {
                    m_root.mkpath(QFileInfo(rel).path());
                    QFile::remove(live + QStringLiteral("-journal"));  // a stray journal must not be played into it
                    held = std::make_unique<db::ExclusiveFile>(live, m_r.lockTimeoutMs, true);
                }
                held->replaceFrom(source);
            } else if (const auto it = m_held.find(rel); it != m_held.end() && it->second) {
                m_held.erase(it);
                if (!QFile::remove(live) && QFileInfo::exists(live))
                    throw db::DbError(QStringLiteral("A fájl nem törölhető: %1").arg(live));
                QFile::remove(live + QStringLiteral("-journal"));
            }
        }
        for (const QString& rel : m_set.versionFiles) {
            const QString source = from.filePath(rel);
            const QString live = m_root.filePath(rel);
            if (QFileInfo::exists(source)) {
                QFile in(source);
                QSaveFile out(live);
                if (!m_root.mkpath(QFileInfo(rel).path()) || !in.open(QIODevice::ReadOnly)
                    || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit())
                    throw db::DbError(QStringLiteral("A fájl nem írható: %1").arg(live));
            } else if (QFileInfo::exists(live) && !QFile::remove(live)) {
                throw db::DbError(QStringLiteral("A fájl nem törölhető: %1").arg(live));
            }
        }
        // A store room gone from the database leaves no empty folder behind.
        for (const QString& rel : m_set.dbFiles)
            if (rel.contains(u'/') && !QFileInfo::exists(m_root.filePath(rel)))
                m_root.rmdir(QFileInfo(rel).path());
    }

private:
    const RestoreRequest& m_r;
    FileSet m_set;
    QDir m_root;
    std::map<QString, std::unique_ptr<db::ExclusiveFile>> m_held;
};

void Step(const RestoreRequest& r, RestoreStep step)
{
    if (r.onStep)
        r.onStep(step);
}

}  // namespace

RestoreResult RestoreArchive(const RestoreRequest& r)
{
    Step(r, RestoreStep::Checking);
    QDir().mkpath(r.stagingParent);
    QTemporaryDir stage(QDir(r.stagingParent).filePath(QStringLiteral("visszatoltes-XXXXXX")));
    if (!stage.isValid())
        Refuse(QStringLiteral("Nem hozható létre ideiglenes mappa: %1").arg(r.stagingParent));

    // Nothing is touched before the archive has passed every check.
    Staged staged;
    try {
        ZipReader reader(r.archive);
        staged = Classify(reader.entries(), r.target);
        const qint64 freeStage = FreeBytes(r, stage.path());
        const qint64 freeDb = FreeBytes(r, r.target.dbPath);
        if ((freeStage >= 0 && staged.bytes > freeStage) || (freeDb >= 0 && staged.bytes > freeDb))
            Refuse(QStringLiteral("Nincs elég szabad hely a visszatöltéshez (%1 MB szükséges).")
                       .arg((staged.bytes + (1 << 20) - 1) >> 20));
        const QDir out(stage.path());
        for (const auto& [entry, rel] : staged.files) {
            out.mkpath(QFileInfo(rel).path());
            reader.read(entry, out.filePath(rel), r.progress);
        }
    } catch (const ZipError& e) {
        Refuse(e.message());
    }
    Verify(stage.path(), r.target, staged);

    Swap swap(r, TouchedFiles(r.target, staged));

    Step(r, RestoreStep::SafetyCopy);
    QTemporaryDir saved(QDir(r.stagingParent).filePath(QStringLiteral("allapot-XXXXXX")));
    try {
        if (!saved.isValid())
            throw db::DbError(r.stagingParent);
        swap.saveTo(saved.path());
        QDir().mkpath(QFileInfo(r.safetyCopy).path());
        WriteZip(r.safetyCopy, saved.path(), ArchiveNames({saved.path(), Scope::Database, 0}), r.progress);
    } catch (const std::exception& e) {
        throw RestoreError(Kind::SafetyCopy, QString::fromUtf8(e.what()));
    }
    Step(r, RestoreStep::SafetyTest);
    if (!TestZip(r.safetyCopy, r.progress).ok())
        throw RestoreError(Kind::SafetyCopy, QStringLiteral("A biztonsági másolat ellenőrzése hibát talált."));

    Step(r, RestoreStep::Restoring);
    RestoreResult result;
    try {
        swap.apply(stage.path(), true);
        return result;
    } catch (const std::exception& e) {
        result.detail = QString::fromUtf8(e.what());
    }
    Step(r, RestoreStep::RollingBack);
    try {
        swap.apply(saved.path(), false);
        result.outcome = RestoreOutcome::RolledBack;
    } catch (const std::exception& e) {
        result.outcome = RestoreOutcome::RollbackFailed;
        result.detail += u'\r' + QString::fromUtf8(e.what());
    }
    return result;
}

}  // namespace gabrolix::admin
