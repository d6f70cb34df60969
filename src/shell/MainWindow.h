#pragma once
// The main window: status bar, logo, the complete main menu with its rights,
// the one-shot start-up sequence and the exit question.

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace gabrolix::shell {

class WorkContext;

class TFormMain : public QMainWindow {
public:
    explicit TFormMain(WorkContext& ctx, QWidget* parent = nullptr);

    WorkContext& Context() const { return m_ctx; }

    // While true, closing the window asks first; cleared before every forced end.
    bool AskExit = true;

    void SetStatusText(const QString& text);   // panel 4: text + seven blanks
    void SetStatusMark(const QString& text);   // panel 3
    void ApplyRights();
    // Ends the program without the exit question.
    void ForceClose();

    // The menu handler pattern: status text, the screen, "Főmenü" (left as it is on an exception).
    void OpenMenuForm(const QString& status, const std::function<void()>& show);

    // The screens behind the menu items, by handler name. An item without one is disabled.
    // A screen gets the main window as its owner and the working context.
    using Screen = std::function<void(TFormMain* owner, WorkContext& ctx)>;
    static void RegisterScreen(const QString& handler, Screen screen);
    static bool HasScreen(const QString& handler);

    // Start-up steps served by other subsystems; skipped while not set.
    // Before the database is first opened: a restore cut off on any workstation
    // is finished or undone, and what a kill of this user's left beside the
    // database is cleared; false when the database must not be opened now.
    static std::function<bool(WorkContext& ctx)> FinishRestore;               // after step 2
    static std::function<void(WorkContext& ctx)> UpdateCegPartner;            // step 10
    // Step 12: the store rooms' database version warning, empty when all are current.
    static std::function<QString(const WorkContext& ctx)> CheckDbVersion;
    static std::function<void(WorkContext& ctx, bool verbose)> CheckUpdate;  // step 14
    // The year closing of the work-year screen: true when it refused (December not closed).
    static std::function<bool(WorkContext& ctx)> EvZaras;
    // The work year of the active store room for TfrmSetup::RefreshMunkaEv; the
    // work-year screen opens a new year first when none is active.
    struct MunkaEvState {
        QString munkaEv, lezartHo;
        QDate lezartHoDat;
    };
    static std::function<MunkaEvState(QWidget* owner, WorkContext& ctx)> GetMunkaEv;
    // The inventory-difference screen in its stored-against-real stock mode
    // (PrepareKeszletCheck), offered after a repair; while not set, the repair
    // reports the ledger's own check.
    static std::function<void(QWidget* owner, WorkContext& ctx)> KeszletCheck;

    // The start-up sequence (the 500 ms timer runs it once); public for tests.
    void tmrInitTimer();

    QAction* action(const QString& handler) const;  // by the handler's name
    QMenu* topMenu(int position) const;
    const QString& versionText() const { return m_version; }
    QString statusText(int panel) const;

    QTimer* tmrInit = nullptr;
    QTimer* tmrDB = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenu();
    void placeLogo();
    void onAction(const QString& handler, const QString& status);
    void openSetupPage(const QString& status, int page);
    void Aktvvlekrse1Click();
    void Munkavlezrsa1Click();
    bool startupStep(int step, const std::function<void()>& body);

    std::vector<QMenu*> m_top;  // by position; nullptr for the spacer and "Kilépés!"
    std::vector<QAction*> m_topActions;
    QHash<QString, QAction*> m_actions;
    QLabel* m_panels[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    QLabel* imgLogo = nullptr;
    QLabel* lblLogo = nullptr;
    QString m_version = QStringLiteral("0.0.0.0");
    bool m_started = false;
    WorkContext& m_ctx;
};

extern TFormMain* FormMain;

// The handler names of the items that open the settings dialog, by page.
int SetupPageOf(const QString& handler);

}  // namespace gabrolix::shell
