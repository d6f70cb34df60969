/*
 * Computes the variety figures of a store room's menu for a period. The catalogue counts per group
 * come from Etelfeleseg.DB, and the chosen meals' dish lines come from Etlap.DB joined to
 * ReceptFej.DB, giving group counts, food days and repeated dish names. The screen helpers turn a
 * day count or an index into text with a flag for marking.
 */
#include "menu/Valtozatossag.h"

#include "base/HuFormat.h"
#include "db/Database.h"
#include "db/RoomTable.h"

namespace gabrolix::menu {

int ValtozatossagEredmeny::osszE() const
{
    return E[0] + E[1] + E[2] + E[3];
}

double ValtozatossagEredmeny::Vm() const
{
    const int e = osszE();
    // Sum F over sum E as a percentage; e.g. F = 3+5+4+2 = 14 over E = 20 served lines gives 70.
    return e >= 1 ? double(F[0] + F[1] + F[2] + F[3]) / e * 100.0 : 0.0;
}

double ValtozatossagEredmeny::Vg(int group) const
{
    const int e = E[size_t(group)];
    return e >= 1 ? double(F[size_t(group)]) / e * 100.0 : 0.0;
}

ValtozatossagEredmeny Valtozatossag(db::Database& db, int storeRoom, const QDate& from, const QDate& to,
                                    const QStringList& mealCodes)
{
    const auto t = [&](const char* file) { return db::QuotedRoomTable(storeRoom, file); };
    ValtozatossagEredmeny out;

    // The group is the first digit of the dish kind's code.
    const auto byGroup = [](db::Statement& st, std::array<int, kValtCsoportok>& counts) {
        while (st.step()) {
            // The group digit arrives as text; toInt gives 0 for a non-digit, so such rows, group
            // 0 and digits above 4 are all dropped.
            const int g = st.value(0).toString().toInt();
            if (g >= 1 && g <= kValtCsoportok)
                counts[size_t(g - 1)] = int(st.int64(1));
        }
    };
    {
        db::Statement st(db, QStringLiteral("SELECT substr(ValtAzon, 1, 1), COUNT(*) FROM %1 GROUP BY 1")
                                 .arg(t("Etelfeleseg.DB")));
        byGroup(st, out.F);
    }
    if (mealCodes.isEmpty())
        return out;

    db::Params params{{QStringLiteral(":from"), from}, {QStringLiteral(":to"), to}};
    QStringList names;
    // Each meal code gets its own named parameter :k0, :k1, …, joined into the IN list, so the
    // codes are bound rather than spliced into the SQL text.
    for (int i = 0; i < mealCodes.size(); ++i) {
        names << QStringLiteral(":k%1").arg(i);
        params.emplace_back(names.back(), mealCodes[i]);
    }
    const QString lines = QStringLiteral(" FROM %1 e%2 WHERE e.FokSzam = '1000' AND e.Datum BETWEEN :from AND :to "
                                         "AND e.EtkTip IN (%3)");
    const QString withDish = QStringLiteral(" JOIN %1 r ON r.EtelKod = e.Etelkod").arg(t("ReceptFej.DB"));
    const QString menu = t("Etlap.DB");
    const QString in = names.join(u',');

    // The day count runs without the join to the dish headers, so days whose lines name no header
    // still count; the group counts and the repeats below need the join and skip such lines.
    out.D = int(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT e.Datum)") + lines.arg(menu, QString(), in), params)
                    .toLongLong());
    {
        db::Statement st(db, QStringLiteral("SELECT substr(r.ValtAzon, 1, 1), COUNT(*)") + lines.arg(menu, withDish, in)
                                 + QStringLiteral(" GROUP BY 1"));
        st.bindAll(params);
        byGroup(st, out.E);
    }
    {
        db::Statement st(db, QStringLiteral("SELECT COUNT(*), r.Megnevezes") + lines.arg(menu, withDish, in)
                                 + QStringLiteral(" GROUP BY r.Megnevezes HAVING COUNT(*) > 1 ORDER BY r.Megnevezes COLLATE HU"));
        st.bindAll(params);
        while (st.step())
            out.ismetlodo.emplace_back(int(st.int64(0)), st.value(1).toString());
    }
    return out;
}

QString MutatoFormat(double v)
{
    return hu::FormatFloat(u"0", v);
}

MutatoText NapokText(int days)
{
    // From 20 days on the count shows plainly; below it gets " < 20!" and the mark.
    if (days >= kMinNapok)
        return {QString::number(days), true};
    return {QString::number(days) + QStringLiteral(" < 20!"), false};
}

MutatoText MutatoOf(double vm)
{
    return {MutatoFormat(vm), vm >= kMinMutato};
}

}  // namespace gabrolix::menu
