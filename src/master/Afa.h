#pragma once
// VAT rates as a history per VAT group: which code is in force at a date, and how
// a typed rate becomes the stored one. No widgets: the stock, recipe and
// à la carte forms call these with their own Afa.DB table.

#include <QDate>
#include <QString>
#include <optional>

namespace gabrolix::db {
class Table;
}

namespace gabrolix::master {

// The VAT code of `afaCsoport` in force at `datum`: the code of the group's row with
// the latest start date not after the date (among rows of one start date, the last
// in the OrderDatum order). Empty when the group has no row starting by then.
// The table is left on OrderDatum, unfiltered, and on the found row when there is one.
QString AfaCalc(db::Table& tblAfa, const QString& afaCsoport, const QDate& datum);

// Every "," as ".": the rate may be typed with either separator.
QString CommaToPoint(const QString& text);

// A typed rate: a number from 0 to 100 with either separator, rounded half to even to
// two decimals on the double product (27.125 -> 27.12). Nothing for anything else.
std::optional<double> ParseAfaRate(const QString& text);

}  // namespace gabrolix::master
