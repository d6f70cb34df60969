/*
 * Checks RoundHalfEven against a table of values and their mirrored negatives. It also checks
 * Money, which holds amounts as whole ten-thousandths (units) converted from doubles by the same
 * half-to-even rule at four decimals. Sums and differences of Money are compared exactly, with no
 * tolerance, and a product with a double is rounded back to units.
 */
#include "base/Money.h"
#include "base/Rounding.h"

#include <gtest/gtest.h>

using namespace gabrolix;

struct RoundCase {
    double in;
    int digits;
    double out;
};

// Lets gtest print a failing parameter as its input and digit count instead of raw bytes.
void PrintTo(const RoundCase& c, std::ostream* os)
{
    *os << c.in << " @" << c.digits;
}

class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, RoundsAndMirrorsNegatives)
{
    const RoundCase c = GetParam();
    EXPECT_EQ(RoundHalfEven(c.in, c.digits), c.out) << c.in << " @" << c.digits;
    // Rounding is symmetric about zero: -2.5 at 0 digits gives -2.0, not -3.0.
    EXPECT_EQ(RoundHalfEven(-c.in, c.digits), -c.out) << -c.in << " @" << c.digits;
}

INSTANTIATE_TEST_SUITE_P(Table, RoundHalfEvenTest, ::testing::Values(
    RoundCase{2.5, 0, 2.0}, RoundCase{3.5, 0, 4.0}, RoundCase{0.5, 0, 0.0}, RoundCase{1.5, 0, 2.0},
    RoundCase{2.675, 2, 2.68}, RoundCase{1.005, 2, 1.00}, RoundCase{0.125, 2, 0.12},
    RoundCase{27.125, 2, 27.12}, RoundCase{12.345, 2, 12.34}, RoundCase{0.0004, 3, 0.0},
    RoundCase{0.0005, 3, 0.0}, RoundCase{0.0015, 3, 0.002}, RoundCase{10.5, 0, 10.0},
    RoundCase{1234.56789, 4, 1234.5679}, RoundCase{0.52500, 2, 0.52}, RoundCase{7.0, 3, 7.0},
    // Decimal ties that binary arithmetic computes a hair below the half.
    RoundCase{0.575, 2, 0.58}, RoundCase{0.5 * 1.15, 2, 0.58}, RoundCase{1.15 * 0.5, 2, 0.58},
    RoundCase{0.574999, 2, 0.57}, RoundCase{250.00005, 4, 250.0}, RoundCase{250.00015, 4, 250.0002}));

TEST(Money, ConvertsHalfToEvenAtFourDecimals)
{
    // Half a unit is a tie and goes to the even 0.
    EXPECT_EQ(Money::fromDouble(0.00005).units(), 0);
    EXPECT_EQ(Money::fromDouble(2.5 / 10000 * 3).units(), 8);  // 7.5 ten-thousandths -> 8
    // -12345.6 units is no tie, so it rounds to the nearest, -12346.
    EXPECT_EQ(Money::fromDouble(-1.23456).units(), -12346);
    EXPECT_EQ(Money::fromDouble(0.00015).units(), 2);  // 1.5 ten-thousandths, computed as 1.4999999999999998
    EXPECT_DOUBLE_EQ(Money::fromDouble(1234.5678).toDouble(), 1234.5678);
}

TEST(Money, ArithmeticStaysExact)
{
    // Ten thousand additions of 0.1 drift as doubles, never as Money.
    Money sum;
    for (int i = 0; i < 10000; ++i)
        sum += Money::fromDouble(0.1);
    // 10000 × 1000 units = 10,000,000 units, exactly 1000.0.
    EXPECT_EQ(sum, Money::fromDouble(1000.0));
    EXPECT_EQ(Money::fromDouble(10.5) - Money::fromDouble(0.25), Money::fromDouble(10.25));
    EXPECT_EQ(-Money::fromDouble(3.0), Money::fromDouble(-3.0));
    EXPECT_LT(Money::fromDouble(1.0), Money::fromDouble(1.0001));
}

TEST(Money, ProductRoundsHalfToEven)
{
    EXPECT_EQ(Money::fromDouble(10.50) * 0.05, Money::fromDouble(0.525));
    EXPECT_EQ(Money::fromDouble(0.0001) * 0.5, Money::fromDouble(0.0));     // 0.00005 -> 0
    EXPECT_EQ(Money::fromDouble(0.0003) * 0.5, Money::fromDouble(0.0002));  // 0.00015 -> 0.0002
    // 33333 units × 3 = 99999 units, with nothing to round.
    EXPECT_EQ(Money::fromDouble(3.3333) * 3.0, Money::fromDouble(9.9999));
}
