#pragma once
// Sale prices of the à la carte offer (CartBear.DB): a dish of the recipes
// (FokSzam "1000") or a material sold as it is, with its margin, gross price and
// VAT group. The margin and the price are computed from each other; the price
// browse shows every price with its cost, VAT and profit figures from TmpBear.db.
// No messages here: the screens turn the refusals into them.

#include <QDate>
#include <QString>
#include <vector>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::alacarte {

// ---- the margin and the price, in double precision as the dialog computes them

struct Arazas {
    double eladottNetto = 0;  // E: the net sale price
    double afa = 0;           // A: its VAT (margin to price only)
    double brutto = 0;        // B: the gross sale price (margin to price only)
    double haszon = 0;        // P = E - N
    double haszonkulcs = 0;   // H (price to margin only)
};
// E = N + H x N / 100, A = V / 100 x E, B = E + A, P = E - N.
Arazas ArHaszonkulcsbol(double netto, double afaKulcs, double haszonkulcs);
// E = 100 / (V + 100) x F, P = E - N, H = P / (N / 100); H = 0 for N not above 0.
Arazas HaszonkulcsArbol(double netto, double afaKulcs, double fixar);

// What the two numeric edits show of a computed value: the margin with one decimal
// in 0..10000 (a negative margin shows 0), the price with two decimals in 0..1000000.
double HaszonkulcsKijelzes(double haszonkulcs);
double FixarKijelzes(double fixar);
inline constexpr double kHaszonkulcsMax = 10000;
inline constexpr double kFixarMax = 1000000;

// ---- VAT

// The VAT row of a group in force at a date; a group without such a row has no code
// and rate 0, and keeps its group.
struct AfaValasztas {
    QString afaKod, afaCsoport;
    double afaErtek = 0;
};
AfaValasztas AfaInForce(db::Database& db, int storeRoom, const QString& afaCsoport, const QDate& datum);
// A new price's VAT: the default group's row in force; when it has none (no default
// is set, or its group has no rate yet), the first group by code that has one. No
// group in force at all: no code.
AfaValasztas AlapAfa(db::Database& db, int storeRoom, const QString& defaultGroup, const QDate& datum);

// ---- what can be priced (the dialogs' lists)

struct CartTetel {
    QString key;          // EtelKod of a dish, NyilvSzam of a material
    QString megnevezes;
    double netto = 0;     // N: the dish's Netto / 100, the material's NyilvAr
    QString mertekegyseg; // the material's unit code; empty for a dish
    QString egysegNev;    // the unit's name (Mertegys.DB); empty for a dish or a missing unit
    int kerekites = 2;    // the material's rounding digits; 2 for a dish
};
// The dishes by name; `arazott`: only those with a price.
std::vector<CartTetel> ReceptTetelek(db::Database& db, int storeRoom, bool arazott);
// The materials of a ledger number by name; `arazott`: only those with a price.
std::vector<CartTetel> AnyagTetelek(db::Database& db, int storeRoom, const QString& fokSzam, bool arazott);

// ---- the prices

struct CartArSor {
    QString fokSzam;   // "1000" for a dish, else the material's ledger number
    QString etelkod;   // the dish code or the material number
    double haszonkulcs = 0;
    double fixar = 0;
    QString afaCsoport;
};
enum class ArRefusal {
    None,
    Letezik,   // another price row has that item
    Hasznalt,  // a menu line of some date uses the price
    NincsSor,  // the price row is gone
};
// A new price dated `today`.
ArRefusal UjCartAr(db::Database& db, int storeRoom, const CartArSor& sor, const QDate& today);
// The price of (fokSzam, etelkod) rewritten, its item included, dated `today`; the
// duplicate test leaves the row itself out. One statement in one transaction.
ArRefusal ModositCartAr(db::Database& db, int storeRoom, const QString& fokSzam, const QString& etelkod,
                        const CartArSor& sor, const QDate& today);
// Deletes a price no menu line uses (tested inside the deletion).
ArRefusal TorolCartAr(db::Database& db, int storeRoom, const QString& fokSzam, const QString& etelkod);
bool CartArHasznalt(db::Database& db, int storeRoom, const QString& fokSzam, const QString& etelkod);

// Empties and refills TmpBear.db with every price whose dish or material exists, with
// the VAT rates in force `today`. One transaction; the rows written.
int BuildTmpBear(db::Database& db, int storeRoom, const QDate& today);

}  // namespace gabrolix::alacarte
