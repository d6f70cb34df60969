// The help viewer, the date prompt and the store-room chooser, answered through the modal hook.
#include "ShellFixture.h"
#include "WaitFor.h"

#include "db/Database.h"
#include "shell/Datum.h"
#include "shell/Help.h"
#include "shell/RaktarKiv.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPageSize>
#include <QPrinter>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

using namespace gabrolix;
using namespace gabrolix::shell;

namespace {

// Fixture that copies the shipped help pages (only the .htm and .css files directly in the
// resource folder) into the program path's HtmlHelp folder before each test. TfrmHelp then finds
// them where an installation keeps them.
class DialogsTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first, so its state is ready before the pages are copied
        // next to the program.
        ShellTest::SetUp();
        // The program's own help pages, as an installation lays them out.
        const QDir from(QStringLiteral(GABROLIX_RESOURCES "/HtmlHelp"));
        // Kept in helpDir so a test can read the contents page straight from disk.
        helpDir = QDir(programPath).filePath("HtmlHelp");
        QDir().mkpath(helpDir);
        for (const QString& f : from.entryList({"*.htm", "*.css"}, QDir::Files))
            QFile::copy(from.filePath(f), QDir(helpDir).filePath(f));
    }

    // Another workstation's write to store room 1 through `holder`, held until the transaction goes.
    static std::unique_ptr<db::Transaction> holdStoreRoom(db::Database& holder)
    {
        // The default store room is set before the transaction opens so the insert below lands in
        // store room 1.
        holder.setDefaultStoreRoom(1);
        // The returned transaction stays open, and its write stays held, until the caller commits
        // it and drops the pointer.
        auto held = std::make_unique<db::Transaction>(holder);
        holder.exec("INSERT INTO \"Raktar.DB\" (FokSzla, NyilvSzam) VALUES ('101', '0001')");
        return held;
    }

    // The file name the viewer shows now.
    static QString Shown(const TfrmHelp* help) { return QFileInfo(help->browser->source().toLocalFile()).fileName(); }

    // Folder holding the copied help pages for the current test.
    QString helpDir;
};

// ---- help viewer

TEST_F(DialogsTest, PagesTakeTheirLookFromTheSharedStylesheet)
{
    // Stays an invalid colour unless the hook finds a first-level heading with exactly that text,
    // and an invalid colour fails the comparison.
    QColor heading;
    // The hook runs in place of the dialog's modal loop, so the loaded page can be inspected. Its
    // return value becomes the dialog's result.
    widgets::SetModalHook([&](QDialog* d) {
        auto* help = dynamic_cast<TfrmHelp*>(d);
        for (QTextBlock b = help->browser->document()->begin(); b.isValid(); b = b.next())
            if (b.text() == "Program beállítások" && b.blockFormat().headingLevel() == 1)
                heading = b.charFormat().foreground().color();
        return 0;
    });
    TfrmHelp help(ctx().ProgramPath);
    help.ShowTopic("setup.htm");
    // This is the heading colour the shared stylesheet gives, so the page must have picked up the
    // copied .css file.
    EXPECT_EQ(heading, QColor("#2a4684"));
}

TEST_F(DialogsTest, ShowTopicOpensThePageWhateverTheCaseOfItsName)
{
    // Three spellings of one file name. Every one must open the same page, and the viewer reports
    // the name as the file is actually written.
    for (const QString topic : {"setup.htm", "SETUP.HTM", "Setup.Htm"}) {
        SCOPED_TRACE(topic.toStdString());
        QString shown, title, text;
        widgets::SetModalHook([&](QDialog* d) {
            auto* help = dynamic_cast<TfrmHelp*>(d);
            // Any other dialog reaching the hook is ignored.
            if (!help)
                return 0;
            shown = Shown(help);
            title = help->windowTitle();
            text = help->browser->toPlainText();
            return 0;
        });
        TfrmHelp help(ctx().ProgramPath);
        help.ShowTopic(topic);
        EXPECT_EQ(shown, "setup.htm");
        EXPECT_EQ(title, "Súgó");
        EXPECT_TRUE(text.contains("Alapértelmezett értékek")) << "the page's text was not loaded";
        // Opening a page this way must not raise any message.
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(DialogsTest, MissingTopicWarnsAndShowsNoViewer)
{
    int shown = 0;
    // Counts every dialog that would have been run modally.
    widgets::SetModalHook([&](QDialog*) { return ++shown, 0; });
    // Both an unknown name and an empty name must warn.
    for (const QString topic : {"NincsIlyen.htm", ""}) {
        messages.clear();
        ShowHelpTopic(nullptr, ctx().ProgramPath, topic);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
        EXPECT_EQ(messages[0].kind, 1);
        // The requested name is quoted inside <[ ]> after a \r; for the empty topic the text ends
        // in "<[]>".
        EXPECT_EQ(messages[0].text, "A kért súgótémakör nem elérhető: \r<[" + topic + "]>");
        // Only an OK button; the three unused button slots stay empty strings.
        EXPECT_EQ(messages[0].buttons, QStringList({"OK", "", "", ""}));
    }
    // Neither request ran any dialog, so no viewer was opened.
    EXPECT_EQ(shown, 0);
}

TEST_F(DialogsTest, InstalledHandlerShowsTheTopicOfAHelpButton)
{
    // Routes widgets::ShowHelp, which help buttons call, to the shell's viewer.
    InstallHelpHandler(ctx());
    QString shown;
    widgets::SetModalHook([&](QDialog* d) {
        if (auto* help = dynamic_cast<TfrmHelp*>(d))
            shown = Shown(help);
        return 0;
    });
    widgets::ShowHelp(nullptr, "Bevezetes.htm");
    // The handler is cleared so later tests' help buttons do not reach the viewer.
    widgets::SetHelpHandler({});
    // Mixed case in the request still opens the lowercase file.
    EXPECT_EQ(shown, "bevezetes.htm");
}

TEST_F(DialogsTest, BackAndForwardButtonsFollowTheHistory)
{
    // The whole navigation runs inside the hook while the viewer counts as open. The one warning
    // it raises is checked after ShowTopic returns.
    widgets::SetModalHook([&](QDialog* d) {
        auto* help = dynamic_cast<TfrmHelp*>(d);
        if (!help)
            return 0;
        EXPECT_EQ(Shown(help), "setup.htm");
        // No later page: "Előre" refuses and switches itself off, "Vissza" stays.
        help->btnForward->click();
        EXPECT_FALSE(help->btnForward->isEnabled());
        EXPECT_TRUE(help->btnBackward->isEnabled());
        // No earlier page: "Vissza" switches itself off and "Előre" is on again.
        help->btnBackward->click();
        EXPECT_FALSE(help->btnBackward->isEnabled());
        EXPECT_TRUE(help->btnForward->isEnabled());
        EXPECT_EQ(Shown(help), "setup.htm");

        // An anchor of the same page: still the page, scrolled to the place.
        Q_EMIT help->browser->anchorClicked(QUrl("#jelszo"));
        EXPECT_EQ(Shown(help), "setup.htm");
        EXPECT_EQ(help->browser->source().fragment(), "jelszo");
        help->btnBackward->click();
        // Going back from the anchor returns to the same page without a fragment.
        EXPECT_TRUE(help->browser->source().fragment().isEmpty());

        // A link, written in another case than the file: followed, and back is possible again.
        Q_EMIT help->browser->anchorClicked(QUrl("TARTALOM.HTM"));
        EXPECT_EQ(Shown(help), "tartalom.htm");
        EXPECT_TRUE(help->btnBackward->isEnabled());
        help->btnBackward->click();
        EXPECT_EQ(Shown(help), "setup.htm");
        help->btnForward->click();
        EXPECT_EQ(Shown(help), "tartalom.htm");

        // "Tartalom" goes home from anywhere.
        Q_EMIT help->browser->anchorClicked(QUrl("bevezetes.htm"));
        EXPECT_EQ(Shown(help), "bevezetes.htm");
        help->btnHome->click();
        EXPECT_EQ(Shown(help), "tartalom.htm");

        // A link to a page that is not there warns and stays on the page.
        Q_EMIT help->browser->anchorClicked(QUrl("Hianyzo.htm"));
        EXPECT_EQ(Shown(help), "tartalom.htm");
        return 0;
    });
    TfrmHelp help(ctx().ProgramPath);
    help.ShowTopic("setup.htm");
    // The only message is the warning from the missing link at the end of the hook.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.endsWith("<[Hianyzo.htm]>"));
}

TEST_F(DialogsTest, PrintAsksThroughThePrintDialogAndCloseEnds)
{
    bool printAsked = false;
    int result = -1;
    widgets::SetModalHook([&](QDialog* d) {
        if (dynamic_cast<QPrintDialog*>(d)) {
            printAsked = true;
            // Rejecting the print dialog prints nothing.
            return int(QDialog::Rejected);
        }
        auto* help = dynamic_cast<TfrmHelp*>(d);
        // The print button runs QPrintDialog through the same hook while the viewer's hook call is
        // still active.
        help->btnNyomtat->click();
        // The result is set to -1 first, so the value read after Esc can only have come from Esc.
        help->setResult(-1);
        QTest::keyClick(help, Qt::Key_Escape);  // Esc closes as "Bezár" does
        result = help->result();
        return result;
    });
    TfrmHelp help(ctx().ProgramPath);
    help.ShowTopic("tartalom.htm");
    EXPECT_TRUE(printAsked);
    EXPECT_EQ(result, QDialog::Rejected);
}

// A page prints on A4 under its title, whatever paper the queue gave the dialog.
TEST_F(DialogsTest, APagePrintsOnA4UnderItsTitle)
{
    // tmp is the fixture's temporary folder; the PDF is written there.
    const QString pdf = QDir(tmp.path()).filePath("sugo.pdf");
    const QString title = QStringLiteral("Gabrolix súgó – Program beállítások");
    QString askedTitle;
    // Starts as Custom so that a print dialog that never arrives cannot pass as A4.
    QPageSize::PageSizeId askedPaper = QPageSize::Custom;
    widgets::SetModalHook([&](QDialog* d) {
        if (auto* print = dynamic_cast<QPrintDialog*>(d)) {
            askedTitle = print->printer()->docName();
            // The paper is read before anything changes it, so this is the size the viewer
            // prepared.
            askedPaper = print->printer()->pageLayout().pageSize().id();
            // As a queue whose own paper is Letter leaves it.
            print->printer()->setPageSize(QPageSize(QPageSize::Letter));
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        }
        // For the viewer itself: print, then end the dialog as rejected.
        dynamic_cast<TfrmHelp*>(d)->btnNyomtat->click();
        return int(QDialog::Rejected);
    });
    TfrmHelp help(ctx().ProgramPath);
    help.ShowTopic("setup.htm");
    EXPECT_EQ(askedTitle, title);
    EXPECT_EQ(askedPaper, QPageSize::A4);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray printed = file.readAll();
    // A4 in points; the title as PDF writes a text: UTF-16, high byte first, after its mark.
    int pages = 0;
    // Captures the width and height of each page box in points. A4 (210 × 297 mm at 72 points per
    // inch) is about 595.3 × 841.9.
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // fromLatin1 maps every byte to one character, so the binary parts of the PDF cannot break the
    // search.
    for (const QRegularExpressionMatch& m : box.globalMatch(QString::fromLatin1(printed))) {
        ++pages;
        EXPECT_NEAR(m.captured(1).toDouble(), 595.3, 0.5) << m.captured(0).toStdString();
        EXPECT_NEAR(m.captured(2).toDouble(), 841.9, 0.5) << m.captured(0).toStdString();
    }
    EXPECT_GT(pages, 0);
    // FE FF marks a big-endian UTF-16 text string. Each title character is then appended as two
    // bytes, high byte first; for example 'á' (U+00E1) gives 00 E1.
    QByteArray utf16("\xfe\xff");
    for (const QChar c : title)
        utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xff);
    EXPECT_TRUE(printed.contains(utf16));
}

// Every topic the screens name is reachable from the contents page.
TEST_F(DialogsTest, ContentsPageLinksEveryTopic)
{
    // The topic names that screens ask for, compared with the contents page's links by exact
    // spelling and case.
    const QStringList topics = {
        "AdatbJav.htm", "CartEtlapHeti.htm", "Convert.htm", "EditBox.htm", "EtlapHeti.htm", "FizikaiZar.htm",
        "KibizTorles.htm", "KiszabatTorles.htm", "LekAnyagHo.htm", "LekAnyagfelh.htm", "LekAnyagfelhReszl.htm",
        "LekBeallas.htm", "LekBeallasKisz.htm", "LekBeallasKiszTab.htm", "LekEtlapLista.htm", "LekLeltarHason.htm",
        "LekLetszHo.htm", "LekLetszam.htm", "LekMozgOssz.htm", "LekNapiErt.htm", "LekTallozasKiszabat.htm",
        "LekTapCsop.htm", "LekTapCsopKisz.htm", "LekTapReszl.htm", "LekTapReszlKisz.htm", "LekUjKiszabat.htm",
        "LekValtozatossagi.htm", "RaktarAutoKivetel.htm", "RaktarBeMod.htm", "RaktarBeTor.htm", "RaktarKiMod.htm",
        "RaktarKiTor.htm", "RaktarKivetel.htm", "TallozasCartAr.htm", "TallozasCartCsop.htm", "TallozasCartEtlap.htm",
        "TallozasCartKiszabat.htm", "TallozasENorm.htm", "TallozasEtk.htm", "TallozasEtkezes.htm", "TallozasEtlap.htm",
        "TallozasKiszabat.htm", "TallozasLetszam.htm", "TallozasVeszteseg.htm", "UjCartAr.htm", "UjCartCsop.htm",
        "UjCartEtlap.htm", "UjCartKiszabat.htm", "UjCartKiszabat_mod.htm", "UjENorm.htm", "UjEtk.htm", "UjEtkezes.htm",
        "UjEtlap.htm", "UjKiszabat.htm", "UjKiszabat_Mod3.htm", "UjKiszabat_mod.htm", "UjLetszam.htm", "UjReceptA.htm",
        "UjVeszteseg.htm", "backup.htm", "bevezetes.htm", "lekanyag.htm", "lekbevbiz.htm", "lekkibiz.htm",
        "lekleltar.htm", "leltariv.htm", "raktarbevitel.htm", "setup.htm", "tallozasAllergen.htm", "tallozasafa.htm",
        "tallozasanyag.htm", "tallozasfokszam.htm", "tallozasmertegys.htm", "tallozasmozgnem.htm",
        "tallozaspartner.htm", "tallozasraktar.htm", "tallozasrecept.htm", "ujAllergen.htm", "ujafa.htm",
        "ujanyag.htm", "ujfokszam.htm", "ujmertegys.htm", "ujmozgnem.htm", "ujpartner.htm", "ujraktar.htm",
        "ujrecept.htm"};
    QFile f(QDir(helpDir).filePath("tartalom.htm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    QSet<QString> linked;
    // Captures each link target up to a closing quote or a '#', so "setup.htm#jelszo" counts as a
    // link to setup.htm.
    static const QRegularExpression href(R"(href="([^"#]+))");
    for (auto it = href.globalMatch(html); it.hasNext();)
        linked.insert(it.next().captured(1));
    for (const QString& t : topics)
        EXPECT_TRUE(linked.contains(t)) << t.toStdString();
}

// ---- date prompt

TEST_F(DialogsTest, GetDatumGivesThePickedDateOrTheNoDateMark)
{
    // Both the date the picker must start on and the answer for the cases that accept without
    // changing it.
    const QDate today = QDate::currentDate();
    struct Case {
        const char* name;
        std::function<void(TfrmDatum*)> act;
        QDate expected;
    };
    // Each case acts on the form inside the hook and names the date GetDatum must return: the
    // picker's date when accepted, kNoDate when the form is closed or escaped.
    const std::vector<Case> cases = {
        {"OK at once", [](TfrmDatum* f) { f->btnOK->click(); }, today},
        {"another day, OK", [](TfrmDatum* f) { f->DateTimePicker1->setDate({2024, 2, 29}), f->btnOK->click(); },
         QDate(2024, 2, 29)},
        {"Enter in the picker",
         [](TfrmDatum* f) {
             f->show();
             // Enter in the picker accepts the form, as OK does, with the date the picker started
             // on.
             QTest::keyClick(f->DateTimePicker1, Qt::Key_Return);
         },
         today},
        {"window closed", [](TfrmDatum* f) { f->DateTimePicker1->setDate({2024, 2, 29}), f->close(); }, kNoDate},
        {"Esc", [](TfrmDatum* f) { QTest::keyClick(f, Qt::Key_Escape); }, kNoDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDate pickerAtStart;
        widgets::SetModalHook([&](QDialog* d) {
            auto* f = dynamic_cast<TfrmDatum*>(d);
            pickerAtStart = f->DateTimePicker1->date();
            c.act(f);
            // The form's result after the action is handed back as the dialog's result.
            return f->result();
        });
        TfrmDatum form;
        form.Label1->setText("Cél dátum:");
        // GetDatum resets the picker to today but leaves the caller's label, and it sets the
        // window title itself.
        EXPECT_EQ(form.GetDatum(), c.expected);
        EXPECT_EQ(pickerAtStart, today);
        EXPECT_EQ(form.Label1->text(), "Cél dátum:");
        EXPECT_EQ(form.windowTitle(), "Dátum bekérés");
    }
}

// ---- store-room chooser

class RaktarKivTest : public ShellTest {
protected:
    // Chooses list entry `index`, then confirms with OK or closes the window.
    int choose(int count, int index, bool ok, QString& nev, QStringList* listed = nullptr)
    {
        // The hook can record every entry of the list, checks that the first entry is preselected,
        // selects `index`, then clicks OK or closes the window.
        widgets::SetModalHook([&](QDialog* d) {
            auto* f = dynamic_cast<TfrmRaktarKiv*>(d);
            if (listed)
                for (int i = 0; i < f->comRaktar->count(); ++i)
                    *listed << f->comRaktar->itemText(i);
            EXPECT_EQ(f->comRaktar->currentIndex(), 0);
            f->comRaktar->setCurrentIndex(index);
            if (ok)
                f->BitBtn1->click();
            else
                f->close();
            // The form's result after the action stands as the dialog's result.
            return f->result();
        });
        // Each call opens its own connection to the test database.
        db::Database d(dbPath);
        TfrmRaktarKiv form(d);
        // GetRaktar returns the chosen store room's key and puts its name into `nev`.
        return form.GetRaktar(count, nev);
    }
};

TEST_F(RaktarKivTest, ChosenOrFirstStoreRoom)
{
    makeDatabase(3);
    QString nev;
    QStringList listed;
    // Entry 1 of three gives key 2 and its name.
    EXPECT_EQ(choose(3, 1, true, nev, &listed), 2);
    EXPECT_EQ(nev, "Raktár 2");
    EXPECT_EQ(listed, QStringList({"Raktár 1", "Raktár 2", "Raktár 3"}));
    // Picked, but the window closed without OK: the first one.
    EXPECT_EQ(choose(3, 2, false, nev), 1);
    EXPECT_EQ(nev, "Raktár 1");
}

TEST_F(RaktarKivTest, KeysNotRunningFromOneInInsertOrder)
{
    {
        db::Database d(dbPath);
        d.exec("DELETE FROM \"raktarak.db\"");
        // Keys inserted as 7, 2, 5.
        for (auto [k, n] : std::vector<std::pair<int, QString>>{{7, "Hetes"}, {2, "Kettes"}, {5, "Ötös"}})
            d.exec("INSERT INTO \"raktarak.db\" (RaktarKod, RaktarNev) VALUES (:k, :n)", {{":k", k}, {":n", n}});
    }
    QString nev;
    QStringList listed;
    // The list comes in key order (2, 5, 7), not insert order, so entry 1 is key 5.
    EXPECT_EQ(choose(3, 1, true, nev, &listed), 5);
    EXPECT_EQ(nev, "Ötös");
    EXPECT_EQ(listed, QStringList({"Kettes", "Ötös", "Hetes"}));
    // Closing without OK falls back to the first listed entry, key 2, not to the first inserted
    // row.
    EXPECT_EQ(choose(3, 1, false, nev), 2);
    EXPECT_EQ(nev, "Kettes");
    // A count above the rows repeats the last store room, key and all.
    listed.clear();
    // With a count of 4 and three rows, the fourth entry repeats the last row, so entry 3 gives
    // key 7 again.
    EXPECT_EQ(choose(4, 3, true, nev, &listed), 7);
    EXPECT_EQ(nev, "Hetes");
    EXPECT_EQ(listed, QStringList({"Kettes", "Ötös", "Hetes", "Hetes"}));
}

TEST_F(RaktarKivTest, NoStoreRoomShowsNothing)
{
    {
        db::Database d(dbPath);
        d.exec("DELETE FROM \"raktarak.db\"");
    }
    bool shown = false;
    // Records whether any dialog was run.
    widgets::SetModalHook([&](QDialog*) { return shown = true, 0; });
    db::Database d(dbPath);
    TfrmRaktarKiv form(d);
    QString nev = "régi";
    // With no rows, GetRaktar returns 0, empties `nev` and runs no dialog.
    EXPECT_EQ(form.GetRaktar(2, nev), 0);
    EXPECT_TRUE(nev.isEmpty());
    EXPECT_FALSE(shown);
}

// While another connection holds the store room, a posting waits behind the
// progress box with the waiting text; once the lock is gone it goes through and
// the box closes. The other connection lets go when the box appears.
TEST_F(DialogsTest, LockWaitShowsTheProgressBoxUntilTheLockIsGone)
{
    // The scope guard removes the notice when the test ends, even after a failed ASSERT.
    InstallLockWaitNotice(nullptr);
    const auto remove = qScopeGuard([] { RemoveLockWaitNotice(); });
    db::Database holder(dbPath);
    auto held = holdStoreRoom(holder);
    // Every message is recorded. The first non-modal one, the progress box, makes the holder
    // commit and drop its transaction, which lets the waiting insert through. The `held` check
    // makes that happen only once.
    TfrmDialog::SetScriptedAnswers([&](const TfrmDialog::Record& r) {
        messages.push_back(r);
        if (r.nonModal && held) {
            held->commit();
            held.reset();
        }
        return 1;
    });
    db::Database waiter(dbPath);
    waiter.setDefaultStoreRoom(1);
    {
        db::Transaction tx(waiter);
        // This insert meets the holder's uncommitted write to the same store room and waits; the
        // progress box appears during that wait.
        waiter.exec("INSERT INTO \"Raktar.DB\" (FokSzla, NyilvSzam) VALUES ('101', '0002')");
        tx.commit();
    }
    // Exactly one message: the progress box telling of the wait.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Folyamat");
    EXPECT_EQ(messages[0].kind, 9);
    EXPECT_TRUE(messages[0].nonModal);
    EXPECT_EQ(messages[0].text, kLockWaitProgress);
    // Two rows: the holder's '0001', committed when the box appeared, and the waiter's '0002'.
    EXPECT_EQ(waiter.scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toInt(), 2);
    // The scripted answers took the message, so the shared box never appeared.
    EXPECT_FALSE(frmDialog->progressShowing());  // the shared box was never touched
}

// A run's progress box is up when the run meets another workstation's lock: that box,
// and no second one, tells the wait and is painted meanwhile; once the wait is over it
// says again what it said, and the run's end closes it.
TEST_F(DialogsTest, ALockWaitUnderAProgressBoxShowsOnePaintedWindow)
{
    // With no scripted answers, real windows appear and can be counted and painted.
    TfrmDialog::SetScriptedAnswers({});
    InstallLockWaitNotice(nullptr);
    const auto remove = qScopeGuard([] { RemoveLockWaitNotice(); });
    db::Database holder(dbPath);
    auto held = holdStoreRoom(holder);

    // The progress windows up, each with what it says.
    const auto shown = [] {
        std::vector<std::pair<QWidget*, QString>> up;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == u"Folyamat")
                up.emplace_back(w, w->findChild<QLabel*>("LabelMessage")->text().replace(u'\n', u'\r'));
        return up;
    };
    // Records each top-level window that receives a paint event. It returns false, so every event
    // still reaches its widget.
    struct Paints : QObject {
        QSet<QObject*> painted;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
                painted.insert(o);
            return false;
        }
    } paints;
    qApp->installEventFilter(&paints);
    // Looks while the run waits: once the wait is told, and once that window has been
    // painted since, the other workstation lets go.
    std::vector<std::pair<QWidget*, QString>> told;
    QWidget* teller = nullptr;
    QTimer look;
    // A 0 ms timer fires whenever the event loop gets control, which happens here only while the
    // insert waits. The first phase waits for a window showing kLockWaitProgress and notes the
    // windows then up. Clearing the paint record there means only paints after the text changed
    // count, and the lock is released once that window has been painted.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!held)
            return;
        if (told.empty()) {
            const auto up = shown();
            const auto it =
                std::find_if(up.begin(), up.end(), [](const auto& w) { return w.second == kLockWaitProgress; });
            if (it == up.end())
                return;
            teller = it->first;
            told = up;
            paints.painted.clear();
            return;
        }
        if (paints.painted.contains(teller)) {
            held->commit();
            held.reset();
        }
    });
    look.start(0);

    db::Database waiter(dbPath);
    waiter.setDefaultStoreRoom(1);
    {
        // The run's own progress box stays up for this scope, showing kQueryProgress.
        const ProgressMessage progress;
        db::Transaction tx(waiter);
        waiter.exec("INSERT INTO \"Raktar.DB\" (FokSzla, NyilvSzam) VALUES ('101', '0002')");
        tx.commit();
        // One progress window when the wait was told, so no second box was opened for it.
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(teller, frmDialog);
        const auto after = shown();
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after.front().first, frmDialog);
        // After the wait, the same window shows the run's text again.
        EXPECT_EQ(after.front().second, kQueryProgress);
    }
    // The progress scope has ended here, so no "Folyamat" window may remain visible.
    qApp->removeEventFilter(&paints);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(waiter.scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toInt(), 2);
}

// The file dialogs show each filter as the program words it, its pattern once; the
// pattern the dialog filters by is the one given after it.
TEST(FileDialogs, AFilterShowsItsPatternOnce)
{
    // Each filter alternates labels and patterns separated by '|'; only the labels may appear in
    // the type list. The first case's label has a trailing space before the '|', and the expected
    // label has none.
    const struct {
        QString filter;
        QStringList shown;
    } cases[] = {
        {"ZIP csomagolt fájl (*.zip) |*.ZIP|Minden fájl (*.*)|*.*", {"ZIP csomagolt fájl (*.zip)", "Minden fájl (*.*)"}},
        {"Szöveg (*.txt)|*.txt;*.TXT|Minden fájl|*", {"Szöveg (*.txt)", "Minden fájl"}},
        {"Vesszővel tagolt szöveg (.csv)|*.CSV", {"Vesszővel tagolt szöveg (.csv)"}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        QStringList shown, filters;
        // AskFileName blocks in the dialog's own loop, so the inspection runs once a QFileDialog
        // has become the active modal widget.
        gabrolix::testing::WhenTrue(
            qApp, [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
            [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                // If no combo box of that name exists, `shown` stays empty and the comparison
                // below fails.
                if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
                    for (int i = 0; i < types->count(); ++i)
                        shown << types->itemText(i);
                filters = dialog->nameFilters();
                // Rejecting the dialog makes AskFileName return an empty string.
                dialog->reject();
            });
        EXPECT_EQ(widgets::AskFileName(nullptr, {.directory = dir.path(), .filter = c.filter}), QString());
        EXPECT_EQ(shown, c.shown);
        ASSERT_FALSE(filters.isEmpty());
        // The first name filter must end with the first pattern in parentheses, with ';' turned
        // into a space. For example, "*.txt;*.TXT" must appear as "(*.txt *.TXT)".
        EXPECT_TRUE(filters[0].endsWith(u'(' + c.filter.section(u'|', 1, 1).replace(u';', u' ') + u')'))
            << filters[0].toStdString();
    }
}

}  // namespace
