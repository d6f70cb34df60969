#pragma once
// The ground floor of the restore: its error, which every room of it may throw, and
// the sentences that say what will end a start's stop before a restore cut off.

#include "admin/Error.h"

#include <QString>

namespace gabrolix::admin {

class RestoreError : public Error {
public:
    enum class Kind {
        Refused,     // the archive does not fit: nothing was touched
        Locked,      // another workstation holds a file being replaced, or the restore's own
                     // lock file cannot be opened: nothing was touched
        SafetyCopy,  // the current state could not be saved: nothing was touched
        InTheWay,    // a file or folder of the database this user may not change (another
                     // user's journal, a folder it may not write in), or a database file that
                     // cannot be opened: nothing was touched
    };
    // `until`: for what stands in the way, a sentence saying what will end it.
    RestoreError(Kind kind, const QString& message, const QString& until = QString())
        : Error(message), m_kind(kind), m_until(until)
    {
    }
    Kind kind() const { return m_kind; }
    const QString& until() const { return m_until; }

private:
    Kind m_kind;
    QString m_until;
};

// Refuses the restore before anything was touched (RestoreError::Kind::Refused).
[[noreturn]] inline void Refuse(const QString& why)
{
    throw RestoreError(RestoreError::Kind::Refused, why);
}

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

}  // namespace gabrolix::admin
