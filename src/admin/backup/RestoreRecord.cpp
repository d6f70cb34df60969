#include "admin/backup/RestoreRecord.h"

#include "admin/backup/InTheWay.h"

#include "db/NoFollow.h"
#include "db/Snapshot.h"
#include "db/RoomTable.h"
#include "db/SystemError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace gabrolix::admin {

RestoreLock::RestoreLock(const QString& dbPath, int timeoutMs)
{
    const QString path = QDir(dbPath).filePath(kLockFile);
    const Access access = AccessOf(dbPath);
    // Never a link's target: the lock file is given the database file's access.
    // Nor a database file under another name: a lock taken and let go there would take SQLite's.
    // Made with that access when missing; one that is there keeps its own.
    const db::HandFile root = db::HandFile::Folder(dbPath);
    m_file = root.isOpen() ? MakeOwnFile(root.fd(), QFile::encodeName(kLockFile), O_RDWR, access) : db::HandFile();
    if (!m_file.isOpen()) {
        const int error = m_file.error();
        m_error = QStringLiteral("A visszatöltés zárfájlja nem nyitható meg: %1\r(%2)")
                      .arg(QDir::toNativeSeparators(path), db::SystemFailure(error));
        m_until = kUntilOpens;
        if (error == ELOOP || error == EMLINK) {
            m_error = db::LinkRefusal(path);
            m_until = kUntilLinkGone;
        } else {
            try {
                CheckUse(path, Need::ReadWrite);  // another user's: named with its owner
            } catch (const InTheWay& e) {
                m_error = e.message();
                m_until = kUntilOwner;
            }
        }
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(m_file.fd(), F_SETLK, &fl) == 0) {
            m_held = true;
            return;
        }
        if (clock.elapsed() >= timeoutMs)
            return;
        ::usleep(20'000);
    }
}

QMap<QString, qint64> FolderFiles(const QString& folder, const FileSet& set)
{
    QMap<QString, qint64> out;
    for (const QStringList* list : {&set.dbFiles, &set.versionFiles})
        for (const QString& rel : *list)
            if (const QFileInfo fi(QDir(folder).filePath(rel)); fi.isFile() && !fi.isSymLink())
                out[rel] = fi.size();
    return out;
}

namespace {

// `relative` in one of a restore's folders, named for SQLite so that no link below the root is followed.
QString ForSqlite(const QString& folder, const QString& relative)
{
    const QFileInfo fi(folder);
    return db::NoLinkName(fi.path(), fi.fileName() + u'/' + relative);
}

// The print of `relative` in one of a restore's folders: SQLite's, or of a damaged
// file's bytes their hash (no connection has such a copy open).
QString PrintOf(const QString& folder, const QString& relative, const QStringList& asBytes)
{
    if (!asBytes.contains(relative))
        return db::Fingerprint(ForSqlite(folder, relative));
    const QFileInfo fi(folder);
    const QByteArray bytes =
        db::ReadNoFollow(fi.path(), fi.fileName() + u'/' + relative, std::numeric_limits<qint64>::max());
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace

QMap<QString, QString> FolderPrints(const QString& folder, const FileSet& set, const QStringList& asBytes)
{
    QMap<QString, QString> out;
    for (const QString& rel : set.dbFiles)
        if (const QFileInfo fi(QDir(folder).filePath(rel)); fi.isFile() && !fi.isSymLink())
            out[rel] = PrintOf(folder, rel, asBytes);
    return out;
}

// A folder still holds what the record says: applying it makes the files whole.
// What this user may not read there is in its way (InTheWay), not missing.
void CheckFolder(const QString& folder, const QMap<QString, qint64>& expected, const QMap<QString, QString>& prints,
                 const FileSet& set, const QStringList& asBytes)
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
    // Its size kept, a copy spoilt since may no longer be read: it is not whole either.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!set.dbFiles.contains(it.key()))
            continue;
        const QString file = QDir::toNativeSeparators(QDir(folder).filePath(it.key()));
        QString print;
        try {
            print = PrintOf(folder, it.key(), asBytes);
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("A visszatöltés ideiglenes mappájában lévő adatbázis nem olvasható: %1\r%2")
                                  .arg(file, e.message()));
        }
        if (prints.contains(it.key()) && prints.value(it.key()) != print)
            throw db::DbError(QStringLiteral("A visszatöltés ideiglenes mappájában lévő adatbázis megváltozott: %1").arg(file));
    }
}

// Whether the record says of every file what applying either folder makes of it.
// Applying a folder removes the files it does not hold, so a list that leaves
// out what a restore always has would remove live files: the root's database
// (whole database) or the store room's is in the staged folder (the saved state
// lacks it only where the live file was gone), every database file of the record
// in one of them at least, and the archive brought a store room.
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
    if (!r.stagedFiles.contains(always))
        return false;
    bool room = false;
    for (const QString& rel : set.dbFiles) {
        if (!r.stagedFiles.contains(rel) && !r.savedFiles.contains(rel))
            return false;
        room = room || (rel != kDbFile && r.stagedFiles.contains(rel));
    }
    return room;
}

namespace {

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

QJsonObject PrintsToJson(const QMap<QString, QString>& prints)
{
    QJsonObject o;
    for (auto it = prints.begin(); it != prints.end(); ++it)
        o[it.key()] = it.value();
    return o;
}

QMap<QString, QString> PrintsFromJson(const QJsonObject& o)
{
    QMap<QString, QString> out;
    for (auto it = o.begin(); it != o.end(); ++it)
        out[it.key()] = it.value().toString();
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
    return parts.size() == 2 && parts[1] == file && StoreRoomOfDir(parts[0]) > 0 && parts[0] == db::RoomDir(StoreRoomOfDir(parts[0]));
}

}  // namespace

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
    o[QStringLiteral("uj_lenyomatok")] = PrintsToJson(r.stagedPrints);
    o[QStringLiteral("regi_lenyomatok")] = PrintsToJson(r.savedPrints);
    o[QStringLiteral("serult")] = QJsonArray::fromStringList(r.damaged);
    const QDir root(dbPath);
    const QString temp = root.filePath(kNewRecordFile);
    const QByteArray text = QJsonDocument(o).toJson();
    const QString unwritable = QStringLiteral("A visszatöltés naplója nem írható: %1").arg(temp);
    // A new file of our own, never what a link left at the name points to.
    const db::HandFile folder = db::HandFile::Folder(dbPath);
    const QByteArray tempName = QFile::encodeName(kNewRecordFile);
    if (folder.isOpen())
        ::unlinkat(folder.fd(), tempName.constData(), 0);
    db::HandFile f = folder.isOpen()
                         ? db::HandFile::OpenAt(folder.fd(), tempName, O_WRONLY | O_CREAT | O_EXCL, 0600)
                         : db::HandFile();
    if (!f.isOpen())
        throw db::DbError(unwritable);
    Share(f.fd(), AccessOf(dbPath), false);
    if (!f.writeAll(text) || ::fsync(f.fd()) != 0 || f.close() != 0)
        throw db::DbError(unwritable);
    if (::renameat(folder.fd(), tempName.constData(), folder.fd(), QFile::encodeName(kRecordFile).constData()) != 0
        || !SyncFolder(dbPath))
        throw db::DbError(QStringLiteral("A visszatöltés naplója nem írható: %1").arg(root.filePath(kRecordFile)));
}

void RemoveRecord(const QString& dbPath)
{
    db::RemoveNoFollow(dbPath, kRecordFile);
    SyncFolder(dbPath);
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
    r.stagedPrints = PrintsFromJson(o.value(QStringLiteral("uj_lenyomatok")).toObject());
    r.savedPrints = PrintsFromJson(o.value(QStringLiteral("regi_lenyomatok")).toObject());
    for (const QJsonValue v : o.value(QStringLiteral("serult")).toArray())
        r.damaged << v.toString();
    const bool valid = (r.forward || dir == u"visszaallitas") && ValidFolder(r.staged, kStagePrefix)
                       && ValidFolder(r.saved, kSavedPrefix) && !r.files.dbFiles.isEmpty()
                       && std::all_of(r.files.dbFiles.begin(), r.files.dbFiles.end(),
                                      [](const QString& rel) { return ValidRelative(rel, kDbFile); })
                       && std::all_of(r.files.versionFiles.begin(), r.files.versionFiles.end(),
                                      [](const QString& rel) { return ValidRelative(rel, kVersionFile); })
                       && std::all_of(r.damaged.begin(), r.damaged.end(),
                                      [&](const QString& rel) { return r.files.dbFiles.contains(rel); });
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
    db::RemoveNoFollow(dbPath, kNewRecordFile);
    // While a record is there (its removal failed) its folders are what the next start needs.
    if (QFileInfo::exists(root.filePath(kRecordFile)))
        return;
    for (const QFileInfo& fi : StagingEntries(root))
        if (fi.isSymLink() || fi.isDir())
            db::RemoveTreeNoFollow(dbPath, fi.fileName());  // a link only as a link, never what it points to
}

StagingFolder::StagingFolder(const QString& root, const QString& prefix, const Access& access) : m_root(root)
{
    const db::HandFile dir = db::HandFile::Folder(root);
    QByteArray name;
    if (dir.isOpen())
        m_folder = MakeOwnUnique(dir.fd(), QFile::encodeName(prefix), {}, db::NewKind::Folder, access, &name);
    m_name = QFile::decodeName(name);
}

StagingFolder::~StagingFolder()
{
    if (isValid() && !m_kept)
        db::RemoveTreeNoFollow(m_root, m_name);
}

QString StagingFolder::path() const
{
    return QDir(m_root).filePath(m_name);
}

}  // namespace gabrolix::admin
