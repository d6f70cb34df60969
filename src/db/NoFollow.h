#pragma once
// Files below a database folder reached without following a link below it.
// Whoever may write the shared folder could leave a link there, at a database
// file, a version file, a journal or a store room's folder, pointing at a file
// of the user who restores, backs up or sends an error report: such a name is
// refused, and nothing is read or written through it. Links in the folder's own
// path (a mount point's, a share's, the folder itself a link) are followed as the
// system follows them.
//
// `relative` names a file or folder below `root` by names joined with "/".
// Each folder on the way is opened from the one above it with O_NOFOLLOW, so a
// link put there between a check and the use is refused as well.

#include "db/HandFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace gabrolix::db {

// The folder `name` in the folder open at `dir` (AT_FDCWD: `name` is a path), entered
// through no link: opened with `flags` (O_PATH, or O_RDONLY to list it), O_DIRECTORY,
// O_NOFOLLOW and O_CLOEXEC added; or -1 with errno set, ELOOP for a link at the name.
int EnterFolderAt(int dir, const char* name, int flags);

// The sentence that refuses a link found at `path`, naming it.
QString LinkRefusal(const QString& path);
// The text of a failed call below on `relative`, errno as the call left it: the
// refusal naming the link when one was in the way, else `otherwise` with the path as %1.
QString NoFollowFailure(const QString& root, const QString& relative, const QString& otherwise);

// `relative` as SQLite is to be given it with SQLITE_OPEN_NOFOLLOW: the root's
// real path and the names below it. SQLite then refuses a link at any of those
// names, and opens the file itself with O_NOFOLLOW.
QString NoLinkName(const QString& root, const QString& relative);

// Whether something stands at `relative`, looked for through no link: a link at it
// or on the way counts, it is never taken for absence.
bool PresentNoFollow(const QString& root, const QString& relative);

// The path of the first link on the way to `relative` (itself or a folder
// above it, below the root), or empty when there is none.
QString LinkOnTheWay(const QString& root, const QString& relative);
// Throws DbError with LinkRefusal when there is one (for a database file: db/OpenGate.h).
void RefuseLinkOnTheWay(const QString& root, const QString& relative);

// `relative` opened with `flags` (O_NOFOLLOW and O_CLOEXEC added), or not open with
// errno set; ELOOP when a link stands at one of the names, EMLINK for a plain file
// with another name too (see HandFile).
HandFile OpenNoFollow(const QString& root, const QString& relative, int flags, mode_t mode = 0);

// The whole of a plain file, at most `limit` bytes; throws DbError naming it and why
// it could not be read (LinkRefusal for a link).
QByteArray ReadNoFollow(const QString& root, const QString& relative, qint64 limit);

// Replaces the file with `data` whole or not at all: a new file beside it, given to
// `prepare` (its mode, its owner) and written to the disk, renamed over the old name
// (a link there is replaced, never written through). Throws DbError naming it.
void ReplaceNoFollow(const QString& root, const QString& relative, const QByteArray& data,
                     const std::function<void(int fd)>& prepare);

// Removes the name (a link there, never what it points to); true when nothing is
// left there, false with errno set.
bool RemoveNoFollow(const QString& root, const QString& relative);

// Removes the name and, for a folder, all below it; a link is removed, never
// followed. True when nothing is left there, false with errno set.
bool RemoveTreeNoFollow(const QString& root, const QString& relative);

// The folder (those above it there already), made with `mode` when missing, which
// *made then tells: open for reading, or not open with errno set.
HandFile MakeFolderNoFollow(const QString& root, const QString& relative, mode_t mode, bool* made);

// Gives `visit` a descriptor (read-only) of every file and folder below the folder
// `relative` and of that folder itself, each folder after what it holds, entered
// through no link. Stops at the first that cannot be opened (a link, a special
// file: errno ELOOP or EINVAL) or whose visit returns false: false then, *failed
// naming it.
bool WalkNoFollow(const QString& root, const QString& relative, const std::function<bool(int fd, bool folder)>& visit,
                  QString* failed);

}  // namespace gabrolix::db
