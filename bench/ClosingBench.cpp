// The physical closing of half a year against its floor: the same deletions in one
// transaction and one VACUUM of the store room, side by side, each on a fresh copy
// of the same files on disk (copied by SQLite, outside the timing). The closing
// must stay within 1.2x of the floor.
#include "BenchLedger.h"

#include "admin/Repair.h"
#include "db/RoomTable.h"
#include "stock/Walk.h"

#include <QDir>
#include <QTemporaryDir>

using namespace gabrolix;
using namespace gabrolix::bench;

namespace {

const QDate kClosingDate(2024, 6, 30);
const char* const kClosedTables[] = {"Raktar.DB", "Etlap.DB", "Letszam.DB", "Kiszabat.db", "CartEtlap.DB",
                                     "CartKiszabat.db"};

// 2024 closed to its end and 2025 the active year: a closing up to mid-2024 is allowed.
void ClosedYear(db::Database& db)
{
    db.exec("UPDATE \"Raktar_1\\Munkaev.DB\" SET AktivEv = 0");
    db.exec("INSERT INTO \"Raktar_1\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES ('2025', 1)");
    db.exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES ('2024-12-31')");
}

// A copy of the ledger's files in a folder of its own, opened.
struct Copy {
    explicit Copy(BenchLedger& l) : dir(StorageDir(Storage::Disk) + QStringLiteral("/gabrolix-closing-XXXXXX"))
    {
        QDir(dir.path()).mkpath(QStringLiteral("Raktar_1"));
        const QString root = QDir(dir.path()).filePath(QLatin1String(db::Database::kFileName));
        const QString room = QDir(dir.path()).filePath(QStringLiteral("Raktar_1/") + db::Database::kFileName);
        l.db().exec(QStringLiteral("VACUUM main INTO :f"), {{QStringLiteral(":f"), root}});
        l.db().exec(QStringLiteral("VACUUM r1 INTO :f"), {{QStringLiteral(":f"), room}});
        db = std::make_unique<db::Database>(dir.path());
        db->setDefaultStoreRoom(1);
        db->resolve(db::RoomTable(1, QStringLiteral("Raktar.DB")));
    }
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
};

BenchLedger& Source(benchmark::State& state)
{
    return Ledger(Storage::Disk, Shape(int(state.range(0))), ClosedYear);
}

void BM_FizikaiZaras(benchmark::State& state)
{
    BenchLedger& l = Source(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Copy>(l);
        state.ResumeTiming();
        const admin::ClosingResult r = admin::FizikaiZaras(*copy->db, 1, 5, kClosingDate);
        state.PauseTiming();
        if (!r.ok)
            state.SkipWithError("the closing failed");
        state.counters["deleted"] = r.deletedRows;
        copy.reset();
        state.ResumeTiming();
    }
}

void BM_DeleteAndVacuum(benchmark::State& state)
{
    BenchLedger& l = Source(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Copy>(l);
        state.ResumeTiming();
        db::Database& db = *copy->db;
        int deleted = 0;
        {
            db::Transaction tx(db, {1});
            for (const char* table : kClosedTables)
                deleted += db.exec(QStringLiteral("DELETE FROM %1 WHERE Datum <= :d").arg(db::QuotedRoomTable(1, table)),
                                   {{QStringLiteral(":d"), kClosingDate}});
            db.exec(QStringLiteral("DELETE FROM %1 WHERE KeszletErtek = :p").arg(db::QuotedRoomTable(1, "Raktar.DB")),
                    {{QStringLiteral(":p"), stock::kPlaceholder}});
            tx.commit();
        }
        db.exec(QStringLiteral("VACUUM r1"));
        state.PauseTiming();
        state.counters["deleted"] = deleted;
        copy.reset();
        state.ResumeTiming();
    }
}

const bool kRegistered = [] {
    for (int rows : Sizes()) {
        Register("FizikaiZaras/disk", BM_FizikaiZaras, rows)->Unit(benchmark::kMillisecond)->Iterations(1);
        Register("DeleteAndVacuum/disk", BM_DeleteAndVacuum, rows)->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    return true;
}();

}  // namespace
