#pragma once
// The database version check: every store-room directory carries db_version.txt, made
// with the store room and brought back by its archives, naming the database version
// (db::Database::kDatabaseVersion); the structure of each file is recorded inside it.

#include <QString>

namespace gabrolix::admin {

// The warning text for the store rooms 1..dirCount under dbPath whose version file
// is missing (or unreadable) or older than minVersion; empty when all are current.
QString CheckDbVersionText(const QString& dbPath, int dirCount, const QString& minVersion);

// Compares two version texts part by part ("1.2.10" > "1.2.9"); missing parts count 0.
// Returns <0, 0, >0; a text that is not digits and dots makes *ok false.
int CompareVersions(const QString& a, const QString& b, bool* ok = nullptr);

}  // namespace gabrolix::admin
