#pragma once
// The one rounding of the system: half to even at a number of decimals.
// Quantities, money and every computed figure go through it.

namespace gabrolix {

// nearbyint(x * 10^digits) / 10^digits under the default rounding mode.
double RoundHalfEven(double x, int digits);

}  // namespace gabrolix
