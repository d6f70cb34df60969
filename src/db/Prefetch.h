#pragma once
// Read-ahead for a range scan of an index. A ledger index grows in many places
// at once (every material, both directions), so the leaf pages of one period
// lie scattered over the file: read one by one as the scan meets them, each
// costs a seek. Asked for all at once, in file order, the system reads them in
// one pass while the scan starts.

#include <QStringList>
#include <vector>

namespace gabrolix::db {

class Database;

// Asks the operating system to read the leaf pages of the store room's index
// `index` of `table` (registry names) whose keys may lie between `low` and `high` (its leading text
// columns, compared as SQLite compares them without a collation). Only a hint:
// the caller's scan reads the same pages anyway. It reads the file's interior
// pages itself (SQLite's file format), so it runs inside the caller's read or
// write transaction, when no other workstation can change the file; anything
// it does not understand ends it without a word.
void PrefetchIndexRange(Database& db, int storeRoom, const QString& table, const QString& index,
                        const QStringList& low, const QStringList& high);

// The leaf pages PrefetchIndexRange asks for, in file order: every leaf that may
// hold a key of the range (empty when the file could not be read as expected).
std::vector<quint32> IndexLeafPages(Database& db, int storeRoom, const QString& table, const QString& index,
                                    const QStringList& low, const QStringList& high);

}  // namespace gabrolix::db
