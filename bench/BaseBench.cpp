// Mask formatting and rounding run millions of times in reports and postings.
#include "base/HuFormat.h"
#include "base/Rounding.h"

#include <benchmark/benchmark.h>

using namespace gabrolix;

// x steps by 0.001, so every call rounds a new value to two places.
static void BM_RoundHalfEven(benchmark::State& state)
{
    double x = 1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RoundHalfEven(x, 2));
        x += 0.001;
    }
}
BENCHMARK(BM_RoundHalfEven);

// A grouped money mask over values above a million, each call a new value.
static void BM_FormatMoneyMask(benchmark::State& state)
{
    double x = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hu::FormatFloat(u"###,###,##0.00 ", x));
        x += 1.01;
    }
}
BENCHMARK(BM_FormatMoneyMask);

static void BM_FormatShortMask(benchmark::State& state)
{
    double x = 0.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hu::FormatFloat(u"0.0##", x));
        x += 0.001;
    }
}
BENCHMARK(BM_FormatShortMask);

// x steps by 0.37, so the fraction's digits keep changing.
static void BM_FloatToStr(benchmark::State& state)
{
    double x = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hu::FloatToStr(x));
        x += 0.37;
    }
}
BENCHMARK(BM_FloatToStr);
