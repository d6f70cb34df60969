#include "admin/backup/SecondNames.h"

#include "admin/backup/Basics.h"
#include "db/Database.h"
#include "db/NoFollow.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>

namespace gabrolix::admin {

QString SameAsOwnFile(const QString& root, const QString& path, const QString& except)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};  // a new file
    for (int n = 0; n <= db::Database::kMaxStoreRooms; ++n) {
        const QString file = n == 0 ? kDbFile : db::RoomDir(n) + u'/' + kDbFile;
        for (const QString& name : {file, QString(file + QStringLiteral("-journal"))}) {
            struct stat ours {};
            if (name != except && ::stat(QFile::encodeName(QDir(root).filePath(name)).constData(), &ours) == 0
                && ours.st_dev == st.st_dev && ours.st_ino == st.st_ino)
                return name;
        }
    }
    return {};
}

QString SecondNameRefusal(const QString& root, const QString& relative)
{
    const QString path = QDir(root).filePath(relative);
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1)
        return {};
    const QString other = SameAsOwnFile(root, path, relative);
    if (other.isEmpty())
        return db::LinkRefusal(path);
    return QStringLiteral("Az adatbázis két fájlja ugyanannak a fájlnak két neve (hivatkozás, link), a program ezért "
                          "egyiket sem olvassa és nem is írja:\r%1\r%2\r"
                          "Tegye mindkét név helyére a saját adatbázisfájlját, vagy törölje a fölösleges nevet!")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QDir(root).filePath(other)));
}

}  // namespace gabrolix::admin
