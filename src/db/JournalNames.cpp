/*
 * Removes journals that a kill left empty beside the root's file and each store room's file. A
 * journal goes only when it is a plain file of this effective user with a single link, no link
 * lies on its path, and the journal-name gate reports no problem. It must also still be empty
 * while this process holds the file's write lock, taken without waiting.
 */
#include "db/JournalNames.h"

#include "db/Database.h"
#include "db/NoFollow.h"
#include "db/OpenGate.h"
#include "db/RoomTable.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gabrolix::db {

namespace {

constexpr const char* kJournal = "-journal";

// A plain file of this user's with one name, no other; its size into *size.
bool OwnJournal(const QString& journal, qint64* size)
{
    // lstat does not follow a symbolic link, st_nlink 1 rules out a hard-linked name, and the
    // owner must equal the effective user.
    struct stat st {};
    if (::lstat(QFile::encodeName(journal).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1
        || st.st_uid != ::geteuid())
        return false;
    *size = st.st_size;
    return true;
}

}  // namespace

void ClearLeftJournals(const QString& rootDir)
{
    GuardJournalNames();
    // n 0 is the root's own file; n from 1 to kMaxStoreRooms is the file inside RoomDir(n).
    for (int n = 0; n <= Database::kMaxStoreRooms; ++n) {
        const QString rel = n == 0 ? QString::fromLatin1(Database::kFileName)
                                   : RoomDir(n) + u'/' + QString::fromLatin1(Database::kFileName);
        const QString journal = rel + QString::fromLatin1(kJournal);
        qint64 size = 0;
        if (!OwnJournal(NoLinkName(rootDir, journal), &size) || !LinkOnTheWay(rootDir, journal).isEmpty()
            || !JournalNamesProblem(NoLinkName(rootDir, rel)).isEmpty())
            continue;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(NoLinkName(rootDir, rel).toUtf8().constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr)
            == SQLITE_OK) {
            // Taken at once or not at all: a workstation holding the file is using its journal.
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                // Checked again under the lock, because the journal may have gained content or
                // been replaced since the first look.
                if (OwnJournal(NoLinkName(rootDir, journal), &size) && size == 0)
                    RemoveNoFollow(rootDir, journal);
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
        // Called even when the open failed, since sqlite3_open_v2 can still hand back a handle,
        // and closing a null handle does nothing.
        sqlite3_close(db);
        TakeJournalRefusal();
    }
}

}  // namespace gabrolix::db
