#pragma once
// A button's Alt shortcut shows the button down and clicks it once Qt's animation
// of the click is over; meanwhile another shortcut on it does not press it again.
// A test waits for the click itself, never for the animation's time.

#include "WaitFor.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace gabrolix::testing {

// Once no button of `w`'s window is shown down: every click a shortcut started has
// come, and what it did is done (a shortcut the window refused started none).
[[nodiscard]] inline bool ShortcutClicksDone(QWidget* w)
{
    QCoreApplication::processEvents();  // what the shortcut left to the event loop
    const QPointer<QWidget> window = w->window();
    return Eventually([&window] {
        if (!window)
            return true;
        const auto buttons = window->findChildren<QAbstractButton*>();
        return std::none_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isDown(); });
    });
}

}  // namespace gabrolix::testing
