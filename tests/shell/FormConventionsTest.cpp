/*
 * Checks the conventions that forms share. Enter steps along a set entry order and presses no
 * default button. Each vertical wheel event moves a list's current row by one, whatever its size.
 * Guarded turns any exception into a reported message and a false result. A help button hands its
 * topic to the help handler, and an Alt shortcut first leaves the focused box as a click would.
 * Each test replaces the error, help or message handler with a capturing lambda and resets it to
 * empty at its end, so no later test reports into a variable that is gone.
 */
#include "ShortcutClicks.h"
#include "db/DbError.h"
#include "widgets/Controls.h"
#include "widgets/EntryDateBox.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace gabrolix;

TEST(FormConventions, EnterMovesAlongTheEntryOrderAndIsSwallowed)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* a = new QLineEdit;
    auto* b = new QLineEdit;
    auto* ok = new QPushButton("OK");
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(ok)})
        layout->addWidget(w);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    bool accepted = false;
    QObject::connect(&form, &QDialog::accepted, [&] { accepted = true; });
    // The order given here, b before a, wins over the layout's order, so the Enter from b below
    // must land on a.
    widgets::SetEntryOrder({b, a, ok});  // not the layout's order
    form.show();
    QApplication::setActiveWindow(&form);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), a);
    QTest::keyClick(a, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    // The keypad Enter is consumed by the move, so the dialog never sees it as an accept.
    EXPECT_FALSE(accepted);  // no default button took the key
    // On the last widget of the order, a button, Enter presses it once instead of moving on.
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

TEST(FormConventions, WheelMovesOneRowPerEvent)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* list = new QListWidget;
    for (int i = 0; i < 20; ++i)
        list->addItem(QString::number(i));
    layout->addWidget(list);
    // The conventions go on after the list exists; the next test covers a list added afterwards.
    widgets::ApplyFormConventions(&form);
    form.show();
    list->setFocus();
    list->setCurrentRow(5);
    // The angle delta is (0, delta); in Qt units 120 is one notch, positive turning up and
    // negative turning down.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &e);
    };
    // Minus 360 is three notches down, yet the row moves only from 5 to 6.
    wheel(-360);  // a big turn is still one row
    EXPECT_EQ(list->currentRow(), 6);
    wheel(120);
    // Two separate notches up move two rows: 6, then 5, then 4.
    wheel(120);
    EXPECT_EQ(list->currentRow(), 4);
}

// A sideways or empty turn is no row move; a list the form creates after its
// conventions were applied (the material dialog's allergen list) converts as well.
TEST(FormConventions, OnlyTheVerticalWheelMovesAlsoInListsCreatedLater)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    // Applied to an empty form: the list created below must still get the one-row wheel.
    widgets::ApplyFormConventions(&form);
    auto* list = new QListWidget;
    for (int i = 0; i < 20; ++i)
        list->addItem(QString::number(i));
    layout->addWidget(list);
    form.show();
    list->setCurrentRow(5);
    auto wheel = [&](QPoint delta) {
        QWheelEvent e(QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), delta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &e);
    };
    wheel({120, 0});
    wheel({0, 0});
    // Neither the sideways delta (120, 0) nor the empty one (0, 0) moved the row from 5.
    EXPECT_EQ(list->currentRow(), 5);
    wheel({0, -120});
    EXPECT_EQ(list->currentRow(), 6);

    // A window without the convention keeps Qt's own wheel.
    QListWidget plain;
    for (int i = 0; i < 20; ++i)
        plain.addItem(QString::number(i));
    plain.show();
    plain.setCurrentRow(5);
    QWheelEvent e(QPointF(5, 5), plain.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plain.viewport(), &e);
    // Qt's own wheel scrolls the view but leaves the current row where it was.
    EXPECT_EQ(plain.currentRow(), 5);
}

TEST(FormConventions, GuardedReportsAndStops)
{
    QStringList reported;
    // Reports are collected here instead of being shown, with no parent widget needed.
    widgets::SetErrorHandler([&](QWidget*, const QString& m) { reported << m; });
    // A body that returns normally gives true and reports nothing.
    EXPECT_TRUE(widgets::Guarded(nullptr, [] {}));
    EXPECT_FALSE(widgets::Guarded(nullptr, [] { throw db::KeyViolation("Kulcsütközés"); }));
    EXPECT_FALSE(widgets::Guarded(nullptr, [] { throw std::runtime_error("baj"); }));
    // A thrown value that is no std::exception is reported with the fixed text Ismeretlen hiba
    // történt.
    EXPECT_FALSE(widgets::Guarded(nullptr, [] { throw 42; }));
    EXPECT_EQ(reported, QStringList({"Kulcsütközés", "baj", "Ismeretlen hiba történt."}));
    widgets::SetErrorHandler({});
}

TEST(FormConventions, HelpButtonShowsItsTopic)
{
    QString shown;
    widgets::SetHelpHandler([&](QWidget*, const QString& topic) { shown = topic; });
    QPushButton help("&Súgó");
    // The topic is bound to the button once, and every click passes it to the help handler.
    widgets::ConnectHelpButton(&help, "tallozasfokszam.htm");
    help.click();
    EXPECT_EQ(shown, "tallozasfokszam.htm");
    widgets::SetHelpHandler({});
}

// A button's Alt shortcut leaves the box the user is in first, as a click on the button
// does: a date typed and not yet read is read before the button acts, and a box that
// refuses as it is left (its message up, the focus put back or not) keeps the button from
// acting. A cancel button, which a click gives no focus, acts at once without a word.
TEST(FormConventions, AButtonsShortcutLeavesTheBoxAsAClickDoes)
{
    QStringList said;
    // Every message is answered with 1 at once, so a refusal never blocks the test.
    widgets::SetMessageHandler([&](const QString&, int, const QString& text, const QStringList&) {
        said << text;
        return 1;
    });
    enum class Leave { Takes, RefusesBack, RefusesOnly };
    // Each case gives the box typed into, the text, how the code box behaves on leaving, the Alt
    // key (R for Rögzít, M for Mégse), and the expected clicks, rejects and messages.
    const struct {
        const char* what;
        bool dateBox;
        const char* typed;
        Leave leave;
        char key;
        int clicks, rejects;
        QStringList messages;
    } cases[] = {
        {"a date typed whole", true, "2025.03.04", Leave::Takes, 'R', 1, 0, {}},
        {"a text that is no date", true, "2025.13", Leave::Takes, 'R', 0, 0, {widgets::DateEdit::BadDateText}},
        {"a code its look-up takes", false, "0005", Leave::Takes, 'R', 1, 0, {}},
        {"a code refused, the focus back", false, "0009", Leave::RefusesBack, 'R', 0, 0, {"Nincs ilyen anyag!"}},
        {"a code refused, the focus left", false, "0009", Leave::RefusesOnly, 'R', 0, 0, {"Nincs ilyen anyag!"}},
        {"cancelled over a text that is no date", true, "2025.13", Leave::Takes, 'M', 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        said.clear();
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        auto* date = static_cast<widgets::DateEdit*>(widgets::DateBox(&form, "dtpDatum"));
        // A known starting date lets the code-box cases show that the date was left as it was.
        date->setDate(QDate(2024, 1, 1));
        auto* code = new QLineEdit(&form);
        auto* save = widgets::Button(&form, "btnRogzit", "&Rögzít");
        auto* cancel = widgets::Button(&form, "btnMegse", "&Mégse");
        // Alt+M reaches this cancel button, and the last case expects it to reject the form with
        // no message even over a bad date.
        widgets::SetCancelButton(&form, cancel);
        for (QWidget* w : std::initializer_list<QWidget*>{date, code, save, cancel})
            layout->addWidget(w);
        // The look-up as the box is left: the text taken, or refused with its message.
        struct LeaveFilter : QObject {
            LeaveFilter(QLineEdit* box, Leave how) : QObject(box), box(box), how(how) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                // Only losing the focus matters, and a box that takes its text lets it go with no
                // message.
                if (e->type() != QEvent::FocusOut || how == Leave::Takes)
                    return false;
                widgets::ErrorMessage("Nincs ilyen anyag!");
                if (how == Leave::RefusesBack)
                    box->setFocus(Qt::OtherFocusReason);
                // Returning false lets the focus-out still reach the box, whether or not the focus
                // was put back.
                return false;
            }
            QLineEdit* box;
            Leave how;
        };
        // The filter is parented to the code box, so it is deleted with the form.
        code->installEventFilter(new LeaveFilter(code, c.leave));
        // What the button finds when it acts.
        int clicks = 0;
        QDate dateRead;
        bool stillTyping = true;
        QObject::connect(save, &QPushButton::clicked, [&] {
            ++clicks;
            dateRead = date->date();
            // Whether the date box still held unread text when the button acted; the passing cases
            // expect it false.
            stillTyping = date->typing();
        });
        int rejects = 0;
        QObject::connect(&form, &QDialog::rejected, [&] { ++rejects; });
        widgets::ApplyFormConventions(&form);
        form.show();
        QApplication::setActiveWindow(&form);
        // The form must be active for its Alt shortcuts to be seen at all.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, gabrolix::testing::kStateCapMs));
        QWidget* box = c.dateBox ? static_cast<QWidget*>(date) : code;
        box->setFocus(Qt::TabFocusReason);
        if (c.dateBox)
            date->selectAll();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key(c.key), Qt::AltModifier);
        ASSERT_TRUE(gabrolix::testing::ShortcutClicksDone(box));
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(rejects, c.rejects);
        EXPECT_EQ(said, c.messages);
        if (c.clicks > 0) {
            EXPECT_FALSE(stillTyping);
            // The date case must read the typed 2025.03.04; the code-box cases leave the starting
            // date untouched.
            EXPECT_EQ(dateRead, c.dateBox ? QDate(2025, 3, 4) : QDate(2024, 1, 1));
        } else if (c.rejects == 0) {
            // The text stays for mending, the focus on it.
            EXPECT_EQ(c.dateBox ? date->text() : code->text(), c.typed);
            // A box that refused without taking the focus back is not expected to hold it.
            if (c.leave != Leave::RefusesOnly) {
                EXPECT_TRUE(box->hasFocus());
            }
        }
    }
    // Reset so that the handler does not outlive the captured list.
    widgets::SetMessageHandler({});
}
