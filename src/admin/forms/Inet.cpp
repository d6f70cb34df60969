#include "admin/forms/Inet.h"

#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>

namespace gabrolix::adminforms {

using shell::frmDialog;

std::function<bool(const QUrl&)> TfrmInet::OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

namespace {
const QString kOk = QStringLiteral("OK");

void Show(const admin::Notice& n)
{
    frmDialog->ShowMessage(n.caption, n.kind, n.text, kOk);
}

}  // namespace

admin::InetSettings InetSettingsOf(const shell::WorkContext& ctx)
{
    admin::InetSettings s;
    s.baseUrl = ctx.GetBaseUrl();
    s.mailId = ctx.GetMailId();
    s.mailFrom = ctx.GetMailFrom();
    s.allowHttp = ctx.GetAllowHttp();
    return s;
}

TfrmInet::TfrmInet(shell::WorkContext& ctx, shell::TFormMain* main, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_ctx(ctx), m_main(main)
{
    setObjectName(QStringLiteral("frmInet"));
    setWindowTitle(QStringLiteral("Internet kapcsolat"));
    setFixedSize(216, 56);
    auto* layout = new QVBoxLayout(this);
    Label1 = widgets::Named(new QLabel(QStringLiteral("Adatok letöltése..."), this), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = widgets::Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    widgets::ApplyFormConventions(this);
}

admin::InetClient TfrmInet::client()
{
    admin::InetClient c(InetSettingsOf(m_ctx));
    c.onProgress = [this](qint64 done, qint64 total) { IdHTTP1Work(done, total); };
    return c;
}

void TfrmInet::IdHTTP1Work(qint64 done, qint64 total)
{
    if (total > 0 && ProgressBar1->maximum() != total)
        ProgressBar1->setRange(0, int(qMin<qint64>(total, INT_MAX)));
    ProgressBar1->setValue(int(qMin<qint64>(done, ProgressBar1->maximum())));
}

void TfrmInet::CheckUpdate(bool verbose)
{
    admin::InetClient c = client();
    const admin::UpdateCheck check = admin::FetchUpdate(c, m_ctx.ProgVer);
    if (check.kind == admin::UpdateCheck::Newer) {
        const admin::Notice q = admin::UpdateQuestion(check);
        if (frmDialog->ShowMessage(q.caption, q.kind, q.text, QStringLiteral("Igen"), QStringLiteral("Nem")) == 6)
            OpenUpgradePage();
        return;
    }
    if (const auto notice = admin::UpdateNotice(check, verbose))
        Show(*notice);
}

void TfrmInet::OpenUpgradePage()
{
    const QString url = client().Url(QString::fromLatin1(admin::kUpgradePagePath));
    // Ending the program is only right once the page is open: otherwise it keeps running.
    if (!OpenUrl || !OpenUrl(QUrl(url))) {
        frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2,
                               QStringLiteral("A frissítés oldala nem nyitható meg a böngészőben:\r") + url, kOk);
        return;
    }
    if (m_main)
        m_main->ForceClose();
}

void TfrmInet::SendMail(const QString& mailText, const QString& attachmentFile, const QString& recipients)
{
    admin::InetClient c = client();
    const bool attach = !attachmentFile.isEmpty() && QFile::exists(attachmentFile);
    QString refusal;
    admin::MailForm form;
    {
        shell::ProgressMessage progress(QStringLiteral("E-mail kódolása küldéshez..."));
        refusal = admin::CheckMailSettings(c, attach);
        if (refusal.isEmpty())
            form = admin::BuildMailForm(c.settings(), mailText, attach ? attachmentFile : QString(), m_ctx.AktivRaktar,
                                        recipients, widgets::LetEventsRun);
    }
    if (!refusal.isEmpty()) {
        frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2, QStringLiteral("Az üzenet nem küldhető el: ") + refusal, kOk);
        return;
    }
    if (form.tooLarge) {
        frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2,
                               QStringLiteral("Az üzenet elküldése nem sikerült!\rA csatolt adatbázis fájl túl nagy!"), kOk);
        return;
    }
    admin::Notice result;
    {
        shell::ProgressMessage progress(QStringLiteral(
            "E-mail küldése...\rEz több percet is igénybevehet internetkapcsolatának sebességétől függően!"));
        Busy = true;
        const auto notBusy = qScopeGuard([this] { Busy = false; });
        result = admin::PostMail(c, form.body);
    }
    Show(result);
}

void TfrmInet::closeEvent(QCloseEvent* event)
{
    if (Busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfrmInet::changeEvent(QEvent* event)
{
    // While shown it keeps the focus, as a transfer window should.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        activateWindow();
    QDialog::changeEvent(event);
}

}  // namespace gabrolix::adminforms
