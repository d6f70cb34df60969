#pragma once
// The conventions every screen follows: the application icon, Enter moving along
// the entry order, the mouse wheel as arrow keys, a button's shortcut reading the
// boxes as a click does, the help button, and handlers that never let an exception
// reach Qt.

#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QWidget;

namespace gabrolix::widgets {

// Enter (or Return) in order[i] moves the focus to order[i + 1] and is swallowed;
// Enter on the last one, when it is a button, clicks it.
void SetEntryOrder(const std::vector<QWidget*>& order);

// Vertical mouse-wheel events on the form's lists, grids and memos (those it creates
// later too) become one Up or Down key press per event, whatever the wheel's delta.
void InstallWheelToArrowKey(QWidget* form);

// The shell tells how a help topic is shown and how an error is reported.
using HelpHandler = std::function<void(QWidget* owner, const QString& topic)>;
using ErrorHandler = std::function<void(QWidget* owner, const QString& message)>;
void SetHelpHandler(HelpHandler handler);
void SetErrorHandler(ErrorHandler handler);
void ShowHelp(QWidget* owner, const QString& topic);

// The help button: shows the screen's topic.
void ConnectHelpButton(QAbstractButton* button, const QString& topic);

// The readable text of what a piece of work threw: a database error's message, any
// other exception's text, or "Ismeretlen hiba történt.".
QString FailureText(const std::exception_ptr& failure);

// The window of `w` is being hidden: closed, or destroyed (a dialog hides first in its
// destructor, its screen's own members already gone). What the focus leaving a box sets
// off then is no user's leave.
bool WindowGoingAway(const QWidget* w);

// Runs a handler; an exception is shown through the error handler and goes no further.
// Returns false when the handler threw, or did not run because the owner's window is
// going away (WindowGoingAway).
bool Guarded(QWidget* owner, const std::function<void()>& handler);

// A slot running the form's handler through Guarded: connect(btn, &QPushButton::clicked,
// this, GuardedSlot(this, &TfrmX::btnClick)).
template <class Form, class Base>
auto GuardedSlot(Form* form, void (Base::*handler)())
{
    return [form, handler] { Guarded(form, [&] { (form->*handler)(); }); };
}

// The icon, the wheel filter, room for the accents above the labels, and (for the whole
// program, from the first screen on) a button's Alt shortcut leaving the box the user is in
// as a click does, a refusal there keeping the button from acting: what every screen does
// when it is created.
void ApplyFormConventions(QWidget* form);

}  // namespace gabrolix::widgets
