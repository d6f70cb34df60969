#pragma once
// The HTTP window: the update check and the error-report mail run on it. It is
// not shown; its progress bar follows the transfer, and while the mail posts it
// refuses to close.

#include "admin/Inet.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QUrl;

namespace gabrolix::shell {
class TFormMain;
class WorkContext;
}  // namespace gabrolix::shell

namespace gabrolix::adminforms {

// The service settings of the installation, from the working context.
admin::InetSettings InetSettingsOf(const shell::WorkContext& ctx);

class TfrmInet : public QDialog {
public:
    // `main` is ended by OpenUpgradePage (the main window, or none in tests).
    TfrmInet(shell::WorkContext& ctx, shell::TFormMain* main, QWidget* parent = nullptr);

    bool Busy = false;
    // The service settings of the requests (from the working context; tests shorten the times).
    admin::InetSettings Settings;
    // How the upgrade page is opened: the desktop's browser (tests record the address).
    static std::function<bool(const QUrl&)> OpenUrl;

    // Asks the service for a newer version; silent mode shows only the question of an update.
    // The window waits shown, with its "Mégse", while the request runs.
    void CheckUpdate(bool verbose);
    // The silent check at start-up: returns at once and leaves the program in use; only an
    // update on offer asks its question. The window deletes itself when the check is over.
    static TfrmInet* CheckUpdateInBackground(shell::WorkContext& ctx, shell::TFormMain* main);
    // Ends the running request (the waiting box's "Mégse").
    void Cancel();
    // Opens the upgrade page in the browser and ends the program without the exit question.
    void OpenUpgradePage();
    // Posts the log as mail; the attachment goes only when the file exists.
    void SendMail(const QString& mailText, const QString& attachmentFile, const QString& recipients);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnMegse = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void IdHTTP1Work(qint64 done, qint64 total);
    // What the check's outcome shows: the update question, or (verbose) the notice.
    void Answer(const admin::UpdateCheck& check, bool verbose);
    admin::InetClient client();
    // Runs a request with the window shown as the waiting box (user input only there).
    template <class Fn>
    auto waiting(admin::InetClient& c, const QString& text, Fn&& fn);

    std::unique_ptr<admin::InetClient> m_background;
    admin::InetClient* m_running = nullptr;

    shell::WorkContext& m_ctx;
    shell::TFormMain* m_main;
};

}  // namespace gabrolix::adminforms
