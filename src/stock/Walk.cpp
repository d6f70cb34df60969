/*
 * Walks one material's rows in order with a moving average, starting from quantity q0 and value
 * v0. Receipts add to stock and set the average price; issues take stock out at that average, or
 * at a typed value. Each row's figures and change flags are rewritten in place, and a negative
 * quantity stops the walk as refused.
 */
#include "stock/Walk.h"

#include "base/Rounding.h"

namespace gabrolix::stock {

WalkOutcome Walk(std::vector<WalkRow>& rows, double q0, double v0, int kerekites, bool kiadAr,
                 const RateLookup& rate)
{
    WalkOutcome out;
    double q = q0, v = v0, p = 0;
    for (WalkRow& r : rows) {
        const WalkRow before = r;
        if (r.isReceipt()) {
            // An opening row resets the stock to its own quantity and value instead of adding to
            // it.
            if (r.isOpening()) {
                q = r.tetelMenny;
                v = r.tetelErtek;
            } else {
                q = RoundHalfEven(q + r.tetelMenny, kerekites);
                v = v + r.tetelErtek;
            }
            r.keszletMenny = q;
            r.keszletErtek = v;
            r.kiAr = q != 0 ? v / q : 0;
            p = r.kiAr;
        } else {
            // The price is taken before the quantity drops: v 100 and q 4 give p 25 for this
            // issue.
            p = q > 0 ? v / q : 0;
            q = RoundHalfEven(q - r.tetelMenny, kerekites);
            // Only a value typed on the issue form stands; ration issues and rows
            // never walked are valued at the average.
            const bool typed = kiadAr && !r.stat && r.tetelErtek != kPlaceholder;
            if (typed) {
                v = v - r.tetelErtek;
                r.beAr = r.tetelMenny > 0 ? r.tetelErtek / r.tetelMenny : 0;
            } else {
                r.tetelErtek = r.tetelMenny * p;
                v = v - r.tetelErtek;
                r.beAr = p;
            }
            // Zero stock also drops whatever value remains.
            if (q == 0)
                v = 0;
            r.keszletMenny = q;
            r.keszletErtek = v;
            r.kiAr = p;
            const std::optional<double> pct = rate(r.afaKod);
            // An unknown VAT code is valued at rate 0 and listed only once.
            if (!pct && !out.unknownAfaKod.contains(r.afaKod))
                out.unknownAfaKod << r.afaKod;
            r.afaErtek = r.tetelErtek / 100 * pct.value_or(0.0);
            r.brutto = r.tetelErtek + r.afaErtek;
        }
        // Rows after the refusal keep their old figures, while earlier rows are already rewritten
        // in the vector.
        if (q < 0) {
            out.refused = true;
            return out;
        }
        r.valuesChanged =
            r.tetelErtek != before.tetelErtek || r.afaErtek != before.afaErtek || r.brutto != before.brutto;
        r.changed = r.valuesChanged || r.beAr != before.beAr || r.kiAr != before.kiAr
                    || r.keszletMenny != before.keszletMenny || r.keszletErtek != before.keszletErtek;
    }
    out.q = q;
    out.v = v;
    // With no rows, p is the average of the starting stock.
    out.p = rows.empty() ? (q > 0 ? v / q : 0) : p;
    return out;
}

}  // namespace gabrolix::stock
