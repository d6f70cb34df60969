// The source a build is made from, as the build's script writes it for the version the
// program shows: the source folder's own commit, its count and changes, or nothing known;
// the file rewritten only when that changed, so that a build without a commit rebuilds nothing.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

struct Written {
    int number = -1;
    QString commit;
    bool modified = false;
    bool operator==(const Written&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Written& w)
{
    return os << "{" << w.number << ", \"" << w.commit.toStdString() << "\", " << w.modified << "}";
}

class BuildSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        git = QStandardPaths::findExecutable(QStringLiteral("git"));
        if (git.isEmpty())
            GTEST_SKIP() << "no git here";
        ASSERT_TRUE(tmp.isValid());
        out = tmp.filePath(QStringLiteral("BuildSource.cpp"));
    }

    // git with no configuration but its own, as any user's checkout would answer it.
    QString run(const QString& program, const QStringList& args, const QString& dir, int* code = nullptr) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), tmp.path());
        env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE"})
            env.remove(QLatin1String(name));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        if (code)
            *code = p.exitCode();
        else
            EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(u' ').toStdString() << ": "
                                       << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString gitIn(const QString& dir, const QStringList& args) const
    {
        return run(git, QStringList{"-c", "user.name=Teszt", "-c", "user.email=teszt@example.org"} + args, dir);
    }
    void commitFile(const QString& repo, const QString& name, const QByteArray& text) const
    {
        QFile f(QDir(repo).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        gitIn(repo, {"add", name});
        gitIn(repo, {"commit", "-q", "-m", name});
    }
    QString newRepo(const QString& name, int commits) const
    {
        const QString repo = tmp.filePath(name);
        EXPECT_TRUE(QDir().mkpath(repo));
        gitIn(repo, {"init", "-q"});
        for (int i = 0; i < commits; ++i)
            commitFile(repo, QStringLiteral("f%1.txt").arg(i), QByteArray::number(i));
        return repo;
    }
    QString head(const QString& repo) const { return gitIn(repo, {"rev-parse", "--short", "HEAD"}); }

    // The script as the build runs it, on this source folder.
    Written written(const QString& source, const QString& gitProgram = {}) const
    {
        int code = -1;
        run(QStringLiteral(GABROLIX_CMAKE),
            {"-DSOURCE=" + source, "-DOUT=" + out, "-DGIT=" + (gitProgram.isEmpty() ? git : gitProgram), "-P",
             QStringLiteral(GABROLIX_BUILD_SOURCE_SCRIPT)},
            tmp.path(), &code);
        EXPECT_EQ(code, 0);
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        static const QRegularExpression re(QStringLiteral("return \\{(\\d+), \"([0-9a-f]*)\", (true|false)\\};"));
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(f.readAll()));
        EXPECT_TRUE(m.hasMatch());
        return {m.captured(1).toInt(), m.captured(2), m.captured(3) == u"true"};
    }

    QTemporaryDir tmp;
    QString git, out;
};

}  // namespace

// Only the source folder's own checkout names the build, counted where its whole history is
// there; anything else is said unknown, and the build goes on.
TEST_F(BuildSource, NamesTheSourceFoldersOwnCommitItsCountAndChangesOrNothing)
{
    const QString repo = newRepo(QStringLiteral("forras"), 2);
    const QString plain = tmp.filePath(QStringLiteral("masolat"));
    ASSERT_TRUE(QDir().mkpath(plain));
    const QString inside = QDir(repo).filePath(QStringLiteral("kicsomagolt"));
    ASSERT_TRUE(QDir().mkpath(inside));
    const QString shallow = tmp.filePath(QStringLiteral("sekely"));
    gitIn(tmp.path(), {"clone", "-q", "--depth", "1", QUrl::fromLocalFile(repo).toString(), shallow});

    EXPECT_EQ(written(repo), (Written{2, head(repo), false}));
    EXPECT_EQ(written(plain), (Written{0, QString(), false}));
    EXPECT_EQ(written(inside), (Written{0, QString(), false}));      // a copy unpacked inside another checkout
    EXPECT_EQ(written(shallow), (Written{0, head(repo), false}));    // its history cut: no count
    EXPECT_EQ(written(repo, tmp.filePath("nincs-git")), (Written{0, QString(), false}));

    // A file nobody added changes nothing; a tracked one changed marks the build.
    QFile untracked(QDir(repo).filePath(QStringLiteral("uj.txt")));
    ASSERT_TRUE(untracked.open(QIODevice::WriteOnly));
    untracked.close();
    EXPECT_EQ(written(repo), (Written{2, head(repo), false}));
    QFile tracked(QDir(repo).filePath(QStringLiteral("f0.txt")));
    ASSERT_TRUE(tracked.open(QIODevice::Append));
    tracked.write("x");
    tracked.close();
    EXPECT_EQ(written(repo), (Written{2, head(repo), true}));
}

TEST_F(BuildSource, RewritesTheFileOnlyWhenTheSourceChanged)
{
    const QString repo = newRepo(QStringLiteral("forras"), 1);
    const Written first = written(repo);
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    const auto age = [&] {
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    };
    age();
    EXPECT_EQ(written(repo), first);
    EXPECT_EQ(QFileInfo(out).lastModified(), old);  // nothing after it is rebuilt

    commitFile(repo, QStringLiteral("g.txt"), "g");
    age();
    EXPECT_EQ(written(repo), (Written{2, head(repo), false}));
    EXPECT_NE(QFileInfo(out).lastModified(), old);
}
