/*
 * Checks the Hungarian formatting and parsing in base/HuFormat: FormatFloat masks, FloatToStr,
 * date texts and names, ParseNumber, ParseTypedNumber with its refusal kinds, and FormatMoney.
 * Decimals come out with a comma. A mask grouped with ',' puts a no-break space between thousands,
 * while a mask grouped with blanks keeps plain blanks. One test repeats some results under a C
 * locale with a decimal comma, to show the output does not follow that locale.
 */
#include "base/HuFormat.h"
#include "../CommaDecimal.h"

#include <gtest/gtest.h>
#include <optional>

using namespace gabrolix;

namespace {
// The no-break space (U+00A0) that ','-grouped masks put between thousands.
const QString nb = QString(QChar(0x00A0));
}

struct MaskCase {
    const char16_t* mask;
    double value;
    QString expected;
};

// gtest finds this by argument lookup and uses it to print a MaskCase as its mask and value in
// messages.
void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << QString::fromUtf16(c.mask).toStdString() << " <- " << c.value;
}

class FormatFloatTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FormatFloatTest, Formats)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(hu::FormatFloat(QStringView(c.mask), c.value), c.expected)
        << QString::fromUtf16(c.mask).toStdString() << " " << c.value;
}

// 999.999 rounds to 1000 before grouping, which gives "1 000,00". -0.001 rounds to zero and loses
// its sign. Halves are pinned as 0.125 → "0,12" and 2.675 → "2,68". A '#' after the point drops
// trailing zeros, so "0.##" with 2 gives "2". Text around the digits, quoted text and a trailing
// blank are copied as they stand. A mask split by ';' holds positive, negative and zero sections,
// and the negative one prints without a minus.
INSTANTIATE_TEST_SUITE_P(Masks, FormatFloatTest, ::testing::Values(
    MaskCase{u"###,###,##0.00", 1234567.891, "1" + nb + "234" + nb + "567,89"},
    MaskCase{u"###,###,##0.00", 0, "0,00"},
    MaskCase{u"###,###,##0.00", -1234.5, "-1" + nb + "234,50"},
    MaskCase{u"###,###,##0.00", 999.999, "1" + nb + "000,00"},
    MaskCase{u"###,###,##0.00", 12345678901.0, "12" + nb + "345" + nb + "678" + nb + "901,00"},
    MaskCase{u"###,###,##0.00", -0.001, "0,00"},
    MaskCase{u"###,###,##0.00", 0.125, "0,12"},
    MaskCase{u"###,###,##0.00", 2.675, "2,68"},
    MaskCase{u"###,###,##0.0", 1000.06, "1" + nb + "000,1"},
    MaskCase{u"###,###,##0", 1234.5, "1" + nb + "234"},
    MaskCase{u"###,###,##0.00 ", 5, "5,00 "},
    MaskCase{u"0.00", 3.14159, "3,14"},
    MaskCase{u"0.00", -0.5, "-0,50"},
    MaskCase{u"0.0", 0.05, "0,0"},
    MaskCase{u"0.000", 1.0005, "1,000"},
    MaskCase{u"0.##", 2, "2"},
    MaskCase{u"0.##", 2.5, "2,5"},
    MaskCase{u"0.##", 2.567, "2,57"},
    MaskCase{u"0.0##", 2, "2,0"},
    MaskCase{u"0.0##", 2.12345, "2,123"},
    MaskCase{u"0.###", 0.0004, "0"},
    MaskCase{u"##0.# %", 12.34, "12,3 %"},
    MaskCase{u"##0.# %", 0, "0 %"},
    MaskCase{u"0.0%", 27, "27,0%"},
    MaskCase{u"0.0g", 1.25, "1,2g"},
    MaskCase{u"0.##Kcal", 100, "100Kcal"},
    MaskCase{u"Normakeret: ###,###,##0.00 Ft", 123456.5, "Normakeret: 123" + nb + "456,50 Ft"},
    MaskCase{u"Normakeret: ###,###,##0.00 Ft", -5, "Normakeret: -5,00 Ft"},
    MaskCase{u"### ### ##0.00 ", 1234567.5, "1 234 567,50 "},
    MaskCase{u"### ### ##0.00 ", 12, "12,00 "},
    MaskCase{u"### ### ##0.00", 0, "0,00"},
    MaskCase{u"\"x\"0", 7, "x7"},
    MaskCase{u"0;(0);nulla", -3, "(3)"},
    MaskCase{u"0;(0);nulla", 0, "nulla"},
    MaskCase{u"0;(0);nulla", 4, "4"}));

TEST(FloatToStr, GeneralForm)
{
    // Up to 15 significant digits are kept: 1/3 gives fifteen 3s and 0.1+0.2 prints "0,3". 1e15
    // and values below 1e-5 switch to the exponent form, while 1e-5 itself is "0,00001".
    const std::pair<double, QString> cases[] = {
        {0.0, "0"}, {1.0, "1"}, {-42.0, "-42"}, {0.1, "0,1"}, {2.5, "2,5"},
        {1.0 / 3.0, "0,333333333333333"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E15"}, {1.5e20, "1,5E20"}, {1e-5, "0,00001"}, {1e-6, "1E-6"},
        {-2.5e-7, "-2,5E-7"}, {100.0, "100"}, {0.1 + 0.2, "0,3"}, {1234.5678, "1234,5678"},
    };
    for (const auto& [v, s] : cases)
        EXPECT_EQ(hu::FloatToStr(v), s) << v;
}

// The figures do not depend on the C library's locale, which the desktop sets.
TEST(FormatFloat, SameUnderACommaDecimalLocale)
{
    // When active() is false, no such locale could be made and the test is skipped, as its message
    // says.
    CommaDecimal comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    EXPECT_EQ(hu::FormatFloat(u"0.##", 5.5), "5,5");
    EXPECT_EQ(hu::FormatFloat(u"### ### ##0.00", 1234567.5), "1 234 567,50");
    EXPECT_EQ(hu::FormatFloat(u"0", 12.4), "12");
    EXPECT_EQ(hu::FloatToStr(2.5e-7), "2,5E-7");
}

TEST(Dates, ShortDateRoundTrip)
{
    const QDate d(2024, 3, 5);
    // The short date has a blank after each dotted part, and the month and day are zero-padded.
    EXPECT_EQ(hu::DateToStr(d), "2024. 03. 05.");
    EXPECT_EQ(hu::StrToDate(hu::DateToStr(d)), d);
    // Dots with or without blanks, a missing final dot, hyphens and surrounding blanks all read as
    // the same day.
    for (const char* text : {"2024. 03. 05.", "2024.03.05", "2024.3.5.", "2024-03-05", " 2024. 3. 5 "})
        EXPECT_EQ(hu::StrToDate(QString::fromLatin1(text)), d) << text;
    // Empty text, an impossible day, day-first order, month 13 and letters each give no date.
    for (const char* text : {"", "2024. 02. 30.", "05.03.2024", "2024. 13. 01.", "abc"})
        EXPECT_FALSE(hu::StrToDate(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_EQ(hu::DateToStr(QDate()), "");
}

TEST(Dates, NamesAndLongForms)
{
    EXPECT_EQ(hu::YearMonthText(QDate(2024, 3, 1)), QString::fromUtf8("2024. március"));
    EXPECT_EQ(hu::YearMonthText(QDate(2023, 12, 31)), QString::fromUtf8("2023. december"));
    EXPECT_EQ(hu::WeekdayName(QDate(2024, 3, 4).dayOfWeek()), QString::fromUtf8("hétfő"));
    EXPECT_EQ(hu::WeekdayName(7), QString::fromUtf8("vasárnap"));
    EXPECT_EQ(hu::TimeToStr(QTime(7, 5, 9)), "07:05:09");
    EXPECT_EQ(hu::DateTimeToStr(QDateTime(QDate(2024, 1, 2), QTime(13, 0, 0))), "2024. 01. 02. 13:00:00");
    EXPECT_EQ(hu::BoolToStr(true), "True");
    EXPECT_EQ(hu::BoolToStr(false), "False");
}

TEST(ParseNumber, AcceptsCommaAndPointOnly)
{
    // Either separator is a decimal mark, and a sign, blanks around the number, or a missing whole
    // or fractional part are allowed.
    const std::pair<const char*, double> good[] = {
        {"2,5", 2.5}, {"2.5", 2.5}, {" -3 ", -3.0}, {"+0,125", 0.125}, {",5", 0.5}, {"10.", 10.0}, {"0", 0.0}};
    for (const auto& [text, v] : good)
        EXPECT_EQ(hu::ParseNumber(QString::fromLatin1(text)), v) << text;
    // Blank-grouped thousands, exponents, doubled signs, trailing text, several separators and a
    // lone point are all refused, and each refusal fills why with a reason.
    for (const char* text : {"", "abc", "1,2,3", "1 000", "1e5", "--1", "2,5x", "1.2.3", "."}) {
        QString why;
        EXPECT_FALSE(hu::ParseNumber(QString::fromLatin1(text), &why).has_value()) << text;
        EXPECT_FALSE(why.isEmpty()) << text;
    }
}

// What every box of the program reads from a typed number: a point before exactly three
// digits groups thousands the Hungarian way, so it is never a decimal point, except after a
// zero whole part, with which no thousand is written.
TEST(ParseTypedNumber, APointBeforeThreeDigitsIsRefusedAndBlanksGroupThousands)
{
    struct Case {
        const char16_t* text;
        std::optional<double> value;  // none: refused
        hu::TypedRefusal why = hu::TypedRefusal::NoNumber;
    };
    constexpr auto kPoint = hu::TypedRefusal::PointGroup;
    // "1,500" is 1.5 because a comma is always decimal. A blank group must have exactly three
    // digits, so "1 50" and "1500 000" fail.
    const Case cases[] = {
        // A decimal comma, and a point before other than three digits, read as before.
        {u"1,5", 1.5},
        {u"1.5", 1.5},
        {u"1.25", 1.25},
        {u"1.2500", 1.25},
        {u"-0,125", -0.125},
        {u"10.", 10},
        {u".5", 0.5},
        {u"1,500", 1.5},
        // Blanks group the whole part in threes.
        {u"1 500", 1500},
        {u" 1 500 ", 1500},
        {u"12\u00A0345,5", 12345.5},
        {u"-1 000 000", -1000000},
        {u"1 500.25", 1500.25},
        {u"1 50", std::nullopt},
        {u"1500 000", std::nullopt},
        // A point before exactly three digits: whatever stands around it.
        {u"1.500", std::nullopt, kPoint},
        {u"1.000", std::nullopt, kPoint},
        {u"12.500", std::nullopt, kPoint},
        {u"1.000.000", std::nullopt, kPoint},
        {u"-1.500", std::nullopt, kPoint},
        {u"+1.500", std::nullopt, kPoint},
        {u" 1.500 ", std::nullopt, kPoint},
        {u"1.500,25", std::nullopt, kPoint},
        {u"1 500.000", std::nullopt, kPoint},
        {u".500", std::nullopt, kPoint},
        {u"01.500", std::nullopt, kPoint},
        // No thousand is written with a zero whole part: its point is a decimal point.
        {u"0.500", 0.5},
        {u"0.250", 0.25},
        {u"-0.125", -0.125},
        {u"+0.125", 0.125},
        {u" 0.500 ", 0.5},
        {u"0.125000", 0.125},
        {u"0.500.000", std::nullopt},
        {u"0.500,5", std::nullopt},
        {u"0 500.000", std::nullopt, kPoint},
        // No number at all, whatever its points.
        {u"", std::nullopt},
        {u"abc.500", std::nullopt},
        {u"1.500 kg", std::nullopt},
        {u"1e3", std::nullopt},
        {u"1,2,3", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // Starts why at the refusal kind other than the expected one, so a refusal that leaves why
        // unwritten fails the check.
        hu::TypedRefusal why = c.why == kPoint ? hu::TypedRefusal::NoNumber : kPoint;
        EXPECT_EQ(hu::ParseTypedNumber(text, &why), c.value);
        if (!c.value) {
            EXPECT_EQ(why, c.why);
        }
    }
    // The refusal names the text and how a decimal and a thousand are written.
    EXPECT_EQ(hu::PointGroupReason(u"1.500"),
              QString::fromUtf8("„1.500”: három számjegy előtt a pont az ezreseket választja el, ezért nem olvasható "
                                "tizedesjelként. A tizedesjel vessző (például 1,5), az ezreseket szóköz választja el "
                                "(például 1")
                  + nb + "500).");
}

TEST(FormatMoney, UsesTheMoneyMaskAndCurrency)
{
    // The money mask gives two decimals followed by " Ft".
    EXPECT_EQ(hu::FormatMoney(1234.5), "1" + nb + "234,50 Ft");
}
