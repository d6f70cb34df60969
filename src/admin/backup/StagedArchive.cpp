#include "admin/backup/StagedArchive.h"

#include "admin/DbVersion.h"
#include "admin/backup/RestoreError.h"
#include "admin/backup/RestoreFiles.h"

#include "db/Database.h"
#include "db/HandFile.h"
#include "db/NoFollow.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <functional>

namespace gabrolix::admin {

namespace {

const QString kWholeArchive =
    QStringLiteral("A kiválasztott fájl a teljes adatbázis mentése, raktárként nem tölthető vissza.");
const QString kStoreArchive =
    QStringLiteral("A kiválasztott fájl egy raktár mentése, teljes adatbázisként nem tölthető vissza.");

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

}  // namespace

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
            const QString dir = db::RoomDir(target.storeRoom) + u'/';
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
            out.files.emplace_back(e, db::RoomDir(n) + u'/' + kDbFile);
            out.rooms << n;
        } else if (parts[1].compare(kVersionFile, Qt::CaseInsensitive) == 0) {
            out.files.emplace_back(e, db::RoomDir(n) + u'/' + kVersionFile);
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
            Refuse(notOurs.arg(db::RoomDir(n) + u'/' + kVersionFile));
    for (const auto& [e, path] : out.files) {
        if (path.endsWith(kVersionFile) && e.size > 4096)
            Refuse(QStringLiteral("A verziófájl túl nagy: %1").arg(e.name));
        CheckSizes(e);
        out.bytes += e.size;
    }
    return out;
}

namespace {

QString QuickCheck(db::Database& d, const QString& schema)
{
    db::Statement st(d, QStringLiteral("PRAGMA %1.quick_check").arg(schema));
    QStringList problems;
    while (st.step() && problems.size() < 3)
        problems << st.value(0).toString();
    return problems == QStringList{QStringLiteral("ok")} ? QString() : problems.join(u"; ");
}

}  // namespace

QString InFolder(const QString& folder, const QString& relative)
{
    const QFileInfo fi(folder);
    return db::NoLinkName(fi.path(), QDir::cleanPath(fi.fileName() + u'/' + relative));
}

namespace {

// Whether a staged version file names a later version than this program's structure. A
// store room's says 1.23 (Database::kDatabaseVersion; the builds that first recorded the
// structure wrote theirs, 1.24), so one naming a later version is of a program this one
// does not know.
bool LaterStructure(const QString& stage, const QString& versionFile)
{
    QByteArray text;
    try {
        const QFileInfo fi(stage);
        text = db::ReadNoFollow(fi.path(), fi.fileName() + u'/' + versionFile, 4096);
    } catch (const db::DbError&) {
        return false;
    }
    bool ok = false;
    const int c = CompareVersions(QString::fromUtf8(text).section(u'\n', 0, 0).trimmed(),
                                  QString::fromLatin1(db::Database::kStructureVersion), &ok);
    return ok && c > 0;
}

}  // namespace

// Every staged database opens, checks clean and has our tables for its place,
// once it has had the upgrade a store room's file gets when it is opened. A
// table this program does not know is the kitchen's own (the console makes
// them) unless a version file of the archive says a newer program wrote it.
void Extract(ZipReader& reader, const Staged& staged, const QString& stage, const Access& access,
             const ZipProgress& progress)
{
    const QFileInfo at(stage);
    const QString root = at.path(), into = at.fileName() + u'/';
    for (const auto& [entry, rel] : staged.files) {
        MakeFolderBelow(root, into + QFileInfo(rel).path(), access);
        db::HandFile fd = db::OpenNoFollow(root, into + rel, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (!fd.isOpen())
            throw db::DbError(db::NoFollowFailure(root, into + rel, QStringLiteral("A fájl nem írható: %1")));
        QFile out;
        out.open(fd.release(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        reader.read(entry, &out, QDir(root).filePath(into + rel), progress);
    }
}

void Verify(const QString& stage, const Target& target, const Staged& staged)
{
    auto broken = [](const QString& file, const QString& why) {
        Refuse(QStringLiteral("A mentésben lévő adatbázis hibás: %1\r%2").arg(file, why));
    };
    // Whichever program made the archive: this one too makes one of a folder a newer one upgraded.
    auto newer = [](const QString& file, const QStringList& what) {
        Refuse(QStringLiteral("A mentésben lévő adatbázis szerkezete újabb, mint amit ez a programváltozat ismer: a "
                              "program egy újabb változata hozta létre vagy frissítette. Ilyen az a mentés is, amelyet "
                              "ez a változat készített egy újabb változat által frissített adatbázisról. Ez a változat "
                              "nem töltheti vissza.\r%1: %2\rTelepítse a program újabb változatát, és azzal töltse "
                              "vissza!")
                   .arg(file, what.mid(0, 3).join(QStringLiteral("; "))));
    };
    // What the check found: the file is of the other place, of a newer program, or broken.
    auto judge = [&](const QString& file, const QStringList& problems, const QStringList& unknown,
                     const std::function<bool()>& otherPlace, const QString& otherText) {
        if (!problems.isEmpty() && otherPlace())
            Refuse(otherText);
        if (!unknown.isEmpty())
            newer(file, unknown);
        if (!problems.isEmpty())
            broken(file, problems.mid(0, 3).join(u'\r'));
    };
    bool later = false;
    for (const auto& [entry, rel] : staged.files)
        later = later || (rel.endsWith(kVersionFile) && LaterStructure(stage, rel));
    // Into `unknown` what only a newer program explains; tables only when it says it is one.
    QStringList unknown, kitchensOwn;
    QStringList* const ownTables = later ? nullptr : &kitchensOwn;
    QString opening = kDbFile;  // the file a newer structure is told of
    try {
        if (target.scope == Scope::StoreRoom) {
            const QString dir = db::RoomDir(target.storeRoom);
            db::Database d(InFolder(stage, dir), db::Database::Mode::OpenNoLink);
            if (const QString bad = QuickCheck(d, QStringLiteral("main")); !bad.isEmpty())
                broken(kDbFile, bad);
            try {
                d.upgradeFileAsStoreRoom();
            } catch (const db::DbError& e) {
                Refuse(QStringLiteral("A mentésben lévő adatbázis nem frissíthető: %1\r%2").arg(kDbFile, e.message()));
            }
            const QStringList p = d.checkFileAs(db::TableLocation::StoreRoom, &unknown, ownTables);
            judge(kDbFile, p, unknown, [&] { return d.checkFileAs(db::TableLocation::Root).isEmpty(); }, kWholeArchive);
            return;
        }
        db::Database d(InFolder(stage, QStringLiteral(".")), db::Database::Mode::OpenNoLink);
        if (const QString bad = QuickCheck(d, QStringLiteral("main")); !bad.isEmpty())
            broken(kDbFile, bad);
        const QStringList p = d.checkStructure(0, &unknown, ownTables);
        judge(kDbFile, p, unknown, [&] { return d.checkFileAs(db::TableLocation::StoreRoom).isEmpty(); }, kStoreArchive);
        for (int n : staged.rooms) {
            const QString file = db::RoomDir(n) + u'/' + kDbFile;
            opening = file;
            d.attach(n);  // upgrades it as it would any store room opened
            if (const QString bad = QuickCheck(d, QStringLiteral("r%1").arg(n)); !bad.isEmpty())
                broken(file, bad);
            unknown.clear();
            judge(file, d.checkStructure(n, &unknown, ownTables), unknown, [] { return false; }, QString());
        }
    } catch (const db::NewerStructure& e) {
        newer(opening, {e.subject()});
    } catch (const db::DbError& e) {
        // SQLite refused a link put in place of a staged copy: named as such.
        const QFileInfo fi(stage);
        for (const auto& [entry, rel] : staged.files)
            if (const QString link = db::LinkOnTheWay(fi.path(), fi.fileName() + u'/' + rel); !link.isEmpty())
                Refuse(db::LinkRefusal(link));
        Refuse(QStringLiteral("A mentésben lévő fájl nem Gabrolix adatbázis.\r%1").arg(e.message()));
    }
}

}  // namespace gabrolix::admin
