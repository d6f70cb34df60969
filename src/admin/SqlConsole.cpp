#include "admin/SqlConsole.h"

#include "admin/backup/Backup.h"
#include "admin/Error.h"
#include "admin/backup/SecondNames.h"
#include "db/Database.h"
#include "db/NoFollow.h"
#include "db/SqlText.h"
#include "db/Value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <climits>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gabrolix::admin {

namespace {

int Authorizer(void* self, int action, const char* a1, const char* a2, const char*, const char*)
{
    return static_cast<SqlConsole*>(self)->authorize(action, a1, a2);
}

// The file SQLite opens for a name: the full path name SQLite makes of it (a
// relative name is the working directory's), with every link in it followed as
// the system follows it, a dangling last one included (a new file is made at
// its target). Empty when that cannot be told. *throughLink tells whether a link was on
// the way: the connection opens no such name.
QString OpenedPath(sqlite3* db, const char* name, bool* throughLink)
{
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs)
        vfs = sqlite3_vfs_find(nullptr);
    std::vector<char> full(size_t(vfs->mxPathname) + 1, '\0');
    // SQLITE_OK_SYMLINK: the name went through a link, which the walk below follows too.
    const int rc = vfs->xFullPathname(vfs, name, int(full.size()), full.data());
    if ((rc & 0xff) != SQLITE_OK)
        return {};
    *throughLink = rc == SQLITE_OK_SYMLINK;
    QStringList todo = QFile::decodeName(full.data()).split(u'/', Qt::SkipEmptyParts);
    QStringList done;  // free of links, so ".." may drop its last name
    int links = 0;
    while (!todo.isEmpty()) {
        const QString part = todo.takeFirst();
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!done.isEmpty())
                done.removeLast();
            continue;
        }
        done << part;
        const QByteArray path = QFile::encodeName(u'/' + done.join(u'/'));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            continue;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (++links > 40 || n <= 0 || n >= target.size())
            return {};
        target.truncate(n);
        done.removeLast();
        if (target.startsWith('/'))
            done.clear();
        todo = QFile::decodeName(target).split(u'/', Qt::SkipEmptyParts) + todo;
    }
    return u'/' + done.join(u'/');
}

// What the program keeps under these names below the database folder (`parts`,
// its path there name by name), or empty when it keeps nothing there. Every
// workstation reads them: a database written at such a name stops them all at
// start. Told apart as a share that ignores case and trailing dots sees them.
QString OwnFile(const QStringList& parts)
{
    if (parts.isEmpty())
        return QStringLiteral("az adatbázis mappája");
    auto plain = [](QString name) {
        while (name.endsWith(u'.') || name.endsWith(u' '))
            name.chop(1);
        return name.toLower();
    };
    static const QRegularExpression storeRoom(QStringLiteral("^raktar_\\d+$"));
    static const QRegularExpression sqliteOwn(QStringLiteral("-(journal|wal|shm|mj[0-9a-f]+)$"));
    const QString first = plain(parts.first());
    if (storeRoom.match(first).hasMatch())
        return QStringLiteral("a raktár mappája");
    if (first.startsWith(kRecordFile) || first == kLockFile || first.startsWith(kStagePrefix)
        || first.startsWith(kSavedPrefix))
        return QStringLiteral("a visszatöltés fájlja");
    if (parts.size() == 1 && (first == kDbFile || first == kVersionFile))
        return QStringLiteral("az adatbázis fájlja");
    if (sqliteOwn.match(plain(parts.last())).hasMatch())
        return QStringLiteral("az SQLite naplófájlja");
    return {};
}

bool StatementRunning(sqlite3* db)
{
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        if (sqlite3_stmt_busy(st))
            return true;
    return false;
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

// The statement with the file name of its ATTACH or VACUUM INTO, given below the
// folder's path as `given`, put below its real path: the connection opens no file
// through a link, in the folder's own path neither, and the name is the same file.
QString NameBelowRealFolder(const QString& sql, const QString& given, const QString& real)
{
    static const QRegularExpression head(QStringLiteral("^\\s*(ATTACH(\\s+DATABASE)?|VACUUM(\\s+\\S+)?\\s+INTO)\\s*'"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (given == real || real.isEmpty() || !m.hasMatch())
        return sql;
    const qsizetype from = m.capturedEnd();  // after the opening quote
    QString name;
    qsizetype end = from;
    for (; end < sql.size(); ++end) {
        if (sql[end] == u'\'' && end + 1 < sql.size() && sql[end + 1] == u'\'') {
            name += u'\'';
            ++end;
        } else if (sql[end] == u'\'') {
            break;
        } else {
            name += sql[end];
        }
    }
    if (end >= sql.size() || !(name == given || name.startsWith(given + u'/')))
        return sql;
    QString moved = real + name.mid(given.size());
    moved.replace(u'\'', QStringLiteral("''"));
    return sql.left(from) + moved + sql.mid(end);
}

}  // namespace

SqlConsole::SqlConsole(const QString& dbPath, int storeRoom)
    : m_db(std::make_unique<db::Database>(dbPath)),
      m_root(QFileInfo(dbPath).canonicalFilePath()),
      m_given(QFileInfo(dbPath).absoluteFilePath())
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
        bool throughLink = false;
        const QString path = OpenedPath(m_db->handle(), a1, &throughLink);
        if (m_root.isEmpty() || path.isEmpty() || !(path == m_root || path.startsWith(m_root + u'/')))
            return refuse(QStringLiteral("Csak az adatbázis könyvtárában lévő fájl csatolható: %1")
                              .arg(QDir::toNativeSeparators(file)));
        const QString own = OwnFile(path.mid(m_root.size()).split(u'/', Qt::SkipEmptyParts));
        if (!own.isEmpty())
            return refuse(QStringLiteral("A program saját neve nem írható és nem csatolható (%1): %2")
                              .arg(own, QDir::toNativeSeparators(file)));
        // Written under another name, its journal would lie where no workstation plays it back.
        if (const QString same = SameAsOwnFile(m_root, path); !same.isEmpty())
            return refuse(QStringLiteral("A program saját fájlja más néven sem írható és nem csatolható (%1): %2")
                              .arg(QDir::toNativeSeparators(same), QDir::toNativeSeparators(file)));
        // The connection opens nothing through a link: told as what it is.
        if (throughLink)
            return refuse(db::LinkRefusal(file));
        // A VACUUM INTO (its own ATTACH runs inside it) writes only a new or empty file,
        // as SQLite does; told here, before its "output file already exists".
        if (struct stat st {}; StatementRunning(m_db->handle()) && ::stat(QFile::encodeName(path).constData(), &st) == 0
                               && (!S_ISREG(st.st_mode) || st.st_size > 0))
            return refuse(QStringLiteral("A VACUUM INTO csak új vagy üres fájlba ír, ez a fájl már létezik: %1")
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
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // SQLite's own, inside a statement running (a VACUUM), end with it.
        if (m_layer || StatementRunning(m_db->handle()))
            return SQLITE_OK;
        return refuse(QStringLiteral("A konzol minden utasítást önmagában, azonnal lezárva futtat: tranzakció "
                                     "(BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE) itt nem nyitható és nem zárható, "
                                     "mert a nyitva maradt tranzakció a többi munkaállomást feltartaná."));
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
        const QString text = NameBelowRealFolder(m_db->rewriteSql(sql), m_given, m_root);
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
