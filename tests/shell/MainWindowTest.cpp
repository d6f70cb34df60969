#include "ScreenChecks.h"
#include "ShellFixture.h"
#include "WaitFor.h"

#include "admin/DbVersion.h"
#include "db/Database.h"
#include "db/Install.h"
#include "db/ProgramVersion.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "shell/SingleInstance.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <atomic>
#include <sqlite3.h>
#include <unistd.h>
#include <QPushButton>

using namespace gabrolix;
using namespace gabrolix::shell;

namespace {

// The main window over the fixture's dialog and settings, as the program makes it.
class MainWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        FormMain = new TFormMain(ctx());
        frmSetup->OnForcedExit = [] { FormMain->ForceClose(); };
        // Step 12 as the administration registers it.
        TFormMain::CheckDbVersion = [](const WorkContext& c) {
            return admin::CheckDbVersionText(c.DbPath, c.RaktarDirCount, c.DbMinVer);
        };
        InstallErrorHandler();
        QDir::setCurrent(programPath);
    }
    void TearDown() override
    {
        FormMain->AskExit = false;
        delete FormMain;
        FormMain = nullptr;
        TFormMain::UpdateCegPartner = {};
        TFormMain::CheckDbVersion = {};
        TFormMain::FinishRestore = {};
        widgets::SetErrorHandler({});
        ShellTest::TearDown();
    }

    // Answers the login dialog with these names and passwords, in turn; an empty name cancels.
    void scriptLogins(std::vector<std::pair<QString, QString>> logins)
    {
        widgets::SetModalHook([this, logins, i = size_t(0)](QDialog* d) mutable -> int {
            if (d->windowTitle() != QStringLiteral("Azonosítás")) {
                dialogs << d->windowTitle();
                return QDialog::Rejected;
            }
            if (i >= logins.size() || logins[i].first.isEmpty()) {
                ++i;
                return QDialog::Rejected;
            }
            d->findChild<QLineEdit*>("edtUserName")->setText(logins[i].first);
            d->findChild<QLineEdit*>("edtPassword")->setText(logins[i].second);
            ++i;
            d->findChild<QPushButton*>("btnOK")->click();
            return d->result();
        });
    }

    QStringList captions() const
    {
        QStringList out;
        for (const auto& m : messages)
            out << m.caption;
        return out;
    }

    bool topEnabled(int position) const
    {
        QList<QAction*> tops = FormMain->menuBar()->actions();
        return tops.at(position)->isEnabled();
    }

    QStringList dialogs;
};

}  // namespace

TEST_F(MainWindowTest, MenuFollowsTheTable)
{
    const QStringList tops = {"&Törzsadatok", "&Adatkarbantartás", "&Feldolgozás", "&Lekérdezés", "&Egyebek",
                              "&Beállítások", "               ", "S&zervíz", "&Súgó", "A La Carte", "&Kilépés!"};
    QStringList built;
    for (QAction* a : FormMain->menuBar()->actions())
        built << a->text();
    EXPECT_EQ(built, tops);

    QSet<QString> handlers;
    int hidden = 0;
    for (const MenuItemDef& item : MainMenuItems()) {
        if (item.handler.isEmpty())
            continue;
        EXPECT_FALSE(handlers.contains(item.handler)) << item.handler.toStdString();
        handlers << item.handler;
        QAction* a = FormMain->action(item.handler);
        ASSERT_NE(a, nullptr) << item.handler.toStdString();
        EXPECT_EQ(a->text(), item.path.last());
        EXPECT_EQ(a->isVisible(), !item.hidden);
        hidden += item.hidden;
        // Every item of a submenu shows its picture of imlMenu, drawn at both densities.
        if (item.path.size() > 1) {
            const QString picture = MenuPicture(item.handler);
            EXPECT_FALSE(picture.isEmpty()) << item.handler.toStdString();
            EXPECT_FALSE(a->icon().isNull()) << item.handler.toStdString();
            for (const char* suffix : {".png", "@2x.png"})
                EXPECT_FALSE(QImage(":/menu/" + picture + suffix).isNull()) << picture.toStdString() << suffix;
        }
        if (item.path.size() > 1 && !item.status.isEmpty()) {
            EXPECT_TRUE(item.status.contains(" -> ")) << item.handler.toStdString();
        }
    }
    EXPECT_EQ(hidden, 4);  // the floppy variants of backup and restore
    EXPECT_EQ(handlers.size(), 83u);
    // Separators: "Karbantartás" has two, "Törzsadatok" one, "Egyebek" two at its own level.
    auto separators = [](QMenu* m) {
        int n = 0;
        for (QAction* a : m->actions())
            n += a->isSeparator();
        return n;
    };
    EXPECT_EQ(separators(FormMain->topMenu(kTorzsadatok)), 1);
    EXPECT_EQ(separators(FormMain->topMenu(kEgyebek)), 2);
    EXPECT_EQ(separators(qobject_cast<QMenu*>(FormMain->action("Kiadsibizonylattrls2Click")->parent())), 2);
    EXPECT_EQ(FormMain->action("nylegestpanyag1Click")->text(), "Tényleges tápanyag csoportos ");  // the trailing blank
    // Before the login nothing can be chosen.
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(topEnabled(i)) << i;
}

TEST_F(MainWindowTest, RightsByLevelAndTheBackupSubmenu)
{
    const std::pair<int, std::vector<int>> cases[] = {
        {1, {kSzerviz}},
        {2, {kTorzsadatok, kSzerviz}},
        {3, {kTorzsadatok, kAdatkarbantartas, kEgyebek, kBeallitasok, kSzerviz}},
        {5, {}},
        {7, {kTorzsadatok, kAdatkarbantartas, kEgyebek, kBeallitasok, kSzerviz}},  // unknown: as level 3
    };
    for (const auto& [level, disabled] : cases) {
        ctx().SecurLevel = level;
        FormMain->ApplyRights();
        for (int i = 0; i < 11; ++i) {
            if (i == kSpacer) {
                EXPECT_FALSE(topEnabled(i));
                continue;
            }
            const bool off = std::find(disabled.begin(), disabled.end(), i) != disabled.end();
            EXPECT_EQ(topEnabled(i), !off) << "level " << level << " item " << i;
        }
    }
    auto backupEnabled = [] {
        for (QAction* a : FormMain->topMenu(kEgyebek)->actions())
            if (a->text() == "Adatbázis mentés / betöltés")
                return a->isEnabled();
        return true;
    };
    ctx().SecurLevel = 5;
    ctx().MaxRaktar = 1;
    FormMain->ApplyRights();
    EXPECT_FALSE(backupEnabled());
    ctx().MaxRaktar = 2;
    FormMain->ApplyRights();
    EXPECT_TRUE(backupEnabled());
}

TEST_F(MainWindowTest, StartupLogsInAndFillsTheContext)
{
    addUser("kati", "titok", 2);
    ctx().IniFile->WriteString("Tulajdonos", "CegNev", "Napsugár Óvoda");
    ctx().IniFile->WriteString("Tulajdonos", "CegIrsz", "6720");
    ctx().IniFile->WriteString("Tulajdonos", "CegVaros", "Szeged");
    ctx().IniFile->WriteString("Tulajdonos", "CegCim", "Fő utca 1.");
    ctx().IniFile->WriteBool("Mukodes", "DisaLock", false);
    ctx().IniFile->WriteBool("Mukodes", "VerChk", false);
    ctx().IniFile->UpdateFile();
    QStringList steps;
    TFormMain::UpdateCegPartner = [&](WorkContext& c) { steps << "partner:" + c.LoginUser; };
    scriptLogins({{"kati", "rossz"}, {"kati", "titok"}});
    FormMain->tmrInitTimer();

    EXPECT_EQ(captions().first(), "HIBA!");
    EXPECT_EQ(messages.front().kind, 6);
    EXPECT_EQ(messages.front().text, "Hibás jelszó!");
    EXPECT_EQ(FormMain->windowTitle(), "Gabrolix - [ Napsugár Óvoda ] - 6720 Szeged, Fő utca 1.");
    EXPECT_EQ(ctx().LoginUser, "kati");
    EXPECT_EQ(ctx().AktivRaktar, 1);
    EXPECT_EQ(FormMain->statusText(0), "kati");
    EXPECT_EQ(FormMain->statusText(1), "Adminisztrációs");
    EXPECT_EQ(FormMain->statusText(3), "•");
    // The status bar's names whole, on the smallest screen.
    FormMain->resize(1024, 728);
    FormMain->show();
    gabrolix::testing::ExpectTextsWhole(FormMain);
    EXPECT_EQ(steps, QStringList{"partner:kati"});
    EXPECT_EQ(ctx().DbMinVer, "1.23");
    EXPECT_EQ(ctx().ProgVer, FormMain->versionText());
    EXPECT_FALSE(topEnabled(kTorzsadatok));
    EXPECT_TRUE(topEnabled(kLekerdezes));
    // Store rooms 2..20 have no version file: one warning lists them.
    ASSERT_EQ(captions().last(), "Figyelmeztetés");
    EXPECT_TRUE(messages.back().text.contains("Nincs verzióinfó: 2, 3, "));
    EXPECT_TRUE(FormMain->AskExit);
}

// A newer program upgraded the root or the store room the user works in (its structure
// recorded later): this one says so at its start and stops before it writes anything there.
TEST_F(MainWindowTest, AnOlderProgramIsToldAtItsStartThatANewerOneUpgradedTheDatabaseAndStops)
{
    addUser("kati", "titok", 2);
    for (const char* schema : {"main", "r1"}) {
        SCOPED_TRACE(schema);
        messages.clear();
        ctx().CloseDb();
        {
            db::Database d(dbPath);
            d.attach(1);
            d.exec(QStringLiteral("PRAGMA %1.user_version = %2")
                       .arg(QLatin1String(schema))
                       .arg((db::Database::kStructure + 1) << 16));
        }
        QStringList steps;
        TFormMain::UpdateCegPartner = [&](WorkContext&) { steps << "partner"; };
        scriptLogins({{"kati", "titok"}});
        FormMain->show();
        FormMain->AskExit = true;
        FormMain->tmrInitTimer();
        ASSERT_FALSE(messages.empty());
        const QString told = messages.back().text;
        EXPECT_TRUE(told.startsWith(*schema == 'm' ? "Az adatbázist" : "A(z) 1. raktár adatbázisát")) << told.toStdString();
        EXPECT_TRUE(told.contains("a program egy újabb változata frissítette")) << told.toStdString();
        EXPECT_TRUE(told.contains("Minden munkaállomáson a program ugyanazon változatának kell futnia"));
        // Which program runs here, as its window and its about box name it.
        EXPECT_EQ(FormMain->versionText(), db::ProgramVersion());
        const QString runs = QStringLiteral("Ezen a munkaállomáson a program %1 változata fut.");
        EXPECT_TRUE(told.contains(runs.arg(db::ProgramVersionText()))) << told.toStdString();
        EXPECT_FALSE(FormMain->isVisible());
        EXPECT_FALSE(FormMain->AskExit);
        EXPECT_TRUE(steps.isEmpty());
        // Set back, as the newer program's own workstation would find it.
        ctx().CloseDb();
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath + (*schema == 'm' ? "/gabrolix.sqlite" : "/Raktar_1/gabrolix.sqlite")).constData(), &c), SQLITE_OK);
        const QByteArray back = "PRAGMA user_version = " + QByteArray::number(db::Database::kStructure << 16);
        EXPECT_EQ(sqlite3_exec(c, back.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(c);
    }
}

TEST_F(MainWindowTest, ThreeFailedLoginsEndTheProgramWithoutTheQuestion)
{
    addUser("kati", "titok", 2);
    FormMain->show();
    scriptLogins({{"kati", "x"}, {"nincs", "x"}, {"kati", "y"}});
    FormMain->tmrInitTimer();
    EXPECT_EQ(captions(), QStringList({"HIBA!", "HIBA!", "HIBA!", "STOP!"}));
    EXPECT_EQ(messages[1].text, "Hibás felhasználónév!");
    EXPECT_EQ(messages[3].kind, 8);
    EXPECT_EQ(messages[3].text, "Hibás felhasználó azonosítás!\rA program biztonsági okból kilép.");
    EXPECT_FALSE(FormMain->AskExit);
    EXPECT_FALSE(FormMain->isVisible());
}

// A restore cut off on some workstation is dealt with before the login opens
// the database; when it cannot be, the program ends without opening it.
TEST_F(MainWindowTest, InterruptedRestoreIsDealtWithBeforeTheDatabaseIsOpened)
{
    addUser("kati", "titok", 2);
    FormMain->show();
    QStringList steps;
    TFormMain::FinishRestore = [&](WorkContext& c) {
        steps << (c.IniFile ? "ini" : "no ini");
        return false;
    };
    scriptLogins({{"kati", "titok"}});
    FormMain->tmrInitTimer();
    EXPECT_EQ(steps, QStringList{"ini"});
    EXPECT_TRUE(ctx().LoginUser.isEmpty());  // no login was asked
    EXPECT_FALSE(FormMain->isVisible());

    TFormMain::FinishRestore = [&](WorkContext&) { return true; };
    FormMain->show();
    FormMain->tmrInitTimer();
    EXPECT_EQ(ctx().LoginUser, "kati");
}

TEST_F(MainWindowTest, CancelledLoginGivesStopOnly)
{
    FormMain->show();
    scriptLogins({{"", ""}});
    FormMain->tmrInitTimer();
    EXPECT_EQ(captions(), QStringList{"STOP!"});
    EXPECT_FALSE(FormMain->isVisible());
}

TEST_F(MainWindowTest, EarlyStepErrorEndsLaterOneIsReported)
{
    addUser("kati", "titok", 5);
    {
        db::Database d(dbPath);
        d.exec("DROP TABLE \"raktarak.db\"");
    }
    FormMain->show();
    scriptLogins({{"kati", "titok"}});
    FormMain->tmrInitTimer();  // step 6 cannot count the store rooms
    EXPECT_EQ(captions(), QStringList{"HIBA!"});
    EXPECT_EQ(messages.back().kind, 2);
    EXPECT_FALSE(FormMain->isVisible());
}

TEST_F(MainWindowTest, LaterStepErrorIsShownAndTheSequenceGoesOn)
{
    addUser("kati", "titok", 5);
    ctx().IniFile->WriteBool("Mukodes", "DisaLock", false);
    ctx().IniFile->UpdateFile();  // the start-up reads the file again
    TFormMain::UpdateCegPartner = [](WorkContext&) { throw db::DbError("A partner nem írható."); };
    FormMain->show();
    scriptLogins({{"kati", "titok"}});
    FormMain->tmrInitTimer();
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages.front().caption, "HIBA!");
    EXPECT_EQ(messages.front().text, "A partner nem írható.");
    EXPECT_EQ(FormMain->statusText(3), "•");  // step 13 still ran
    EXPECT_TRUE(FormMain->isVisible());
}

TEST_F(MainWindowTest, ExitQuestionAndMenuHandlers)
{
    FormMain->show();
    answers = {7};
    FormMain->close();
    EXPECT_TRUE(FormMain->isVisible());
    EXPECT_EQ(messages.back().text, "Valóban ki akar lépni a programból?\rKészített biztonsági mentést?");
    EXPECT_EQ(messages.back().buttons, QStringList({"Igen", "Nem", "", ""}));

    ctx().MunkaEv = "2026";
    ctx().LezartHo = "2026. október";
    FormMain->action("Aktvvlekrse1Click")->trigger();
    EXPECT_EQ(messages.back().text, "Aktív munkaév:  2026\rLezárt hónap:  2026. október");
    EXPECT_EQ(FormMain->statusText(4), "Főmenü       ");

    // A settings item shows the settings dialog on its page.
    int shownPage = -1;
    widgets::SetModalHook([&](QDialog* d) {
        if (d == frmSetup)
            shownPage = frmSetup->pgcSetup->currentIndex();
        return int(QDialog::Rejected);
    });
    FormMain->action("Szmtsok1Click")->trigger();
    EXPECT_EQ(shownPage, 2);
    EXPECT_EQ(FormMain->statusText(4), "Főmenü       ");

    // A screen that fails leaves its status text and the program running.
    TFormMain::RegisterScreen("test_fails", [](TFormMain*, WorkContext&) { throw db::DbError("nem sikerült"); });
    FormMain->OpenMenuForm("Lekérdezés -> Próba", [] { throw db::DbError("nem sikerült"); });
    EXPECT_EQ(FormMain->statusText(4), "Lekérdezés -> Próba       ");
    EXPECT_EQ(messages.back().caption, "HIBA!");

    answers = {6};
    FormMain->close();
    EXPECT_FALSE(FormMain->isVisible());
}

TEST(SingleInstanceProcess, SecondStartActivatesTheFirstAndEnds)
{
    QTemporaryDir run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("GABROLIX_RUNTIME_DIR", run.path());
    env.insert("GABROLIX_NONINTERACTIVE", "1");
    env.insert("GABROLIX_ENGINE_CFG", run.filePath("engine.cfg"));
    // A real installation, so that the first instance waits at its login.
    db::InstallOptions o{run.filePath("db"), "admin", "jelszo", 1, run.filePath("engine.cfg")};
    db::CreateInstalledDatabase(o);
    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(run.path());
    first.start(GABROLIX_BIN, {});
    ASSERT_TRUE(first.waitForStarted());
    // Wait until the first instance listens.
    ASSERT_TRUE(gabrolix::testing::Eventually([&] { return QFile::exists(run.filePath("gabrolix.sock")); }));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(GABROLIX_BIN, {});
    ASSERT_TRUE(second.waitForFinished(gabrolix::testing::kStateCapMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains("Nem futtathatja egyszerre több példányban"));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// A second start says that the program runs already, and only once that message is
// closed does the running window come forward. The running instance listens in a
// thread of its own here, so that it answers while the second start waits.
TEST(SecondStart, TellsBeforeTheRunningWindowComesForward)
{
    QTemporaryDir run;
    std::atomic<bool> activated{false};
    QSemaphore listening;
    QEventLoop* loop = nullptr;
    std::unique_ptr<QThread> primary(QThread::create([&] {
        shell::SingleInstance first(run.path());
        first.onActivate = [&] { activated = true; };
        QEventLoop l;
        loop = &l;
        listening.release();
        l.exec();
    }));
    primary->start();
    ASSERT_TRUE(listening.tryAcquire(1, gabrolix::testing::kStateCapMs));

    shell::SingleInstance second(run.path());
    ASSERT_FALSE(second.isPrimary());
    QString told;
    bool forwardWhileTold = true;
    second.yieldToPrimary([&](const QString& text) {
        told = text;
        QThread::msleep(200);  // the user reads the message: time for a wrong order to show, never a wait
        forwardWhileTold = activated;
    });
    EXPECT_EQ(told, QString::fromUtf8("Nem futtathatja egyszerre több példányban a programot!\nA már futó alkalmazás lesz aktiválva"));
    EXPECT_FALSE(forwardWhileTold);
    EXPECT_TRUE(gabrolix::testing::Eventually([&] { return activated.load(); }));
    QMetaObject::invokeMethod(loop, &QEventLoop::quit);
    primary->wait();
}

// Qt's own windows and menus speak Hungarian: the context menu of an edit, the
// buttons of a standard dialog, the names of the days.
TEST(QtTranslations, QtsOwnTextsAreHungarian)
{
    ASSERT_TRUE(gabrolix::shell::InstallQtTranslations());
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text().remove(u'&').section(u'\t', 0, 0);
    EXPECT_TRUE(texts.contains("Másolás")) << texts.join(", ").toStdString();
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), "Mégse");
    EXPECT_EQ(QLocale().dayName(1), "hétfő");
    // A text Qt's translation lacks: the type column of a folder in the file dialog.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), "Mappa");
    // and the page range and double-sided printing of the print dialog's options.
    QPrinter printer;
    QPrintDialog print(&printer);
    QStringList shown;
    for (const QAbstractButton* b : print.findChildren<QAbstractButton*>())
        shown << b->text().remove(u'&') << b->toolTip();
    for (const QGroupBox* g : print.findChildren<QGroupBox*>())
        shown << g->title();
    for (const char* english : {"Pages", "Double Sided Printing", "Off", "Long side binding"})
        EXPECT_FALSE(shown.contains(QString::fromUtf8(english))) << english;
    EXPECT_TRUE(shown.contains("Oldalak")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Kétoldalas nyomtatás"));
}

// The file dialog dates and sizes its rows by the system locale, read when the
// application starts: Hungarian also on a machine set to another language.
TEST(QtTranslations, FileDialogDatesAndSizesAreHungarianOnAnyMachine)
{
    if (qEnvironmentVariableIsSet("GABROLIX_FORMATS_CHILD")) {
        EXPECT_EQ(QLocale::system().toString(QDate(2024, 3, 4), QLocale::ShortFormat), "2024. 03. 04.");
        EXPECT_EQ(QLocale::system().formattedDataSize(1536), "1,50 KiB");
        return;
    }
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    const char* vars[] = {"LC_ALL", "LC_CTYPE", "LC_TIME", "LC_NUMERIC"};
    qputenv("LC_ALL", "en_US.UTF-8");
    UseHungarianRegionalFormats();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : vars) {
        if (own.contains(v))
            qputenv(v, own.value(v).toLocal8Bit());
        else
            qunsetenv(v);
    }
    EXPECT_FALSE(env.contains("LC_ALL"));
    EXPECT_EQ(env.value("LC_CTYPE"), own.value("LC_CTYPE", "en_US.UTF-8"));
    env.insert("GABROLIX_FORMATS_CHILD", "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QDir::tempPath());  // an earlier test may have removed the current one
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=QtTranslations.FileDialogDatesAndSizesAreHungarianOnAnyMachine"});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}
