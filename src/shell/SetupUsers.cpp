// The users table: login, the stored form of passwords, and the users page of
// the settings dialog.
#include "base/CodePage.h"
#include "base/Password.h"
#include "db/DataSet.h"
#include "shell/Dialog.h"
#include "shell/Password.h"
#include "shell/Setup.h"
#include "widgets/FormConventions.h"

#include <QFormLayout>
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
constexpr int kLoginNameSize = 20;

// The system writes only 1, 2, 3 and 5; any other stored level gets the least rights.
int EffectiveLevel(qint64 stored)
{
    return stored == 1 || stored == 2 || stored == 3 || stored == 5 ? int(stored) : 3;
}

QString PageLabel(int level)
{
    return QStringLiteral("Hozzáférés: %1 (%2)").arg(TfrmSetup::SecurNameOf(level)).arg(level);
}

// The password in clear from its old stored form: every code one lower within a byte.
QString DecodeOldForm(const QString& stored)
{
    QByteArray bytes = ToCp1250(stored);
    for (char& c : bytes)
        c = char((unsigned char)c - 1);  // 0 wraps to 255
    return FromCp1250(bytes);
}

QLineEdit* PasswordEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* PageButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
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
    QString name, password;
    {
        TfrmPassword dialog(this);
        frmPassword = &dialog;
        struct Clear {
            ~Clear() { frmPassword = nullptr; }
        } clear;
        dialog.ShowPass(name, password);
    }
    if (name == kExit)
        return 3;

    db::Table login(Db(), kLogin);
    login.Open();
    if (!login.Locate(fLoginName, name))
        return 1;
    const QString stored = login.FieldByName(fPassword).AsString();
    if (!VerifyPassword(stored, password))
        return 2;

    m_ctx.LoginUser = name;
    m_ctx.SecurLevel = EffectiveLevel(login.FieldByName(fSecurLevel).AsInteger());
    m_ctx.SecurName = SecurNameOf(m_ctx.SecurLevel);
    if (!IsNewPasswordForm(stored)) {
        login.Edit();
        login.FieldByName(fPassword).SetString(HashPassword(password));
        login.Post();
    }
    return 0;
}

void TfrmSetup::MigrateOldPasswords()
{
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
        Db().exec(QStringLiteral("UPDATE \"login.DB\" SET Password = :new WHERE LoginName = :name "
                                 "AND (Password = :old OR (Password IS NULL AND :old = ''))"),
                  {{QStringLiteral(":new"), hashed}, {QStringLiteral(":name"), name}, {QStringLiteral(":old"), stored}});
    }
}

// ---------------------------------------------------------------- users page

void TfrmSetup::buildUsersPage(QWidget* page)
{
    auto* grpModify = new QGroupBox(QStringLiteral("Meglévő jelszó módosítása"), page);
    grpModify->setObjectName(QStringLiteral("grpModosit"));
    edtUserName = new QLineEdit(grpModify);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtUserName->setMaxLength(kLoginNameSize);
    edtOldPass = PasswordEdit(grpModify, "edtOldPass");
    edtNewPass = PasswordEdit(grpModify, "edtNewPass");
    edtNewPass2 = PasswordEdit(grpModify, "edtNewPass2");
    lblSecur = new QLabel(QStringLiteral("Biztonsági szint:"), grpModify);
    lblSecur->setObjectName(QStringLiteral("lblSecur"));
    btnModosit = PageButton(grpModify, "btnModosit", QStringLiteral("&Módosít"));
    btnTorol = PageButton(grpModify, "btnTorol", QStringLiteral("&Töröl"));
    auto* modifyForm = new QFormLayout;
    modifyForm->addRow(QStringLiteral("Felhasználónév:"), edtUserName);
    modifyForm->addRow(QStringLiteral("Régi jelszó:"), edtOldPass);
    modifyForm->addRow(QStringLiteral("Új jelszó:"), edtNewPass);
    modifyForm->addRow(QStringLiteral("Új jelszó újra:"), edtNewPass2);
    auto* modifyButtons = new QHBoxLayout;
    modifyButtons->addStretch(1);
    modifyButtons->addWidget(btnModosit);
    modifyButtons->addWidget(btnTorol);
    auto* modifyBox = new QVBoxLayout(grpModify);
    modifyBox->addLayout(modifyForm);
    modifyBox->addWidget(lblSecur);
    modifyBox->addStretch(1);
    modifyBox->addLayout(modifyButtons);

    auto* grpNew = new QGroupBox(QStringLiteral("Új felhasználó létrehozása"), page);
    grpNew->setObjectName(QStringLiteral("grpLetrehoz"));
    edtNewUserName = new QLineEdit(grpNew);
    edtNewUserName->setObjectName(QStringLiteral("edtNewUserName"));
    edtNewUserName->setMaxLength(kLoginNameSize);
    edtNewPas1 = PasswordEdit(grpNew, "edtNewPas1");
    edtNewPas2 = PasswordEdit(grpNew, "edtNewPas2");
    auto* grpLevel = new QGroupBox(QStringLiteral("Biztonsági szint:"), grpNew);
    grpLevel->setObjectName(QStringLiteral("grpSzint"));
    rbRoot = new QRadioButton(QStringLiteral("Teljes hozzáférési szint"), grpLevel);
    rbRoot->setObjectName(QStringLiteral("rbRoot"));
    rbAdmin = new QRadioButton(QStringLiteral("Adminisztrációs hozzáférés"), grpLevel);
    rbAdmin->setObjectName(QStringLiteral("rbAdmin"));
    rbUser = new QRadioButton(QStringLiteral("Felhasználói szint"), grpLevel);
    rbUser->setObjectName(QStringLiteral("rbUser"));
    rbUser->setChecked(true);
    auto* levelBox = new QVBoxLayout(grpLevel);
    levelBox->addWidget(rbRoot);
    levelBox->addWidget(rbAdmin);
    levelBox->addWidget(rbUser);
    btnLetrehoz = PageButton(grpNew, "btnLetrehoz", QStringLiteral("&Létrehoz"));
    auto* newForm = new QFormLayout;
    newForm->addRow(QStringLiteral("Felhasználónév:"), edtNewUserName);
    newForm->addRow(QStringLiteral("Jelszó:"), edtNewPas1);
    newForm->addRow(QStringLiteral("Jelszó újra:"), edtNewPas2);
    auto* newButtons = new QHBoxLayout;
    newButtons->addStretch(1);
    newButtons->addWidget(btnLetrehoz);
    auto* newBox = new QVBoxLayout(grpNew);
    newBox->addLayout(newForm);
    newBox->addWidget(grpLevel);
    newBox->addStretch(1);
    newBox->addLayout(newButtons);

    QPushButton* ok = PageButton(page, "btnSBezar", QStringLiteral("&OK"));
    QPushButton* help = PageButton(page, "btnSugo", QStringLiteral("&Súgó"));
    widgets::ConnectHelpButton(help, QStringLiteral("setup.htm"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(grpModify, 1);
    groups->addWidget(grpNew, 1);
    auto* pageButtons = new QHBoxLayout;
    pageButtons->addStretch(1);
    pageButtons->addWidget(ok);
    pageButtons->addWidget(help);
    auto* v = new QVBoxLayout(page);
    v->addLayout(groups, 1);
    v->addLayout(pageButtons);

    connect(edtUserName, &QLineEdit::textChanged, this, [this] { widgets::Guarded(this, [this] { edtUserNameChange(); }); });
    connect(btnModosit, &QPushButton::clicked, this, [this] { btnModositClick(); });
    connect(btnTorol, &QPushButton::clicked, this, [this] { btnTorolClick(); });
    connect(btnLetrehoz, &QPushButton::clicked, this, [this] { btnLetrehozClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });

    widgets::SetEntryOrder({edtUserName, edtOldPass, edtNewPass, edtNewPass2, btnModosit});
    widgets::SetEntryOrder({edtNewUserName, edtNewPas1, edtNewPas2, rbUser, btnLetrehoz});
    widgets::SetEntryOrder({rbRoot, btnLetrehoz});
    widgets::SetEntryOrder({rbAdmin, btnLetrehoz});
}

void TfrmSetup::TabSheet5Show()
{
    edtUserName->setText(m_ctx.LoginUser);
    lblSecur->setText(PageLabel(EffectiveLevel(m_ctx.SecurLevel)));
    const bool manager = mayCreateUsers();
    edtUserName->setEnabled(manager);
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
    return m_ctx.SecurLevel == 1 || m_ctx.SecurLevel == 5;
}

bool TfrmSetup::mayChangeUser(const QString& name) const
{
    return mayCreateUsers() || (!m_ctx.LoginUser.isEmpty() && name == m_ctx.LoginUser);
}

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
    if (login.FieldByName(fSecurLevel).AsInteger() == 5) {
        message(QStringLiteral("Azonosítási hiba!"), 2, superuserRefusal);
        return false;
    }
    if (m_ctx.SecurLevel != 5 && !VerifyPassword(login.FieldByName(fPassword).AsString(), edtOldPass->text())) {
        message(QStringLiteral("Jelszó hiba!"), 2, QStringLiteral("A megadott régi jelszó hibás!"));
        return false;
    }
    return true;
}

void TfrmSetup::btnModositClick()
{
    widgets::Guarded(this, [this] {
        const QString name = edtUserName->text();
        db::Table login(Db(), kLogin);
        if (!checkUserAction(login, name, QStringLiteral("A Superuser adatai nem módosíthatóak!")))
            return;
        if (edtNewPass->text().isEmpty()) {
            message(QStringLiteral("Jelszó hiba!"), 2, QStringLiteral("A jelszó nem lehet nulla hosszúságú!"));
            return;
        }
        if (edtNewPass->text() != edtNewPass2->text()) {
            message(QStringLiteral("Jelszó hiba!"), 2, QStringLiteral("A megadott új jelszavak nem egyeznek!"));
            return;
        }
        login.Edit();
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
    widgets::Guarded(this, [this] {
        const QString name = edtUserName->text();
        db::Table login(Db(), kLogin);
        if (!checkUserAction(login, name, QStringLiteral("A Superuser nem törölhető!")))
            return;
        const int answer = frmDialog ? frmDialog->ShowMessage(
                               QStringLiteral("Megerősítés"), 1,
                               QStringLiteral("Valóban törli a ") + name + QStringLiteral(" felhasználót?") + u'\r'
                                   + QStringLiteral("Ha a saját azonosítóját törli kizárja a rendszer!"),
                               QStringLiteral("Igen"), QStringLiteral("Nem"))
                                     : 0;
        if (answer != 6)
            return;
        login.Delete();
        login.Close();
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
        if (!mayCreateUsers()) {
            message(QStringLiteral("Hiba!"), 2, QStringLiteral("Új felhasználót csak teljes jogú felhasználó hozhat létre!"));
            return;
        }
        const QString name = edtNewUserName->text();
        db::Table login(Db(), kLogin);
        login.Open();
        // "exit" is the login dialog's cancel: such a user could never log in.
        if (name.isEmpty() || name == kExit || login.Locate(fLoginName, name)) {
            message(QStringLiteral("Hiba!"), 2, QStringLiteral("A felhasználó már létezik, vagy nem adott meg semmit!"));
            return;
        }
        if (edtNewPas1->text().isEmpty()) {
            message(QStringLiteral("Hiba!"), 2, QStringLiteral("A jelszó nem lehet nulla hosszúságú!"));
            return;
        }
        if (edtNewPas1->text() != edtNewPas2->text()) {
            message(QStringLiteral("Hiba!"), 2, QStringLiteral("A jelszavak nem egyeznek!"));
            return;
        }
        login.Insert();
        login.FieldByName(fPassword).SetString(HashPassword(edtNewPas1->text()));
        login.FieldByName(fLoginName).SetString(name);
        login.FieldByName(fSecurLevel).SetInteger(rbRoot->isChecked() ? 1 : rbAdmin->isChecked() ? 2 : 3);
        login.Post();
        login.Close();
        message(QStringLiteral("Információ"), 3, QStringLiteral("Az új belépés létrehozva."));
    });
}

}  // namespace gabrolix::shell
