#include "db/FileRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace gabrolix::db {

namespace {

using FileKey = std::pair<dev_t, ino_t>;

struct Entry {
    std::vector<int> kept;
    int holders = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<FileKey, Entry> byFile;
    std::vector<int> unknown;                // kept whose file could not be told
    // SQLite's open database files, by descriptor, with the path it opened each at.
    std::map<int, std::pair<FileKey, std::string>> databases;
    // The files SQLite keeps beside them, by path, the newest last.
    std::vector<std::pair<std::string, SideFile>> sideFiles;
    // Journals the program made for SQLite, as made (an inode freed is soon another file's), the newest last.
    struct Made {
        FileKey key;
        timespec changed;
    };
    std::vector<Made> madeForJournals;
};

// Far more than the journals and logs of the files one connection attaches at once.
constexpr size_t kMaxSideFiles = 64;

Registry& Files()
{
    static Registry* registry = new Registry;  // never destroyed: nothing closes the kept ones at exit either
    return *registry;
}

FileKey Key(const struct stat& st)
{
    return {st.st_dev, st.st_ino};
}

// SQLite 3.40 names a super-journal "<database file>-mj%06X9%02X".
bool SuperSuffix(const char* s)
{
    if (std::strncmp(s, "-mj", 3) != 0)
        return false;
    s += 3;
    for (int i = 0; i < 9; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i])))
            return false;
    return s[9] == '\0';
}

// `path` is `file` and `suffix`.
bool Names(const char* path, const std::string& file, const char** suffix)
{
    if (std::strncmp(path, file.data(), file.size()) != 0)
        return false;
    *suffix = path + file.size();
    return true;
}

// The root's database file above a store room's folder ("Raktar_<n>"), of the store
// room's file name: the program's connection has it as its main file, so a commit over
// both makes its super-journal there, and a store room opened alone meets it.
std::string FileAbove(const std::string& db)
{
    const size_t slash = db.rfind('/');
    const size_t up = slash == std::string::npos || slash == 0 ? std::string::npos : db.rfind('/', slash - 1);
    if (up == std::string::npos)
        return {};
    const std::string folder = db.substr(up + 1, slash - up - 1);
    static const char kRoom[] = "raktar_";
    if (folder.size() <= sizeof kRoom - 1 || strncasecmp(folder.c_str(), kRoom, sizeof kRoom - 1) != 0
        || folder.find_first_not_of("0123456789", sizeof kRoom - 1) != std::string::npos)
        return {};
    return db.substr(0, up) + db.substr(slash);
}

// The database file `path` is the journal of ("<file>-journal"); empty for another name.
std::string JournalsFile(const char* path)
{
    static const char kJournal[] = "-journal";
    const size_t n = std::strlen(path), m = sizeof kJournal - 1;
    if (n <= m || std::strcmp(path + n - m, kJournal) != 0)
        return {};
    return std::string(path, n - m);
}

bool Beside(const char* path, bool superOnly)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    const char* rest = nullptr;
    for (const auto& [fd, open] : r.databases) {
        const std::string& db = open.second;
        if (Names(path, db, &rest)
            && (SuperSuffix(rest)
                || (!superOnly
                    && (std::strcmp(rest, "-journal") == 0 || std::strcmp(rest, "-wal") == 0
                        || std::strcmp(rest, "-shm") == 0))))
            return true;
        if (const std::string above = FileAbove(db); !above.empty() && Names(path, above, &rest) && SuperSuffix(rest))
            return true;
    }
    return false;
}

}  // namespace

void KeepDescriptor(int fd, const struct stat* st)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    if (st)
        r.byFile[Key(*st)].kept.push_back(fd);
    else
        r.unknown.push_back(fd);
}

void KeepForGood(int fd)
{
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    KeepDescriptor(fd, known ? &st : nullptr);
}

bool Registered(const struct stat& st, bool kept, bool held)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    const auto it = r.byFile.find(Key(st));
    return it != r.byFile.end() && ((kept && !it->second.kept.empty()) || (held && it->second.holders > 0));
}

void HoldFile(const struct stat& st)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    ++r.byFile[Key(st)].holders;
}

void UnholdFile(const struct stat& st)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    if (const auto it = r.byFile.find(Key(st)); it != r.byFile.end() && it->second.holders > 0)
        --it->second.holders;
}

void OpenedAsDatabase(int fd, const struct stat& st, const char* path)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    r.databases[fd] = {Key(st), path};
}

std::string DescriptorClosing(int fd)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    const auto it = r.databases.find(fd);
    if (it == r.databases.end())
        return {};
    const std::string& path = it->second.second;
    std::string folder = path.substr(0, path.rfind('/') + 1);
    r.databases.erase(it);
    for (const auto& [other, open] : r.databases)
        if (open.second.compare(0, folder.size(), folder) == 0 && open.second.find('/', folder.size()) == std::string::npos)
            return {};
    if (folder.size() > 1)
        folder.pop_back();
    return folder;
}


int DatabaseDescriptor(const struct stat& st)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    for (const auto& [fd, open] : r.databases)
        if (open.first == Key(st))
            return fd;
    return -1;
}

bool IsOpenDatabase(const struct stat& st)
{
    return DatabaseDescriptor(st) >= 0;
}

bool IsNameBesideDatabase(const char* path)
{
    return Beside(path, false);
}

bool IsSuperJournalName(const char* path)
{
    return Beside(path, true);
}

bool IsFamilyJournal(const char* path)
{
    const std::string file = JournalsFile(path);
    if (file.empty())
        return false;
    const std::string itsRoot = FileAbove(file);  // where `file` is a store room's
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    for (const auto& [fd, open] : r.databases) {
        const std::string& db = open.second;
        const std::string above = FileAbove(db);
        const std::string& root = above.empty() ? db : above;
        if (file == db || file == root || (!itsRoot.empty() && itsRoot == root))
            return true;
    }
    return false;
}

void OpenedBesideDatabase(const char* path, const struct stat& st, int dir, bool made)
{
    std::vector<int> closing;
    {
        Registry& r = Files();
        const std::lock_guard lock(r.mutex);
        // One made by hand is recorded from now on as any other: once.
        std::erase_if(r.madeForJournals, [&](const Registry::Made& m) { return m.key == Key(st); });
        auto& files = r.sideFiles;
        for (auto it = files.begin(); it != files.end();) {
            if (it->first == path || files.size() >= kMaxSideFiles) {
                closing.push_back(it->second.dir);
                it = files.erase(it);
            } else {
                ++it;
            }
        }
        files.push_back({path, SideFile{st.st_dev, st.st_ino, dir, made}});
    }
    for (int fd : closing)
        ::close(fd);  // O_PATH: no lock goes with it
}

bool TakeSideFile(const char* path, SideFile* file)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    auto& files = r.sideFiles;
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it->first == path) {
            *file = it->second;
            files.erase(it);
            return true;
        }
    return false;
}

bool IsSideFileElsewhere(const struct stat& st, const char* path)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    for (const auto& [name, file] : r.sideFiles)
        if (file.dev == st.st_dev && file.ino == st.st_ino && name != path)
            return true;
    return false;
}

void MadeForJournal(const struct stat& st)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    auto& made = r.madeForJournals;
    if (made.size() >= kMaxSideFiles)
        made.erase(made.begin());
    made.push_back({Key(st), st.st_ctim});
}

bool IsOwnSideFile(const char* path, const struct stat& st)
{
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    for (const auto& [name, file] : r.sideFiles)
        if (name == path && file.made && file.dev == st.st_dev && file.ino == st.st_ino)
            return true;
    // Untouched since: still empty, its inode not freed and taken by another file meanwhile.
    return st.st_size == 0 && std::any_of(r.madeForJournals.begin(), r.madeForJournals.end(), [&](const Registry::Made& m) {
               return m.key == Key(st) && m.changed.tv_sec == st.st_ctim.tv_sec && m.changed.tv_nsec == st.st_ctim.tv_nsec;
           });
}

std::string StaleDatabaseOf(const char* path)
{
    const std::string db = JournalsFile(path);
    if (db.empty())
        return {};
    struct stat now {};
    const bool there = ::fstatat(AT_FDCWD, db.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    Registry& r = Files();
    const std::lock_guard lock(r.mutex);
    for (const auto& [fd, open] : r.databases)
        if (open.second == db && (!there || open.first != Key(now)))
            return db;
    return {};
}

}  // namespace gabrolix::db
