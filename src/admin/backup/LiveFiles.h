#pragma once
// The live files of a restore, held exclusively from before the safety copy until
// the end, so that the copy is the state the restore replaces and no workstation
// writes in between; and their replacing by a staging folder's copies.

#include "admin/backup/OwnFiles.h"
#include "admin/backup/CopyCheck.h"
#include "admin/backup/RestoreFiles.h"

#include "db/DbError.h"

#include <QDir>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace gabrolix::db {
class ExclusiveFile;
}

namespace gabrolix::admin {

// A file the restore replaced does not hold its copy once written: something else
// writes into it. It stands in the way on the live side, as another user's file does.
class NotItsCopy : public db::DbError {
public:
    using db::DbError::DbError;
};

// Told before and after each database file is replaced (tests inject a failure there).
struct ReplaceHooks {
    std::function<void(const QString& relative)> before, after;
};

class LiveFiles {
public:
    // Holds every database file of the set that is there, one SQLite cannot read
    // (damaged()) too: that one is saved as its bytes, and its copy, or on the way back
    // its bytes, put into it. Throws RestoreError: Refused for a link in the way,
    // InTheWay for what this user may not change, Locked for a file another workstation uses.
    LiveFiles(const QString& root, FileSet set, int lockTimeoutMs);
    ~LiveFiles();
    LiveFiles(const LiveFiles&) = delete;
    LiveFiles& operator=(const LiveFiles&) = delete;

    const FileSet& files() const { return m_set; }
    // The database files of the set SQLite could not read when they were held.
    const QStringList& damaged() const { return m_damaged; }

    // The whole database as it stands into `stage` (a folder straight below the
    // root): the held files through their lock, the damaged ones as their bytes, the
    // others through a snapshot of their own; none through a link.
    void saveTo(const QString& stage);

    // Makes every file of the set what `stage` (a folder straight below the root)
    // holds by its record's list `listed`: copied in when listed, removed when not;
    // a listed copy not there throws CopiesNotWhole. The database files of `asBytes`
    // there are a damaged file's bytes and go back as such. Done again after a break,
    // it gives the same result. `hooks` are told of each database file replaced. No link
    // is followed, there or in the root.
    void apply(const QString& stage, const QMap<QString, qint64>& listed, const QStringList& asBytes,
               const ReplaceHooks& hooks = {});

private:
    // The database file `rel` held, the one way every hold is taken: a link at it, on the
    // way or at its journal refused, and a second name once held (RestoreError: Refused);
    // Locked when other workstations keep it beyond `waitMs` (see db::ExclusiveFile),
    // InTheWay when it cannot be opened. With `damaged`, a file SQLite cannot read as a
    // database is held all the same (see db::ExclusiveFile) and *damaged tells.
    std::unique_ptr<db::ExclusiveFile> hold(const QString& rel, int waitMs, bool* damaged = nullptr);
    // The database file `rel`, not held, held until free: made where it is not there (empty,
    // with the database file's access), and held also when SQLite cannot read it.
    std::unique_ptr<db::ExclusiveFile> holdOrMake(const QString& rel);
    // The database file `rel` just replaced, held anew once it opens and holds what a
    // copy of fingerprint `print` holds; throws NotItsCopy when it does not.
    std::unique_ptr<db::ExclusiveFile> verified(const QString& rel, const QString& print);
    // A file of at most `limit` bytes copied whole from one name below the root to another;
    // and one written whole there.
    void copyFile(const QString& from, const QString& to, qint64 limit = 1 << 20);
    void writeFile(const QString& to, const QByteArray& bytes);

    FileSet m_set;
    QDir m_root;
    Access m_access;
    int m_lockTimeoutMs;
    std::map<QString, std::unique_ptr<db::ExclusiveFile>> m_held;
    QStringList m_damaged;
    QStringList m_made;  // the files apply made where none was
};

}  // namespace gabrolix::admin
