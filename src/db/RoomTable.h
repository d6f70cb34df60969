#pragma once
// The name of a store room's table as the engine resolves it: "Raktar_<n>\<file>",
// or the bare file name (the database's default store room) for n of 0 or less.

#include <QList>
#include <QString>

namespace gabrolix::db {

// The database file of the alias root and of every store room's directory.
inline constexpr const char* kDatabaseFileName = "gabrolix.sqlite";
// Store rooms are numbered 1 to this.
inline constexpr int kStoreRoomLimit = 20;

inline QString RoomTable(int storeRoom, const QString& file)
{
    return storeRoom > 0 ? QStringLiteral("Raktar_%1\\").arg(storeRoom) + file : file;
}

inline QString RoomTable(int storeRoom, const char* file)
{
    return RoomTable(storeRoom, QString::fromLatin1(file));
}

// The same in double quotes, as SQL text names a table.
inline QString QuotedRoomTable(int storeRoom, const QString& file)
{
    return u'"' + RoomTable(storeRoom, file) + u'"';
}

inline QString QuotedRoomTable(int storeRoom, const char* file)
{
    return QuotedRoomTable(storeRoom, QString::fromLatin1(file));
}

// The directory of a store room under the alias root: "Raktar_<n>".
inline QString RoomDir(int storeRoom)
{
    return QStringLiteral("Raktar_%1").arg(storeRoom);
}

// The store rooms (1..20) that have a database file under the alias root `dbPath`.
QList<int> StoreRoomsOf(const QString& dbPath);

}  // namespace gabrolix::db
