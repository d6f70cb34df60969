/*
 * Tests ZeroPad, which trims surrounding spaces and left-pads a string of plain digits to the
 * given width. It gives nullopt for signs, inner spaces, decimals, empty input or more digits than
 * the width holds.
 */
#include "base/ZeroPad.h"

#include <gtest/gtest.h>

using namespace gabrolix;

TEST(ZeroPad, PadsWholeNumbersWithinRange)
{
    struct Case { const char* in; int width; std::optional<QString> out; };
    const Case cases[] = {
        {"7", 3, "007"}, {"007", 3, "007"}, {" 12 ", 2, "12"}, {"0", 2, "00"},
        {"1", 5, "00001"}, {"99999999", 8, "99999999"}, {"123", 4, "0123"},
        {"1000", 3, std::nullopt}, {"abc", 3, std::nullopt}, {"-1", 3, std::nullopt},
        {"", 3, std::nullopt}, {"1.0", 3, std::nullopt}, {"1 2", 3, std::nullopt},
        {"+5", 2, std::nullopt}, {"123456789", 8, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeroPad(QString::fromLatin1(c.in), c.width), c.out) << c.in << " /" << c.width;
}

TEST(ZeroPad, HonoursAGivenRange)
{
    EXPECT_EQ(ZeroPad(u"0", 2, 1, 99), std::nullopt);
    EXPECT_EQ(ZeroPad(u"1", 2, 1, 99), QString("01"));
    // 9 lies above the maximum 8, so it is refused.
    EXPECT_EQ(ZeroPad(u"9", 2, 1, 8), std::nullopt);
}
