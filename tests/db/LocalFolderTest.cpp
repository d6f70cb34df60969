// Store rooms are read through a memory map only on a local file system.
#include "db/Database.h"
#include "db/LocalFolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gabrolix::db;

TEST(LocalFolder, NetworkAndUserSpaceFileSystemsAreNotLocal)
{
    // Each entry pairs a file system magic value with the expected answer; the name only labels a
    // failure.
    const struct {
        quint32 magic;
        const char* name;
        bool local;
    } types[] = {
        {0xEF53, "ext4", true},          {0x58465342, "xfs", true},     {0x9123683E, "btrfs", true},
        {0x01021994, "tmpfs", true},     {0x2FC12FC1, "zfs", true},     {0x794C7630, "overlayfs", true},
        {0x6969, "nfs", false},          {0x517B, "smb", false},        {0xFF534D42, "cifs", false},
        {0xFE534D42, "smb2", false},     {0x65735546, "fuse", false},   {0x01021997, "9p", false},
        {0x00C36400, "ceph", false},     {0x5346414F, "afs", false},    {0x0BD00BD0, "lustre", false},
        {0x01161970, "gfs2", false},     {0x7461636F, "ocfs2", false},  {0x786F4256, "vboxsf", false},
        {0x12345678, "unknown", false},
    };
    // The unknown value must give false, so only the types listed as local pass.
    for (const auto& t : types)
        EXPECT_EQ(IsLocalFileSystem(t.magic), t.local) << t.name;
}

// The forced answer reaches the store room's connection, either way.
TEST(LocalFolder, AStoreRoomIsMappedOnlyWhereTheFolderIsLocal)
{
    QTemporaryDir tmp;
    {
        Database db(tmp.path(), Database::Mode::Create);
        db.createRootTables();
        db.createStoreRoom(1);
    }
    // Forcing "1" expects r1's mmap_size to be 1 << 30 bytes; forcing "0" expects 0.
    for (const auto& [forced, mapped] : {std::pair{"1", qint64(1) << 30}, std::pair{"0", qint64(0)}}) {
        // The variable is set before the Database is built, so the store room connection sees it.
        qputenv("GABROLIX_MMAP", forced);
        Database db(tmp.path());
        db.setDefaultStoreRoom(1);
        EXPECT_EQ(db.scalar("PRAGMA r1.mmap_size").toLongLong(), mapped) << forced;
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toInt(), 0);
    }
    // Unset so that later tests are not forced.
    qunsetenv("GABROLIX_MMAP");
}
