#pragma once
// Another workstation's read that lasts: a child of OtherWorkstation begins it when told.

#include "TwoProcesses.h"

#include <QByteArray>
#include <sqlite3.h>
#include <unistd.h>

namespace gabrolix::testing {

// The child's part: told 'r', it begins a read of the database file `file` and says 'R',
// then holds it until it is told anything more ('e' to end it). 0 when it read, and ended
// so; it ends itself after a minute at most.
inline int HoldARead(OtherWorkstation& self, const QByteArray& file)
{
    ::alarm(60);
    if (self.receive() != 'r')
        return 3;
    sqlite3* db = nullptr;
    const bool reading = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                         && sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)
                                == SQLITE_OK;
    self.send('R');
    const char end = self.receive();
    const bool ended = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return reading && ended && end == 'e' ? 0 : 4;
}

}  // namespace gabrolix::testing
