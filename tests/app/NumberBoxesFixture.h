#pragma once
// The number boxes of the program reached as a user reaches them: from the main menu over
// the demo kitchen, through the windows on the way, typed into and read by the button, the
// key or the leave that reads them.

#include "ShellFixture.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QAbstractButton;
class QDialog;
class QLineEdit;

namespace gabrolix::shell {
class TFormMain;
}

class NumberBoxesTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QVariant scalar(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});

    // What the user does on a window on the way to the box, and how the window ends.
    using Step = std::function<int(QDialog*)>;

    // One box, the way to it from the main menu, and how it is read.
    struct BoxWay {
        const char* item;                     // the main menu's
        std::map<QString, Step> way;          // the windows on the way, by object name
        const char* window;                   // the box's
        const char* box;                      // the line edit's object name
        std::function<void(QDialog*)> prepare;     // in the box's window, before the typing
        std::function<QLineEdit*(QDialog*)> open;  // a grid's cell: opens its editor; none: the box by its name
        const char* reader;                   // the button that reads it; kEnter: the key; nullptr: leaving it with Tab
    };
    static constexpr const char* kEnter = "Enter";

    // What the user saw once the box was read: the messages, and the line edit with the focus.
    struct Read {
        QDialog* window = nullptr;
        QLineEdit* box = nullptr;  // as typed into
        QStringList said;
        QLineEdit* focus = nullptr;  // the box again for a grid's cell opened again
    };

    // Opens the item of the main menu, walks the way, types `text` into the box and has it
    // read; `before` runs once the box is there, `after` once it is read, both in its window,
    // which then closes. False: the box's window did not open.
    bool typeInto(gabrolix::shell::TFormMain& main, const BoxWay& w, const QString& text,
                  const std::function<void(QDialog*, QLineEdit*)>& before,
                  const std::function<void(const Read&)>& after);

    // Steps of the ways.
    static QAbstractButton* ButtonOf(QDialog* d, const char* name);
    static Step Click(const char* button);
    // Makes the row of a grid current whose cell shows `text`, as a click on it does.
    static void PickRow(QDialog* d, const char* grid, const QString& text);
    // Chooses the item of a lookup by its key, as a click in its list does.
    static void Choose(QDialog* d, const char* combo, const QString& key);
    static void SetDate(QDialog* d, const char* name, const QDate& date);
    static void Type(QLineEdit* e, const QString& text);
    // On a receipt or issue form: the material of the ledger number 101 typed by its number, and Enter.
    static std::function<void(QDialog*)> DocumentItem(const char* nyilv);
    // On a menu line: the material of the ledger number 101.
    static std::function<void(QDialog*)> MenuMaterial(const char* nyilv);
    // A new line of the demo Monday's menu, from its browse.
    std::map<QString, Step> NewMenuLine(const char* browse) const;
    // Sets a numeric edit as the program does.
    static std::function<void(QDialog*)> SetBox(const char* name, double value);
    // Opens the editor of a grid's cell: the row showing `rowText`, the column titled `column`.
    static QLineEdit* OpenCell(QDialog* d, const char* grid, const QString& rowText, const QString& column);
    // The number a grid's cell shows, read as the user reads it; null when empty.
    static QVariant CellNumber(QDialog* d, const char* grid, const QString& rowText, const QString& column);

    QDate monday;
};
