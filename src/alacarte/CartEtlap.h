#pragma once
// The daily à la carte menu (CartEtlap.DB): per date, priced dishes and materials
// in dish groups, a portion per person and a number of persons. A line is born not
// issued (NettoAnyag -1); the à la carte issue marks it issued (0) and from then on
// it is neither changed nor deleted. A closed month freezes the lines dated in it,
// and no line may be moved into or copied onto it. No messages here.

#include <QDate>
#include <QString>
#include <QStringList>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::alacarte {

inline constexpr double kNemKiadott = -1;  // NettoAnyag of a line not issued yet

struct CartEtlapSor {
    QDate datum;
    QString csoport;   // the dish group
    QString fokSzam;   // "1000" for a dish, else the material's ledger number
    QString etelkod;   // the dish code or the material number
    double mennyiseg = 0;  // per person
    qint64 letszam = 0;    // persons
};

enum class CartEtlapRefusal {
    None,
    ClosedMonth,  // a date of the line lies in a closed month
    Issued,       // the line was issued by an à la carte issue
    TooLittle,    // quantity or persons not above 0
    NoRow,        // the line is gone
};

// What stops changing or deleting the line: its date in a closed month, or its issue.
CartEtlapRefusal CanChange(db::Database& db, int storeRoom, qint64 etlapAzon);

// A new line (etlapAzon 0; its date must be open) or a change of one (its old and its
// new date open, still not issued); the quantity and the persons above 0. A new line
// is not issued; a change keeps the mark. *written gets the line's identifier.
CartEtlapRefusal SaveCartEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon, const CartEtlapSor& sor,
                                  qint64* written = nullptr);
CartEtlapRefusal DeleteCartEtlapSor(db::Database& db, int storeRoom, qint64 etlapAzon);

enum class CartCopyRefusal {
    None,
    Self,         // onto the source date, or no target (cancelled: 1900-01-01)
    ClosedMonth,  // the target date lies in a closed month
};
struct CartCopyResult {
    CartCopyRefusal refusal = CartCopyRefusal::None;
    int copied = 0;
};
// Adds every line of `from` to `to`, not issued, beside what `to` already holds. One transaction.
CartCopyResult CopyCartEtlapDay(db::Database& db, int storeRoom, const QDate& from, const QDate& to);

// The readable view of menu lines, in the layout of TmpCartEtlap.db: dish lines
// through ReceptFej.DB ("adag"), material lines through Anyag.DB (its unit code),
// both through CartCsop.db; a line whose dish, material or group is missing gives no row.
struct CartNezetOptions {
    int storeRoom = 0;
    QDate datum;
    bool allDates = false;      // every date instead of `datum`
    bool groupsChosen = false;  // only the lines of `csoportok` (none: no line)
    QStringList csoportok;
    bool unitRequired = false;  // material lines also need their unit in Mertegys.DB
    bool openOnly = false;      // only lines not issued yet
    QString table;              // the target table, as the program names it
};
// Empties the target and fills it; one transaction. The rows written.
int BuildTmpCartEtlap(db::Database& db, const CartNezetOptions& o);
// The SELECT of the view's eleven columns (EtlapAzon, Datum, Megnev, Csoport,
// Megnevezes, Mennyiseg, Mertekegyseg, Fokszam, Etelkod, Letszam, NettoAnyag) with its
// parameters appended to `params`.
QString CartNezetSelect(const CartNezetOptions& o, std::vector<std::pair<QString, QVariant>>& params);

// The browse's view: private to the connection, so another workstation's day (or a
// started issue's lines) never shows in it.
inline const QString kNezetTable = QStringLiteral("TmpCartEtlapNezet.db");

}  // namespace gabrolix::alacarte
