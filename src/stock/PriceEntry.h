#pragma once
// The four price fields of item entry (receipt and issue forms): whichever the
// user types, the other three and the VAT follow. m is the quantity, r the VAT
// rate in percent; money is rounded half to even to two decimals (R2); a unit
// price is 0 while the quantity is not positive.

namespace gabrolix::stock {

struct PriceFields {
    double nettoEgysegar = 0;   // net unit price
    double bruttoEgysegar = 0;  // gross unit price
    double nettoOsszar = 0;     // net total
    double bruttoOsszar = 0;    // gross total
    double afa = 0;             // VAT total
};

// Round(x * 100) / 100, half to even.
double R2(double x);
// The VAT of a net amount: Round(N * r) / 100 (10.50 at 5 % gives 0.52).
double AfaOf(double netto, double rate);

// Net unit price typed (also the quantity, the VAT code or the date changed).
PriceFields FromNettoEgysegar(double m, double nettoEgysegar, double rate);
// Gross unit price typed: the gross total is m * g, not rounded.
PriceFields FromBruttoEgysegar(double m, double bruttoEgysegar, double rate);
// Net total typed.
PriceFields FromNettoOsszar(double m, double nettoOsszar, double rate);
// Gross total typed.
PriceFields FromBruttoOsszar(double m, double bruttoOsszar, double rate);

// An issue item as the ledger values it, so the form shows the figures the document gets:
// VAT net / 100 * r and gross net + VAT, each kept at money's four decimals, half to even,
// and the gross unit price R2. The net total is typed, or from the unit price: R2(m * unit
// price) when it is what the row stores (`stored`, the typed issue value), else m * unit
// price at four decimals, a figure only shown (the ledger values the issue itself).
PriceFields IssueFromNettoEgysegar(double m, double nettoEgysegar, double rate, bool stored);
PriceFields IssueFromNettoOsszar(double m, double nettoOsszar, double rate);

}  // namespace gabrolix::stock
