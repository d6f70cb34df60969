// docs/shared-folder.md holds a table of every system call SQLite's unix layer makes
// through its replaceable table, each with why it stays inside the shared folders. A
// SQLite that fills another entry (a newer one, or one built with other options) makes
// a call nobody has judged: this fails then, naming it.
#include "db/OpenGate.h"

#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <string>

TEST(SystemCallTableTest, TheLayerMakesNoCallTheSharedFolderTableLeavesOut)
{
    gabrolix::db::InstallFileGate();
    const std::set<std::string> judged = {
        "open",  "close",         "access", "getcwd", "stat",   "fstat",       "ftruncate", "fcntl",    "read",
        "pread64", "write",       "pwrite64", "fchmod", "unlink", "openDirectory", "mkdir",  "rmdir",    "fchown",
        "geteuid", "mmap",        "munmap", "mremap", "getpagesize", "readlink", "lstat",
    };
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    ASSERT_NE(unix, nullptr);
    std::set<std::string> filled;
    for (const char* name = unix->xNextSystemCall(unix, nullptr); name; name = unix->xNextSystemCall(unix, name))
        filled.insert(name);
    for (const std::string& name : filled)
        EXPECT_TRUE(judged.count(name)) << "SQLite's unix layer calls " << name
                                        << ": judge it and add it to the table in docs/shared-folder.md";
    // Entries the table holds empty here; a build that fills them is judged above.
    for (const char* empty : {"pread", "pwrite", "fallocate", "ioctl"})
        EXPECT_EQ(unix->xGetSystemCall(unix, empty), nullptr) << empty;
}
