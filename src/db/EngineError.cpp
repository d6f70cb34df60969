#include "db/EngineError.h"

#include "db/DbError.h"
#include "db/NoFollow.h"
#include "db/OpenGate.h"
#include "db/SystemError.h"

#include <QDir>
#include <cerrno>
#include <sqlite3.h>

namespace gabrolix::db {

EngineFault FaultOf(int rc, int systemErrno)
{
    const int primary = rc & 0xff;
    // A short read fails no call: the system's error is one left from before.
    const bool fileCall = (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && rc != SQLITE_IOERR_SHORT_READ;
    if (fileCall && (systemErrno == EACCES || systemErrno == EPERM))
        return EngineFault::NoAccess;
    // A write or an fsync that met a full disk or quota: SQLite says SQLITE_FULL only for ENOSPC on a write.
    if (fileCall && (systemErrno == ENOSPC || systemErrno == EDQUOT))
        return EngineFault::DiskFull;
    switch (primary) {
    case SQLITE_IOERR: return EngineFault::IoError;
    case SQLITE_FULL: return EngineFault::DiskFull;
    case SQLITE_CANTOPEN: return EngineFault::CannotOpen;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return EngineFault::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return EngineFault::Locked;
    case SQLITE_READONLY: return EngineFault::ReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH: return EngineFault::NoAccess;
    default: return EngineFault::Other;
    }
}

QString FaultSentence(EngineFault fault)
{
    switch (fault) {
    case EngineFault::IoError:
        return QStringLiteral("Az adatbázis fájljának olvasása vagy írása nem sikerült (lemez- vagy hálózati hiba).");
    case EngineFault::DiskFull: return QStringLiteral("Megtelt a lemez: az adatbázisba nem írható több adat.");
    case EngineFault::CannotOpen: return QStringLiteral("Az adatbázis fájlja nem nyitható meg.");
    case EngineFault::Damaged: return QStringLiteral("Az adatbázis fájlja sérült, vagy nem adatbázisfájl.");
    case EngineFault::Locked: return QStringLiteral("Az adatbázist egy másik felhasználó zárolja. Próbálja újra később!");
    case EngineFault::ReadOnly: return QStringLiteral("Az adatbázis csak olvasható: a változás nem menthető.");
    case EngineFault::NoAccess: return QStringLiteral("Az adatbázis fájljához nincs hozzáférési jogosultság.");
    case EngineFault::Other: break;
    }
    return QStringLiteral("Adatbázis hiba történt.");
}

QString EngineErrorText(int rc, int systemErrno, const QString& engineText, const QString& file)
{
    // SQLite's no-follow flag met a link at the file or on the way to it.
    if (rc == SQLITE_CANTOPEN_SYMLINK && !file.isEmpty())
        return LinkRefusal(file);
    const EngineFault fault = FaultOf(rc, systemErrno);
    QString text = FaultSentence(fault);
    // A journal to play back, which a reading connection may not: nothing is read-only.
    if (rc == SQLITE_READONLY_ROLLBACK)
        text = QStringLiteral("Az adatbázis fájlja mellett félbemaradt írás naplója (-journal fájl) áll: amíg egy "
                              "munkaállomás vissza nem játssza, a fájl csak olvasásra nem nyitható meg.");
    // What is full is the disk: the file may be a copy gone with the failure, and the
    // engine's English words add nothing. Named by its top folder, which stays.
    else if (fault == EngineFault::DiskFull)
        return file.isEmpty() ? text
                              : QStringLiteral("Megtelt a lemez, ezért nem írható rá több adat. Szabadítson fel rajta "
                                               "helyet (az alábbi mappában vagy alatta), majd próbálja újra:\r%1")
                                    .arg(QDir::toNativeSeparators(DiskOf(file)));
    if (!file.isEmpty())
        text += u'\r' + QDir::toNativeSeparators(file);
    if (!engineText.isEmpty())
        text += QStringLiteral("\r(%1)").arg(engineText);
    return text;
}

QString EngineErrorText(sqlite3* db, int rc, const QString& file)
{
    const int systemErrno = db ? sqlite3_system_errno(db) : 0;
    // A refusal the gate met in this call is this failure's, or nobody's.
    const QString refusal = TakeGateRefusal();
    if (db && rc == SQLITE_CANTOPEN && sqlite3_extended_errcode(db) == SQLITE_CANTOPEN_SYMLINK)
        rc = SQLITE_CANTOPEN_SYMLINK;
    if (rc == SQLITE_CANTOPEN_SYMLINK && !file.isEmpty())  // met before any open: no refusal of the gate's
        return LinkRefusal(file);
    if (!refusal.isEmpty())
        if (const EngineFault f = FaultOf(rc, systemErrno);
            f == EngineFault::IoError || f == EngineFault::NoAccess || f == EngineFault::CannotOpen)
            return refusal;
    // A connection whose last call went well holds no text for this failure.
    const char* engine = db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return EngineErrorText(rc, systemErrno, QString::fromUtf8(engine ? engine : ""), file);
}

void RaiseEngineError(sqlite3* db, int rc, const QString& file)
{
    const EngineFault fault = FaultOf(rc, db ? sqlite3_system_errno(db) : 0);
    if (fault == EngineFault::Damaged)
        throw DatabaseDamaged(EngineErrorText(db, rc, file));
    if (fault == EngineFault::Locked) {
        TakeGateRefusal();  // not this failure's
        // Waited for already; the engine's "database is locked" tells no more.
        const QString sentence = FaultSentence(EngineFault::Locked);
        throw DatabaseLocked(file.isEmpty() ? sentence : sentence + u'\r' + QDir::toNativeSeparators(file));
    }
    throw DbError(EngineErrorText(db, rc, file));
}

}  // namespace gabrolix::db
