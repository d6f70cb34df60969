/*
 * Implements the HTTP window that runs the update check and the report mail. Every request gets a
 * fresh admin::InetClient from client(), whose progress callback drives the bar. waiting shows the
 * window application-modal, records the client in m_running so Mégse, Escape and Cancel reach it,
 * and hides the window again on return. CheckUpdateInBackground instead keeps its client in
 * m_background and answers from an asynchronous callback. Busy is true only around the mail post,
 * and closeEvent then ignores closing.
 */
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
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>

namespace gabrolix::adminforms {

using shell::frmDialog;

// Being a static std::function it can be replaced; OpenUpgradePage treats an empty one as a
// failure.
std::function<bool(const QUrl&)> TfrmInet::OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

namespace {
const QString kOk = QStringLiteral("OK");

// A notice with a single OK button.
void Show(const admin::Notice& n)
{
    frmDialog->ShowMessage(n.caption, n.kind, n.text, kOk);
}

}  // namespace

// Reads the four settings through the context's getters at the time of the call.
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
    : QDialog(parent, Qt::Tool), Settings(InetSettingsOf(ctx)), m_ctx(ctx), m_main(main)
{
    setObjectName(QStringLiteral("frmInet"));
    setWindowTitle(QStringLiteral("Internet kapcsolat"));
    auto* layout = new QVBoxLayout(this);
    Label1 = widgets::Named(new QLabel(QStringLiteral("Adatok letöltése..."), this), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = widgets::Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumWidth(200);
    btnMegse = widgets::Named(new QPushButton(QStringLiteral("Mégse"), this), "btnMegse");
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(btnMegse, 0, Qt::AlignHCenter);
    // The window takes the fixed size its layout asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnMegse, &QPushButton::clicked, this, &TfrmInet::Cancel);
    widgets::ApplyFormConventions(this);
}

admin::InetClient TfrmInet::client()
{
    // Built from Settings at every call, so a change to Settings reaches the next request.
    admin::InetClient c(Settings);
    c.onProgress = [this](qint64 done, qint64 total) { IdHTTP1Work(done, total); };
    return c;
}

void TfrmInet::Cancel()
{
    if (m_running)
        m_running->Cancel();
}

template <class Fn>
auto TfrmInet::waiting(admin::InetClient& c, const QString& text, Fn&& fn)
{
    Label1->setText(text);
    // A 0..0 range shows a busy indicator until the first progress report with a known total sets
    // a real range.
    ProgressBar1->setRange(0, 0);
    // Application-modal: its "Mégse" is the one thing the user can reach meanwhile.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    c.userInput = true;
    m_running = &c;
    // On a normal return or an exception from fn, the guard clears m_running and hides the window,
    // so Cancel cannot reach a client that is gone.
    const auto done = qScopeGuard([this] {
        m_running = nullptr;
        hide();
    });
    return fn();
}

void TfrmInet::IdHTTP1Work(qint64 done, qint64 total)
{
    // The range is reset only when a positive total differs from the current maximum, capped at
    // INT_MAX because the bar holds an int. With 5,000,000,000 bytes the maximum becomes
    // 2147483647. With an unknown total the busy range stays, and done is clamped to 0.
    if (total > 0 && ProgressBar1->maximum() != total)
        ProgressBar1->setRange(0, int(qMin<qint64>(total, INT_MAX)));
    ProgressBar1->setValue(int(qMin<qint64>(done, ProgressBar1->maximum())));
}

void TfrmInet::CheckUpdate(bool verbose)
{
    admin::InetClient c = client();
    const admin::UpdateCheck check = waiting(c, QStringLiteral("Adatok letöltése..."),
                                             [&] { return admin::FetchUpdate(c, m_ctx.ProgVer); });
    Answer(check, verbose);
}

TfrmInet* TfrmInet::CheckUpdateInBackground(shell::WorkContext& ctx, shell::TFormMain* main)
{
    // Parented to main; its client lives in m_background, so it outlives this call until the form
    // is deleted.
    auto* form = new TfrmInet(ctx, main, main);
    form->m_background = std::make_unique<admin::InetClient>(form->client());
    // If the form is deleted before the answer comes, the callback does nothing.
    QPointer<TfrmInet> self(form);
    admin::FetchUpdateAsync(*form->m_background, ctx.ProgVer, [self](const admin::UpdateCheck& check) {
        if (!self)
            return;
        // deleteLater only queues the deletion, so Answer still runs on a live form, and every
        // path through Answer ends with the form deleted.
        self->deleteLater();
        self->Answer(check, false);
    });
    return form;
}

void TfrmInet::Answer(const admin::UpdateCheck& check, bool verbose)
{
    // A newer version asks its question, and the page opens only when ShowMessage returns 6; any
    // other outcome shows the notice UpdateNotice gives, or nothing when it gives none.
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
    // The page address comes from the client's base URL joined with kUpgradePagePath.
    const QString url = client().Url(QString::fromLatin1(admin::kUpgradePagePath));
    // Ending the program is only right once the page is open: otherwise it keeps running.
    if (!OpenUrl || !OpenUrl(QUrl(url))) {
        frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2,
                               QStringLiteral("A frissítés oldala nem nyitható meg a böngészőben:\r") + url, kOk);
        return;
    }
    // Without a main window, as in tests, the program keeps running after the page opens.
    if (m_main)
        m_main->ForceClose();
}

void TfrmInet::SendMail(const QString& mailText, const QString& attachmentFile, const QString& recipients)
{
    admin::InetClient c = client();
    const QFileInfo there(attachmentFile);
    // A non-empty path counts when the file exists or is a symbolic link, whether or not the link
    // target is there.
    const bool attach = !attachmentFile.isEmpty() && (there.exists() || there.isSymLink());
    QString refusal;
    admin::MailForm form;
    {
        // The settings are checked and the form is encoded under a progress message; building the
        // form is skipped when the settings are refused.
        shell::ProgressMessage progress(QStringLiteral("E-mail kódolása küldéshez..."));
        refusal = admin::CheckMailSettings(c, attach);
        if (refusal.isEmpty()) {
            form = admin::BuildMailForm(c.settings(), mailText, attach ? attachmentFile : QString(), m_ctx.AktivRaktar,
                                        recipients, widgets::LetEventsRun);
        }
    }
    if (!refusal.isEmpty()) {
        frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2, QStringLiteral("Az üzenet nem küldhető el: ") + refusal, kOk);
        return;
    }
    // A form too large to post is refused before any connection is made.
    if (form.tooLarge) {
        frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2,
                               QStringLiteral("Az üzenet elküldése nem sikerült!\rA csatolt adatbázis fájl túl nagy!"), kOk);
        return;
    }
    // When the archive could not go into the form, the user is told and the text is still sent.
    if (!form.notAttached.isEmpty())
        Show(admin::StoreRoomNotAttached(m_ctx.AktivRaktar, form.notAttached));
    admin::Notice result;
    {
        // Busy stays true only while the post runs; the guard clears it on every way out.
        Busy = true;
        const auto notBusy = qScopeGuard([this] { Busy = false; });
        result = waiting(c,
                         QStringLiteral("E-mail küldése...\nEz több percet is igénybevehet internetkapcsolatának "
                                        "sebességétől függően!"),
                         [&] { return admin::PostMail(c, form.body); });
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

void TfrmInet::reject()
{
    // Escape on the waiting box is its "Mégse".
    if (m_running)
        Cancel();
    else
        QDialog::reject();
}

void TfrmInet::changeEvent(QEvent* event)
{
    // While shown it keeps the focus, as a transfer window should.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        activateWindow();
    QDialog::changeEvent(event);
}

}  // namespace gabrolix::adminforms
