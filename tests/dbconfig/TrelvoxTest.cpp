// Trelvox as a real process: fixture input files, a temporary engine configuration.
#include "db/EngineConfig.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using gabrolix::db::EngineConfig;

namespace {

const QString kInit = QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\");
const QString kAlias = EngineConfig::aliasPath(QStringLiteral("GabrolixDemo"));

struct Result {
    int exitCode = -1;
    QString err;
    QString out;
};

class Trelvox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cfgFile = dir.filePath(QStringLiteral("engine.cfg"));
        EngineConfig cfg(cfgFile);
        cfg.set(kInit, QStringLiteral("NET DIR"), QStringLiteral("/regi/net"));
        cfg.set(kInit, QStringLiteral("LANGDRIVER"), QStringLiteral("hun"));
        cfg.set(kAlias, QStringLiteral("PATH"), QStringLiteral("/regi/adat"));
        cfg.save();
    }

    // Runs the tool in the temporary directory on a copy of the fixture (none: no input file).
    Result run(const QString& fixture)
    {
        if (!fixture.isEmpty()) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(GABROLIX_FIXTURES "/") + fixture, dir.filePath("Trelvox.txt")));
        }
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GABROLIX_ENGINE_CFG"), cfgFile);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(GABROLIX_TRELVOX), {});
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError()).trimmed(), QString::fromUtf8(p.readAllStandardOutput())};
    }

    QString value(const QString& path, const QString& name)
    {
        for (const auto& e : EngineConfig(cfgFile).entries(path))
            if (e.name == name)
                return e.value;
        return QStringLiteral("<nincs>");
    }

    QTemporaryDir dir;
    QString cfgFile;
};

}  // namespace

TEST_F(Trelvox, MissingInputFileDoesNothing)
{
    QFile::remove(cfgFile);
    const Result r = run({});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_FALSE(QFile::exists(cfgFile));  // not even an empty configuration is written
}

TEST_F(Trelvox, PairIsAppliedSilently)
{
    const Result r = run(QStringLiteral("pair_lf.txt"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(value(kInit, "NET DIR"), "/srv/konyha/net");
    EXPECT_EQ(value(kInit, "LANGDRIVER"), "hun");
    EXPECT_EQ(value(kAlias, "PATH"), "/regi/adat");
}

TEST_F(Trelvox, CrLfWindowsTextAndAnOddLastLine)
{
    // CR LF line ends, Windows-1250 bytes, a value with a trailing blank (kept),
    // and a last key line without a value line (set to empty).
    const Result r = run(QStringLiteral("crlf_cp1250_odd.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(value(kInit, "NET DIR"), QStringLiteral("C:\\Közös\\NET "));
    EXPECT_EQ(value(kInit, "LANGDRIVER"), "");
}

TEST_F(Trelvox, FirstErrorEndsTheRunAndEarlierPairsStay)
{
    const struct {
        const char* fixture;
        QString message;
        QString netDir;  // after the run
        QString path;
    } cases[] = {
        // entry names match exactly: "net dir" is not "NET DIR"; the third pair is not applied
        {"unknown_entry.txt", "\\DRIVERS\\PARADOX\\INIT\\;net dir entry was not found in configuration file",
         "/srv/elso", "/regi/adat"},
        // a blank line where a key belongs
        {"blank_key.txt",
         "Invalid parameter passed to function.  There must be a semi-colon delimited sting passed",
         "/regi/net", "/srv/uj"},
        {"no_semicolon.txt",
         "Invalid parameter passed to function.  There must be a semi-colon delimited sting passed",
         "/regi/net", "/regi/adat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        SetUp();
        QFile::remove(dir.filePath("Trelvox.txt"));
        const Result r = run(QString::fromLatin1(c.fixture));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(value(kInit, "NET DIR"), c.netDir);
        EXPECT_EQ(value(kAlias, "PATH"), c.path);
    }
}

TEST_F(Trelvox, UnknownPathAndTooLongValueAreErrors)
{
    Result r = run(QStringLiteral("unknown_path.txt"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("\\DRIVERS\\DBASE\\INIT\\")) << r.err.toStdString();

    // 127 characters fit the entry's value field, 128 do not (refused, not cut)
    for (int len : {127, 128}) {
        QFile::remove(dir.filePath("Trelvox.txt"));
        QFile f(dir.filePath("Trelvox.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\\DRIVERS\\PARADOX\\INIT\\;NET DIR\n" + QByteArray(len, 'v') + "\n");
        f.close();
        r = run({});
        EXPECT_EQ(r.exitCode, len == 127 ? 0 : 1) << len;
        EXPECT_EQ(value(kInit, "NET DIR"), QString(127, 'v'));  // the refused one leaves it
    }
}
