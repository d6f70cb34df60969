/*
 * Copies the registry's definition of the named table, marks the copy as a connection table, and
 * creates it in the temp schema after dropping any table of that name. The destructor drops it
 * again. Recreate puts in a new definition, and dataset() builds a Table on the temp schema on
 * first use and opens it whenever it is inactive.
 */
#include "db/PrivateTable.h"

#include "db/SqlText.h"

namespace gabrolix::db {

namespace {
const QString kTemp = QStringLiteral("temp");
}

PrivateTable::PrivateTable(Database& db, const QString& fileName) : m_db(db)
{
    const TableDef* def = schema::FindTable(fileName);
    if (!def)
        throw TableNotFound(fileName, QStringLiteral("A tábla nem található: %1").arg(fileName));
    // A copy of the registry's definition, so the location set next and later changes by Recreate
    // stay out of the definition the registry shares.
    m_def = std::make_shared<TableDef>(*def);
    m_def->location = TableLocation::Connection;
    create();
}

PrivateTable::~PrivateTable()
{
    // The dataset reading the table goes before the table itself is dropped.
    m_table.reset();
    drop();
}

QString PrivateTable::sql() const
{
    return kTemp + u'.' + Quote(m_def->name());
}

void PrivateTable::create()
{
    // Dropping first means the table starts empty with this definition's fields, even if one of
    // that name is left on the connection.
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(sql()));
    m_db.createTable(kTemp, *m_def);
}

void PrivateTable::drop() noexcept
{
    try {
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(sql()));
    } catch (...) {
        // The connection going down takes its temporary tables with it.
    }
}

void PrivateTable::Empty()
{
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(sql()));
    if (m_table && m_table->Active())
        m_table->Refresh();
}

void PrivateTable::Recreate(const std::vector<FieldDef>& fields, const QStringList& primaryKey)
{
    // The dataset holds a raw pointer to the current definition (ref.def), so it has to go before
    // m_def is replaced.
    m_table.reset();
    auto def = std::make_shared<TableDef>(*m_def);
    def->fields = fields;
    def->primaryKey = primaryKey;
    def->indexes.clear();
    m_def = std::move(def);
    create();
}

Table& PrivateTable::dataset()
{
    if (!m_table) {
        TableRef ref;
        ref.schemaName = kTemp;
        ref.table = m_def->name();
        ref.def = m_def.get();
        m_table = std::make_unique<Table>(m_db, ref);
    }
    if (!m_table->Active())
        m_table->Open();
    return *m_table;
}

}  // namespace gabrolix::db
