#pragma once
// The inventory difference: the book stock of every material at a closing date
// against the quantity counted (or, in the check mode, against the stock kept
// in Anyag.DB), worked in the store room's TmpLeltarHason.db. The worksheet
// stays until it is filled again; the check works on a table of its own, so a
// count typed earlier stays. Nothing goes back to the ledger.

#include <QDate>
#include <QString>
#include <optional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::stock {

// Quantity and value difference of one row; positive is a shortage.
struct Elteres {
    double elteres = 0;    // KeszletMenny - ValosKeszlet, 3 decimals
    double elteresAr = 0;  // KeszletErtek - ValosKeszlet * NyilvAr, 4 decimals
};
// A blank count counts as 0.
Elteres ComputeElteres(double keszletMenny, double keszletErtek, double nyilvAr, std::optional<double> valos);

struct LeltarHasonParams {
    QDate datum;            // the closing date: the book stock at the end of this day
    int munkaEv = 0;        // the active work year
    int storeRoom = 0;      // 0: the database's default store room
    bool checkMode = false; // compare with Anyag.DB KeszletMennyiseg instead of a count
    QString sheet;          // the table filled, as SQL text; empty: the store room's worksheet
};

enum class LeltarHasonRefusal {
    None,
    BeforeWorkYear,  // the book stock starts on January 1 of the work year
};

// "Új" (check mode: "Indít"): the book stock at the date, every material with
// ledger rows (zero stock too), into Leltar.db and a new worksheet, counts
// blank (check mode: the stored stock). One transaction.
LeltarHasonRefusal FillLeltarHason(db::Database& db, const LeltarHasonParams& params);
// The refusal's text.
QString RefusalText(LeltarHasonRefusal refusal);

// A count typed for a material (nullopt: blank), its differences with it. False
// when the worksheet no longer has the row (another workstation started a new one).
bool PostValosKeszlet(db::Database& db, int storeRoom, const QString& fokSzam, const QString& nyilvSzam,
                      std::optional<double> valos);

// The worksheet's closing date: the date its book stock was taken at (every row
// carries it); nothing while the worksheet is empty. `sheet`: as for TotalsOf.
std::optional<QDate> LeltarHasonDatum(db::Database& db, int storeRoom, const QString& sheet = {});
// A worksheet file of an earlier program version gets its date column (empty).
void UpgradeLeltarHason(db::Database& db, int storeRoom);

// Over the whole worksheet, whatever the grid shows.
struct LeltarHasonTotals {
    double keszletErtek = 0;
    double elteresAr = 0;
};
// `sheet` as in LeltarHasonParams.
LeltarHasonTotals TotalsOf(db::Database& db, int storeRoom, const QString& sheet = {});

}  // namespace gabrolix::stock
