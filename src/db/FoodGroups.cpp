/*
 * Provides the food groups and age groups that ship with the program as function-local static
 * tables, and gives TapRendelet the norm columns for the groups found in Anyagcsoport within an
 * attached schema. IsFoodGroupCode decides which codes may be used in a column name.
 * AddFoodGroupNormColumns reads the existing column names, lists the group codes, and adds the
 * missing columns inside one transaction.
 */
#include "db/FoodGroups.h"

#include "db/Database.h"
#include "db/SqlText.h"
#include "db/Value.h"

#include <QSet>

namespace gabrolix::db {

const std::vector<ShippedRow>& ShippedFoodGroups()
{
    // The row groups of the public-catering decree's first annex and its daily food
    // groups; 99 catches the materials of groups not listed yet.
    static const std::vector<ShippedRow> rows{
        {"01", "Hús"},
        {"02", "Húskészítmények"},
        {"03", "Máj, zúza, szív és májkészítmények"},
        {"04", "Hal, halkonzerv"},
        {"05", "Tej, savanyított tejtermékek (kefir, joghurt)"},
        {"06", "Tejtermékek (sajt, tehéntúró)"},
        {"07", "Zöldség (burgonya nélkül)"},
        {"08", "Gyümölcs"},
        {"09", "Burgonya"},
        {"10", "Gabona alapú élelmiszer"},
        {"99", "Egyéb (besorolatlan)"},
    };
    return rows;
}

const std::vector<const char*>& ShippedAgeGroups()
{
    static const std::vector<const char*> rows{"1–3 év", "4–6 év", "7–10 év", "11–14 év", "15. évtől"};
    return rows;
}

bool IsFoodGroupCode(const QString& kod)
{
    // One or two ASCII letters or digits: "01" gives columns E01 and M01, while a non-ASCII letter
    // or a three-character code is refused.
    if (kod.isEmpty() || kod.size() > 2)
        return false;
    for (const QChar c : kod)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    return true;
}

QStringList AddFoodGroupNormColumns(Database& db, const QString& schemaName, const std::vector<int>& files)
{
    const auto columnsOf = [&](const QString& table) {
        QSet<QString> out;
        // Column 1 of table_info is the column name; names are upper-cased so the check below
        // ignores case, and a table missing from the schema gives an empty set.
        Statement st(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schemaName, Quote(table)));
        while (st.step())
            out.insert(st.value(1).toString().toUpper());
        return out;
    };
    // Opened before the columns are read, so what is checked and what is added are done within the
    // same transaction.
    Transaction tx(db, files);
    const QSet<QString> have = columnsOf(QStringLiteral("TapRendelet"));
    // Returns before commit when either table is absent from the schema.
    if (have.isEmpty() || columnsOf(QStringLiteral("Anyagcsoport")).isEmpty())
        return {};
    QStringList codes, added;
    {
        Statement groups(db, QStringLiteral("SELECT Kod FROM %1.\"Anyagcsoport\" ORDER BY Kod").arg(schemaName));
        while (groups.step())
            codes << groups.value(0).toString();
    }
    // Only its type matters, to obtain the SQL type name of a number column.
    const FieldDef number{QString(), FieldType::Number, 0};
    for (const QString& kod : codes) {
        if (!IsFoodGroupCode(kod))
            continue;
        for (const QString& col : QStringList{u'E' + kod, u'M' + kod})
            if (!have.contains(col.toUpper())) {
                db.exec(QStringLiteral("ALTER TABLE %1.\"TapRendelet\" ADD COLUMN %2 %3")
                            .arg(schemaName, Quote(col), SqlTypeName(number)));
                added << col;
            }
    }
    tx.commit();
    return added;
}

}  // namespace gabrolix::db
