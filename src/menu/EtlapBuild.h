#pragma once
// TmpEtlap.db, the readable view of the daily menu: one row per Etlap.DB line whose
// dish (ReceptFej.DB) or material (Anyag.DB with its unit in Mertegys.DB) and meal
// (Etkezesek.DB) exist. The menu screen, the headcount screen, the ration issue and
// the usage planning all refill it through BuildTmpEtlap, each with its options.

#include <QDate>
#include <QString>
#include <QStringList>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::menu {

struct TmpEtlapOptions {
    int storeRoom = 0;      // 0: the database's default store room
    QDate from;             // the day, or the first day of a range
    QDate to;               // the last day of the range; invalid: `from` alone
    bool allDates = false;  // every day of Etlap.DB (from and to are not read)
    QStringList etkKod;     // the meal codes to take; empty: every meal, unless mealsChosen
    bool mealsChosen = false;  // etkKod is the user's choice: an empty one takes no meal
    bool fokSzam = false;   // write FokSzam ("1000" or the material's ledger number)
    bool nyilvSzam = true;  // write NyilvSzam (the dish code or the material number)
    bool tipEnorma = true;  // write Tip and Enorma of the meal
    // The table filled, in the layout of TmpEtlap.db; empty: the store room's TmpEtlap.db.
    QString table;
};

// The options of the menu screen: one day (or every day), NyilvSzam, Tip and
// Enorma written, FokSzam left empty.
TmpEtlapOptions MenuScreenOptions(int storeRoom, const QDate& day, bool allDates);

// Empties TmpEtlap.db of the store room (or options.table) and fills it, dish rows first, in one
// transaction; returns the number of rows written. Reads the menu lines of a day
// through the date index of Etlap.DB and everything else by primary key.
int BuildTmpEtlap(db::Database& db, const TmpEtlapOptions& options);

}  // namespace gabrolix::menu
