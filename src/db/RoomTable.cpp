/*
 * Lists in ascending order the store rooms, 1 to kStoreRoomLimit, whose directory under the root
 * holds the database file.
 */
#include "db/RoomTable.h"

#include <QDir>
#include <QFileInfo>

namespace gabrolix::db {

QList<int> StoreRoomsOf(const QString& dbPath)
{
    QList<int> rooms;
    for (int n = 1; n <= kStoreRoomLimit; ++n)
        if (QFileInfo::exists(QDir(dbPath).filePath(RoomDir(n) + u'/' + QString::fromLatin1(kDatabaseFileName))))
            rooms << n;
    return rooms;
}

}  // namespace gabrolix::db
