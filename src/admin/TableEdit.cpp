/*
 * Opens one table of an SQLite file on a connection of its own, or reads a dBase file into a
 * database in a temporary folder, and serves the editor's operations on that table: orders,
 * filter, check, index rebuild, pack and material-name conversion. Every operation goes through
 * m_table, which open() builds over m_db with the declaration kept in m_def, so m_db must be set
 * before open() runs and m_table must go before m_db. ParseCell turns grid text into the value a
 * field stores.
 */
#include "admin/TableEdit.h"

#include "admin/Cp852.h"
#include "admin/Dbf.h"
#include "admin/Error.h"
#include "admin/Repair.h"
#include "base/CodePage.h"
#include "base/HuFormat.h"
#include "db/FoodGroups.h"
#include "db/SqlText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

namespace gabrolix::admin {

namespace {

// Other workstations may hold the file for a moment; the editor does not wait a minute.
constexpr int kLockWaitMs = 3000;

// Opens an existing file from its own folder; the lock wait limit makes a file another workstation
// holds fail after about three seconds.
std::unique_ptr<db::Database> OpenFile(const QString& path)
{
    const QFileInfo fi(path);
    auto db = std::make_unique<db::Database>(fi.absolutePath(), db::Database::Mode::OpenExisting, fi.fileName());
    db->setLockWaitLimit(kLockWaitMs);
    return db;
}

// The registry's declaration when the file has exactly its fields (it knows the
// index names the program uses); otherwise what the file says.
std::shared_ptr<db::TableDef> Declaration(db::Database& db, const QString& table)
{
    // The registry's declaration is used only when its name matches case-insensitively and its
    // fields agree with the file's in count, order, name and type. A registry table of 5 fields
    // against a file of 6 gives the file's own description.
    auto live = db.describeTable(QStringLiteral("main"), table);
    const db::TableDef* reg = db::schema::FindTable(table);
    if (!reg || reg->name().compare(table, Qt::CaseInsensitive) != 0 || reg->fields.size() != live->fields.size())
        return live;
    for (size_t i = 0; i < reg->fields.size(); ++i)
        if (reg->fields[i].name.compare(live->fields[i].name, Qt::CaseInsensitive) != 0
            || reg->fields[i].type != live->fields[i].type)
            return live;
    // A copy, so setting fileName to the table name plus ".db" leaves the registry untouched.
    auto def = std::make_shared<db::TableDef>(*reg);
    def->fileName = table + QStringLiteral(".db");
    return def;
}

// Maps a dBase column to a field. 'C' keeps its width but at least 1. 'N' or 'F' become Long only
// with no decimals and width at most 18: N(5,0) gives Long, N(10,2) gives Number. Any other type
// code is read as Memo.
db::FieldDef DbfFieldDef(const DbfField& f)
{
    switch (f.type) {
    case 'C': return {f.name, db::FieldType::Alpha, std::max(1, f.width)};
    case 'N':
    case 'F': return {f.name, f.decimals == 0 && f.width <= 18 ? db::FieldType::Long : db::FieldType::Number, 0};
    case 'L': return {f.name, db::FieldType::Logical, 0};
    case 'D': return {f.name, db::FieldType::Date, 0};
    default: return {f.name, db::FieldType::Memo, 0};
    }
}

// A null cell, or a date that does not parse, is stored as NULL; text is converted from code page
// 852.
QVariant DbfValue(const DbfFile& file, int record, int field, db::FieldType type)
{
    if (file.isNull(record, field))
        return QVariant();
    switch (type) {
    case db::FieldType::Long: return file.bytes(record, field).toLongLong();
    case db::FieldType::Number: return file.number(record, field);
    case db::FieldType::Logical: return file.logical(record, field);
    case db::FieldType::Date: {
        const QDate d = file.date(record, field);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    default: return FromCp852(file.bytes(record, field));
    }
}

// A table of the editor. A food group saved in Anyagcsoport gets its norm columns in
// TapRendelet of the same file, so that the nutrient analysis can compare it.
class EditorTable : public db::Table {
public:
    // Whether to add norm columns is decided once, from the table name.
    EditorTable(db::Database& db, const db::TableRef& ref)
        : db::Table(db, ref), m_foodGroups(ref.table.compare(u"Anyagcsoport", Qt::CaseInsensitive) == 0)
    {
    }
    void Post() override
    {
        // The base Post saves the row first, so the norm columns are added for a group already in
        // the file.
        db::Table::Post();
        if (m_foodGroups)
            db::AddFoodGroupNormColumns(database(), QStringLiteral("main"), {db::Transaction::kRoot});
    }

private:
    bool m_foodGroups;
};

}  // namespace

EditedTable::~EditedTable()
{
    // The dataset and the connection go before the private copy's folder.
    m_table.reset();
    // The dataset uses the connection, and the connection uses files in the temporary folder
    // m_copyDir removes when it goes, hence this order.
    m_db.reset();
}

QStringList EditedTable::TablesOfFile(const QString& path)
{
    // The connection is closed as soon as the names are read.
    return OpenFile(path)->tableNames(QStringLiteral("main"));
}

std::unique_ptr<EditedTable> EditedTable::OpenSqlite(const QString& path, const QString& table)
{
    // The constructor is private, so make_unique cannot be used.
    std::unique_ptr<EditedTable> t(new EditedTable);
    t->m_path = path;
    t->m_db = OpenFile(path);
    t->open(table);
    return t;
}

std::unique_ptr<EditedTable> EditedTable::OpenDbf(const QString& path)
{
    // Reading the dBase file first means a file that cannot be read throws before any temporary
    // folder is made.
    const DbfFile file(path);
    std::unique_ptr<EditedTable> t(new EditedTable);
    t->m_path = path;
    t->m_readOnly = true;
    t->m_copyDir = std::make_unique<QTemporaryDir>();
    if (!t->m_copyDir->isValid())
        throw Error(QStringLiteral("Nem hozható létre ideiglenes könyvtár: %1").arg(t->m_copyDir->errorString()));
    t->m_db = std::make_unique<db::Database>(t->m_copyDir->path(), db::Database::Mode::Create);

    db::TableDef def;
    // "ANYAG.DBF" gives the table name "ANYAG".
    const QString name = QFileInfo(path).completeBaseName();
    def.fileName = name + QStringLiteral(".db");
    for (const DbfField& f : file.fields())
        def.fields.push_back(DbfFieldDef(f));
    {
        // One transaction covers the table's creation and every insert; leaving the block before
        // commit on an exception leaves nothing committed.
        db::Transaction tx(*t->m_db, {db::Transaction::kRoot});
        t->m_db->createTable(QStringLiteral("main"), def);
        QStringList cols, marks;
        for (size_t i = 0; i < def.fields.size(); ++i) {
            cols << db::Quote(def.fields[i].name);
            // The marks ":0", ":1", … take positions 1, 2, … in order of appearance, which is why
            // the bind below uses i + 1.
            marks << QStringLiteral(":%1").arg(i);
        }
        db::Statement insert(*t->m_db, QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                                           .arg(db::Quote(name), cols.join(u','), marks.join(u',')));
        for (int r = 0; r < file.recordCount(); ++r) {
            if (file.isDeleted(r))
                continue;
            for (size_t i = 0; i < def.fields.size(); ++i)
                insert.bind(int(i) + 1, DbfValue(file, r, int(i), def.fields[i].type));
            insert.exec();
            // Reset makes the statement ready for the next record's binds.
            insert.reset();
        }
        tx.commit();
    }
    t->open(name);
    // Set after open(), which stored the table name, so the editor shows the dBase file name
    // instead.
    t->m_tableName = QFileInfo(path).fileName();
    return t;
}

void EditedTable::open(const QString& table)
{
    // m_def is kept in the object because ref.def below only points into it; it must outlive
    // m_table.
    m_def = Declaration(*m_db, table);
    m_tableName = table;
    db::TableRef ref;
    ref.schemaName = QStringLiteral("main");
    ref.table = table;
    ref.def = m_def.get();
    m_table = std::make_unique<EditorTable>(*m_db, ref);
    m_table->Open();
    m_orders.clear();
    // m_orders follows m_def->indexes position for position; setOrder relies on this. An index
    // without a name is listed by its fields, for example "Kod;Nev".
    for (const db::IndexDef& ix : m_def->indexes) {
        const QString fields = ix.fields.join(u';');
        m_orders.push_back({ix.name.isEmpty() ? fields : ix.name, fields});
    }
}

void EditedTable::setOrder(int index)
{
    // Any index outside the list, -1 included, clears the index name and so gives the primary
    // key's order.
    if (index < 0 || index >= int(m_orders.size()))
        m_table->SetIndexName(QString());
    else if (m_def->indexes[size_t(index)].name.isEmpty())
        m_table->SetIndexFieldNames(m_orders[size_t(index)].fields);
    else
        m_table->SetIndexName(m_orders[size_t(index)].name);
}

bool EditedTable::setFilter(const QString& expression, QString* why)
{
    try {
        m_table->SetFilter(expression);
        m_table->SetFiltered(true);
        // Counting rows runs the filtered statement, so an expression the statement refuses throws
        // here.
        m_table->RecordCount();  // the statement itself may still refuse it
        return true;
    } catch (const db::DbError& e) {
        // Only an InvalidFilter error writes *why; for any other database error it is left as it
        // was, but the filter is still switched off and cleared.
        if (why && dynamic_cast<const db::InvalidFilter*>(&e))
            *why = e.message();
        clearFilter();
        return false;
    }
}

void EditedTable::clearFilter()
{
    m_table->SetFiltered(false);
    m_table->SetFilter(QString());
}

bool EditedTable::Check(const std::function<void()>& step)
{
    try {
        {
            // The table name as the integrity check's argument limits the check to this table;
            // anything but a single "ok" first row counts as a fault.
            db::Statement check(*m_db, QStringLiteral("PRAGMA main.integrity_check(%1)").arg(db::Quote(m_table->ref().table)));
            if (!check.step() || check.value(0).toString() != u"ok")
                return false;
        }
        db::Table& t = *m_table;
        const int rows = t.RecordCount();
        const int fields = t.FieldCount();
        for (int r = 0; r < rows; ++r) {
            for (int f = 0; f < fields; ++f)
                t.ValueAt(r, f);
            // With a step, it runs after rows 255, 511, 767 and so on.
            if (step && r % 256 == 255)
                step();
        }
        // Reading every cell moves the cursor, so the table is set back to its first row.
        t.First();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// resultText must not be null; every path writes it.
bool EditedTable::RegenIndexes(QString* resultText)
{
    try {
        m_db->exec(QStringLiteral("REINDEX main.%1").arg(db::Quote(m_table->ref().table)));
    } catch (const db::DatabaseLocked&) {
        *resultText = QStringLiteral("A táblát nem lehet kizárólagos módban megnyitni!");
        return false;
    } catch (const db::DbError& e) {
        *resultText = QStringLiteral("Váratlan BDE hiba. - ") + QString::fromStdString(e.what());
        return false;
    }
    m_table->Refresh();
    *resultText = QStringLiteral("A táblán az összes index újraindexelve!");
    return true;
}

// The dataset is closed while the file is rebuilt; when the pack fails it is left closed.
bool EditedTable::Pack()
{
    m_table->Close();
    if (!TableEngine(*m_db).PackTable(m_table->ref(), true))
        return false;
    m_table->Open();
    return true;
}

EditedTable::ConvertRefusal EditedTable::CanConvertNames()
{
    // A dBase copy is read-only, and its m_tableName is the file name, so it never passes these
    // checks.
    if (m_readOnly || !m_table->Active() || m_tableName.compare(QStringLiteral("Anyag"), Qt::CaseInsensitive) != 0
        || m_table->FieldIndex(QStringLiteral("Megnevezes")) < 0)
        return ConvertRefusal::NotAnyag;
    return AnyagNamesConverted(*m_db, QStringLiteral("main")) ? ConvertRefusal::AlreadyConverted : ConvertRefusal::None;
}

int EditedTable::ConvertNames()
{
    const QString table = QStringLiteral("main.") + db::Quote(m_table->ref().table);
    int changed = 0;
    {
        db::Transaction tx(*m_db, {db::Transaction::kRoot});
        // All names are read and the read statement finished before any update runs.
        std::vector<std::pair<qint64, QString>> names;
        {
            db::Statement read(*m_db, QStringLiteral("SELECT rowid, Megnevezes FROM %1").arg(table));
            while (read.step())
                if (!read.isNull(1))
                    names.emplace_back(read.int64(0), read.value(1).toString());
        }
        for (const auto& [rowid, name] : names) {
            const QString converted = Cp852ToCp1250(name);
            // Names the conversion leaves unchanged are neither written nor counted.
            if (converted == name)
                continue;
            m_db->exec(QStringLiteral("UPDATE %1 SET Megnevezes = :m WHERE rowid = :r").arg(table),
                       {{QStringLiteral(":m"), converted}, {QStringLiteral(":r"), rowid}});
            ++changed;
        }
        // The mark is set even when no name changed, so a second conversion is refused.
        MarkAnyagNamesConverted(*m_db, QStringLiteral("main"));
        tx.commit();
    }
    m_table->Refresh();
    return changed;
}

std::optional<QVariant> ParseCell(const db::FieldDef& field, const QString& text, QString* why)
{
    using db::FieldType;
    hu::TypedRefusal refusal = hu::TypedRefusal::NoNumber;
    const auto number = [&](const QString& t) {
        const std::optional<double> v = hu::ParseTypedNumber(t, &refusal);
        if (!v && refusal == hu::TypedRefusal::PointGroup && why)
            *why = hu::PointGroupReason(t);
        return v;
    };
    // A blank cell of any non-text type is stored as NULL; text fields keep their spaces.
    if (text.trimmed().isEmpty() && field.type != FieldType::Alpha && field.type != FieldType::Memo)
        return QVariant();
    switch (field.type) {
    case FieldType::Alpha:
    case FieldType::Memo:
        if (text.isEmpty())
            return QVariant();
        // Alpha text is not trimmed, and longer text than the field's size is refused, not cut.
        if (field.type == FieldType::Alpha && text.size() > field.size)
            return std::nullopt;
        return QVariant(text);
    case FieldType::Number:
    case FieldType::Money: {
        const QString t = text.trimmed();
        auto v = number(t);
        // The grid shows very small and very large numbers with an exponent ("1,5E-6").
        static const QRegularExpression exponent(QStringLiteral(R"(^[+-]?\d+([.,]\d+)?[eE][+-]?\d{1,3}$)"));
        // Its digits are read as any typed number's ("1.500E3" is refused too).
        if (!v && exponent.match(t).hasMatch() && number(t.left(t.indexOf(u'e', 0, Qt::CaseInsensitive)))) {
            bool ok = false;
            const double d = QString(t).replace(u',', u'.').toDouble(&ok);
            if (ok && std::isfinite(d))
                v = d;
        }
        return v ? std::optional<QVariant>(QVariant(*v)) : std::nullopt;
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc: {
        const QString t = text.trimmed();
        const auto v = number(t);
        // A value that does not keep to zero decimals, or one refused as point grouping, gets the
        // integer message; "1.000" and "1,000" both end here.
        if ((v || refusal == hu::TypedRefusal::PointGroup) && !hu::KeepsToDecimals(t, 0)) {
            // "1.000" is a thousand to the eye, "1,000" may be one: neither is taken for a guess.
            if (why)
                *why = QStringLiteral("„%1”: a mező egész számot vár, vessző és pont nélkül; az ezreseket szóköz "
                                      "választhatja el (például 1\u00A0000).")
                           .arg(t);
            return std::nullopt;
        }
        // Larger than about 9e15 is refused, so every accepted number converts to qint64 whole.
        if (!v || std::fabs(*v) > 9e15)
            return std::nullopt;
        return QVariant(qint64(*v));
    }
    case FieldType::Logical: {
        const QString t = text.trimmed().toLower();
        // Hungarian and English words are taken, case-insensitively after trimming.
        if (t == u"true" || t == u"1" || t == u"igen" || t == u"i")
            return QVariant(true);
        if (t == u"false" || t == u"0" || t == u"nem" || t == u"n")
            return QVariant(false);
        return std::nullopt;
    }
    case FieldType::Date: {
        const auto d = hu::StrToDate(text.trimmed());
        return d ? std::optional<QVariant>(QVariant(*d)) : std::nullopt;
    }
    case FieldType::Time: {
        const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("hh:mm:ss"));
        return t.isValid() ? std::optional<QVariant>(QVariant(t)) : std::nullopt;
    }
    case FieldType::Timestamp: {
        const QString t = text.trimmed();
        // Splits at the last blank: the date before it, the time after it; with no blank the time
        // is midnight.
        const qsizetype blank = t.lastIndexOf(u' ');
        const auto d = hu::StrToDate(QStringView(t).left(blank < 0 ? t.size() : blank));
        const QTime time = blank < 0 ? QTime(0, 0) : QTime::fromString(t.mid(blank + 1), QStringLiteral("hh:mm:ss"));
        if (!d || !time.isValid())
            return std::nullopt;
        return QVariant(QDateTime(*d, time));
    }
    case FieldType::Graphic: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace gabrolix::admin
