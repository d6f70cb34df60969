#include "base/Money.h"

#include <cmath>

namespace gabrolix {

Money Money::fromDouble(double value)
{
    // Same step as RoundHalfEven(value, 4), kept as the integer it yields.
    return Money(std::int64_t(std::nearbyint(value * 10000.0)));
}

Money Money::operator*(double factor) const
{
    return Money(std::int64_t(std::nearbyint(double(m_units) * factor)));
}

}  // namespace gabrolix
