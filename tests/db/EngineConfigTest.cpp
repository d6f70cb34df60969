/*
 * Exercises EngineConfig, a file of sections named by backslash paths holding name=value entries.
 * A missing file reads as empty, set and save write it, and a fresh EngineConfig on the same file
 * reads it back. Section paths match regardless of case while entry names match exactly. modify
 * changes only an existing entry and rejects overlong or multi-line values, and carriage returns
 * inside values survive a read-save-read cycle. DefaultFile is picked from the environment.
 */
#include "db/DbError.h"
#include "db/EngineConfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gabrolix::db;

namespace {
const QString kInit = QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\");
}

TEST(EngineConfig, MissingFileIsEmptyAndSetSavesAtomically)
{
    QTemporaryDir tmp;
    // The folder sub does not exist yet; the later read through again shows that save wrote the
    // file there.
    const QString file = tmp.filePath("sub/engine.cfg");
    EngineConfig cfg(file);
    EXPECT_FALSE(cfg.hasPath(kInit));
    // Asking for the entries of an absent path throws, whereas hasPath only answers false.
    EXPECT_THROW(cfg.entries(kInit), DbError);
    cfg.set(kInit, "NET DIR", "");
    cfg.set(kInit, "LANGDRIVER", "hun=a");
    cfg.set(EngineConfig::aliasPath("GabrolixDemo"), "PATH", "/srv/konyha");
    cfg.save();

    EngineConfig again(file);
    const auto entries = again.entries("\\drivers\\paradox\\init\\");  // paths ignore case
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "NET DIR");
    EXPECT_EQ(entries[1].value, "hun=a");  // "=" inside a value
    EXPECT_EQ(GetAliasPath("GabrolixDemo", again), "/srv/konyha");
    try {
        GetAliasPath("Masik", again);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("Masik"));
    }
}

TEST(EngineConfig, ModifyMatchesEntryNamesExactlyAndChecksLengths)
{
    QTemporaryDir tmp;
    EngineConfig cfg(tmp.filePath("engine.cfg"));
    cfg.set(kInit, "NET DIR", "old");
    // An unknown entry name gives false, while an unknown path throws (below).
    EXPECT_FALSE(cfg.modify(kInit, "net dir", "x"));  // entry names are case-sensitive
    EXPECT_TRUE(cfg.modify(kInit, "NET DIR", QString(260, 'a')));
    // modify accepted 260 characters, yet entries returns at most kMaxReadLength of them.
    EXPECT_EQ(cfg.entries(kInit)[0].value.size(), EngineConfig::kMaxReadLength);  // reads are cut
    EXPECT_THROW(cfg.modify(kInit, "NET DIR", QString(261, 'a')), DbError);
    EXPECT_THROW(cfg.modify(kInit, "NET DIR", "two\nlines"), DbError);
    EXPECT_THROW(cfg.modify("\\NO\\SUCH\\", "NET DIR", "x"), DbError);
}

// Every value the file gives can be written back and read again as it was: a CR
// inside a value or at its end, in a file with LF or CR LF line ends.
TEST(EngineConfig, WhatIsReadIsWrittenBackUnchanged)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("engine.cfg");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // CR LF ends the first two lines, so the CR before it belongs to TAIL's value; the last
        // line ends in a bare LF.
        f.write("[\\DRIVERS\\PARADOX\\INIT\\]\r\nNET DIR=a\rb\r\nTAIL=c\r\r\nPLAIN=d\n");
    }
    const std::vector<std::pair<QString, QString>> expected = {
        {"NET DIR", "a\rb"}, {"TAIL", "c\r"}, {"PLAIN", "d"}};
    // The second round reads the file saved by the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EngineConfig cfg(file);
        const auto entries = cfg.entries(kInit);
        ASSERT_EQ(entries.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(entries[i].name, expected[i].first);
            EXPECT_EQ(entries[i].value, expected[i].second);
            EXPECT_TRUE(cfg.modify(kInit, entries[i].name, entries[i].value));  // written back as read
        }
        cfg.save();
    }
}

TEST(EngineConfig, DefaultLocationFollowsTheEnvironment)
{
    qputenv("GABROLIX_ENGINE_CFG", "/tmp/x/engine.cfg");
    EXPECT_EQ(EngineConfig::DefaultFile(), "/tmp/x/engine.cfg");
    qunsetenv("GABROLIX_ENGINE_CFG");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfghome");
    EXPECT_EQ(EngineConfig::DefaultFile(), "/tmp/cfghome/gabrolix/engine.cfg");
    qunsetenv("XDG_CONFIG_HOME");
}
