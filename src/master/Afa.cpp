#include "master/Afa.h"

#include "base/Rounding.h"
#include "db/DataSet.h"
#include "db/Value.h"

#include <cmath>

namespace gabrolix::master {

QString AfaCalc(db::Table& tblAfa, const QString& afaCsoport, const QDate& datum)
{
    // The table is a short history; walking it in date order keeps the tie rule of
    // OrderDatum without a filter expression built from the group's text.
    tblAfa.SetFiltered(false);
    tblAfa.SetIndexName(QStringLiteral("OrderDatum"));
    tblAfa.Open();
    const int kod = tblAfa.FieldIndex(QStringLiteral("AfaKod"));
    const int csoport = tblAfa.FieldIndex(QStringLiteral("AfaCsoport"));
    const int kezdet = tblAfa.FieldIndex(QStringLiteral("Datum"));
    QString result;
    const int rows = tblAfa.RecordCount();
    for (int i = 0; i < rows; ++i) {
        if (tblAfa.ValueAt(i, csoport).toString() != afaCsoport)
            continue;
        const QDate from = db::VariantToDate(tblAfa.ValueAt(i, kezdet));
        if (from.isValid() && from <= datum)
            result = tblAfa.ValueAt(i, kod).toString();
    }
    if (!result.isEmpty())
        tblAfa.Locate(QStringLiteral("AfaKod"), result);
    return result;
}

QString CommaToPoint(const QString& text)
{
    QString s = text;
    s.replace(u',', u'.');
    return s;
}

std::optional<double> ParseAfaRate(const QString& text)
{
    bool ok = false;
    const double v = CommaToPoint(text.trimmed()).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > 100)
        return std::nullopt;
    return RoundHalfEven(v, 2) + 0.0;  // no "-0"
}

}  // namespace gabrolix::master
