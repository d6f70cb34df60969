#pragma once
// Whether a folder lies on a file system of this machine. A store room's file is
// read through a memory map only there: a map sees what other hosts write only
// while the system's page cache is kept coherent with them, which a network file
// system does not promise, and a mapped page it fails to read ends the program
// with SIGBUS instead of an error.

#include <QString>

namespace gabrolix::db {

// By the file system's magic number (statfs's f_type); one not known to be
// local (network, cluster, user-space) counts as not local.
bool IsLocalFileSystem(quint32 magic);

// Whether SQLite may map the files of `folder`: decided once per folder from
// statfs and remembered. GABROLIX_MMAP=1 or =0 forces the answer (tests).
bool MemoryMappedReads(const QString& folder);

}  // namespace gabrolix::db
