/*
 * Tests IniFile against real files in a temporary directory. It covers defaults from a missing
 * file, how booleans, integers, floats and dates are read and written, and case-insensitive
 * section and key names. Changes stay in memory until UpdateFile flushes them. A flush rewrites
 * nothing when nothing has changed. Otherwise it keeps comments, unknown lines, line endings and
 * key spelling, adding new keys at the end of their section and new sections at the end of the
 * file.
 */
#include "base/CodePage.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gabrolix;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("gabrolix.ini"); }
    // The fatal ASSERT works here because the helper returns void; a failure ends only this
    // helper.
    void writeRaw(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readRaw() const
    {
        QFile f(path());
        // A file that cannot be opened reads as empty, so a missing file compares unequal to any
        // content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsCreatedByTheFirstFlush)
{
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("PrintSettings", "Footer11", "Beosztott"), "Beosztott");
    EXPECT_TRUE(ini.ReadBool("DialogSettings", "DisplayNew", true));
    EXPECT_EQ(ini.ReadFloat("Szamitas", "ReceptFo", 100.0), 100.0);
    EXPECT_FALSE(QFile::exists(path()));

    ini.WriteBool("Mukodes", "TapValt", false);
    EXPECT_FALSE(ini.ReadBool("Mukodes", "TapValt", true));  // seen before the flush
    EXPECT_FALSE(QFile::exists(path()));                      // but not on disk
    ASSERT_TRUE(ini.UpdateFile());
    // A new file gets LF line endings, and false is written as 0.
    EXPECT_EQ(readRaw(), "[Mukodes]\nTapValt=0\n");
    // A fresh IniFile finds the key when it is spelled in other letter case.
    EXPECT_FALSE(IniFile(path()).ReadBool("mukodes", "TAPVALT", true));
}

TEST_F(IniFileTest, BooleansAndFloats)
{
    writeRaw("[S]\nb0=0\nb1=1\nb2=2\nbneg=-1\nbx=x\nbempty=\nf1=2,5\nf2=2.5\nf3=abc\nf4= -0,125 \n");
    IniFile ini(path());
    const std::pair<const char*, int> bools[] = {  // -1: the default comes back
        {"b0", 0}, {"b1", 1}, {"b2", 1}, {"bneg", 1}, {"bx", -1}, {"bempty", -1}, {"missing", -1}};
    for (const auto& [key, expected] : bools) {
        for (bool def : {false, true}) {
            // ReadBool takes any nonzero integer, such as 2 or -1, as true; "x", an empty value or
            // a missing key give the default.
            const bool want = expected < 0 ? def : expected == 1;
            EXPECT_EQ(ini.ReadBool("S", key, def), want) << key << " default " << def;
        }
    }
    // Floats are read with either separator and with blanks around trimmed. ReadInteger refuses
    // "2,5" and returns its default.
    EXPECT_EQ(ini.ReadFloat("S", "f1", 7), 2.5);
    EXPECT_EQ(ini.ReadFloat("S", "f2", 7), 2.5);
    EXPECT_EQ(ini.ReadFloat("S", "f3", 7), 7.0);
    EXPECT_EQ(ini.ReadFloat("S", "f4", 7), -0.125);
    EXPECT_EQ(ini.ReadFloat("S", "nope", 7), 7.0);
    EXPECT_EQ(ini.ReadInteger("S", "b2", 9), 2);
    EXPECT_EQ(ini.ReadInteger("S", "f1", 9), 9);

    ini.WriteFloat("S", "f5", 2.5);
    ini.WriteBool("S", "b3", true);
    // A float is stored with a decimal comma and true is stored as 1.
    EXPECT_EQ(ini.ReadString("S", "f5", ""), "2,5");
    EXPECT_EQ(ini.ReadString("S", "b3", ""), "1");
}

TEST_F(IniFileTest, KeepsOrderCommentsAndUnknownLines)
{
    const QByteArray original =
        "; settings of this PC\r\n"
        "[DialogSettings]\r\n"
        "DisplayNew=1\r\n"
        "  ; a comment inside\r\n"
        "DisplayModify = 0\r\n"
        "broken line without equals\r\n"
        "=no key\r\n"
        "\r\n"
        "[Tulajdonos]\r\n"
        "CegNev=Kossuth \"Iskola\" = Konyha\r\n";
    writeRaw(original);
    IniFile ini(path());
    // The blanks around '=' in "DisplayModify = 0" belong to neither key nor value. A value keeps
    // its quotes and any later '='.
    EXPECT_FALSE(ini.ReadBool("DialogSettings", "DisplayModify", true));
    EXPECT_EQ(ini.ReadString("tulajdonos", "cegnev", ""), "Kossuth \"Iskola\" = Konyha");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(readRaw(), original);  // nothing changed: nothing rewritten

    ini.WriteBool("dialogsettings", "DISPLAYNEW", false);   // existing key, its spelling kept
    ini.WriteString("DialogSettings", "Display3D", "1");    // new key at the end of its section
    ini.WriteString("ZAQ", "Koteg", "002");                 // new section at the end
    ASSERT_TRUE(ini.UpdateFile());
    // The new key goes after the section's last line and before its blank line. The new section
    // follows a blank line. The added lines take the file's CRLF endings.
    EXPECT_EQ(readRaw(),
              "; settings of this PC\r\n"
              "[DialogSettings]\r\n"
              "DisplayNew=0\r\n"
              "  ; a comment inside\r\n"
              "DisplayModify = 0\r\n"
              "broken line without equals\r\n"
              "=no key\r\n"
              "Display3D=1\r\n"
              "\r\n"
              "[Tulajdonos]\r\n"
              "CegNev=Kossuth \"Iskola\" = Konyha\r\n"
              "\r\n"
              "[ZAQ]\r\n"
              "Koteg=002\r\n");
}

TEST_F(IniFileTest, SectionsKeysAndErasing)
{
    IniFile ini(path());
    ini.WriteString("Kiszabat", "Datum", "2024. 03. 05.");
    ini.WriteInteger("Kiszabat", "Db", 3);
    ini.WriteDate("Kiszabat", "Nap", QDate(2024, 3, 5));
    // Keys come back in the order they were written, with the section named in any letter case.
    EXPECT_EQ(ini.ReadSection("KISZABAT"), QStringList({"Datum", "Db", "Nap"}));
    EXPECT_EQ(ini.ReadDate("Kiszabat", "Nap", QDate()), QDate(2024, 3, 5));
    // A value that is not a date gives the default.
    EXPECT_EQ(ini.ReadDate("Kiszabat", "Db", QDate(2000, 1, 1)), QDate(2000, 1, 1));
    ini.DeleteKey("Kiszabat", "db");
    EXPECT_FALSE(ini.ValueExists("Kiszabat", "Db"));
    ini.EraseSection("kiszabat");
    EXPECT_FALSE(ini.SectionExists("Kiszabat"));
    EXPECT_EQ(ini.ReadString("Kiszabat", "Datum", "-"), "-");
    ini.WriteString("A", "k", "line\nbreak");  // a value never breaks the file
    ASSERT_TRUE(ini.UpdateFile());
    // The line break is read back as a blank.
    EXPECT_EQ(IniFile(path()).ReadString("A", "k", ""), "line break");
}

TEST_F(IniFileTest, ReadsAWindowsCodePageFile)
{
    writeRaw("[Tulajdonos]\nCegNev=" + ToCp1250(QString::fromUtf8("Tűzoltó utcai Óvoda")) + "\n");
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("Tulajdonos", "CegNev", ""), QString::fromUtf8("Tűzoltó utcai Óvoda"));
    ini.WriteString("Tulajdonos", "CegVaros", QString::fromUtf8("Győr"));
    ASSERT_TRUE(ini.UpdateFile());
    // A Cp1250 file is read correctly, and the flush rewrites the whole file, the old line
    // included, as UTF-8.
    EXPECT_EQ(readRaw(), QString::fromUtf8("[Tulajdonos]\nCegNev=Tűzoltó utcai Óvoda\nCegVaros=Győr\n").toUtf8());
}

TEST_F(IniFileTest, FlushFailureIsReported)
{
    IniFile ini(dir.filePath("no/such/dir/gabrolix.ini"));
    ini.WriteString("A", "b", "c");
    QString why;
    EXPECT_FALSE(ini.UpdateFile(&why));
    EXPECT_FALSE(why.isEmpty());
    // A failed flush gives a reason and leaves the changes marked as modified.
    EXPECT_TRUE(ini.isModified());
}
