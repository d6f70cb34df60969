// Book stock by ledger size against its honest floors, in the same run, on the
// same file: the same sums as one GROUP BY over a plain scan of the ledger
// (NOT INDEXED), and the rows it sums read raw from the best index for them
// (the covering date index, one range a direction). CalcLeltar (opening
// restart, materials join, Leltar.db rewritten and committed) must stay near
// the second and never be slower than the first.
//
// All rows lie in the period summed (the worst case: a ledger of one year).
// warm: the same connection again; reopened: a new process on files the
// system still caches (a workstation starting the program); cold: a new
// process after the files' pages were dropped from the system's cache.
#include "BenchLedger.h"

#include "stock/Leltar.h"

#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace gabrolix;
using namespace gabrolix::bench;

namespace {

enum class Mode { Warm, Reopened, Cold };

// What a run measured: seconds, and the rows it produced (-1: an error).
struct Outcome {
    double seconds = 0;
    long rows = -1;
};

Outcome Time(const std::function<long(db::Database&)>& run, db::Database& db)
{
    const auto t0 = std::chrono::steady_clock::now();
    const long rows = run(db);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), rows};
}

// Runs `run` once on a connection as `mode` wants it. Reopened and cold run in
// a new process on its own connection, so that the first run's cost (mapping
// the file, the first reads) shows; this process holds no connection meanwhile.
Outcome RunOnce(BenchLedger& l, Mode mode, const std::function<long(db::Database&)>& run)
{
    if (mode == Mode::Warm)
        return Time(run, l.db());
    if (mode == Mode::Cold)
        l.coldStart();
    l.close();
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        BenchTempDir::ForgetInChild();
        ::close(out[0]);
        Outcome o;
        try {
            db::Database db(l.dir());
            db.setDefaultStoreRoom(1);
            o = Time(run, db);
        } catch (...) {
        }
        const bool written = write(out[1], &o, sizeof o) == ssize_t(sizeof o);
        _exit(written ? 0 : 1);
    }
    ::close(out[1]);
    Outcome o;
    if (child < 0 || read(out[0], &o, sizeof o) != ssize_t(sizeof o))
        o = {};
    ::close(out[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    l.reopen();
    return o;
}

void Measure(benchmark::State& state, BenchLedger& l, Mode mode, long expectedRows,
             const std::function<long(db::Database&)>& run)
{
    for (auto _ : state) {
        const Outcome o = RunOnce(l, mode, run);
        if (o.rows != expectedRows) {
            state.SkipWithError("wrong row count");
            break;
        }
        state.SetIterationTime(o.seconds);
    }
}

template <Storage S, Mode M>
void BM_CalcLeltar(benchmark::State& state)
{
    BenchLedger& l = Ledger(S, Shape(int(state.range(0))));
    const QDate end = l.shape().last;
    Measure(state, l, M, l.shape().materials, [end](db::Database& db) {
        const stock::LeltarResult r = stock::CalcLeltar(db, {end, 0, end.year(), 1});
        benchmark::DoNotOptimize(r.keszletErtek);
        return long(r.rows.size());
    });
    state.counters["MB"] = double(l.storeRoomBytes()) / (1 << 20);
}

// Steps `sql` with the period bound as ?1 and ?2; its rows, every column from
// the third on summed.
long RawRows(db::Database& db, const QByteArray& sql, const QByteArray& from, const QByteArray& to)
{
    sqlite3* h = db.handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_text(st, 1, from.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, to.constData(), -1, SQLITE_STATIC);
    long n = 0;
    double sum = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++n;
        for (int c = 2; c < columns; ++c)
            sum += sqlite3_column_double(st, c);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return n;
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
    Measure(state, l, M, l.shape().materials, [&](db::Database& db) { return RawRows(db, sql, from, to); });
}

// The floor of the best index: the rows the book stock sums, read raw from the
// covering date index, one range a direction, nothing grouped or written.
template <Storage S, Mode M>
void BM_IndexRangeRead(benchmark::State& state)
{
    BenchLedger& l = Ledger(S, Shape(int(state.range(0))));
    const QByteArray sql = "SELECT FokSzla, NyilvSzam, TetelMenny, TetelErtek, AfaErtek, Brutto "
                           "FROM r1.Raktar INDEXED BY Raktar_OrderLista "
                           "WHERE BK IN ('BE', 'KI') AND Datum >= ?1 AND Datum <= ?2";
    const QByteArray from = l.shape().first.toString(Qt::ISODate).toLatin1();
    const QByteArray to = l.shape().last.toString(Qt::ISODate).toLatin1();
    Measure(state, l, M, l.shape().rows, [&](db::Database& db) { return RawRows(db, sql, from, to); });
}

template <Storage S, Mode M>
void RegisterPair(const char* storage, const char* mode, int rows)
{
    const std::string suffix = std::string("/") + storage + "/" + mode;
    Register("CalcLeltar" + suffix, BM_CalcLeltar<S, M>, rows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    Register("IndexRangeRead" + suffix, BM_IndexRangeRead<S, M>, rows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    Register("FullScanGroupBy" + suffix, BM_FullScanGroupBy<S, M>, rows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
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
