// The restore of an archive made by MakeBackup (see Backup.h).

#include "admin/Backup.h"
#include "admin/BackupWork.h"
#include "admin/DbVersion.h"

#include "db/Database.h"
#include "db/NoFollow.h"
#include "db/Snapshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace gabrolix::admin {

namespace {

using Kind = RestoreError::Kind;

constexpr qint64 kTenthMB = (qint64(1) << 20) / 10;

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

// The nearest folder at or above `path` that is there.
QString Existing(const QString& path)
{
    QString at = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at)
        at = QFileInfo(at).absolutePath();
    return at;
}

qint64 FreeBytes(const QString& path)
{
    QStorageInfo info(Existing(path));
    return info.isValid() ? info.bytesAvailable() : -1;
}

qint64 FreeBytes(const RestoreRequest& r, const QString& path)
{
    return r.freeSpace ? r.freeSpace(path) : FreeBytes(path);
}

QString QuickCheck(db::Database& d, const QString& schema)
{
    db::Statement st(d, QStringLiteral("PRAGMA %1.quick_check").arg(schema));
    QStringList problems;
    while (st.step() && problems.size() < 3)
        problems << st.value(0).toString();
    return problems == QStringList{QStringLiteral("ok")} ? QString() : problems.join(u"; ");
}

// `relative` in one of a restore's folders (`folder`, straight below the alias
// root), named for SQLite so that no link below the root is followed.
QString InFolder(const QString& folder, const QString& relative)
{
    const QFileInfo fi(folder);
    return db::NoLinkName(fi.path(), QDir::cleanPath(fi.fileName() + u'/' + relative));
}

// Whether a staged version file names a later structure than this program's.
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

// Every staged database opens, checks clean and has our tables for its place,
// once it has had the upgrade a store room's file gets when it is opened. A
// table this program does not know is the kitchen's own (the console makes
// them) unless a version file of the archive says a newer program wrote it.
void Verify(const QString& stage, const Target& target, const Staged& staged)
{
    auto broken = [](const QString& file, const QString& why) {
        Refuse(QStringLiteral("A mentésben lévő adatbázis hibás: %1\r%2").arg(file, why));
    };
    auto newer = [](const QString& file, const QStringList& what) {
        Refuse(QStringLiteral("A mentést a program egy újabb változata készítette, ez a változat nem töltheti vissza.\r"
                              "%1: %2\rTelepítse a program újabb változatát!")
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
    try {
        if (target.scope == Scope::StoreRoom) {
            const QString dir = StoreDirName(target.storeRoom);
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
            const QString file = StoreDirName(n) + u'/' + kDbFile;
            d.attach(n);  // upgrades it as it would any store room opened
            if (const QString bad = QuickCheck(d, QStringLiteral("r%1").arg(n)); !bad.isEmpty())
                broken(file, bad);
            unknown.clear();
            judge(file, d.checkStructure(n, &unknown, ownTables), unknown, [] { return false; }, QString());
        }
    } catch (const db::DbError& e) {
        // SQLite refused a link put in place of a staged copy: named as such.
        const QFileInfo fi(stage);
        for (const auto& [entry, rel] : staged.files)
            if (const QString link = db::LinkOnTheWay(fi.path(), fi.fileName() + u'/' + rel); !link.isEmpty())
                Refuse(db::LinkRefusal(link));
        Refuse(QStringLiteral("A mentésben lévő fájl nem Gabrolix adatbázis.\r%1").arg(e.message()));
    }
}

// Who may use the files a restore leaves beside the database: whoever may use
// the database file, as SQLite gives its journals the database file's mode (and
// its owner, when it runs as root). Any workstation may have to finish the restore.
// A database shared by a group has its files in that group, whichever member made them.
struct Access {
    mode_t mode = 0644;
    uid_t uid = uid_t(-1);
    gid_t gid = gid_t(-1);
    bool setgid = false;  // the database folder passes its group on to what is made in it
};

Access AccessOf(const QString& dbPath)
{
    Access a;
    struct stat st {};
    // The file itself: a link there gives no access to copy.
    if (::lstat(QFile::encodeName(QDir(dbPath).filePath(kDbFile)).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        a.mode = st.st_mode & 0777;
        a.uid = st.st_uid;
        a.gid = st.st_gid;
    }
    if (::stat(QFile::encodeName(dbPath).constData(), &st) == 0)
        a.setgid = (st.st_mode & S_ISGID) != 0;
    return a;
}

// Gives a file or folder of our own that access (a folder may be entered by
// whoever may read it). Where the file system keeps no modes it stays as it is.
// A member of the database file's group may give it that group; root gives the owner too.
void Share(int fd, const Access& a, bool folder)
{
    struct stat st {};
    const bool root = ::geteuid() == 0;
    if (::fstat(fd, &st) != 0 || (st.st_uid != ::geteuid() && !root))
        return;
    if (root && a.uid != uid_t(-1) && (st.st_uid != a.uid || st.st_gid != a.gid) && ::fchown(fd, a.uid, a.gid) != 0) {
        // stays the creator's
    } else if (!root && a.gid != gid_t(-1) && st.st_gid != a.gid && ::fchown(fd, uid_t(-1), a.gid) != 0) {
        // not a member: stays in the creator's group
    }
    // After the owner: a change of owner or group may take the setgid bit away.
    const mode_t want = folder ? a.mode | ((a.mode & 0444) >> 2) | (a.setgid ? S_ISGID : 0) : a.mode;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != want && ::fchmod(fd, want) != 0) {
        // the file system keeps no modes
    }
}

}  // namespace

// The reason an open() failed, in words.
QString OpenFailure(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("nincs hozzá jogosultság");
    case EROFS: return QStringLiteral("a mappa csak olvasható");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("a mappa nem található");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("nincs elég hely a lemezen");
    case ELOOP:
    case EMLINK: return QStringLiteral("a fájl helyén hivatkozás áll");
    default: return QStringLiteral("rendszerhiba %1").arg(error);
    }
}

namespace {

// Gives a file or folder of our own at `path` (no database file SQLite has open) that
// access; a link there is left alone: whoever may write the folder could have put it.
void ShareAt(const QString& path, const Access& access, bool folder)
{
    const int fd = db::RefuseHardLinked(
        ::open(QFile::encodeName(path).constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd < 0)
        return;
    Share(fd, access, folder);
    ::close(fd);
}

// Why a folder could not be made, in brackets: what stops it in the nearest folder above that is there.
QString WhyNoFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(Existing(QFileInfo(path).absolutePath()));
    struct stat st {};
    int error = 0;
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        error = ENOTDIR;
    else if (::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        error = errno;
    else if (struct statvfs fs {}; ::statvfs(name.constData(), &fs) == 0 && fs.f_bavail == 0)
        error = ENOSPC;
    return error == 0 ? QString() : QStringLiteral(" (%1)").arg(OpenFailure(error));
}

// The folder `rel` below `base` (a store room's, or "." for `base` itself); when
// missing, made open to whoever may use the database from the start: what a
// restore cut off leaves there is any workstation's to finish or remove.
void MakeFolder(const QDir& base, const QString& rel, const Access& access)
{
    const QString path = base.filePath(rel);
    if (rel == u"." || QFileInfo(path).isDir())
        return;
    if (!base.mkpath(rel))
        throw db::DbError(QStringLiteral("A mappa nem hozható létre: %1").arg(path) + WhyNoFolder(path));
    ShareAt(path, access, true);
}

// The folder `relative` below the alias root (the folders above it there already),
// made when missing as MakeFolder makes it; a link at it or on the way is refused.
void MakeFolderBelow(const QString& root, const QString& relative, const Access& access)
{
    if (relative.isEmpty() || relative == u".")
        return;
    bool made = false;
    const int fd = db::MakeFolderNoFollow(root, relative, 0777, &made);
    if (fd < 0)
        throw db::DbError(db::NoFollowFailure(root, relative, QStringLiteral("A mappa nem hozható létre: %1")));
    if (made)
        Share(fd, access, true);
    ::close(fd);
}

// Removes `relative` below the alias root, a link there and never what it points to;
// a link on the way is refused.
void RemoveBelow(const QString& root, const QString& relative)
{
    if (!db::RemoveNoFollow(root, relative))
        throw db::DbError(db::NoFollowFailure(root, relative, QStringLiteral("A fájl nem törölhető: %1")));
}

}  // namespace

bool MakeSharedFolder(const QString& folder, const QString& dbPath)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    try {
        MakeFolder(QDir(), path, AccessOf(dbPath));
    } catch (const db::DbError&) {
        return false;
    }
    // One of ours made before (by a program that gave it no group) gets it now.
    ShareAt(path, AccessOf(dbPath), true);
    return true;
}

void ShareLikeDatabase(const QString& path, const QString& dbPath)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode))
        ShareAt(path, AccessOf(dbPath), S_ISDIR(st.st_mode));
}

namespace {

// The group of a database file the restore brought, and its owner when it runs as
// root: the database file's, set by name (no descriptor of ours on a file SQLite holds).
void ShareOwner(const QString& root, const QString& relative, const Access& a)
{
    const bool asRoot = ::geteuid() == 0;
    if (a.gid == gid_t(-1) || (asRoot && a.uid == uid_t(-1)))
        return;
    if (!db::ChownNoFollow(root, relative, asRoot ? a.uid : uid_t(-1), a.gid)) {
        // stays the creator's (or in the creator's group, for a user not in the database's)
    }
}

// Data and name of a file or folder on the disk, or false.
bool Sync(const QString& path, bool folder)
{
    const int fd =
        db::RefuseHardLinked(::open(QFile::encodeName(path).constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Every file and folder below `dir` (a restore's folder straight below the root,
// none of them open in SQLite), and `dir` itself, on the disk and open to whoever
// may use the database; none reached through a link.
void SyncTree(const QString& dir, const Access& access)
{
    const QFileInfo fi(dir);
    QString failed;
    if (!db::WalkNoFollow(fi.path(), fi.fileName(),
                          [&](int fd, bool folder) {
                              Share(fd, access, folder);
                              return ::fsync(fd) == 0;
                          },
                          &failed))
        throw db::DbError(errno == ELOOP ? db::LinkRefusal(failed)
                                         : QStringLiteral("A fájl nem írható lemezre: %1").arg(failed));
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

// What the safety copy reads: the root's database and every store room's files.
FileSet SavedFiles(const QString& root)
{
    FileSet set{{kDbFile}, {}};
    for (int n : StoreRoomsOf(root)) {
        set.dbFiles << StoreDirName(n) + u'/' + kDbFile;
        set.versionFiles << StoreDirName(n) + u'/' + kVersionFile;
    }
    return set;
}

// A link at one of the files (a database file's journal included) or at a store
// room's folder refuses the work before anything is read or written.
void RefuseLinks(const QString& root, const FileSet& set)
{
    try {
        for (const QString& rel : set.dbFiles)
            db::RefuseLinkAtDatabase(root, rel);
        for (const QString& rel : set.versionFiles)
            db::RefuseLinkOnTheWay(root, rel);
    } catch (const db::DbError& e) {
        Refuse(e.message());
    }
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

// ---------------------------------------------------------------- room on the disk

// Room for what else is written: the record (twice while it is replaced), version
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

// What the saved state of the whole database takes: a copy of each file.
qint64 SavedBytes(const QDir& root)
{
    qint64 bytes = SizeOf(root.filePath(kDbFile));
    for (int n : StoreRoomsOf(root.path()))
        bytes += SizeOf(root.filePath(StoreDirName(n) + u'/' + kDbFile))
                 + SizeOf(root.filePath(StoreDirName(n) + u'/' + kVersionFile));
    return bytes;
}

QString Megabytes(qint64 bytes, bool up)
{
    const qint64 tenths = up ? (bytes + kTenthMB - 1) / kTenthMB : bytes / kTenthMB;
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

// The file system a path is on (the nearest folder that is there), 0 when unknown.
dev_t DeviceOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(Existing(path)).constData(), &st) == 0 ? st.st_dev : 0;
}

void RequireRoom(const RestoreRequest& r, const QString& where, qint64 need)
{
    const qint64 free = FreeBytes(r, where);
    if (free >= 0 && need > free)
        Refuse(QStringLiteral("Nincs elég szabad hely a visszatöltéshez: %1 MB kell, %2 MB szabad.\r%3")
                   .arg(Megabytes(need, true), Megabytes(free, false), QDir::toNativeSeparators(where)));
}

// Room for all that the restore writes, on each file system it writes to, asked for
// before anything is written: the staged copies, the saved state of the whole
// database and its safety copy (deflated, at most its size), the replacing of the
// live files and, after a failure, their putting back.
void CheckRoom(const RestoreRequest& r, const Staged& staged)
{
    const QDir root(r.target.dbPath);
    QMap<QString, qint64> brought;
    for (const auto& [entry, rel] : staged.files)
        brought[rel] = entry.size;
    const FileSet set = TouchedFiles(r.target, staged);
    const qint64 saved = SavedBytes(root);
    const qint64 beside = staged.bytes + saved + ApplyNeeds(root, set, [&](const QString& rel) { return brought.value(rel); });
    const qint64 copy = saved + saved / 256 + Slack(set.dbFiles.size() + set.versionFiles.size());
    const QString folder = QFileInfo(r.safetyCopy).absolutePath();
    const dev_t device = DeviceOf(root.path());
    const bool one = device != 0 && device == DeviceOf(folder);
    RequireRoom(r, root.path(), one ? beside + copy : beside);
    if (!one)
        RequireRoom(r, folder, copy);
}

// ---------------------------------------------------------------- in the way

// Something this user may not change stands in a restore's way: another user's
// file it may not write (a journal a kill left, under that user's umask), a folder
// it may not write in, a full disk. It stops the restore where it is; it never
// turns a finish into an undo.
class InTheWay : public db::DbError {
public:
    using db::DbError::DbError;
};

// The user name of the owner of a file, or its number where the system knows none.
QString OwnerName(uid_t uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("a(z) %1 azonosítójú felhasználó").arg(uid);
}

enum class Need { Read, ReadWrite, Enter, WriteIn };

// Throws InTheWay when `path` is there and this user may not use it as `need`
// says, naming it and its owner.
void CheckUse(const QString& path, Need need)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return;
    static const int kBits[] = {R_OK, R_OK | W_OK, R_OK | X_OK, W_OK | X_OK};
    if (::faccessat(AT_FDCWD, name.constData(), kBits[int(need)], AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
        return;
    const int error = errno;
    throw InTheWay(QStringLiteral("%1 útban van a visszatöltésnek: %2\r(%3; %4 tulajdona)")
                       .arg(S_ISDIR(st.st_mode) ? QStringLiteral("Egy mappa") : QStringLiteral("Egy fájl"),
                            QDir::toNativeSeparators(path), OpenFailure(error), OwnerName(st.st_uid)));
}

// What replacing the files needs of the live side: each database file there and its
// journal read and written, the folders they lie in (or, where one is still to be
// made, the folder above) written in.
void CheckLiveSide(const QDir& root, const FileSet& set)
{
    for (const QString& rel : set.dbFiles) {
        const QString live = root.filePath(rel);
        CheckUse(live, Need::ReadWrite);
        CheckUse(live + QStringLiteral("-journal"), Need::ReadWrite);
        const QString folder = QFileInfo(live).absolutePath();
        CheckUse(QFileInfo::exists(folder) ? folder : root.absolutePath(), Need::WriteIn);
    }
}

// The live files of a restore, held exclusively from before the safety copy
// until the end, so that the copy is the state the restore replaces and no
// workstation writes in between.
class Swap {
public:
    Swap(const QString& root, FileSet set, int lockTimeoutMs)
        : m_set(std::move(set)), m_root(root), m_access(AccessOf(root)), m_lockTimeoutMs(lockTimeoutMs)
    {
        RefuseLinks(root, m_set);
        try {
            CheckLiveSide(m_root, m_set);
        } catch (const InTheWay& e) {
            throw RestoreError(Kind::InTheWay, e.message());
        }
        for (const QString& rel : m_set.dbFiles) {
            if (!QFileInfo::exists(m_root.filePath(rel)))
                continue;
            try {
                m_held[rel] = std::make_unique<db::ExclusiveFile>(db::NoLinkName(root, rel), m_lockTimeoutMs);
            } catch (const db::DatabaseLocked&) {
                throw RestoreError(Kind::Locked, LockedText(rel));
            } catch (const db::DbError& e) {
                throw RestoreError(Kind::InTheWay, e.message());
            }
        }
    }

    const FileSet& files() const { return m_set; }

    // The whole database as it stands into `stage` (a folder straight below the
    // root): the held files through their lock, the others through a snapshot of
    // their own; none through a link.
    void saveTo(const QString& stage)
    {
        const QString root = m_root.path();
        const QString into = QFileInfo(stage).fileName() + u'/';
        auto save = [&](const QString& rel) {
            MakeFolderBelow(root, into + QFileInfo(rel).path(), m_access);
            if (const auto it = m_held.find(rel); it != m_held.end() && it->second) {
                it->second->snapshotTo(db::NoLinkName(root, into + rel));
            } else {
                db::RefuseLinkAtDatabase(root, rel);
                db::SnapshotFile(db::NoLinkName(root, rel), db::NoLinkName(root, into + rel));
            }
        };
        save(kDbFile);
        for (int n : StoreRoomsOf(root)) {
            save(StoreDirName(n) + u'/' + kDbFile);
            const QString version = StoreDirName(n) + u'/' + kVersionFile;
            if (db::PresentNoFollow(root, version))
                copyFile(version, into + version);
        }
    }

    // Makes every file of the set what `stage` (a folder straight below the root)
    // holds: copied in when it is there, removed when it is not. Done again after a
    // break, it gives the same result. `hooks` (the restore's own request) is told
    // of each database file replaced. No link is followed, there or in the root.
    void apply(const QString& stage, const RestoreRequest* hooks)
    {
        const QString root = m_root.path();
        const QString from = QFileInfo(stage).fileName() + u'/';
        const QString journal = QStringLiteral("-journal");
        for (const QString& rel : m_set.dbFiles) {
            if (db::PresentNoFollow(root, from + rel)) {
                if (hooks && hooks->beforeReplace)
                    hooks->beforeReplace(rel);
                auto& held = m_held[rel];
                if (!held) {
                    MakeFolderBelow(root, QFileInfo(rel).path(), m_access);
                    RemoveBelow(root, rel + journal);  // a stray journal must not be played into it
                    struct stat st {};
                    const bool modeOf = ::lstat(QFile::encodeName(m_root.filePath(kDbFile)).constData(), &st) == 0
                                        && S_ISREG(st.st_mode);
                    const QString live = db::NoLinkName(root, rel);
                    held = std::make_unique<db::ExclusiveFile>(live, m_lockTimeoutMs, true,
                                                               modeOf ? db::NoLinkName(root, kDbFile) : QString());
                    ShareOwner(root, rel, m_access);
                }
                // The journal first, and the group's: a kill while the file is copied leaves it,
                // half written, to the others. Emptied, it stays while the file is held.
                held->makeJournal([&] { ShareOwner(root, rel + journal, m_access); });
                held->replaceFrom(db::NoLinkName(root, from + rel));
                if (hooks && hooks->afterReplace)
                    hooks->afterReplace(rel);
            } else if (const auto it = m_held.find(rel); it != m_held.end() && it->second) {
                m_held.erase(it);
                RemoveBelow(root, rel);
                RemoveBelow(root, rel + journal);
            }
        }
        for (const QString& rel : m_set.versionFiles) {
            if (db::PresentNoFollow(root, from + rel)) {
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

private:
    // A version file copied whole from one name below the root to another.
    void copyFile(const QString& from, const QString& to)
    {
        db::ReplaceNoFollow(m_root.path(), to, db::ReadNoFollow(m_root.path(), from, 1 << 20),
                            [&](int fd) { Share(fd, m_access, false); });
    }

    FileSet m_set;
    QDir m_root;
    Access m_access;
    int m_lockTimeoutMs;
    std::map<QString, std::unique_ptr<db::ExclusiveFile>> m_held;
};

void Step(const RestoreRequest& r, RestoreStep step)
{
    if (r.onStep)
        r.onStep(step);
}

// ---------------------------------------------------------------- the record

// While files are replaced, the alias root holds a record of the restore: the
// files it replaces, the folder with the archive's copies and the one with the
// state before. Every workstation looks for it at start, before it opens the
// database, and finishes or undoes the restore. A lock on a file beside it
// lets one workstation at a time restore or recover.

// One workstation at a time: a POSIX lock on a file of its own (no database
// file), let go when this object ends or the process dies.
class RestoreLock {
public:
    RestoreLock(const QString& dbPath, int timeoutMs)
    {
        const QString path = QDir(dbPath).filePath(kLockFile);
        const Access access = AccessOf(dbPath);
        // Never a link's target: the lock file is given the database file's access.
        // Nor a database file under another name: a lock taken and let go there would take SQLite's.
        m_fd = db::RefuseHardLinked(
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, access.mode));
        if (m_fd < 0) {
            const int error = errno;
            m_error = QStringLiteral("A visszatöltés zárfájlja nem nyitható meg: %1\r(%2)")
                          .arg(QDir::toNativeSeparators(path), OpenFailure(error));
            if (error == ELOOP || error == EMLINK) {
                m_error = db::LinkRefusal(path);
            } else {
                try {
                    CheckUse(path, Need::ReadWrite);  // another user's: named with its owner
                } catch (const InTheWay& e) {
                    m_error = e.message();
                }
            }
            return;
        }
        Share(m_fd, access, false);
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(m_fd, F_SETLK, &fl) == 0) {
                m_held = true;
                return;
            }
            if (clock.elapsed() >= timeoutMs)
                return;
            ::usleep(20'000);
        }
    }
    ~RestoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY(RestoreLock)
    bool held() const { return m_held; }
    // Why the lock file could not be opened; empty when it was (held or not).
    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_held = false;
    QString m_error;
};

struct Record {
    bool forward = true;  // finishing the restore; false: putting the saved state back
    QString staged, saved;  // folder names in the alias root
    QString safetyCopy;
    FileSet files;
    // What each folder held when the record was written: a file and its size.
    QMap<QString, qint64> stagedFiles, savedFiles;
};

QMap<QString, qint64> FolderFiles(const QString& folder, const FileSet& set)
{
    QMap<QString, qint64> out;
    for (const QStringList* list : {&set.dbFiles, &set.versionFiles})
        for (const QString& rel : *list)
            if (const QFileInfo fi(QDir(folder).filePath(rel)); fi.isFile() && !fi.isSymLink())
                out[rel] = fi.size();
    return out;
}

// A folder still holds what the record says: applying it makes the files whole.
// What this user may not read there is in its way (InTheWay), not missing.
void CheckFolder(const QString& folder, const QMap<QString, qint64>& expected, const FileSet& set)
{
    const QFileInfo fi(folder);
    const QString missing = QStringLiteral("A visszatöltés ideiglenes mappája hiányos: %1").arg(folder);
    if (fi.isSymLink() || !fi.isDir())
        throw db::DbError(missing);
    CheckUse(folder, Need::Enter);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QString file = QDir(folder).filePath(it.key());
        CheckUse(QFileInfo(file).absolutePath(), Need::Enter);
        CheckUse(file, Need::Read);
    }
    if (FolderFiles(folder, set) != expected)
        throw db::DbError(missing);
}

// Whether the record says of every file what applying either folder makes of it.
// Applying a folder removes the files it does not hold, so a list that leaves
// out what a restore always has would remove live files: the root's database
// (whole database) or the store room's is in both folders, every database file
// of the record in one of them at least, and the archive brought a store room.
bool Complete(const Record& r)
{
    const FileSet& set = r.files;
    auto sized = [&](const QMap<QString, qint64>& list) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            const bool database = set.dbFiles.contains(it.key());
            if (!database && !set.versionFiles.contains(it.key()))
                return false;
            if (it.value() < (database ? 1 : 0))
                return false;
            if (!database && !list.contains(it.key().section(u'/', 0, 0) + u'/' + kDbFile))
                return false;  // a version file without its store room
        }
        return true;
    };
    if (!sized(r.stagedFiles) || !sized(r.savedFiles))
        return false;
    const QString always = set.dbFiles.contains(kDbFile) ? kDbFile : set.dbFiles.value(0);
    if (!r.stagedFiles.contains(always) || !r.savedFiles.contains(always))
        return false;
    bool room = false;
    for (const QString& rel : set.dbFiles) {
        if (!r.stagedFiles.contains(rel) && !r.savedFiles.contains(rel))
            return false;
        room = room || (rel != kDbFile && r.stagedFiles.contains(rel));
    }
    return room;
}

QJsonObject ToJson(const QMap<QString, qint64>& files)
{
    QJsonObject o;
    for (auto it = files.begin(); it != files.end(); ++it)
        o[it.key()] = double(it.value());
    return o;
}

QMap<QString, qint64> FromJson(const QJsonObject& o)
{
    QMap<QString, qint64> out;
    for (auto it = o.begin(); it != o.end(); ++it)
        out[it.key()] = qint64(it.value().toDouble(-1));
    return out;
}

bool ValidFolder(const QString& name, const QString& prefix)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    return name.startsWith(prefix) && re.match(name.mid(prefix.size())).hasMatch();
}

bool ValidRelative(const QString& rel, const QString& file)
{
    if (rel == file)
        return true;
    const QStringList parts = rel.split(u'/');
    return parts.size() == 2 && parts[1] == file && StoreRoomOfDir(parts[0]) > 0 && parts[0] == StoreDirName(StoreRoomOfDir(parts[0]));
}

// The record written whole or not at all: a new file renamed over the old one.
void WriteRecord(const QString& dbPath, const Record& r)
{
    QJsonObject o;
    o[QStringLiteral("irany")] = r.forward ? QStringLiteral("visszatoltes") : QStringLiteral("visszaallitas");
    o[QStringLiteral("uj")] = r.staged;
    o[QStringLiteral("regi")] = r.saved;
    o[QStringLiteral("biztonsagi_mentes")] = r.safetyCopy;
    o[QStringLiteral("adatbazisok")] = QJsonArray::fromStringList(r.files.dbFiles);
    o[QStringLiteral("verziofajlok")] = QJsonArray::fromStringList(r.files.versionFiles);
    o[QStringLiteral("uj_fajlok")] = ToJson(r.stagedFiles);
    o[QStringLiteral("regi_fajlok")] = ToJson(r.savedFiles);
    const QDir root(dbPath);
    const QString temp = root.filePath(kNewRecordFile);
    QFile f(temp);
    const QByteArray text = QJsonDocument(o).toJson();
    const QString unwritable = QStringLiteral("A visszatöltés naplója nem írható: %1").arg(temp);
    // A new file of our own, never what a link left at the name points to.
    QFile::remove(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw db::DbError(unwritable);
    Share(f.handle(), AccessOf(dbPath), false);
    if (f.write(text) != text.size() || !f.flush() || ::fsync(f.handle()) != 0)
        throw db::DbError(unwritable);
    f.close();
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(root.filePath(kRecordFile)).constData()) != 0
        || !Sync(dbPath, true))
        throw db::DbError(QStringLiteral("A visszatöltés naplója nem írható: %1").arg(root.filePath(kRecordFile)));
}

void RemoveRecord(const QString& dbPath)
{
    QFile::remove(QDir(dbPath).filePath(kRecordFile));
    Sync(dbPath, true);
}

// The record, or nothing when there is none; throws DbError when it cannot be read
// or does not say of every file what to make of it (then nothing may be applied).
std::optional<Record> ReadRecord(const QString& dbPath)
{
    QFile f(QDir(dbPath).filePath(kRecordFile));
    if (!db::PresentNoFollow(dbPath, kRecordFile))
        return std::nullopt;
    const QString bad = QStringLiteral("A visszatöltés naplója sérült: %1").arg(f.fileName());
    // A link at its name refuses it naming the link: nothing is read through one.
    db::RefuseLinkOnTheWay(dbPath, kRecordFile);
    QByteArray text;
    try {
        text = db::ReadNoFollow(dbPath, kRecordFile, 1 << 20);
    } catch (const db::DbError&) {
        throw db::DbError(bad);
    }
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    Record r;
    const QString dir = o.value(QStringLiteral("irany")).toString();
    r.forward = dir == u"visszatoltes";
    r.staged = o.value(QStringLiteral("uj")).toString();
    r.saved = o.value(QStringLiteral("regi")).toString();
    r.safetyCopy = o.value(QStringLiteral("biztonsagi_mentes")).toString();
    for (const QJsonValue v : o.value(QStringLiteral("adatbazisok")).toArray())
        r.files.dbFiles << v.toString();
    for (const QJsonValue v : o.value(QStringLiteral("verziofajlok")).toArray())
        r.files.versionFiles << v.toString();
    r.stagedFiles = FromJson(o.value(QStringLiteral("uj_fajlok")).toObject());
    r.savedFiles = FromJson(o.value(QStringLiteral("regi_fajlok")).toObject());
    const bool valid = (r.forward || dir == u"visszaallitas") && ValidFolder(r.staged, kStagePrefix)
                       && ValidFolder(r.saved, kSavedPrefix) && !r.files.dbFiles.isEmpty()
                       && std::all_of(r.files.dbFiles.begin(), r.files.dbFiles.end(),
                                      [](const QString& rel) { return ValidRelative(rel, kDbFile); })
                       && std::all_of(r.files.versionFiles.begin(), r.files.versionFiles.end(),
                                      [](const QString& rel) { return ValidRelative(rel, kVersionFile); });
    if (!valid)
        throw db::DbError(bad);
    if (!Complete(r))
        throw db::DbError(QStringLiteral("A visszatöltés naplója nem sorolja fel a visszatöltés minden fájlját "
                                         "a méretével, ezért a program egyetlen fájlhoz sem nyúlt: %1")
                              .arg(f.fileName()));
    return r;
}

// The entries of the alias root named like a restore's staging folders.
QFileInfoList StagingEntries(const QDir& root)
{
    return root.entryInfoList({kStagePrefix + u'*', kSavedPrefix + u'*'},
                              QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The staging folders of restores that no record names any more, and a record
// never renamed into place (cut off while it was written).
void RemoveStaging(const QString& dbPath)
{
    const QDir root(dbPath);
    QFile::remove(root.filePath(kNewRecordFile));
    // While a record is there (its removal failed) its folders are what the next start needs.
    if (QFileInfo::exists(root.filePath(kRecordFile)))
        return;
    for (const QFileInfo& fi : StagingEntries(root))
        if (fi.isSymLink() || fi.isDir())
            db::RemoveTreeNoFollow(dbPath, fi.fileName());  // a link only as a link, never what it points to
}

// A restore's folder straight below the alias root, removed when it goes unless
// kept, through no link: whoever may write the root could have put one in its place.
class StagingFolder {
public:
    StagingFolder(const QString& root, const QString& prefix)
        : m_root(root), m_dir(QDir(root).filePath(prefix + QStringLiteral("XXXXXX")))
    {
        m_dir.setAutoRemove(false);
    }
    ~StagingFolder()
    {
        if (m_dir.isValid() && !m_kept)
            db::RemoveTreeNoFollow(m_root, QFileInfo(m_dir.path()).fileName());
    }
    Q_DISABLE_COPY(StagingFolder)
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    void keep() { m_kept = true; }

private:
    QString m_root;
    QTemporaryDir m_dir;
    bool m_kept = false;
};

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
    // A store room's archive replaces a store room that is there: undoing it puts that one back.
    if (r.target.scope == Scope::StoreRoom
        && !QFileInfo::exists(QDir(root).filePath(StoreDirName(r.target.storeRoom) + u'/' + kDbFile)))
        Refuse(QStringLiteral("A(z) %1. raktár nem található.").arg(r.target.storeRoom));
    // What a backup or a safety copy killed before left in the Backup folder takes room.
    RemoveDeadBackups(QFileInfo(r.safetyCopy).absolutePath());
    // The copies lie beside the database, so that any workstation can finish the restore.
    const Access access = AccessOf(root);
    StagingFolder stage(root, kStagePrefix);
    if (!stage.isValid())
        Refuse(QStringLiteral("Nem hozható létre ideiglenes mappa: %1").arg(root));
    ShareAt(stage.path(), access, true);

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
            const int fd = db::OpenNoFollow(root, into + rel, O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0)
                throw db::DbError(db::NoFollowFailure(root, into + rel, QStringLiteral("A fájl nem írható: %1")));
            QFile out;
            out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
            reader.read(entry, &out, QDir(root).filePath(into + rel), r.progress);
        }
    } catch (const ZipError& e) {
        Refuse(e.message());
    } catch (const db::DbError& e) {
        Refuse(e.message());
    }
    Verify(stage.path(), r.target, staged);

    RefuseLinks(root, SavedFiles(root));
    Swap swap(root, TouchedFiles(r.target, staged), r.lockTimeoutMs);

    Step(r, RestoreStep::SafetyCopy);
    StagingFolder saved(root, kSavedPrefix);
    try {
        if (!saved.isValid())
            throw db::DbError(root);
        ShareAt(saved.path(), access, true);
        swap.saveTo(saved.path());
        // Whoever restores next replaces the copy; a failed start points every user to it.
        MakeFolder(QDir(), QFileInfo(r.safetyCopy).absolutePath(), access);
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
    try {
        // What the next start could not apply is not begun.
        if (!Complete(record))
            throw db::DbError(QStringLiteral("A visszatöltés fájljai változtak a mentés közben."));
        SyncTree(stage.path(), access);
        SyncTree(saved.path(), access);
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
    try {
        swap.apply(stage.path(), &r);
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
        CheckFolder(saved.path(), record.savedFiles, record.files);
        swap.apply(saved.path(), nullptr);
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

Recovery RecoverRestore(const QString& dbPath, int lockTimeoutMs)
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
            return {RecoveryOutcome::Blocked, lock.error(), {}};
        return {RecoveryOutcome::Busy, {}, {}};
    }
    Recovery out;
    std::optional<Record> record;
    try {
        record = ReadRecord(dbPath);
    } catch (const db::DbError& e) {
        return {RecoveryOutcome::Failed, e.message(), {}};
    }
    if (record) {
        out.safetyCopy = record->safetyCopy;
        // What stands in the way here (another user's file, a full disk) leaves the record as
        // it is: the next start that can goes on the same way. Only copies that are no longer
        // whole turn a finish into an undo.
        const auto blocked = [&](const QString& why) {
            return Recovery{RecoveryOutcome::Blocked, why, out.safetyCopy};
        };
        try {
            Swap swap(dbPath, record->files, lockTimeoutMs);
            const QString staged = root.filePath(record->staged), saved = root.filePath(record->saved);
            QString failed;
            if (record->forward) {
                try {
                    CheckFolder(staged, record->stagedFiles, record->files);
                } catch (const InTheWay& e) {
                    return blocked(e.message());
                } catch (const db::DbError& e) {
                    failed = e.message();
                    record->forward = false;
                    try {
                        WriteRecord(dbPath, *record);
                    } catch (const db::DbError& e) {
                        return blocked(failed + u'\r' + e.message());
                    }
                }
            }
            if (!record->forward) {
                try {
                    CheckFolder(saved, record->savedFiles, record->files);
                } catch (const InTheWay& e) {
                    return blocked((failed.isEmpty() ? QString() : failed + u'\r') + e.message());
                } catch (const db::DbError& e) {
                    return {RecoveryOutcome::Failed, (failed.isEmpty() ? QString() : failed + u'\r') + e.message(),
                            out.safetyCopy};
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
                                        QDir::toNativeSeparators(dbPath)));
            try {
                swap.apply(from, nullptr);
            } catch (const std::exception& e) {
                return blocked((failed.isEmpty() ? QString() : failed + u'\r') + QString::fromUtf8(e.what()));
            }
            out.outcome = record->forward ? RecoveryOutcome::Finished : RecoveryOutcome::Undone;
            RemoveRecord(dbPath);
        } catch (const RestoreError& e) {
            // Another user's file in the way, a workstation holding the files, or a
            // link in the way (refused before anything is touched): the record stays as it is.
            if (e.kind() == Kind::InTheWay || e.kind() == Kind::Refused)
                return blocked(e.message());
            return {e.kind() == Kind::Locked ? RecoveryOutcome::Busy : RecoveryOutcome::Failed, e.message(),
                    out.safetyCopy};
        } catch (const std::exception& e) {
            return {RecoveryOutcome::Failed, QString::fromUtf8(e.what()), out.safetyCopy};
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
