/*
 * Builds each shell test in its own temporary directory: a program folder for the ini file, a
 * database folder with store rooms, and an engine configuration file found through an environment
 * variable. SetUp then installs scripted message answers and creates the message dialog and the
 * setup form over a fresh working context. Each message is recorded in order and answered from the
 * answers queue, falling back to the result of its first named button. TearDown deletes the forms
 * and clears every hook, so no test sees another's settings. Helpers add users, rebuild the
 * database and drive window focus and date boxes.
 */
#include "ShellFixture.h"
#include "WaitFor.h"

#include "base/CodePage.h"
#include "base/Password.h"
#include "db/Database.h"
#include "db/EngineConfig.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QTest>
#include <QHash>

using namespace gabrolix;
using namespace gabrolix::shell;

namespace {
// Hashing is slow on purpose; each password is hashed once per test run.
QString CachedHash(const QString& password)
{
    // The static cache lasts for the whole run, so each distinct password is hashed only once
    // across all tests.
    static QHash<QString, QString> cache;
    auto it = cache.find(password);
    if (it == cache.end())
        it = cache.insert(password, HashPassword(password));
    return *it;
}
}  // namespace

int ShellTest::DefaultAnswer(const TfrmDialog::Record& r)
{
    // Only the first non-empty button name counts. An unknown name gives 0, and a record with no
    // named button gives 1. For example, buttons {"", "Igen", "Nem"} give 6.
    static const QHash<QString, int> results = {{"OK", 1}, {"Mégse", 2}, {"Megszakít", 3}, {"Újra", 4},
                                                {"Visszavon", 5}, {"Igen", 6}, {"Nem", 7}, {"Súgó", 8}, {"Bezár", 2}};
    for (const QString& b : r.buttons)
        if (!b.isEmpty())
            return results.value(b, 0);
    return 1;
}

void ShellTest::SetUp()
{
    ASSERT_TRUE(tmp.isValid());
    programPath = tmp.filePath("prog");
    dbPath = tmp.filePath("db");
    engineCfg = tmp.filePath("engine.cfg");
    QDir().mkpath(programPath);
    // The variable is set before any engine configuration is read, so the code under test uses
    // this file.
    qputenv("GABROLIX_ENGINE_CFG", engineCfg.toUtf8());
    db::EngineConfig cfg(engineCfg);
    cfg.set(db::EngineConfig::aliasPath("GabrolixDemo"), "PATH", dbPath);
    cfg.set("\\DRIVERS\\PARADOX\\INIT\\", "NET DIR", "");
    cfg.save();
    makeDatabase(1);

    // Every record is kept before it is answered. A non-modal message returns 1 without taking an
    // answer from the queue.
    TfrmDialog::SetScriptedAnswers([this](const TfrmDialog::Record& r) {
        messages.push_back(r);
        if (whileShown)
            whileShown(r);
        if (r.nonModal)
            return 1;
        if (answers.empty())
            return DefaultAnswer(r);
        const int a = answers.front();
        answers.pop_front();
        return a;
    });
    frmDialog = new TfrmDialog();
    InstallMessageHandler();
    context = std::make_unique<WorkContext>();
    frmSetup = new TfrmSetup(*context);
    context->OpenIniFile(programPath);
}

void ShellTest::TearDown()
{
    // The setup form is deleted before the context it was built over.
    delete frmSetup;
    frmSetup = nullptr;
    context.reset();
    delete frmDialog;
    frmDialog = nullptr;
    TfrmDialog::SetScriptedAnswers({});
    widgets::SetMessageHandler({});
    widgets::SetModalHook({});
    widgets::SetFileHook({});
    qunsetenv("GABROLIX_ENGINE_CFG");
}

void ShellTest::makeDatabase(int storeRooms)
{
    // The open database is closed before its folder is removed; during SetUp there is no context
    // yet.
    if (context)
        context->CloseDb();
    QDir(dbPath).removeRecursively();
    db::Database d(dbPath, db::Database::Mode::Create);
    d.createRootTables();
    for (int n = 1; n <= storeRooms; ++n) {
        d.createStoreRoom(n);
        d.exec("INSERT INTO \"raktarak.db\" (RaktarKod, RaktarNev) VALUES (:k, :n)",
               {{":k", n}, {":n", QStringLiteral("Raktár %1").arg(n)}});
    }
}

QString ShellTest::OldForm(const QString& password)
{
    // Each CP1250 byte is raised by one, and the char cast wraps 255 to 0. For example, "abc"
    // becomes "bcd".
    QByteArray b = ToCp1250(password);
    for (char& c : b)
        c = char((unsigned char)c + 1);
    return FromCp1250(b);
}

void ShellTest::addUser(const QString& name, const QString& password, int level, bool oldForm)
{
    db::Database d(dbPath);
    d.exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES (:n, :p, :l)",
           {{":n", name}, {":p", oldForm ? OldForm(password) : CachedHash(password)}, {":l", level}});
}

void ShellTest::messagesTakeTheFocus()
{
    // While a message is shown, another window is made active and then the previous one is
    // restored, each step waiting up to the state limit.
    whileShown = [](const TfrmDialog::Record&) {
        QWidget* window = QApplication::activeWindow();
        ASSERT_NE(window, nullptr);
        QWidget box;
        box.show();
        QApplication::setActiveWindow(&box);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box, gabrolix::testing::kStateCapMs));
        box.hide();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, gabrolix::testing::kStateCapMs));
    };
}

void ShellTest::StepMonth(QDateEdit* box, int month)
{
    QWidget* window = box->window();
    window->show();
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, gabrolix::testing::kStateCapMs));
    box->setFocus(Qt::OtherFocusReason);
    box->setSelectedSection(QDateTimeEdit::MonthSection);
    // Arrow keys step toward the target month, at most 12 presses. Going from month 3 to month 5
    // takes two Up presses.
    for (int i = 0; i < 12 && box->date().month() != month; ++i)
        QTest::keyClick(box, box->date().month() < month ? Qt::Key_Up : Qt::Key_Down);
}
