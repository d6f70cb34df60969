/*
 * Turns a failed system call's errno into a few Hungarian words, names the owner of a user id, and
 * finds the mount point that holds a path. SystemFailure maps each errno it knows to a short
 * reason and falls back to the number. OwnerName asks the password database through getpwuid_r and
 * falls back to words with the id. DiskOf climbs from the path to the nearest existing folder,
 * then keeps climbing while the device number stays the same.
 */
#include "db/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>

namespace gabrolix::db {

QString SystemFailure(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("nincs hozzá jogosultság");
    case EROFS: return QStringLiteral("a lemez csak olvasható");
    case ENOENT: return QStringLiteral("nem található");
    case ENOTDIR: return QStringLiteral("a mappája nem található");
    case EISDIR: return QStringLiteral("nem fájl, hanem mappa");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("megtelt a lemez");
    case EIO: return QStringLiteral("lemez- vagy hálózati hiba");
    case ENXIO:
    case ENODEV: return QStringLiteral("nem közönséges fájl");
    case ELOOP: return QStringLiteral("a fájl helyén hivatkozás (link) áll");
    case EMLINK: return QStringLiteral("a fájlnak máshol is van neve (hard link)");
    default: return QStringLiteral("rendszerhiba %1").arg(error);
    }
}

QString OwnerName(uid_t uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    // getpwuid_r writes the entry's strings into this buffer; any failure, including a buffer too
    // small for the entry, falls through to the numbered text.
    char buffer[4096];
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("a(z) %1 azonosítójú felhasználó").arg(uid);
}

QString DiskOf(const QString& path)
{
    QString at = QFileInfo(path).absoluteFilePath();
    struct stat st {};
    // A name only looked at: a link on the way would at worst name another disk.
    while (::stat(QFile::encodeName(at).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // QFileInfo::path of an absolute path drops its last part, and at the root it returns the
        // root itself, which ends the climb. A path not yet created, or a file, thus yields its
        // nearest existing folder.
        const QString up = QFileInfo(at).path();
        if (up == at)
            return at;
        at = up;
    }
    for (;;) {
        const QString up = QFileInfo(at).path();
        struct stat above {};
        // The first parent on another device, or one that cannot be stat'ed, marks `at` as the
        // mount point. For example, /home/u/x on a disk mounted at /home stops at /home, because /
        // has a different st_dev.
        if (up == at || ::stat(QFile::encodeName(up).constData(), &above) != 0 || above.st_dev != st.st_dev)
            return at;
        at = up;
    }
}

}  // namespace gabrolix::db
