#pragma once
// What a kill of this user's program left beside the database, cleared at its next start.

#include <QString>

namespace gabrolix::admin {

// At start, after the recovery of a cut restore and before the login: a journal of
// this user's beside the root's or a store room's file that SQLite would not play
// back (empty, or its header not yet written: a posting killed before it touched the
// file) is removed. Under umask 077, or in a group's folder without setgid, only this
// user may open it, and every other user is kept from that file until it goes. Only
// under the file's write lock, taken without waiting: SQLite, taking it, plays a hot
// journal back, and no workstation is then between making a journal and writing into
// it. Fails silently: a posting then says what is in its way.
// An empty folder of this user's a kill left where names are set aside beside each of
// those files (db/SetAside.h) goes too; one a running workstation keeps is made anew there.
void ClearLeftJournals(const QString& rootDir);

}  // namespace gabrolix::admin
