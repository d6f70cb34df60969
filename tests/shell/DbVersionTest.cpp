// The store rooms' database version check and the version comparison.
#include "admin/DbVersion.h"
#include "../TwoProcesses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace gabrolix::admin;

namespace {

const QString kHead = QStringLiteral("Az adatbázist frissíteni kell a megfelelő működéshez!\r");
const QString kTail = QStringLiteral("Futtasson le egy programfrissítést (upgrade)!");

class DbVersionTest : public ::testing::Test {
protected:
    // Store room n gets a db_version.txt with this content; nullopt: no file at all.
    void room(int n, std::optional<QByteArray> content)
    {
        const QString dir = QDir(tmp.path()).filePath(QStringLiteral("Raktar_%1").arg(n));
        QDir().mkpath(dir);
        if (!content)
            return;
        QFile f(QDir(dir).filePath("db_version.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*content);
    }
    QString check(int dirCount) { return CheckDbVersionText(tmp.path(), dirCount, "1.23"); }

    QTemporaryDir tmp;
};

TEST(CompareVersions, PartByPart)
{
    struct Case {
        const char *a, *b;
        int sign;
    };
    const Case cases[] = {
        {"1.23", "1.23", 0},   {"1.3", "1.23", -1},    {"1.23.1", "1.23", 1}, {"1.2.10.0", "1.2.9", 1},
        {"2.0", "1.23", 1},    {"1.23.0", "1.23", 0},  {"1.9", "1.10", -1},   {"10", "9.99", 1},
        {" 1.23 ", "1.23", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        bool ok = false;
        const int r = CompareVersions(c.a, c.b, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        EXPECT_EQ((CompareVersions(c.b, c.a) > 0) - (CompareVersions(c.b, c.a) < 0), -c.sign) << "not symmetric";
    }
    for (const char* bad : {"", "abc", "1.x", "1..2", "1.2.", "-1.2", "+1.2"}) {
        SCOPED_TRACE(bad);
        bool ok = true;
        CompareVersions(bad, "1.23", &ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(DbVersionTest, AllCurrentGivesNoText)
{
    room(1, "1.23\r\n");
    room(2, "1.23.1");
    room(3, "2.0\nsomething else\n");
    EXPECT_EQ(check(3), "");
}

TEST_F(DbVersionTest, MissingAndOldStoreRoomsAreListed)
{
    room(1, "1.23");
    room(2, "1.3\n");        // 3 < 23
    room(3, std::nullopt);   // directory without a version file
    // 4: no directory at all
    room(5, "1.22.9");
    EXPECT_EQ(check(5), kHead + "Nincs verzióinfó: 3, 4,  raktár\r" + "Régi verzió: 2, 5,  raktár\r" + kTail);
}

TEST_F(DbVersionTest, UnreadableFirstLineCountsAsMissing)
{
    room(1, "");              // empty file
    room(2, "v1.23\n");       // not a version
    room(3, "\n1.23\n");      // only the first line counts
    room(4, "1.0\n1.23\n");   // old, whatever follows
    room(5, "1.23\n1.0\n");   // current, whatever follows
    EXPECT_EQ(check(5), kHead + "Nincs verzióinfó: 1, 2, 3,  raktár\r" + "Régi verzió: 4,  raktár\r" + kTail);
}

// Whoever may write the database folder may put a link at a version file or at a
// store room's folder (to a file of the user who starts the program), a second name
// of another file (a hard link, perhaps to a database file), or a pipe: the check
// reads nothing through them, names each with the reason, and is not held up by the pipe.
TEST_F(DbVersionTest, ALinkASecondNameOrAPipeAtAVersionFileIsNamedNeitherFollowedNorWaitedOn)
{
    QTemporaryDir outside;
    QFile current(QDir(outside.path()).filePath("db_version.txt"));
    ASSERT_TRUE(current.open(QIODevice::WriteOnly));
    current.write("1.23\r\n");
    current.close();
    room(1, "1.23");
    room(2, std::nullopt);
    ASSERT_TRUE(QFile::link(current.fileName(), tmp.filePath("Raktar_2/db_version.txt")));
    room(3, std::nullopt);
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.filePath("Raktar_3/db_version.txt")).constData(), 0666), 0);
    ASSERT_TRUE(QFile::link(outside.path(), tmp.filePath("Raktar_4")));
    room(5, "1.23");
    room(6, std::nullopt);
    ASSERT_EQ(::link(QFile::encodeName(current.fileName()).constData(),
                     QFile::encodeName(tmp.filePath("Raktar_6/db_version.txt")).constData()),
              0);
    room(7, std::nullopt);  // none: only counted
    const QString said = tmp.filePath("valasz.txt");
    gabrolix::testing::OtherWorkstation start([&](gabrolix::testing::OtherWorkstation&) {
        ::alarm(60);  // a wait on the pipe ends it here
        QFile f(said);
        return f.open(QIODevice::WriteOnly) && f.write(check(7).toUtf8()) >= 0 ? 0 : 1;
    });
    ASSERT_EQ(start.wait(), 0) << "held up";
    QFile f(said);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(kHead + "Nincs verzióinfó: 2, 3, 4, 6, 7,  raktár\r")) << text.toStdString();
    const struct {
        const char* path;
        const char* reason;
    } named[] = {
        {"Raktar_2/db_version.txt", "hivatkozás (link) áll"},
        {"Raktar_4", "hivatkozás (link) áll"},
        {"Raktar_6/db_version.txt", "hivatkozás (link) áll"},
        {"Raktar_3/db_version.txt", "A fájl nem olvasható"},
    };
    const QStringList lines = text.split(u'\r');
    for (const auto& n : named) {
        const QString path = QDir::toNativeSeparators(tmp.filePath(n.path));
        const qsizetype at = lines.indexOf(path);
        const bool told = at > 0 && lines[at - 1].contains(QString::fromUtf8(n.reason));
        // A file that cannot be read is named with the reason after it.
        const QString unread = QString::fromUtf8(n.reason) + QStringLiteral(": ") + path + QStringLiteral(" (");
        EXPECT_TRUE(told || std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(unread); }))
            << n.path << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Raktar_7"))) << "a missing file is only counted";
}

TEST_F(DbVersionTest, OnlyOldOnes)
{
    room(1, "1.3");
    EXPECT_EQ(check(1), kHead + "Régi verzió: 1,  raktár\r" + kTail);
}

}  // namespace
