#pragma once
// What every analysis shares without widgets: the meal list and the meal
// condition it puts into a query, the period of a month, the movement-type range,
// the default headcount and days of the nutrient analyses, the day texts of the
// monthly matrices, and the query plans the tests and benchmarks check.

#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace gabrolix::analysis {

// A piece of SQL with its bound values.
struct Stmt {
    QString sql;
    db::Params params;
};

// Adds the bound values of `from` to those of `to`.
void AppendParams(db::Params& to, const db::Params& from);

// Both ends included.
struct Period {
    QDate tol, ig;
};
// Day 1 to the last day of the month (29 days in a leap February).
Period MonthPeriod(int year, int month);

// Compared as text, both ends included.
struct MozgnemRange {
    QString tol, ig;
};
// The first and the last MozgnemKod of Mozgnem.DB: every movement type.
MozgnemRange AllMozgnem(db::Database& db, int storeRoom);

// One item per meal of Etkezesek.DB in table order: EtkTip + " - " + Megnevezes.
QStringList EtkezesItems(db::Database& db, int storeRoom);
// One item per meal of the day's ration not issued yet (TmpKiszabat.db), by name then
// code: EtkKod + " - " + EtkTip (the line's meal name).
QStringList KiszabatEtkezesItems(db::Database& db, int storeRoom);
// The meal names by code.
QString EtkezesNev(db::Database& db, int storeRoom, const QString& etkTip);

// The chosen meal codes: the first two characters of every selected item, in list order.
QStringList CollectEtkKodok(const QStringList& selectedItems);
// `field` equals one of the codes, each a bound value; with no code the condition is
// false for every row.
Stmt BuildEtkFeltetel(const QString& field, const QStringList& codes);

// The default average headcount and days of the nutrient analyses: the daily
// averages of the headcounts; letszam = the ceiling of their mean, 0 without
// any day; napok = the number of days. The edits show at least 1.
struct LetszamNapok {
    int letszam = 0;
    int napok = 0;
};
// Over a period: issued headcounts of the movement-type range and the chosen meals.
LetszamNapok DefaultLetszam(db::Database& db, int storeRoom, const Period& period, const MozgnemRange& mozgnem,
                            const QStringList& etkKodok);
// One day of a ration not issued yet: neither the issued flag nor the movement type counts.
LetszamNapok DefaultLetszamNap(db::Database& db, int storeRoom, const QDate& datum, const QStringList& etkKodok);

// The day text of the monthly matrices: the day as two digits, `separator` and the
// weekday's name ("05. kedd" with ". ", "05 kedd" with " ").
QString NapText(const QDate& date, const QString& separator);
// A matrix row of a Saturday or a Sunday: its day number from the first two characters
// of `napok`, in that year and month. Other rows (the total row) are not.
bool IsHetvege(const QString& napok, int year, int month);

// The plan of a statement, one line per step ("SEARCH l USING INDEX ...").
QStringList QueryPlan(db::Database& db, const Stmt& stmt);
// The plan lines that read a whole table rather than through an index (a subquery's own
// result aside); tables whose
// names are listed in `small` (code tables of a few rows) may be read whole.
QStringList TableScans(const QStringList& plan, const QStringList& small = {});

}  // namespace gabrolix::analysis
