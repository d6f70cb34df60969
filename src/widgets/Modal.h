#pragma once
// Every modal window of the program opens through these, so that tests can
// answer them (fill the fields, press a button) instead of waiting on a window.

#include <QSize>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace gabrolix::widgets {

// During a long task: the screen repaints, clicks and keys wait (a second click must not
// start the task again).
void LetEventsRun();

// Shows the dialog modally and returns its result (QDialog::Accepted / Rejected or done(n)).
// It opens at a size that fits the screen (FitToScreen) and, unless it placed itself,
// centred over its owner, for which it stays on top (transient).
int ExecModal(QDialog* dialog);

// A window's room on a screen of this size: the screen less a task bar and the
// window's title bar and frame.
QSize ClientRoom(const QSize& screen);
// The size `window` opens at within `room`: the size it was given, else its natural
// one, made smaller to fit, never below its minimum (which may not fit).
QSize OpeningSize(QWidget* window, const QSize& room);
// ClientRoom of the screen the window opens on (its owner's, else the primary one).
QSize ScreenRoom(const QWidget* window);
// Gives a window not yet shown its opening size on the screen it will open on.
void FitToScreen(QWidget* window);
// Centres a window over `owner`'s window (the screen when there is none or it is not
// shown), kept on the screen.
void CentreOver(QWidget* window, const QWidget* owner);

// How many times so far the user's work was interrupted: a modal window or message
// opened (one a hook or a script answered included), or a refusal put off until an
// editor has closed. A change of it tells that one came meanwhile.
int Interruptions();
void CountInterruption();

// Test hook: sees every dialog ExecModal is given, before it opens or the modal hook answers.
using ModalObserver = std::function<void(QDialog*)>;
void SetModalObserver(ModalObserver observer);

// Test hook: called instead of exec(); it gets the dialog (already laid out, not shown)
// and returns the result the dialog would have returned.
using ModalHook = std::function<int(QDialog*)>;
void SetModalHook(ModalHook hook);  // an empty hook switches back to real windows
bool HasModalHook();

// File dialogs; the hook answers with a file name (empty: cancelled). Every member has its
// default, so a request names only what it needs: {.save = true, .filter = ...}.
struct FileRequest {
    bool save = false;
    QString caption = {};
    QString directory = {};
    QString fileName = {};  // preset
    QString filter = {};    // "Vesszővel tagolt szöveg (.csv)|*.CSV|Minden fájl|*.*"
    QString defaultSuffix = {};
    bool chooseFolder = false;  // a folder is chosen (the filter does not apply)
};
QString AskFileName(QWidget* parent, const FileRequest& request);
using FileHook = std::function<QString(const FileRequest&)>;
void SetFileHook(FileHook hook);

}  // namespace gabrolix::widgets
