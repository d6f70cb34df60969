#pragma once
// Lookup boxes: a list of several columns dropped down under a box that shows one of
// them; each row's key (and an extra text) ride in the shown column's user data.

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QFocusEvent;
class QWidget;

namespace gabrolix::widgets {

QComboBox* MakeLookup(QWidget* parent, const QString& objectName, int popupWidth = 0);
// One row per entry: its column texts and its key (Qt::UserRole), an extra text
// (Qt::UserRole + 1) where given; the column `shown` is shown. The first row is current.
void FillLookup(QComboBox* box, const std::vector<QStringList>& rows, const QStringList& keys, int shown = 0,
                const QStringList& extra = {});
// The key of the current row; "" without one.
QString LookupKey(const QComboBox* box);
// Makes the row of `key` current without the box's signals; false (nothing current) when absent.
bool SelectLookupKey(QComboBox* box, const QString& key);
// Makes the row of `key` current; a stored key the box does not list becomes a row of its
// own (shown as the key), so that a save writes it back instead of replacing it.
void KeepLookupKey(QComboBox* box, const QString& key);

// The box beside a list in which the user types the code of a row (a material's number):
// what it shows is what is used. Left with a code that names another row than the list's,
// it looks the code up as Enter does: found, the list follows; refused, the box's own
// message, the text kept and the focus back in it. A save or a run reads it first
// (CheckFields), so nothing acts on a box that disagrees with its list, however the
// button was reached. A message, a menu or another window taking the focus for a while
// is no leave, nor is the way out of the window. A button taking it other than by Tab
// acts first and reads the box itself, and in the list a row is chosen instead: toward
// either the box only follows a code that names a row, and refuses nothing.
class CodeBox : public QLineEdit {
public:
    CodeBox(QWidget* parent, const char* name);

    // The list whose row the box names.
    QPointer<QWidget> List;

    // True when `text` names the row the list stands on (then nothing is looked up).
    std::function<bool(const QString& text)> Names;
    // The look-up of Enter: found, the list chooses the row (true); not found, with
    // `speak` the box's own message (false). It moves no focus; what it throws is shown
    // as a handler's error and counts as not found.
    std::function<bool(bool speak)> LookUp;
    // Runs after a leave (Tab, a click on another field) whose code named another row; unset,
    // the focus goes where the user sent it.
    std::function<void()> AfterLeave;

    // The text names the list's row, or is not the user's (the program's setText shows
    // what it chose); a box that cannot be typed into always agrees.
    bool Agrees() const;
    // The text looked up unless it agrees; refused, the focus back in the box and its
    // text selected. False when refused.
    bool Resolve();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool lookUp(bool speak);

    bool m_resolving = false;  // a look-up is under way (its message may move the focus)
};

// Every code box of `form` that can be typed into, read as a save reads it (Resolve):
// false at the first refused.
bool ResolveCodeBoxes(QWidget* form);

}  // namespace gabrolix::widgets
