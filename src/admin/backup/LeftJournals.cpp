#include "admin/backup/LeftJournals.h"

#include "db/Database.h"
#include "db/OpenGate.h"
#include "db/NoFollow.h"
#include "db/RoomTable.h"
#include "db/SetAside.h"

#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gabrolix::admin {

namespace {

// A plain file of this user's with one name, no other.
bool OwnJournal(const QString& journal)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(journal).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1
           && st.st_uid == ::geteuid();
}

// The empty folders of this user's beside the database file `rel` names are set aside in.
void RemoveLeftAsideFolders(const QString& rootDir, const QString& rel)
{
    const QString above = QFileInfo(rel).path();
    db::HandFile folder = above == u"." ? db::HandFile::Folder(rootDir, true)
                                        : db::OpenNoFollow(rootDir, above, O_RDONLY | O_DIRECTORY);
    const int listed = folder.isOpen() ? ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0) : -1;
    DIR* d = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!d) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    const QByteArray file = QFile::encodeName(QFileInfo(rel).fileName());
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(d))
        if (db::IsSetAsideFolderName(e->d_name, file))
            names.emplace_back(e->d_name);
    ::closedir(d);
    for (const QByteArray& name : names) {
        struct stat st {};
        if (::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)
            && st.st_uid == ::geteuid())
            ::unlinkat(folder.fd(), name.constData(), AT_REMOVEDIR);  // only ever an empty one
    }
}

}  // namespace

void ClearLeftJournals(const QString& rootDir)
{
    db::InstallFileGate();
    for (int n = 0; n <= db::Database::kMaxStoreRooms; ++n) {
        const QString rel = n == 0 ? QString::fromLatin1(db::Database::kFileName)
                                   : db::RoomDir(n) + u'/' + QString::fromLatin1(db::Database::kFileName);
        if (n == 0 || db::PresentNoFollow(rootDir, db::RoomDir(n)))
            RemoveLeftAsideFolders(rootDir, rel);
        const QString journal = rel + QStringLiteral("-journal");
        if (!OwnJournal(db::NoLinkName(rootDir, journal)) || !db::LinkOnTheWay(rootDir, journal).isEmpty()
            || !db::JournalNamesProblem(db::NoLinkName(rootDir, rel)).isEmpty())
            continue;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(db::NoLinkName(rootDir, rel).toUtf8().constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr)
            == SQLITE_OK) {
            // Taken at once or not at all: a workstation holding the file is using its journal.
            // Its shared lock came first, and with it SQLite's own test of the journal: a hot one
            // is played back and gone by now. What is still there holds nothing the file needs,
            // as nobody has written the file since: that takes a lock our shared one keeps off.
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                if (OwnJournal(db::NoLinkName(rootDir, journal)))
                    db::RemoveNoFollow(rootDir, journal);
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
        sqlite3_close(db);
        db::ForgetGateRefusal();
    }
}

}  // namespace gabrolix::admin
