#pragma once
// Rounding a quantity to a material's rounding digits (Kerekites of Anyag.DB).
// Shared by the ration issue, the usage planning and the à la carte issue.

namespace gabrolix::ration {

enum class KerekitesMode {
    // The ration issue: k = 0 rounds up to a whole number, k = 1..3 half to even.
    Kiszabat,
    // The usage planning and the à la carte issue: up for every k = 0..3.
    Up,
};

// Rounds `x` to `kerekites` decimals (0..3); any other digit count leaves x as it is.
// A value within 1e-9 (relative, at most 1e-4 of a step) of a step or half step is taken as lying on
// it first: sums of doubles come out a hair off (0.07 * 100 = 7.000000000000001),
// and rounding up must not turn that hair into a whole unit.
double RoundKerekites(double x, int kerekites, KerekitesMode mode = KerekitesMode::Kiszabat);

}  // namespace gabrolix::ration
