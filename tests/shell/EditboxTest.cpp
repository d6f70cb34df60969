/*
 * Tests the protocol text editor, TfrmParams and TAboutBox, with every file kept under the program
 * path's szovegek folder. The editor is driven through its buttons: widgets::SetFileHook stands in
 * for the open and save dialogs, and the fixture's messages and answers record and answer the
 * message boxes. Encoding checks compare raw bytes on disk with ToCp1250 output. Each editor reads
 * its starting file from the JegyzPath setting in the context's ini file when it is built, so that
 * setting is written before the constructor runs.
 */
#include "ShellFixture.h"

#include "ScreenChecks.h"
#include "base/CodePage.h"
#include "db/ProgramVersion.h"
#include "shell/Editbox.h"
#include "shell/Params.h"
#include "shell/ReportFrame.h"
#include "widgets/Modal.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace gabrolix;
using namespace gabrolix::shell;

namespace {
class EditboxTest : public ShellTest {
protected:
    // Creates the szovegek folder if needed and writes the bytes exactly as given. Whether the
    // write succeeded is not checked; the path is returned either way.
    QString writeText(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(programPath + "/szovegek");
        const QString path = programPath + "/szovegek/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QByteArray readBytes(const QString& path)
    {
        // A file that cannot be opened reads as an empty array, so a save that never happened
        // compares as empty rather than failing here.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
}  // namespace

TEST_F(EditboxTest, CaptionFollowsLoadEditAndSave)
{
    {
        // With no JegyzPath set, nothing is loaded and the caption carries no file name.
        TfrmEditbox empty(ctx());
        EXPECT_EQ(empty.windowTitle(), "Szövegszerkesztő");  // no JegyzPath
    }
    // The template is written in Windows-1250 with CR LF; the editor shows it with plain LF line
    // ends.
    const QString tpl = writeText("selejt.txt", ToCp1250(QString::fromUtf8("Selejtezési jegyzőkönyv\r\nTétel: ")));
    ctx().IniFile->WriteString("Mukodes", "JegyzPath", tpl);
    TfrmEditbox ed(ctx());
    EXPECT_EQ(ed.windowTitle(), "Szövegszerkesztő <selejt.txt>");
    EXPECT_EQ(ed.memJegyzokonyv->toPlainText(), QString::fromUtf8("Selejtezési jegyzőkönyv\nTétel: "));
    // Loading a file does not count as a change.
    EXPECT_FALSE(ed.Modified);
    ed.memJegyzokonyv->moveCursor(QTextCursor::End);
    ed.memJegyzokonyv->insertPlainText("x");
    // The first edit adds " *"; a second edit leaves it as a single star.
    EXPECT_EQ(ed.windowTitle(), "Szövegszerkesztő <selejt.txt> *");
    ed.memJegyzokonyv->insertPlainText("y");
    EXPECT_EQ(ed.windowTitle(), "Szövegszerkesztő <selejt.txt> *");

    // An empty answer from the hook acts as a cancelled file dialog.
    widgets::SetFileHook([](const widgets::FileRequest&) { return QString(); });
    ed.BitBtn2->click();  // cancelled: nothing written, still modified
    EXPECT_TRUE(ed.Modified);
    const QString saved = programPath + "/szovegek/uj.txt";
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.filter, "szövegfájl|*.txt|Minden fájl|*.*");
        return saved;
    });
    ed.BitBtn2->click();
    EXPECT_FALSE(ed.Modified);
    // After a save, the caption names the file written, even though another file was loaded.
    EXPECT_EQ(ed.windowTitle(), "Szövegszerkesztő <uj.txt>");  // the file saved, not the one loaded
    // The saved text goes back out in Windows-1250 with CR LF line ends.
    EXPECT_TRUE(readBytes(saved).startsWith(ToCp1250(QString::fromUtf8("Selejtezési jegyzőkönyv\r\n"))));

    widgets::SetFileHook([](const widgets::FileRequest&) { return QString(); });
    // BitBtn3 asks for a file to open; a cancelled request leaves the text as it was.
    ed.BitBtn3->click();  // cancelled open keeps the text
    EXPECT_TRUE(ed.memJegyzokonyv->toPlainText().startsWith(QString::fromUtf8("Selejtezési")));
}

// The loss protocol the installation ships, named by JegyzPath as the demo names it:
// the editor opens with it, in Hungarian, and it prints whole within the protocol's
// text area (a line too wide or too many would be cut off the page).
TEST_F(EditboxTest, TheShippedLossProtocolOpensAndPrintsWhole)
{
    const QString shipped = QStringLiteral(GABROLIX_RESOURCES "/szovegek/veszteseg.txt");
    ASSERT_TRUE(QFile::exists(shipped));
    // The shipped text is copied byte for byte so the editor reads it in its original encoding.
    const QString tpl = writeText("veszteseg.txt", readBytes(shipped));
    ctx().IniFile->WriteString("Mukodes", "JegyzPath", tpl);
    TfrmEditbox ed(ctx());
    EXPECT_EQ(ed.windowTitle(), "Szövegszerkesztő <veszteseg.txt>");
    const QStringList lines = ed.memJegyzokonyv->toPlainText().split(u'\n');
    EXPECT_TRUE(lines.first().contains(QString::fromUtf8("veszteség"))) << lines.first().toStdString();
    TqrpJegyzokonyv rep;
    // The report is filled with the editor's lines, a place name and a date, then laid out into
    // pages.
    rep.Fill(lines, "Szeged", QDate(2026, 3, 5));
    const report::PageModel pages = rep.prepare();
    ASSERT_EQ(pages.pages.size(), 1u);
    const QStringList printed = pages.texts(0);
    // Each non-blank line must appear whole among the page's texts; a line that was cut or moved
    // to a second page would be missing.
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            EXPECT_TRUE(printed.contains(line)) << line.toStdString();
    }
}

// The protocol texts are ANSI files: written in Windows-1250 (every Hungarian letter
// fits), read in it or in UTF-8; a letter the code page lacks is refused, not lost.
TEST_F(EditboxTest, WritesWindows1250AndReadsBoth)
{
    // The en dash and the euro sign are also in Windows-1250, so this whole string fits the code
    // page.
    const QString hungarian = QString::fromUtf8("Árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP – 5 €");
    // The UTF-8 copy starts with a byte order mark, and the ANSI copy ends in CR LF.
    const QString utf8File = writeText("utf8.txt", "\xEF\xBB\xBF" + hungarian.toUtf8() + "\n");
    const QString ansiFile = writeText("ansi.txt", ToCp1250(hungarian) + "\r\n");
    ctx().IniFile->WriteString("Mukodes", "JegyzPath", utf8File);
    TfrmEditbox ed(ctx());
    EXPECT_EQ(ed.memJegyzokonyv->toPlainText(), hungarian + "\n");
    // The same editor then reloads the ANSI copy and must show the same text.
    ASSERT_TRUE(ed.LoadFile(ansiFile));
    EXPECT_EQ(ed.memJegyzokonyv->toPlainText(), hungarian + "\n");

    const QString saved = programPath + "/szovegek/mentett.txt";
    int asked = 0;
    widgets::SetFileHook([&](const widgets::FileRequest&) {
        ++asked;
        return saved;
    });
    ed.memJegyzokonyv->setPlainText(hungarian);
    ed.BitBtn2->click();
    EXPECT_EQ(readBytes(saved), ToCp1250(hungarian) + "\r\n");
    // One byte per character plus two for CR LF; a multi-byte encoding would make the file longer.
    EXPECT_EQ(readBytes(saved).size(), hungarian.size() + 2);  // one byte a letter, CR LF

    messages.clear();
    // Cyrillic letters and an emoji are outside Windows-1250.
    ed.memJegyzokonyv->setPlainText(hungarian + QString::fromUtf8(" Жж 😀"));
    ed.BitBtn2->click();
    ASSERT_EQ(messages.size(), 1u);
    // The warning lists the refused characters run together, without the spaces between them.
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8("Жж😀"))) << messages[0].text.toStdString();
    // The counter is still 1 from the first save, so the refused save never asked for a file name.
    EXPECT_EQ(asked, 1);  // refused before the file dialog
    EXPECT_EQ(readBytes(saved), ToCp1250(hungarian) + "\r\n");
    EXPECT_TRUE(ed.Modified);
}

TEST_F(EditboxTest, ClosingAChangedTextAsks)
{
    const QString path = writeText("a.txt", "eredeti\n");
    struct Case { int answer; bool closes; QByteArray onDisk; };
    // Each case pairs an answer with its outcome: 6 saves and closes, 7 closes without saving, 2
    // keeps the window open, and the file is unchanged in the last two.
    const Case cases[] = {{6, true, "eredeti\r\nmodositas\r\n"}, {7, true, "eredeti\n"}, {2, false, "eredeti\n"}};
    for (const Case& c : cases) {
        // The file is rewritten at the start of each case because the saving case overwrote it.
        writeText("a.txt", "eredeti\n");
        TfrmEditbox ed(ctx());
        ed.LoadFile(path);
        ed.show();
        ed.memJegyzokonyv->moveCursor(QTextCursor::End);
        ed.memJegyzokonyv->insertPlainText("modositas");
        // The hook returns the loaded file's own path, so a save overwrites it.
        widgets::SetFileHook([&](const widgets::FileRequest&) { return path; });
        messages.clear();
        // The fixture hands this answer to the next message box that asks.
        answers = {c.answer};
        ed.BitBtn1->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "A szöveg megváltozott. Menti a változásokat?");
        EXPECT_EQ(messages[0].buttons, QStringList({"Igen", "Nem", "Mégse", ""}));
        EXPECT_EQ(ed.isVisible(), !c.closes) << c.answer;
        EXPECT_EQ(readBytes(path), c.onDisk) << c.answer;
    }
    // An editor with no changes closes without asking anything.
    TfrmEditbox unchanged(ctx());
    unchanged.show();
    messages.clear();
    unchanged.BitBtn1->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(unchanged.isVisible());
}

TEST_F(EditboxTest, ParamsAndAboutShowTheContext)
{
    // The 45 characters are "/home/konyha/gabrolix/program" (29) followed by "/mappa/xyz123456"
    // (16). The two lines expected below are split at the slash between them.
    ctx().ProgramPath = QString("/home/konyha/gabrolix/program/mappa/xyz123456");
    ASSERT_EQ(ctx().ProgramPath.size(), 45);
    ctx().SecurLevel = 5;
    ctx().LezartHoDat = QDate(2026, 10, 31);
    TfrmParams p(ctx());
    const QStringList lines = p.value("ProgramPath:")->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 29);
    EXPECT_EQ(lines[1].size(), 16);
    EXPECT_EQ(p.value("SecurLevel:")->text(), "5");
    EXPECT_EQ(p.value("LezartHoDat:")->text(), "2026. 10. 31.");
    // A 30-character path with no slash to break at is left whole.
    EXPECT_EQ(TfrmParams::WrapPath(QString(30, 'a')), QString(30, 'a'));

    ctx().CegNev = "Napsugár Óvoda";
    ctx().CegIrsz = "6720";
    ctx().CegVaros = "Szeged";
    ctx().CegCim = "Fő utca 1.";
    // The version the start sets, with the build's source beside it: which program runs here.
    ctx().ProgVer = db::ProgramVersion();
    const QString version = ctx().ProgVer + " (forrás: " + db::ProgramSource() + ")";
    TAboutBox about(ctx());
    EXPECT_EQ(about.lblNev->text(), "Napsugár Óvoda");
    // The address is shown as postcode, city, a comma, then the street.
    EXPECT_EQ(about.lblCim->text(), "6720 Szeged, Fő utca 1.");
    EXPECT_EQ(about.lblVer->text(), "Program verzió: " + version);
    TfrmParams withVersion(ctx());
    EXPECT_EQ(withVersion.value("ProgVer:")->text(), version);
    // Both windows must fit a small screen and show their texts without truncation.
    for (QDialog* window : {static_cast<QDialog*>(&about), static_cast<QDialog*>(&withVersion)}) {
        gabrolix::testing::ExpectFitsSmallScreen(window);
        gabrolix::testing::ExpectTextsWhole(window);
    }
}
