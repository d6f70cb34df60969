#pragma once
// One workstation at a time restores or recovers a cut restore: a lock on a file of
// its own beside the database.

#include "db/HandFile.h"

#include <QString>

namespace gabrolix::admin {

// One workstation at a time: a POSIX lock on a file of its own (no database
// file), let go when this object ends or the process dies.
class RestoreLock {
public:
    RestoreLock(const QString& dbPath, int timeoutMs);
    RestoreLock(const RestoreLock&) = delete;
    RestoreLock& operator=(const RestoreLock&) = delete;
    bool held() const { return m_held; }
    // Why the lock file could not be opened; empty when it was (held or not).
    const QString& error() const { return m_error; }
    // And what will end that, in a sentence.
    const QString& until() const { return m_until; }

private:
    db::HandFile m_file;
    bool m_held = false;
    QString m_error, m_until;
};

}  // namespace gabrolix::admin
