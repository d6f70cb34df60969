// Book stock by ledger size against its honest floor: the same sums as one
// GROUP BY over a plain scan of the ledger (NOT INDEXED), in the same run, on
// the same file. CalcLeltar (opening restart, materials join, Leltar.db
// rewritten and committed) must never be slower.
//
// All rows lie in the period summed (the worst case: a ledger of one year).
// warm: the same connection again; reopened: a new connection on files the
// system still caches (another workstation wrote meanwhile); cold: a new
// connection after the files' pages were dropped from the system's cache.
#include "BenchLedger.h"

#include "stock/Leltar.h"

#include <sqlite3.h>

using namespace gabrolix;
using namespace gabrolix::bench;

namespace {

enum class Mode { Warm, Reopened, Cold };

LedgerShape Shape(int rows)
{
    LedgerShape s;
    s.rows = rows;
    return s;
}

void Prepare(BenchLedger& l, Mode mode)
{
    if (mode == Mode::Reopened)
        l.reopen();
    else if (mode == Mode::Cold)
        l.coldStart();
}

template <Storage S, Mode M>
void BM_CalcLeltar(benchmark::State& state)
{
    BenchLedger& l = Ledger(S, Shape(int(state.range(0))));
    const QDate end = l.shape().last;
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(l, M);
        state.ResumeTiming();
        const stock::LeltarResult r = stock::CalcLeltar(l.db(), {end, 0, end.year(), 1});
        if (r.rows.size() != size_t(l.shape().materials))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(r.keszletErtek);
    }
    state.counters["MB"] = double(l.storeRoomBytes()) / (1 << 20);
}

// The floor: every row read once from the table, grouped by material.
template <Storage S, Mode M>
void BM_FullScanGroupBy(benchmark::State& state)
{
    BenchLedger& l = Ledger(S, Shape(int(state.range(0))));
    const QByteArray sql =
        "SELECT FokSzla, NyilvSzam,"
        " TOTAL(CASE WHEN BK = 'BE' THEN TetelMenny END), TOTAL(CASE WHEN BK = 'BE' THEN TetelErtek END),"
        " TOTAL(CASE WHEN BK = 'BE' THEN AfaErtek END), TOTAL(CASE WHEN BK = 'BE' THEN Brutto END),"
        " TOTAL(CASE WHEN BK = 'KI' THEN TetelMenny END), TOTAL(CASE WHEN BK = 'KI' THEN TetelErtek END),"
        " TOTAL(CASE WHEN BK = 'KI' THEN AfaErtek END), TOTAL(CASE WHEN BK = 'KI' THEN Brutto END) "
        "FROM r1.Raktar NOT INDEXED WHERE Datum >= ?1 AND Datum <= ?2 GROUP BY FokSzla, NyilvSzam";
    const QByteArray from = l.shape().first.toString(Qt::ISODate).toLatin1();
    const QByteArray to = l.shape().last.toString(Qt::ISODate).toLatin1();
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(l, M);
        sqlite3* h = l.db().handle();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(h));
            return;
        }
        state.ResumeTiming();
        sqlite3_bind_text(st, 1, from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, to.constData(), -1, SQLITE_STATIC);
        int n = 0;
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++n;
            for (int c = 2; c < 10; ++c)
                sum += sqlite3_column_double(st, c);
        }
        sqlite3_finalize(st);
        if (n != l.shape().materials)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
}

template <Storage S, Mode M>
void RegisterPair(const char* storage, const char* mode, int rows)
{
    const std::string suffix = std::string("/") + storage + "/" + mode;
    Register("CalcLeltar" + suffix, BM_CalcLeltar<S, M>, rows)->Unit(benchmark::kMillisecond)->Iterations(1);
    Register("FullScanGroupBy" + suffix, BM_FullScanGroupBy<S, M>, rows)->Unit(benchmark::kMillisecond)->Iterations(1);
}

// Size by size and storage by storage, so that each ledger is built once.
const bool kRegistered = [] {
    for (int rows : Sizes()) {
        RegisterPair<Storage::Disk, Mode::Warm>("disk", "warm", rows);
        RegisterPair<Storage::Disk, Mode::Reopened>("disk", "reopened", rows);
        RegisterPair<Storage::Disk, Mode::Cold>("disk", "cold", rows);
    }
    for (int rows : Sizes()) {
        RegisterPair<Storage::Tmpfs, Mode::Warm>("tmpfs", "warm", rows);
        RegisterPair<Storage::Tmpfs, Mode::Reopened>("tmpfs", "reopened", rows);
    }
    return true;
}();

}  // namespace
