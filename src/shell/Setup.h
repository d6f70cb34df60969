#pragma once
// The settings dialog over gabrolix.ini and the holder of the working context
// that every screen reads for the whole run.

#include "base/IniFile.h"

#include <QDate>
#include <QDialog>
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace gabrolix::db {
class Database;
class Table;
}

namespace gabrolix::shell {

class TfrmSetup : public QDialog {
public:
    explicit TfrmSetup(QWidget* parent = nullptr);
    ~TfrmSetup() override;

    // ---- working context (public, read directly by every screen)
    QString ProgramPath;
    std::unique_ptr<gabrolix::IniFile> IniFile;
    QString CegNev, CegIrsz, CegVaros, CegCim;
    QString BDEalias = QStringLiteral("GabrolixDemo");
    int RaktarDirCount = 20;
    int IsPrinter = 0;
    QString LoginUser;
    int SecurLevel = 0;
    QString SecurName;
    int MaxRaktar = 0;
    int AktivRaktar = 0;
    QString AktivRaktarNev;
    QString DbPath;
    QString MunkaEv;
    QString LezartHo;
    QDate LezartHoDat;
    QString ProgVer = QStringLiteral("0.0.0.0");
    QString DbMinVer;
    QIcon Icon;

    // Start-up step 2: ProgramPath := dir, opens gabrolix.ini there, reads the identity.
    void OpenIniFile(const QString& programPath);
    // The database of the alias; opened at the first use (login). Throws db::DbError.
    db::Database& Db();
    // For tests and restores: forget the open database.
    void CloseDb();

    // ---- accessors (read the INI file at the moment of the call)
    bool GetDisplayModify() const;
    bool GetDisplayNew() const;
    bool GetFormatFloppy() const;
    bool GetDisplayTetelWarning() const;
    bool GetDisplay3D() const;
    bool GetEnableFooter() const;
    bool GetDisaLock() const;
    bool GetAutoLeltar() const;
    bool GetShowAFA() const;
    bool GetVerChk() const;
    bool GetTapValt() const;
    bool GetKiadAr() const;
    QString GetDefaultFokszam() const;
    QString GetDefaultPartner() const;
    QString GetDefaultMertegys() const;
    QString GetDefaultCsoport() const;
    QString GetDefaultAfa() const;
    QString GetDefaultVeszteseg() const;
    QString GetLogoPath() const;
    QString GetFooter11() const;
    QString GetFooter12() const;
    QString GetFooter21() const;
    QString GetFooter22() const;
    QString GetFooter31() const;
    QString GetFooter32() const;
    QString GetFooter41() const;
    QString GetFooter42() const;
    QString GetFooterWeekly() const;
    QString GetJegyzPath() const;
    QString GetMailaddr() const;
    QString GetCegAzon() const;
    QString GetBRendAz() const;
    QString GetEgys() const;
    QString GetAdosz() const;
    QString GetKoteg() const;
    int GetReceptFo() const;  // whole persons; 100 for a stored value below 1
    void SetTapValt(bool value);  // writes and flushes
    void SetCegAzon(const QString& v);  // the five ZAQ setters do not flush
    void SetBRendAz(const QString& v);
    void SetEgys(const QString& v);
    void SetAdosz(const QString& v);
    void SetKoteg(const QString& v);

    // ---- login and users
    // 0 logged in, 1 user not found, 2 wrong password, 3 cancelled.
    int CheckLogin();
    static bool VerifyPassword(const QString& stored, const QString& typed);
    static QString HashPassword(const QString& password);
    // Rewrites every old-form password of login.DB in the new form (start-up, before the login).
    void MigrateOldPasswords();
    static QString SecurNameOf(int level);  // "" for an unknown level

    // ---- start-up
    void SelectRaktar();
    void RefreshMunkaEv();

    // ---- engine configuration
    QString GetAliasPath(const QString& aliasName) const;
    QString GetBdeConfig(const QString& pathEntry) const;
    void SetBdeConfig(const QString& pathEntry, const QString& value) const;

    // Shows the dialog modally on page `page` (0..5), as the settings menu items do.
    int ShowPage(int page);

    QTabWidget* pgcSetup = nullptr;

    // Called after the own user was deleted: the main window ends the program
    // without its exit question.
    std::function<void()> OnForcedExit;

private:
    void buildPages();
    void buildUsersPage(QWidget* page);  // page 4, in SetupUsers.cpp
    void TabSheet1Show();
    void TabSheet2Show();
    void TabSheet3Show();
    void TabSheet4Show();
    void TabSheet5Show();  // page 4: users
    void TabSheet6Show();
    void btnBezar1Click();
    void btnBezar2Click();
    void btnBezar3Click();
    void btnBezar4Click();
    void btnBezar6Click();
    void edtUserNameChange();
    // The checks the change and the delete share; the table is left on the user's row.
    bool checkUserAction(db::Table& login, const QString& name, const QString& superuserRefusal);
    void btnModositClick();
    void btnTorolClick();
    void btnLetrehozClick();
    void onPageShown(int index);
    void flush();
    void btnMegse1Click();
    void SpeedButton1Click();  // logo picker
    void SpeedButton2Click();  // protocol text picker
    void showLogoPreview(const QString& fileName);
    // Rights of the logged-in user over a row of login.DB, checked again on every action.
    bool mayChangeUser(const QString& name) const;
    bool mayCreateUsers() const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    void message(const QString& caption, int kind, const QString& text) const;

    bool m_iniOpened = false;
    std::unique_ptr<db::Database> m_db;

public:
    // Page controls, by their names (tests and help find them by objectName too).
    QLineEdit *edtPartnerAl = nullptr, *edtFokszamAl = nullptr, *edtMertegysAl = nullptr, *edtCsoportAl = nullptr,
              *edtAfaAl = nullptr, *edtVesztesegAl = nullptr;
    QLineEdit *edtLogoPath = nullptr, *edtLab11 = nullptr, *edtLab12 = nullptr, *edtLab21 = nullptr, *edtLab22 = nullptr,
              *edtLab31 = nullptr, *edtLab32 = nullptr, *edtLab41 = nullptr, *edtLab42 = nullptr, *edtHetiLab = nullptr;
    QCheckBox* chkLablec = nullptr;
    QLabel* imgLogoPreview = nullptr;
    QSpinBox* fleRecept = nullptr;
    QCheckBox* chkKiadAr = nullptr;
    QCheckBox *chkModify = nullptr, *chkNew = nullptr, *chkFormat = nullptr, *chkTetelMenny = nullptr, *chk3D = nullptr;
    QLineEdit *edtJegyzPath = nullptr, *edtMailaddr = nullptr, *edtNetdir = nullptr;
    QCheckBox *chkDisaLock = nullptr, *chkAutoLeltar = nullptr, *chkShowAFA = nullptr, *chkVerChk = nullptr;
    // page 4
    QLineEdit *edtUserName = nullptr, *edtOldPass = nullptr, *edtNewPass = nullptr, *edtNewPass2 = nullptr;
    QLabel* lblSecur = nullptr;
    QPushButton *btnModosit = nullptr, *btnTorol = nullptr, *btnLetrehoz = nullptr;
    QLineEdit *edtNewUserName = nullptr, *edtNewPas1 = nullptr, *edtNewPas2 = nullptr;
    QRadioButton *rbRoot = nullptr, *rbAdmin = nullptr, *rbUser = nullptr;
};

extern TfrmSetup* frmSetup;

}  // namespace gabrolix::shell
