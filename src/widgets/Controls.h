#pragma once
// The plain controls the screens build alike.

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QDialog;
class QFocusEvent;
class QLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QWidget;

namespace gabrolix::widgets {

// `widget` under its object name, as the tests and the help find it.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A push button that never becomes the default on focus (Enter moves along the entry order).
QPushButton* Button(QWidget* parent, const char* name, const QString& caption);

// `button` closes `dialog` unsaved ("&Mégse", "&Bezár"). A click on it takes no focus, so
// the field the user is in is not checked on the way out (a refusal there would keep the
// window from closing); when the dialog stays open, the field is checked as the focus
// moves on. Tab still reaches it.
void SetCancelButton(QDialog* dialog, QAbstractButton* button);
// The focus going to such a button other than by Tab (its shortcut, or the window's own
// closing moving it there): the field left is not checked, as on a click.
bool TowardCancel(const QFocusEvent* event);

// The browse grid: read-only, whole rows, one at a time, rows a text line high, no row
// header; the last column takes the rest of the width unless told otherwise.
QTableView* BrowseGrid(QWidget* parent, const char* name, bool stretchLastColumn = true);

// A date box with its calendar, shown "yyyy. MM. dd."; a date typed whole is taken whole (DateEdit).
QDateEdit* DateBox(QWidget* parent, const char* name);

// A label that acts on a left click (" Összes kijelölése ", "Kijelölés törlése"):
// underlined, with a hand cursor; the handler runs guarded.
QLabel* ClickLabel(QWidget* parent, const char* name, const QString& text, std::function<void()> onClick);

// The codes of the selected items of a list whose items start with a two-character code.
QStringList SelectedCodes(const QListWidget* list);

// The button row under a screen: `left` from the left edge, `right` at the right edge.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> left, std::initializer_list<QPushButton*> right);

// The captioned rows of a form, in order, as a layout to place.
QLayout* FormRows(std::initializer_list<std::pair<QString, QWidget*>> rows);

// The buttons of a small dialog, side by side in the middle of their row.
QHBoxLayout* CenteredButtons(std::initializer_list<QPushButton*> buttons);

// Enter or a double click in the grid presses `button` while it is enabled.
void ClickOnActivate(QTableView* grid, QPushButton* button);

// Fields that refuse what they cannot hold instead of cutting it: the most characters
// the field holds (kept apart from QLineEdit's own limit, which cuts typing and pasting
// silently). `refusal`: what a save says of a longer text (empty: the length).
void SetFieldLength(QLineEdit* edit, int length, const QString& refusal = QString());
int FieldLength(const QLineEdit* edit);  // 0: no limit
// The first field of `form`, in its focus order, visible and enabled, that cannot hold
// its text: longer than its length, a numeric edit whose text it cannot take, or a date
// box's text typed that is no date it takes.
QLineEdit* RefusedField(QWidget* form);
// What a save says of the field's text: a numeric edit's range and decimals, else the
// field's own refusal or its length.
QString FieldRefusalText(const QLineEdit* edit);
// Before a save: the codes typed in the code boxes looked up (CodeBox, their own refusals),
// the dates typed in the date boxes read, then FieldRefusalText of the
// first refused field (a date box's own refusal for its text; the focus there, its text
// selected) and false; true when every field holds its text.
bool CheckFields(QWidget* form);

// The frame of a small entry dialog: `body`, then `below`, over the row "&Rögzít",
// "&Mégse" ... "&Súgó", the dialog fixed to its size. "&Rögzít" runs `onSave` through
// Guarded, "&Mégse" rejects, "&Súgó" shows `helpTopic`.
struct EntryButtons {
    QPushButton* save = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
};
EntryButtons EntryDialogFrame(QDialog* dialog, QLayout* body, const QString& helpTopic, std::function<void()> onSave,
                              const std::vector<QWidget*>& below = {});

}  // namespace gabrolix::widgets
