// A small file read by hand below the database folder: what stops the read is said
// after the name, never just that the file cannot be read.
#include "db/DbError.h"
#include "db/NoFollow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gabrolix::db;

// Each case sets up one obstacle under a fresh temporary folder, then expects ReadNoFollow to
// throw a DbError whose message puts the full path and the case's reason into one fixed pattern.
TEST(ReadNoFollow, AFileThatCannotBeReadIsRefusedSayingWhy)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The root is made canonical, so the path in the expected message has no relative or symlinked
    // parts.
    const QString root = QDir(tmp.path()).canonicalPath();
    const auto name = [&](const char* n) { return QFile::encodeName(QDir(root).filePath(QLatin1String(n))); };
    // The first two cases create nothing, so the name is absent. The last makes "fajl" a regular
    // file, so "belul" is looked for beneath something that is not a folder.
    const struct {
        const char* file;
        std::function<bool()> make;
        const char* reason;
    } cases[] = {
        {"db_version.txt", [] { return true; }, "nem található"},
        {"Raktar_1/db_version.txt", [] { return true; }, "nem található"},
        {"mappa", [&] { return ::mkdir(name("mappa").constData(), 0755) == 0; }, "nem fájl, hanem mappa"},
        {"cso", [&] { return ::mkfifo(name("cso").constData(), 0644) == 0; }, "nem közönséges fájl"},
        {"fajl/belul", [&] { return QFile(QString::fromLocal8Bit(name("fajl"))).open(QIODevice::WriteOnly); },
         "a mappája nem található"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // If setup fails, the test stops here instead of reporting a wrong message.
        ASSERT_TRUE(c.make());
        try {
            ReadNoFollow(root, QLatin1String(c.file), 4096);
            // Reached only when the read returns instead of throwing.
            ADD_FAILURE() << "read";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("A fájl nem olvasható: %1 (%2)")
                                       .arg(QDir(root).filePath(QLatin1String(c.file)), QString::fromUtf8(c.reason)));
        }
    }
}
