#include "ration/Rounding.h"

#include <gtest/gtest.h>

using gabrolix::ration::KerekitesMode;
using gabrolix::ration::RoundKerekites;

namespace {

struct Case {
    double x;
    int k;
    KerekitesMode mode;
    double expected;
};

constexpr KerekitesMode kIssue = KerekitesMode::Kiszabat;
constexpr KerekitesMode kUp = KerekitesMode::Up;

TEST(RoundKerekites, ByDigitsAndMode)
{
    const Case cases[] = {
        // k = 0 rounds up in both modes.
        {2.01, 0, kIssue, 3},
        {2.0, 0, kIssue, 2},
        {25.25, 0, kIssue, 26},
        {0.0, 0, kIssue, 0},
        {-1.5, 0, kIssue, -1},
        // k = 1..3: half to even for the ration issue.
        {0.25, 1, kIssue, 0.2},
        {0.75, 1, kIssue, 0.8},
        {25.25, 1, kIssue, 25.2},
        {2.0125, 2, kIssue, 2.01},
        {0.0805, 3, kIssue, 0.080},
        {1.23456, 3, kIssue, 1.235},
        // ... and up for the planning and the à la carte issue.
        {2.01, 1, kUp, 2.1},
        {0.0805, 3, kUp, 0.081},
        {25.25, 1, kUp, 25.3},
        // Other digit counts leave the quantity alone.
        {2.01, 4, kIssue, 2.01},
        {2.01, -1, kIssue, 2.01},
        {2.01, -1, kUp, 2.01},
        // Large quantities keep their last decimal.
        {1000000.0004, 3, kUp, 1000000.001},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundKerekites(c.x, c.k, c.mode), c.expected) << c.x << " k=" << c.k;
}

// Sums of doubles land a hair off a step or a tie; the rounding takes them as lying on it.
TEST(RoundKerekites, SnapsDoubleErrorBeforeRounding)
{
    const double sevenish = 0.07 * 100;  // 7.000000000000001
    ASSERT_GT(sevenish, 7.0);
    const double pointThree = 0.1 + 0.2;  // 0.30000000000000004
    ASSERT_GT(pointThree, 0.3);
    double oneish = 0;
    for (int i = 0; i < 10; ++i)
        oneish += 0.1;  // 0.9999999999999999
    ASSERT_LT(oneish, 1.0);
    const double tie = 47.35 + 1e-13;  // a decimal tie computed a hair over

    const Case cases[] = {
        {sevenish, 0, kIssue, 7},
        {sevenish, 0, kUp, 7},
        {pointThree, 1, kUp, 0.3},
        {pointThree, 2, kUp, 0.3},
        {oneish, 0, kIssue, 1},
        {oneish * 3, 1, kUp, 3},
        {tie, 1, kIssue, 47.4},
        {0.25 + 1e-12, 1, kIssue, 0.2},
        {0.25 - 1e-12, 1, kIssue, 0.2},
        // A real difference is never snapped away.
        {7.0001, 0, kIssue, 8},
        {0.3001, 1, kUp, 0.4},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundKerekites(c.x, c.k, c.mode), c.expected) << c.x << " k=" << c.k;
}

}  // namespace
