#pragma once
// The daily menu's writes: a menu line (a dish, ledger number "1000", or a raw
// material, per person), its deletion and the copy of a day to another date or
// store room. Closed months (CheckLezartHo of the store room) and issued
// headcounts freeze the lines of a day and meal. No messages here: the forms
// turn the refusals into them.

#include <QDate>
#include <QString>
#include <optional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::menu {

inline const QString kEtelFokSzam = QStringLiteral("1000");

// The headcount row (Letszam.DB) of a meal on a day.
enum class LetszamAllapot { Nincs, Van, Kiadva };
LetszamAllapot LetszamState(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod);

// The store room's last closed month lies before the date.
bool DatumNyitott(db::Database& db, int storeRoom, const QDate& datum);
// The first day a menu line may be dated: the day after the store room's last closed
// day, or after `lezartHoDat` of the working context when that is later; invalid: none closed.
QDate ElsoNyitottNap(db::Database& db, int storeRoom, const QDate& lezartHoDat);

struct EtlapSor {
    QDate datum;
    QString etkTip;   // meal code
    QString fokSzam;  // "1000" for a dish, else the material's ledger number
    QString etelkod;  // dish code or material number
    double mennyiseg = 0;
};

enum class EtlapRefusal {
    None,
    ClosedMonth,  // the date lies in a closed month
    Issued,       // the meal's headcount of that day is issued
    HasLetszam,   // deleting: the meal has a headcount row that day
    TooLittle,    // the quantity is not above 0
    NoRow,        // the line is gone
};

// A menu line as stored; nothing when there is no such line.
struct EtlapSorRow {
    qint64 etlapAzon = 0;
    EtlapSor sor;
};
std::optional<EtlapSorRow> ReadEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon);

// What stops changing (or deleting) the lines of a meal on a day.
EtlapRefusal CanModify(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod);
EtlapRefusal CanDelete(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod);

// Inserts a line (etlapAzon 0) or changes one, after the checks of the save: the
// date open, the meal not issued that day, a quantity above 0. *written gets the
// line's identifier.
EtlapRefusal SaveEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon, const EtlapSor& sor,
                          qint64* written = nullptr);

// Deletes a line after CanDelete of its day and meal.
EtlapRefusal DeleteEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon);

enum class CopyRefusal {
    None,
    Self,         // onto itself, or no target date
    ClosedMonth,  // the target date lies in a closed month of the target store room
};
struct CopyResult {
    CopyRefusal refusal = CopyRefusal::None;
    int copied = 0;
};
// Adds every line of `from` in store room `fromRoom` to `to` in `toRoom` (to what
// the target day already holds), in one transaction. An invalid or 1900-01-01 target
// is no target.
CopyResult CopyEtlapDay(db::Database& db, int fromRoom, const QDate& from, int toRoom, const QDate& to);

}  // namespace gabrolix::menu
