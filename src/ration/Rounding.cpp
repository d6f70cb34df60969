#include "ration/Rounding.h"

#include <algorithm>
#include <cmath>

namespace gabrolix::ration {

namespace {

// Relative distance under which a scaled quantity counts as lying on a (half) step;
// never more than a ten-thousandth of a step, so large quantities keep their decimals.
constexpr double kSnap = 1e-9;
constexpr double kSnapMax = 1e-4;

double Snap(double y, double step)
{
    const double n = std::nearbyint(y / step) * step;
    return std::fabs(y - n) <= std::min(kSnapMax, kSnap * std::max(1.0, std::fabs(y))) ? n : y;
}

}  // namespace

double RoundKerekites(double x, int kerekites, KerekitesMode mode)
{
    if (kerekites < 0 || kerekites > 3 || !std::isfinite(x))
        return x;
    static constexpr double kScale[4] = {1.0, 10.0, 100.0, 1000.0};
    const double s = kScale[kerekites];
    double y = Snap(x * s, 1.0);
    if (mode == KerekitesMode::Up || kerekites == 0)
        return std::ceil(y) / s;
    // A decimal tie computed a hair off is still a tie.
    y = Snap(y, 0.5);
    return std::nearbyint(y) / s;
}

}  // namespace gabrolix::ration
