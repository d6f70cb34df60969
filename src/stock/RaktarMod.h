#pragma once
// The item correction browser's list: the ledger items of one direction after
// the last closing whose document number contains the typed text, with their
// material, movement type and partner, in one of two orders; and the rules for
// the items a ration issue wrote.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::stock {

enum class RaktarModOrder {
    DatumBizonylat,  // "Dátum+bizonylat": Datum, BizSzam, FokSzla, NyilvSzam
    BizonylatDatum,  // "Bizonylat+dátum": BizSzam, Datum, FokSzla, NyilvSzam
};

struct RaktarModFilter {
    QString irany;                   // "BE" or "KI"
    QString text;                    // typed into the search: the document number contains it
    std::optional<QDate> lastClosed; // only later rows; none: every row
    RaktarModOrder order = RaktarModOrder::DatumBizonylat;
};

// The list's statement: every ledger column with Megnevezes, Mertekegyseg (the
// material's), Megnevezes_1 (the movement type's), Nev, Irszam, Telepules, Utca
// (the partner's). Parameters :szuro, :irany, :datum (RaktarModParams).
QString RaktarModSql(int storeRoom, RaktarModOrder order);
// The same rows as RaktAzon alone, in the same order: the lazy list reads these
// first and the rows a page at a time.
QString RaktarModIdSql(int storeRoom, RaktarModOrder order);
// The joined rows of a page of ids, for db::PagedQuery ("{ids}" stands for them).
QString RaktarModPageSql(int storeRoom);
// The bound values; the typed text stays a LIKE pattern ("%" + text + "%").
std::vector<std::pair<QString, QVariant>> RaktarModParams(const RaktarModFilter& filter);
// The plan of the id statement, one line a step (tests and benchmarks).
QStringList RaktarModPlan(db::Database& db, int storeRoom, const RaktarModFilter& filter);

// How a row is painted: items of a ration issue blue, of an à la carte ration issue green.
enum class RaktarModMark { None, Kiszabat, ALaCarte };
RaktarModMark MarkOf(bool stat, const QString& mozgnem);

}  // namespace gabrolix::stock
