// Book stock by ledger size (rows over 1 000 materials) against the bare
// SQLite GROUP BY with conditional sums over the same rows in the same run:
// CalcLeltar (opening restart, materials join, Leltar.db rewritten in one
// transaction) must stay within 3x of it.
//
// Each material has an opening row on January 1 and then receipts and issues
// through the year; the rows are inserted in date order, materials interleaved,
// as a real ledger grows. The ledgers live in /dev/shm when there is one
// (GABROLIX_BENCH_DIR overrides).
#include "BenchDatabase.h"
#include "db/Database.h"
#include "stock/Leltar.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::stock;

namespace {

constexpr int kMaterials = 1000;
const QDate kStart(2024, 1, 1);
const QDate kEnd(2024, 12, 31);

QString BenchDir()
{
    const QByteArray env = qgetenv("GABROLIX_BENCH_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

struct Ledger {
    QTemporaryDir dir{BenchDir() + QStringLiteral("/gabrolix-leltarbench-XXXXXX")};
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
                          "KeszletErtek, Stat, Sorszam) VALUES (?, ?, ?, ?, '101', ?, '00002', 'bench', '01', ?, ?, ?, "
                          "?, 10, 10, 0, 0, 0, '2024/00001')");
    const int perMaterial = total / kMaterials;
    for (int i = 0; i < perMaterial; ++i) {
        const QDate d = kStart.addDays(qint64(i) * 365 / perMaterial);
        for (int m = 0; m < kMaterials; ++m) {
            const bool opening = i == 0;
            const bool receipt = opening || i % 2 == 1;
            const double q = opening ? 100 : receipt ? 10 : 4;
            const double v = q * (100 + m % 37);
            ins.bind(1, QString::number(i + 1).rightJustified(8, u'0')).bind(2, d);
            ins.bind(3, receipt ? QStringLiteral("BE") : QStringLiteral("KI"));
            ins.bind(4, opening ? QStringLiteral("00") : receipt ? QStringLiteral("01") : QStringLiteral("03"));
            ins.bind(5, QString::number(m).rightJustified(4, u'0'));
            ins.bind(6, q).bind(7, v).bind(8, v * 0.27).bind(9, v * 1.27);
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

void BM_CalcLeltar(benchmark::State& state)
{
    Ledger& l = Build(int(state.range(0)));
    for (auto _ : state) {
        const LeltarResult r = CalcLeltar(*l.db, {kEnd, 0, 2024, 0});
        if (r.rows.size() != size_t(kMaterials))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(r.keszletErtek);
    }
    state.counters["rows"] = double(state.range(0));
}

// The yardstick: one GROUP BY with conditional sums straight on SQLite, read out.
void BM_BareGroupBy(benchmark::State& state)
{
    Ledger& l = Build(int(state.range(0)));
    const QString table = l.db->resolve(QStringLiteral("Raktar.DB")).sql();
    const QByteArray sql =
        QStringLiteral("SELECT FokSzla, NyilvSzam,"
                       " TOTAL(CASE WHEN BK = 'BE' THEN TetelMenny END), TOTAL(CASE WHEN BK = 'BE' THEN TetelErtek END),"
                       " TOTAL(CASE WHEN BK = 'BE' THEN AfaErtek END), TOTAL(CASE WHEN BK = 'BE' THEN Brutto END),"
                       " TOTAL(CASE WHEN BK = 'KI' THEN TetelMenny END), TOTAL(CASE WHEN BK = 'KI' THEN TetelErtek END),"
                       " TOTAL(CASE WHEN BK = 'KI' THEN AfaErtek END), TOTAL(CASE WHEN BK = 'KI' THEN Brutto END) "
                       "FROM %1 WHERE Datum >= ?1 AND Datum <= ?2 GROUP BY FokSzla, NyilvSzam")
            .arg(table)
            .toUtf8();
    sqlite3* h = l.db->handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(h));
        return;
    }
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, "2024-01-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "2024-12-31", -1, SQLITE_STATIC);
        int n = 0;
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++n;
            for (int c = 2; c < 10; ++c)
                sum += sqlite3_column_double(st, c);
        }
        sqlite3_reset(st);
        if (n != kMaterials)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    state.counters["rows"] = double(state.range(0));
}

}  // namespace

// Same size, both measures, one after the other: the big ledger is built once.
BENCHMARK(BM_CalcLeltar)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGroupBy)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcLeltar)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGroupBy)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
