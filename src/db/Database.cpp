#include "db/Database.h"
#include "db/EngineError.h"
#include "db/RoomTable.h"
#include "db/OpenGate.h"
#include "db/LocalFolder.h"
#include "db/LockWait.h"
#include "db/NoFollow.h"

#include "base/Rounding.h"
#include "db/SqlText.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <iterator>
#include <sqlite3.h>

namespace gabrolix::db {

// ---------------------------------------------------------------- SQL text

QString Quote(const QString& identifier)
{
    QString s = identifier;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

bool IsNameField(const FieldDef& field)
{
    return field.type == FieldType::Memo || (field.type == FieldType::Alpha && field.size >= 16);
}

QString OrderTerm(const FieldDef& field, bool caseInsensitive, bool descending)
{
    QString t = Quote(field.name);
    const bool text = field.type == FieldType::Alpha || field.type == FieldType::Memo;
    if (text && caseInsensitive)
        t += QStringLiteral(" COLLATE HUCI");
    else if (IsNameField(field))
        t += QStringLiteral(" COLLATE HU");
    if (descending)
        t += QStringLiteral(" DESC");
    return t;
}

QString IndexSqlName(const QString& table, const IndexDef& index)
{
    return table + u'_' + (index.name.isEmpty() ? index.fields.join(u'_') : index.name);
}

QString FoldCase(const QString& text)
{
    return text.toCaseFolded();
}

// ---------------------------------------------------------------- collations

namespace {

// Strings the collator calls equal are told apart as text (HU) or folded text (HUCI),
// so both orders are total and agree with equality.
template <bool kFold>
int Compare(void* collator, int len1, const void* s1, int len2, const void* s2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), len1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), len2);
    const int c = static_cast<QCollator*>(collator)->compare(a, b);
    if (c != 0)
        return c;
    return kFold ? FoldCase(a).compare(FoldCase(b)) : a.compare(b);
}

void FoldFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0]));
    const QByteArray folded = FoldCase(s).toUtf8();
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// HALF_EVEN(x, digits): the program's one rounding, for computations done in SQL.
void HalfEvenFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, RoundHalfEven(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1])));
}

QString Utf8(const char* s)
{
    return QString::fromUtf8(s ? s : "");
}

Database::LockWaitHook& LockWaitHookSlot()
{
    static Database::LockWaitHook hook;
    return hook;
}

// The wait without end under way: what it says it waits for, and whether the hook stopped it.
struct EndlessWait {
    QString text;
    bool stop = false;
};

EndlessWait& EndlessWaitSlot()
{
    static EndlessWait wait;
    return wait;
}

Database::CommitGuard& CommitGuardSlot()
{
    static Database::CommitGuard guard;
    return guard;
}

// The page cache of every file of a connection, in KiB (SQLite's default is 2 MB):
// the upper levels of the ledger's indexes and the pages a list or a walk goes
// back to stay, while a year's range read once does not crowd out the memory.
// A fresh connection allocates and first touches every page it caches: a scan
// read once pays that for as many pages as the cache holds, hence no more.
constexpr const char* kCacheSize = "cache_size=-8192";
// A store room's file is read through a memory map: a range of the ledger's
// indexes costs no copy into the page cache, and the system reads the pages
// around each one it misses, where the pages of neighbouring days lie. Only on a
// local file system (LocalFolder.h); elsewhere every page is read.
constexpr const char* kStoreRoomMmap = "mmap_size=1073741824";
constexpr const char* kNoMmap = "mmap_size=0";

const QRegularExpression& StoreDirPattern()
{
    static const QRegularExpression re(QStringLiteral("^raktar_(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

}  // namespace

void AddProgramSql(sqlite3* db)
{
    // Each collation owns its collator: the connection frees it as it closes.
    const auto collation = [db](const char* name, bool fold, auto compare) {
        auto* c = new QCollator(QLocale(QLocale::Hungarian, QLocale::Hungary));
        if (fold)
            c->setCaseSensitivity(Qt::CaseInsensitive);
        const auto drop = [](void* p) { delete static_cast<QCollator*>(p); };
        if (sqlite3_create_collation_v2(db, name, SQLITE_UTF8, c, compare, drop) != SQLITE_OK)
            delete c;
    };
    collation("HU", false, Compare<false>);
    collation("HUCI", true, Compare<true>);
    sqlite3_create_function_v2(db, "HU_FOLD", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FoldFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "HALF_EVEN", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, HalfEvenFunction,
                               nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------- Database

Database::Database(const QString& rootDir, Mode mode, const QString& fileName)
    : m_rootDir(QDir(rootDir).absolutePath()),
      m_fileName(fileName.isEmpty() ? QString::fromLatin1(kFileName) : fileName)
{
    const QString file = QDir(m_rootDir).filePath(m_fileName);
    if (mode == Mode::Create && !QDir().mkpath(m_rootDir))
        throw DbError(QStringLiteral("A könyvtár nem hozható létre: %1").arg(m_rootDir));
    // Resolved once: SQLite's no-follow flag refuses a link anywhere in the path it is given.
    m_copy = mode == Mode::OpenNoLink;
    m_realRoot = m_copy ? m_rootDir : NoLinkName(m_rootDir, QString());
    if (mode != Mode::Create && !PresentNoFollow(m_realRoot, m_fileName))
        throw DbError(QStringLiteral("Az adatbázis nem található: %1").arg(QDir::toNativeSeparators(file)));
    const QString real = QDir(m_realRoot).filePath(m_fileName);
    InstallFileGate();
    RefuseOddJournalNames(real);
    ForgetGateRefusal();
    // A connection belongs to the thread that opened it: no mutex around every call.
    // The no-follow flag holds for every file attached to it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE
                      | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(real.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = openFailure(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(msg);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, &Database::busyHandler, this);
    sqlite3_commit_hook(m_db, &Database::commitHook, this);
    AddProgramSql(m_db);
    // Several PCs may share the directory: a rollback journal, never WAL.
    for (const char* p : {"journal_mode=DELETE", "synchronous=FULL", "foreign_keys=OFF", kCacheSize}) {
        const QByteArray pragma = QByteArray("PRAGMA ") + p;
        if (const int failed = sqlite3_exec(m_db, pragma.constData(), nullptr, nullptr, nullptr); failed != SQLITE_OK) {
            const QString msg = openFailure(failed);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError(msg);
        }
    }
    // Meant to write: a read-only connection would refuse every posting until the program restarts.
    if (const QString readOnly = UnwantedReadOnly(m_db, "main", file); !readOnly.isEmpty()) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(readOnly);
    }
    // No other connection sees these, so they need no lock and no transaction of their own.
    for (const TableDef& def : schema::ConnectionTables())
        createTable(QStringLiteral("temp"), def);
    if (mode != Mode::Create && m_fileName == QLatin1String(kFileName)) {
        try {
            refuseNewerStructure(QStringLiteral("main"), 0);
        } catch (const NewerStructure&) {
            clearStatementCache();
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw;
        }
        upgradeRootFile();
    }
}

Database::~Database()
{
    clearStatementCache();
    if (m_db)
        sqlite3_close_v2(m_db);
}

QString Database::storeRoomDir(int n) const
{
    return QDir(m_rootDir).filePath(RoomDir(n));
}

bool Database::storeRoomExists(int n) const
{
    return PresentNoFollow(m_realRoot, RoomDir(n) + u'/' + QString::fromLatin1(kFileName));
}

QString Database::shownPath(const QString& relative) const
{
    const QString link = LinkOnTheWay(m_realRoot, relative);
    return QDir(m_rootDir).filePath(link.isEmpty() ? relative : QDir(m_realRoot).relativeFilePath(link));
}

void Database::setDefaultStoreRoom(int n)
{
    if (n > 0)
        attach(n);
    if (n != m_defaultStoreRoom)
        clearStatementCache();
    m_defaultStoreRoom = n;
}

void Database::clearStatementCache()
{
    for (auto& list : m_cache)
        for (sqlite3_stmt* s : list)
            sqlite3_finalize(s);
    m_cache.clear();
}

void Database::attach(int storeRoom)
{
    auto it = std::find(m_attached.begin(), m_attached.end(), storeRoom);
    if (it != m_attached.end()) {
        m_attached.erase(it);
        m_attached.push_back(storeRoom);
        return;
    }
    if (storeRoom < 1 || storeRoom > kMaxStoreRooms)
        throw TableNotFound(RoomDir(storeRoom),
                            QStringLiteral("Nincs %1. számú raktár.").arg(storeRoom));
    const QString relative = RoomDir(storeRoom) + u'/' + QString::fromLatin1(kFileName);
    if (!LinkOnTheWay(m_realRoot, relative).isEmpty())
        throw DbError(LinkRefusal(shownPath(relative)));
    if (!PresentNoFollow(m_realRoot, RoomDir(storeRoom)))
        throw TableNotFound(RoomDir(storeRoom), QStringLiteral("A raktár könyvtára nem található: %1")
                                                    .arg(QDir::toNativeSeparators(storeRoomDir(storeRoom))));
    if (m_txDepth > 0)
        throw DbError(QStringLiteral("A(z) %1. raktár adatbázisa tranzakció közben nem csatolható.").arg(storeRoom));
    // SQLite attaches only a few files at a time: let go of the one unused longest.
    const int limit = sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, -1);
    if (int(m_attached.size()) >= limit) {
        // Never the default store room: transactions rely on it being there.
        const auto victim = std::find_if(m_attached.begin(), m_attached.end(),
                                         [&](int room) { return room != m_defaultStoreRoom; });
        if (victim != m_attached.end()) {
            clearStatementCache();
            const QString sql = QStringLiteral("DETACH DATABASE r%1").arg(*victim);
            if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                raise(sqlite3_errcode(m_db));
            m_attached.erase(victim);
        }
    }
    // Opened through no link, as the root's file: one put there since the look is refused too.
    const QString real = QDir(m_realRoot).filePath(relative);
    RefuseOddJournalNames(real);
    ForgetGateRefusal();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ? AS r%1").arg(storeRoom).toUtf8();
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray file = real.toUtf8();
        sqlite3_bind_text(st, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        if (sqlite3_extended_errcode(m_db) == SQLITE_CANTOPEN_SYMLINK)
            throw DbError(LinkRefusal(shownPath(relative)));
        raise(rc, nullptr, relative);
    }
    const QByteArray schemaName = QByteArray("r") + QByteArray::number(storeRoom);
    const QByteArray detach = "DETACH DATABASE " + schemaName;
    if (const QString readOnly = UnwantedReadOnly(m_db, schemaName.constData(), storeRoomDir(storeRoom) + u'/' + kFileName);
        !readOnly.isEmpty()) {
        sqlite3_exec(m_db, detach.constData(), nullptr, nullptr, nullptr);
        throw DbError(readOnly);
    }
    try {
        refuseNewerStructure(QString::fromLatin1(schemaName), storeRoom);
    } catch (const NewerStructure&) {
        clearStatementCache();
        sqlite3_exec(m_db, detach.constData(), nullptr, nullptr, nullptr);
        throw;
    }
    for (const char* p : {"journal_mode=DELETE", "synchronous=FULL", kCacheSize,
                          MemoryMappedReads(QDir(m_realRoot).filePath(RoomDir(storeRoom))) ? kStoreRoomMmap : kNoMmap}) {
        const QByteArray pragma = QStringLiteral("PRAGMA r%1.%2").arg(storeRoom).arg(QLatin1String(p)).toUtf8();
        sqlite3_exec(m_db, pragma.constData(), nullptr, nullptr, nullptr);
    }
    m_attached.push_back(storeRoom);
    if (std::find(m_indexesChecked.begin(), m_indexesChecked.end(), storeRoom) == m_indexesChecked.end()) {
        m_indexesChecked.push_back(storeRoom);
        upgradeStoreRoom(storeRoom);
    }
}

const TableDef* Database::runtimeDef(const QString& schemaName, const QString& table) const
{
    const auto it = m_runtimeDefs.constFind((schemaName + u'.' + table).toLower());
    return it == m_runtimeDefs.constEnd() ? nullptr : it->get();
}

TableRef Database::resolve(const QString& tableName)
{
    QString name = tableName.trimmed();
    name.replace(u'/', u'\\');
    while (name.startsWith(u'\\'))
        name.remove(0, 1);
    int storeRoom = -1;  // -1: none given
    const qsizetype slash = name.lastIndexOf(u'\\');
    if (slash >= 0) {
        const QString dir = name.left(slash);
        const auto m = StoreDirPattern().match(dir);
        if (!m.hasMatch())
            throw TableNotFound(tableName, QStringLiteral("A tábla nem található: %1").arg(tableName));
        storeRoom = m.captured(1).toInt();
        name = name.mid(slash + 1);
    }
    const TableDef* def = schema::FindTable(name);
    if (!def)
        throw TableNotFound(tableName, QStringLiteral("A tábla nem található: %1").arg(tableName));
    TableRef ref;
    ref.table = def->name();
    ref.def = def;
    if (def->location == TableLocation::Connection) {
        if (storeRoom >= 0)  // one per connection, of no store room
            throw TableNotFound(tableName, QStringLiteral("A tábla nem található: %1").arg(tableName));
        ref.schemaName = QStringLiteral("temp");
        return ref;
    }
    if (def->location == TableLocation::Root) {
        if (storeRoom > 0)
            throw TableNotFound(tableName, QStringLiteral("A tábla nem található: %1").arg(tableName));
        ref.schemaName = QStringLiteral("main");
        return ref;
    }
    if (storeRoom < 0)
        storeRoom = m_defaultStoreRoom;
    if (storeRoom <= 0)
        throw TableNotFound(tableName, QStringLiteral("Nincs kiválasztott raktár a táblához: %1").arg(tableName));
    attach(storeRoom);
    ref.storeRoom = storeRoom;
    ref.schemaName = QStringLiteral("r%1").arg(storeRoom);
    if (def->recreatedAtRunTime) {
        const QString key = (ref.schemaName + u'.' + ref.table).toLower();
        auto it = m_runtimeDefs.find(key);
        if (it == m_runtimeDefs.end()) {
            // The file may hold other run-time columns than the registry's first version.
            auto live = std::make_shared<TableDef>(*def);
            std::vector<FieldDef> fields = liveFields(ref.schemaName, ref.table);
            for (FieldDef& f : fields)
                if (const FieldDef* known = def->field(f.name); known && known->type == FieldType::AutoInc)
                    f.type = FieldType::AutoInc;
            if (!fields.empty())
                live->fields = fields;
            it = m_runtimeDefs.insert(key, live);
        }
        ref.def = it->get();
    }
    return ref;
}

QString Database::rewriteSql(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {  // string literal: copied as it is
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == u'\'') {
                    if (j + 1 < n && sql[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, j - i + 1);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            const qsizetype end = j < 0 ? n : j;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == u'"') {
            qsizetype j = i + 1;
            QString ident;
            while (j < n) {
                if (sql[j] == u'"') {
                    if (j + 1 < n && sql[j + 1] == u'"') {
                        ident += u'"';
                        j += 2;
                        continue;
                    }
                    break;
                }
                ident += sql[j];
                ++j;
            }
            const bool tablePath = ident.contains(u'\\') || ident.contains(u'/')
                                   || ident.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive);
            if (tablePath)
                out += resolve(ident).sql();
            else
                out += QStringView(sql).mid(i, j - i + 1);
            i = j + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

sqlite3_stmt* Database::acquire(const QString& sql, QString* key)
{
    // Cached by the text as given: the cache is emptied whenever what a table
    // name resolves to can change (a detach, another default store room).
    *key = sql;
    auto it = m_cache.find(*key);
    if (it != m_cache.end() && !it->empty()) {
        sqlite3_stmt* s = it->back();
        it->pop_back();
        return s;
    }
    const QByteArray utf8 = rewriteSql(sql).toUtf8();
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    ForgetGateRefusal();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        raise(rc);
    }
    if (!s)
        throw DbError(QStringLiteral("Üres SQL utasítás."));
    if (tail && QString::fromUtf8(tail).trimmed().remove(u';').size() > 0) {
        sqlite3_finalize(s);
        throw DbError(QStringLiteral("Egyszerre csak egy SQL utasítás futtatható: %1").arg(sql));
    }
    return s;
}

void Database::release(const QString& key, sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto& list = m_cache[key];
    if (list.size() < 4)
        list.push_back(stmt);
    else
        sqlite3_finalize(stmt);
}

void Database::fail(int rc, sqlite3_stmt* statement) const
{
    raise(rc, statement);
}

void Database::raise(int rc, sqlite3_stmt* statement, const QString& relative) const
{
    const int ext = sqlite3_extended_errcode(m_db);
    const QString msg = Utf8(sqlite3_errmsg(m_db));
    const int systemErrno = sqlite3_system_errno(m_db);
    QStringList damaged;
    if (FaultOf((rc & 0xff) == SQLITE_OK ? ext : rc, systemErrno) == EngineFault::Damaged)
        damaged = relative.isEmpty() ? filesOf(statement) : QStringList{shownPath(relative)};
    raiseMessage(rc, ext, msg, damaged);
}

QStringList Database::filesOf(sqlite3_stmt* statement) const
{
    const char* sql = statement ? sqlite3_sql(statement) : nullptr;
    if (!sql)
        return {};
    // The schemas its program begins a transaction on: every file it reads or writes.
    std::vector<int> schemas;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, QByteArray("EXPLAIN ").append(sql).constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "Transaction") == 0)
                schemas.push_back(sqlite3_column_int(st, 2));
    sqlite3_finalize(st);
    st = nullptr;
    QStringList files;
    if (sqlite3_prepare_v2(m_db, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString file = Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            if (file.isEmpty() || std::find(schemas.begin(), schemas.end(), sqlite3_column_int(st, 0)) == schemas.end())
                continue;
            files << (file.startsWith(m_realRoot + u'/')
                          ? QDir(m_rootDir).filePath(QDir(m_realRoot).relativeFilePath(file))
                          : file);
        }
    sqlite3_finalize(st);
    return files;
}

QString Database::damagedText(const QString& msg, const QStringList& files) const
{
    QString text = FaultSentence(EngineFault::Damaged);
    bool storeRoom = false, root = false;
    for (const QString& file : files) {
        text += u'\r' + QDir::toNativeSeparators(file);
        (StoreDirPattern().match(QFileInfo(file).dir().dirName()).hasMatch() ? storeRoom : root) = true;
    }
    // A copy's damage is the copy's: a restore would not mend it. Which backup a kitchen has
    // goes by its number of store rooms, kept in the root's file, which may be the damaged
    // one: the words serve both kinds, and the start that this file stops too.
    if (!m_copy) {
        if (storeRoom || !root)
            text += QStringLiteral("\rTöltse vissza a legutóbbi mentésből: a raktár mentését az Egyebek → Raktár "
                                   "mentés / betöltés, a teljes adatbázis mentését (két vagy több raktárnál) az "
                                   "Egyebek → Adatbázis mentés / betöltés almenüben!");
        if (root)
            text += QStringLiteral("\rAz adatbázis mappájának %1 fájlja a felhasználókat, a jogosultságaikat és a "
                                   "raktárak listáját tárolja: két vagy több raktárnál töltse vissza a teljes "
                                   "adatbázis legutóbbi mentéséből (Egyebek → Adatbázis mentés / betöltés)!")
                        .arg(QString::fromLatin1(kFileName));
        text += (root ? QStringLiteral("\rEgy raktárnál, vagy ha a program emiatt nem indul el, ")
                      : QStringLiteral("\rHa a program emiatt nem indul el, "))
                + QStringLiteral("az adatbázist újra kell létrehozni (gabrolix-newdb), és abba visszatölteni a "
                                 "mentést; a raktár mentéséből a felhasználók hiányoznak, őket újra fel kell venni.");
    }
    if (!msg.isEmpty())
        text += QStringLiteral("\r(%1)").arg(msg);
    return text;
}

QString Database::openFailure(int rc) const
{
    const int systemErrno = m_db ? sqlite3_system_errno(m_db) : 0;
    if (m_db && FaultOf(rc, systemErrno) == EngineFault::Damaged)
        return damagedText(Utf8(sqlite3_errmsg(m_db)), {shownPath(m_fileName)});
    return EngineErrorText(m_db, rc, shownPath(m_fileName));
}

void Database::raiseMessage(int rc, int ext, const QString& msg, const QStringList& damaged) const
{
    if (ext == SQLITE_READONLY_DBMOVED || rc == SQLITE_READONLY_DBMOVED) {
        // A restore on another workstation removed the file this connection has open, or put
        // another in its place: nothing written here would reach the file the others use.
        QString whose = QStringLiteral("Az adatbázis egyik fájlját");
        for (int n : m_attached) {
            int moved = 0;
            const QByteArray schema = QByteArray("r") + QByteArray::number(n);
            if (sqlite3_file_control(m_db, schema.constData(), SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
                whose = QStringLiteral("A(z) %1. raktár adatbázisát").arg(n);
        }
        if (int moved = 0; sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
            whose = QStringLiteral("Az adatbázist (felhasználók, raktárak)");
        throw DbError(whose
                      + QStringLiteral(" egy másik munkaállomás lecserélte vagy törölte (visszatöltés).\r"
                                       "A programot újra kell indítani, addig itt semmi sem menthető.\r(%1)")
                            .arg(msg));
    }
    if ((ext == SQLITE_CONSTRAINT_COMMITHOOK || rc == SQLITE_CONSTRAINT_COMMITHOOK) && !m_commitRefusal.isEmpty())
        throw DbError(m_commitRefusal);
    const int code = (rc & 0xff) == SQLITE_OK ? ext : rc;
    const int systemErrno = sqlite3_system_errno(m_db);
    const EngineFault fault = FaultOf(code, systemErrno);
    // A refusal the gate met in this call is this failure's, or nobody's.
    const QString gateRefusal = TakeGateRefusal();
    if (fault == EngineFault::Locked)
        throw DatabaseLocked(FaultSentence(EngineFault::Locked));
    // What stands at a journal's name (a pipe, another user's journal) says more than the
    // engine; taken now, so that it is not left for a later failure.
    const bool fileFault =
        fault == EngineFault::IoError || fault == EngineFault::NoAccess || fault == EngineFault::CannotOpen;
    const QString journalRefusal = fileFault ? gateRefusal : QString();
    // A write met a file a restore cut off elsewhere left half-way, before the commit
    // could ask the guard: the journal of that restore another user's, say. Its word then.
    if (const CommitGuard& guard = CommitGuardSlot(); guard && (fileFault || fault == EngineFault::ReadOnly)) {
        const bool any = m_locked.isEmpty();  // no transaction of ours says which file it writes
        QStringList files;
        if (any || m_locked.contains(QStringLiteral("main")))
            files << m_fileName;
        for (int n : m_attached)
            if (any || m_locked.contains(QStringLiteral("r%1").arg(n)))
                files << RoomDir(n) + u'/' + QString::fromLatin1(kFileName);
        if (const QString refusal = files.isEmpty() ? QString() : guard(m_rootDir, files); !refusal.isEmpty())
            throw DbError(refusal);
    }
    if (!journalRefusal.isEmpty())
        throw DbError(journalRefusal);
    if (fault == EngineFault::Damaged)
        throw DbError(damagedText(msg, damaged));
    if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_ROWID)
        throw KeyViolation(QStringLiteral("Kulcsütközés: ilyen kulcsú rekord már létezik. (%1)").arg(msg));
    if (ext == SQLITE_CONSTRAINT_CHECK || ext == SQLITE_CONSTRAINT_NOTNULL) {
        QString field = msg.section(u':', 1).trimmed();
        field = field.section(u'.', -1);
        throw FieldError(field, QStringLiteral("Érvénytelen érték a(z) %1 mezőben.").arg(field));
    }
    if (msg.startsWith(QStringLiteral("no such table: "))) {
        const QString table = msg.mid(15);
        throw TableNotFound(table, QStringLiteral("A tábla nem található: %1").arg(table));
    }
    if (msg.startsWith(QStringLiteral("no such column: ")))
        throw FieldError(msg.mid(16), QStringLiteral("Ismeretlen mező: %1").arg(msg.mid(16)));
    // Never the statement: nobody can act on it, and the console's own is on its screen.
    throw DbError(EngineErrorText(code, systemErrno, msg));
}

// ---------------------------------------------------------------- lock waits

void Database::setLockWaitHook(LockWaitHook hook)
{
    LockWaitHookSlot() = std::move(hook);
}

void Database::setCommitGuard(CommitGuard guard)
{
    CommitGuardSlot() = std::move(guard);
}

int Database::commitHook(void* self)
{
    const CommitGuard& guard = CommitGuardSlot();
    if (!guard)
        return 0;
    auto* db = static_cast<Database*>(self);
    QStringList files;
    if (sqlite3_txn_state(db->m_db, "main") == SQLITE_TXN_WRITE)
        files << db->m_fileName;
    for (int n : db->m_attached)
        if (sqlite3_txn_state(db->m_db, QByteArray("r" + QByteArray::number(n)).constData()) == SQLITE_TXN_WRITE)
            files << RoomDir(n) + u'/' + QString::fromLatin1(kFileName);
    db->m_commitRefusal = files.isEmpty() ? QString() : guard(db->m_rootDir, files);
    return db->m_commitRefusal.isEmpty() ? 0 : 1;
}

int Database::busyHandler(void* self, int count)
{
    auto* db = static_cast<Database*>(self);
    if (count == 0)
        db->m_busyTimer.start();
    const int limit = db->m_inLockWait ? kLockSliceMs : kBusyTimeoutMs;
    const qint64 waited = db->m_busyTimer.elapsed();
    if (waited >= limit)
        return 0;
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
    const int delay = count < int(std::size(kDelays)) ? kDelays[count] : 100;
    sqlite3_sleep(int(std::min<qint64>(delay, limit - waited)));
    return 1;
}

int Database::withLockWait(const std::function<int()>& attempt)
{
    if (m_inLockWait)  // reached again from the hook's event processing: one slice only
        return attempt();
    m_inLockWait = true;
    const int rc = WaitForLocks(attempt, m_lockWaitMs);
    m_inLockWait = false;
    return rc;
}

bool IsBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY;
}

int WaitForLocks(const std::function<int()>& attempt, int limitMs, const std::function<QString()>& waitingFor)
{
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    int rc = SQLITE_OK;
    const Database::LockWaitHook& hook = LockWaitHookSlot();
    EndlessWait& endless = EndlessWaitSlot();
    const bool stoppable = limitMs < 0;
    // A wait the hook's events begin meanwhile has its own text; the one around it says its own again after.
    const QString around = std::exchange(endless.text, QString());
    if (stoppable)
        endless.stop = false;  // a stop said to an earlier wait is no stop of this one
    const auto over = [&] {
        endless.text = around;
        if (told && hook)
            hook(-1);
    };
    for (;;) {
        rc = attempt();
        if (!IsBusy(rc) || (limitMs >= 0 && waited.elapsed() >= limitMs))
            break;
        told = true;
        endless.text = stoppable && waitingFor ? waitingFor() : QString();
        if (hook)
            hook(int(std::min<qint64>(waited.elapsed(), INT_MAX)));
        if (stoppable && std::exchange(endless.stop, false)) {
            over();
            throw LockWaitStopped();
        }
    }
    over();
    return rc;
}

QString EndlessWaitText()
{
    return EndlessWaitSlot().text;
}

void StopLockWait()
{
    EndlessWaitSlot().stop = true;
}

QStringList Database::writeTargets(const std::vector<int>& files)
{
    std::vector<int> rooms;
    bool root = false;
    for (int f : files) {
        const int n = f == 0 ? m_defaultStoreRoom : f;
        if (n <= 0)
            root = true;
        else if (std::find(rooms.begin(), rooms.end(), n) == rooms.end())
            rooms.push_back(n);
    }
    // One order for every workstation, so that two transactions never wait for each other.
    std::sort(rooms.begin(), rooms.end());
    QStringList schemas;
    if (root)
        schemas << QStringLiteral("main");
    for (int n : rooms) {
        if (std::find(m_attached.begin(), m_attached.end(), n) == m_attached.end()) {
            if (m_txDepth > 0 || !storeRoomExists(n))
                continue;  // locked when first written
            attach(n);
        }
        schemas << QStringLiteral("r%1").arg(n);
    }
    return schemas;
}

int Database::lockForWriting(const QString& schema, QString* error)
{
    if (m_locked.contains(schema))
        return SQLITE_OK;
    // A write that changes nothing takes the file's write lock, as BEGIN IMMEDIATE
    // does for every attached file; it dirties no page, so the file is not synced
    // unless something is written to it.
    const QByteArray sql = "DELETE FROM " + schema.toUtf8()
                           + (schema == u"main" ? QByteArray(".\"login\"") : QByteArray(".\"Sorszam\""))
                           + " WHERE 0";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    } else if (!IsBusy(rc) && Utf8(sqlite3_errmsg(m_db)).startsWith(QStringLiteral("no such table"))) {
        rc = SQLITE_OK;  // a file still being created: locked when first written
        sqlite3_finalize(st);
        return rc;
    }
    if (rc != SQLITE_OK && error)
        *error = Utf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(st);
    if (rc == SQLITE_OK)
        m_locked << schema;
    return rc;
}

int Database::beginWriting(const QStringList& schemas, QString* error)
{
    m_locked.clear();
    int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        *error = Utf8(sqlite3_errmsg(m_db));
        return rc;
    }
    for (const QString& schema : schemas) {
        rc = lockForWriting(schema, error);
        if (rc != SQLITE_OK) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            m_locked.clear();
            return rc;
        }
    }
    return SQLITE_OK;
}

// ---------------------------------------------------------------- transactions

int Database::beginTransaction(const std::vector<int>& files)
{
    const int level = m_txDepth + 1;
    const QStringList schemas = writeTargets(files);
    QString error;
    if (level == 1) {
        const int rc = withLockWait([&] {
            ForgetGateRefusal();
            return beginWriting(schemas, &error);
        });
        if (rc != SQLITE_OK)
            raiseMessage(rc, rc, error);
    } else {
        const QByteArray sp = "SAVEPOINT sp" + QByteArray::number(level);
        int rc = sqlite3_exec(m_db, sp.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            raise(rc);
        // Files the enclosing transaction did not lock: waited for here, without the hook.
        for (const QString& schema : schemas) {
            rc = lockForWriting(schema, &error);
            if (rc != SQLITE_OK) {
                const QByteArray undo = "ROLLBACK TO sp" + QByteArray::number(level) + "; RELEASE sp"
                                        + QByteArray::number(level);
                sqlite3_exec(m_db, undo.constData(), nullptr, nullptr, nullptr);
                raiseMessage(rc, rc, error);
            }
        }
    }
    m_txDepth = level;
    return level;
}

void Database::commitTransaction(int level)
{
    if (level == 1) {
        // Readers on other workstations may hold the file a moment longer: waited for like a lock.
        const int rc = withLockWait([&] {
            ForgetGateRefusal();
            return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        });
        if (rc != SQLITE_OK)
            raise(rc);
        m_locked.clear();
    } else {
        const QByteArray sql = "RELEASE sp" + QByteArray::number(level);
        const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            raise(rc);
    }
    m_txDepth = level - 1;
}

void Database::rollbackTransaction(int level)
{
    m_txDepth = level - 1;
    if (level == 1) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_locked.clear();
    } else {
        const QByteArray sp = "sp" + QByteArray::number(level);
        const QByteArray sql = QByteArray("ROLLBACK TO ") + sp + "; RELEASE " + sp;
        sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    }
}

// ---------------------------------------------------------------- statements

int Database::exec(const QString& sql, const Params& params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    return st.exec();
}

QVariant Database::scalar(const QString& sql, const Params& params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    return st.step() ? st.value(0) : QVariant();
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

std::vector<int> Database::writeFiles(const QString& tableName)
{
    const TableRef ref = resolve(tableName);
    if (ref.schemaName == QLatin1String("temp"))
        return {};
    return {ref.storeRoom > 0 ? ref.storeRoom : Transaction::kRoot};
}

// ---------------------------------------------------------------- query plans, sorter threads

QStringList QueryPlan(Database& db, const QString& sql, const Params& params)
{
    Statement st(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    st.bindAll(params);
    QStringList out;
    while (st.step())
        out << st.value(3).toString();
    return out;
}

SorterThreads::SorterThreads(Database& db, int n)
    : m_db(db), m_before(sqlite3_limit(db.handle(), SQLITE_LIMIT_WORKER_THREADS, n))
{
}

SorterThreads::~SorterThreads() { sqlite3_limit(m_db.handle(), SQLITE_LIMIT_WORKER_THREADS, m_before); }

}  // namespace gabrolix::db
