#pragma once
// Money: a fixed-point amount of four decimals (ten-thousandths).
// Every field the database calls money or currency is read and written as Money.

#include <compare>
#include <cstdint>

namespace gabrolix {

class Money {
public:
    constexpr Money() = default;
    // Rounded half to even to four decimals.
    static Money fromDouble(double value);
    static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }

    double toDouble() const { return double(m_units) / 10000.0; }
    constexpr std::int64_t units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money& operator+=(Money o) { m_units += o.m_units; return *this; }
    Money& operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Product rounded half to even to four decimals.
    Money operator*(double factor) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

}  // namespace gabrolix
