// Holding a database file that a restore brings where there was none.
#include "db/DbError.h"
#include "db/Snapshot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace gabrolix::db;

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A folder name that must be escaped in an SQLite URI, and accents.
TEST(ExclusiveFileTest, ANewFileTakesTheAccessOfTheFileNamedWhateverItsFolderIsCalled)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.filePath("Konyha #1 ?100% é");
    ASSERT_TRUE(QDir().mkpath(dir + "/Raktar_3"));
    const QString ref = dir + "/gabrolix.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ref).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(::chmod(QFile::encodeName(ref).constData(), 0660), 0);

    const QString file = dir + "/Raktar_3/gabrolix.sqlite";
    {
        ExclusiveFile held(file, 1000, true, ref);
        held.replaceFrom(ref);
    }
    EXPECT_EQ(ModeOf(file), mode_t(0660));
    EXPECT_FALSE(QFile::exists(tmp.filePath("Konyha ")));  // the name was not cut at '#' or '?'

    // A link where the new file is to stand is not followed.
    const QString victim = tmp.filePath("victim.db");
    const QString link = dir + "/Raktar_3/link.sqlite";
    ASSERT_TRUE(QFile::link(victim, link));
    EXPECT_THROW(ExclusiveFile(link, 1000, true, ref), DbError);
    EXPECT_FALSE(QFile::exists(victim));
}

}  // namespace
