#pragma once
// The HTTP window: the update check and the error-report mail run on it. It is
// not shown; its progress bar follows the transfer, and while the mail posts it
// refuses to close.

#include "admin/Inet.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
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
    // How the upgrade page is opened: the desktop's browser (tests record the address).
    static std::function<bool(const QUrl&)> OpenUrl;

    // Asks the service for a newer version; silent mode shows only the question of an update.
    void CheckUpdate(bool verbose);
    // Opens the upgrade page in the browser and ends the program without the exit question.
    void OpenUpgradePage();
    // Posts the log as mail; the attachment goes only when the file exists.
    void SendMail(const QString& mailText, const QString& attachmentFile, const QString& recipients);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void IdHTTP1Work(qint64 done, qint64 total);
    admin::InetClient client();

    shell::WorkContext& m_ctx;
    shell::TFormMain* m_main;
};

}  // namespace gabrolix::adminforms
