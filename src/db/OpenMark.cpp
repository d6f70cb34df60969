#include "db/OpenMark.h"

#include "db/FileRegistry.h"
#include "db/NoFollow.h"
#include "db/OwnFile.h"
#include "db/SystemError.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace gabrolix::db {

namespace {

// A lock of the open file description on `length` bytes from `start` (0: to the end and beyond).
bool Lock(int fd, int cmd, short type, qint64 start, qint64 length, struct flock* fl)
{
    *fl = {};
    fl->l_type = type;
    fl->l_whence = SEEK_SET;
    fl->l_start = off_t(start);
    fl->l_len = off_t(length);
    return ::fcntl(fd, cmd, fl) == 0;
}

}  // namespace

OpenMark::OpenMark(const QString& root, const QString& name) : m_path(QDir(root).filePath(name))
{
    const QByteArray file = QFile::encodeName(name);
    const HandFile folder = HandFile::Folder(root);
    if (!folder.isOpen()) {
        fail(QStringLiteral("A zárfájl nem nyitható meg: %1 (%2)"), folder.error());
        return;
    }
    // Judged before any descriptor of it exists: the close of one would let go of the
    // locks SQLite holds on a database file put at this name.
    struct stat st {};
    if (::fstatat(folder.fd(), file.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const int refused = S_ISLNK(st.st_mode) ? ELOOP : !S_ISREG(st.st_mode) ? ENXIO : IsOpenDatabase(st) ? EBUSY : 0;
        if (refused != 0) {
            fail(QStringLiteral("A zárfájl nem nyitható meg: %1 (%2)"), refused);
            return;
        }
    }
    // Not held up by a pipe put there since the look.
    m_file = MakeOwnFile(folder.fd(), file, O_RDWR | O_NONBLOCK, AccessOf(root));
    if (!m_file.isOpen()) {
        fail(QStringLiteral("A zárfájl nem nyitható meg: %1 (%2)"), m_file.error());
        return;
    }
    if (::fstat(m_file.fd(), &st) != 0 || !S_ISREG(st.st_mode) || IsOpenDatabase(st)) {
        const int error = IsOpenDatabase(st) ? EBUSY : ENXIO;
        if (error == EBUSY)
            KeepForGood(m_file.release());  // never closed: SQLite's locks are on it
        m_file.close();
        fail(QStringLiteral("A zárfájl nem nyitható meg: %1 (%2)"), error);
    }
}

bool OpenMark::fail(const QString& what, int error)
{
    if (error == ELOOP || error == EMLINK)
        m_error = LinkRefusal(m_path);
    else
        m_error = what.arg(QDir::toNativeSeparators(m_path),
                           error == EBUSY ? QStringLiteral("a program egyik nyitott adatbázisfájlja áll a helyén")
                                          : SystemFailure(error));
    return false;
}

bool OpenMark::mark(qint64 byte)
{
    if (!m_file.isOpen())
        return false;
    struct flock fl {};
    return Lock(m_file.fd(), F_OFD_SETLK, F_RDLCK, byte, 1, &fl)
           || fail(QStringLiteral("A zárfájl nem zárolható: %1 (%2)"), errno);
}

void OpenMark::keepOnly(std::optional<qint64> byte)
{
    if (!m_file.isOpen())
        return;
    struct flock fl {};
    if (!byte) {
        Lock(m_file.fd(), F_OFD_SETLK, F_UNLCK, 0, 0, &fl);
        return;
    }
    if (*byte > 0)
        Lock(m_file.fd(), F_OFD_SETLK, F_UNLCK, 0, *byte, &fl);
    Lock(m_file.fd(), F_OFD_SETLK, F_UNLCK, *byte + 1, 0, &fl);
}

std::optional<bool> OpenMark::markedElsewhere(qint64 byte)
{
    if (!m_file.isOpen())
        return std::nullopt;
    // Asked as a write lock would be: any other description's mark stands in its way.
    struct flock fl {};
    if (!Lock(m_file.fd(), F_OFD_GETLK, F_WRLCK, byte, 1, &fl)) {
        fail(QStringLiteral("A zárfájl zárjai nem kérdezhetők le: %1 (%2)"), errno);
        return std::nullopt;
    }
    return fl.l_type != F_UNLCK;
}

}  // namespace gabrolix::db
