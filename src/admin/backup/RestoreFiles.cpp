/*
 * Works out which files below the alias root a restore replaces and a safety copy reads, and
 * checks them before any work. TouchedFiles and SavedFiles each build a FileSet of database and
 * version files; RefuseLinks takes such a set and throws a Refused RestoreError at the first link
 * or second name it meets.
 */
#include "admin/backup/RestoreFiles.h"

#include "admin/backup/RestoreError.h"
#include "admin/backup/SecondNames.h"

#include "db/Database.h"
#include "db/NoFollow.h"
#include "db/OpenGate.h"
#include "db/RoomTable.h"

#include <QRegularExpression>
#include <algorithm>

namespace gabrolix::admin {

int StoreRoomOfDir(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^raktar_([1-9][0-9]?)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    // The pattern allows only 1 to 99 with no leading zero ("Raktar_07" gives 0), and a number
    // above kMaxStoreRooms also gives 0.
    return n <= db::Database::kMaxStoreRooms ? n : 0;
}

FileSet TouchedFiles(const Target& target, const QList<int>& broughtRooms)
{
    FileSet set;
    QList<int> rooms;
    if (target.scope == Scope::StoreRoom) {
        rooms << target.storeRoom;
    } else {
        set.dbFiles << kDbFile;
        // The whole database covers the live rooms and those the archive brought, merged without
        // duplicates and sorted: live {1,3} and brought {2,3} give {1,2,3}.
        rooms = db::StoreRoomsOf(target.dbPath);
        for (int n : broughtRooms)
            if (!rooms.contains(n))
                rooms << n;
        std::sort(rooms.begin(), rooms.end());
    }
    for (int n : rooms) {
        set.dbFiles << db::RoomDir(n) + u'/' + kDbFile;
        set.versionFiles << db::RoomDir(n) + u'/' + kVersionFile;
    }
    return set;
}

FileSet SavedFiles(const QString& root)
{
    // The root's database is listed even where no store room exists; rooms come only from what
    // StoreRoomsOf finds at the root.
    FileSet set{{kDbFile}, {}};
    for (int n : db::StoreRoomsOf(root)) {
        set.dbFiles << db::RoomDir(n) + u'/' + kDbFile;
        set.versionFiles << db::RoomDir(n) + u'/' + kVersionFile;
    }
    return set;
}

void RefuseLinks(const QString& root, const FileSet& set)
{
    try {
        for (const QString& rel : set.dbFiles) {
            db::RefuseLinkAtDatabase(root, rel);
            // A second name gets kUntilOneName, so the user learns that removing either name ends
            // the stop.
            if (const QString refusal = SecondNameRefusal(root, rel); !refusal.isEmpty())
                throw RestoreError(RestoreError::Kind::Refused, refusal, kUntilOneName);
        }
        for (const QString& rel : set.versionFiles)
            db::RefuseLinkOnTheWay(root, rel);
    } catch (const db::DbError& e) {
        Refuse(e.message());
    }
}

}  // namespace gabrolix::admin
