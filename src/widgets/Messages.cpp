/*
 * Sends every message box through one handler that can be replaced, counting each one as an
 * interruption, and wraps the fixed captions, symbol kinds and button sets the screens use. With
 * no handler set, every message answers 0. EnterKey is an event filter that turns Enter or Return
 * into a callback.
 */
#include "widgets/Messages.h"

#include "widgets/Modal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace gabrolix::widgets {

namespace {

MessageHandler g_handler;  // set by the shell and by tests at run time

// Enter in the widget runs the handler and goes no further (no default button).
class EnterKey : public QObject {
public:
    EnterKey(QObject* parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                // Returning true consumes the key, so neither the widget nor a default button ever
                // receives it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

}  // namespace

void SetMessageHandler(MessageHandler handler)
{
    g_handler = std::move(handler);
}

int Message(const QString& caption, int kind, const QString& text, const QStringList& buttons)
{
    CountInterruption();
    // The interruption is counted before the handler is asked, even when none is set.
    return g_handler ? g_handler(caption, kind, text, buttons) : 0;
}

void Warning(const QString& text)
{
    Message(QStringLiteral("Figyelmeztetés"), 1, text, {QStringLiteral("OK")});
}

void MenuRefusal(const QString& text)
{
    Message(QStringLiteral("Figyelmeztetés!"), 1, text, {QStringLiteral("OK")});
}

void ErrorMessage(const QString& text)
{
    Message(QStringLiteral("HIBA!"), 2, text, {QStringLiteral("OK")});
}

void Information(const QString& text)
{
    Message(QStringLiteral("Információ"), 3, text, {QStringLiteral("OK")});
}

bool ConfirmOk(const QString& text)
{
    // Without a handler Message returns 0, so this answers false, the same as "Mégse".
    return Message(QStringLiteral("Figyelmeztetés"), 1, text, {QStringLiteral("OK"), QStringLiteral("Mégse")}) == 1;
}

void OnEnter(QWidget* widget, std::function<void()> onEnter)
{
    // The filter is the widget's child and is deleted with it. A filter installed later runs first
    // and swallows the key, so after a second call only the newest onEnter runs.
    widget->installEventFilter(new EnterKey(widget, std::move(onEnter)));
}

}  // namespace gabrolix::widgets
