/*
 * Opens files and folders without following links, refusing or parking any descriptor whose file
 * could carry the process's SQLite locks, judged against the process-wide registry. OpenAt checks
 * the name before opening and the descriptor after it. close() either releases a hold, parks the
 * descriptor with KeepDescriptor, or really closes it. MakeUnique tries random names until a
 * create succeeds.
 */
#include "db/HandFile.h"

#include "db/FileRegistry.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace gabrolix::db {

namespace {

void Keep(int fd, const struct stat* st)
{
    KeepDescriptor(fd, st);
}

void Unhold(const struct stat& st)
{
    UnholdFile(st);
}

// A plain file that may be another name of a database file SQLite holds.
bool SecondName(const struct stat& st)
{
    // More than one link means the file may also be reached under another name.
    return S_ISREG(st.st_mode) && st.st_nlink > 1;
}

}  // namespace

HandFile::~HandFile()
{
    close();
}

HandFile::HandFile(HandFile&& other) noexcept
    : m_state(std::exchange(other.m_state, State::None)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_error(other.m_error),
      m_held(std::exchange(other.m_held, false))
{
}

HandFile& HandFile::operator=(HandFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_state = std::exchange(other.m_state, State::None);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

HandFile HandFile::OpenAt(int dir, const QByteArray& name, int flags, mode_t mode)
{
    // A file this call makes is nobody else's.
    const bool fresh = (flags & O_CREAT) && (flags & O_EXCL);
    struct stat st {};
    // Looks at the name itself, not its link target; when the look fails, e.g. nothing is there
    // yet, the open decides.
    if (!fresh && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && (SecondName(st) || Registered(st, false, true))) {
        // EMLINK wins when both apply.
        const int error = SecondName(st) ? EMLINK : EBUSY;
        errno = error;
        return HandFile(State::None, -1, error);
    }
    const int fd = ::openat(dir, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        int error = errno;
        // O_DIRECTORY or O_EXCL met a link first.
        if ((error == ENOTDIR || error == EEXIST) && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(st.st_mode))
            error = ELOOP;
        errno = error;
        return HandFile(State::None, -1, error);
    }
    // O_PATH descriptors are not checked, since they hold no lock.
    if (!fresh && !(flags & O_PATH)) {
        // A second name given between the look and the open, or a file held here since.
        const bool known = ::fstat(fd, &st) == 0;
        // When the file cannot be stat'ed, it is taken for a second name: kept, with EMLINK.
        if (!known || SecondName(st) || Registered(st, false, true)) {
            // The descriptor is never closed from here on; in the Kept state fd() returns -1, so
            // it is not used.
            Keep(fd, known ? &st : nullptr);
            const int error = known && !SecondName(st) ? EBUSY : EMLINK;
            errno = error;
            return HandFile(State::Kept, fd, error);
        }
    }
    return HandFile(State::Open, fd, 0);
}

HandFile HandFile::Folder(const QString& path, bool readable)
{
    // Without O_NOFOLLOW, links along the folder path are followed.
    return Own(::open(QFile::encodeName(path).constData(), (readable ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC));
}

HandFile HandFile::Own(int fd)
{
    if (fd < 0) {
        // errno is captured at once, before anything else can change it.
        const int error = errno;
        return HandFile(State::None, -1, error);
    }
    return HandFile(State::Open, fd, 0);
}

int HandFile::close()
{
    // A Kept descriptor stays with the registry, so it is only forgotten here.
    if (m_state != State::Open) {
        if (m_state == State::Kept)
            m_state = State::None;  // the descriptor stays with the process
        m_fd = -1;
        return 0;
    }
    m_state = State::None;
    struct stat st {};
    // Only plain files are looked up in the registry; a folder or a failed fstat goes straight to
    // ::close.
    const bool known = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    if (std::exchange(m_held, false)) {
        if (known)
            Unhold(st);
    } else if (known && Registered(st, true, true)) {
        // Another descriptor of it is kept, SQLite's locks may be on it: closing this one would let go of them.
        Keep(std::exchange(m_fd, -1), &st);
        m_error = 0;
        return 0;
    }
    const int result = ::close(std::exchange(m_fd, -1));
    // Errors from close are stored so that error() reports them.
    m_error = result == 0 ? 0 : errno;
    return result;
}

bool HandFile::hold()
{
    struct stat st {};
    if (!isOpen() || ::fstat(m_fd, &st) != 0) {
        // An open descriptor keeps fstat's errno; a closed one reports EBADF.
        errno = isOpen() ? errno : EBADF;
        return false;
    }
    if (!m_held) {
        // Registered only once, however many times hold() is called.
        HoldFile(st);
        m_held = true;
    }
    return true;
}

bool HandFile::writeAll(const QByteArray& data)
{
    if (!isOpen()) {
        errno = EBADF;
        return false;
    }
    for (qsizetype done = 0; done < data.size();) {
        // Short writes continue from where they stopped, and EINTR retries.
        const ssize_t n = ::write(m_fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

int HandFile::release()
{
    if (m_state != State::Open)
        return -1;
    struct stat st {};
    // The hold is released before the descriptor is handed over, and no registry parking is done;
    // the new owner closes it.
    if (std::exchange(m_held, false) && ::fstat(m_fd, &st) == 0)
        Unhold(st);
    m_state = State::None;
    return std::exchange(m_fd, -1);
}

QByteArray UniqueName(const QByteArray& prefix, const QByteArray& suffix)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = prefix;
    for (int i = 0; i < 6; ++i)
        name += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)];
    name.append(suffix);
    return name;
}

HandFile MakeUnique(int dir, const QByteArray& prefix, const QByteArray& suffix, NewKind kind, int flags, mode_t mode,
                    QByteArray* name, const std::function<void(const QByteArray&)>& onName)
{
    // Only EEXIST leads to another name; any other error ends at once. After 100 collisions it
    // gives up with EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = UniqueName(prefix, suffix);
        if (onName)
            onName(candidate);
        HandFile made;
        if (kind == NewKind::File) {
            made = HandFile::OpenAt(dir, candidate, flags | O_CREAT | O_EXCL, mode);
        } else if (::mkdirat(dir, candidate.constData(), mode) == 0) {
            // The new folder is opened through OpenAt, so a link placed at the name in the
            // meantime gives ELOOP.
            made = HandFile::OpenAt(dir, candidate, O_RDONLY | O_DIRECTORY);
        } else {
            // Own(-1) records mkdirat's errno, so EEXIST there also leads to another try.
            made = HandFile::Own(-1);
        }
        if (made.isOpen()) {
            *name = candidate;
            return made;
        }
        if (made.error() != EEXIST) {
            errno = made.error();
            return made;
        }
    }
    errno = EEXIST;
    return HandFile::Own(-1);
}

}  // namespace gabrolix::db
