#include "admin/backup/RestoreRecord.h"

#include "admin/backup/OwnFiles.h"

#include "db/DbError.h"
#include "db/NoFollow.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <fcntl.h>

namespace gabrolix::admin {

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

}  // namespace gabrolix::admin
