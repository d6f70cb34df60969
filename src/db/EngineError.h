#pragma once
// What the user reads when SQLite fails: one Hungarian sentence for each kind of
// failure, the engine's own text after it as a detail, and never the statement
// that met it.

#include <QString>

struct sqlite3;

namespace gabrolix::db {

enum class EngineFault { IoError, DiskFull, CannotOpen, Damaged, Locked, ReadOnly, NoAccess, Other };

// The kind of a result code (primary or extended). `systemErrno` is the system's
// error of the failed call (sqlite3_system_errno): a file the system refuses to
// this user is no access, and a full disk or quota is a full disk, whether SQLite
// met it opening, writing or syncing.
EngineFault FaultOf(int rc, int systemErrno);
QString FaultSentence(EngineFault fault);

// The sentence of the failure's kind; then the file it concerns, when given, on a
// line of its own; then the engine's text in brackets. A full disk: the sentence
// alone, or with a file the disk holding it, named by its top folder. A link that
// SQLite's no-follow flag met, with a file: the refusal naming it (db/NoFollow.h).
QString EngineErrorText(int rc, int systemErrno, const QString& engineText, const QString& file = QString());

// The same for the failure `rc` of a call on `db` (null when the open itself failed),
// its engine text and system error taken from there.
QString EngineErrorText(sqlite3* db, int rc, const QString& file = QString());
// Throws it: DatabaseLocked for a lock held by another connection, DatabaseDamaged for a
// file that is no readable database, DbError otherwise.
[[noreturn]] void RaiseEngineError(sqlite3* db, int rc, const QString& file = QString());

}  // namespace gabrolix::db
