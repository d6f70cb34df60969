#pragma once
// The files a restore replaces and saves, below the alias root (see Backup.h).

#include "admin/backup/Basics.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace gabrolix::admin {

// The store room of a folder name "Raktar_<n>" (any letter case), 0 for none.
int StoreRoomOfDir(const QString& name);

// Files relative to the alias root: each store room's database and version file,
// and for the whole database the root's database.
struct FileSet {
    QStringList dbFiles;
    QStringList versionFiles;
};

// What a restore of the target replaces, with the store rooms an archive brought.
FileSet TouchedFiles(const Target& target, const QList<int>& broughtRooms);
// What the safety copy reads: the root's database and every store room's files.
FileSet SavedFiles(const QString& root);
// A link at one of the files (a database file's journal included) or at a store
// room's folder, or a database file with a second name, refuses the work before
// anything is read or written.
void RefuseLinks(const QString& root, const FileSet& set);

}  // namespace gabrolix::admin
