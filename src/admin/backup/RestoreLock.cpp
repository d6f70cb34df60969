#include "admin/backup/RestoreLock.h"

#include "admin/backup/Basics.h"
#include "admin/backup/InTheWay.h"
#include "admin/backup/RestoreError.h"
#include "admin/backup/OwnFiles.h"

#include "db/NoFollow.h"
#include "db/SystemError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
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

}  // namespace gabrolix::admin
