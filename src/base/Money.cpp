#include "base/Money.h"

#include "base/Rounding.h"

#include <cmath>

namespace gabrolix {

Money Money::fromDouble(double value)
{
    // Same step as RoundHalfEven(value, 4), kept as the integer it yields.
    return Money(std::int64_t(std::nearbyint(SnapToStep(value * 10000.0, 0.5))));
}

Money Money::operator*(double factor) const
{
    return Money(std::int64_t(std::nearbyint(SnapToStep(double(m_units) * factor, 0.5))));
}

}  // namespace gabrolix
