// The date boxes: a date typed whole over the selected text is taken whole, in the
// forms a Hungarian user types; a text that is no date is refused and stays; the
// calendar of a limited box offers only the days within its limits.
#include "WaitFor.h"
#include "widgets/Controls.h"
#include "widgets/EntryDateBox.h"
#include "widgets/FlEdit.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace gabrolix;

namespace {

// A window with the date box and a line edit after it, for Tab to go to.
struct Window {
    explicit Window(QDateEdit* box) : box(box)
    {
        box->setParent(&dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(next);
        QWidget::setTabOrder(before, box);
        QWidget::setTabOrder(box, next);
        box->setDate(QDate(2026, 3, 4));
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, gabrolix::testing::kStateCapMs));
        widgets::SetMessageHandler([this](const QString&, int, const QString& text, const QStringList&) {
            messages << text;
            return 1;
        });
    }
    ~Window() { widgets::SetMessageHandler(nullptr); }
    // Selects the whole text and types `text` key by key, then Tab.
    void typeAndTab(const QString& text)
    {
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    QDialog dialog;
    QDateEdit* box;
    QLineEdit* before = new QLineEdit(&dialog);
    QLineEdit* next = new QLineEdit(&dialog);
    QStringList messages;
};

}  // namespace

TEST(DateBoxTest, DateTypedWholeIsTakenWholeOrRefusedAndKept)
{
    const struct {
        const char* typed;
        QDate date;  // invalid: refused, the text stays and the date is the one before
    } cases[] = {
        {"2025.11.20", QDate(2025, 11, 20)},
        {"2025. 11. 20.", QDate(2025, 11, 20)},
        {"2025-11-20", QDate(2025, 11, 20)},
        {"20251120", QDate(2025, 11, 20)},
        {"2025.1.5", QDate(2025, 1, 5)},
        {"2024.02.29", QDate(2024, 2, 29)},
        {"2025.02.29", {}},
        {"2025.13.01", {}},
        {"20.11.2025", {}},
        {"tegnap", {}},
        {"2025.11", {}},
    };
    const std::function<QDateEdit*()> boxes[] = {
        [] { return widgets::DateBox(nullptr, "dtp"); },
        [] { return new widgets::EntryDateBox(nullptr, "dtp"); },
    };
    for (const auto& make : boxes)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            Window w(make());
            w.typeAndTab(QString::fromUtf8(c.typed));
            if (c.date.isValid()) {
                EXPECT_EQ(w.box->date(), c.date);
                EXPECT_EQ(w.box->text(), c.date.toString("yyyy. MM. dd."));
                EXPECT_TRUE(w.messages.isEmpty());
                EXPECT_TRUE(w.next->hasFocus()) << "Tab leaves the box";
            } else {
                EXPECT_EQ(w.box->date(), QDate(2026, 3, 4));
                EXPECT_EQ(w.box->text(), QString::fromUtf8(c.typed)) << "kept for mending";
                EXPECT_EQ(w.messages, QStringList({widgets::DateEdit::BadDateText}));
                EXPECT_TRUE(w.box->hasFocus());
            }
        }
}

// A date the box's range cannot take is refused by that range, not as a text that is
// no date; the typed text stays for mending.
TEST(DateBoxTest, DateOutsideTheBoxRangeIsRefusedNamingTheRange)
{
    Window w(widgets::DateBox(nullptr, "dtp"));
    w.box->setDateRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
    w.typeAndTab(QStringLiteral("2025.11.20"));
    EXPECT_EQ(w.box->date(), QDate(2026, 3, 4));
    EXPECT_EQ(w.box->text(), QStringLiteral("2025.11.20"));
    EXPECT_EQ(w.messages, QStringList({QString::fromUtf8("Hibás dátum!\rA dátum 2026. 01. 01. és 2026. 12. 31. közötti lehet.")}));
    EXPECT_TRUE(w.box->hasFocus());
}

// Tab into the box selects its year, as the Enter order does: a date typed from there is
// taken whole as well, and a year typed alone changes the year.
TEST(DateBoxTest, DateTypedAfterTabbingInIsTakenWhole)
{
    const struct {
        const char* typed;
        QDate date;
    } cases[] = {
        {"2025.11.20", QDate(2025, 11, 20)},
        {"2025. 11. 20.", QDate(2025, 11, 20)},
        {"20251120", QDate(2025, 11, 20)},
        {"2025", QDate(2025, 3, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Window w(new widgets::EntryDateBox(nullptr, "dtp"));
        w.before->setFocus();
        QTest::keyClick(w.before, Qt::Key_Tab);
        ASSERT_TRUE(w.box->hasFocus());
        QTest::keyClicks(w.box, QString::fromUtf8(c.typed));
        QTest::keyClick(w.box, Qt::Key_Tab);
        EXPECT_EQ(w.box->date(), c.date);
        EXPECT_EQ(w.box->text(), c.date.toString("yyyy. MM. dd."));
        EXPECT_TRUE(w.messages.isEmpty());
    }
}

// The date typed whole is taken on Enter too, and a refused text mended is taken then.
TEST(DateBoxTest, EnterTakesTheTypedDateAndAMendedTextIsTaken)
{
    Window w(widgets::DateBox(nullptr, "dtp"));
    QDate changed;
    QObject::connect(w.box, &QDateEdit::dateChanged, [&changed](QDate d) { changed = d; });
    w.box->setFocus(Qt::TabFocusReason);
    w.box->selectAll();
    QTest::keyClicks(w.box, "2025.11.2x");
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_EQ(w.messages.size(), 1);
    EXPECT_FALSE(changed.isValid()) << "nothing taken while typing";
    EXPECT_EQ(w.box->text(), "2025.11.2x");
    QTest::keyClick(w.box, Qt::Key_End);
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QTest::keyClick(w.box, Qt::Key_1);
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_EQ(changed, QDate(2025, 11, 21));
    EXPECT_EQ(w.box->text(), "2025. 11. 21.");
    EXPECT_EQ(w.messages.size(), 1);
}

// Qt gives the calendar the box's own range each time it opens; the limits must hold
// in the calendar that is shown, so that no closed day can be picked.
TEST(DateBoxTest, CalendarOffersOnlyTheDaysWithinTheLimits)
{
    auto* box = new widgets::EntryDateBox(nullptr, "dtp");
    Window w(box);
    box->setLimits(QDate(2026, 3, 1), QDate(2027, 12, 31));
    box->setDate(QDate(2026, 3, 4));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    QCalendarWidget* c = box->calendarWidget();
    ASSERT_TRUE(c->isVisible()) << "the calendar is open";
    EXPECT_EQ(c->minimumDate(), QDate(2026, 3, 1));
    EXPECT_EQ(c->maximumDate(), QDate(2027, 12, 31));
    EXPECT_EQ(c->selectedDate(), QDate(2026, 3, 4));
    c->window()->close();
    EXPECT_EQ(box->date(), QDate(2026, 3, 4));
}

namespace {

// The state of a line edit's text, cursor and selection, put on another one.
void CopyEditState(const QLineEdit* from, QLineEdit* to)
{
    to->setText(from->text());
    if (!from->hasSelectedText()) {
        to->setCursorPosition(from->cursorPosition());
        return;
    }
    const int start = from->selectionStart(), length = from->selectedText().size();
    if (from->cursorPosition() == start)
        to->setSelection(start + length, -length);
    else
        to->setSelection(start, length);
}

// Counts the key presses that reach the window past its widgets.
struct KeyCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

}  // namespace

// While a date is typed, and after it was refused, every key ends in the box: the text
// as a plain line edit leaves it, and a key the text does not take reaches the window
// once, never handed back to the box again. Up and Down step a date only: a text that is
// none is refused, as it stands.
TEST(DateBoxTest, EveryKeyWhileTypingEndsInTheBox)
{
    const Qt::Key keys[] = {Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                            Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_A, Qt::Key_B,  Qt::Key_K,    Qt::Key_5};
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                               Qt::ShiftModifier | Qt::ControlModifier};
    for (const bool refused : {false, true})
        for (const Qt::Key key : keys)
            for (const Qt::KeyboardModifiers mods : modifiers) {
                SCOPED_TRACE(QString("%1 key %2 modifiers %3")
                                 .arg(refused ? "refused" : "typing")
                                 .arg(QKeySequence(key).toString())
                                 .arg(int(mods))
                                 .toStdString());
                Window w(new widgets::EntryDateBox(nullptr, "dtp"));
                w.box->setFocus(Qt::TabFocusReason);
                w.box->selectAll();
                QTest::keyClicks(w.box, "2026.03.0");
                if (refused) {
                    QTest::keyClick(w.box, Qt::Key_Tab);
                    ASSERT_EQ(w.messages.size(), 1);
                }
                ASSERT_TRUE(w.box->hasFocus());
                QLineEdit* edit = w.box->findChild<QLineEdit*>();
                QWidget plainWindow;
                auto* plain = new QLineEdit(&plainWindow);
                CopyEditState(edit, plain);
                KeyCounter counter, plainCounter;
                w.dialog.installEventFilter(&counter);
                plainWindow.installEventFilter(&plainCounter);
                const QString before = edit->text();
                const qsizetype shown = w.messages.size();
                QTest::keyClick(w.box, key, mods);
                if (key == Qt::Key_Up || key == Qt::Key_Down) {
                    EXPECT_EQ(edit->text(), before);
                    EXPECT_EQ(w.messages.size(), shown + 1);
                    EXPECT_EQ(w.messages.last(), widgets::DateEdit::BadDateText);
                    // Only the modifier keys, which nothing takes, reach the window.
                    const int modifierKeys = (mods & Qt::ShiftModifier ? 1 : 0) + (mods & Qt::ControlModifier ? 1 : 0);
                    EXPECT_EQ(counter.presses, modifierKeys);
                } else {
                    QTest::keyClick(plain, key, mods);
                    EXPECT_EQ(edit->text(), plain->text());
                    EXPECT_EQ(edit->selectedText(), plain->selectedText());
                    EXPECT_EQ(counter.presses, plainCounter.presses) << "taken, or ignored once";
                    EXPECT_EQ(w.messages.size(), shown);
                }
                EXPECT_EQ(w.box->date(), QDate(2026, 3, 4));
                EXPECT_TRUE(w.box->hasFocus());
            }
}

namespace {

// A left click on the box's text just before the character at `position`.
void ClickAt(QLineEdit* edit, int position)
{
    for (int x = 0; x < edit->width(); ++x)
        if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == position) {
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
            return;
        }
    ADD_FAILURE() << "no place for position " << position;
}

}  // namespace

// Wherever the click puts the cursor and whatever is selected, a date typed whole is
// taken whole; a year alone changes the year, as after Tab, while the old month and day
// are in sight; anything less is refused and kept. Typed digits never mix into the old
// month or day.
TEST(DateBoxTest, DateTypedAfterAClickAnywhereIsTakenWhole)
{
    // The box holds 2026. 03. 04.; the positions count in "2026. 03. 04.".
    const std::pair<const char*, std::function<void(QLineEdit*)>> wheres[] = {
        {"a click at the start", [](QLineEdit* e) { ClickAt(e, 0); }},
        {"a click in the year", [](QLineEdit* e) { ClickAt(e, 2); }},
        {"a click in the month", [](QLineEdit* e) { ClickAt(e, 7); }},
        {"a click in the day, then Home",
         [](QLineEdit* e) {
             ClickAt(e, 11);
             QTest::keyClick(e, Qt::Key_Home);
         }},
        {"a click at the end", [](QLineEdit* e) { ClickAt(e, 13); }},
        {"the month selected",
         [](QLineEdit* e) {
             ClickAt(e, 6);
             e->setSelection(6, 2);
         }},
        {"the day selected backwards",
         [](QLineEdit* e) {
             ClickAt(e, 12);
             e->setSelection(12, -2);
         }},
        {"the year selected by Tab", [](QLineEdit*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
    };
    const struct {
        const char* typed;
        QDate date;  // invalid: refused, kept as typed over the year
    } texts[] = {
        {"2025.11.20", QDate(2025, 11, 20)},
        {"2025. 11. 20.", QDate(2025, 11, 20)},
        {"20251120", QDate(2025, 11, 20)},
        {"2025", QDate(2025, 3, 4)},
        {"2025.11", {}},
        {"11", {}},
    };
    for (const auto& [where, place] : wheres)
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(where) + ", typed " + t.typed);
            Window w(widgets::DateBox(nullptr, "dtp"));
            w.before->setFocus();
            QLineEdit* edit = w.box->findChild<QLineEdit*>();
            place(edit);
            ASSERT_TRUE(w.box->hasFocus());
            QTest::keyClicks(w.box, QString::fromUtf8(t.typed));
            QTest::keyClick(w.box, Qt::Key_Tab);
            if (t.date.isValid()) {
                EXPECT_EQ(w.box->date(), t.date);
                EXPECT_EQ(w.box->text(), t.date.toString("yyyy. MM. dd."));
                EXPECT_TRUE(w.messages.isEmpty());
            } else {
                EXPECT_EQ(w.box->date(), QDate(2026, 3, 4));
                EXPECT_EQ(w.box->text(), QString::fromUtf8(t.typed) + ". 03. 04.") << "kept for mending";
                EXPECT_EQ(w.messages, QStringList({widgets::DateEdit::BadDateText}));
                EXPECT_TRUE(w.box->hasFocus());
            }
        }
}

// The cancel of an entry dialog closes it with its boxes unchecked: a date outside its
// limits, a text that is no date or no number would otherwise be refused on the way out
// and keep the window open. So whether the cancel is clicked or given the focus by the
// window's closing.
TEST(DateBoxTest, CancelClosesAnEntryDialogWithItsBoxesUnchecked)
{
    enum class How { Click, FocusMoved };
    const std::pair<const char*, How> hows[] = {{"clicked", How::Click}, {"the focus moved to it", How::FocusMoved}};
    // "": the date outside the limits as it stands; else the text typed into the box.
    for (const char* typed : {"", "2026.13.01", "1e3"})
        for (const auto& [how, way] : hows) {
            SCOPED_TRACE(std::string(*typed ? typed : "date outside the limits") + ", " + how);
            QDialog dialog;
            auto* box = new widgets::EntryDateBox(&dialog, "dtp");
            const bool inNumber = QLatin1String(typed) == QLatin1String("1e3");
            box->setLimits(QDate(2026, 3, 1), QDate(2027, 12, 31));
            box->setDate(inNumber ? QDate(2026, 3, 20) : QDate(2026, 2, 20));  // else before the limits
            int refusals = 0;
            box->OnRefuse = [&refusals](bool) { ++refusals; };
            auto* number = new widgets::FlEdit(&dialog, "fle");
            auto* body = new QVBoxLayout;
            body->addWidget(box);
            body->addWidget(number);
            const widgets::EntryButtons b = widgets::EntryDialogFrame(&dialog, body, QString(), [] {});
            QStringList messages;
            widgets::SetMessageHandler([&messages](const QString&, int, const QString& text, const QStringList&) {
                messages << text;
                return 1;
            });
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, gabrolix::testing::kStateCapMs));
            QWidget* field = inNumber ? static_cast<QWidget*>(number) : box;
            field->setFocus(Qt::TabFocusReason);
            if (*typed) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, typed);
            }
            switch (way) {
            case How::Click: QTest::mouseClick(b.cancel, Qt::LeftButton); break;
            case How::FocusMoved:
                b.cancel->setFocus(Qt::OtherFocusReason);
                if (refusals == 0 && messages.isEmpty())
                    dialog.reject();
                break;
            }
            widgets::SetMessageHandler(nullptr);
            EXPECT_EQ(refusals, 0);
            EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
}
