/*
 * Looks up table declarations by name, ignoring case. FindTable strips any path and extension from
 * the name, then searches the store-room, root and connection lists in that order, returning the
 * first match or null.
 */
#include "db/Schema.h"

namespace gabrolix::db {

QString TableDef::name() const
{
    return schema::LogicalName(fileName);
}

const FieldDef* TableDef::field(const QString& fieldName) const
{
    for (const FieldDef& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const IndexDef* TableDef::index(const QString& indexName) const
{
    for (const IndexDef& i : indexes)
        if (!i.name.isEmpty() && i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

namespace schema {

QString LogicalName(const QString& fileName)
{
    QString n = fileName;
    // Taking the later separator of either kind turns "Raktar_2\\Anyag.DB" into "Anyag.DB".
    const qsizetype slash = std::max(n.lastIndexOf(u'\\'), n.lastIndexOf(u'/'));
    if (slash >= 0)
        n = n.mid(slash + 1);
    const qsizetype dot = n.lastIndexOf(u'.');
    // Requiring dot > 0 keeps a name like ".db" whole instead of emptying it.
    if (dot > 0)
        n.truncate(dot);
    return n;
}

const TableDef* FindTable(const QString& name)
{
    const QString logical = LogicalName(name);
    for (const auto* list : {&StoreRoomTables(), &RootTables(), &ConnectionTables()})
        for (const TableDef& t : *list)
            if (t.name().compare(logical, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

}  // namespace schema
}  // namespace gabrolix::db
