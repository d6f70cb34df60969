// The two ledger lists a store keeper opens on a large ledger, on a file on a disk:
//
//   BrowserOpen   the item correction browser opening: the ids of the issues after
//                 the closing whose number contains "5" (args: rows, closing 1 =
//                 end of November of the last year / 0 = none, order 0 = date+number /
//                 1 = number+date), then the first grid page of joined rows.
//   BrowserAll    the same list read whole into memory, as a plain query would.
//   Summary       the movement summary: the period's rows grouped per document and
//                 read out (args: rows, period 0 = December, 1 = the last year,
//                 2 = all ten years).
//
// The ledger holds ten years of documents of 10 items, written in date order with
// the 1 000 materials interleaved, as a kitchen's ledger grows. The files go to
// GABROLIX_BENCH_DISK_DIR, else the current directory; tmpfs is refused.
#include "BenchDatabase.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/PagedQuery.h"
#include "stock/MozgOssz.h"
#include "stock/RaktarMod.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::stock;

namespace {

constexpr int kMaterials = 1000;
constexpr int kItems = 10;
const QDate kFirst(2015, 1, 1);
const QDate kLast(2024, 12, 31);

struct Ledger {
    bench::BenchTempDir dir{bench::DiskBenchDir() + QStringLiteral("/gabrolix-listbench-XXXXXX")};
    std::unique_ptr<db::Database> db;
};

void Fill(Ledger& l, int total)
{
    l.db = bench::CreateBenchDatabase(l.dir.path());
    db::Database& db = *l.db;
    db::Transaction tx(db);
    bench::InsertBenchMaterials(db, kMaterials);
    db::Statement ins(db, "INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                          "\"User\", AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, "
                          "KeszletErtek, Stat, Sorszam) VALUES (?1, ?2, ?3, ?4, '101', ?5, ?6, 'bench', '01', ?7, ?8, "
                          "?9, ?10, 10, 10, 0, 0, ?11, ?12)");
    const int documents = total / kItems;
    const qint64 days = kFirst.daysTo(kLast) + 1;
    for (int d = 0; d < documents; ++d) {
        const QDate datum = kFirst.addDays(qint64(d) * days / documents);
        // Receipts from ten suppliers, issues by hand and ration issues in turn.
        const int kind = d % 4;
        const bool receipt = kind == 0 || kind == 2;
        const bool ration = kind == 3;
        for (int k = 0; k < kItems; ++k) {
            const int m = (d * kItems + k) % kMaterials;
            const double q = receipt ? 10 : 4;
            const double v = q * (100 + m % 37);
            ins.bind(1, QString::number(d + 1).rightJustified(8, u'0')).bind(2, datum);
            ins.bind(3, receipt ? QStringLiteral("BE") : QStringLiteral("KI"));
            ins.bind(4, receipt ? QStringLiteral("01") : ration ? QStringLiteral("07") : QStringLiteral("03"));
            ins.bind(5, QString::number(m).rightJustified(4, u'0'));
            ins.bind(6, receipt ? QStringLiteral("%1").arg(2 + d % 10, 5, 10, QChar(u'0')) : QStringLiteral("00001"));
            ins.bind(7, q).bind(8, v).bind(9, v * 0.27).bind(10, v * 1.27).bind(11, ration ? 1 : 0);
            ins.bind(12, QStringLiteral("%1/%2").arg(datum.year()).arg(d + 1, 5, 10, QChar(u'0')));
            ins.exec();
            ins.reset();
        }
    }
    tx.commit();
}

Ledger& Build(int total)
{
    return bench::OneAtATime<Ledger>(total, Fill);
}

bool Refused(benchmark::State& state, Ledger& l)
{
    if (bench::OnTmpfs(l.dir.path())) {
        state.SkipWithError("tmpfs: set GABROLIX_BENCH_DISK_DIR to a directory on a disk");
        return true;
    }
    return false;
}

RaktarModFilter Filter(const benchmark::State& state)
{
    RaktarModFilter f;
    f.irany = QStringLiteral("KI");
    f.text = QStringLiteral("5");
    if (state.range(1) != 0)
        f.lastClosed = QDate(kLast.year(), 11, 30);
    f.order = state.range(2) == 0 ? RaktarModOrder::DatumBizonylat : RaktarModOrder::BizonylatDatum;
    return f;
}

// Lazy: the ids and the first grid page; otherwise every joined row into memory.
void Browse(benchmark::State& state, bool lazy)
{
    Ledger& l = Build(int(state.range(0)));
    if (Refused(state, l))
        return;
    const RaktarModFilter f = Filter(state);
    int listed = 0;
    for (auto _ : state) {
        std::unique_ptr<db::DataSet> list;
        if (lazy) {
            auto q = std::make_unique<db::PagedQuery>(*l.db, RaktarModIdSql(0, f.order), RaktarModPageSql(0),
                                                      QStringLiteral("RaktAzon"));
            for (const auto& [name, value] : RaktarModParams(f))
                q->SetParam(name, value);
            list = std::move(q);
        } else {
            auto q = std::make_unique<db::Query>(*l.db, RaktarModSql(0, f.order));
            for (const auto& [name, value] : RaktarModParams(f))
                q->SetParam(name, value);
            list = std::move(q);
        }
        list->Open();
        listed = list->RecordCount();
        // What the grid paints first: thirty rows of every column.
        const int rows = std::min(listed, 30);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < list->FieldCount(); ++c)
                benchmark::DoNotOptimize(list->ValueAt(r, c));
    }
    state.counters["listed"] = listed;
}

void BM_BrowserOpen(benchmark::State& state)
{
    Browse(state, true);
}

void BM_BrowserAll(benchmark::State& state)
{
    Browse(state, false);
}

void BM_Summary(benchmark::State& state)
{
    Ledger& l = Build(int(state.range(0)));
    if (Refused(state, l))
        return;
    const QDate from = state.range(1) == 0 ? QDate(kLast.year(), 12, 1)
                       : state.range(1) == 1 ? QDate(kLast.year(), 1, 1)
                                             : kFirst;
    int groups = 0;
    for (auto _ : state) {
        db::Query q(*l.db, MozgOsszSql(0, false));
        q.SetParam(QStringLiteral(":datumtol"), from);
        q.SetParam(QStringLiteral(":datumig"), kLast);
        q.Open();
        groups = q.RecordCount();
        benchmark::DoNotOptimize(SumMozgOssz(q).bruttoEgy());
    }
    state.counters["documents"] = groups;
}

}  // namespace

// Each size's measures one after the other: the big ledger is built once.
BENCHMARK(BM_BrowserOpen)->ArgsProduct({{100'000}, {1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserAll)->Args({100'000, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary)->ArgsProduct({{100'000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserOpen)->ArgsProduct({{1'000'000}, {1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserAll)->Args({1'000'000, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary)->ArgsProduct({{1'000'000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
