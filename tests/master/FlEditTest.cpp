// The numeric edit: what typing can add, what the field takes, what leaving it does in
// each refusal mode, and how the digits and the program's values are shown.
#include "widgets/FlEdit.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>
#include <QValidator>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using gabrolix::widgets::FlEdit;
using Refusal = FlEdit::Refusal;

namespace {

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

}  // namespace

TEST(FlEditTest, TypingFilterLetsThroughOnlyWhatCanBecomeANumber)
{
    struct Case {
        int digits;
        double minimum;
        bool emptyIsZero;
        const char* input;
        QValidator::State want;
    };
    const Case cases[] = {
        {2, 0, true, "0,25", QValidator::Acceptable},
        {2, 0, true, "0.25", QValidator::Acceptable},
        {2, 0, true, "12,", QValidator::Acceptable},
        {2, 0, true, "0,255", QValidator::Invalid},
        {2, 0, true, "1,2,3", QValidator::Invalid},
        {2, 0, true, "1 ", QValidator::Invalid},
        {2, 0, true, "x", QValidator::Invalid},
        {0, 0, true, "12", QValidator::Acceptable},
        {0, 0, true, "12,", QValidator::Invalid},
        // A minus only where the limits take negatives, and only in front.
        {2, 0, true, "-1", QValidator::Invalid},
        {2, -10, true, "-1", QValidator::Acceptable},
        {2, -10, true, "-", QValidator::Intermediate},
        {2, -10, true, "1-", QValidator::Invalid},
        // Empty: a value where it reads as 0, not yet one otherwise.
        {2, 0, true, "", QValidator::Acceptable},
        {2, 0, false, "", QValidator::Intermediate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        FlEdit e(nullptr, QStringLiteral("edt"), c.digits, c.minimum, 1000);
        e.SetEmptyIsZero(c.emptyIsZero);
        e.SetTypingFilter(true);
        ASSERT_NE(e.validator(), nullptr);
        QString text = QString::fromUtf8(c.input);
        int pos = 0;
        EXPECT_EQ(e.validator()->validate(text, pos), c.want);
    }
    FlEdit e(nullptr, QStringLiteral("edt"), 2);
    EXPECT_EQ(e.validator(), nullptr) << "no filter unless asked for";
    e.SetTypingFilter(true);
    e.SetTypingFilter(false);
    EXPECT_EQ(e.validator(), nullptr);
}

// Refused as it is left: the last value taken comes back, after the message.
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
        {"too many decimals", 2, true, "1,234", "1,23", 1.23, true},
        {"decimals where none are", 0, true, "12,5", "12", 12, true},
        {"no number", 2, true, "abc", "7,00", 7, true},
        {"over the limit", 2, true, "20000000", "2000000,00", 2000000, true},
        {"negative", 1, true, "-5", "-5,0", -5, false},
        {"empty is 0", 2, true, "", "0,00", 0, false},
        {"empty is nothing", 2, false, "", "7,00", 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e(c.digits);
        e.edit.SetEmptyIsZero(c.emptyIsZero);
        e.edit.SetValue(7);
        e.type(QString::fromUtf8(c.typed));
        e.leave();
        EXPECT_EQ(e.edit.text(), c.shownAfter);
        EXPECT_DOUBLE_EQ(e.edit.Value(), c.value);
        EXPECT_EQ(e.refusals, c.refused ? QStringList{e.edit.RefusalText()} : QStringList{});
        // Left again, nothing more is said.
        e.leave();
        EXPECT_EQ(e.refusals.size(), c.refused ? 1 : 0);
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
        {"decimals are not judged", 0, 0, 100, true, "1,25", 1.25},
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
    // The filter keeps extra decimals out of typing, not numbers over the limit.
    Edit e(1, 0, 100000);
    e.edit.SetRefusal(Refusal::AtSave);
    e.edit.SetTypingFilter(true);
    e.type("100001,55");
    EXPECT_EQ(e.edit.text(), "100001,5");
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
        // Text the field cannot take: kept for the save, or gone for the value.
        {"no number kept", Refusal::AtSave, "x", 1, "x", std::nullopt},
        {"no number gone", Refusal::OnLeave, "x", 1, "2,5", 2.5},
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
    // Only the typing follows: the text stays as written.
    Edit e(2);
    e.edit.SetRefusal(Refusal::AtSave);
    e.edit.SetTypingFilter(true);
    e.edit.setText("0");
    e.edit.SetDigitsKeepingText(3);
    EXPECT_EQ(e.edit.text(), "0");
    EXPECT_EQ(e.edit.Digits(), 3);
    e.type("1,125");
    EXPECT_EQ(e.edit.text(), "1,125");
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

// With the typing filter a key or a pasted text the field cannot take is refused with a
// message naming what it takes; nothing is dropped unseen, and what it can take goes in.
TEST(FlEditTest, KeysAndPastesTheFilterCannotTakeAreRefusedWithAMessage)
{
    QStringList shown;
    gabrolix::widgets::SetMessageHandler([&shown](const QString&, int, const QString& text, const QStringList&) {
        shown << text;
        return 1;
    });
    const QString nbsp = QString(QChar(0x00A0));
    const struct {
        const char* what;
        int digits;
        double minimum, maximum;
        const char* typed;
        const char* pasted;  // after the keys, at the cursor
        const char* text;    // what the field holds then
        int refusals;
    } cases[] = {
        {"letters in a persons count", 0, 1, 10000, "1a0", "", "10", 1},
        {"a minus where no negatives are", 0, 0, 1000000, "-5", "", "5", 1},
        {"a third decimal", 2, 0, 1000, "0,255", "", "0,25", 1},
        {"a pasted text with letters", 0, 1, 10000, "", "12abc", "", 1},
        {"a pasted number", 2, 0, 1000, "1", "2,5", "12,5", 0},
        {"a minus where negatives are", 2, -10, 10, "-5", "", "-5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        Edit e(c.digits, c.minimum, c.maximum);
        e.edit.SetTypingFilter(true);
        e.edit.SetEmptyIsZero(false);
        e.edit.clear();
        QTest::keyClicks(&e.edit, QString::fromUtf8(c.typed));
        if (*c.pasted) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
            QTest::keySequence(&e.edit, QKeySequence::Paste);
        }
        EXPECT_EQ(e.edit.text(), QString::fromUtf8(c.text));
        ASSERT_EQ(shown.size(), c.refusals);
        if (c.refusals) {
            EXPECT_TRUE(shown[0].startsWith(e.edit.RefusalText())) << shown[0].toStdString();
        }
    }
    FlEdit count(nullptr, QStringLiteral("edt"), 0, 1, 10000);
    EXPECT_EQ(count.RefusalText(), "Hibás a bevitt adat!\rA szám 1 és 10" + nbsp + "000 közötti lehet, tizedesjegy nélkül.");
    FlEdit price(nullptr, QStringLiteral("edt"), 2, 0, FlEdit::kMaxValue);
    EXPECT_EQ(price.RefusalText(),
              "Hibás a bevitt adat!\rA szám 0 és 10" + nbsp + "000" + nbsp + "000 közötti lehet, legfeljebb 2 tizedesjeggyel.");
    gabrolix::widgets::SetMessageHandler(nullptr);
}

// A grouped amount shows its thousands apart and takes them typed so, in threes only.
TEST(FlEditTest, GroupedAmountShowsAndTakesThousands)
{
    Edit e(2);
    e.edit.SetTypingFilter(true);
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
