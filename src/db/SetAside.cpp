#include "db/SetAside.h"

#include "db/HandFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gabrolix::db {

namespace {

// A folder of this process's own beside database files.
struct Kept {
    std::string folder;  // the path of the folder it is in
    dev_t dev = 0;       // and that folder
    ino_t ino = 0;
    int parent = -1;  // O_PATH
    int fd = -1;
    QByteArray name;
};

std::mutex g_mutex;
std::vector<Kept>& KeptFolders()
{
    static auto* kept = new std::vector<Kept>;  // never destroyed: a kill leaves the folders as well
    return *kept;
}
// More than the files one connection attaches at once.
constexpr size_t kMaxKept = 16;

void Drop(const Kept& k)
{
    ::unlinkat(k.parent, k.name.constData(), AT_REMOVEDIR);  // only ever an empty one
    ::close(k.fd);
    ::close(k.parent);
}

// The kept folder's name beside the database file whose name `name` is (up to its last '-').
QByteArray FolderPrefix(const QByteArray& name)
{
    const qsizetype dash = name.lastIndexOf('-');
    return (dash > 0 ? name.left(dash) : name) + kSetAsideSuffix;
}

// A descriptor of this process's folder in `dir` (`at`), made when there is none: -1 with errno.
int Borrow(int dir, const struct stat& at, const std::string& folder, const QByteArray& name, QByteArray* folderName)
{
    const std::lock_guard lock(g_mutex);
    auto& kept = KeptFolders();
    for (const Kept& k : kept)
        if (k.dev == at.st_dev && k.ino == at.st_ino) {
            *folderName = k.name;
            return ::fcntl(k.fd, F_DUPFD_CLOEXEC, 0);
        }
    Kept k;
    HandFile made = MakeUnique(dir, FolderPrefix(name), {}, NewKind::Folder, 0, 0700, &k.name);
    if (!made.isOpen())
        return -1;
    // Only this user may change what is inside: one somebody put in its place is not used.
    struct stat own {};
    if (::fstat(made.fd(), &own) != 0 || !S_ISDIR(own.st_mode) || own.st_uid != ::geteuid()
        || (own.st_mode & 077) != 0) {
        ::unlinkat(dir, k.name.constData(), AT_REMOVEDIR);
        errno = EPERM;
        return -1;
    }
    k.parent = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    k.fd = made.release();
    if (k.parent < 0 || k.fd < 0) {
        ::close(k.parent);
        ::close(k.fd);
        return -1;
    }
    k.folder = folder;
    k.dev = at.st_dev;
    k.ino = at.st_ino;
    if (kept.size() >= kMaxKept) {
        Drop(kept.front());
        kept.erase(kept.begin());
    }
    kept.push_back(k);
    *folderName = k.name;
    return ::fcntl(k.fd, F_DUPFD_CLOEXEC, 0);
}

// The kept folder in the folder `at` is no longer to be used (removed by another, or something
// left in it): the next use makes another.
void Forget(const struct stat& at)
{
    const std::lock_guard lock(g_mutex);
    auto& kept = KeptFolders();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->dev == at.st_dev && it->ino == at.st_ino) {
            Drop(*it);
            kept.erase(it);
            return;
        }
}

// `from` in `fromDir` renamed to `to` in `toDir`, never over what stands there.
int MoveNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    // A file system without the flag (a network share): a new name, then the old one goes.
    if (::linkat(fromDir, from, toDir, to, 0) != 0)
        return -1;
    return ::unlinkat(fromDir, from, 0);
}

}  // namespace

SetAside::SetAside(int dir, const std::string& folder, const QByteArray& name) : m_dir(dir), m_name(name)
{
    struct stat at {};
    if (::fstat(dir, &at) != 0)
        return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_folder = Borrow(dir, at, folder, name, &m_folderName);
        if (m_folder < 0)
            return;
        // Only this process moves anything into it: nothing but its own leftovers stand in the way.
        int moved = ::renameat2(dir, name.constData(), m_folder, name.constData(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            struct stat inside {};
            moved = ::fstatat(m_folder, name.constData(), &inside, AT_SYMLINK_NOFOLLOW) == 0
                        ? (errno = EEXIST, -1)
                        : ::renameat(dir, name.constData(), m_folder, name.constData());
        }
        if (moved == 0)
            break;
        const int error = errno;
        // Our folder removed by another is no absence of the name: a folder removed has no link
        // left, and on a network share its descriptor is stale.
        struct stat own {};
        const bool gone = error == ESTALE || (error == ENOENT && ::fstat(m_folder, &own) == 0 && own.st_nlink == 0);
        if (!gone && error != EEXIST) {
            errno = error;
            return;
        }
        // The folder removed by another, or something left in it: another one, once.
        Forget(at);
        ::close(std::exchange(m_folder, -1));
        errno = gone ? ESTALE : EEXIST;
        if (attempt == 1)
            return;
    }
    if (::fstatat(m_folder, name.constData(), &m_what, AT_SYMLINK_NOFOLLOW) != 0) {
        m_state = State::Left;  // moved, but what it is cannot be told: left aside, untouched
        Forget(at);
        return;
    }
    m_state = State::Held;
}

SetAside::~SetAside()
{
    const int error = errno;
    if (m_state == State::Held)
        putBack();
    if (m_folder >= 0)
        ::close(m_folder);
    errno = error;
}

int SetAside::readHead(char* head, size_t size) const
{
    if (m_state != State::Held)
        return EBADF;
    // Nothing there waits: a lease is not waited for, and no other file can have come in its place.
    const int fd = ::openat(m_folder, m_name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const ssize_t n = ::pread(fd, head, size, 0);
    const int error = n < 0 ? errno : size_t(n) < size ? ENODATA : 0;
    ::close(fd);
    return error;
}

bool SetAside::remove()
{
    if (m_state != State::Held) {
        errno = EBADF;
        return false;
    }
    if (::unlinkat(m_folder, m_name.constData(), 0) != 0)
        return false;
    m_state = State::Gone;
    return true;
}

bool SetAside::putBack()
{
    if (m_state != State::Held) {
        errno = EBADF;
        return false;
    }
    if (MoveNoReplace(m_folder, m_name.constData(), m_dir, m_name.constData()) != 0) {
        const int error = errno;
        m_state = State::Left;
        struct stat at {};
        if (::fstat(m_dir, &at) == 0)
            Forget(at);  // it holds what stays there now: the next use makes another
        errno = error;
        return false;
    }
    m_state = State::Gone;
    return true;
}

void ForgetSetAsideFolder(const std::string& folder)
{
    const std::lock_guard lock(g_mutex);
    auto& kept = KeptFolders();
    for (auto it = kept.begin(); it != kept.end();)
        if (it->folder == folder) {
            Drop(*it);
            it = kept.erase(it);
        } else {
            ++it;
        }
}

bool IsSetAsideFolderName(const QByteArray& name, const QByteArray& file)
{
    const QByteArray prefix = file + kSetAsideSuffix;
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

}  // namespace gabrolix::db
