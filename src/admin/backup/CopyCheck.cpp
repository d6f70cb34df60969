#include "admin/backup/CopyCheck.h"

#include "admin/backup/InTheWay.h"

#include "db/NoFollow.h"
#include "db/Snapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <limits>

namespace gabrolix::admin {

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
        throw CopiesNotWhole(missing);
    CheckUse(folder, Need::Enter);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QString file = QDir(folder).filePath(it.key());
        CheckUse(QFileInfo(file).absolutePath(), Need::Enter);
        CheckUse(file, Need::Read);
    }
    if (FolderFiles(folder, set) != expected)
        throw CopiesNotWhole(missing);
    // Its size kept, a copy spoilt since may no longer be read: it is not whole either.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!set.dbFiles.contains(it.key()))
            continue;
        const QString file = QDir::toNativeSeparators(QDir(folder).filePath(it.key()));
        QString print;
        try {
            print = PrintOf(folder, it.key(), asBytes);
        } catch (const db::DbError& e) {
            throw CopiesNotWhole(QStringLiteral("A visszatöltés ideiglenes mappájában lévő adatbázis nem olvasható: %1\r%2")
                                  .arg(file, e.message()));
        }
        if (prints.contains(it.key()) && prints.value(it.key()) != print)
            throw CopiesNotWhole(QStringLiteral("A visszatöltés ideiglenes mappájában lévő adatbázis megváltozott: %1").arg(file));
    }
}

}  // namespace gabrolix::admin
