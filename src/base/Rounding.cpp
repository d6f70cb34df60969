#include "base/Rounding.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace gabrolix {

namespace {
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                             1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Never more than a ten-thousandth of a step, so large figures keep their decimals.
constexpr double kSnap = 1e-9;
constexpr double kSnapMax = 1e-4;
}  // namespace

double SnapToStep(double y, double step)
{
    const double n = std::nearbyint(y / step) * step;
    return std::fabs(y - n) <= std::min(kSnapMax * step, kSnap * std::max(1.0, std::fabs(y))) ? n : y;
}

double RoundHalfEven(double x, int digits)
{
    if (!std::isfinite(x))
        return x;
    const double p = digits >= 0 && digits < int(std::size(kPow10)) ? kPow10[digits] : std::pow(10.0, digits);
    return std::nearbyint(SnapToStep(x * p, 0.5)) / p;
}

}  // namespace gabrolix
