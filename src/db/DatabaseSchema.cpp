// The schema half of Database: creating its files' tables and checking them against the registry.
#include "db/Database.h"
#include "db/FoodGroups.h"
#include "db/NoFollow.h"
#include "db/ProgramVersion.h"
#include "db/RoomTable.h"
#include "db/SqlText.h"
#include "db/Value.h"

#include <QDir>
#include <algorithm>
#include <fcntl.h>

namespace gabrolix::db {

namespace {

// A food group's norm column beyond the declared ones: a number named "E" or "M" and a code.
bool IsNormColumn(const FieldDef& f)
{
    // Accepts a number column whose name is one letter, E or M in either case, followed by a text
    // that IsFoodGroupCode accepts. checkSchema uses it so that such columns in a table with
    // foodGroupColumns are not reported as superfluous.
    return f.type == FieldType::Number && f.name.size() > 1
           && (f.name.front().toUpper() == u'E' || f.name.front().toUpper() == u'M') && IsFoodGroupCode(f.name.mid(1));
}

// The lower half of a file's user version: marks of its own (the material names' conversion).
constexpr qint64 kMarkBits = 0xFFFF;

// Turns a structure number back into text for messages. For example, 125 gives "1.25" and 105
// gives "1.5", which StructureNumber("1.5") turns back into 105.
QString StructureText(int structure)
{
    return QStringLiteral("%1.%2").arg(structure / 100).arg(structure % 100);
}

}  // namespace

// ---------------------------------------------------------------- structure version

int Database::structureOf(const QString& schemaName)
{
    return int(scalar(QStringLiteral("PRAGMA %1.user_version").arg(schemaName)).toLongLong() >> 16);
}

// Refuses a file only when it records a strictly later structure. A file that records none (0) or
// records this program's own structure passes.
void Database::refuseNewerStructure(const QString& schemaName, int storeRoom)
{
    int found = 0;
    try {
        found = structureOf(schemaName);
    } catch (const DbError&) {
        return;  // a damaged or locked file says so at its first use
    }
    // An equal structure passes, and so does an earlier one, which is left for the upgrades to
    // raise.
    if (found <= kStructure)
        return;
    const QString versions = QStringLiteral("a fájl szerkezete: %1, ezé a programé: %2")
                                 .arg(StructureText(found), QString::fromLatin1(kStructureVersion));
    // The file is named below m_rootDir as the user gave it, not below m_realRoot, so the message
    // shows the path the user knows.
    const QString file = storeRoom > 0 ? QDir(storeRoomDir(storeRoom)).filePath(kFileName)
                                       : QDir(m_rootDir).filePath(m_fileName);
    throw NewerStructure(
        versions,
        QStringLiteral("%1 (%2) a program egy újabb változata frissítette (%3).\r"
                       "Ezen a munkaállomáson a program %4 változata fut.\r"
                       "Minden munkaállomáson a program ugyanazon változatának kell futnia: telepítse erre a "
                       "gépre is az újabb változatot! Addig ez a munkaállomás nem dolgozhat %5: nem olvashatja, "
                       "nem írhatja, és a mentését sem töltheti vissza.")
            .arg(storeRoom > 0 ? QStringLiteral("A(z) %1. raktár adatbázisát").arg(storeRoom)
                               : QStringLiteral("Az adatbázist"),
                 QDir::toNativeSeparators(file), versions, ProgramVersionText(),
                 storeRoom > 0 ? QStringLiteral("ebben a raktárban") : QStringLiteral("ezzel az adatbázissal")));
}

void Database::recordStructure(const QString& schemaName)
{
    // Keeps the file's marks and replaces only the upper half. For example, marks 3 with
    // kStructure 125 give 125 << 16 | 3 = 8192003.
    const qint64 marks = scalar(QStringLiteral("PRAGMA %1.user_version").arg(schemaName)).toLongLong() & kMarkBits;
    exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(schemaName).arg(marks | (qint64(kStructure) << 16)));
}

// ---------------------------------------------------------------- schema

void Database::createTable(const QString& schemaName, const TableDef& def)
{
    // A single-column key whose field is AutoInc is declared inline on its column. Every other key
    // becomes a PRIMARY KEY table constraint after the columns.
    const bool autoIncKey = def.primaryKey.size() == 1 && def.field(def.primaryKey[0])
                            && def.field(def.primaryKey[0])->type == FieldType::AutoInc;
    QStringList columns;
    for (const FieldDef& f : def.fields) {
        QString col = Quote(f.name) + u' ' + SqlTypeName(f);
        // The key name in primaryKey matches its field case-insensitively, but the column is
        // written with the field's own spelling.
        if (autoIncKey && f.name.compare(def.primaryKey[0], Qt::CaseInsensitive) == 0)
            col += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        columns << col;
    }
    // Length checks are appended as table constraints, after every column definition.
    for (const FieldDef& f : def.fields)
        if (const QString check = LengthCheckSql(f); !check.isEmpty())
            columns << check;
    if (!def.primaryKey.isEmpty() && !autoIncKey) {
        QStringList keys;
        for (const QString& k : def.primaryKey)
            keys << Quote(k);
        columns << QStringLiteral("PRIMARY KEY(%1)").arg(keys.join(u", "));
    }
    const QString table = def.name();
    exec(QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(schemaName, Quote(table), columns.join(u", ")));
    for (const IndexDef& ix : def.indexes)
        exec(CreateIndexSql(schemaName, def, ix));
}

void Database::insertFixedRows(const QString& schemaName)
{
    // Each fixed row's fields are resolved through the registry so the insert uses their declared
    // spelling. An unknown table or field throws before anything of that row is written.
    for (const FixedRow& row : schema::StoreRoomFixedRows()) {
        const TableDef* def = schema::FindTable(row.table);
        if (!def)
            throw TableNotFound(row.table, QStringLiteral("A tábla nem található: %1").arg(row.table));
        QStringList cols, marks;
        Params params;
        for (const auto& [field, value] : row.values) {
            const FieldDef* f = def->field(field);
            if (!f)
                throw FieldError(field, QStringLiteral("Ismeretlen mező: %1.%2").arg(row.table, field));
            cols << Quote(f->name);
            // Parameters are named by position. A row with two values gives "VALUES (:0, :1)", and
            // each value is normalized for its field's type.
            marks << u':' + QString::number(params.size());
            params.emplace_back(QString::number(params.size()), NormalizeForField(*f, value));
        }
        exec(QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                 .arg(schemaName, Quote(def->name()), cols.join(u", "), marks.join(u", ")),
             params);
    }
}

void Database::createRootTables()
{
    // The root's tables and the structure record are written in one transaction that locks the
    // root's file.
    Transaction tx(*this, {Transaction::kRoot});
    for (const TableDef& def : schema::RootTables())
        createTable(QStringLiteral("main"), def);
    recordStructure(QStringLiteral("main"));
    tx.commit();
}

void Database::createStoreRoom(int n)
{
    // Store rooms are numbered 1 to kMaxStoreRooms; 0 would mean the root.
    if (n < 1 || n > kMaxStoreRooms)
        throw DbError(QStringLiteral("A raktár száma 1 és %1 között lehet.").arg(kMaxStoreRooms));
    const QString dir = storeRoomDir(n);
    // A link standing at the store room's file counts as existing here, so the store room is
    // refused rather than created through the link.
    if (storeRoomExists(n))
        throw DbError(QStringLiteral("A raktár már létezik: %1").arg(QDir::toNativeSeparators(dir)));
    if (!QDir().mkpath(dir))
        throw DbError(QStringLiteral("A könyvtár nem hozható létre: %1").arg(QDir::toNativeSeparators(dir)));
    // The attach comes before the transaction because a file cannot be attached inside one.
    attach(n);
    const QString schemaName = QStringLiteral("r%1").arg(n);
    {
        Transaction tx(*this, {n});
        for (const TableDef& def : schema::StoreRoomTables())
            createTable(schemaName, def);
        insertFixedRows(schemaName);
        recordStructure(schemaName);
        tx.commit();
    }
    // A file of its own, made here, in the folder reached through no link.
    const QString version = RoomDir(n) + QStringLiteral("/db_version.txt");
    // O_EXCL makes an existing version file fail instead of being overwritten. The file is written
    // after the commit, so the tables remain even when this throws. It says kDatabaseVersion, not
    // the structure version.
    HandFile fd = OpenNoFollow(m_realRoot, version, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!fd.isOpen() || !fd.writeAll(QByteArray(kDatabaseVersion) + "\r\n") || fd.close() != 0)
        throw DbError(NoFollowFailure(m_realRoot, version, QStringLiteral("A verziófájl nem írható: %1")));
}

void Database::recreateTable(const QString& tableName, const std::vector<FieldDef>& fields,
                             const QStringList& primaryKey)
{
    // The new declaration starts from the registry's entry and keeps its other properties, with
    // the fields and key replaced and no indexes.
    const TableRef ref = resolve(tableName);
    auto def = std::make_shared<TableDef>(*schema::FindTable(ref.table));
    def->fields = fields;
    def->primaryKey = primaryKey;
    def->indexes.clear();
    // Cached statements prepared against the old table are dropped before the table itself goes.
    clearStatementCache();
    Transaction tx(*this, {ref.storeRoom > 0 ? ref.storeRoom : Transaction::kRoot});
    exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(ref.sql()));
    createTable(ref.schemaName, *def);
    tx.commit();
    // The run-time declaration is stored only after the commit succeeds, keyed like "r1.anyag".
    // runtimeDef looks it up there.
    m_runtimeDefs.insert((ref.schemaName + u'.' + ref.table).toLower(), def);
}

std::vector<FieldDef> Database::liveFields(const QString& schemaName, const QString& table,
                                           std::vector<std::pair<QString, QString>>* unknown)
{
    std::vector<FieldDef> fields;
    // Reads table_info's column 1 (name) and column 2 (declared type). A table that does not exist
    // yields no rows, so the result is empty; describeTable and checkSchema rely on this.
    Statement info(*this, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schemaName, Quote(table)));
    while (info.step()) {
        const QString decl = info.value(2).toString();
        bool known = false;
        FieldDef f = FieldOfSqlType(info.value(1).toString(), decl, &known);
        if (!known && unknown)
            unknown->emplace_back(f.name, decl);
        fields.push_back(f);
    }
    return fields;
}

QStringList Database::tableNames(const QString& schemaName)
{
    QStringList names;
    // Leaves out SQLite's own tables. The underscore is escaped because LIKE treats "_" as any
    // character.
    Statement st(*this, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' "
                                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")
                            .arg(schemaName));
    while (st.step())
        names << st.value(0).toString();
    return names;
}

std::shared_ptr<TableDef> Database::describeTable(const QString& schemaName, const QString& table)
{
    auto def = std::make_shared<TableDef>();
    // A described table gets a lower-case ".db" file name, whatever the registry's spelling.
    def->fileName = table + QStringLiteral(".db");
    def->fields = liveFields(schemaName, table);
    if (def->fields.empty())
        throw TableNotFound(table, QStringLiteral("A tábla nem található: %1").arg(table));
    {
        std::vector<std::pair<int, QString>> key;
        Statement info(*this, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schemaName, Quote(table)));
        // Column 5 of table_info is the column's position in the primary key, or 0 for a column
        // outside it.
        while (info.step())
            if (info.int64(5) > 0)
                key.emplace_back(int(info.int64(5)), info.value(1).toString());
        // Sorting by position keeps a composite key's order. For example, (2, "B") and (1, "A")
        // give the key A, B.
        std::sort(key.begin(), key.end());
        for (const auto& k : key)
            def->primaryKey << k.second;
    }
    QStringList indexNames;
    {
        Statement list(*this, QStringLiteral("PRAGMA %1.index_list(%2)").arg(schemaName, Quote(table)));
        // Column 3 of index_list is the index's origin and column 4 whether it is partial.
        // Prepending reverses the order of the list SQLite returns.
        while (list.step())
            if (list.value(3).toString() == u"c" && list.int64(4) == 0)  // created by CREATE INDEX, not partial
                indexNames.prepend(list.value(1).toString());
    }
    const QString prefix = table + u'_';
    for (const QString& name : indexNames) {
        IndexDef ix;
        // The table's prefix is stripped case-insensitively, so "Anyag_Nev" on table "Anyag"
        // becomes "Nev". Other names are kept whole.
        ix.name = name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()) : name;
        Statement cols(*this, QStringLiteral("PRAGMA %1.index_xinfo(%2)").arg(schemaName, Quote(name)));
        bool usable = true;
        while (cols.step()) {
            // Column 5 of index_xinfo is 0 for auxiliary columns, column 2 is the name (null for
            // an expression), column 3 is descending and column 4 is the collation.
            if (cols.int64(5) == 0)
                continue;  // the row id SQLite adds
            if (cols.isNull(2)) {
                usable = false;  // an expression: not an order the table can take
                break;
            }
            ix.fields << cols.value(2).toString();
            // Descending and case-insensitive hold for the whole index if any one of its columns
            // has them.
            ix.descending = ix.descending || cols.int64(3) != 0;
            ix.caseInsensitive = ix.caseInsensitive || cols.value(4).toString() == u"HUCI";
        }
        if (usable && !ix.fields.isEmpty())
            def->indexes.push_back(ix);
    }
    return def;
}

QStringList Database::checkStructure(int storeRoom, QStringList* newer, QStringList* otherTables)
{
    // Any number of 0 or below checks the root's own file.
    if (storeRoom <= 0)
        return checkSchema(QStringLiteral("main"), schema::RootTables(), newer, otherTables);
    // The store room must be attached before its schema "r<n>" can be read.
    attach(storeRoom);
    return checkSchema(QStringLiteral("r%1").arg(storeRoom), schema::StoreRoomTables(), newer, otherTables);
}

QStringList Database::checkFileAs(TableLocation location, QStringList* newer, QStringList* otherTables)
{
    // This directory's own file is always "main", checked against whichever list of tables the
    // location chooses.
    return checkSchema(QStringLiteral("main"),
                       location == TableLocation::Root ? schema::RootTables() : schema::StoreRoomTables(), newer,
                       otherTables);
}

QStringList Database::checkSchema(const QString& schemaName, const std::vector<TableDef>& tables, QStringList* newer,
                                  QStringList* otherTables)
{
    QStringList problems;
    // Without `newer`, the differences only a newer program explains are counted as plain
    // problems.
    QStringList& unknowns = newer ? *newer : problems;
    if (newer) {
        // Unknown tables are looked for only when `newer` is given. They go to `otherTables` when
        // that is given too, else to `newer`.
        QStringList& other = otherTables ? *otherTables : unknowns;
        for (const QString& name : tableNames(schemaName))
            if (std::none_of(tables.begin(), tables.end(),
                             [&](const TableDef& def) { return def.name().compare(name, Qt::CaseInsensitive) == 0; }))
                other << QStringLiteral("ismeretlen tábla: %1").arg(name);
    }
    for (const TableDef& def : tables) {
        const QString table = def.name();
        std::vector<std::pair<QString, QString>> unknown;
        const std::vector<FieldDef> actual = liveFields(schemaName, table, &unknown);
        for (const auto& [field, decl] : unknown)
            unknowns << QStringLiteral("%1.%2: ismeretlen mezőtípus (%3)").arg(table, field, decl);
        // A table with no columns in the file is missing. It is named by its file name, and its
        // columns and indexes are not checked.
        if (actual.empty()) {
            problems << QStringLiteral("Hiányzó tábla: %1").arg(def.fileName);
            continue;
        }
        // Tables re-created at run time are checked only for existing and for unknown field types.
        if (def.recreatedAtRunTime)
            continue;  // its columns are chosen at run time
        for (const FieldDef& want : def.fields) {
            const auto it = std::find_if(actual.begin(), actual.end(), [&](const FieldDef& f) {
                return f.name.compare(want.name, Qt::CaseInsensitive) == 0;
            });
            if (it == actual.end()) {
                problems << QStringLiteral("%1: hiányzó mező: %2").arg(table, want.name);
                continue;
            }
            const bool intLike = [](FieldType t) { return t == FieldType::AutoInc; }(it->type);
            const bool sameType = it->type == want.type || (intLike && want.type == FieldType::AutoInc);
            // The field type must match the declaration, and an Alpha field must also have the
            // declared size.
            if (!sameType || (want.type == FieldType::Alpha && it->size != want.size))
                problems << QStringLiteral("%1.%2: eltérő mezőtípus (%3, elvárt: %4)")
                                .arg(table, want.name, SqlTypeName(*it), SqlTypeName(want));
        }
        // Columns the declaration lacks are reported as superfluous, except norm columns in a
        // table that takes food group columns.
        for (const FieldDef& have : actual)
            if (!def.field(have.name) && !(def.foodGroupColumns && IsNormColumn(have)))
                unknowns << QStringLiteral("%1: fölösleges mező: %2").arg(table, have.name);
        // Index differences always count as problems, even when `newer` is given.
        problems << IndexProblems(*this, schemaName, def);
    }
    return problems;
}

}  // namespace gabrolix::db
