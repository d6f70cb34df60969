#pragma once
// Waits for what the program does, never for a time: a test goes on as soon as the
// state it needs is there, however busy the machine. The cap only keeps a fault from
// hanging the suite, and is long enough for a machine under heavy load.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>
#include <functional>

namespace gabrolix::testing {

inline constexpr int kStateCapMs = 60000;

// Runs the event loop until `state` holds; false when it never did.
template <class State>
[[nodiscard]] bool Eventually(State state)
{
    return QTest::qWaitFor(state, kStateCapMs);
}

// Calls `act` once, from the event loop that runs meanwhile (a modal call's, a
// request's), as soon as `state` holds; never while `context` is gone.
inline void WhenTrue(QObject* context, std::function<bool()> state, std::function<void()> act)
{
    auto* poll = new QTimer(context);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, context, [poll, state = std::move(state), act = std::move(act)] {
        if (!state())
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start();
}

}  // namespace gabrolix::testing
