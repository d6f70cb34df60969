// The numeric edit: what it takes of a typed text (whole or not at all), what leaving it
// does in each refusal mode, what the refusal says, and how the digits and the program's
// values are shown.
#include "widgets/FlEdit.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using gabrolix::widgets::FlEdit;
using Refusal = FlEdit::Refusal;

namespace {

const QString kNbsp = QString(QChar(0x00A0));

struct Edit {
    explicit Edit(int digits, double minimum = -FlEdit::kMaxValue, double maximum = FlEdit::kMaxValue)
        : edit(nullptr, QStringLiteral("edt"), digits, minimum, maximum)
    {
        edit.OnChange = [this] { changes << edit.text(); };
        edit.OnRefuse = [this](const QString& text) { refusals << text; };
    }
    // Replaces the text key by key, as a user does.
    void type(const QString& text)
    {
        edit.selectAll();
        if (text.isEmpty())
            QTest::keyClick(&edit, Qt::Key_Delete);
        else
            QTest::keyClicks(&edit, text);
    }
    void leave()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
    }
    FlEdit edit;
    QStringList changes, refusals;
};

// The messages shown while it lives.
struct Messages {
    Messages()
    {
        gabrolix::widgets::SetMessageHandler([this](const QString&, int, const QString& text, const QStringList&) {
            shown << text;
            return 1;
        });
    }
    ~Messages() { gabrolix::widgets::SetMessageHandler(nullptr); }
    QStringList shown;
};

}  // namespace

// The boxes of the screens, each with what it makes of a typed text: taken whole (the text it
// shows then) or refused, the text left as typed. Leaving a box that refuses on leaving says
// what is wrong and keeps the focus there; a box left to the save says nothing yet.
TEST(FlEditTest, ATypedTextIsTakenWholeOrRefusedWhole)
{
    struct Box {
        const char* name;
        int digits;
        double minimum, maximum;
        bool grouped, emptyIsZero;
        Refusal refusal;
    };
    const Box quantity{"quantity", 2, -FlEdit::kMaxValue, FlEdit::kMaxValue, false, true, Refusal::OnLeave};
    const Box price{"unit price", 2, -FlEdit::kMaxValue, FlEdit::kMaxValue, true, true, Refusal::OnLeave};
    const Box money{"money", 2, 0, 1000000, true, false, Refusal::AtSave};
    const Box persons{"headcount", 0, 0, 1000000, false, false, Refusal::AtSave};
    const Box days{"days", 0, 1, 9999, false, false, Refusal::AtSave};
    const QString noNumber = QStringLiteral("nem szám");
    const QString range = QStringLiteral("A szám ");
    const QString whole = QStringLiteral("egész számot vár");
    const struct {
        const Box& box;
        const char* typed;
        const char* taken;  // the text shown once taken; nullptr: refused
        const QString& why;
    } cases[] = {
        {quantity, "1e3", nullptr, noNumber},
        {quantity, "1 000", "1000,00", range},
        {quantity, "12,345.6", nullptr, noNumber},
        {quantity, "99999999", nullptr, range},
        {quantity, "1,234", nullptr, range},
        {quantity, "1,250", "1,25", range},
        {quantity, "-5", "-5,00", range},
        {price, "123456789012", nullptr, range},
        {price, "1 000", "1\u00A0000,00", range},
        {price, "12 3456", nullptr, noNumber},
        {price, "3.5", "3,50", range},
        {money, "1e3", nullptr, noNumber},
        {money, "1 000,5", "1 000,5", range},
        {money, "1000000,01", nullptr, range},
        {money, "", nullptr, range},
        {persons, "-5", nullptr, range},
        {persons, "1 000", "1 000", range},
        {persons, "12,5", nullptr, whole},
        {persons, "1.000", nullptr, whole},
        {persons, "12.000", nullptr, whole},
        {persons, "1,000", nullptr, whole},
        {persons, "1000", "1000", range},
        {persons, "5x", nullptr, noNumber},
        {days, "0", nullptr, range},
        {days, "123456789012", nullptr, range},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box.name) + ": " + c.typed);
        Messages messages;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new FlEdit(&window, QStringLiteral("edt"), c.box.digits, c.box.minimum, c.box.maximum);
        box->SetGrouped(c.box.grouped);
        box->SetEmptyIsZero(c.box.emptyIsZero);
        box->SetRefusal(c.box.refusal);
        box->SetValue(7);
        auto* next = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        if (!*c.typed)
            QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.typed)) << "typing keeps every key";
        EXPECT_TRUE(messages.shown.isEmpty());
        next->setFocus(Qt::TabFocusReason);

        const bool onLeave = c.box.refusal == Refusal::OnLeave;
        if (c.taken) {
            EXPECT_EQ(box->text(), QString::fromUtf8(c.taken));
            EXPECT_TRUE(box->Checked().has_value());
            EXPECT_TRUE(messages.shown.isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), next);
            continue;
        }
        EXPECT_EQ(box->text(), QString::fromUtf8(c.typed)) << "the whole text stays";
        EXPECT_EQ(box->Checked(), std::nullopt) << "no part of the text is taken";
        const QString why = box->RefusalText();
        EXPECT_TRUE(why.startsWith(FlEdit::ErrorText + u'\r')) << why.toStdString();
        EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
        if (onLeave) {
            EXPECT_EQ(messages.shown, QStringList{why});
            EXPECT_EQ(QApplication::focusWidget(), box) << "the focus stays on it";
        } else {
            EXPECT_TRUE(messages.shown.isEmpty()) << "the save says it";
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
    }
}

// What the refusal says: a text that is no number is told so, with how a number is written,
// rather than given a range the number meant may lie in.
TEST(FlEditTest, TheRefusalSaysWhatIsWrong)
{
    Edit e(2, 0, FlEdit::kMaxValue);
    EXPECT_EQ(e.edit.RefusalText(), "Hibás a bevitt adat!\rA szám 0 és 10" + kNbsp + "000" + kNbsp
                                        + "000 közötti lehet, legfeljebb 2 tizedesjeggyel.");
    e.type("1e3");
    EXPECT_EQ(e.edit.RefusalText(), "Hibás a bevitt adat!\r„1e3” nem szám. Számjegyekkel írja, tizedesvesszővel; "
                                    "az ezreseket szóköz választhatja el (például 1" + kNbsp + "234,5).");
    e.type("20000000");
    EXPECT_TRUE(e.edit.RefusalText().contains("közötti lehet")) << e.edit.RefusalText().toStdString();
    FlEdit count(nullptr, QStringLiteral("edt"), 0, 1, 10000);
    EXPECT_EQ(count.RefusalText(), "Hibás a bevitt adat!\rA szám 1 és 10" + kNbsp + "000 közötti lehet, tizedesjegy nélkül.");
    count.setText("12abc");
    EXPECT_EQ(count.RefusalText(), "Hibás a bevitt adat!\r„12abc” nem szám. Számjegyekkel írja; az ezreseket szóköz "
                                   "választhatja el (például 1" + kNbsp + "234).");
    // No decimals: a comma or point is refused as such, with a thousand written as it is taken.
    count.setText("1.000");
    EXPECT_EQ(count.RefusalText(), "Hibás a bevitt adat!\r„1.000”: a mező 1 és 10" + kNbsp
                                       + "000 közötti egész számot vár (például 1" + kNbsp
                                       + "000), vessző és pont nélkül; az ezreseket szóköz választhatja el.");
    FlEdit percent(nullptr, QStringLiteral("edt"), 0, 0, 100);
    percent.setText("1,5");
    EXPECT_EQ(percent.RefusalText(), "Hibás a bevitt adat!\r„1,5”: a mező 0 és 100 közötti egész számot vár, vessző és pont nélkül.");
    count.setText(QString(40, u'9') + u'x');
    EXPECT_TRUE(count.RefusalText().contains(QString(20, u'9') + u'…')) << "a long text is named by its start";
}

// Refused as it is left: the message, and the text stays as typed; taken: the value shown.
TEST(FlEditTest, LeavingRefusesWhatTheFieldCannotTake)
{
    struct Case {
        const char* name;
        int digits;
        bool emptyIsZero;
        const char* typed;
        const char* shownAfter;
        double value;
        bool refused;
    };
    const Case cases[] = {
        {"whole number", 2, true, "3", "3,00", 3, false},
        {"decimal point", 2, true, "3.5", "3,50", 3.5, false},
        {"too many decimals", 2, true, "1,234", "1,234", 0, true},
        {"decimals where none are", 0, true, "12,5", "12,5", 0, true},
        {"no number", 2, true, "abc", "abc", 0, true},
        {"over the limit", 2, true, "20000000", "20000000", 0, true},
        {"negative", 1, true, "-5", "-5,0", -5, false},
        {"thousands apart", 1, true, "12 345", "12345,0", 12345, false},
        {"empty is 0", 2, true, "", "0,00", 0, false},
        {"empty is nothing", 2, false, "", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e(c.digits);
        e.edit.show();  // a field out of sight is not left
        e.edit.SetEmptyIsZero(c.emptyIsZero);
        e.edit.SetValue(7);
        e.type(QString::fromUtf8(c.typed));
        e.leave();
        EXPECT_EQ(e.edit.text(), c.shownAfter);
        EXPECT_EQ(e.edit.Checked(), c.refused ? std::nullopt : std::optional<double>(c.value));
        EXPECT_EQ(e.refusals, c.refused ? QStringList{e.edit.RefusalText()} : QStringList{});
        // Left again while it is still wrong, it says so again.
        e.leave();
        EXPECT_EQ(e.refusals.size(), c.refused ? 2 : 0);
    }
}

// A figure blanked because what it follows was refused shows nothing, also when the focus
// passes through it or its digits change, until the user types or the program sets a value.
TEST(FlEditTest, ABlankFigureStaysBlankUntilAValueComes)
{
    for (const bool emptyIsZero : {true, false}) {
        SCOPED_TRACE(emptyIsZero ? "empty is 0" : "empty is nothing");
        Edit e(2);
        e.edit.show();
        e.edit.SetEmptyIsZero(emptyIsZero);
        e.edit.SetValue(7);
        e.edit.Blank();
        e.leave();
        e.edit.SetDigits(3);
        e.edit.SetGrouped(true);
        e.leave();
        EXPECT_EQ(e.edit.text(), "");
        EXPECT_TRUE(e.refusals.isEmpty());
        EXPECT_EQ(e.edit.Value(), 0);
        e.edit.SetValue(2);
        EXPECT_EQ(e.edit.text(), "2,000");
        e.edit.Blank();
        e.type("5");
        e.type("");
        e.leave();
        EXPECT_EQ(e.edit.text(), emptyIsZero ? "0,000" : "") << "the user's own empty box";
        EXPECT_EQ(e.refusals.size(), emptyIsZero ? 0 : 1);
    }
}

TEST(FlEditTest, ChangeHandlerRunsOnlyForTypedValuesTheFieldTakes)
{
    Edit e(2);
    e.type("1,234");
    EXPECT_EQ(e.changes, QStringList({"1", "1,", "1,2", "1,23"}));
    e.changes.clear();
    e.edit.SetValue(5);
    e.edit.setText("6");
    e.edit.SetDigits(1);
    EXPECT_TRUE(e.changes.isEmpty());
    EXPECT_DOUBLE_EQ(e.edit.Value(), 6);
}

// Left to the save: the text stays as written and Checked() tells whether it may be saved.
TEST(FlEditTest, AtSaveTheTextStaysAndCheckedJudgesIt)
{
    struct Case {
        const char* name;
        int digits;
        double minimum, maximum;
        bool emptyIsZero;
        const char* text;
        std::optional<double> want;
    };
    const Case cases[] = {
        {"in the limits", 3, 0.001, 1000, true, "10", 10},
        {"empty is 0, below the minimum", 3, 0.001, 1000, true, "", std::nullopt},
        {"empty is 0, in the limits", 2, 0, 1000000, true, "", 0},
        {"empty is nothing", 2, 0, 1000000, false, "", std::nullopt},
        {"blanks around", 2, 0, 1000000, true, " 12 ", 12},
        {"no number", 2, 0, 100000, true, "1,2,3", std::nullopt},
        {"over the maximum", 1, 0, 100000, true, "100001", std::nullopt},
        {"decimals beyond the digits", 0, 0, 100, true, "1,25", std::nullopt},
        {"zeros after the digits", 1, 0, 100, true, "1,200", 1.2},
        {"thousands apart", 0, 0, 100000, true, "12 345", 12345},
        // No decimals: a point or comma is no separator of thousands, nor a decimal to let go.
        {"a thousand by its point", 0, 0, 1000000, true, "1.000", std::nullopt},
        {"a thousand by its comma", 0, 0, 1000000, true, "1,000", std::nullopt},
        {"a point alone", 0, 0, 1000000, true, "12.", std::nullopt},
        {"zeros after two digits", 2, 0, 100, true, "1,250", 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e(c.digits, c.minimum, c.maximum);
        e.edit.SetRefusal(Refusal::AtSave);
        e.edit.SetEmptyIsZero(c.emptyIsZero);
        e.edit.setText(QString::fromUtf8(c.text));
        e.leave();
        EXPECT_EQ(e.edit.text(), c.text);
        EXPECT_EQ(e.edit.Checked(), c.want);
        EXPECT_TRUE(e.refusals.isEmpty());
    }
    // Typing keeps every key, whatever it makes of the text.
    Edit e(1, 0, 100000);
    e.edit.SetRefusal(Refusal::AtSave);
    e.type("100001,55");
    EXPECT_EQ(e.edit.text(), "100001,55");
    EXPECT_EQ(e.edit.Checked(), std::nullopt);
    // A value the program sets beyond the limits is for the save to refuse too.
    e.edit.SetValue(200000);
    EXPECT_EQ(e.edit.Checked(), std::nullopt);
    e.edit.SetValue(5);
    EXPECT_EQ(e.edit.Checked(), 5);
}

TEST(FlEditTest, DigitsShowTheValueAgainRoundedHalfToEven)
{
    struct Case {
        const char* name;
        Refusal refusal;
        const char* text;
        int digits;
        const char* shown;
        std::optional<double> checked;
    };
    const Case cases[] = {
        {"more", Refusal::AtSave, "5", 2, "5,00", 5},
        {"fewer, a tie", Refusal::AtSave, "2,25", 1, "2,2", 2.2},
        {"fewer, on leaving", Refusal::OnLeave, "2,35", 1, "2,4", 2.4},
        // Text the field cannot take stays, in either mode.
        {"no number kept for the save", Refusal::AtSave, "x", 1, "x", std::nullopt},
        {"no number kept on leaving", Refusal::OnLeave, "x", 1, "x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e(2, 0, 1000);
        e.edit.SetRefusal(c.refusal);
        e.edit.SetValue(2.5);
        e.edit.setText(QString::fromUtf8(c.text));
        e.edit.SetDigits(c.digits);
        EXPECT_EQ(e.edit.Digits(), c.digits);
        EXPECT_EQ(e.edit.text(), c.shown);
        EXPECT_EQ(e.edit.Checked(), c.checked);
    }
    // Only the judgement follows: the text stays as written.
    Edit e(2);
    e.edit.SetRefusal(Refusal::AtSave);
    e.edit.setText("0");
    e.edit.SetDigitsKeepingText(3);
    EXPECT_EQ(e.edit.text(), "0");
    EXPECT_EQ(e.edit.Digits(), 3);
    e.type("1,125");
    EXPECT_EQ(e.edit.Checked(), 1.125);
    // A typed value is the user's: fewer digits refuse it rather than round it away.
    Edit typed(2);
    typed.type("2,35");
    typed.leave();
    EXPECT_EQ(typed.edit.text(), "2,35");
    typed.edit.SetDigits(1);
    EXPECT_EQ(typed.edit.text(), "2,35");
    EXPECT_EQ(typed.edit.Checked(), std::nullopt);
    typed.edit.SetDigits(3);
    EXPECT_EQ(typed.edit.text(), "2,350");
    EXPECT_EQ(typed.edit.Checked(), 2.35);
    // Down to no digits: the program's 1 of two digits is 1 of none; a typed "1,00" and the
    // program's finer 1,25 keep their text for the save to refuse.
    const struct {
        const char* name;
        double value;
        const char* typed;
        const char* shown;
        std::optional<double> checked;
    } whole[] = {
        {"the program's 1,00", 1, nullptr, "1", 1},
        {"the program's 1,25", 1.25, nullptr, "1,25", std::nullopt},
        {"a typed 1,00", 1, "1,00", "1,00", std::nullopt},
    };
    for (const auto& c : whole) {
        SCOPED_TRACE(c.name);
        Edit w(2);
        w.edit.SetRefusal(Refusal::AtSave);
        w.edit.SetValue(c.value);
        if (c.typed)
            w.type(QString::fromUtf8(c.typed));
        w.edit.SetDigitsKeepingText(0);
        EXPECT_EQ(w.edit.text(), c.shown);
        EXPECT_EQ(w.edit.Checked(), c.checked);
    }
}

TEST(FlEditTest, ProgramValuesKeepTheirDecimalsWhileShowingTheDigits)
{
    Edit e(2);
    e.edit.SetValue(1.23456);
    EXPECT_EQ(e.edit.text(), "1,23");
    EXPECT_DOUBLE_EQ(e.edit.Value(), 1.23) << "kept as shown unless told otherwise";
    e.edit.SetKeptDecimals(4);
    e.edit.SetValue(1.23456);
    EXPECT_EQ(e.edit.text(), "1,23");
    EXPECT_DOUBLE_EQ(e.edit.Value(), 1.2346);
    e.leave();
    EXPECT_DOUBLE_EQ(e.edit.Value(), 1.2346) << "leaving shows the value, it does not read it back";
    e.edit.SetDigits(3);
    EXPECT_EQ(e.edit.text(), "1,235");
    EXPECT_DOUBLE_EQ(e.edit.Value(), 1.235) << "what is shown is what is taken";
    e.edit.SetValue(-0.00001);
    EXPECT_FALSE(std::signbit(e.edit.Value())) << "no negative zero";
}

// A key, a pasted or a dropped text goes in whole, whatever it makes of the text: nothing is
// dropped, and the field judges what it holds.
TEST(FlEditTest, KeysAndPastesGoInWhole)
{
    Messages messages;
    const struct {
        const char* what;
        int digits;
        double minimum;
        const char* typed;
        const char* pasted;  // after the keys, at the cursor
        std::optional<double> checked;
    } cases[] = {
        {"letters in a persons count", 0, 1, "1a0", "", std::nullopt},
        {"a minus where no negatives are", 0, 0, "-5", "", std::nullopt},
        {"a third decimal", 2, 0, "0,255", "", std::nullopt},
        {"a pasted text with letters", 0, 1, "", "12abc", std::nullopt},
        {"a pasted number", 2, 0, "1", "2,5", 12.5},
        {"a pasted long number", 2, 0, "", "123456789012,5", std::nullopt},
        {"a minus where negatives are", 2, -10, "-5", "", -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Edit e(c.digits, c.minimum, 1000);
        e.edit.SetEmptyIsZero(false);
        e.edit.SetRefusal(Refusal::AtSave);
        e.edit.clear();
        QTest::keyClicks(&e.edit, QString::fromUtf8(c.typed));
        if (*c.pasted) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
            QTest::keySequence(&e.edit, QKeySequence::Paste);
        }
        EXPECT_EQ(e.edit.text(), QString::fromUtf8(c.typed) + QString::fromUtf8(c.pasted));
        EXPECT_EQ(e.edit.Checked(), c.checked);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A grouped amount shows its thousands apart and takes them typed so, in threes only.
TEST(FlEditTest, GroupedAmountShowsAndTakesThousands)
{
    Edit e(2);
    e.edit.SetGrouped(true);
    e.edit.SetValue(-1234567.5);
    EXPECT_EQ(e.edit.text(), QString::fromUtf8("-1\u00A0234\u00A0567,50"));
    const struct {
        const char* typed;
        std::optional<double> taken;
    } cases[] = {
        {"6 000", 6000}, {"12 345,5", 12345.5}, {"-1 000 000", -1000000}, {"6000", 6000},
        {"1 23", std::nullopt}, {"12 3456", std::nullopt}, {"1234 567", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        e.type(QString::fromUtf8(c.typed));
        EXPECT_EQ(e.edit.text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(e.edit.Checked(), c.taken);
    }
}
