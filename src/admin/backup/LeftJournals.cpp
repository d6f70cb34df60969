#include "admin/backup/LeftJournals.h"

#include "db/Database.h"
#include "db/OpenGate.h"
#include "db/NoFollow.h"
#include "db/RoomTable.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gabrolix::admin {

namespace {

// A plain file of this user's with one name, no other.
bool OwnJournal(const QString& journal)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(journal).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1
           && st.st_uid == ::geteuid();
}

}  // namespace

void ClearLeftJournals(const QString& rootDir)
{
    db::InstallFileGate();
    for (int n = 0; n <= db::Database::kMaxStoreRooms; ++n) {
        const QString rel = n == 0 ? QString::fromLatin1(db::Database::kFileName)
                                   : db::RoomDir(n) + u'/' + QString::fromLatin1(db::Database::kFileName);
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
