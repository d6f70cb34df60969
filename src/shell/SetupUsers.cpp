// The users table: login, the stored form of passwords, and the users page of
// the settings dialog.
#include "base/CodePage.h"
#include "base/Password.h"
#include "db/DataSet.h"
#include "shell/Dialog.h"
#include "shell/Password.h"
#include "shell/Setup.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace gabrolix::shell {

namespace {

const QString kLogin = QStringLiteral("login.DB");
const QString fLoginName = QStringLiteral("LoginName");
const QString fPassword = QStringLiteral("Password");
const QString fSecurLevel = QStringLiteral("SecurLevel");
const QString kExit = QStringLiteral("exit");
// Both user-name edits are limited to this many characters through SetFieldLength, so a typed name
// cannot exceed the LoginName column's size as the dialog sees it.
constexpr int kLoginNameSize = 20;

// The system writes only 1, 2, 3 and 5; any other stored level gets the least rights.
int EffectiveLevel(qint64 stored)
{
    // For example, a stored 4 or 0 reads as 3, while a stored 5 stays 5.
    return stored == 1 || stored == 2 || stored == 3 || stored == 5 ? int(stored) : 3;
}

QString PageLabel(int level)
{
    // The level passed in has already gone through EffectiveLevel, so the name is never empty;
    // level 2 gives "Hozzáférés: Adminisztrációs (2)".
    return QStringLiteral("Hozzáférés: %1 (%2)").arg(TfrmSetup::SecurNameOf(level)).arg(level);
}

// The password in clear from its old stored form: every code one lower within a byte.
QString DecodeOldForm(const QString& stored)
{
    // The shift works on the CP1250 bytes rather than on the QString's UTF-16 units, so each
    // character moves by one byte code; for example, byte 0x42 becomes 0x41.
    QByteArray bytes = ToCp1250(stored);
    for (char& c : bytes)
        c = char((unsigned char)c - 1);  // 0 wraps to 255
    return FromCp1250(bytes);
}

QLineEdit* PasswordEdit(QWidget* parent, const char* name)
{
    auto* e = widgets::Named(new QLineEdit(parent), name);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QLineEdit* UserNameEdit(QWidget* parent, const char* name)
{
    auto* e = widgets::Named(new QLineEdit(parent), name);
    widgets::SetFieldLength(e, kLoginNameSize);
    return e;
}

QPushButton* PageButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = widgets::Button(parent, name, caption);
    b->setMinimumWidth(90);
    return b;
}

}  // namespace

QString TfrmSetup::SecurNameOf(int level)
{
    switch (level) {
    case 1: return QStringLiteral("Teljes");
    case 2: return QStringLiteral("Adminisztrációs");
    case 3: return QStringLiteral("Felhasználói");
    case 5: return QStringLiteral("Superuser");
    default: return QString();
    }
}

// Static wrappers over the library's functions of the same name, so that screens can reach them
// through the dialog class without an instance.
bool TfrmSetup::VerifyPassword(const QString& stored, const QString& typed)
{
    return gabrolix::VerifyPassword(stored, typed);
}

QString TfrmSetup::HashPassword(const QString& password)
{
    return gabrolix::HashPassword(password);
}

// ---------------------------------------------------------------- login

int TfrmSetup::CheckLogin()
{
    // Returns 0 through 3 as the header lists; the context is written only on the success path, so
    // a failed or cancelled login leaves LoginUser and SecurLevel as they were.
    QString name, password;
    {
        TfrmPassword dialog(this);
        // The global frmPassword points at the dialog only while it lives; the Clear guard resets
        // it when the block ends, including by an exception, so no caller sees a dangling pointer.
        frmPassword = &dialog;
        struct Clear {
            ~Clear() { frmPassword = nullptr; }
        } clear;
        dialog.ShowPass(name, password);
    }
    // The cancel name is checked before any table access, so a typed "exit" is never looked up as
    // a user.
    if (name == kExit)
        return 3;

    db::Table login(Db(), kLogin);
    login.Open();
    if (!login.Locate(fLoginName, name))
        return 1;
    const QString stored = login.FieldByName(fPassword).AsString();
    // A failed verify returns before the context is touched, so an existing name with a wrong
    // password leaves no trace of the attempted user.
    if (!VerifyPassword(stored, password))
        return 2;

    m_ctx.LoginUser = name;
    // The stored level goes through EffectiveLevel, so an unexpected value in the table gives
    // level 3 rather than more rights.
    m_ctx.SecurLevel = EffectiveLevel(login.FieldByName(fSecurLevel).AsInteger());
    m_ctx.SecurName = SecurNameOf(m_ctx.SecurLevel);
    // A row still in the old form is rewritten right after a successful check, hashed from the
    // password just typed. Each user is therefore upgraded on their first good login even if
    // MigrateOldPasswords missed them.
    if (!IsNewPasswordForm(stored)) {
        login.Edit();
        login.FieldByName(fPassword).SetString(HashPassword(password));
        login.Post();
    }
    return 0;
}

void TfrmSetup::MigrateOldPasswords()
{
    // The rows are gathered first and the table is closed when the block ends; only then does the
    // slow hashing run. This keeps the table from being held open during the hashing.
    std::vector<std::pair<QString, QString>> old;  // name, stored value
    {
        db::Table login(Db(), kLogin);
        login.Open();
        for (login.First(); !login.Eof(); login.Next()) {
            const QString stored = login.FieldByName(fPassword).AsString();
            if (!IsNewPasswordForm(stored))
                old.emplace_back(login.FieldByName(fLoginName).AsString(), stored);
        }
    }
    // Hashing is slow on purpose: no transaction is held meanwhile, and a row that
    // another PC changed in between is left as that PC wrote it.
    for (const auto& [name, stored] : old) {
        const QString hashed = HashPassword(DecodeOldForm(stored));
        // The WHERE clause matches the value read earlier. The NULL branch covers a column that
        // AsString read as empty, so such a row is still updated when nobody has changed it
        // meanwhile.
        Db().exec(QStringLiteral("UPDATE \"login.DB\" SET Password = :new WHERE LoginName = :name "
                                 "AND (Password = :old OR (Password IS NULL AND :old = ''))"),
                  {{QStringLiteral(":new"), hashed}, {QStringLiteral(":name"), name}, {QStringLiteral(":old"), stored}});
    }
}

// ---------------------------------------------------------------- users page

void TfrmSetup::buildUsersPage(QWidget* page)
{
    auto* grpModify = widgets::Named(new QGroupBox(QStringLiteral("Meglévő jelszó módosítása"), page), "grpModosit");
    edtUserName = UserNameEdit(grpModify, "edtUserName");
    edtOldPass = PasswordEdit(grpModify, "edtOldPass");
    edtNewPass = PasswordEdit(grpModify, "edtNewPass");
    edtNewPass2 = PasswordEdit(grpModify, "edtNewPass2");
    lblSecur = widgets::Named(new QLabel(QStringLiteral("Biztonsági szint:"), grpModify), "lblSecur");
    btnModosit = PageButton(grpModify, "btnModosit", QStringLiteral("&Módosít"));
    btnTorol = PageButton(grpModify, "btnTorol", QStringLiteral("&Töröl"));
    auto* modifyBox = new QVBoxLayout(grpModify);
    modifyBox->addLayout(widgets::FormRows({{QStringLiteral("Felhasználónév:"), edtUserName},
                                            {QStringLiteral("Régi jelszó:"), edtOldPass},
                                            {QStringLiteral("Új jelszó:"), edtNewPass},
                                            {QStringLiteral("Új jelszó újra:"), edtNewPass2}}));
    modifyBox->addWidget(lblSecur);
    modifyBox->addStretch(1);
    modifyBox->addLayout(widgets::ButtonRow({}, {btnModosit, btnTorol}));

    auto* grpNew = widgets::Named(new QGroupBox(QStringLiteral("Új felhasználó létrehozása"), page), "grpLetrehoz");
    edtNewUserName = UserNameEdit(grpNew, "edtNewUserName");
    edtNewPas1 = PasswordEdit(grpNew, "edtNewPas1");
    edtNewPas2 = PasswordEdit(grpNew, "edtNewPas2");
    auto* grpLevel = widgets::Named(new QGroupBox(QStringLiteral("Biztonsági szint:"), grpNew), "grpSzint");
    rbRoot = widgets::Named(new QRadioButton(QStringLiteral("Teljes hozzáférési szint"), grpLevel), "rbRoot");
    rbAdmin = widgets::Named(new QRadioButton(QStringLiteral("Adminisztrációs hozzáférés"), grpLevel), "rbAdmin");
    rbUser = widgets::Named(new QRadioButton(QStringLiteral("Felhasználói szint"), grpLevel), "rbUser");
    // The least-rights level is preselected, so a new user gets level 3 unless a stronger button
    // is chosen; this matches the fallback in btnLetrehozClick.
    rbUser->setChecked(true);
    auto* levelBox = new QVBoxLayout(grpLevel);
    for (QRadioButton* b : {rbRoot, rbAdmin, rbUser})
        levelBox->addWidget(b);
    btnLetrehoz = PageButton(grpNew, "btnLetrehoz", QStringLiteral("&Létrehoz"));
    auto* newBox = new QVBoxLayout(grpNew);
    newBox->addLayout(widgets::FormRows({{QStringLiteral("Felhasználónév:"), edtNewUserName},
                                         {QStringLiteral("Jelszó:"), edtNewPas1},
                                         {QStringLiteral("Jelszó újra:"), edtNewPas2}}));
    newBox->addWidget(grpLevel);
    newBox->addStretch(1);
    newBox->addLayout(widgets::ButtonRow({}, {btnLetrehoz}));

    QPushButton* ok = PageButton(page, "btnSBezar", QStringLiteral("&OK"));
    QPushButton* help = PageButton(page, "btnSugo", QStringLiteral("&Súgó"));
    widgets::ConnectHelpButton(help, QStringLiteral("setup.htm"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(grpModify, 1);
    groups->addWidget(grpNew, 1);
    auto* v = new QVBoxLayout(page);
    v->addLayout(groups, 1);
    v->addLayout(widgets::ButtonRow({}, {ok, help}));

    // Every keystroke in the name field opens login.DB and looks the name up again to refresh the
    // level label; Guarded wraps that work.
    connect(edtUserName, &QLineEdit::textChanged, this, [this] { widgets::Guarded(this, [this] { edtUserNameChange(); }); });
    connect(btnModosit, &QPushButton::clicked, this, [this] { btnModositClick(); });
    connect(btnTorol, &QPushButton::clicked, this, [this] { btnTorolClick(); });
    connect(btnLetrehoz, &QPushButton::clicked, this, [this] { btnLetrehozClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });

    // The entry-order chains end on the group's action button. Each radio button gets its own
    // chain to btnLetrehoz, so entry from any selected level goes to the create button.
    widgets::SetEntryOrder({edtUserName, edtOldPass, edtNewPass, edtNewPass2, btnModosit});
    widgets::SetEntryOrder({edtNewUserName, edtNewPas1, edtNewPas2, rbUser, btnLetrehoz});
    widgets::SetEntryOrder({rbRoot, btnLetrehoz});
    widgets::SetEntryOrder({rbAdmin, btnLetrehoz});
}

void TfrmSetup::TabSheet5Show()
{
    // The page always opens on the logged-in user. Only a user who may create users can type
    // another name or use the new-user group.
    edtUserName->setText(m_ctx.LoginUser);
    lblSecur->setText(PageLabel(EffectiveLevel(m_ctx.SecurLevel)));
    const bool manager = mayCreateUsers();
    edtUserName->setEnabled(manager);
    // The group is found by the objectName set in buildUsersPage. If that name changes, findChild
    // returns null and the group stays enabled for everyone.
    if (auto* grpNew = findChild<QGroupBox*>(QStringLiteral("grpLetrehoz")))
        grpNew->setEnabled(manager);
    if (manager)
        edtUserName->setFocus();
}

void TfrmSetup::edtUserNameChange()
{
    db::Table login(Db(), kLogin);
    login.Open();
    if (login.Locate(fLoginName, edtUserName->text()))
        lblSecur->setText(PageLabel(EffectiveLevel(login.FieldByName(fSecurLevel).AsInteger())));
    else
        lblSecur->setText(QStringLiteral("Hozzáférés: Felhasználó nem létezik"));
}

bool TfrmSetup::mayCreateUsers() const
{
    // Only levels 1 and 5 manage users; level 2 cannot, despite its administrative name.
    return m_ctx.SecurLevel == 1 || m_ctx.SecurLevel == 5;
}

bool TfrmSetup::mayChangeUser(const QString& name) const
{
    // The empty check stops an empty typed name from counting as the user's own name when nobody
    // is logged in.
    return mayCreateUsers() || (!m_ctx.LoginUser.isEmpty() && name == m_ctx.LoginUser);
}

// The checks run in this order: rights, existence, superuser protection, then the old password. A
// refusal shows its message and returns false; a pass leaves the table open on the typed user's
// row.
bool TfrmSetup::checkUserAction(db::Table& login, const QString& name, const QString& superuserRefusal)
{
    // The disabled name field is no safeguard on its own.
    if (!mayChangeUser(name)) {
        message(QStringLiteral("Azonosítási hiba!"), 2, QStringLiteral("Csak a saját felhasználója adatait módosíthatja!"));
        return false;
    }
    login.Open();
    if (!login.Locate(fLoginName, name)) {
        message(QStringLiteral("Azonosítási hiba!"), 2, QStringLiteral("A módosítandó felhasználó nem létezik!"));
        return false;
    }
    // The raw stored value is compared here. A superuser row is refused even to a superuser, which
    // is why the caller supplies the refusal text.
    if (login.FieldByName(fSecurLevel).AsInteger() == 5) {
        message(QStringLiteral("Azonosítási hiba!"), 2, superuserRefusal);
        return false;
    }
    // A logged-in superuser skips the old-password check. A level-1 manager acting on another user
    // must still type that user's current password.
    if (m_ctx.SecurLevel != 5 && !VerifyPassword(login.FieldByName(fPassword).AsString(), edtOldPass->text())) {
        message(QStringLiteral("Jelszó hiba!"), 2, QStringLiteral("A megadott régi jelszó hibás!"));
        return false;
    }
    return true;
}

bool TfrmSetup::checkNewPassword(const QString& caption, const QLineEdit* first, const QLineEdit* again,
                                 const QString& mismatch)
{
    // Emptiness is checked first, so two empty fields get the empty-password message, not the
    // mismatch.
    if (first->text().isEmpty()) {
        message(caption, 2, QStringLiteral("A jelszó nem lehet nulla hosszúságú!"));
        return false;
    }
    if (first->text() != again->text()) {
        message(caption, 2, mismatch);
        return false;
    }
    return true;
}

void TfrmSetup::onCheckedUser(const QString& superuserRefusal,
                              const std::function<void(db::Table& login, const QString& name)>& action)
{
    widgets::Guarded(this, [&] {
        // The field checks cover the whole modify group, the name edit's parent, before any table
        // access.
        if (!widgets::CheckFields(edtUserName->parentWidget()))
            return;
        const QString name = edtUserName->text();
        // The table is created unopened; checkUserAction opens it and positions it, so action
        // receives it on the user's row.
        db::Table login(Db(), kLogin);
        if (checkUserAction(login, name, superuserRefusal))
            action(login, name);
    });
}

void TfrmSetup::btnModositClick()
{
    // The name is not needed here because the table already sits on the user's row.
    onCheckedUser(QStringLiteral("A Superuser adatai nem módosíthatóak!"), [this](db::Table& login, const QString&) {
        if (!checkNewPassword(QStringLiteral("Jelszó hiba!"), edtNewPass, edtNewPass2,
                              QStringLiteral("A megadott új jelszavak nem egyeznek!")))
            return;
        login.Edit();
        // Only the password field changes; the name and level are kept.
        login.FieldByName(fPassword).SetString(HashPassword(edtNewPass->text()));
        login.Post();
        login.Close();
        message(QStringLiteral("Információ"), 3,
                QStringLiteral("A jelszót megváltoztattam.\rKérem jegyezze meg jól, mert elvesztése\resetén nincs mód "
                               "a visszanyerésére!"));
    });
}

void TfrmSetup::btnTorolClick()
{
    onCheckedUser(QStringLiteral("A Superuser nem törölhető!"), [this](db::Table& login, const QString& name) {
        // Without frmDialog the answer is 0, so nothing is deleted when no dialog can ask.
        const int answer = frmDialog ? frmDialog->ShowMessage(
                               QStringLiteral("Megerősítés"), 1,
                               QStringLiteral("Valóban törli a ") + name + QStringLiteral(" felhasználót?") + u'\r'
                                   + QStringLiteral("Ha a saját azonosítóját törli kizárja a rendszer!"),
                               QStringLiteral("Igen"), QStringLiteral("Nem"))
                                     : 0;
        // Only an answer of 6 from ShowMessage continues to the delete.
        if (answer != 6)
            return;
        login.Delete();
        login.Close();
        // After deleting their own row, the user is told, the dialog is rejected, and only then is
        // OnForcedExit called. The main window ends the program while the dialog is already
        // closed.
        if (name == m_ctx.LoginUser) {
            message(QStringLiteral("Információ"), 3, QStringLiteral("Kizárta a rendszer. Indítsa újra a programot!"));
            edtUserName->clear();
            reject();
            if (OnForcedExit)
                OnForcedExit();
            return;
        }
        edtUserName->clear();
    });
}

void TfrmSetup::btnLetrehozClick()
{
    widgets::Guarded(this, [this] {
        // Rights are checked again here because the disabled group alone does not stop the click
        // handler.
        if (!mayCreateUsers()) {
            message(QStringLiteral("Hiba!"), 2, QStringLiteral("Új felhasználót csak teljes jogú felhasználó hozhat létre!"));
            return;
        }
        if (!widgets::CheckFields(edtNewUserName->parentWidget()))
            return;
        const QString name = edtNewUserName->text();
        db::Table login(Db(), kLogin);
        login.Open();
        // "exit" is the login dialog's cancel: such a user could never log in.
        if (name.isEmpty() || name == kExit || login.Locate(fLoginName, name)) {
            message(QStringLiteral("Hiba!"), 2, QStringLiteral("A felhasználó már létezik, vagy nem adott meg semmit!"));
            return;
        }
        // The password checks come after the name checks, so a taken or empty name is reported
        // first.
        if (!checkNewPassword(QStringLiteral("Hiba!"), edtNewPas1, edtNewPas2, QStringLiteral("A jelszavak nem egyeznek!")))
            return;
        login.Insert();
        login.FieldByName(fPassword).SetString(HashPassword(edtNewPas1->text()));
        login.FieldByName(fLoginName).SetString(name);
        // The radio buttons map to 1, 2 or 3. Level 5 is never created through this page.
        login.FieldByName(fSecurLevel).SetInteger(rbRoot->isChecked() ? 1 : rbAdmin->isChecked() ? 2 : 3);
        login.Post();
        login.Close();
        message(QStringLiteral("Információ"), 3, QStringLiteral("Az új belépés létrehozva."));
    });
}

}  // namespace gabrolix::shell
