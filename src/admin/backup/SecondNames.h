#pragma once
// A database file of the program that has another name too (a hard link): another
// kitchen's file given the name of one of ours, two store rooms that are one file.
// Read or written by one name it is read or written by the other, so whatever copies
// or replaces the database files refuses it, naming it.

#include <QString>

namespace gabrolix::admin {

// Which of the program's files below `root` (the root's and each store room's database
// file and journal, the store rooms' version files, the restore's record and lock) the
// file at `path` is, whatever its name, told by device and inode; the name `except`
// (below the root) is left out. Empty for none.
QString SameAsOwnFile(const QString& root, const QString& path, const QString& except = QString());

// The refusal of the database file `relative` below `root` when it is a plain file with
// a second name, naming both names where the other is one of the program's files, and
// otherwise saying that the other name lies elsewhere and how it can be found; empty
// when it has one name or is not there.
QString SecondNameRefusal(const QString& root, const QString& relative);

}  // namespace gabrolix::admin
