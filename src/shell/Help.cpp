#include "shell/Help.h"

#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace gabrolix::shell {

namespace {

// Help pages and their links are written in mixed case, the file system may not
// forgive that: each part of the relative path is looked up without regard to case.
QString ResolveNoCase(const QString& baseDir, const QString& relative)
{
    QString current = baseDir;
    const QStringList parts = QDir::fromNativeSeparators(relative).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    for (const QString& part : parts) {
        const QString exact = QDir(current).filePath(part);
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString found;
        for (const QString& e : entries)
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        if (found.isEmpty())
            return QString();
        current = QDir(current).filePath(found);
    }
    return QFileInfo(current).isFile() ? QDir::cleanPath(current) : QString();
}

// A local file path resolved without regard to case; empty when there is none.
QString ResolveLocalNoCase(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isFile())
        return fi.absoluteFilePath();
    // Walk up to the deepest directory that exists, then resolve the rest.
    QString dir = fi.absolutePath();
    QString rest = fi.fileName();
    while (!QFileInfo(dir).isDir()) {
        const QFileInfo d(dir);
        if (d.absolutePath() == dir)
            return QString();
        rest = d.fileName() + u'/' + rest;
        dir = d.absolutePath();
    }
    return ResolveNoCase(dir, rest);
}

QString MissingTopicText(const QString& topic)
{
    return QStringLiteral("A kért súgótémakör nem elérhető: \r<[") + topic + QStringLiteral("]>");
}

void WarnMissing(const QString& topic)
{
    if (frmDialog)
        frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1, MissingTopicText(topic), QStringLiteral("OK"));
}

// Loads pictures and pages of the help folder whatever the case of their names.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override
    {
        QUrl url = name;
        if (url.isRelative())
            url = source().resolved(url);
        if (url.isLocalFile() || url.scheme().isEmpty()) {
            const QString path = ResolveLocalNoCase(url.toLocalFile().isEmpty() ? url.path() : url.toLocalFile());
            if (!path.isEmpty())
                return QTextBrowser::loadResource(type, QUrl::fromLocalFile(path));
        }
        return QTextBrowser::loadResource(type, name);
    }
};

}  // namespace

TfrmHelp::TfrmHelp(const QString& programPath, QWidget* parent) : QDialog(parent), m_programPath(programPath)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Súgó"));
    setMinimumSize(640, 457);
    resize(800, 600);

    // Buttons that never take Enter: it belongs to the links of the page.
    btnBackward = widgets::Button(this, "btnBackward", QStringLiteral("&Vissza"));
    btnHome = widgets::Button(this, "btnHome", QStringLiteral("&Tartalom"));
    btnForward = widgets::Button(this, "btnForward", QStringLiteral("&Előre"));
    btnNyomtat = widgets::Button(this, "btnNyomtat", QStringLiteral("&Nyomtat"));
    btnBezar = widgets::Button(this, "btnBezar", QStringLiteral("&Bezár"));

    auto* bar = widgets::ButtonRow({btnBackward, btnHome, btnForward, btnNyomtat}, {btnBezar});

    auto* hb = new HelpBrowser(this);
    browser = hb;
    browser->setObjectName(QStringLiteral("browser"));
    browser->setOpenLinks(false);  // we follow them, resolving the name's case
    browser->setOpenExternalLinks(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(browser, 1);

    connect(btnBackward, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { btnBackwardClick(); }); });
    connect(btnForward, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { btnForwardClick(); }); });
    connect(btnHome, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { btnHomeClick(); }); });
    connect(btnNyomtat, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { btnNyomtatClick(); }); });
    connect(btnBezar, &QPushButton::clicked, this, &QDialog::reject);
    connect(browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { widgets::Guarded(this, [this, url] { followLink(url); }); });
    // A page reached by a link has history again: the buttons come back to life,
    // they are never switched off here (only a refused step does that).
    connect(browser, &QTextBrowser::backwardAvailable, this, [this](bool on) {
        if (on)
            btnBackward->setEnabled(true);
    });
    connect(browser, &QTextBrowser::forwardAvailable, this, [this](bool on) {
        if (on)
            btnForward->setEnabled(true);
    });

    widgets::ApplyFormConventions(this);
}

QString TfrmHelp::TopicPath(const QString& topic) const
{
    if (topic.trimmed().isEmpty())
        return QString();
    return ResolveNoCase(m_programPath, QStringLiteral("HtmlHelp/") + topic);
}

void TfrmHelp::ShowTopic(const QString& topic)
{
    const QString path = TopicPath(topic);
    if (path.isEmpty()) {
        WarnMissing(topic);
        return;
    }
    browser->setSource(QUrl::fromLocalFile(path));
    centre();
    widgets::ExecModal(this);
}

void TfrmHelp::centre()
{
    widgets::FitToScreen(this);
    widgets::CentreOver(this, parentWidget());
}

void TfrmHelp::followLink(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        QDesktopServices::openUrl(link);
        return;
    }
    if (link.path().isEmpty()) {  // an anchor on the same page
        QUrl here = browser->source();
        here.setFragment(link.fragment());
        browser->setSource(here);
        return;
    }
    const QUrl target = browser->source().resolved(link);
    const QString path = ResolveLocalNoCase(target.toLocalFile());
    if (path.isEmpty()) {
        WarnMissing(QFileInfo(link.path()).fileName());
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(link.fragment());
    browser->setSource(url);
}

namespace {
// One step through the history: the way back opens, a way with nothing left closes.
void HistoryStep(QTextBrowser* browser, QPushButton* way, QPushButton* back, bool available,
                 void (QTextBrowser::*step)())
{
    back->setEnabled(true);
    if (available)
        (browser->*step)();
    else
        way->setEnabled(false);
}
}  // namespace

void TfrmHelp::btnBackwardClick()
{
    HistoryStep(browser, btnBackward, btnForward, browser->isBackwardAvailable(), &QTextBrowser::backward);
}

void TfrmHelp::btnForwardClick()
{
    HistoryStep(browser, btnForward, btnBackward, browser->isForwardAvailable(), &QTextBrowser::forward);
}

void TfrmHelp::btnHomeClick()
{
    const QString path = TopicPath(QStringLiteral("tartalom.htm"));
    if (path.isEmpty()) {
        WarnMissing(QStringLiteral("tartalom.htm"));
        return;
    }
    browser->setSource(QUrl::fromLocalFile(path));
}

void TfrmHelp::btnNyomtatClick()
{
    QPrinter printer;
    // On A4 under the page's title, as the reports print, whatever paper the queue
    // offers first (Letter on some); set again after the dialog, which may take the queue's.
    const QString title = browser->documentTitle().isEmpty() ? windowTitle() : browser->documentTitle();
    const auto onA4 = [&] {
        printer.setDocName(title);
        printer.setPageSize(QPageSize(QPageSize::A4));
    };
    onA4();
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(dialog.options() | QAbstractPrintDialog::PrintSelection);
    if (browser->textCursor().hasSelection())
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    if (widgets::ExecModal(&dialog) != QDialog::Accepted)
        return;
    onA4();
    browser->print(&printer);
}

void ShowHelpTopic(QWidget* owner, const QString& programPath, const QString& topic)
{
    TfrmHelp form(programPath, owner);
    form.ShowTopic(topic);
}

void InstallHelpHandler(const WorkContext& ctx)
{
    widgets::SetHelpHandler(
        [&ctx](QWidget* owner, const QString& topic) { ShowHelpTopic(owner, ctx.ProgramPath, topic); });
}

}  // namespace gabrolix::shell
