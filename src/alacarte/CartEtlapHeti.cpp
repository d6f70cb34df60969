/*
 * Reads dish groups and allergen names for the weekly à la carte print and builds the texts of one
 * printed cell. The allergen list is read once with AllergenNevek and handed to CartHetiFeliratok
 * for each cell, which turns the cell's marks into names with AllergenNevei and joins them with
 * AllergenSzoveg.
 */
#include "alacarte/CartEtlapHeti.h"

#include "base/HuFormat.h"
#include "db/Database.h"
#include "db/RoomTable.h"

namespace gabrolix::alacarte {

QStringList CartCsoportLista(db::Database& db, int storeRoom)
{
    QStringList out;
    db::Statement st(db, QStringLiteral("SELECT Csoport, Megnev FROM %1 ORDER BY Csoport")
                             .arg(db::QuotedRoomTable(storeRoom, "CartCsop.db")));
    while (st.step())
        out << st.value(0).toString() + QStringLiteral(" - ") + st.value(1).toString();
    return out;
}

QString AllergenSzoveg(const QStringList& marks)
{
    QStringList parts;
    for (const QString& m : marks) {
        if (m.contains(u' ') || m.contains(u',') || m.contains(u'"')) {
            QString q = m;
            // Example: Tej, laktóz is written "Tej, laktóz"; a"b is written "a""b".
            q.replace(u'"', QStringLiteral("\"\""));
            parts << u'"' + q + u'"';
        } else {
            parts << m;
        }
    }
    return parts.join(u',');
}

std::vector<AllergenNev> AllergenNevek(db::Database& db, int storeRoom)
{
    std::vector<AllergenNev> out;
    // Rows with an empty or null mark are left out; equal names fall back to AzonAl order.
    db::Statement st(db, QStringLiteral("SELECT Jeloles, Allergen FROM %1 WHERE COALESCE(Jeloles, '') <> '' "
                                        "ORDER BY Allergen COLLATE HU, AzonAl")
                             .arg(db::QuotedRoomTable(storeRoom, "Allergen.DB")));
    while (st.step())
        out.push_back({st.value(0).toString(), st.value(1).toString()});
    return out;
}

QStringList AllergenNevei(const QStringList& marks, const std::vector<AllergenNev>& allergens)
{
    // Names come out in the allergen list's order, not the marks' order, with unmatched marks
    // after them: marks x.png and q, with x.png named Tej, give Tej, q.
    QStringList out, unknown = marks;
    for (const AllergenNev& a : allergens) {
        if (!marks.contains(a.jeloles))
            continue;
        unknown.removeAll(a.jeloles);
        // Case-insensitive: two marks naming the same allergen give one name.
        if (!out.contains(a.nev, Qt::CaseInsensitive))
            out << a.nev;
    }
    return out + unknown;
}

CartCellaFeliratok CartHetiFeliratok(const menu::TEtlapCella& c, const std::vector<AllergenNev>& allergens)
{
    using hu::FormatFloat;
    return {FormatFloat(u"0KCal", c.Kaloria),
            FormatFloat(u"0g", c.Szenhidrat),
            FormatFloat(u"0g", c.Feherje),
            FormatFloat(u"0g", c.Cukor),
            FormatFloat(u"0g", c.Zsir) + u'/' + FormatFloat(u"0g", c.ZsirTe),
            FormatFloat(u"0g", c.So),
            QStringLiteral("Allergén:") + AllergenSzoveg(AllergenNevei(c.Allergenek, allergens)),
            QStringLiteral("Tartalmazhat:") + AllergenSzoveg(AllergenNevei(c.Tartalmazhat, allergens))};
}

}  // namespace gabrolix::alacarte
