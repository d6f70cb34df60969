// The full recipe recalculation by number of dishes (ten lines each over 1 000
// materials in three VAT groups): one pass, one indexed join per dish, one
// transaction, so its cost follows the number of lines. The store room lives in
// /dev/shm when there is one (GABROLIX_BENCH_DIR overrides).
#include "BenchDatabase.h"
#include "db/Database.h"
#include "menu/ReceptCalc.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::menu;

namespace {

// Builds one store room of materials and recipes and times the recalculation of every recipe in
// it, or of one recipe at a time. Build keeps a single store in a static and replaces it only when
// the requested dish count changes. The two 1 000-dish runs (BM_RecalcAllRecept's Arg(1000) and
// BM_RecalcRecept) share one build, but moving from 1 000 to 5 000 dishes and back rebuilds it.
// Every benchmark reads the database through a ReceptContext made from the store's connection.
constexpr int kMaterials = 1000;
constexpr int kLines = 10;
const QDate kToday(2024, 6, 1);

QString BenchDir()
{
    const QByteArray env = qgetenv("GABROLIX_BENCH_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // Without the override, /dev/shm is used only when it is a writable directory; otherwise the
    // system temp directory is used, so the bench still runs where /dev/shm is missing.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

QString Pad(int n)
{
    // Codes are four zero-padded digits, e.g. 7 becomes "0007"; this holds for up to 9 999
    // materials or dishes, and 5 000 is the largest count used.
    return QString::number(n).rightJustified(4, u'0');
}

struct Store {
    QTemporaryDir dir{BenchDir() + QStringLiteral("/gabrolix-receptbench-XXXXXX")};
    // Members are destroyed in reverse order, so the database is closed before the temporary
    // directory holding its files is removed.
    std::unique_ptr<db::Database> db;
    int dishes = 0;
};

Store& Build(int dishes)
{
    static std::unique_ptr<Store> store;
    if (store && store->dishes == dishes)
        return *store;
    // The new store is made before the assignment drops the old one, so for a moment both
    // directories exist.
    store = std::make_unique<Store>();
    store->dishes = dishes;
    store->db = bench::CreateBenchDatabase(store->dir.path());
    db::Database& db = *store->db;
    db::Transaction tx(db);
    db.exec("INSERT INTO \"Afa.DB\" VALUES ('02', '02', '2012-01-01', 5), ('03', '02', '2024-01-01', 18), "
            "('04', '03', '2012-01-01', 0)");
    db::Statement mat(db, "INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, "
                          "NyilvAr, Kerekites, Energia, Feherje, AllatiFeh, Zsir, ZsirTe, Transz, Szenhidrat, Cukor, "
                          "Hamu, Rost, Koleszterin, So, Kalcium, Hcukor, Hso) "
                          "VALUES ('101', ?, ?, 'KG', ?, ?, 2, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int m = 0; m < kMaterials; ++m) {
        mat.bind(1, Pad(m)).bind(2, QStringLiteral("Anyag %1").arg(m));
        // VAT groups cycle "01", "02", "03" with the material number, and the price cycles over
        // 100..196.
        mat.bind(3, QStringLiteral("0%1").arg(1 + m % 3)).bind(4, 100.0 + m % 97);
        for (int f = 0; f < 14; ++f)
            mat.bind(5 + f, 0.125 * ((m + f) % 41));
        mat.bind(19, m % 7 == 0).bind(20, m % 11 == 0);
        mat.exec();
        mat.reset();
    }
    db::Statement fej(db, "INSERT INTO \"ReceptFej.DB\" (EtelKod, Megnevezes, Enorma) VALUES (?, ?, '1')");
    db::Statement line(db, "INSERT INTO \"Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES (?, '101', ?, ?)");
    for (int d = 0; d < dishes; ++d) {
        fej.bind(1, Pad(d)).bind(2, QStringLiteral("Étel %1").arg(d));
        fej.exec();
        fej.reset();
        for (int l = 0; l < kLines; ++l) {
            line.bind(1, Pad(d)).bind(2, Pad((d * 37 + l * 101) % kMaterials)).bind(3, 0.5 + l);
            line.exec();
            line.reset();
        }
    }
    tx.commit();
    return *store;
}

void BM_RecalcAllRecept(benchmark::State& state)
{
    Store& s = Build(int(state.range(0)));
    const ReceptContext ctx{*s.db, 0, kToday};
    for (auto _ : state)
        benchmark::DoNotOptimize(RecalcAllRecept(ctx));
    // One item is one dish, so the reported rate is dishes recalculated per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecalcAllRecept)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RecalcRecept(benchmark::State& state)
{
    Store& s = Build(1000);
    const ReceptContext ctx{*s.db, 0, kToday};
    int n = 0;
    // n cycles through dish numbers 0..999, so each call recalculates a different recipe of the 1
    // 000-dish store.
    for (auto _ : state)
        benchmark::DoNotOptimize(RecalcRecept(ctx, n++ % 1000));
}
BENCHMARK(BM_RecalcRecept)->Unit(benchmark::kMicrosecond);

}  // namespace
