/*
 * Detects a database file that is also reachable under another name through a hard link.
 * SecondNameRefusal checks the named file without following links and goes on only for a plain
 * file with more than one link. It then asks SameAsOwnFile, which compares device and inode
 * against every name the program uses below the root, leaving out the file's own name. The refusal
 * names both paths when the other name is one of the program's, and otherwise tells how to search
 * the disk for it.
 */
#include "admin/backup/SecondNames.h"

#include "admin/backup/Basics.h"
#include "db/Database.h"
#include "db/NoFollow.h"
#include "db/RoomTable.h"
#include "db/SystemError.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>

namespace gabrolix::admin {

QString SameAsOwnFile(const QString& root, const QString& path, const QString& except)
{
    struct stat st {};
    // This stat follows links, so the identity compared is that of the file finally reached.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};  // a new file
    // Every name the program gives a file there: looked at, none opened.
    QStringList names = {kDbFile, kDbFile + QStringLiteral("-journal"), kRecordFile, kNewRecordFile, kLockFile};
    // Every possible room up to kMaxStoreRooms is listed, including rooms not in use, since any of
    // them may hold the other name.
    for (int n = 1; n <= db::Database::kMaxStoreRooms; ++n) {
        const QString dir = db::RoomDir(n) + u'/';
        names << dir + kDbFile << dir + kDbFile + QStringLiteral("-journal") << dir + kVersionFile;
    }
    // The first name in list order that matches is returned, so the root's own files are reported
    // before any store room's.
    for (const QString& name : names) {
        struct stat ours {};
        if (name != except && ::stat(QFile::encodeName(QDir(root).filePath(name)).constData(), &ours) == 0
            && ours.st_dev == st.st_dev && ours.st_ino == st.st_ino)
            return name;
    }
    return {};
}

QString SecondNameRefusal(const QString& root, const QString& relative)
{
    const QString path = QDir(root).filePath(relative);
    struct stat st {};
    // lstat makes a symbolic link here return empty; a missing file, one that is not plain, or one
    // with a single link all give empty too.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1)
        return {};
    // The file's own relative name is passed as the exception, so it cannot match itself.
    const QString other = SameAsOwnFile(root, path, relative);
    if (other.isEmpty())
        // Not a link to remove: the name is the file's as much as the other one, which is
        // found only by a search of the disk.
        return QStringLiteral("Az adatbázis egyik fájljának máshol is van neve (hard link): ugyanez a fájl egy másik "
                              "néven is látszik, amely nem a program fájljai közül való, talán egy másik adatbázisé. "
                              "A program ezért nem olvassa és nem is írja:\r%1\r"
                              "A másik nevet a rendszergazda keresheti meg (például: find \"%2\" -xdev -samefile \"%1\"). "
                              "Amelyik név a fölösleges, azt törölje; ha ez a név az, a helyére tegye vissza a saját "
                              "adatbázisfájlját (például egy mentés visszatöltésével)!")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(db::DiskOf(path)));
    return QStringLiteral("Az adatbázis mappájának két fájlja ugyanannak a fájlnak két neve (hard link), a program "
                          "ezért egyiket sem olvassa és nem is írja:\r%1\r%2\r"
                          "Tegye mindkét név helyére a saját fájlját, vagy törölje a fölösleges nevet!")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QDir(root).filePath(other)));
}

}  // namespace gabrolix::admin
