#pragma once
// What this user may not change and stands in a restore's way.

#include "admin/backup/RestoreFiles.h"

#include "db/DbError.h"

#include <QString>

class QDir;

namespace gabrolix::admin {

// Something this user may not change stands in a restore's way: another user's
// file it may not write (a journal a kill left, under that user's umask), a folder
// it may not write in, a full disk. It stops the restore where it is; it never
// turns a finish into an undo.
class InTheWay : public db::DbError {
public:
    using db::DbError::DbError;
};

// What will end a start's stop before a restore cut off, said to the user, by what stands in the way.
inline const QString kUntilOwner =
    QStringLiteral("A visszatöltést a megnevezett fájl vagy mappa tulajdonosának következő indítása folytatja, "
                   "vagy bárkié, akinek a rendszergazda hozzáférést ad hozzá.");
// Whatever stands at a name the program does not go through: a link, a pipe or a
// folder at a journal's name.
inline const QString kUntilLinkGone =
    QStringLiteral("A visszatöltést a program első olyan indítása folytatja, amikor a megnevezett név helyén már a "
                   "valódi fájl vagy mappa áll, vagy azt a nevet eltávolították.");
// A database file with a second name: either name may be the one to go.
inline const QString kUntilOneName =
    QStringLiteral("A visszatöltést a program első olyan indítása folytatja, amikor a megnevezett adatbázisfájlnak "
                   "már csak egy neve van.");
inline const QString kUntilOpens = QStringLiteral(
    "A visszatöltést a program első olyan indítása folytatja, amikor a megnevezett fájl ismét megnyitható.");
inline const QString kUntilWrittenAlone =
    QStringLiteral("A visszatöltést a program első olyan indítása folytatja, amikor a megnevezett fájlba már nem ír "
                   "más (például a naplófájlja helyén álló másik nevet eltávolították).");
inline const QString kUntilGone = QStringLiteral(
    "A visszatöltést a program első olyan indítása folytatja, amelynek a fenti akadály már nem áll az útjában.");

enum class Need { Read, ReadWrite, Enter, WriteIn };

// Throws InTheWay when `path` is there and this user may not use it as `need`
// says, naming it and its owner.
void CheckUse(const QString& path, Need need);

// What replacing the files needs of the live side: each database file there and its
// journal read and written, the folders they lie in (or, where one is still to be
// made, the folder above) written in. Throws InTheWay.
void CheckLiveSide(const QDir& root, const FileSet& set);

}  // namespace gabrolix::admin
