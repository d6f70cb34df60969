#include "widgets/FormConventions.h"

#include "db/DbError.h"
#include "widgets/Modal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcutEvent>
#include <QTextEdit>
#include <QWheelEvent>
#include <exception>

namespace gabrolix::widgets {

namespace {

// Set by the shell and by tests at run time, never during static initialisation.
HelpHandler g_help;
ErrorHandler g_error;

class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, QPointer<QWidget> next) : QObject(parent), m_next(std::move(next)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view() && combo->view()->isVisible())
            return false;  // Enter picks from an open list
        if (m_next) {
            m_next->setFocus(Qt::TabFocusReason);
        } else if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            button->click();
        }
        return true;
    }

private:
    QPointer<QWidget> m_next;
};

const char* const kWheelProperty = "gabrolixWheelToArrow";

// One filter for the whole program, as the message hook of the forms was: it sees
// the lists, grids and memos of a form that has the convention, also those the form
// creates later.
class WheelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Only the vertical wheel means up or down; a sideways or empty turn passes unchanged.
        if (wheel->angleDelta().y() == 0)
            return false;
        QWidget* target = static_cast<QWidget*>(watched);
        // The viewport gets the wheel; the view itself takes the keys.
        if (target->parentWidget() && qobject_cast<QAbstractScrollArea*>(target->parentWidget())
            && static_cast<QAbstractScrollArea*>(target->parentWidget())->viewport() == target)
            target = target->parentWidget();
        if (!qobject_cast<QAbstractItemView*>(target) && !qobject_cast<QTextEdit*>(target)
            && !qobject_cast<QPlainTextEdit*>(target))
            return false;
        if (!target->window()->property(kWheelProperty).toBool())
            return false;
        const int key = wheel->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        return true;
    }
};

// A button's shortcut (Alt and its underlined letter) takes the focus first, as a click on
// the button does, so that the box the user is in is left as it is then: its typed text read
// or refused by the box. A refusal, the focus put back in the box or a message come up
// while the focus moved, keeps the button from acting, as it keeps a click from reaching
// it. A button a click gives no focus (a cancel button) acts at once, as on a click.
class ShortcutTakesFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || static_cast<QShortcutEvent*>(event)->isAmbiguous() || !(button->focusPolicy() & Qt::ClickFocus)
            || button->hasFocus() || !button->isEnabled())
            return false;
        const QPointer<QAbstractButton> guard(button);
        const int modals = Interruptions();
        button->setFocus(Qt::ShortcutFocusReason);
        if (!guard)
            return true;
        const bool refused = QApplication::focusWidget() != button || Interruptions() != modals;
        return refused || !button->isEnabled() || !button->isVisible();
    }
};

const char* const kAccentRoomProperty = "gabrolixAccentRoom";

// The fonts draw the accents of capitals (Ö, É) above their ascent, and the ascent is
// all the height a label asks for: a label kept to that height, or its text set at its
// top, would cut them. A label of a form with the conventions keeps that room above.
void KeepAccentRoom(QLabel* label)
{
    // A style sheet that gives the label a box keeps its own padding; one that only
    // colours it leaves the margins to the label.
    static const QRegularExpression box(QStringLiteral("\\b(padding|margin|border)"));
    if (box.match(label->styleSheet()).hasMatch())
        return;
    const QFontMetrics fm(label->font());
    const int room = std::max(0, -fm.tightBoundingRect(QStringLiteral("ÁÉÍÓÖŐÚÜŰ")).top() - fm.ascent());
    // A frame is drawn within the margins, over whatever reaches into it.
    const int need = label->frameWidth() + room;
    QMargins margins = label->contentsMargins();
    if (margins.top() >= need)
        return;
    margins.setTop(need);
    label->setContentsMargins(margins);
}

class AccentRoomFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->window()->property(kAccentRoomProperty).toBool())
                KeepAccentRoom(label);
        return false;
    }
};

// One application-wide filter of each kind, from the first form that needs it on.
template <class Filter>
void InstallAppFilterOnce()
{
    static Filter* filter = [] {
        auto* f = new Filter(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    Q_UNUSED(filter);
}

}  // namespace

void SetEntryOrder(const std::vector<QWidget*>& order)
{
    for (size_t i = 0; i < order.size(); ++i) {
        QWidget* w = order[i];
        if (!w)
            continue;
        QPointer<QWidget> next = i + 1 < order.size() ? order[i + 1] : nullptr;
        w->installEventFilter(new EnterFilter(w, next));
    }
}

void InstallWheelToArrowKey(QWidget* form)
{
    InstallAppFilterOnce<WheelFilter>();
    form->setProperty(kWheelProperty, true);
}

void SetHelpHandler(HelpHandler handler)
{
    g_help = std::move(handler);
}

void SetErrorHandler(ErrorHandler handler)
{
    g_error = std::move(handler);
}

void ShowHelp(QWidget* owner, const QString& topic)
{
    if (g_help)
        Guarded(owner, [&] { g_help(owner, topic); });
}

void ConnectHelpButton(QAbstractButton* button, const QString& topic)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [button, topic] { ShowHelp(button->window(), topic); });
}

QString FailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const db::DbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Ismeretlen hiba történt.");
    }
}

bool WindowGoingAway(const QWidget* w)
{
    // Hidden is marked before the window lets the focus go, visible only after: both, the
    // window is in the middle of hiding. Never shown, it is not.
    const QWidget* window = w->window();
    return window->isHidden() && window->isVisible();
}

bool Guarded(QWidget* owner, const std::function<void()>& handler)
{
    if (owner && WindowGoingAway(owner))
        return false;
    QString message;
    try {
        handler();
        return true;
    } catch (...) {
        message = FailureText(std::current_exception());
    }
    if (g_error) {
        try {
            g_error(owner, message);
        } catch (...) {
        }
    } else {
        qWarning("%s", qPrintable(message));
    }
    return false;
}

void ApplyFormConventions(QWidget* form)
{
    form->setWindowIcon(QApplication::windowIcon());
    InstallWheelToArrowKey(form);
    InstallAppFilterOnce<ShortcutTakesFocus>();
    InstallAppFilterOnce<AccentRoomFilter>();
    form->setProperty(kAccentRoomProperty, true);
    for (QLabel* label : form->findChildren<QLabel*>())  // already polished: no second polish comes
        if (label->testAttribute(Qt::WA_WState_Polished))
            KeepAccentRoom(label);
}

}  // namespace gabrolix::widgets
