#pragma once
// The source this program was built from, written at every build (cmake/BuildSource.cmake)
// into one small file of the build folder: a new commit compiles only that file anew.

namespace gabrolix::db {

struct BuildSource {
    int number;          // the commits of the source's history; 0 where not known
    const char* commit;  // abbreviated; empty where the source was no git checkout
    bool modified;       // tracked files held changes not committed
};

BuildSource TheBuildSource();

}  // namespace gabrolix::db
