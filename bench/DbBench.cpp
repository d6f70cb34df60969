// The table engine against raw SQLite on the ledger fixture, by row count: the
// whole ledger in OrderCal order through a Table (one field read per row, as a
// walk reads; or every field, as an export does) and the same ordered scan on
// raw SQLite reading every column; one material's rows; a Locate by key.
#include "BenchLedger.h"

#include "db/DataSet.h"

#include <sqlite3.h>

using namespace gabrolix;
using namespace gabrolix::bench;
using namespace gabrolix::db;

namespace {

// Only the row count is set, so the ledgers of two sizes differ in rows alone; the other fields of
// the shape keep their defaults.
Database& Db(int rows)
{
    LedgerShape s;
    s.rows = rows;
    return Ledger(Storage::Tmpfs, s).db();
}

// The Table is built and opened inside the loop, so each iteration pays for opening as well as for
// the scan.
void BM_OrderedScanLayer(benchmark::State& state)
{
    Database& db = Db(int(state.range(0)));
    for (auto _ : state) {
        Table t(db, "Raktar.DB");
        t.SetIndexName("OrderCal");
        t.Open();
        // The field's index is looked up once before the loop, so each row costs only a positional
        // read.
        const int q = t.FieldIndex("TetelMenny");
        double sum = 0;
        for (; !t.Eof(); t.Next())
            sum += t.Fields(q).AsFloat();
        // Passing the sum to DoNotOptimize keeps the compiler from dropping the loop whose result
        // is unused.
        benchmark::DoNotOptimize(sum);
    }
    // Items are rows, so the report reads as rows per second: 3 iterations over 10000 rows count
    // 30000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OrderedScanLayerAllFields(benchmark::State& state)
{
    Database& db = Db(int(state.range(0)));
    for (auto _ : state) {
        Table t(db, "Raktar.DB");
        t.SetIndexName("OrderCal");
        t.Open();
        double sum = 0;
        const int n = t.FieldCount();
        for (; !t.Eof(); t.Next()) {
            for (int c = 0; c < n; ++c) {
                const Field f = t.Fields(c);
                const FieldType type = f.DataType();
                // Each field is read in the accessor that suits its type: text by its length,
                // dates by their day, and all other types as a float.
                if (type == FieldType::Alpha || type == FieldType::Memo)
                    sum += double(f.AsString().size());
                else if (type == FieldType::Date)
                    sum += f.AsDate().day();
                else
                    sum += f.AsFloat();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OrderedScanRaw(benchmark::State& state)
{
    Database& db = Db(int(state.range(0)));
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // Ordering by rowid last makes the sort total, so rows that tie on every other column
        // still come in the same order.
        sqlite3_prepare_v2(db.handle(),
                           "SELECT * FROM r1.\"Raktar\" ORDER BY FokSzla, NyilvSzam, Datum, BK, Mozgnem, RaktAzon, rowid",
                           -1, &st, nullptr);
        // Every column is read, as the layer reads whole rows.
        double sum = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) {
                // Asking for the text makes SQLite hand over the string, not just its length, as
                // reading a whole row does.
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

// One material's rows through OrderCal, as the posting walk reads them.
void BM_ScanOneMaterial(benchmark::State& state)
{
    Database& db = Db(int(state.range(0)));
    // Iteration k reads material k % 1000, so successive iterations hit different ranges:
    // iteration 1003 reads the same material as iteration 3.
    int m = 0;
    for (auto _ : state) {
        const QString n = BenchLedger::Nyilv(m++ % 1000);
        Table t(db, "Raktar.DB");
        t.SetIndexName("OrderCal");
        // Both ends of the range fix the account and the number, so only that one material's rows
        // are read.
        t.SetRange({"101", n}, {"101", n});
        t.Open();
        double sum = 0;
        for (; !t.Eof(); t.Next())
            sum += t.FieldByName("KeszletMenny").AsFloat();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_LocateByKey(benchmark::State& state)
{
    Database& db = Db(int(state.range(0)));
    Table t(db, "Raktar.DB");
    t.SetIndexName("OrderCal");
    t.SetRange({"101", "0007"}, {"101", "0007"});
    t.Open();
    // The largest RaktAzon of the range is found once, outside the timing, so the loop times only
    // the Locate on the already opened table.
    const qint64 id = db.scalar("SELECT MAX(RaktAzon) FROM \"Raktar.DB\" WHERE FokSzla = '101' AND NyilvSzam = '0007'")
                          .toLongLong();
    for (auto _ : state)
        benchmark::DoNotOptimize(t.Locate("RaktAzon", id));
}

// Registration runs during static initialisation, before main, once per size; the whole-ledger
// scans report in milliseconds and the single-material reads in microseconds.
const bool kRegistered = [] {
    for (int rows : Sizes()) {
        Register("OrderedScanLayer", BM_OrderedScanLayer, rows)->Unit(benchmark::kMillisecond);
        Register("OrderedScanLayerAllFields", BM_OrderedScanLayerAllFields, rows)->Unit(benchmark::kMillisecond);
        Register("OrderedScanRaw", BM_OrderedScanRaw, rows)->Unit(benchmark::kMillisecond);
        Register("ScanOneMaterial", BM_ScanOneMaterial, rows)->Unit(benchmark::kMicrosecond);
        Register("LocateByKey", BM_LocateByKey, rows)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
