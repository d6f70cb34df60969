// The program as it starts: a database made by the installer tool, the program
// objects in their order, the start-up sequence, a settings page through the menu.
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "shell/Setup.h"
#include "widgets/Modal.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gabrolix;
using namespace gabrolix::shell;

TEST(EndToEnd, InstallLogInAndOpenASettingsPage)
{
    QTemporaryDir tmp;
    const QString cfg = tmp.filePath("engine.cfg");
    // The installer writes the engine configuration to cfg, and this variable carries the same
    // path; it is set before the tool runs and before the program objects exist, and removed at
    // the end so later tests do not inherit it.
    qputenv("GABROLIX_ENGINE_CFG", cfg.toUtf8());
    QProcess newdb;
    newdb.start(GABROLIX_NEWDB, {"--db", tmp.filePath("db"), "--superuser", "gazda", "--store-rooms", "2",
                                 "--engine-config", cfg});
    ASSERT_TRUE(newdb.waitForStarted());
    // The superuser's password goes in on standard input; closing the write channel ends that
    // input, so the tool does not wait for more.
    newdb.write("Jelszó-123\n");
    newdb.closeWriteChannel();
    ASSERT_TRUE(newdb.waitForFinished(60000));
    ASSERT_EQ(newdb.exitCode(), 0);
    QDir().mkpath(tmp.filePath("prog"));
    // The program runs from a fresh, empty folder of its own beside the database.
    QDir::setCurrent(tmp.filePath("prog"));

    std::vector<TfrmDialog::Record> messages;
    TfrmDialog::SetScriptedAnswers([&](const TfrmDialog::Record& r) {
        messages.push_back(r);
        // A question whose first button is Igen gets 6, the answer that confirms (the exit
        // question below); any other message gets 1.
        return r.buttons[0] == "Igen" ? 6 : 1;
    });
    QStringList windows;
    QString chosenRoom;
    widgets::SetModalHook([&](QDialog* d) -> int {
        windows << d->windowTitle();
        if (d->windowTitle() == "Azonosítás") {
            d->findChild<QLineEdit*>("edtUserName")->setText("gazda");
            d->findChild<QLineEdit*>("edtPassword")->setText("Jelszó-123");
            d->findChild<QPushButton*>("btnOK")->click();
            // The click sets the dialog's result, and that result is handed back as what the modal
            // call returns.
            return d->result();
        }
        if (d->windowTitle() == "Raktár kiválasztása") {
            d->findChild<QPushButton*>("BitBtn1")->click();
            return d->result();
        }
        if (d == frmSetup)
            return frmSetup->pgcSetup->currentIndex() == 3 ? int(QDialog::Accepted) : int(QDialog::Rejected);
        return int(QDialog::Rejected);
    });

    CreateProgramObjects();
    FormMain->show();
    // Calling the timer's slot directly runs the start-up sequence at once, and its login and
    // store-room chooser go through the hook above.
    FormMain->tmrInitTimer();
    EXPECT_EQ(FormMain->Context().LoginUser, "gazda");
    EXPECT_EQ(FormMain->Context().SecurName, "Superuser");
    EXPECT_EQ(FormMain->Context().MaxRaktar, 2);
    EXPECT_EQ(FormMain->Context().AktivRaktar, 1);
    EXPECT_EQ(FormMain->Context().AktivRaktarNev, "Raktár 1");
    EXPECT_TRUE(windows.contains("Raktár kiválasztása"));
    // The streamed text is evaluated only when the expectation fails, so front() is read only on a
    // non-empty list.
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();  // every store room is current

    FormMain->action("Dialgusbelltsok1Click")->trigger();
    EXPECT_EQ(windows.last(), frmSetup->windowTitle());
    EXPECT_EQ(FormMain->statusText(4), "Főmenü       ");

    FormMain->close();  // "Igen" to the exit question
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
    EXPECT_FALSE(FormMain->isVisible());
    DestroyProgramObjects();
    TfrmDialog::SetScriptedAnswers({});
    widgets::SetModalHook({});
    qunsetenv("GABROLIX_ENGINE_CFG");
}
