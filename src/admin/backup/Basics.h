#pragma once
// The ground floor of backup and restore: what a backup reads and a restore
// replaces, the names both give the files they make beside the database, and the
// backup's error.

#include "admin/Error.h"

#include <QString>

namespace gabrolix::admin {

enum class Scope { Database, StoreRoom };

// What a backup reads or a restore replaces.
struct Target {
    QString dbPath;      // the alias root
    Scope scope = Scope::Database;
    int storeRoom = 0;   // StoreRoom: the store room; Database: the active one the archive must hold (0: any)
};

inline const QString kDbFile = QStringLiteral("gabrolix.sqlite");
inline const QString kVersionFile = QStringLiteral("db_version.txt");
// A restore's names in the alias root: its record (written beside under a longer
// name first), the lock of the one workstation restoring, and its staging folders.
inline const QString kRecordFile = QStringLiteral("visszatoltes.naplo");
inline const QString kNewRecordFile = QStringLiteral("visszatoltes.naplo.uj");
inline const QString kLockFile = QStringLiteral("visszatoltes.zar");
inline const QString kStagePrefix = QStringLiteral("visszatoltes-");
inline const QString kSavedPrefix = QStringLiteral("allapot-");

class BackupError : public Error {
public:
    using Error::Error;
};

}  // namespace gabrolix::admin
