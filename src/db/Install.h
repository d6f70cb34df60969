#pragma once
// Creates what an installation ships: the alias root with its tables and the
// Superuser, the store-room directories with all their tables and fixed rows,
// and the alias in the engine configuration.

#include <QString>

namespace gabrolix::db {

struct InstallOptions {
    QString dir;               // the alias root to create
    QString superuser;         // login name of the level-5 user
    QString password;          // its password (stored hashed)
    int storeRooms = 1;        // rows of raktarak, 1..20
    QString engineConfigFile;  // empty: the default location
    QString alias = QStringLiteral("GabrolixDemo");
};

class Database;

// The rows a store room ships with beyond the fixed ones: the food groups of
// Anyagcsoport.DB and the dish kinds of Etelfeleseg.DB. The data is part of the
// program, so an installation never needs the files it was taken from.
void WriteShippedRows(Database& db, int storeRoom);

// Throws DbError with the reason; refuses a directory that already holds a database.
void CreateInstalledDatabase(const InstallOptions& options);

}  // namespace gabrolix::db
