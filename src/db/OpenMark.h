#pragma once
// That something is open now at a workstation, told to the others through a lock
// file in the database folder: a read lock on one byte of it, held by the mark's own
// open file description (F_OFD_SETLK). It lasts while the mark does and ends with the
// process however that ends (a kill, the machine's power cut), and never with the
// close of another descriptor of the file, as a process's lock would (a look at the
// file by this process itself would end it). Another description, of this process or
// of another workstation, tells a byte marked without waiting (F_OFD_GETLK).
//
// The lock file is made as the program's other files beside the database are
// (db/OwnFile.h). A link, a second name, anything but a plain file, or a database file
// this process has open, at its name, is refused naming it: never followed, waited on,
// locked or closed.

#include "db/HandFile.h"

#include <QString>
#include <optional>

namespace gabrolix::db {

class OpenMark {
public:
    // The lock file `name` in the database folder `root`, made when missing.
    OpenMark(const QString& root, const QString& name);
    OpenMark(const OpenMark&) = delete;
    OpenMark& operator=(const OpenMark&) = delete;

    // Why the lock file could not be opened or a byte marked or looked at, naming it;
    // empty while all went well.
    const QString& error() const { return m_error; }

    // `byte` marked, beside those marked already; false, error() set, when it could not be.
    bool mark(qint64 byte);
    // Every byte marked but `byte` let go (none: every one).
    void keepOnly(std::optional<qint64> byte);
    // Whether another open description marks `byte` now; none, error() set, when that
    // cannot be told.
    std::optional<bool> markedElsewhere(qint64 byte);

private:
    bool fail(const QString& what, int error);

    HandFile m_file;
    QString m_path;
    QString m_error;
};

}  // namespace gabrolix::db
