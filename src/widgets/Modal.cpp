#include "widgets/Modal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStringList>

namespace gabrolix::widgets {

void LetEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {
// Set by tests and the shell at run time, never during static initialisation.
ModalHook g_modalHook;
FileHook g_fileHook;
ModalObserver g_modalObserver;
int g_interruptions = 0;

// Room kept for the title bar and frame a window manager adds, and for a task bar.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 32;
constexpr int kTaskBar = 40;

QScreen* ScreenOf(const QWidget* window)
{
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && owner->screen())
        return owner->screen();
    return QGuiApplication::primaryScreen();
}

// "Text|*.CSV|All|*.*" (the program's filter notation) -> "Text (*.CSV);;All (*.*)".
QString QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}
}  // namespace

int Interruptions()
{
    return g_interruptions;
}

void CountInterruption()
{
    ++g_interruptions;
}

int ExecModal(QDialog* dialog)
{
    CountInterruption();
    if (g_modalObserver)
        g_modalObserver(dialog);
    if (g_modalHook)
        return g_modalHook(dialog);
    FitToScreen(dialog);
    // Qt centres a dialog over its owner when it has not been placed, a hidden owner too
    // (the settings dialog owns the login): over the nearest shown window instead, or the screen.
    QWidget* owner = dialog->parentWidget();
    while (owner && !owner->window()->isVisible())
        owner = owner->window()->parentWidget();
    if (owner != dialog->parentWidget() || !owner)
        CentreOver(dialog, owner);
    return dialog->exec();
}

QSize ClientRoom(const QSize& screen)
{
    return QSize(screen.width() - kFrameWidth, screen.height() - kFrameHeight);
}

QSize OpeningSize(QWidget* window, const QSize& room)
{
    window->ensurePolished();
    if (QLayout* l = window->layout())
        l->activate();
    QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    if (!size.isValid())
        size = window->size();
    size = size.boundedTo(room).boundedTo(window->maximumSize());
    QSize minimum = window->minimumSize();
    if (window->layout() && window->layout()->sizeConstraint() != QLayout::SetNoConstraint)
        minimum = minimum.expandedTo(window->minimumSizeHint());
    return size.expandedTo(minimum);
}

QSize ScreenRoom(const QWidget* window)
{
    QScreen* screen = ScreenOf(window);
    if (!screen)
        return QSize(1 << 20, 1 << 20);
    QSize area = screen->availableGeometry().size();
    if (area == screen->size())  // no panel reported: keep room for a task bar anyway
        area.rheight() -= kTaskBar;
    return ClientRoom(area);
}

void FitToScreen(QWidget* window)
{
    const QSize size = OpeningSize(window, ScreenRoom(window));
    if (size != window->size() || !window->testAttribute(Qt::WA_Resized))
        window->resize(size);
}

void CentreOver(QWidget* window, const QWidget* owner)
{
    const QWidget* over = owner ? owner->window() : nullptr;
    QScreen* screen = over && over->isVisible() ? over->screen() : ScreenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect target = over && over->isVisible() ? over->frameGeometry() : area;
    QRect r(QPoint(0, 0), window->size() + QSize(kFrameWidth, kFrameHeight));
    r.moveCenter(target.center());
    r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() + 1 - r.width())));
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() + 1 - r.height())));
    window->move(r.topLeft());
}

void SetModalObserver(ModalObserver observer)
{
    g_modalObserver = std::move(observer);
}

void SetModalHook(ModalHook hook)
{
    g_modalHook = std::move(hook);
}

bool HasModalHook()
{
    return bool(g_modalHook);
}

QString AskFileName(QWidget* parent, const FileRequest& r)
{
    if (g_fileHook)
        return g_fileHook(r);
    QFileDialog dlg(parent, r.caption, r.directory, QtFilter(r.filter));
    // Shown as the program words them: most name their pattern already, the one Qt reads
    // is added after it and not shown a second time.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.chooseFolder ? QFileDialog::Directory : r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (r.chooseFolder)
        dlg.setOption(QFileDialog::ShowDirsOnly);
    if (!r.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(QString(r.defaultSuffix).remove(u'.'));
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

void SetFileHook(FileHook hook)
{
    g_fileHook = std::move(hook);
}

}  // namespace gabrolix::widgets
