// The table engine's baseline on a ledger-shaped table, by row count.
// The layer's ordered scan is compared with the same scan on raw SQLite.
#include "db/DataSet.h"
#include "db/Database.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

using namespace gabrolix::db;

namespace {

constexpr int kMaterials = 500;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

void InsertLedger(Database& db, int rows)
{
    Transaction tx(db);
    for (int i = 0; i < rows; ++i) {
        const int m = i % kMaterials;
        db.exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, \"User\", "
                "AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, KeszletErtek, Stat) "
                "VALUES (:b, :d, :bk, '01', '012', :n, '00001', 'admin', '01', :q, :v, :a, :br, 10, 10, :q, :v, 0)",
                {{":b", QString::number(i / 20).rightJustified(8, '0')},
                 {":d", QDate(2020, 1, 1).addDays(i / kMaterials % 1500)},
                 {":bk", i % 3 ? QString("KI") : QString("BE")},
                 {":n", QString::number(m).rightJustified(4, '0')},
                 {":q", double(i % 17)}, {":v", 10.5 * (i % 17)}, {":a", 2.8 * (i % 17)}, {":br", 13.3 * (i % 17)}});
    }
    tx.commit();
}

// One database per row count, built once and shared by the read benchmarks.
Database& Ledger(int rows)
{
    static std::map<int, std::unique_ptr<Fixture>> cache;
    auto& f = cache[rows];
    if (!f) {
        f = std::make_unique<Fixture>();
        f->db = std::make_unique<Database>(f->dir.path(), Database::Mode::Create);
        f->db->createRootTables();
        f->db->createStoreRoom(1);
        f->db->setDefaultStoreRoom(1);
        InsertLedger(*f->db, rows);
    }
    return *f->db;
}

void BM_BulkInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Database db(dir.path(), Database::Mode::Create);
        db.createRootTables();
        db.createStoreRoom(1);
        db.setDefaultStoreRoom(1);
        state.ResumeTiming();
        InsertLedger(db, int(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One material's rows through OrderCal, as the posting walk reads them.
void BM_ScanOneMaterial(benchmark::State& state)
{
    Database& db = Ledger(int(state.range(0)));
    int m = 0;
    for (auto _ : state) {
        const QString n = QString::number(m++ % kMaterials).rightJustified(4, '0');
        Table t(db, "Raktar.DB");
        t.SetIndexName("OrderCal");
        t.SetRange({"012", n}, {"012", n});
        t.Open();
        double sum = 0;
        for (; !t.Eof(); t.Next())
            sum += t.FieldByName("KeszletMenny").AsFloat();
        benchmark::DoNotOptimize(sum);
    }
}

// The whole ledger in OrderCal order: through the layer, and on raw SQLite.
void BM_OrderedScanLayer(benchmark::State& state)
{
    Database& db = Ledger(int(state.range(0)));
    for (auto _ : state) {
        Table t(db, "Raktar.DB");
        t.SetIndexName("OrderCal");
        t.Open();
        const int q = t.FieldIndex("TetelMenny");
        double sum = 0;
        for (; !t.Eof(); t.Next())
            sum += t.Fields(q).AsFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OrderedScanRaw(benchmark::State& state)
{
    Database& db = Ledger(int(state.range(0)));
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(),
                           "SELECT * FROM r1.\"Raktar\" ORDER BY FokSzla, NyilvSzam, Datum, BK, Mozgnem, RaktAzon, rowid",
                           -1, &st, nullptr);
        // Every column is read, as the layer reads whole rows.
        double sum = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 0 : 1);
                else
                    sum += sqlite3_column_double(st, c);
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LocateByKey(benchmark::State& state)
{
    Database& db = Ledger(int(state.range(0)));
    Table t(db, "Raktar.DB");
    t.SetIndexName("OrderCal");
    t.SetRange({"012", "0007"}, {"012", "0007"});
    t.Open();
    qint64 id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Locate("RaktAzon", id));
        id = id % 500 * 500 + 8;
    }
}

// Book stock of every material: one grouped pass over the ledger.
void BM_GroupBy(benchmark::State& state)
{
    Database& db = Ledger(int(state.range(0)));
    for (auto _ : state) {
        Query q(db, "SELECT FokSzla, NyilvSzam, SUM(CASE WHEN BK = 'BE' THEN TetelMenny ELSE -TetelMenny END) AS m, "
                    "SUM(CASE WHEN BK = 'BE' THEN TetelErtek ELSE -TetelErtek END) AS v "
                    "FROM \"Raktar.DB\" WHERE Datum <= :d GROUP BY FokSzla, NyilvSzam");
        q.SetParam("d", QDate(2030, 1, 1));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_BulkInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScanOneMaterial)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderedScanLayer)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedScanRaw)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateByKey)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupBy)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
