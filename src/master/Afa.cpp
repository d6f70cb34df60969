/*
 * Finds the VAT code in force for a group at a date with one ordered query limited to a single
 * row, and turns a typed rate into the stored value. AfaCalc reuses that lookup and then
 * repositions the caller's table. The SQL alone decides the code; the table only serves the caller
 * for reading the rate.
 */
#include "master/Afa.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/RoomTable.h"

#include <cmath>

namespace gabrolix::master {

QString AfaKodInForce(db::Database& db, int storeRoom, const QString& afaCsoport, const QDate& datum)
{
    // An invalid date gives an empty code and runs no query.
    if (!datum.isValid())
        return QString();
    // A row without a start date never applies; a blank group is the empty group.
    db::Statement st(db, QStringLiteral("SELECT AfaKod FROM %1 WHERE COALESCE(AfaCsoport, '') = :c AND Datum <= :d "
                                        "ORDER BY Datum DESC, AfaErtek DESC, AfaKod DESC LIMIT 1")
                             .arg(db::QuotedRoomTable(storeRoom, QStringLiteral("Afa.DB"))));
    // Example: group "01" with code 05 from 2020-01-01 and code 07 from 2024-01-01 gives 05 for
    // 2023-06-30 and 07 for 2024-01-01.
    st.bind(QStringLiteral(":c"), afaCsoport).bind(QStringLiteral(":d"), datum);
    return st.step() ? st.value(0).toString() : QString();
}

QString AfaCalc(db::Table& tblAfa, const QString& afaCsoport, const QDate& datum)
{
    const QString result = AfaKodInForce(tblAfa.database(), tblAfa.ref().storeRoom, afaCsoport, datum);
    // The code is found before the table is touched, so its earlier filter or index cannot change
    // the answer.
    tblAfa.SetFiltered(false);
    tblAfa.SetIndexName(QStringLiteral("OrderDatum"));
    tblAfa.Open();
    if (!result.isEmpty())
        tblAfa.Locate(QStringLiteral("AfaKod"), result);
    return result;
}

std::optional<double> ParseAfaRate(const QString& text, bool* pointGroup)
{
    hu::TypedRefusal why = hu::TypedRefusal::NoNumber;
    const std::optional<double> v = hu::ParseTypedNumber(text, &why);
    // False whenever a value was read. True only when the sole refusal is a point before a digit
    // group, so the caller can pick that message.
    if (pointGroup)
        *pointGroup = !v && why == hu::TypedRefusal::PointGroup;
    if (!v || *v < 0 || *v > 100)
        return std::nullopt;
    return RoundHalfEven(*v, 2) + 0.0;  // no "-0"
}

bool AfaRateFitsTwoDecimals(const QString& text)
{
    return hu::KeepsToDecimals(text.trimmed(), 2);
}

}  // namespace gabrolix::master
