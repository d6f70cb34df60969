#pragma once
// VAT rates as a history per VAT group: which code is in force at a date, and how
// a typed rate becomes the stored one. No widgets: the stock, recipe and
// à la carte forms call these with their own Afa.DB table.

#include <QDate>
#include <QString>
#include <optional>

namespace gabrolix::db {
class Database;
class Table;
}  // namespace gabrolix::db

namespace gabrolix::master {

// The VAT code of `afaCsoport` in force at `datum` in the store room's Afa.DB (0: the
// database's default store room): the code of the group's row with the latest start
// date not after the date; among rows of one start date the last in the OrderDatum
// order (start date, rate, then the code). Empty when the group has no row starting
// by then. The one place that decides it (Afa.DB is a short history).
QString AfaKodInForce(db::Database& db, int storeRoom, const QString& afaCsoport, const QDate& datum);

// AfaKodInForce on the table's store room, and the table left on OrderDatum,
// unfiltered, and on the found row when there is one (the caller reads the rate there).
QString AfaCalc(db::Table& tblAfa, const QString& afaCsoport, const QDate& datum);

// A typed rate: a number from 0 to 100 read as every number box reads one (a decimal comma
// or point, never a point before three digits: "1.500" is refused, *pointGroup then set),
// rounded half to even to two decimals on the double product (27,125 -> 27.12). Nothing for
// anything else.
std::optional<double> ParseAfaRate(const QString& text, bool* pointGroup = nullptr);

// A rate is kept with two decimals: a typed third one is refused, not rounded away.
bool AfaRateFitsTwoDecimals(const QString& text);

}  // namespace gabrolix::master
