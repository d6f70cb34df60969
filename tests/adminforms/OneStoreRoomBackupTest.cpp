// A kitchen with one store room, as README.md sets it up and backs it up: the database
// made by the installer tool, the program started in its own folder, a user added, a
// week of receipts and issues, the store room's backup through the menu; then the whole
// database folder lost, and the kitchen put back as the README says. The menu items are
// the ones the README's section names, found by their captions.
#include "admin/forms/Screens.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "shell/Dialog.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "shell/Setup.h"
#include "stock/StockLedger.h"
#include "stock/forms/Screens.h"
#include "widgets/Modal.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace gabrolix;
using namespace gabrolix::shell;

namespace {

// The README's way to make the database; false when the tool failed.
bool NewDatabase(const QString& dir, const QString& cfg, const QByteArray& password)
{
    QProcess newdb;
    newdb.start(GABROLIX_NEWDB, {"--db", dir, "--superuser", "rendszergazda", "--store-rooms", "1",
                                 "--engine-config", cfg});
    if (!newdb.waitForStarted())
        return false;
    newdb.write(password + '\n');
    newdb.closeWriteChannel();
    return newdb.waitForFinished(60000) && newdb.exitStatus() == QProcess::NormalExit && newdb.exitCode() == 0;
}

// README.md's section `title`, its lines joined as the text reads.
QString ReadmeSection(const QString& title)
{
    QFile f(QStringLiteral(GABROLIX_RESOURCES "/../README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype from = text.indexOf("\n## " + title + '\n');
    if (from < 0)
        return {};
    const QString section = text.mid(from + 1, text.indexOf("\n## ", from + 1) - from - 1);
    return section.simplified();
}

// The handler of the one shown menu item whose caption path ("Egyebek → … → …") the text
// names and whose own caption holds `what`; empty when it names none, or more than one.
QString NamedItem(const QString& text, const QString& what)
{
    QStringList found;
    for (const MenuItemDef& item : MainMenuItems()) {
        if (item.hidden || item.handler.isEmpty() || item.path.size() < 2 || !item.path.last().contains(what))
            continue;
        QStringList captions = item.path;
        captions.replaceInStrings(QStringLiteral("&"), QString());
        if (text.contains(captions.join(QStringLiteral(" → "))))
            found << item.handler;
    }
    return found.size() == 1 ? found.front() : QString();
}

// Every row of a store room's table, in the order of its key, one line a row.
QStringList Rows(db::Database& d, const QString& table, const QString& order)
{
    db::Statement st(d, QStringLiteral("SELECT * FROM \"Raktar_1\\%1\" ORDER BY %2").arg(table, order));
    QStringList out;
    while (st.step()) {
        QStringList row;
        for (int i = 0; i < st.columnCount(); ++i)
            row << st.value(i).toString();
        out << row.join(u'|');
    }
    return out;
}

class OneStoreRoomKitchen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("GABROLIX_ENGINE_CFG", cfg.toUtf8());
        makeProgramFolder();
        adminforms::RegisterScreens();
        stockforms::RegisterScreens();  // the work year asked at the first login
        TfrmDialog::SetScriptedAnswers([this](const TfrmDialog::Record& r) {
            messages.push_back(r);
            return r.buttons[0] == "Igen" ? 6 : 1;
        });
        widgets::SetModalHook([this](QDialog* d) { return answer(d); });
        widgets::SetFileHook([this](const widgets::FileRequest&) { return archive; });
    }
    void TearDown() override
    {
        if (FormMain)
            DestroyProgramObjects();
        TFormMain::GetMunkaEv = {};
        TFormMain::EvZaras = {};
        TFormMain::KeszletCheck = {};
        TfrmDialog::SetScriptedAnswers({});
        widgets::SetModalHook({});
        widgets::SetFileHook({});
        qunsetenv("GABROLIX_ENGINE_CFG");
        QDir::setCurrent(cwd);
    }

    // The program folder with its gabrolix.ini (no update check: no network here), the
    // folder the program is started in.
    void makeProgramFolder()
    {
        ASSERT_TRUE(QDir().mkpath(program));
        QFile ini(program + "/gabrolix.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Tulajdonos]\nCegNev=Napsugár Iskola Konyhája\n[Mukodes]\nVerChk=0\n");
        ini.close();
        ASSERT_TRUE(QDir::setCurrent(program));
    }
    // The program started in its folder and logged in as the user `name`.
    void start(const QString& name, const QString& password)
    {
        login = {name, password};
        CreateProgramObjects();
        FormMain->show();
        FormMain->tmrInitTimer();
        ASSERT_EQ(FormMain->Context().LoginUser, name);
    }
    void quit()
    {
        FormMain->close();  // "Igen" to the exit question
        DestroyProgramObjects();
    }
    void trigger(const QString& handler)
    {
        ASSERT_FALSE(handler.isEmpty()) << "the README names no such item";
        QAction* a = FormMain->action(handler);
        ASSERT_NE(a, nullptr) << handler.toStdString();
        ASSERT_TRUE(a->isEnabled()) << handler.toStdString();
        a->trigger();
    }
    bool shown(const QString& caption, const QString& text) const
    {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const auto& m) { return m.caption == caption && m.text.contains(text); });
    }
    // Beállítások → Jelszavak beállítása: the new user with the rights of `level`.
    void addUser(const QString& name, const QString& password, const char* level)
    {
        newUser = [=] {
            frmSetup->findChild<QLineEdit*>("edtNewUserName")->setText(name);
            frmSetup->findChild<QLineEdit*>("edtNewPas1")->setText(password);
            frmSetup->findChild<QLineEdit*>("edtNewPas2")->setText(password);
            frmSetup->findChild<QRadioButton*>(QLatin1String(level))->setChecked(true);
            frmSetup->findChild<QPushButton*>("btnLetrehoz")->click();
        };
        messages.clear();
        trigger(NamedItem(readme, "Jelszavak beállítása"));
        newUser = {};
        EXPECT_TRUE(shown("Információ", "Az új belépés létrehozva."));
    }
    bool backupMenuEnabled() const
    {
        for (QAction* a : FormMain->topMenu(kEgyebek)->actions())
            if (a->text() == "Adatbázis mentés / betöltés")
                return a->isEnabled();
        return true;
    }
    QStringList users()
    {
        db::Statement st(FormMain->Context().Db(), "SELECT LoginName, SecurLevel FROM \"login.DB\" ORDER BY LoginName");
        QStringList out;
        while (st.step())
            out << st.value(0).toString() + ':' + st.value(1).toString();
        return out;
    }

    int answer(QDialog* d)
    {
        if (d->windowTitle() == "Azonosítás") {
            d->findChild<QLineEdit*>("edtUserName")->setText(login.first);
            d->findChild<QLineEdit*>("edtPassword")->setText(login.second);
            d->findChild<QPushButton*>("btnOK")->click();
            return d->result();
        }
        if (d->windowTitle() == "Aktív munkaév beállítása") {  // OK takes the year shown
            d->findChild<QPushButton*>("BitBtn1")->click();
            return d->result();
        }
        if (d == frmSetup && frmSetup->pgcSetup->currentIndex() == 4 && newUser)
            newUser();
        return int(QDialog::Rejected);
    }

    const QString cwd = QDir::currentPath();
    QTemporaryDir tmp;
    const QString db = tmp.filePath("gabrolix-db");
    const QString cfg = tmp.filePath("engine.cfg");
    const QString program = tmp.filePath("gabrolix");
    const QString archive = tmp.filePath("pendrive/raktar.zip");
    std::vector<TfrmDialog::Record> messages;
    std::pair<QString, QString> login;
    std::function<void()> newUser;
    const QString readme = ReadmeSection("Your own kitchen on one workstation");
};

}  // namespace

TEST_F(OneStoreRoomKitchen, ItsBackupAndTheReadmesStepsBringTheKitchenBackAfterTheDiskIsLost)
{
    ASSERT_TRUE(readme.contains("--store-rooms 1")) << "no such section in README.md";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(archive).path()));
    ASSERT_TRUE(NewDatabase(db, cfg, "Titkos-Jelszo-1"));
    start("rendszergazda", "Titkos-Jelszo-1");
    EXPECT_EQ(FormMain->Context().MaxRaktar, 1);
    EXPECT_FALSE(backupMenuEnabled());  // as the README says: greyed below two store rooms
    addUser("szakacs", "Fozes-2024", "rbAdmin");
    EXPECT_EQ(users(), QStringList({"rendszergazda:5", "szakacs:2"}));

    // A week of receipts and issues, as the entry forms post them.
    db::Database& d = FormMain->Context().Db();
    d.exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, "
           "Kerekites, NyilvAr, KeszletMennyiseg, KeszletErtek) VALUES ('101', '0001', 'Liszt', 'KG', '01', 2, 0, 0, 0)");
    stock::StockLedger ledger(d, stock::ContextFrom(FormMain->Context()));
    const QDate first(QDate::currentDate().year(), 1, 5);
    for (int day = 0; day < 7; ++day) {
        stock::TetelInput in;
        in.bizSzam = QStringLiteral("%1").arg(2 * day + 1, 8, 10, QChar('0'));
        in.datum = first.addDays(day);
        in.mozgnem = "01";
        in.partAzon = "00000";
        in.fokSzla = "101";
        in.nyilvSzam = "0001";
        in.tetelMenny = 10 + day;
        in.beAr = 300 + day;
        in.tetelErtek = in.tetelMenny * in.beAr;
        in.afaKod = "01";
        in.afaErtek = in.tetelErtek * 0.27;
        in.brutto = in.tetelErtek + in.afaErtek;
        in.lejarat = in.datum.addDays(60);
        ASSERT_TRUE(ledger.PostRaktarTetel(in).posted) << day;
        stock::TetelInput out;
        out.bizSzam = QStringLiteral("%1").arg(2 * day + 2, 8, 10, QChar('0'));
        out.datum = in.datum;
        out.mozgnem = "03";
        out.partAzon = "00001";
        out.fokSzla = "101";
        out.nyilvSzam = "0001";
        out.tetelMenny = 4 + day;
        out.afaKod = "01";
        ASSERT_TRUE(ledger.PostRaktarTetel(out).posted) << day;
    }
    const QStringList ledgerRows = Rows(d, "Raktar.DB", "RaktAzon");
    const QStringList materials = Rows(d, "Anyag.DB", "FokonyviSzam, NyilvSzam");
    const QStringList years = Rows(d, "Munkaev.DB", "MunkaEv");
    ASSERT_EQ(ledgerRows.size(), 14);
    ASSERT_FALSE(years.isEmpty());

    // The backup the README names, to the pen drive, and tested.
    messages.clear();
    trigger(NamedItem(readme, "mentés tetszőleges helyre"));
    EXPECT_TRUE(shown("Információ", "Az ellenőrzés hibátlan, a mentés sikerült!"));
    quit();

    // The disk lost: the database folder and the program folder with it.
    ASSERT_TRUE(QDir::setCurrent(cwd));
    ASSERT_TRUE(QDir(db).removeRecursively());
    ASSERT_TRUE(QDir(program).removeRecursively());

    // 1. The database made anew, the same Superuser with a password of its own, and the program folder.
    ASSERT_TRUE(NewDatabase(db, cfg, "Uj-Jelszo-2"));
    makeProgramFolder();
    // 2. The Superuser logged in, OK to the work year, and the store room's backup restored.
    start("rendszergazda", "Uj-Jelszo-2");
    messages.clear();
    trigger(NamedItem(readme, "visszatöltés tetszőleges helyről"));
    EXPECT_TRUE(shown("Információ", "A visszatöltés sikeres!"));
    db::Database& back = FormMain->Context().Db();
    EXPECT_EQ(Rows(back, "Raktar.DB", "RaktAzon"), ledgerRows);
    EXPECT_EQ(Rows(back, "Anyag.DB", "FokonyviSzam, NyilvSzam"), materials);
    EXPECT_EQ(Rows(back, "Munkaev.DB", "MunkaEv"), years);
    EXPECT_EQ(FormMain->Context().MunkaEv, QString::number(first.year()));
    // The backup held no user: the Superuser alone, until they are entered again.
    EXPECT_EQ(users(), QStringList({"rendszergazda:5"}));
    // 3. The users entered again with their rights.
    addUser("szakacs", "Fozes-2025", "rbAdmin");
    quit();

    // The user works with the rights given, on the restored store room.
    start("szakacs", "Fozes-2025");
    EXPECT_EQ(FormMain->Context().SecurLevel, 2);
    EXPECT_EQ(FormMain->Context().SecurName, "Adminisztrációs");
    EXPECT_FALSE(FormMain->topMenu(kTorzsadatok)->menuAction()->isEnabled());
    EXPECT_EQ(Rows(FormMain->Context().Db(), "Raktar.DB", "RaktAzon"), ledgerRows);
    quit();
}
