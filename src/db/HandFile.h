#pragma once
// A descriptor of a file or folder opened by hand below the database folder or in
// the Backup folder. Whoever may write there may give a database file that SQLite
// holds in this process a second name (a hard link) where a file of ours is looked
// for, and closing any descriptor of that file would let go of the process's locks
// on it. So a plain file with a second name is refused (errno EMLINK), told by its
// name before it is opened; one that gets its second name while it is being opened
// is kept open for the life of the process, never closed. The process keeps one
// registry of such files (db/FileRegistry.h): a
// descriptor of a kept file that has one name again is opened, and parked there at
// its close instead of closed. A file this process holds a lock on (hold()) is not
// opened again while it is held (errno EBUSY).

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace gabrolix::db {

class HandFile {
public:
    enum class State {
        None,  // not open: error() says why
        Open,  // owned, closed when it goes
        Kept,  // refused as a second name of a file: its descriptor stays open, never closed
    };

    HandFile() = default;
    ~HandFile();
    HandFile(HandFile&& other) noexcept;
    HandFile& operator=(HandFile&& other) noexcept;
    HandFile(const HandFile&) = delete;
    HandFile& operator=(const HandFile&) = delete;

    // `name` in the folder open at `dir` (AT_FDCWD: `name` is a path), opened with
    // `flags`, O_NOFOLLOW and O_CLOEXEC added. Not open, error() set: ELOOP for a
    // link at the name, EMLINK for a plain file with another name too.
    static HandFile OpenAt(int dir, const QByteArray& name, int flags, mode_t mode = 0);
    // The folder at `path` (O_PATH: only to name what lies in it), its own path followed
    // as the system follows it: the database folder may be reached through a link.
    static HandFile Folder(const QString& path, bool readable = false);
    // A descriptor of a folder or file this process has just made, taken over.
    static HandFile Own(int fd);

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    // The descriptor while open, else -1.
    int fd() const { return isOpen() ? m_fd : -1; }
    // The errno of a failed open; also set in errno when it failed.
    int error() const { return m_error; }

    // The whole of `data` written at the descriptor's offset; false with errno set.
    bool writeAll(const QByteArray& data);
    // Closes an open descriptor now: 0, or -1 with errno set (a write the disk refused
    // at the close). Nothing for one not open.
    int close();
    // The open descriptor handed to another owner (a QFile, a FILE*), or -1.
    int release();
    // From now on until it closes, this process holds a lock on the file: no other
    // HandFile opens it (closing that would let go of the lock). False with errno set.
    bool hold();

private:
    HandFile(State state, int fd, int error) : m_state(state), m_fd(fd), m_error(error) {}

    State m_state = State::None;
    int m_fd = -1;
    int m_error = 0;
    bool m_held = false;
};

// A name nothing else is likely to have: `prefix`, six letters or digits, `suffix`.
QByteArray UniqueName(const QByteArray& prefix, const QByteArray& suffix = {});

enum class NewKind { File, Folder };

// Something new in the folder open at `dir` (AT_FDCWD: `prefix` is a path) under a
// name UniqueName makes, told to `onName` before it is tried and given in *name once
// made: a file opened with `flags` | O_CREAT | O_EXCL, or a folder, made and opened
// for reading; `mode` as the system's call takes it. Not open, errno set, when it
// could not be made.
HandFile MakeUnique(int dir, const QByteArray& prefix, const QByteArray& suffix, NewKind kind, int flags, mode_t mode,
                    QByteArray* name, const std::function<void(const QByteArray&)>& onName = {});

}  // namespace gabrolix::db
