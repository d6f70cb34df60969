#pragma once
// The one rounding of the system: half to even at a number of decimals.
// Quantities, money and every computed figure go through it.

namespace gabrolix {

// Half to even at `digits` decimals. A decimal tie that binary arithmetic
// computed a hair off (0.575 * 100 = 57.49999999999999) is still a tie.
double RoundHalfEven(double x, int digits);

// `y` moved onto the nearest multiple of `step` when it lies within 1e-9 of it
// (relative, at most a ten-thousandth of a step); otherwise y as it is.
double SnapToStep(double y, double step);

}  // namespace gabrolix
