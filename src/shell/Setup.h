#pragma once
// The settings dialog over gabrolix.ini: it edits the working context, and the
// start-up steps that ask the user (login, store room, work year) fill it.

#include "shell/core/WorkContext.h"

#include <QDate>
#include <QDialog>
#include <QIcon>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace gabrolix::db {
class Table;
}
namespace gabrolix::widgets {
class FlEdit;
}

namespace gabrolix::shell {

class TfrmSetup : public QDialog {
public:
    explicit TfrmSetup(WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmSetup() override;

    // The context this dialog edits and the start-up sequence fills.
    WorkContext& Context() const { return m_ctx; }
    QIcon Icon;  // the application icon every form takes

    // ---- the accessors of the context, under the names the screens know
    bool GetDisplayModify() const { return m_ctx.GetDisplayModify(); }
    bool GetDisplayNew() const { return m_ctx.GetDisplayNew(); }
    bool GetFormatFloppy() const { return m_ctx.GetFormatFloppy(); }
    bool GetDisplayTetelWarning() const { return m_ctx.GetDisplayTetelWarning(); }
    bool GetDisplay3D() const { return m_ctx.GetDisplay3D(); }
    bool GetEnableFooter() const { return m_ctx.GetEnableFooter(); }
    bool GetDisaLock() const { return m_ctx.GetDisaLock(); }
    bool GetAutoLeltar() const { return m_ctx.GetAutoLeltar(); }
    bool GetShowAFA() const { return m_ctx.GetShowAFA(); }
    bool GetVerChk() const { return m_ctx.GetVerChk(); }
    bool GetTapValt() const { return m_ctx.GetTapValt(); }
    bool GetKiadAr() const { return m_ctx.GetKiadAr(); }
    QString GetDefaultFokszam() const { return m_ctx.GetDefaultFokszam(); }
    QString GetDefaultPartner() const { return m_ctx.GetDefaultPartner(); }
    QString GetDefaultMertegys() const { return m_ctx.GetDefaultMertegys(); }
    QString GetDefaultCsoport() const { return m_ctx.GetDefaultCsoport(); }
    QString GetDefaultAfa() const { return m_ctx.GetDefaultAfa(); }
    QString GetDefaultVeszteseg() const { return m_ctx.GetDefaultVeszteseg(); }
    QString GetLogoPath() const { return m_ctx.GetLogoPath(); }
    QString GetFooter11() const { return m_ctx.GetFooter11(); }
    QString GetFooter12() const { return m_ctx.GetFooter12(); }
    QString GetFooter21() const { return m_ctx.GetFooter21(); }
    QString GetFooter22() const { return m_ctx.GetFooter22(); }
    QString GetFooter31() const { return m_ctx.GetFooter31(); }
    QString GetFooter32() const { return m_ctx.GetFooter32(); }
    QString GetFooter41() const { return m_ctx.GetFooter41(); }
    QString GetFooter42() const { return m_ctx.GetFooter42(); }
    QString GetFooterWeekly() const { return m_ctx.GetFooterWeekly(); }
    QString GetJegyzPath() const { return m_ctx.GetJegyzPath(); }
    QString GetMailaddr() const { return m_ctx.GetMailaddr(); }
    QString GetCegAzon() const { return m_ctx.GetCegAzon(); }
    QString GetBRendAz() const { return m_ctx.GetBRendAz(); }
    QString GetEgys() const { return m_ctx.GetEgys(); }
    QString GetAdosz() const { return m_ctx.GetAdosz(); }
    QString GetKoteg() const { return m_ctx.GetKoteg(); }
    int GetReceptFo() const { return m_ctx.GetReceptFo(); }
    void SetTapValt(bool value) { m_ctx.SetTapValt(value); }
    void SetCegAzon(const QString& v) { m_ctx.SetCegAzon(v); }
    void SetBRendAz(const QString& v) { m_ctx.SetBRendAz(v); }
    void SetEgys(const QString& v) { m_ctx.SetEgys(v); }
    void SetAdosz(const QString& v) { m_ctx.SetAdosz(v); }
    void SetKoteg(const QString& v) { m_ctx.SetKoteg(v); }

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
    QString GetAliasPath(const QString& aliasName) const { return m_ctx.GetAliasPath(aliasName); }
    QString GetBdeConfig(const QString& pathEntry) const { return m_ctx.GetBdeConfig(pathEntry); }
    void SetBdeConfig(const QString& pathEntry, const QString& value) const { m_ctx.SetBdeConfig(pathEntry, value); }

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
    // Guarded: the typed user's row checked as above, then `action` on it.
    void onCheckedUser(const QString& superuserRefusal,
                       const std::function<void(db::Table& login, const QString& name)>& action);
    // A new password is not empty and typed twice alike; else `caption` tells what is wrong.
    bool checkNewPassword(const QString& caption, const QLineEdit* first, const QLineEdit* again,
                          const QString& mismatch);
    void btnModositClick();
    void btnTorolClick();
    void btnLetrehozClick();
    void onPageShown(int index);
    // Each edit's text or check box's state under its key of `section`.
    void save(const QString& section, std::initializer_list<std::pair<const char*, QWidget*>> settings);
    void flush();
    void btnMegse1Click();
    void SpeedButton1Click();  // logo picker
    void SpeedButton2Click();  // protocol text picker
    void showLogoPreview(const QString& fileName);
    // Rights of the logged-in user over a row of login.DB, checked again on every action.
    bool mayChangeUser(const QString& name) const;
    bool mayCreateUsers() const;
    void message(const QString& caption, int kind, const QString& text) const;
    db::Database& Db() const { return m_ctx.Db(); }

    WorkContext& m_ctx;

public:
    // Page controls, by their names (tests and help find them by objectName too).
    QLineEdit *edtPartnerAl = nullptr, *edtFokszamAl = nullptr, *edtMertegysAl = nullptr, *edtCsoportAl = nullptr,
              *edtAfaAl = nullptr, *edtVesztesegAl = nullptr;
    QLineEdit *edtLogoPath = nullptr, *edtLab11 = nullptr, *edtLab12 = nullptr, *edtLab21 = nullptr, *edtLab22 = nullptr,
              *edtLab31 = nullptr, *edtLab32 = nullptr, *edtLab41 = nullptr, *edtLab42 = nullptr, *edtHetiLab = nullptr;
    QCheckBox* chkLablec = nullptr;
    QLabel* imgLogoPreview = nullptr;
    widgets::FlEdit* fleRecept = nullptr;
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

// Reads the work year and the last closed month of the active store room into
// the context (the work-year screen may ask for a new year first).
void RefreshMunkaEv(WorkContext& ctx, QWidget* owner);

}  // namespace gabrolix::shell
