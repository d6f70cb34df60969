// The administration items through the real main menu: a store room's backup,
// a change, its restore; an archive of the wrong scope refused; the repair and
// its watchdog; the physical closing with its rights and date guard.
#include "AdminFormsFixture.h"
#include "../HeldRead.h"
#include "../ScreenChecks.h"

#include "admin/backup/Backup.h"
#include "admin/backup/Restore.h"
#include "admin/backup/Zip.h"
#include "admin/forms/Backup.h"
#include "admin/forms/Screens.h"
#include "db/Database.h"
#include "db/OpenGate.h"
#include "db/Statement.h"
#include "db/SystemError.h"
#include "shell/Dialog.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace gabrolix;
using namespace gabrolix::shell;

namespace {

class AdminFormsTest : public AdminFormsFixture {
protected:
    void SetUp() override
    {
        AdminFormsFixture::SetUp();
        ctx().DbPath = dbPath;
        ctx().DbMinVer = QStringLiteral("1.23");
        ctx().SecurLevel = 2;
        ctx().MunkaEv = QStringLiteral("2024");
        ctx().Db().setDefaultStoreRoom(1);
        exec("INSERT INTO \"Raktar_1\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES ('2024', 1)");
        adminforms::RegisterScreens();
        main = std::make_unique<TFormMain>(ctx());
        InstallErrorHandler();
        main->ApplyRights();
    }
    void TearDown() override
    {
        main->AskExit = false;
        main.reset();
        widgets::SetErrorHandler({});
        AdminFormsFixture::TearDown();
    }
    void trigger(const char* handler)
    {
        QAction* a = main->action(QLatin1String(handler));
        ASSERT_NE(a, nullptr) << handler;
        ASSERT_TRUE(a->isEnabled()) << handler;
        a->trigger();
    }
    // The next date prompts answer with these dates, in order.
    void answerDates(std::initializer_list<QDate> dates)
    {
        for (const QDate& d : dates)
            dialogs.push_back([d](QDialog* dlg) {
                dlg->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(d);
                return int(QDialog::Accepted);
            });
    }

    std::unique_ptr<TFormMain> main;
};

TEST_F(AdminFormsTest, StoreRoomBackupAndRestoreThroughTheMenu)
{
    const QString archive = tmp.filePath("raktar.zip");
    chooseFile(archive);
    answers = {1, 6};  // OK to the first question, Igen to the test
    trigger("Raktrmentstetszlegeshelyre1Click");
    EXPECT_TRUE(shown("Információ", "Az ellenőrzés hibátlan, a mentés sikerült!"));
    EXPECT_EQ(main->statusText(4).trimmed(), "Főmenü");
    EXPECT_TRUE(admin::TestZip(archive).ok());

    addMaterial("101", "0001");
    ASSERT_EQ(rows("Anyag.DB"), 1);
    messages.clear();
    answers = {6};  // Igen: restore
    trigger("Raktrvisszatltstetszlegeshelyrl1Click");
    EXPECT_TRUE(shown("Információ", "A visszatöltés sikeres!"));
    EXPECT_EQ(rows("Anyag.DB"), 0);  // the connection was opened again on the restored file
    EXPECT_EQ(ctx().Db().defaultStoreRoom(), 1);
    EXPECT_TRUE(QFile::exists(programPath + "/Backup/DBBackup.zip"));
    EXPECT_EQ(main->statusText(4).trimmed(), "Főmenü");
    // The staged copies and the record beside the database are gone.
    EXPECT_EQ(QDir(dbPath).entryList({"visszatoltes-*", "allapot-*", "visszatoltes.naplo"},
                                     QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());

    // The whole database's archive is no store room's.
    ctx().MaxRaktar = 2;
    main->ApplyRights();
    const QString whole = tmp.filePath("teljes.zip");
    chooseFile(whole);
    answers = {1, 7};
    trigger("Biztonsgimentsadotthelyre1Click");
    EXPECT_TRUE(shown("Információ", "A mentés sikerült, de nem ellenőrzött"));
    messages.clear();
    chooseFile(whole);
    answers = {6};
    trigger("Raktrvisszatltstetszlegeshelyrl1Click");
    EXPECT_TRUE(shown("HIBA!", "a teljes adatbázis mentése, raktárként nem tölthető vissza"));
    EXPECT_TRUE(shown("HIBA!", "Az adatbázis nem változott."));

    // Cancelled at the first question.
    messages.clear();
    answers = {2};
    trigger("Raktrmentstetszlegeshelyre1Click");
    EXPECT_TRUE(shown("Figyelmeztetés", "A mentés sikertelen!\rA felhasználó által leállítva"));
}

// A store room whose file SQLite cannot read is restored through the menu, and the
// message names the damaged file it replaced and the safety copy that keeps its bytes;
// the start that finishes such a restore cut off says so too, and the start that undoes
// it names the file damaged again. The damage is the file cut short, which the first
// page already shows, or a table's page overwritten as a disk fault does, which only a
// read of that page meets.
TEST_F(AdminFormsTest, ADamagedStoreRoomIsRestoredThroughTheMenuAndTheUserTold)
{
    const QString archive = tmp.filePath("raktar.zip");
    chooseFile(archive);
    answers = {1, 7};  // OK to the first question, Nem to the test
    trigger("Raktrmentstetszlegeshelyre1Click");
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString named = QDir::toNativeSeparators(live);
    const QString safetyCopy =
        "A biztonsági másolat: " + QDir::toNativeSeparators(admin::SafetyCopyPath(programPath));
    // The pages of the materials' table and of its indexes, which a read of it goes through.
    QList<qint64> anyagPages;
    {
        db::Statement st(database(), "SELECT rootpage FROM r1.sqlite_master WHERE tbl_name = 'Anyag' AND rootpage > 1");
        while (st.step())
            anyagPages << st.int64(0);
    }
    ASSERT_FALSE(anyagPages.isEmpty());
    const struct {
        const char* what;
        std::function<void()> damage;
    } damages[] = {
        {"cut short", [&] { ASSERT_EQ(::truncate(QFile::encodeName(live).constData(), 8192), 0); }},
        {"a table's pages overwritten",
         [&] {
             QFile f(live);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             for (qint64 page : anyagPages) {
                 ASSERT_TRUE(f.seek((page - 1) * 4096));
                 ASSERT_EQ(f.write(QByteArray(4096, 'x')), 4096);
             }
         }},
    };
    // The restore of the store room cut off as a kill would, before its file was replaced.
    const auto cutOff = [&] {
        admin::RestoreRequest r;
        r.target = {dbPath, admin::Scope::StoreRoom, 1};
        r.archive = archive;
        r.safetyCopy = admin::SafetyCopyPath(programPath);
        r.beforeReplace = [](const QString&) { throw 1; };
        EXPECT_THROW(admin::RestoreArchive(r), int);
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        ctx().CloseDb();
        d.damage();
        try {
            rows("Anyag.DB");
            ADD_FAILURE() << "read a damaged file";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains("Az adatbázis fájlja sérült")) << e.message().toStdString();
        }
        messages.clear();
        chooseFile(archive);
        answers = {6};  // Igen: restore
        trigger("Raktrvisszatltstetszlegeshelyrl1Click");
        EXPECT_TRUE(shown("Információ", "A visszatöltés sikeres!\rA visszatöltés sérült fájlt cserélt le, a sérült "
                                        "fájl a biztonsági másolatban megmaradt:\r" + named + "\r" + safetyCopy));
        EXPECT_EQ(rows("Anyag.DB"), 0);  // the connection was opened again on the restored file

        // Cut off before the file was replaced: the start that finishes it says so too.
        ctx().CloseDb();
        d.damage();
        cutOff();
        messages.clear();
        EXPECT_TRUE(adminforms::FinishInterruptedRestore(ctx()));
        EXPECT_TRUE(shown("Információ", "a visszatöltött mentés állapotában van.\rA visszatöltés sérült fájlt cserélt "
                                        "le, a sérült fájl a biztonsági másolatban megmaradt:\r" + named + "\r" + safetyCopy));
        EXPECT_EQ(rows("Anyag.DB"), 0);

        // Its copy gone from the staging folder: the start turns it back, to the damaged file.
        ctx().CloseDb();
        d.damage();
        const QByteArray damaged = [&] {
            QFile f(live);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        cutOff();
        const QStringList staged = QDir(dbPath).entryList({"visszatoltes-*"}, QDir::Dirs);
        ASSERT_EQ(staged.size(), 1);
        ASSERT_TRUE(QFile::remove(dbPath + "/" + staged[0] + "/Raktar_1/gabrolix.sqlite"));
        messages.clear();
        EXPECT_TRUE(adminforms::FinishInterruptedRestore(ctx()));
        EXPECT_TRUE(shown("Információ", "a visszatöltés előtti állapotára.\rEz a fájl sérült volt, és most is sérült:\r"
                                            + named));
        QFile f(live);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == damaged);
        f.close();
        // Mended for the next damage.
        chooseFile(archive);
        answers = {6};
        trigger("Raktrvisszatltstetszlegeshelyrl1Click");
    }
}

// The start-up's look at a restore cut off while it replaced the files: it is
// finished, the user is told, and the staging folders are gone.
TEST_F(AdminFormsTest, InterruptedRestoreIsFinishedAndTheUserToldAtStart)
{
    const QString archive = tmp.filePath("teljes.zip");
    admin::MakeBackup({dbPath, admin::Scope::Database, 0}, archive, tmp.filePath("mentes"));
    addMaterial("101", "0001");
    ctx().CloseDb();
    admin::RestoreRequest r;
    r.target = {dbPath, admin::Scope::Database, 1};
    r.archive = archive;
    r.safetyCopy = admin::SafetyCopyPath(programPath);
    r.afterReplace = [](const QString&) { throw 1; };  // stops as a kill would: no rollback
    EXPECT_THROW(admin::RestoreArchive(r), int);
    ASSERT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));

    EXPECT_TRUE(adminforms::FinishInterruptedRestore(ctx()));
    EXPECT_TRUE(shown("Információ", "a fájlok cseréje közben megszakadt"));
    EXPECT_TRUE(shown("Információ", "a visszatöltött mentés állapotában van"));
    EXPECT_EQ(rows("Anyag.DB"), 0);
    EXPECT_EQ(QDir(dbPath).entryList({"visszatoltes-*", "allapot-*", "visszatoltes.naplo"},
                                     QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    // Nothing to do at the next start.
    messages.clear();
    EXPECT_TRUE(adminforms::FinishInterruptedRestore(ctx()));
    EXPECT_TRUE(messages.empty());
}

// A journal a kill of this user's left beside a file, empty or with nothing SQLite
// would play back (its header not yet written), would keep every other user from
// that file: the start takes it away before the login. Another user's is left alone.
TEST_F(AdminFormsTest, TheStartTakesAwayAJournalThisUsersKillLeft)
{
    ctx().CloseDb();
    db::Database(dbPath, db::Database::Mode::Create).createStoreRoom(2);
    const QString empty = dbPath + "/Raktar_1/gabrolix.sqlite-journal";
    const QString written = dbPath + "/gabrolix.sqlite-journal";
    const QString theirs = dbPath + "/Raktar_2/gabrolix.sqlite-journal";
    for (const QString& journal : {empty, written, theirs}) {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (journal != empty)
            ASSERT_EQ(f.write(QByteArray(4096, '\0')), 4096);
    }
    const bool other = ::chown(QFile::encodeName(theirs).constData(), 40011, 40011) == 0;
    EXPECT_TRUE(adminforms::FinishInterruptedRestore(ctx()));
    EXPECT_FALSE(QFile::exists(empty));
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_EQ(QFile::exists(theirs), other);
}

// A restore cut off that this start cannot take on: a link put at a store room's file,
// or at the restores' lock file. The user is told what stands there (no "serious error":
// nothing is half-way because of it) and what will end it, the record stays for a start
// that can, and the program does not open the database; once it is out of the way, the
// next start finishes the restore, over a store room's file that is no database too.
TEST_F(AdminFormsTest, ARestoreTheStartCannotGoOnWithIsLeftAndTheUserToldWhy)
{
    const QString archive = tmp.filePath("teljes.zip");
    admin::MakeBackup({dbPath, admin::Scope::Database, 0}, archive, tmp.filePath("mentes"));
    ctx().CloseDb();
    admin::RestoreRequest r;
    r.target = {dbPath, admin::Scope::Database, 1};
    r.archive = archive;
    r.safetyCopy = admin::SafetyCopyPath(programPath);
    r.afterReplace = [](const QString&) { throw 1; };  // stops as a kill would
    EXPECT_THROW(admin::RestoreArchive(r), int);
    const QByteArray record = [&] {
        QFile f(dbPath + "/visszatoltes.naplo");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(record.isEmpty());
    const QString outside = tmp.filePath("kint.txt");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kint");
    }
    const QString aside = tmp.filePath("felre");
    // Puts the obstacle at `path`; the call returned takes it away.
    const auto linkAt = [&](const QString& path) {
        EXPECT_TRUE(!QFile::exists(path) || QFile::rename(path, aside));
        EXPECT_TRUE(QFile::link(outside, path));
        return std::function<void()>([=] {
            EXPECT_TRUE(QFile::remove(path));
            EXPECT_TRUE(!QFile::exists(aside) || QFile::rename(aside, path));
        });
    };
    const QString room = dbPath + "/Raktar_1/gabrolix.sqlite";
    const struct {
        const char* what;
        QString path;
        std::function<std::function<void()>()> put;
        const char* until;  // what the message says will end it
    } cases[] = {
        {"a link at a store room's file", room, [&] { return linkAt(room); }, "helyén már a valódi fájl vagy mappa áll"},
        {"a link at the restores' lock file", dbPath + "/visszatoltes.zar",
         [&] { return linkAt(dbPath + "/visszatoltes.zar"); }, "helyén már a valódi fájl vagy mappa áll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const auto takeAway = c.put();
        EXPECT_FALSE(adminforms::FinishInterruptedRestore(ctx()));
        EXPECT_TRUE(shown("Figyelmeztetés", "A program most nem tudja folytatni"));
        EXPECT_TRUE(shown("Figyelmeztetés", QDir::toNativeSeparators(c.path)));
        EXPECT_TRUE(shown("Figyelmeztetés", "A program kilép"));
        EXPECT_TRUE(shown("Figyelmeztetés", c.until));
        EXPECT_FALSE(shown("Figyelmeztetés", "lemezen") || shown("Figyelmeztetés", "tulajdonos"));
        EXPECT_FALSE(shown("HIBA!", "Súlyos hiba"));
        QFile f(dbPath + "/visszatoltes.naplo");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), record);
        QFile kint(outside);
        ASSERT_TRUE(kint.open(QIODevice::ReadOnly));
        EXPECT_EQ(kint.readAll(), "kint");
        takeAway();
    }
    {
        QFile f(room);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    messages.clear();
    EXPECT_TRUE(adminforms::FinishInterruptedRestore(ctx()));
    EXPECT_TRUE(shown("Információ", "a visszatöltött mentés állapotában van"));
    EXPECT_EQ(rows("Anyag.DB"), 0);
}

// What a backup killed on some workstation left in the Backup folder (its staging copy,
// its lock file, its temporary archive) goes at the next start.
TEST_F(AdminFormsTest, WhatAKilledBackupLeftGoesAtTheNextStart)
{
    ctx().CloseDb();
    const QString folder = admin::BackupFolder(ctx().ProgramPath, dbPath);
    const QString archive = tmp.filePath("megszakadt.zip");
    auto temps = [&] { return QDir(tmp.path()).entryList({"megszakadt.zip.??????"}, QDir::Files); };
    auto work = [&] { return QDir(folder).entryList({"mentes-*"}, QDir::AllEntries | QDir::NoDotAndDotDot); };
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            admin::MakeBackup({dbPath, admin::Scope::Database, 0}, archive, folder, [&] {
                if (!temps().isEmpty())
                    ::kill(::getpid(), SIGKILL);
            });
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(temps().size(), 1);
    ASSERT_EQ(work().size(), 2);  // its lock file and its staging folder

    EXPECT_TRUE(adminforms::FinishInterruptedRestore(ctx()));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(work(), QStringList());
    EXPECT_EQ(temps(), QStringList());
}

// Open descriptors of this process on files below `dir`.
int FilesOpenBelow(const QString& dir)
{
    const QString root = QFileInfo(dir).canonicalFilePath() + u'/';
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System))
        n += fd.symLinkTarget().startsWith(root) ? 1 : 0;
    return n;
}

namespace {

using SystemOpen = int (*)(const char*, int, int);
SystemOpen g_gate = nullptr;
// The workstation that begins a read of g_live once the restore has begun to replace the files.
gabrolix::testing::OtherWorkstation* g_reader = nullptr;
QByteArray g_live, g_record;

// SQLite's open, where the restore opens the store room it has replaced anew: the other
// workstation's read begins just before.
int ReadBeforeTheReopen(const char* path, int flags, int mode)
{
    if (g_reader && g_live == path && ::access(g_record.constData(), F_OK) == 0) {
        g_reader->send('r');
        g_reader->receive();  // its read has begun
        g_reader = nullptr;
    }
    return g_gate(path, flags, mode);
}

}  // namespace

// The restore, through the menu, waits without end for another workstation's read of the
// store room it has replaced: its box names the reader's process and user and offers to
// stop there. Stopped, the program ends and leaves the restore as a kill would; the next
// start finishes it and says so.
TEST_F(AdminFormsTest, ARestoreStoppedWhereItWaitsForAReaderIsFinishedByTheNextStart)
{
    const QString archive = tmp.filePath("raktar.zip");
    admin::MakeBackup({dbPath, admin::Scope::StoreRoom, 1}, archive, tmp.filePath("mentes"));
    addMaterial("101", "0001");
    ctx().CloseDb();  // no connection crosses the fork
    const QString live = QFileInfo(dbPath).canonicalFilePath() + "/Raktar_1/gabrolix.sqlite";
    g_live = QFile::encodeName(live);
    g_record = QFile::encodeName(dbPath + "/visszatoltes.naplo");
    gabrolix::testing::OtherWorkstation reader(
        [](gabrolix::testing::OtherWorkstation& self) { return gabrolix::testing::HoldARead(self, g_live); });
    ASSERT_TRUE(reader.started());
    db::InstallFileGate();
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    g_gate = reinterpret_cast<SystemOpen>(vfs->xGetSystemCall(vfs, "open"));
    vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&ReadBeforeTheReopen));
    g_reader = &reader;
    InstallLockWaitNotice(main.get());
    const auto restore = qScopeGuard([&] {
        RemoveLockWaitNotice();
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(g_gate));
        g_reader = nullptr;
        whileShown = {};
    });
    TfrmDialog::Record waiting;
    whileShown = [&](const TfrmDialog::Record& r) {
        if (!r.nonModal || r.buttons.value(0) != kStopWaitButton || !waiting.text.isEmpty())
            return;
        waiting = r;
        QTimer::singleShot(0, [] {  // the user presses it while the box is up
            for (QWidget* w : QApplication::allWidgets())
                if (auto* b = qobject_cast<QPushButton*>(w); b && b->text() == kStopWaitButton && b->parentWidget()) {
                    gabrolix::testing::ExpectFitsSmallScreen(b->window());
                    gabrolix::testing::ExpectTextsWhole(b->window());
                    b->click();
                }
        });
    };
    chooseFile(archive);
    answers = {6};  // Igen: restore
    trigger("Raktrvisszatltstetszlegeshelyrl1Click");
    EXPECT_TRUE(waiting.text.contains(QDir::toNativeSeparators(live))) << waiting.text.toStdString();
    EXPECT_TRUE(waiting.text.contains(QString("A fájlt a(z) %1 azonosítójú folyamat zárolja").arg(reader.pid())))
        << waiting.text.toStdString();
    EXPECT_TRUE(waiting.text.contains("felhasználó: " + db::OwnerName(::getuid()))) << waiting.text.toStdString();
    EXPECT_TRUE(shown("Figyelmeztetés", "A visszatöltést leállította"));
    EXPECT_TRUE(shown("Figyelmeztetés", "befejezi a visszatöltést"));
    EXPECT_FALSE(main->AskExit);  // closed without the question
    EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));

    reader.send('e');
    EXPECT_EQ(reader.wait(), 0);
    messages.clear();
    EXPECT_TRUE(adminforms::FinishInterruptedRestore(ctx()));
    EXPECT_TRUE(shown("Információ", "a visszatöltött mentés állapotában van"));
    EXPECT_EQ(rows("Anyag.DB"), 0);
    EXPECT_FALSE(QFile::exists(dbPath + "/visszatoltes.naplo"));
}

// A restore whose undo fails too leaves the files half-way, and its record sends
// the next start to the undo, which would take any work done meanwhile with it:
// the program ends, naming the safety copy, without opening the database again.
TEST_F(AdminFormsTest, RestoreWhoseUndoFailedEndsTheProgram)
{
    ctx().CloseDb();
    db::Database(dbPath, db::Database::Mode::Create).createStoreRoom(2);
    const QString archive = tmp.filePath("teljes.zip");
    admin::MakeBackup({dbPath, admin::Scope::Database, 0}, archive, tmp.filePath("mentes"));
    // Store room 2 is gone, and a folder stands where its version file was: the
    // restore cannot write that file, nor its undo remove it.
    ASSERT_TRUE(QFile::remove(dbPath + "/Raktar_2/gabrolix.sqlite"));
    ASSERT_TRUE(QFile::remove(dbPath + "/Raktar_2/db_version.txt"));
    ASSERT_TRUE(QDir().mkpath(dbPath + "/Raktar_2/db_version.txt"));
    ctx().MaxRaktar = 2;
    main->ApplyRights();
    chooseFile(archive);
    answers = {6};
    trigger("Visszatltsadotthelyrl1Click");
    EXPECT_TRUE(shown("HIBA!", "A mentés hibás, nem tölthető vissza!"));
    EXPECT_TRUE(shown("HIBA!", "A rendszer visszaállítása sikertelen!"));
    EXPECT_TRUE(shown("HIBA!", "A biztonsági másolat: " + QDir::toNativeSeparators(admin::SafetyCopyPath(programPath))));
    EXPECT_FALSE(main->AskExit);  // closed without the question
    EXPECT_EQ(FilesOpenBelow(dbPath), 0);
    EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
}

TEST_F(AdminFormsTest, RepairPacksTheStoreRoomAndOffersTheStockCheck)
{
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, "
         "KeszletErtek) VALUES ('00000001', '2024-02-01', 'KI', '03', '101', '0001', 1, -101010)");
    answers = {1, 4, 6};  // OK, the report, Igen to the stock check
    trigger("Indexjavt1Click");
    EXPECT_TRUE(shown("Információ", "táblái javítva lettek"));
    EXPECT_TRUE(shown("Információ", "A tárolt és a valós raktári készletek megegyeznek."));
    EXPECT_EQ(rows("Raktar.DB"), 0);
    EXPECT_FALSE(main->tmrDB->isActive());
    EXPECT_FALSE(frmDialog->progressShowing());
    // The progress box named every table on its way.
    int named = 0;
    for (const auto& m : messages)
        named += m.nonModal && m.text.contains("\rRaktar.DB") ? 1 : 0;
    EXPECT_EQ(named, 1);
}

// An error inside the repair: the watchdog is disarmed and the progress box
// closed at once, and the real error is shown.
TEST_F(AdminFormsTest, ErrorInsideTheRepairDisarmsTheWatchdog)
{
    TfrmDialog::SetScriptedAnswers([this](const TfrmDialog::Record& r) {
        messages.push_back(r);
        if (r.nonModal && r.text.endsWith("\rRaktar.DB"))
            throw std::runtime_error("A lemez nem olvasható.");
        return DefaultAnswer(r);
    });
    trigger("Indexjavt1Click");
    EXPECT_FALSE(main->tmrDB->isActive());
    EXPECT_FALSE(frmDialog->progressShowing());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().caption, "HIBA!");
    EXPECT_EQ(messages.back().text, "A lemez nem olvasható.");
    EXPECT_FALSE(shown("SÚLYOS HIBA", "Végzetes hiba"));
}

// A repair that outlasts the watchdog ends the program with its message and
// goes no further.
TEST_F(AdminFormsTest, WatchdogEndsALongRepair)
{
    main->show();
    main->tmrDB->setInterval(0);
    trigger("Indexjavt1Click");
    EXPECT_TRUE(shown("SÚLYOS HIBA", "Végzetes hiba történt!"));
    EXPECT_FALSE(shown("Információ", "javítva lettek"));
    EXPECT_FALSE(main->AskExit);
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->tmrDB->isActive());
}

TEST_F(AdminFormsTest, PhysicalClosingKeepsToItsRightsAndDates)
{
    ctx().SecurLevel = 3;
    main->ApplyRights();
    EXPECT_FALSE(main->action("Fizikaizrs1Click")->isEnabled());
    EXPECT_FALSE(main->topMenu(kEgyebek)->menuAction()->isEnabled());  // and with it the repair
    ctx().SecurLevel = 1;
    main->ApplyRights();
    ASSERT_TRUE(main->action("Fizikaizrs1Click")->isEnabled());

    exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES ('2024-01-31')");
    for (const char* d : {"2023-12-31", "2024-01-02"}) {
        exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, "
             "KeszletMenny, KeszletErtek) VALUES ('00000001', :d, 'BE', '01', '999', '9999', 1, 1, 1)", {{":d", d}});
        exec("INSERT INTO \"Raktar_1\\Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) "
             "VALUES (:d, '01', '1000', '0001', 1)", {{":d", d}});
    }
    // Igen, Nem (no backup), OK; the first date lies in the work year and is refused.
    answers = {6, 7, 1};
    answerDates({QDate(2024, 1, 15), QDate(2023, 12, 31)});
    trigger("Fizikaizrs1Click");
    EXPECT_TRUE(shown("Figyelmeztetés", "az aktív munkaév (2024) előtt"));
    EXPECT_TRUE(shown("Információ", "A fizikai zárás sikeresen befejeződött."));
    EXPECT_TRUE(shown("Információ", "megegyeznek"));
    EXPECT_EQ(rows("Raktar.DB"), 1);
    EXPECT_EQ(rows("Etlap.DB"), 1);
    EXPECT_EQ(scalar("SELECT Datum FROM \"Raktar_1\\Etlap.DB\"").toString(), "2024-01-02");

    // Cancelling the date prompt deletes nothing.
    messages.clear();
    answers = {6, 7, 1};
    trigger("Fizikaizrs1Click");  // no date handler left: the prompt is cancelled
    EXPECT_EQ(rows("Raktar.DB"), 1);
    EXPECT_FALSE(shown("Információ", "sikeresen befejeződött"));
}

TEST_F(AdminFormsTest, TheStartUpVersionCheckIsTheAdministrations)
{
    ASSERT_TRUE(TFormMain::CheckDbVersion);
    ctx().RaktarDirCount = 2;
    const auto version = [&](int room, const QByteArray& text) {
        QDir().mkpath(QStringLiteral("%1/Raktar_%2").arg(dbPath).arg(room));
        QFile f(QStringLiteral("%1/Raktar_%2/db_version.txt").arg(dbPath).arg(room));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    version(1, "1.23");
    version(2, "1.3");
    EXPECT_TRUE(TFormMain::CheckDbVersion(ctx()).contains(QString::fromUtf8("Régi verzió: 2,  raktár")));
    version(2, "1.23");
    EXPECT_EQ(TFormMain::CheckDbVersion(ctx()), "");
}

}  // namespace
