// The message box as a real window: each modal call is answered from inside its
// own event loop (a zero timer presses a button, a key or the window button).

#include "WaitFor.h"
#include "shell/Dialog.h"
#include "shell/Symbols.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace gabrolix::shell;

namespace {

// Four button captions for ShowMessage in slot order; an empty caption leaves that slot without a
// button.
struct Buttons {
    QString b1 = {}, b2 = {}, b3 = {}, b4 = {};
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the scripted answers and the modal hook makes every ShowMessage open a real
        // window and wait in its own loop.
        TfrmDialog::SetScriptedAnswers({});
        gabrolix::widgets::SetModalHook({});
        dlg = std::make_unique<TfrmDialog>();
    }
    void TearDown() override
    {
        // The scripted hook is static, so it is cleared here to keep it from answering calls in
        // later tests.
        TfrmDialog::SetScriptedAnswers({});
        dlg.reset();
    }

    // A modal call whose answer `action` gives once the box waits; a box the action
    // leaves open is ended by the watchdog with -1 (a fault: it hangs nothing).
    int modal(const std::function<void()>& action, const Buttons& b, const QString& msg = QStringLiteral("Üzenet"),
              int kind = 3, const QString& caption = QStringLiteral("Információ"))
    {
        bool ran = false;
        // A zero timer fires only once ShowMessage's loop is running, so the action sees the box
        // as shown; with the dialog as context, the timer is dropped if the dialog goes first.
        QTimer::singleShot(0, dlg.get(), [&] {
            ran = true;
            action();
        });
        QTimer watchdog;
        // The watchdog fires every kStateCapMs and ends the active modal dialog with -1, so an
        // action that leaves a box open fails the test instead of hanging it.
        watchdog.setInterval(gabrolix::testing::kStateCapMs);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                m->done(-1);
        });
        watchdog.start();
        const int r = dlg->ShowMessage(caption, kind, msg, b.b1, b.b2, b.b3, b.b4);
        // A false flag means the box returned before the action could run.
        EXPECT_TRUE(ran);
        return r;
    }

    // A key as the user types it: to the focused control of the box that waits.
    static void key(Qt::Key k)
    {
        QWidget* box = QApplication::activeModalWidget();
        // Falls back to the box itself when nothing inside has focus, as in a box without buttons.
        QWidget* target = box && box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, k);
        // Lets the key's effects, such as the box closing, run before the caller checks.
        QCoreApplication::processEvents();
    }

    // Looked up by object name; null when the dialog has no child of that name.
    QLabel* label() const { return dlg->findChild<QLabel*>(QStringLiteral("LabelMessage")); }
    QLabel* symbol() const { return dlg->findChild<QLabel*>(QStringLiteral("imgSzimbolum")); }
    QTimer* blink() const { return dlg->findChild<QTimer*>(QStringLiteral("timBlink")); }

    std::unique_ptr<TfrmDialog> dlg;
};

TEST_F(DialogTest, ButtonsArePlacedByTheLastNonEmptySlot)
{
    struct Case {
        Buttons buttons;
        int lefts[4];  // -1: no button in that slot
    };
    // Slots count up to the last non-empty caption and are spread evenly across the 345-pixel box:
    // four give lefts 3, 89, 175 and 261, and two give 46 and 218. So {"", "OK"} lays out two
    // slots, OK takes the second place at 218, and slot 1 stays empty.
    const Case cases[] = {
        {{"OK"}, {132, -1, -1, -1}},
        {{"Igen", "Nem"}, {46, 218, -1, -1}},
        {{"Igen", "Nem", "Súgó"}, {17, 131, 245, -1}},
        {{"OK", "Mégse", "Súgó", "Bezár"}, {3, 89, 175, 261}},
        {{"", "OK"}, {-1, 218, -1, -1}},
        {{"OK", "", "", "Mégse"}, {3, -1, -1, 261}},
        {{"", "", "Súgó"}, {-1, -1, 245, -1}},
        {{}, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        const QString captions[4] = {c.buttons.b1, c.buttons.b2, c.buttons.b3, c.buttons.b4};
        SCOPED_TRACE(QStringList(captions, captions + 4).join(u'|').toStdString());
        const int r = modal(
            [&] {
                // Whatever the buttons, the box keeps its base size and the label keeps its place;
                // every button is 80 wide on row 72.
                EXPECT_EQ(dlg->size(), QSize(345, 103));
                EXPECT_EQ(label()->size(), QSize(265, 54));
                EXPECT_EQ(label()->mapTo(dlg.get(), QPoint(0, 0)), QPoint(72, 16));
                for (int slot = 1; slot <= 4; ++slot) {
                    QPushButton* b = dlg->button(slot);
                    if (c.lefts[slot - 1] < 0) {
                        EXPECT_EQ(b, nullptr) << "slot " << slot;
                        continue;
                    }
                    ASSERT_NE(b, nullptr) << "slot " << slot;
                    EXPECT_EQ(b->geometry().left(), c.lefts[slot - 1]) << "slot " << slot;
                    EXPECT_EQ(b->y(), 72);
                    EXPECT_EQ(b->width(), 80);
                    EXPECT_EQ(b->text(), captions[slot - 1]);
                    EXPECT_TRUE(b->isVisible());
                }
                // Closing without a button press answers 2, the result each case expects.
                dlg->close();
            },
            c.buttons);
        EXPECT_EQ(r, 2);
    }
}

TEST_F(DialogTest, CaptionDecidesResultAndWhetherTheBoxCloses)
{
    struct Case {
        QString caption;
        int result;  // 0: a plain button; the box stays until closed
    };
    // The result comes from the exact caption: Bezár answers 2 like Mégse, while Ok, which differs
    // from OK only in case, and Nyomtat are plain buttons that leave the box open.
    const Case cases[] = {{"OK", 1},   {"Mégse", 2}, {"Megszakít", 3}, {"Újra", 4},   {"Visszavon", 5}, {"Igen", 6},
                          {"Nem", 7},  {"Súgó", 8},  {"Bezár", 2},     {"Ok", 0},     {"Nyomtat", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        bool stayed = false;
        const int r = modal(
            [&] {
                QTest::mouseClick(dlg->button(1), Qt::LeftButton);
                QCoreApplication::processEvents();
                // Read after processEvents, so a press that closes the box has taken effect.
                stayed = dlg->isVisible();
                if (stayed) {
                    EXPECT_NE(dlg->button(1), nullptr);
                    dlg->close();
                }
            },
            {c.caption});
        EXPECT_EQ(stayed, c.result == 0);
        // A box left open is closed by the action and gives 2; otherwise the press returns the
        // caption's number.
        EXPECT_EQ(r, c.result == 0 ? 2 : c.result);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->button(1), nullptr);  // buttons are per call
    }
}

TEST_F(DialogTest, EnterAndEscapeFollowTheButtonKinds)
{
    struct Case {
        Buttons buttons;
        Qt::Key key;
        int result;  // 0: the key does nothing; then the window button answers 2
    };
    // Return presses the button of the default kind, which need not come first. Escape answers
    // only where a button it maps to exists: Nem gives 7 and Mégse gives 2, while OK alone or
    // Bezár alone ignore it. With no buttons neither key does anything.
    const Case cases[] = {
        {{"Igen", "Nem"}, Qt::Key_Return, 6},
        {{"Igen", "Nem"}, Qt::Key_Escape, 7},
        {{"Nem", "Igen"}, Qt::Key_Enter, 6},  // the default kind has the focus, not the first button
        {{"OK"}, Qt::Key_Return, 1},
        {{"OK"}, Qt::Key_Escape, 0},
        {{"OK", "Mégse"}, Qt::Key_Escape, 2},
        {{"OK", "Mégse", "Súgó"}, Qt::Key_Return, 1},
        {{"Bezár"}, Qt::Key_Escape, 0},
        {{}, Qt::Key_Return, 0},
        {{}, Qt::Key_Escape, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.buttons.b1 + u'|' + c.buttons.b2 + u' ' + QString::number(c.key, 16)).toStdString());
        bool stayed = false;
        const int r = modal(
            [&] {
                key(c.key);
                stayed = dlg->isVisible();
                if (stayed)
                    dlg->close();
            },
            c.buttons);
        EXPECT_EQ(stayed, c.result == 0);
        EXPECT_EQ(r, c.result == 0 ? 2 : c.result);
    }
}

TEST_F(DialogTest, BoxShowsCaptionTextAndSymbolOnTopInTheMiddle)
{
    modal(
        [&] {
            EXPECT_EQ(dlg->windowTitle(), "Kérdés");
            // The \r in the message becomes a line break, and the markup stays as plain characters
            // in the label text.
            EXPECT_EQ(label()->text(), "Első sor\nMásodik sor <b>nem félkövér</b>");
            EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_TRUE(dlg->isModal());
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            const QPoint off = dlg->frameGeometry().center() - screen.center();
            // The window's centre must lie within 40 pixels, Manhattan distance, of the primary
            // screen's available centre.
            EXPECT_LE(off.manhattanLength(), 40);
            dlg->close();
        },
        {"Igen", "Nem"}, "Első sor\rMásodik sor <b>nem félkövér</b>", 4, "Kérdés");
    // Kind 4 with offset 0 names D4, and the name is still known after the box has closed.
    EXPECT_EQ(dlg->symbolName(), "D4");
}

TEST_F(DialogTest, SymbolFollowsKindAndOffsetAndStaysWithoutAPicture)
{
    struct Step {
        int offset, kind;
        QString shown;
    };
    // The name is D followed by kind + offset, so offset 10 with kind 9 gives D19. From offset 10
    // with kind 1 (D11) onward, every combination that names no picture, such as 10 + 12 or 0 +
    // 10, also shows D11.
    const Step steps[] = {
        {0, 2, "D2"},  {10, 1, "D11"}, {10, 12, "D11"}, {10, 0, "D11"}, {10, 20, "D11"},
        {0, 10, "D11"}, {0, -3, "D11"}, {0, 9, "D9"},    {10, 9, "D19"},
    };
    // Before any call, no symbol is named.
    EXPECT_EQ(dlg->symbolName(), "");
    for (const Step& s : steps) {
        SCOPED_TRACE(QStringLiteral("offset %1 kind %2").arg(s.offset).arg(s.kind).toStdString());
        dlg->SymbolOffset = s.offset;
        QImage shown;
        modal(
            [&] {
                shown = symbol()->pixmap().toImage();
                dlg->close();
            },
            {"OK"}, "x", s.kind);
        EXPECT_EQ(dlg->symbolName(), s.shown);
        const QImage expected = SymbolImage(s.shown);
        // The label's pixmap must equal SymbolImage for that name, pixel for pixel, once converted
        // to the same format.
        EXPECT_EQ(shown.convertToFormat(expected.format()), expected);
    }
}

TEST_F(DialogTest, LongTextGrowsTheBoxAndNothingIsCut)
{
    const QString path = QStringLiteral("C:\\Gabrolix\\Adatok\\Raktar_1\\") + QString(60, u'x') + QStringLiteral(".DB");
    QStringList lines;
    for (int i = 1; i <= 8; ++i)
        lines << QStringLiteral("%1. sor: a művelet nem sikerült, mert a tábla zárolva van.").arg(i);
    QStringList many;
    for (int i = 1; i <= 300; ++i)
        many << QStringLiteral("Hiányzó anyag: %1").arg(i);

    // There are two messages: eight sentences plus a long path, and three hundred short lines.
    // Only the second exceeds 3000 characters and counts as more than a screen.
    for (const QString& msg : QStringList{lines.join(u'\r') + u'\r' + path, many.join(u'\r')}) {
        const bool huge = msg.size() > 3000;
        SCOPED_TRACE(huge ? "more than a screen" : "a few lines and a long path");
        modal(
            [&] {
                QLabel* l = label();
                auto* area = dlg->findChild<QScrollArea*>();
                const int areaBottom = area->geometry().bottom();
                // The whole text is laid out inside the label, no word runs past its edge; the box
                // widens so that no sentence breaks, up to a readable width.
                EXPECT_GE(l->height(), l->heightForWidth(l->width()));
                EXPECT_LE(l->minimumSizeHint().width(), l->width());
                EXPECT_LE(area->width(), 600);
                if (!huge) {
                    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(lines[0]));
                }
                // The box widens by exactly what the scroll area gains over the label's base width
                // of 265.
                EXPECT_EQ(dlg->width(), 345 + area->width() - 265);
                EXPECT_LE(dlg->frameGeometry().width(), dlg->screen()->availableGeometry().width());
                EXPECT_GT(areaBottom, 16 + 54);
                QPushButton* ok = dlg->button(1);
                EXPECT_GT(ok->y(), areaBottom);
                // The OK row and the box height move down by what the area gains over the base
                // height of 54, so the buttons always sit below the text.
                EXPECT_EQ(ok->y() - 72, area->height() - 54);
                EXPECT_EQ(dlg->height(), 103 + area->height() - 54);
                if (huge) {
                    EXPECT_LE(dlg->frameGeometry().height(), dlg->screen()->availableGeometry().height());
                    // Text taller than the screen keeps the box within it and scrolls instead.
                    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
                } else {
                    // Text that fits shows without scrolling, because the area is exactly as tall
                    // as the label.
                    EXPECT_EQ(area->height(), l->height());
                }
                QTest::mouseClick(ok, Qt::LeftButton);
            },
            {"OK"}, msg, 2, "Hiba!");
    }
    // A short text after a long one: the box is back to its own size.
    modal([&] { EXPECT_EQ(dlg->size(), QSize(345, 103)); EXPECT_EQ(dlg->button(1)->y(), 72); dlg->close(); },
          {"OK"});
}

TEST_F(DialogTest, ProgressBoxReturnsAtOnceBlinksAndBlocksTheOtherWindows)
{
    QWidget other;
    auto* edit = new QLineEdit(&other);
    auto* push = new QPushButton(QStringLiteral("Mentés"), &other);
    auto* layout = new QVBoxLayout(&other);
    layout->addWidget(edit);
    layout->addWidget(push);
    int clicks = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++clicks; });
    other.show();
    QCoreApplication::processEvents();

    // NonModal turns the next call into a progress box: ShowMessage returns 1 at once and resets
    // NonModal to false.
    dlg->NonModal = true;
    EXPECT_EQ(dlg->ShowMessage("Folyamat", 9, "Kérem várjon, lekérdezés folyamatban...\rEz több percet is igénybevehet!"),
              1);
    EXPECT_FALSE(dlg->NonModal);
    EXPECT_TRUE(dlg->isVisible());
    // The box is not modal in Qt's sense, yet the typing and the click below show that the other
    // window gets no input while it is up.
    EXPECT_FALSE(dlg->isModal());
    EXPECT_TRUE(dlg->progressShowing());
    EXPECT_EQ(dlg->symbolName(), "D9");
    ASSERT_TRUE(blink()->isActive());
    // The symbol blinks on a 500 ms timer.
    EXPECT_EQ(blink()->interval(), 500);

    blink()->setInterval(5);  // the same toggling, quicker
    // Waits for one hide and one show, so the toggle is seen in both directions.
    EXPECT_TRUE(gabrolix::testing::Eventually([&] { return symbol()->isHidden(); }));
    EXPECT_TRUE(gabrolix::testing::Eventually([&] { return !symbol()->isHidden(); }));

    QTest::keyClicks(edit, "abc");
    QTest::mouseClick(push, Qt::LeftButton);
    // Typing and clicks aimed at the other window are swallowed while the progress box shows.
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(clicks, 0);

    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    // Closing stops the blink and leaves the symbol visible, so a later box does not start with it
    // hidden.
    EXPECT_FALSE(dlg->progressShowing());
    EXPECT_FALSE(blink()->isActive());
    EXPECT_FALSE(symbol()->isHidden());

    QTest::keyClicks(edit, "abc");
    QTest::mouseClick(push, Qt::LeftButton);
    // Once the box closes, the other window takes input again.
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(clicks, 1);
}

TEST_F(DialogTest, ModalCallHidesTheProgressBox)
{
    dlg->NonModal = true;
    dlg->ShowMessage("Folyamat", 9, "Kérem várjon...");
    blink()->setInterval(5);
    // The symbol is caught hidden mid-blink, so the modal call below must show it again.
    ASSERT_TRUE(gabrolix::testing::Eventually([&] { return symbol()->isHidden(); }));

    const int r = modal(
        [&] {
            // The modal call reuses the same window as the active modal widget, with the blink off
            // and the progress state ended.
            EXPECT_EQ(QApplication::activeModalWidget(), dlg.get());
            EXPECT_FALSE(blink()->isActive());
            EXPECT_FALSE(symbol()->isHidden());
            EXPECT_FALSE(dlg->progressShowing());
            // Kind 2 with offset 0 shows D2 in place of the progress symbol D9.
            EXPECT_EQ(dlg->symbolName(), "D2");
            QTest::mouseClick(dlg->button(1), Qt::LeftButton);
        },
        {"OK"}, "A művelet nem sikerült!", 2, "Hiba!");
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->progressShowing());
}

TEST_F(DialogTest, MessageRaisedWhileABoxWaitsGetsABoxOfItsOwn)
{
    const int r = modal(
        [&] {
            // A modal message from a timer, then a whole progress call (show, close).
            QTimer::singleShot(0, [] { key(Qt::Key_Return); });
            // The zero timer presses Return in the nested box, which answers 1; a nested progress
            // box is then shown and closed.
            EXPECT_EQ(dlg->ShowMessage("Hiba!", 2, "Hálózati hiba", "OK"), 1);
            dlg->NonModal = true;
            EXPECT_EQ(dlg->ShowMessage("Folyamat", 9, "Kérem várjon..."), 1);
            dlg->close();

            // After the nested calls, the outer box is still visible with its own buttons and
            // symbol, and its Nem button still returns 7.
            EXPECT_TRUE(dlg->isVisible());
            ASSERT_NE(dlg->button(2), nullptr);
            EXPECT_EQ(dlg->button(2)->text(), "Nem");
            EXPECT_EQ(dlg->symbolName(), "D4");
            QTest::mouseClick(dlg->button(2), Qt::LeftButton);
        },
        {"Igen", "Nem"}, "Biztosan?", 4, "Kérdés");
    EXPECT_EQ(r, 7);
}

TEST_F(DialogTest, ScriptedAnswersRecordEveryCallAndShowNoWindow)
{
    std::vector<TfrmDialog::Record> seen;
    QString secondButton;
    // With a scripted hook no window appears; the hook receives a record of each call, and its
    // value becomes a modal call's result.
    TfrmDialog::SetScriptedAnswers([&](const TfrmDialog::Record& rec) {
        seen.push_back(rec);
        // The buttons exist while the hook runs and are gone once the call returns.
        secondButton = dlg->button(2) ? dlg->button(2)->text() : QString();
        return 5;
    });
    dlg->SymbolOffset = 10;
    EXPECT_EQ(dlg->ShowMessage("Kérdés", 4, "Első\rMásodik", "Igen", "Nem"), 5);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->button(1), nullptr);
    EXPECT_EQ(secondButton, "Nem");

    dlg->NonModal = true;
    EXPECT_EQ(dlg->ShowMessage("Folyamat", 9, "Kérem várjon..."), 1);  // whatever the hook says
    EXPECT_FALSE(dlg->NonModal);
    EXPECT_FALSE(dlg->isVisible());
    // The progress state is kept without a visible window, and close() ends it.
    EXPECT_TRUE(dlg->progressShowing());
    dlg->close();
    EXPECT_FALSE(dlg->progressShowing());

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "Kérdés");
    EXPECT_EQ(seen[0].kind, 4);
    EXPECT_EQ(seen[0].text, "Első\rMásodik");
    // Buttons are recorded as all four slots, empty ones included.
    EXPECT_EQ(seen[0].buttons, QStringList({"Igen", "Nem", "", ""}));
    EXPECT_FALSE(seen[0].nonModal);
    // The recorded symbol includes SymbolOffset: kind 4 + 10 gives D14, and kind 9 + 10 gives D19.
    EXPECT_EQ(seen[0].symbol, "D14");
    EXPECT_TRUE(seen[1].nonModal);
    EXPECT_EQ(seen[1].symbol, "D19");
}

TEST(Symbols, EighteenDistinctPicturesAndNoOthers)
{
    QSet<QByteArray> distinct;
    // The valid names are D1 to D9 and D11 to D19; D10 has no picture.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
        const QString name = QStringLiteral("D%1").arg(n);
        SCOPED_TRACE(name.toStdString());
        const QImage img = SymbolImage(name);
        ASSERT_EQ(img.size(), QSize(32, 32));
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(img.pixel(x, y)) == 255;
        EXPECT_GT(opaque, 150);  // a drawn picture, not a blank square
        // At least one pixel must be see-through, so a picture never fills the whole square.
        EXPECT_LT(opaque, 32 * 32);
        // The raw pixel bytes are the set key, so two identical pictures would count once and the
        // count of 18 would fail.
        distinct.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    }
    EXPECT_EQ(distinct.size(), 18);
    // Any other name, including a leading zero, lower case, a negative number or trailing text,
    // gives a null image.
    for (const char* name : {"D0", "D10", "D20", "D22", "D01", "d1", "D", "", "D-1", "X1", "D1x"})
        EXPECT_TRUE(SymbolImage(QString::fromLatin1(name)).isNull()) << name;
}

}  // namespace

// The lock wait's notice comes up beside the query's progress box, each blocking the
// other windows; told to close, each goes, in either order, and the other windows take
// input again.
TEST_F(DialogTest, TwoProgressBoxesEachCloseWhenTold)
{
    // Each order runs with fresh windows, so a box left blocking in the first round cannot affect
    // the second.
    for (const bool noticeFirst : {true, false}) {
        SCOPED_TRACE(noticeFirst ? "the notice closed first" : "the progress box closed first");
        QWidget other;
        auto* push = new QPushButton(QStringLiteral("Mentés"), &other);
        (new QVBoxLayout(&other))->addWidget(push);
        int clicks = 0;
        QObject::connect(push, &QPushButton::clicked, [&] { ++clicks; });
        other.show();
        // The notice is a second dialog, parented to the other window and shown as a progress box
        // beside dlg.
        TfrmDialog notice(&other);
        dlg->NonModal = true;
        dlg->ShowMessage("Folyamat", 9, kQueryProgress);
        notice.NonModal = true;
        notice.ShowMessage("Folyamat", 9, kLockWaitProgress);
        ASSERT_TRUE(dlg->isVisible() && notice.isVisible());
        (noticeFirst ? static_cast<QWidget&>(notice) : *dlg).close();
        (noticeFirst ? static_cast<QWidget&>(*dlg) : notice).close();
        EXPECT_FALSE(notice.isVisible());
        EXPECT_FALSE(dlg->isVisible());
        // The click counts only if neither box still blocks the other window.
        QTest::mouseClick(push, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
    }
}
