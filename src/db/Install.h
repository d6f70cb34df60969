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

// Throws DbError with the reason; refuses a directory that already holds a database.
void CreateInstalledDatabase(const InstallOptions& options);

}  // namespace gabrolix::db
