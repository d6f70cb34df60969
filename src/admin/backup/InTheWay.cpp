/*
 * Turns a missing permission into an InTheWay error naming the path, the system's reason and the
 * owner; CheckLiveSide runs it over each database file, its journal and folder before anything is
 * replaced.
 */
#include "admin/backup/InTheWay.h"

#include "admin/backup/OwnFiles.h"

#include "db/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gabrolix::admin {

void CheckUse(const QString& path, Need need)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A path that is not there passes: nothing stands in the way.
    if (::lstat(name.constData(), &st) != 0)
        return;
    // Indexed by Need's order; WriteIn means creating and removing names in a folder, so write and
    // search. AT_EACCESS tests the effective ids.
    static const int kBits[] = {R_OK, R_OK | W_OK, R_OK | X_OK, W_OK | X_OK};
    if (::faccessat(AT_FDCWD, name.constData(), kBits[int(need)], AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
        return;
    const int error = errno;
    throw InTheWay(QStringLiteral("%1 útban van a visszatöltésnek: %2\r(%3; %4 tulajdona)")
                       .arg(S_ISDIR(st.st_mode) ? QStringLiteral("Egy mappa") : QStringLiteral("Egy fájl"),
                            QDir::toNativeSeparators(path), db::SystemFailure(error), db::OwnerName(st.st_uid)));
}

void CheckLiveSide(const QDir& root, const FileSet& set)
{
    for (const QString& rel : set.dbFiles) {
        const QString live = root.filePath(rel);
        CheckUse(live, Need::ReadWrite);
        CheckUse(live + QStringLiteral("-journal"), Need::ReadWrite);
        const QString folder = QFileInfo(live).absolutePath();
        // A store room folder still to be made is created in the root, so the root must be
        // writable instead.
        CheckUse(QFileInfo::exists(folder) ? folder : root.absolutePath(), Need::WriteIn);
    }
}

}  // namespace gabrolix::admin
