// The error-report log: entry format on disk, counting, reading back, the mail text.
#include "admin/HibaLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gabrolix::admin;

namespace {
QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// Two entries go to one file. Each is the separator line, a header built from HibaHeader, then the
// description with its LF breaks written as CR LF. CountEntries gives 0 for a file not yet made.
TEST(HibaLog, EntriesAreWindows1250WithCrLfAndCounted)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(kHibaFileName);
    EXPECT_EQ(CountEntries(file), 0);
    const HibaHeader h{QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)), "1.0.0.0", "1.23", 2, 3};
    ASSERT_EQ(AppendEntry(file, h, QStringLiteral("Nem nyomtat a készlet.\n@ jel a sor elején")), "");
    ASSERT_EQ(AppendEntry(file, h, QStringLiteral("ő")), "");
    const QByteArray sep = "#---------=---------=---------=---------=---------=---------=---------=";
    // The separator is '#' followed by seven ten-character groups, 71 bytes in all.
    EXPECT_EQ(sep.size(), 71);
    const QByteArray head = "@Bejegyz\xe9s id\xf5pontja: 2024. 03. 05. 09:07:02 program verzi\xf3: 1.0.0.0 "
                            "adatb\xe1zis verzi\xf3: 1.23 rakt\xe1r: 2/3\r\n";
    EXPECT_EQ(ReadAll(file), sep + "\r\n" + head + "Nem nyomtat a k\xe9szlet.\r\n@ jel a sor elej\xe9n\r\n"
                                 + sep + "\r\n" + head + "\xf5\r\n");
    // "@ jel..." is a description line beginning with "@": it counts, as it always did
    EXPECT_EQ(CountEntries(file), 3);
    const QStringList lines = ReadLog(file);
    // Seven lines: separator, header and two description lines for the first entry, then
    // separator, header and one line for the second. lines[1] and lines[6] come back decoded to
    // Unicode.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1], QStringLiteral("@Bejegyzés időpontja: 2024. 03. 05. 09:07:02 program verzió: 1.0.0.0 "
                                       "adatbázis verzió: 1.23 raktár: 2/3"));
    EXPECT_EQ(lines[6], "ő");
}

// A log left in UTF-8 with LF breaks stays readable after a Windows-1250 entry is appended, since
// ReadLog decodes line by line. It gives the two old lines, then separator, header and the new
// description.
TEST(HibaLog, ReadsAnOlderUtf8LogLineByLine)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(kHibaFileName);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("@régi bejegyzés\nő\n").toUtf8());  // LF only, UTF-8
    }
    ASSERT_EQ(AppendEntry(file, HibaHeader{QDateTime::currentDateTime(), "1", "1.23", 1, 1}, "új"), "");
    const QStringList lines = ReadLog(file);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "@régi bejegyzés");
    EXPECT_EQ(lines[1], "ő");
    EXPECT_EQ(lines[4], "új");
    // Two entries: the old '@' line and the new header.
    EXPECT_EQ(CountEntries(file), 2);
}

TEST(HibaLog, DescriptionRules)
{
    EXPECT_FALSE(HasDescription(""));
    EXPECT_TRUE(HasDescription("a"));
    EXPECT_TRUE(HasDescription("\n"));  // two empty lines: two line breaks
    EXPECT_EQ(UnstorableChars(QStringLiteral("ő€a\n")), "");
    // Each unstorable character is reported once, in order of first appearance: the emoji occurs
    // twice but is listed once. The € in the first string is storable.
    EXPECT_EQ(UnstorableChars(QStringLiteral("a😀b😀ж")), QStringLiteral("😀ж"));

    QTemporaryDir tmp;
    // AppendEntry returns an empty string on success and an error text when the file cannot be
    // written, here because its folders do not exist.
    EXPECT_NE(AppendEntry(tmp.filePath("nincs/ilyen/mappa/hiba.txt"), HibaHeader{}, "x"), "");
}

TEST(HibaLog, MailTextAndContact)
{
    // The mail text is a heading line, the institution line, a line holding one space, then the
    // log lines, each ending in LF.
    const QString text = MailText(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)), "1.0.0.0", "Napsugár Óvoda", "Pécs",
                                  "Fő u. 1.", {"#---", "@Bejegyzés", "leírás"});
    EXPECT_EQ(text, QStringLiteral("Gabrolix 2024. 03. 05. 09:07:02 program verzió: 1.0.0.0\n"
                                   "Napsugár Óvoda Pécs, Fő u. 1.\n \n#---\n@Bejegyzés\nleírás\n"));
    EXPECT_EQ(ContactLine("Kiss Anna", "a@b.hu", "", true),
              QStringLiteral("Kapcsolattartó:Kiss Anna  mail:a@b.hu  Tel:  Átalánydíjas szerződés:Van\n"));
    EXPECT_TRUE(ContactLine("", "", "", false).endsWith(QStringLiteral("szerződés:Nincs\n")));
    const struct {
        const char *mail, *tel;
        bool ok;
    } cases[] = {{"abcd", "", true}, {"", "123456", true}, {"abc", "12345", false}, {"", "", false}};
    // As the cases show, a four-character mail address or a six-digit phone number is enough on
    // its own, while three and five characters together are not.
    for (const auto& c : cases)
        EXPECT_EQ(ContactSufficient(c.mail, c.tel), c.ok) << c.mail << " " << c.tel;
}
