#include "stock/PriceEntry.h"

#include <gtest/gtest.h>

using namespace gabrolix::stock;

namespace {

void ExpectFields(const PriceFields& got, const PriceFields& want)
{
    EXPECT_DOUBLE_EQ(got.nettoEgysegar, want.nettoEgysegar);
    EXPECT_DOUBLE_EQ(got.bruttoEgysegar, want.bruttoEgysegar);
    EXPECT_DOUBLE_EQ(got.nettoOsszar, want.nettoOsszar);
    EXPECT_DOUBLE_EQ(got.bruttoOsszar, want.bruttoOsszar);
    EXPECT_NEAR(got.afa, want.afa, 1e-9);
}

}  // namespace

TEST(PriceEntry, VatIsRoundedHalfToEvenInWholeHundredths)
{
    EXPECT_DOUBLE_EQ(AfaOf(10.50, 5), 0.52);  // 52.5 -> 52
    EXPECT_DOUBLE_EQ(AfaOf(10.70, 5), 0.54);  // 53.5 -> 54
    EXPECT_DOUBLE_EQ(AfaOf(100, 27), 27.0);
    EXPECT_DOUBLE_EQ(AfaOf(0, 27), 0.0);
    EXPECT_DOUBLE_EQ(R2(0.125), 0.12);
    EXPECT_DOUBLE_EQ(R2(0.375), 0.38);
}

TEST(PriceEntry, EachTypedFieldRecomputesTheOthers)
{
    struct Case {
        const char* what;
        PriceFields (*rule)(double, double, double);
        double m, typed, rate;
        PriceFields want;
    };
    const Case cases[] = {
        // n typed: N = R2(m n), A = Round(N r)/100, G = N + A, g = R2(G / m)
        {"net unit", FromNettoEgysegar, 3, 3.5, 5, {3.5, 3.67, 10.5, 11.02, 0.52}},
        {"net unit, rounded total", FromNettoEgysegar, 1.5, 3.33, 27, {3.33, 4.23, 5.0, 6.35, 1.35}},
        // g typed: G = m g unrounded, N = R2(G / (r + 100) * 100), n = R2(N / m), A = G - N
        {"gross unit", FromBruttoEgysegar, 2, 12.7, 27, {10.0, 12.7, 20.0, 25.4, 5.4}},
        {"gross unit, unrounded total", FromBruttoEgysegar, 1.5, 3.33, 5, {3.17, 3.33, 4.76, 4.995, 0.235}},
        // N typed
        {"net total", FromNettoOsszar, 4, 10.5, 5, {2.62, 2.76, 10.5, 11.02, 0.52}},
        // G typed
        {"gross total", FromBruttoOsszar, 4, 127, 27, {25.0, 31.75, 100.0, 127.0, 27.0}},
        // the m = 0 guards: both unit prices 0, the totals still follow
        {"gross total, no quantity", FromBruttoOsszar, 0, 127, 27, {0, 0, 100.0, 127.0, 27.0}},
        {"net total, no quantity", FromNettoOsszar, 0, 10.5, 5, {0, 0, 10.5, 11.02, 0.52}},
        {"net unit, no quantity", FromNettoEgysegar, 0, 3.5, 5, {3.5, 0, 0, 0, 0}},
        {"gross unit, negative quantity", FromBruttoEgysegar, -1, 10, 0, {0, 10, -10, -10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFields(c.rule(c.m, c.typed, c.rate), c.want);
    }
}
