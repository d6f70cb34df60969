#include "ration/Rounding.h"

#include "base/Rounding.h"

#include <cmath>

namespace gabrolix::ration {

double RoundKerekites(double x, int kerekites, KerekitesMode mode)
{
    if (kerekites < 0 || kerekites > 3 || !std::isfinite(x))
        return x;
    static constexpr double kScale[4] = {1.0, 10.0, 100.0, 1000.0};
    const double s = kScale[kerekites];
    double y = SnapToStep(x * s, 1.0);
    if (mode == KerekitesMode::Up || kerekites == 0)
        return std::ceil(y) / s;
    // A decimal tie computed a hair off is still a tie.
    y = SnapToStep(y, 0.5);
    return std::nearbyint(y) / s;
}

}  // namespace gabrolix::ration
