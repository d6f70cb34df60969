#include "base/Rounding.h"

#include <cmath>
#include <iterator>

namespace gabrolix {

namespace {
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                             1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
}

double RoundHalfEven(double x, int digits)
{
    if (!std::isfinite(x))
        return x;
    if (digits >= 0 && digits < int(std::size(kPow10))) {
        const double p = kPow10[digits];
        return std::nearbyint(x * p) / p;
    }
    const double p = std::pow(10.0, digits);
    return std::nearbyint(x * p) / p;
}

}  // namespace gabrolix
