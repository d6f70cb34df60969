/*
 * Repairs, physically closes and checks the stock of one store room, working through a TableEngine
 * that wraps the open db::Database. PackAll walks the schema's store-room tables in their fixed
 * order and then vacuums the store room's schema once. RepairStoreRoom checks and reindexes every
 * table before it removes placeholder ledger rows. FizikaiZaras repeats the guard inside a
 * transaction, deletes dated rows, commits, and only then packs, because the packing must run
 * outside any transaction. CheckStoredStock compares each material's stored quantity in Anyag.DB
 * with the book stock from stock::CalcLeltar.
 */
#include "admin/Repair.h"
#include "db/RoomTable.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "stock/Leltar.h"
#include "stock/Walk.h"
#include "stock/WorkYear.h"

#include <QHash>
#include <cmath>

namespace gabrolix::admin {

namespace {

// How much of the packing runs on each table before the one rebuild of the file.
enum class PackMode {
    // The repair: each table checked and its indexes rebuilt, so that a damaged one is named.
    CheckEach,
    // The physical closing: each table only has to be there. The rebuild that follows
    // reads every row of every table and builds every index anew from them, so a
    // per-table rebuild would be done twice; a damaged page stops the rebuild itself.
    RebuildOnly,
};

// Packs every store-room table in the fixed order, then the file once; the
// first table that fails stops it.
PackResult PackAll(db::Database& db, int storeRoom, const TableProgress& beforeTable, PackMode mode)
{
    TableEngine engine(db);
    PackResult result;
    for (const db::TableDef& def : db::schema::StoreRoomTables()) {
        if (beforeTable)
            beforeTable(def.fileName);
        const QString name = db::RoomTable(storeRoom, def.fileName);
        // The check passes compact as false, so the file is rebuilt only once, after the loop,
        // rather than once per table.
        const bool packed = mode == PackMode::CheckEach ? engine.PackTableByName(name, false) : engine.TableExists(name);
        if (!packed) {
            result.ok = false;
            result.failedTable = def.fileName;
            return result;
        }
    }
    bool compacted = false;
    try {
        // The schema of a store room is "r" followed by its number: store room 3 is vacuumed as
        // "r3".
        compacted = engine.Compact(QStringLiteral("r%1").arg(storeRoom));
    } catch (const db::DbError&) {
        // Without the per-table checks, a damaged page shows here: a pack that failed.
        if (mode == PackMode::CheckEach)
            throw;
    }
    // A locked file, or a failed rebuild in RebuildOnly mode, leaves compacted false. The database
    // file's name is then reported as the table that failed.
    if (!compacted) {
        result.ok = false;
        result.failedTable = QString::fromLatin1(db::Database::kFileName);
    }
    return result;
}

// Returns the number of ledger rows removed, namely those whose KeszletErtek equals
// stock::kPlaceholder.
int DeletePlaceholders(TableEngine& engine, int storeRoom)
{
    return engine.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE KeszletErtek = :p").arg(db::QuotedRoomTable(storeRoom, "Raktar.DB")),
                          {{QStringLiteral(":p"), stock::kPlaceholder}});
}

}  // namespace

// ---------------------------------------------------------------- table engine

std::optional<db::TableRef> TableEngine::existing(const QString& tableName)
{
    // resolve throwing TableNotFound means the table is absent. A resolved name is still checked
    // against that schema's sqlite_master, ignoring letter case, so a table missing from its file
    // also gives nullopt.
    db::TableRef ref;
    try {
        ref = m_db.resolve(tableName);
    } catch (const db::TableNotFound&) {
        return std::nullopt;
    }
    const bool exists = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE type = 'table' "
                                                   "AND name = :n COLLATE NOCASE")
                                        .arg(ref.schemaName),
                                    {{QStringLiteral(":n"), ref.table}})
                            .toInt()
                        > 0;
    if (!exists)
        return std::nullopt;
    return ref;
}

bool TableEngine::TableExists(const QString& tableName)
{
    return existing(tableName).has_value();
}

bool TableEngine::PackTableByName(const QString& tableName, bool compact)
{
    const std::optional<db::TableRef> ref = existing(tableName);
    return ref && PackTable(*ref, compact);
}

bool TableEngine::PackTable(const db::TableRef& table, bool compact)
{
    // The table name is quoted as an SQL identifier, with embedded quotes doubled: a"b becomes
    // "a""b".
    const QString quoted = u'"' + QString(table.table).replace(u'"', QStringLiteral("\"\"")) + u'"';
    try {
        {
            // A clean table gives a first row of "ok"; no row or any other text counts as damage.
            // The braces finish the check statement before REINDEX runs on the same connection.
            db::Statement check(m_db, QStringLiteral("PRAGMA %1.quick_check(%2)").arg(table.schemaName, quoted));
            if (!check.step() || check.value(0).toString() != u"ok")
                return false;
        }
        m_db.exec(QStringLiteral("REINDEX %1.%2").arg(table.schemaName, quoted));
    } catch (const db::DatabaseLocked&) {
        // Only a locked file turns into false; other database errors leave the method.
        return false;
    }
    return !compact || Compact(table.schemaName);
}

bool TableEngine::Compact(const QString& schemaName)
{
    try {
        // VACUUM names the schema, so only that attached file is rebuilt.
        m_db.exec(QStringLiteral("VACUUM %1").arg(schemaName));
    } catch (const db::DatabaseLocked&) {
        return false;
    }
    return true;
}

int TableEngine::ExecSQL(const QString& sql, const db::Params& params)
{
    return m_db.exec(sql, params);
}

// ---------------------------------------------------------------- repair

RepairResult RepairStoreRoom(db::Database& db, int storeRoom, const TableProgress& beforeTable)
{
    RepairResult result;
    // The cast assigns only the PackResult part, so placeholderRows stays 0 unless every table was
    // packed.
    static_cast<PackResult&>(result) = PackAll(db, storeRoom, beforeTable, PackMode::CheckEach);
    if (result.ok) {
        TableEngine engine(db);
        result.placeholderRows = DeletePlaceholders(engine, storeRoom);
    }
    return result;
}

// ---------------------------------------------------------------- physical closing

bool MayCloseFizikai(int securLevel)
{
    return securLevel == 1 || securLevel == 2 || securLevel == 5;
}

// The checks run in a fixed order, so the first failing one is the refusal reported. With active
// year N, a date of January 1 of year N is refused, while December 31 of year N-1 passes if it is
// not after the last closing.
ClosingRefusal CheckFizikaiZaras(db::Database& db, int storeRoom, int securLevel, const QDate& datum)
{
    if (!MayCloseFizikai(securLevel))
        return ClosingRefusal::Rights;
    if (!datum.isValid())
        return ClosingRefusal::NoDate;
    stock::WorkYear year(db, storeRoom);
    const std::optional<QDate> closed = year.LastClosing();
    if (!closed)
        return ClosingRefusal::NoClosedMonth;
    if (datum > *closed)
        return ClosingRefusal::AfterClosedMonth;
    const std::optional<QString> active = year.ActiveYear();
    if (!active || datum >= QDate(active->toInt(), 1, 1))
        return ClosingRefusal::InWorkYear;
    return ClosingRefusal::None;
}

QString ClosingRefusalText(ClosingRefusal refusal, db::Database& db, int storeRoom)
{
    // The closing and the work year are read again so that the message shows the current values. A
    // missing last closing prints an invalid date.
    stock::WorkYear year(db, storeRoom);
    switch (refusal) {
    case ClosingRefusal::None: return QString();
    case ClosingRefusal::Rights:
        return QStringLiteral("A fizikai zárást felhasználói jogosultsággal nem lehet elvégezni!");
    case ClosingRefusal::NoDate: return QStringLiteral("Hibás a bevitt adat!");
    case ClosingRefusal::NoClosedMonth:
        return QStringLiteral("Fizikai zárás csak lezárt időszakra végezhető, de még nincs lezárt hónap!");
    case ClosingRefusal::AfterClosedMonth:
        return QStringLiteral("A zárási dátum nem lehet későbbi az utolsó lezárt hónap végénél (%1)!")
            .arg(hu::DateToStr(year.LastClosing().value_or(QDate())));
    case ClosingRefusal::InWorkYear: {
        const std::optional<QString> active = year.ActiveYear();
        if (!active)
            return QStringLiteral("Nincs aktív munkaév!");
        return QStringLiteral("A zárási dátumnak az aktív munkaév (%1) előtt kell lennie!").arg(*active);
    }
    }
    return QString();
}

ClosingResult FizikaiZaras(db::Database& db, int storeRoom, int securLevel, const QDate& datum,
                           const TableProgress& beforeTable)
{
    ClosingResult result;
    TableEngine engine(db);
    // SQLite refuses to ATTACH a file while a transaction is open, so the store room's file is
    // resolved first.
    db.resolve(db::RoomTable(storeRoom, QStringLiteral("Raktar.DB")));  // attached before the transaction
    {
        db::Transaction tx(db, {storeRoom});
        // Checked again inside the transaction that deletes.
        result.refusal = CheckFizikaiZaras(db, storeRoom, securLevel, datum);
        // A refusal returns before any DELETE has run, so nothing is changed.
        if (result.refusal != ClosingRefusal::None) {
            result.ok = false;
            return result;
        }
        // deletedRows sums the rows removed from these six tables; the placeholder rows deleted
        // next are not counted in it.
        for (const char* table : {"Raktar.DB", "Etlap.DB", "Letszam.DB", "Kiszabat.db", "CartEtlap.DB", "CartKiszabat.db"})
            result.deletedRows += engine.ExecSQL(
                QStringLiteral("DELETE FROM %1 WHERE Datum <= :d").arg(db::QuotedRoomTable(storeRoom, table)),
                {{QStringLiteral(":d"), datum}});
        DeletePlaceholders(engine, storeRoom);
        tx.commit();
    }
    // Packing runs after the commit, because SQLite does not VACUUM inside a transaction.
    static_cast<PackResult&>(result) = PackAll(db, storeRoom, beforeTable, PackMode::RebuildOnly);
    return result;
}

// ---------------------------------------------------------------- stock check

std::vector<StockDifference> CheckStoredStock(db::Database& db, int storeRoom, int munkaEv)
{
    const QString raktar = db::QuotedRoomTable(storeRoom, "Raktar.DB");
    // An empty ledger gives NULL, and so an invalid date. The book date is then today, as it also
    // is when the last ledger row is older than today.
    QDate last = db.scalar(QStringLiteral("SELECT MAX(Datum) FROM %1").arg(raktar)).toDate();
    const QDate today = QDate::currentDate();
    if (!last.isValid() || last < today)
        last = today;
    const stock::LeltarResult book = stock::CalcLeltar(db, {last, 0, munkaEv, storeRoom}, false);
    QHash<QString, double> real;
    for (const stock::LeltarRow& row : book.rows)
        real.insert(row.fokSzam + u'/' + row.nyilvSzam, row.keszletMenny);

    std::vector<StockDifference> out;
    db::Statement st(db, QStringLiteral("SELECT FokonyviSzam, NyilvSzam, Megnevezes, KeszletMennyiseg FROM %1 "
                                        "ORDER BY FokonyviSzam, NyilvSzam")
                             .arg(db::QuotedRoomTable(storeRoom, "Anyag.DB")));
    while (st.step()) {
        StockDifference d{st.value(0).toString(), st.value(1).toString(), st.value(2).toString(), st.real(3), 0};
        // A material with no book row counts as a real stock of 0.
        d.real = real.value(d.fokSzam + u'/' + d.nyilvSzam, 0.0);
        // The stored quantity is rounded half-even to three decimals and then compared with a
        // tolerance of 0.0005. A stored 2.0004 against a real 2 passes; 2.0006 rounds to 2.001 and
        // is reported. Differences keep the Anyag.DB order by account and register number.
        if (std::abs(RoundHalfEven(d.stored, 3) - d.real) > 0.0005)
            out.push_back(d);
    }
    return out;
}

QString StockCheckText(const std::vector<StockDifference>& differences)
{
    if (differences.empty())
        return QStringLiteral("A tárolt és a valós raktári készletek megegyeznek.");
    // At most 15 materials are listed on lines separated by "\r". With 20 differences, 15 lines
    // are shown followed by a line counting the remaining 5.
    constexpr size_t kShown = 15;
    QString text = QStringLiteral("A tárolt és a valós raktári készlet %1 anyagnál eltér:").arg(differences.size());
    for (size_t i = 0; i < differences.size() && i < kShown; ++i) {
        const StockDifference& d = differences[i];
        text += QStringLiteral("\r%1/%2 %3: tárolt %4, valós %5")
                    .arg(d.fokSzam, d.nyilvSzam, d.megnevezes, hu::FloatToStr(d.stored), hu::FloatToStr(d.real));
    }
    if (differences.size() > kShown)
        text += QStringLiteral("\r... és további %1 anyag.").arg(differences.size() - kShown);
    return text;
}

}  // namespace gabrolix::admin
