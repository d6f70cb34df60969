// One receipt posted to a store room whose files lie on a disk (not tmpfs):
// what a workstation waits for at every item, most of it fsync.
//
//   OneFile      the posting as the ledger does it: only the store room's file
//                is locked and written, so it commits as a one-file transaction.
//   AllAttached  the same posting inside a transaction that locks the root's file
//                too, as BEGIN IMMEDIATE does with every attached file: the
//                commit writes a super-journal.
//   StockRead    one material's stock read in a transaction of its own, as a
//                screen refreshes it: no fsync, so what every transaction pays
//                for the journal's names (looked for, or opened) shows.
//
// The files go to GABROLIX_BENCH_DISK_DIR, else the build's own directory; the
// benchmark refuses to run on tmpfs. Count the fsyncs per posting with
//   strace -f -c -e trace=fsync,fdatasync bench/bench_disk_posting --benchmark_filter=OneFile
#include "BenchDatabase.h"
#include "db/Database.h"
#include "stock/StockLedger.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::stock;

namespace {

constexpr int kMaterials = 200;

struct Store {
    QTemporaryDir dir{bench::DiskBenchDir() + QStringLiteral("/gabrolix-diskbench-XXXXXX")};
    std::unique_ptr<db::Database> db;
    std::unique_ptr<StockLedger> ledger;
    int next = 0;  // each posting is a new document of its own material
};

Store& Open()
{
    static std::unique_ptr<Store> s;
    if (s)
        return *s;
    s = std::make_unique<Store>();
    s->db = bench::CreateBenchDatabase(s->dir.path());
    db::Database& db = *s->db;
    db::Transaction tx(db);
    for (int m = 0; m < kMaterials; ++m)
        db.exec("INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, AfaCsoport, Kerekites, NyilvAr, "
                "KeszletMennyiseg, KeszletErtek) VALUES ('101', :n, :m, '01', 2, 0, 0, 0)",
                {{":n", QString::number(m).rightJustified(4, u'0')}, {":m", QStringLiteral("Anyag %1").arg(m)}});
    tx.commit();
    Context ctx;
    ctx.loginUser = QStringLiteral("bench");
    ctx.munkaEv = 2024;
    s->ledger = std::make_unique<StockLedger>(db, ctx);
    return *s;
}

TetelInput NextReceipt(Store& s)
{
    const int i = s.next++;
    return bench::BenchReceipt(QString::number(i + 1).rightJustified(8, u'0'), QDate(2024, 1, 1).addDays(i / kMaterials),
                               QStringLiteral("101"), QString::number(i % kMaterials).rightJustified(4, u'0'));
}

void Post(benchmark::State& state, bool lockRoot)
{
    Store& s = Open();
    if (bench::OnTmpfs(s.dir.path())) {
        state.SkipWithError("tmpfs: set GABROLIX_BENCH_DISK_DIR to a directory on a disk");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<db::Transaction> outer;
        if (lockRoot)
            outer = std::make_unique<db::Transaction>(*s.db, std::vector<int>{db::Transaction::kRoot, 0});
        const PostResult r = s.ledger->PostRaktarTetel(NextReceipt(s));
        if (outer)
            outer->commit();
        if (!r.posted)
            state.SkipWithError("not posted");
    }
}

void BM_StockRead(benchmark::State& state)
{
    Store& s = Open();
    if (bench::OnTmpfs(s.dir.path())) {
        state.SkipWithError("tmpfs: set GABROLIX_BENCH_DISK_DIR to a directory on a disk");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        db::Statement st(*s.db, QStringLiteral("SELECT KeszletMennyiseg FROM \"Anyag.DB\" WHERE NyilvSzam = ?"));
        st.bind(1, QString::number(i++ % kMaterials).rightJustified(4, u'0'));
        benchmark::DoNotOptimize(st.step());
    }
}

void BM_OneFile(benchmark::State& state)
{
    Post(state, false);
}

void BM_AllAttached(benchmark::State& state)
{
    Post(state, true);
}

}  // namespace

BENCHMARK(BM_OneFile)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_AllAttached)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_StockRead)->Unit(benchmark::kMicrosecond);
