#pragma once
// The norm balance: the budget the meal norms allow against the value of the
// materials used, their difference and the usage as a percentage; from the issued
// ration lines of chosen meals, or from the issued headcounts and the ledger rows of
// the ration issues within a movement-type range. And the per-meal material lists
// of the issued ration lines with the issued headcount of the chosen meals.

#include "analysis/Frame.h"

namespace gabrolix::db {
class Query;
}

namespace gabrolix::analysis {

struct Beallas {
    double normakeret = 0;  // B
    double anyag = 0;       // U
    double elteres = 0;     // D = U - B
    double szazalek = 0;    // P = U / (B / 100), two decimals half to even; 0 unless B > 0
};
Beallas CalcBeallas(double normakeret, double anyag);

// The figures as the screens and prints show them: money "###,###,##0.00 Ft",
// the percentage "###,###,##0.00 %".
struct BeallasTexts {
    QString normakeret, anyag, elteres, szazalek;
};
BeallasTexts FormatBeallas(const Beallas& b);
// Before any run: "0,00 Ft" three times and "0 %".
BeallasTexts InitialBeallasTexts();

// From Kiszabat.db: the lines of the period and the chosen meals grouped by day, meal
// and norm; the budget counts each meal's norm once a day.
Stmt NapiErtSql(int storeRoom, const Period& period, const QStringList& etkKodok);
Beallas RunNapiErt(db::Database& db, int storeRoom, const Period& period, const QStringList& etkKodok);

// The budget of the issued headcounts and the usage of the ration issues' ledger rows.
Stmt BeallasNormaSql(int storeRoom, const Period& period, const MozgnemRange& mozgnem);
Stmt BeallasFelhSql(int storeRoom, const Period& period, const MozgnemRange& mozgnem);
Beallas RunBeallas(db::Database& db, int storeRoom, const Period& period, const MozgnemRange& mozgnem);

// The material list of the issued ration lines (fields FokSzam, Nyilvszam, Amegn,
// Amert, [EtkKod, EtkTip,] Menny, Netto), per meal or summed over the meals; lines
// whose summed value is not above 0 are left out.
Stmt AnyaglistaSql(int storeRoom, const Period& period, const QStringList& etkKodok, bool perMeal);
// The issued headcount per chosen meal (Etkezesek, ETKLETSZ, Megnevezes) in code order.
Stmt EtkLetszamSql(int storeRoom, const Period& period, const MozgnemRange& mozgnem, const QStringList& etkKodok);
// Puts a statement into a query, opened.
void OpenQuery(db::Query& q, const Stmt& s);
// Σ ETKLETSZ of an open headcount query.
qint64 OsszLetszam(db::Query& etkLetszam);

}  // namespace gabrolix::analysis
