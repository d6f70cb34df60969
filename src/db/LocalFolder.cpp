#include "db/LocalFolder.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <sys/vfs.h>

namespace gabrolix::db {

bool IsLocalFileSystem(quint32 magic)
{
    switch (magic) {
    case 0x0000EF53:  // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x2FC12FC1:  // zfs
    case 0xF2F52010:  // f2fs
    case 0xCA451A4E:  // bcachefs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
    case 0x00003434:  // nilfs2
    case 0x794C7630:  // overlayfs
    case 0x00004D44:  // vfat, msdos
    case 0x2011BAB0:  // exfat
    case 0x5346544E:  // ntfs
    case 0x7366746E:  // ntfs3
    case 0x0000482B:  // hfsplus
    case 0x15013346:  // udf
        return true;
    default:
        // NFS 0x6969, SMB 0x517B, CIFS 0xFF534D42, SMB2 0xFE534D42, FUSE 0x65735546,
        // 9p 0x01021997, ceph 0x00C36400, AFS, Lustre, GFS2, OCFS2, and every type not known.
        return false;
    }
}

bool MemoryMappedReads(const QString& folder)
{
    const QByteArray forced = qgetenv("GABROLIX_MMAP");
    if (forced == "1" || forced == "0")
        return forced == "1";
    static QMutex mutex;
    static QHash<QString, bool> decided;
    const QMutexLocker lock(&mutex);
    const auto it = decided.constFind(folder);
    if (it != decided.constEnd())
        return *it;
    struct statfs fs {};
    const bool local = statfs(QFile::encodeName(folder).constData(), &fs) == 0 && IsLocalFileSystem(quint32(fs.f_type));
    decided.insert(folder, local);
    return local;
}

}  // namespace gabrolix::db
