#pragma once
// Book stock of one store room at a date: one indexed pass over the ledger,
// the result also written into the store room's Leltar.db (the table the issue
// form, the year opening, the inventory difference and the ration read).

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::stock {

struct LeltarParams {
    QDate datum;           // the stock at the end of this day
    int selectedYear = 0;  // the year box; 0: the work year
    int munkaEv = 0;       // the active work year
    int storeRoom = 0;     // 0: the database's default store room
};

// One Leltar.db row.
struct LeltarRow {
    QString fokSzam, nyilvSzam, megnevezes, mertekegyseg;
    double szorzo = 0;
    double keszletMenny = 0;   // 3 decimals, never negative
    double keszletErtek = 0;   // money, 4 decimals
    double keszletAfa = 0;
    double keszletBrutto = 0;
    double nyilvAr = 0;
};

struct LeltarResult {
    QDate start, end;             // the period summed
    std::vector<LeltarRow> rows;  // key order: FokSzam, NyilvSzam
    double keszletErtek = 0, keszletAfa = 0, keszletBrutto = 0;  // over all rows
};

// Computes the book stock and rebuilds Leltar.db with it (writeTable false
// leaves the table alone). Runs in one transaction when it writes.
LeltarResult CalcLeltar(db::Database& db, const LeltarParams& params, bool writeTable = true);

// Replaces the rows of a table of Leltar.db's shape (SQL text, quoted) with `rows`.
void WriteLeltarRows(db::Database& db, const QString& table, const std::vector<LeltarRow>& rows);

// The query plan of the book-stock query, one line per step (tests and benchmarks).
QStringList CalcLeltarPlan(db::Database& db, int storeRoom = 0);

}  // namespace gabrolix::stock
