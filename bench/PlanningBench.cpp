// The usage planning of a month: 22 working days, 10 meals of 4 or 40 dishes each,
// 12 ingredient lines per dish, 300 persons per meal, 1 000 materials, next to a
// ledger of 100k rows written in date order. One run: the menu view of the range,
// views 1 and 2 read whole, view 3 (lines, rounded totals, norm, shortage) and its
// dataset opened. The planning prices from Anyag.DB, so the ledger is there only
// to make the store room's file the size it is in use.
//
// The database is a file on disk: the build directory unless GABROLIX_BENCH_DIR says otherwise.
#include "BenchDatabase.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "ration/KiszabatTerv.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::ration;

namespace {

constexpr int kMaterials = 1000;
constexpr int kUsed = 200;  // materials the recipes use
constexpr int kMeals = 10;
constexpr int kDays = 22;
constexpr int kLinesPerDish = 12;
constexpr int kHeadcount = 300;
constexpr int kLedgerRows = 100000;
const QDate kFirst(2024, 3, 1);

QString BenchDir()
{
    const QByteArray env = qgetenv("GABROLIX_BENCH_DIR");
    return env.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(env);
}

QString Code(int n, int width)
{
    return QString::number(n).rightJustified(width, u'0');
}

struct Fixture {
    QTemporaryDir dir{BenchDir() + QStringLiteral("/gabrolix-planbench-XXXXXX")};
    std::unique_ptr<db::Database> db;
    TervContext ctx;
};

// The working days of March 2024 from the 1st on.
std::vector<QDate> Days()
{
    std::vector<QDate> days;
    for (QDate d = kFirst; int(days.size()) < kDays; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            days.push_back(d);
    return days;
}

Fixture& Build(int dishesPerMeal)
{
    static std::map<int, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[dishesPerMeal];
    if (slot)
        return *slot;
    slot = std::make_unique<Fixture>();
    Fixture& f = *slot;
    f.db = bench::CreateBenchDatabase(f.dir.path());
    db::Database& db = *f.db;
    db::Transaction tx(db);
    bench::InsertBenchMaterials(db, kMaterials);
    db.exec("UPDATE \"Anyag.DB\" SET NyilvAr = 100 + CAST(NyilvSzam AS INTEGER) % 37, "
            "KeszletMennyiseg = 500 + CAST(NyilvSzam AS INTEGER) % 900");
    // The ledger in date order: every day of the two years before, the materials in turn.
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
        "INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, \"User\", AfaKod, "
        "TetelMenny, TetelErtek, KeszletMenny, KeszletErtek, Stat, Sorszam) "
        "SELECT printf('%08d', i / 20 + 1), date('2022-03-01', '+' || (i * 730 / %1) || ' days'), 'BE', '01', '101', "
        "printf('%04d', i % 1000), '00002', 'bench', '01', 10, 1000, 10, 1000, 0, '2022/00001' FROM n")
                .arg(kLedgerRows));
    const int dishes = kMeals * dishesPerMeal;
    bench::InsertBenchRecipes(db, dishes, kLinesPerDish, kUsed);
    db::Statement etk(db, "INSERT INTO \"Etkezesek.DB\" (EtkTip, Megnevezes, Norma) VALUES (?, ?, ?)");
    db::Statement let(db, "INSERT INTO \"Letszam.DB\" (Datum, Etkezesek, Letszam, Kiadva) VALUES (?, ?, ?, 0)");
    db::Statement men(db, "INSERT INTO \"Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (?, ?, '1000', ?, 1)");
    const std::vector<QDate> days = Days();
    for (int e = 0; e < kMeals; ++e) {
        const QString kod = Code(e + 1, 2);
        f.ctx.etkKodok << kod;
        etk.bind(1, kod).bind(2, QStringLiteral("Étkezés %1").arg(e)).bind(3, 250.0 + e);
        etk.exec();
        etk.reset();
        for (const QDate& day : days) {
            let.bind(1, day).bind(2, kod).bind(3, kHeadcount);
            let.exec();
            let.reset();
            for (int d = 0; d < dishesPerMeal; ++d) {
                men.bind(1, day).bind(2, kod).bind(3, Code((e * dishesPerMeal + d + day.day()) % dishes + 1, 4));
                men.exec();
                men.reset();
            }
        }
    }
    tx.commit();
    f.ctx.kezdDatum = days.front();
    f.ctx.vegDatum = days.back();
    f.ctx.aktivRaktar = 1;
    return f;
}

int ReadAll(db::DataSet& ds)
{
    int rows = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        ++rows;
    return rows;
}

void BM_Planning(benchmark::State& state)
{
    Fixture& f = Build(int(state.range(0)));
    int lines = 0, totals = 0;
    for (auto _ : state) {
        KiszabatTerv terv(*f.db, f.ctx);
        terv.BuildTmpEtlap();
        lines = ReadAll(*terv.Nezet1DataSet());
        ReadAll(*terv.Nezet2DataSet());
        const Terv3Result r = terv.ShowNezet3();
        totals = r.totals;
        benchmark::DoNotOptimize(r.norma.valosErtek);
        terv.Nezet3DataSet();
    }
    state.counters["menu_rows"] = lines;
    state.counters["lines"] = f.db->scalar("SELECT COUNT(*) FROM \"TmpTervKiszabat.db\"").toInt();
    state.counters["totals"] = totals;
}
BENCHMARK(BM_Planning)->ArgName("dishes_per_meal")->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
