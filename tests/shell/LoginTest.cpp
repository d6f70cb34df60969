// Login, the stored form of passwords and the users page.
#include "ShellFixture.h"
#include "WaitFor.h"

#include "base/Password.h"
#include "db/Database.h"
#include "shell/Password.h"
#include "shell/RaktarKiv.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <optional>

using namespace gabrolix;
using namespace gabrolix::shell;

namespace {

// Plays the login dialog and the users page of the settings dialog through the modal hook, and
// reads the login table straight from the database to see what an action stored.
class LoginTest : public ShellTest {
protected:
    enum class How { OkButton, EnterInPassword, EnterInUserName, Close };

    // Answers the login dialog with the two texts, confirmed the given way.
    void answerLogin(const QString& name, const QString& password, How how = How::OkButton)
    {
        // Captured by value, because the hook is called after this method has returned.
        widgets::SetModalHook([=](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Azonosítás");
            EXPECT_EQ(d, frmPassword);
            // Preset to rejected, so a way that never closes the dialog (Enter in the name box)
            // reports a cancel.
            d->setResult(QDialog::Rejected);
            d->findChild<QLineEdit*>("edtUserName")->setText(name);
            auto* pass = d->findChild<QLineEdit*>("edtPassword");
            pass->setText(password);
            EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
            switch (how) {
            case How::OkButton: d->findChild<QPushButton*>("btnOK")->click(); break;
            case How::EnterInPassword: QTest::keyClick(pass, Qt::Key_Return); break;
            case How::EnterInUserName: {
                // Shown, so that the dialog has a default button that could take the key.
                d->show();
                EXPECT_TRUE(QTest::qWaitForWindowActive(d, gabrolix::testing::kStateCapMs));
                QTest::keyClick(d->findChild<QLineEdit*>("edtUserName"), Qt::Key_Return);
                EXPECT_EQ(QApplication::focusWidget(), pass);
                d->hide();
                break;
            }
            case How::Close: d->reject(); break;
            }
            // The dialog's result stands for what the modal call returns.
            return d->result();
        });
    }

    int login(const QString& name, const QString& password, How how = How::OkButton)
    {
        answerLogin(name, password, how);
        // From the cases below: 0 logs in, 1 is an unknown or empty name, 2 is a wrong password,
        // and 3 is a cancel.
        return frmSetup->CheckLogin();
    }

    // Returns the stored password and level, or nullopt when no row has exactly this name.
    std::optional<std::pair<QString, int>> row(const QString& name)
    {
        db::Database d(dbPath);
        db::Statement st(d, "SELECT Password, SecurLevel FROM \"login.DB\" WHERE LoginName = :n");
        st.bind(":n", name);
        if (!st.step())
            return std::nullopt;
        return std::make_pair(st.value(0).toString(), int(st.int64(1)));
    }

    void loggedInAs(const QString& name, int level)
    {
        ctx().LoginUser = name;
        ctx().SecurLevel = level;
        // Fills the context as a login would, with the level's name taken from SecurNameOf.
        ctx().SecurName = TfrmSetup::SecurNameOf(level);
    }

    template <class T>
    T* child(const char* name)
    {
        T* w = frmSetup->findChild<T*>(QString::fromLatin1(name));
        // A missing widget is reported by its object name.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }

    // Shows the users page; `body` plays the user while it is open.
    int usersPage(const std::function<void()>& body)
    {
        widgets::SetModalHook([&](QDialog* d) {
            // A result of -1 is left when body does not close the page, so the caller can tell a
            // page that was closed from one that stayed open.
            d->setResult(-1);
            body();
            return d->result();
        });
        // Page 4 is the users page; clearing the hook afterwards keeps body's captured references
        // from being called later.
        const int r = frmSetup->ShowPage(4);
        widgets::SetModalHook({});
        return r;
    }

    // Empty when no message was shown.
    QString lastMessage() const { return messages.empty() ? QString() : messages.back().text; }

    // Old-form rows verify without hashing, which keeps these tests quick.
    void addStaff()
    {
        // Two level-5 users, one at level 1 and one at level 2, all in the old form.
        addUser("root5", "su", 5, true);
        addUser("super2", "s2", 5, true);
        addUser("anna", "a1", 1, true);
        addUser("bela", "b2", 2, true);
    }
};

TEST_F(LoginTest, LoginResultsAndTheWaysToConfirmOrCancel)
{
    // Without the flag the row is in the new form, so both forms are verified.
    addUser("anna", "titok", 1);
    addUser("exit", "titok", 1, true);
    struct Case {
        QString name, password;
        How how;
        int expected;
    };
    const std::vector<Case> cases = {
        {"Anna", "titok", How::OkButton, 1},       // names compare exactly
        {"nincs", "titok", How::OkButton, 1},
        {"", "", How::OkButton, 1},
        {"anna", "rossz", How::EnterInPassword, 2},
        {"exit", "titok", How::OkButton, 3},        // "exit" is the cancel, whoever has the name
        {"anna", "titok", How::Close, 3},
        {"anna", "titok", How::EnterInUserName, 3},  // only moves on to the password
    };
    for (const Case& c : cases) {
        EXPECT_EQ(login(c.name, c.password, c.how), c.expected) << c.name.toStdString() << " " << int(c.how);
        // After every failed or cancelled try no one is logged in and the login dialog has been
        // freed.
        EXPECT_TRUE(ctx().LoginUser.isEmpty());
        EXPECT_EQ(frmPassword, nullptr);
    }
    // Enter in the password box confirms, and level 1 is named Teljes.
    EXPECT_EQ(login("anna", "titok", How::EnterInPassword), 0);
    EXPECT_EQ(ctx().LoginUser, "anna");
    EXPECT_EQ(ctx().SecurLevel, 1);
    EXPECT_EQ(ctx().SecurName, "Teljes");
}

TEST_F(LoginTest, OldFormLoginRewritesTheRowInTheNewForm)
{
    addUser("cili", "jelszo", 2, true);
    EXPECT_FALSE(IsNewPasswordForm(row("cili")->first));
    EXPECT_EQ(login("cili", "jelszo"), 0);
    const QString stored = row("cili")->first;
    EXPECT_TRUE(IsNewPasswordForm(stored));
    EXPECT_TRUE(VerifyPassword(stored, "jelszo"));
    EXPECT_EQ(login("cili", "jelszo"), 0);
    // The second login finds the new form already and leaves the stored text as it was.
    EXPECT_EQ(row("cili")->first, stored);  // a new-form row is not rewritten
    EXPECT_EQ(ctx().SecurName, "Adminisztrációs");
}

TEST_F(LoginTest, UnknownLevelLogsInWithUserRights)
{
    addUser("gabi", "g", 7, true);
    EXPECT_EQ(login("gabi", "g"), 0);
    // Level 7 has no name, so the login falls back to level 3.
    EXPECT_EQ(ctx().SecurLevel, 3);
    EXPECT_EQ(ctx().SecurName, "Felhasználói");
    EXPECT_EQ(TfrmSetup::SecurNameOf(7), "");
}

TEST_F(LoginTest, MigrationRewritesOldRowsOnlyAndKeepsCode255)
{
    // Code 255 of Windows-1250 is stored as code 0 in the old form.
    const QString password = QStringLiteral("a") + QChar(0x02D9);
    addUser("dori", password, 1, true);
    addUser("anna", "titok", 1);
    const QString oldStored = row("dori")->first;
    // The old form keeps one stored code per character here, so the stored text is two codes long.
    ASSERT_EQ(oldStored.size(), 2);
    EXPECT_EQ(oldStored[1].unicode(), 0);
    EXPECT_TRUE(TfrmSetup::VerifyPassword(oldStored, password));
    const QString annaBefore = row("anna")->first;

    // Rewrites only the rows still in the old form.
    frmSetup->MigrateOldPasswords();

    const QString migrated = row("dori")->first;
    EXPECT_TRUE(IsNewPasswordForm(migrated));
    EXPECT_TRUE(TfrmSetup::VerifyPassword(migrated, password));
    EXPECT_EQ(row("anna")->first, annaBefore);
    // Migration changes the password's form but keeps the level.
    EXPECT_EQ(row("dori")->second, 1);
}

TEST_F(LoginTest, UsersPageStateFollowsTheLoggedInLevel)
{
    addStaff();
    addUser("gabi", "g", 7, true);
    struct Case {
        QString user;
        int level;
        bool manager;
        QString label;
    };
    // Only levels 1 and 5 may pick another user's name and create users; level 2 may only change
    // its own.
    for (const Case& c : std::vector<Case>{{"bela", 2, false, "Hozzáférés: Adminisztrációs (2)"},
                                           {"anna", 1, true, "Hozzáférés: Teljes (1)"},
                                           {"root5", 5, true, "Hozzáférés: Superuser (5)"}}) {
        loggedInAs(c.user, c.level);
        // A stale name typed before the page opens must be replaced by the logged-in user's name.
        edit("edtUserName")->setText("valami");
        usersPage([&] {
            EXPECT_EQ(edit("edtUserName")->text(), c.user);
            EXPECT_EQ(child<QLabel>("lblSecur")->text(), c.label);
            EXPECT_EQ(edit("edtUserName")->isEnabled(), c.manager);
            EXPECT_EQ(child<QGroupBox>("grpLetrehoz")->isEnabled(), c.manager);
            EXPECT_EQ(child<QPushButton>("btnLetrehoz")->isEnabled(), c.manager);
            EXPECT_TRUE(child<QPushButton>("btnModosit")->isEnabled());
        });
    }
    // With the page closed, the label still follows the name box as it is typed; BELA finds no row
    // because names compare exactly.
    const std::vector<std::pair<QString, QString>> labels = {{"bela", "Hozzáférés: Adminisztrációs (2)"},
                                                             {"gabi", "Hozzáférés: Felhasználói (3)"},
                                                             {"BELA", "Hozzáférés: Felhasználó nem létezik"}};
    for (const auto& [name, label] : labels) {
        edit("edtUserName")->setText(name);
        EXPECT_EQ(child<QLabel>("lblSecur")->text(), label);
    }
}

TEST_F(LoginTest, ChangePasswordRefusals)
{
    addStaff();
    struct Case {
        QString user;
        int level;
        QString target, oldPass, new1, new2;
        QString caption, message;
    };
    // Each refusal must show one warning (kind 2, with an OK button) and leave the target's row as
    // it was.
    const std::vector<Case> cases = {
        {"anna", 1, "nincs", "x", "n", "n", "Azonosítási hiba!", "A módosítandó felhasználó nem létezik!"},
        {"root5", 5, "super2", "", "n", "n", "Azonosítási hiba!", "A Superuser adatai nem módosíthatóak!"},
        {"root5", 5, "root5", "su", "n", "n", "Azonosítási hiba!", "A Superuser adatai nem módosíthatóak!"},
        {"anna", 1, "bela", "", "n", "n", "Jelszó hiba!", "A megadott régi jelszó hibás!"},
        {"anna", 1, "bela", "rossz", "n", "n", "Jelszó hiba!", "A megadott régi jelszó hibás!"},
        {"anna", 1, "bela", "b2", "", "", "Jelszó hiba!", "A jelszó nem lehet nulla hosszúságú!"},
        {"anna", 1, "bela", "b2", "n1", "n2", "Jelszó hiba!", "A megadott új jelszavak nem egyeznek!"},
        // the name field is disabled for level 2, but the action itself checks the right too
        {"bela", 2, "anna", "a1", "n", "n", "Azonosítási hiba!", "Csak a saját felhasználója adatait módosíthatja!"},
    };
    for (const Case& c : cases) {
        loggedInAs(c.user, c.level);
        const auto before = row(c.target);
        messages.clear();
        usersPage([&] {
            edit("edtUserName")->setText(c.target);
            edit("edtOldPass")->setText(c.oldPass);
            edit("edtNewPass")->setText(c.new1);
            edit("edtNewPass2")->setText(c.new2);
            child<QPushButton>("btnModosit")->click();
            // A refused change clears none of the edits, so the user can mend them.
            EXPECT_EQ(edit("edtNewPass")->text(), c.new1);  // edits are kept
        });
        ASSERT_EQ(messages.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(messages[0].caption, c.caption);
        EXPECT_EQ(messages[0].kind, 2);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].buttons[0], "OK");
        // Compares the whole optional pair, so a row that appeared or vanished fails as well.
        EXPECT_EQ(row(c.target), before);
    }
}

TEST_F(LoginTest, SuperuserChangesAPasswordWithoutTheOldOne)
{
    addStaff();
    loggedInAs("root5", 5);
    usersPage([&] {
        edit("edtUserName")->setText("bela");
        edit("edtOldPass")->clear();
        edit("edtNewPass")->setText("uj");
        edit("edtNewPass2")->setText("uj");
        child<QPushButton>("btnModosit")->click();
    });
    // The message breaks its lines with carriage returns.
    EXPECT_EQ(lastMessage(),
              "A jelszót megváltoztattam.\rKérem jegyezze meg jól, mert elvesztése\resetén nincs mód a visszanyerésére!");
    const QString stored = row("bela")->first;
    EXPECT_TRUE(IsNewPasswordForm(stored));
    EXPECT_TRUE(VerifyPassword(stored, "uj"));
}

TEST_F(LoginTest, DeleteUserRulesAndConfirmation)
{
    addStaff();
    int forcedExits = 0;
    // Counts the forced exit instead of letting it end the program.
    frmSetup->OnForcedExit = [&] { ++forcedExits; };
    auto del = [&](const QString& target, const QString& oldPass) {
        messages.clear();
        return usersPage([&] {
            edit("edtUserName")->setText(target);
            edit("edtOldPass")->setText(oldPass);
            child<QPushButton>("btnTorol")->click();
        });
    };

    loggedInAs("root5", 5);
    // A Superuser cannot delete another Superuser either.
    del("super2", "");
    EXPECT_EQ(lastMessage(), "A Superuser nem törölhető!");
    loggedInAs("anna", 1);
    del("bela", "rossz");
    EXPECT_EQ(lastMessage(), "A megadott régi jelszó hibás!");
    loggedInAs("bela", 2);
    del("anna", "a1");
    EXPECT_EQ(lastMessage(), "Csak a saját felhasználója adatait módosíthatja!");
    EXPECT_TRUE(row("super2") && row("bela") && row("anna"));

    loggedInAs("root5", 5);
    // The queued answer 7 declines the confirmation, so the row must stay; 6 confirms below.
    answers = {7};
    del("bela", "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Megerősítés");
    EXPECT_EQ(messages[0].kind, 1);
    EXPECT_EQ(messages[0].text, "Valóban törli a bela felhasználót?\rHa a saját azonosítóját törli kizárja a rendszer!");
    // The dialog always gets four button texts, the unused ones empty.
    EXPECT_EQ(messages[0].buttons, QStringList({"Igen", "Nem", "", ""}));
    EXPECT_TRUE(row("bela"));

    answers = {6};
    usersPage([&] {
        edit("edtUserName")->setText("bela");
        child<QPushButton>("btnTorol")->click();
        // After a deletion the name box is emptied.
        EXPECT_EQ(edit("edtUserName")->text(), "");
    });
    EXPECT_FALSE(row("bela"));
    // Deleting another user forces no exit.
    EXPECT_EQ(forcedExits, 0);
}

TEST_F(LoginTest, DeletingTheOwnUserEndsTheProgram)
{
    addStaff();
    int forcedExits = 0;
    frmSetup->OnForcedExit = [&] { ++forcedExits; };
    loggedInAs("bela", 2);
    answers = {6};
    // No name is typed, so the page's own name, bela, is the one deleted.
    const int r = usersPage([&] {
        edit("edtOldPass")->setText("b2");
        child<QPushButton>("btnTorol")->click();
    });
    EXPECT_FALSE(row("bela"));
    // The confirmation comes first, then this notice of being locked out.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].caption, "Információ");
    EXPECT_EQ(messages[1].kind, 3);
    EXPECT_EQ(messages[1].text, "Kizárta a rendszer. Indítsa újra a programot!");
    EXPECT_EQ(forcedExits, 1);
    // The forced exit closes the page as rejected instead of leaving it open at -1.
    EXPECT_EQ(r, QDialog::Rejected);
}

TEST_F(LoginTest, CreateUserRefusals)
{
    addStaff();
    struct Case {
        int level;
        QString name, pas1, pas2, message;
    };
    const QString taken = "A felhasználó már létezik, vagy nem adott meg semmit!";
    // The taken-or-nothing message covers an existing name, the cancel name exit, and an empty
    // name alike.
    const std::vector<Case> cases = {
        {2, "zoli", "z", "z", "Új felhasználót csak teljes jogú felhasználó hozhat létre!"},
        {1, "anna", "z", "z", taken},
        {5, "exit", "z", "z", taken},
        {1, "", "z", "z", taken},
        {1, "zoli", "", "", "A jelszó nem lehet nulla hosszúságú!"},
        {1, "zoli", "z1", "z2", "A jelszavak nem egyeznek!"},
    };
    for (const Case& c : cases) {
        loggedInAs(c.level == 2 ? "bela" : "anna", c.level);
        messages.clear();
        usersPage([&] {
            // Enabling the group lets the click reach the action's own level check.
            child<QGroupBox>("grpLetrehoz")->setEnabled(true);  // as if the disabled group were bypassed
            edit("edtNewUserName")->setText(c.name);
            edit("edtNewPas1")->setText(c.pas1);
            edit("edtNewPas2")->setText(c.pas2);
            child<QPushButton>("btnLetrehoz")->click();
        });
        ASSERT_EQ(messages.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(messages[0].caption, "Hiba!");
        EXPECT_EQ(messages[0].text, c.message);
    }
    EXPECT_FALSE(row("zoli"));
    // exit was refused at level 5 too, so no row by that name appears.
    EXPECT_FALSE(row("exit"));
}

// A name over the field's 20 characters stays whole in its box and is refused by name of the limit.
TEST_F(LoginTest, AnOverlongUserNameIsRefusedWhole)
{
    addStaff();
    loggedInAs("anna", 1);
    const QString longName = "gyakornok_konyhai_001";  // 21 characters
    messages.clear();
    usersPage([&] {
        edit("edtNewUserName")->setText(longName);
        edit("edtNewPas1")->setText("zz");
        edit("edtNewPas2")->setText("zz");
        child<QPushButton>("btnLetrehoz")->click();
        EXPECT_EQ(edit("edtNewUserName")->text(), longName);
        // After the refusal the focus is back in the box, with the text left for mending.
        EXPECT_EQ(frmSetup->focusWidget(), edit("edtNewUserName"));
        edit("edtUserName")->setText(longName);
        // The change action keeps the same 20-character limit on its name box.
        child<QPushButton>("btnModosit")->click();
        EXPECT_EQ(edit("edtUserName")->text(), longName);
    });
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages)
        EXPECT_EQ(m.text, "Hibás a bevitt adat!\rA mezőbe legfeljebb 20 karakter írható.");
    EXPECT_FALSE(row(longName));
    // Neither the whole name nor its first 20 characters were stored.
    EXPECT_FALSE(row(longName.left(20)));
}

TEST_F(LoginTest, CreateUserWithTheChosenLevel)
{
    addStaff();
    loggedInAs("anna", 1);
    usersPage([&] {
        // A new user starts at user level unless another level is chosen.
        EXPECT_TRUE(child<QRadioButton>("rbUser")->isChecked());
        edit("edtNewUserName")->setText("zoli");
        edit("edtNewPas1")->setText("zz");
        edit("edtNewPas2")->setText("zz");
        child<QRadioButton>("rbAdmin")->setChecked(true);
        child<QPushButton>("btnLetrehoz")->click();
    });
    EXPECT_EQ(lastMessage(), "Az új belépés létrehozva.");
    const auto zoli = row("zoli");
    ASSERT_TRUE(zoli);
    // The admin choice stores level 2, in the new password form.
    EXPECT_EQ(zoli->second, 2);
    EXPECT_TRUE(IsNewPasswordForm(zoli->first));
    EXPECT_TRUE(VerifyPassword(zoli->first, "zz"));
}

TEST_F(LoginTest, EnterWalksTheNewUserGroupToTheCreateButton)
{
    addStaff();
    loggedInAs("anna", 1);
    frmSetup->pgcSetup->setCurrentIndex(4);
    frmSetup->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmSetup, gabrolix::testing::kStateCapMs));
    edit("edtNewPas2")->setFocus();
    QTest::keyClick(edit("edtNewPas2"), Qt::Key_Return);
    // Enter from the last password box moves on to the checked level choice.
    EXPECT_EQ(QApplication::focusWidget(), child<QRadioButton>("rbUser"));
    QTest::keyClick(child<QRadioButton>("rbUser"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>("btnLetrehoz"));
    child<QRadioButton>("rbRoot")->setFocus();
    // From an unchecked level, Enter goes to the create button without checking that level.
    QTest::keyClick(child<QRadioButton>("rbRoot"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>("btnLetrehoz"));
    EXPECT_FALSE(child<QRadioButton>("rbRoot")->isChecked());
    messages.clear();
    QTest::keyClick(child<QPushButton>("btnLetrehoz"), Qt::Key_Return);
    // Enter on the button presses it, and the empty name is refused.
    EXPECT_EQ(lastMessage(), "A felhasználó már létezik, vagy nem adott meg semmit!");
    frmSetup->hide();
}

}  // namespace

// The start-up's login and store-room chooser belong to the settings dialog, which is
// not shown then: they open in the middle of the screen, not over its hidden frame.
TEST_F(LoginTest, StartUpDialogsOpenInTheMiddleOfTheScreen)
{
    makeDatabase(2);
    db::Database d(dbPath);
    // No hook here, so the dialogs really run modally and can be measured.
    widgets::SetModalHook({});
    ASSERT_FALSE(frmSetup->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TfrmPassword login(frmSetup);
    TfrmRaktarKiv chooser(d, frmSetup);
    for (QDialog* dlg : {static_cast<QDialog*>(&login), static_cast<QDialog*>(&chooser)}) {
        SCOPED_TRACE(dlg->objectName().toStdString());
        // Starts far off, so a timer that never fires fails the check.
        QPoint off(9999, 9999);
        // Fires once the dialog's own loop runs, measures it, then closes it so the modal call
        // returns.
        QTimer::singleShot(0, dlg, [&] {
            off = dlg->frameGeometry().center() - screen.center();
            dlg->reject();
        });
        widgets::ExecModal(dlg);
        // The centres may differ by at most 40 pixels, counting across plus down.
        EXPECT_LE(off.manhattanLength(), 40) << off.x() << "," << off.y();
    }
}
