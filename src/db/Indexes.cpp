// The registry's secondary indexes in a file: how one is created, whether the
// file's index has the declared shape, and the upgrade that gives an existing
// store room's file the columns and indexes a newer program declares (run when
// the file is attached, and on a restored archive's copy before it is checked);
// the root's file records the structure when it is opened.
#include "db/Database.h"
#include "db/SqlText.h"
#include "db/Value.h"

#include <QSet>

namespace gabrolix::db {

namespace {

struct Column {
    QString name;
    bool descending = false;
    QString collation;  // "BINARY", "HU", "HUCI"
};

// What an index of the registry looks like in SQLite, column by column.
std::vector<Column> DeclaredShape(const TableDef& def, const IndexDef& ix)
{
    std::vector<Column> out;
    for (const QString& name : ix.fields) {
        const FieldDef* f = def.field(name);
        if (!f)
            throw FieldError(name, QStringLiteral("A(z) %1 index ismeretlen mezőre hivatkozik: %2").arg(def.name(), name));
        const bool text = f->type == FieldType::Alpha || f->type == FieldType::Memo;
        const QString coll = text && ix.caseInsensitive ? QStringLiteral("HUCI")
                             : IsNameField(*f)          ? QStringLiteral("HU")
                                                        : QStringLiteral("BINARY");
        out.push_back({f->name, ix.descending, coll});
    }
    for (const QString& name : ix.covering)
        out.push_back({name, false, QStringLiteral("BINARY")});
    return out;
}

// The shape of an index of the file; empty when there is no such index.
std::vector<Column> FileShape(Database& db, const QString& schemaName, const QString& sqlName)
{
    std::vector<Column> out;
    Statement info(db, QStringLiteral("PRAGMA %1.index_xinfo(%2)").arg(schemaName, Quote(sqlName)));
    while (info.step())
        if (info.int64(5) != 0)  // a key column, not the row id SQLite appends
            out.push_back({info.value(2).toString(), info.int64(3) != 0, info.value(4).toString().toUpper()});
    return out;
}

// The file's unique indexes by lower-case name.
QSet<QString> UniqueIndexes(Database& db, const QString& schemaName)
{
    QSet<QString> out;
    Statement st(db, QStringLiteral("SELECT lower(name) FROM %1.sqlite_master WHERE type = 'index' "
                                    "AND sql LIKE 'CREATE UNIQUE %'")
                         .arg(schemaName));
    while (st.step())
        out.insert(st.value(0).toString());
    return out;
}

bool SameShape(const std::vector<Column>& a, const std::vector<Column>& b);

// Whether the file's index is the one the registry declares.
bool Matches(Database& db, const QString& schemaName, const QSet<QString>& unique, const TableDef& def,
             const IndexDef& ix, bool* missing = nullptr)
{
    const QString sqlName = IndexSqlName(def.name(), ix);
    const std::vector<Column> have = FileShape(db, schemaName, sqlName);
    if (missing)
        *missing = have.empty();
    return !have.empty() && unique.contains(sqlName.toLower()) == ix.unique && SameShape(have, DeclaredShape(def, ix));
}

bool SameShape(const std::vector<Column>& a, const std::vector<Column>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0 || a[i].descending != b[i].descending
            || a[i].collation != b[i].collation)
            return false;
    return true;
}

}  // namespace

QString CreateIndexSql(const QString& schemaName, const TableDef& def, const IndexDef& ix)
{
    DeclaredShape(def, ix);  // refuses a field the table does not have
    QStringList terms;
    for (const QString& name : ix.fields)
        terms << OrderTerm(*def.field(name), ix.caseInsensitive, ix.descending);
    for (const QString& name : ix.covering)
        terms << Quote(def.field(name)->name);
    return QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), schemaName, Quote(IndexSqlName(def.name(), ix)),
             Quote(def.name()), terms.join(u", "));
}

QStringList IndexProblems(Database& db, const QString& schemaName, const TableDef& def)
{
    QStringList problems;
    const QSet<QString> unique = UniqueIndexes(db, schemaName);
    for (const IndexDef& ix : def.indexes) {
        bool missing = false;
        if (Matches(db, schemaName, unique, def, ix, &missing))
            continue;
        const QString label = ix.name.isEmpty() ? ix.fields.join(u';') : ix.name;
        problems << (missing ? QStringLiteral("%1: hiányzó index: %2") : QStringLiteral("%1: eltérő index: %2"))
                        .arg(def.name(), label);
    }
    return problems;
}

void Database::upgradeStoreRoom(int storeRoom)
{
    // Another workstation holding the file is waited for a moment only: the program
    // works without the new indexes, only slower, and the next start tries again.
    const int limit = m_lockWaitMs;
    m_lockWaitMs = 0;
    try {
        upgradeStoreRoomFile(QStringLiteral("r%1").arg(storeRoom));
    } catch (const DbError&) {
        // Locked, or a read-only file: as above.
    }
    m_lockWaitMs = limit;
}

void Database::upgradeRootFile()
{
    // A store room's file opened on its own, or a root the repair must see to, is left as it is.
    const auto outdated = [&] {
        return structureOf(QStringLiteral("main")) < kStructure
               && checkSchema(QStringLiteral("main"), schema::RootTables(), nullptr, nullptr).isEmpty();
    };
    const int limit = m_lockWaitMs;
    m_lockWaitMs = 0;
    try {
        if (outdated()) {
            Transaction tx(*this, {Transaction::kRoot});
            if (outdated())
                recordStructure(QStringLiteral("main"));
            tx.commit();
        }
    } catch (const DbError&) {
        // Locked, refused by the commit guard: the next open tries again.
    }
    m_lockWaitMs = limit;
}

void Database::upgradeFileAsStoreRoom()
{
    upgradeStoreRoomFile(QStringLiteral("main"));
}

void Database::upgradeStoreRoomNow(int storeRoom)
{
    attach(storeRoom);
    upgradeStoreRoomFile(QStringLiteral("r%1").arg(storeRoom));
}

void Database::upgradeStoreRoomFile(const QString& schemaName)
{
    // What is missing or of another shape, among the tables the file has (a
    // missing table is the repair's work; work tables carry run-time columns).
    struct Outdated {
        std::vector<std::pair<const TableDef*, const FieldDef*>> columns;
        std::vector<std::pair<const TableDef*, const IndexDef*>> indexes;
        bool structure = false;  // recorded as older than this program's
        bool empty() const { return columns.empty() && indexes.empty() && !structure; }
    };
    const int storeRoom = schemaName == u"main" ? 0 : schemaName.mid(1).toInt();
    const auto outdated = [&] {
        Outdated out;
        // A newer program's file is no older one of ours: its other indexes are not undone.
        refuseNewerStructure(schemaName, storeRoom);
        out.structure = structureOf(schemaName) < kStructure;
        QSet<QString> present;
        {
            Statement st(*this, QStringLiteral("SELECT lower(name) FROM %1.sqlite_master WHERE type = 'table'")
                                    .arg(schemaName));
            while (st.step())
                present.insert(st.value(0).toString());
        }
        for (const auto& [table, field] : schema::AddedColumns()) {
            const TableDef* def = schema::FindTable(table);
            if (!def || !present.contains(def->name().toLower()))
                continue;
            const std::vector<FieldDef> live = liveFields(schemaName, def->name());
            if (std::none_of(live.begin(), live.end(),
                             [&](const FieldDef& f) { return f.name.compare(field, Qt::CaseInsensitive) == 0; }))
                out.columns.emplace_back(def, def->field(field));
        }
        const QSet<QString> unique = UniqueIndexes(*this, schemaName);
        for (const TableDef& def : schema::StoreRoomTables()) {
            if (def.recreatedAtRunTime || !present.contains(def.name().toLower()))
                continue;
            for (const IndexDef& ix : def.indexes)
                if (!Matches(*this, schemaName, unique, def, ix))
                    out.indexes.emplace_back(&def, &ix);
        }
        return out;
    };
    if (outdated().empty())
        return;
    // Looked at again under the write lock: another workstation may have done it meanwhile.
    Transaction tx(*this, {storeRoom > 0 ? storeRoom : Transaction::kRoot});
    const Outdated todo = outdated();
    for (const auto& [def, field] : todo.columns) {
        const QString column = QString(Quote(field->name) + u' ' + SqlTypeName(*field) + u' ' + LengthCheckSql(*field)).trimmed();
        exec(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3").arg(schemaName, Quote(def->name()), column));
    }
    for (const auto& [def, ix] : todo.indexes) {
        exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(schemaName, Quote(IndexSqlName(def->name(), *ix))));
        exec(CreateIndexSql(schemaName, *def, *ix));
    }
    if (todo.structure)
        recordStructure(schemaName);
    tx.commit();
}

}  // namespace gabrolix::db
