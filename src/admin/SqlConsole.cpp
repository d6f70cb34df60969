#include "admin/SqlConsole.h"

#include "admin/Error.h"
#include "db/SqlText.h"
#include "db/Value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <sqlite3.h>

namespace gabrolix::admin {

namespace {

int Authorizer(void* self, int action, const char* a1, const char* a2, const char*, const char*)
{
    return static_cast<SqlConsole*>(self)->authorize(action, a1, a2);
}

// The path a file name means, with links resolved as far as the path exists.
QString Canonical(const QString& path)
{
    const QFileInfo fi(QDir::current().absoluteFilePath(path));
    if (fi.exists())
        return fi.canonicalFilePath();
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : QDir(dir).filePath(fi.fileName());
}

enum class PragmaUse { Refused, Reads, ReadsWithoutValue };

// The pragmas the console runs. Those of the first list take a table, an index or a
// count and only read; those of the second read a setting when named alone and
// change it when given a value.
PragmaUse ReadingPragma(const QByteArray& pragma)
{
    static const QSet<QByteArray> reads{"table_info", "table_xinfo", "table_list", "index_list", "index_info",
                                        "index_xinfo", "foreign_key_list", "foreign_key_check", "integrity_check",
                                        "quick_check", "database_list", "collation_list", "function_list",
                                        "module_list", "pragma_list", "compile_options", "page_count",
                                        "freelist_count", "data_version"};
    static const QSet<QByteArray> settings{"application_id", "auto_vacuum", "automatic_index", "busy_timeout",
                                           "cache_size", "cache_spill", "case_sensitive_like", "cell_size_check",
                                           "encoding", "foreign_keys", "journal_mode", "journal_size_limit",
                                           "legacy_alter_table", "locking_mode", "max_page_count", "mmap_size",
                                           "page_size", "query_only", "read_uncommitted", "recursive_triggers",
                                           "schema_version", "secure_delete", "synchronous", "temp_store",
                                           "trusted_schema", "user_version", "writable_schema"};
    if (reads.contains(pragma))
        return PragmaUse::Reads;
    if (settings.contains(pragma))
        return PragmaUse::ReadsWithoutValue;
    return PragmaUse::Refused;
}

}  // namespace

SqlConsole::SqlConsole(const QString& dbPath, int storeRoom)
    : m_db(std::make_unique<db::Database>(dbPath)), m_root(QFileInfo(dbPath).canonicalFilePath())
{
    if (storeRoom > 0)
        m_db->setDefaultStoreRoom(storeRoom);
    sqlite3_set_authorizer(m_db->handle(), &Authorizer, this);
}

SqlConsole::~SqlConsole()
{
    m_query.reset();
    sqlite3_set_authorizer(m_db->handle(), nullptr, nullptr);
}

int SqlConsole::authorize(int action, const char* a1, const char* a2)
{
    auto refuse = [this](const QString& why) {
        m_refusal = why;
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_ATTACH: {
        if (m_layer)
            return SQLITE_OK;
        if (!a1)
            return refuse(QStringLiteral("Az ATTACH fájlneve csak szövegként adható meg."));
        const QString file = QString::fromUtf8(a1);
        if (file.isEmpty() || file == u":memory:")
            return SQLITE_OK;
        // SQLite takes such a name as a URI with a path of its own, not as a file name.
        if (file.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
            return refuse(QStringLiteral("URI fájlnév nem csatolható: %1").arg(file));
        const QString path = Canonical(file);
        if (m_root.isEmpty() || !(path == m_root || path.startsWith(m_root + u'/')))
            return refuse(QStringLiteral("Csak az adatbázis könyvtárában lévő fájl csatolható: %1")
                              .arg(QDir::toNativeSeparators(file)));
        return SQLITE_OK;
    }
    case SQLITE_DETACH: {
        static const QRegularExpression ours(QStringLiteral("^(main|temp|r\\d+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (a1 && ours.match(QString::fromUtf8(a1)).hasMatch())
            return refuse(QStringLiteral("A program adatbázisai nem választhatók le: %1").arg(QString::fromUtf8(a1)));
        return SQLITE_OK;
    }
    case SQLITE_FUNCTION:
        // fts3_tokenizer takes and hands out native addresses: as good as loading an extension.
        if (a2 && (qstricmp(a2, "load_extension") == 0 || qstricmp(a2, "fts3_tokenizer") == 0))
            return refuse(QStringLiteral("Bővítmény nem tölthető be."));
        return SQLITE_OK;
    case SQLITE_PRAGMA: {
        if (m_layer)
            return SQLITE_OK;
        // The files are shared by every workstation: a pragma here may only read.
        const QString name = QString::fromUtf8(a1 ? a1 : "");
        switch (ReadingPragma(QByteArray(a1 ? a1 : "").toLower())) {
        case PragmaUse::Reads:
            return SQLITE_OK;
        case PragmaUse::ReadsWithoutValue:
            if (!a2)
                return SQLITE_OK;
            return refuse(QStringLiteral("A PRAGMA %1 csak lekérdezhető, nem állítható be.").arg(name));
        case PragmaUse::Refused:
            break;
        }
        return refuse(QStringLiteral("A PRAGMA %1 nem engedélyezett; a konzolban csak lekérdező PRAGMA futtatható.")
                          .arg(name));
    }
    default:
        return SQLITE_OK;
    }
}

QString SqlConsole::prepareText(const QString& sql)
{
    m_refusal.clear();
    m_layer = true;
    try {
        const QString text = m_db->rewriteSql(sql);
        m_layer = false;
        return text;
    } catch (...) {
        m_layer = false;
        throw;
    }
}

void SqlConsole::rethrow(const std::exception&)
{
    if (!m_refusal.isEmpty())
        throw Error(QStringLiteral("Az SQL utasítás nem engedélyezett!\r") + m_refusal);
    throw;
}

db::Query& SqlConsole::RunQuery(const QString& sql)
{
    CloseResult();
    auto q = std::make_unique<db::Query>(*m_db);
    try {
        q->SetSQL(prepareText(sql));
        q->Open();
    } catch (const db::DbError& e) {
        rethrow(e);
    }
    m_query = std::move(q);
    return *m_query;
}

int SqlConsole::Exec(const QString& sql)
{
    CloseResult();
    try {
        db::Query q(*m_db, prepareText(sql));
        return q.ExecSQL();
    } catch (const db::DbError& e) {
        rethrow(e);
    }
}

bool SqlConsole::ReturnsRows(const QString& sql)
{
    try {
        const db::Statement st(*m_db, prepareText(sql));
        return st.columnCount() > 0;
    } catch (const db::DbError& e) {
        rethrow(e);
    }
}

void SqlConsole::CloseResult()
{
    m_query.reset();
}

bool SqlConsole::SaveResult(const QString& filePath)
{
    db::Query* q = Result();
    if (!q || q->RecordCount() == 0)
        return false;
    db::TableDef def;
    def.fileName = QStringLiteral("SQLresult.db");
    QSet<QString> names;
    for (int i = 0; i < q->FieldCount(); ++i) {
        db::FieldDef f = q->FieldDefAt(i);
        if (f.type == db::FieldType::AutoInc)
            f.type = db::FieldType::Long;  // a copied key column is data here
        if (f.type == db::FieldType::Alpha && f.size <= 0)
            f.type = db::FieldType::Memo;
        // "SELECT a.x, b.x": the copy needs names of its own.
        QString name = f.name.isEmpty() ? QStringLiteral("Mezo%1").arg(i + 1) : f.name;
        for (int n = 1; names.contains(name.toLower()); ++n)
            name = f.name + QStringLiteral("_%1").arg(n);
        names.insert(name.toLower());
        f.name = name;
        def.fields.push_back(f);
    }
    // Written beside the old file and put in its place only when complete.
    const QFileInfo target(filePath);
    const QString partName = target.fileName() + QStringLiteral(".tmp");
    const QString part = target.dir().filePath(partName);
    QFile::remove(part);
    {
        db::Database out(target.absolutePath(), db::Database::Mode::Create, partName);
        db::Transaction tx(out, {db::Transaction::kRoot});
        out.createTable(QStringLiteral("main"), def);
        QStringList cols, marks;
        for (size_t i = 0; i < def.fields.size(); ++i) {
            cols << db::Quote(def.fields[i].name);
            marks << QStringLiteral(":%1").arg(i);
        }
        db::Statement insert(out, QStringLiteral("INSERT INTO main.\"SQLresult\" (%1) VALUES (%2)")
                                      .arg(cols.join(u','), marks.join(u',')));
        const int rows = q->RecordCount();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < int(def.fields.size()); ++c)
                insert.bind(c + 1, db::NormalizeForField(def.fields[size_t(c)], q->ValueAt(r, c)));
            insert.exec();
            insert.reset();
        }
        tx.commit();
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(filePath).constData()) != 0) {
        QFile::remove(part);
        throw Error(QStringLiteral("Az eredménytábla nem írható: %1").arg(QDir::toNativeSeparators(filePath)));
    }
    return true;
}

QStringList SqlConsole::Template(int index)
{
    switch (index) {
    case 1:
        return {QStringLiteral("SELECT * | <mezőlista>"), QStringLiteral("FROM <táblák>"),
                QStringLiteral("WHERE <feltételek>"), QStringLiteral("GROUP BY <mezőlista>"),
                QStringLiteral("ORDER BY <mezőlista>")};
    case 2:
        return {QStringLiteral("UPDATE <tábla>"), QStringLiteral("SET <mező=érték, ...>"),
                QStringLiteral("WHERE <feltételek>")};
    case 3: return {QStringLiteral("DELETE FROM <tábla>"), QStringLiteral("WHERE <feltételek>")};
    case 4:
        return {QStringLiteral("INSERT INTO <tábla>"), QStringLiteral("[(mezőlista: nem kötelező)]"),
                QStringLiteral("VALUES (érték,érték...)")};
    default: return {};
    }
}

}  // namespace gabrolix::admin
