#pragma once
// While files are replaced, the alias root holds a record of the restore: the
// files it replaces, the folder with the archive's copies and the one with the
// state before. Every workstation looks for it at start, before it opens the
// database, and finishes or undoes the restore.

#include "admin/backup/RestoreFiles.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace gabrolix::admin {

struct Record {
    bool forward = true;  // finishing the restore; false: putting the saved state back
    QString staged, saved;  // folder names in the alias root
    QString safetyCopy;
    FileSet files;
    // What each folder held when the record was written: a file and its size.
    QMap<QString, qint64> stagedFiles, savedFiles;
    // And each database file's fingerprint (db::Fingerprint); none in an older program's record.
    QMap<QString, QString> stagedPrints = {}, savedPrints = {};
    // The live files SQLite could not read: saved as their bytes, their prints the bytes' hash.
    QStringList damaged = {};
};

// Whether the record says of every file what applying either folder makes of it.
bool Complete(const Record& r);

// The record written whole or not at all: a new file renamed over the old one.
void WriteRecord(const QString& dbPath, const Record& r);
void RemoveRecord(const QString& dbPath);
// The record, or nothing when there is none; throws DbError when it cannot be read
// or does not say of every file what to make of it (then nothing may be applied).
std::optional<Record> ReadRecord(const QString& dbPath);

}  // namespace gabrolix::admin
