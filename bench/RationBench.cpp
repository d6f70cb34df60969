// The ration of a day: 10 meals, 40 dishes of 12 ingredient lines, 300 persons
// per meal, over a ledger of 10k or 100k rows (1 000 materials; the ration uses
// 200 of them). Computation: book stock, menu, lines, rounded totals with the
// spreading, norm and view 3. Posting: the automatic issue document of the
// 200 totals in one transaction (rolled back after each run, so every run posts
// the same document). The posting must cost the same on both ledgers.
//
// The ledgers live in /dev/shm when there is one (GABROLIX_BENCH_DIR overrides).
#include "BenchDatabase.h"
#include "db/Database.h"
#include "ration/AutoKivetel.h"
#include "ration/Kiszabat.h"

#include <QDir>
#include <QFileInfo>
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
constexpr int kDishes = 40;
constexpr int kLinesPerDish = 12;
constexpr int kHeadcount = 300;
const QDate kStart(2024, 1, 1);
const QDate kLast(2024, 3, 1);
const QDate kNap(2024, 3, 5);

QString BenchDir()
{
    const QByteArray env = qgetenv("GABROLIX_BENCH_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

QString Nyilv(int m)
{
    return QString::number(m).rightJustified(4, u'0');
}

struct Fixture {
    QTemporaryDir dir{BenchDir() + QStringLiteral("/gabrolix-rationbench-XXXXXX")};
    std::unique_ptr<db::Database> db;
    KiszabatContext ctx;
};

// A consistent ledger: receipts of 10 and issues of 4 with the running figures
// of the moving average, interleaved by date.
void BuildLedger(db::Database& db, int total)
{
    db::Statement ins(db, "INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                          "\"User\", AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, "
                          "KeszletErtek, Stat, Sorszam) VALUES (?, ?, ?, ?, '101', ?, '00002', 'bench', '01', ?, ?, ?, "
                          "?, ?, ?, ?, ?, 0, '2024/00001')");
    const int perMaterial = total / kMaterials;
    std::vector<double> q(kMaterials, 0), v(kMaterials, 0);
    for (int i = 0; i < perMaterial; ++i) {
        const QDate d = kStart.addDays(qint64(i) * kStart.daysTo(kLast) / perMaterial);
        for (int m = 0; m < kMaterials; ++m) {
            const bool opening = i == 0;
            const bool receipt = opening || i % 3 != 2;
            const double menny = opening ? 1000 : receipt ? 10 : 4;
            const double price = 100 + m % 37;
            double ertek;
            double kiAr;
            if (opening) {
                ertek = menny * price;
                q[size_t(m)] = menny;
                v[size_t(m)] = ertek;
                kiAr = price;
            } else if (receipt) {
                ertek = menny * price;
                q[size_t(m)] += menny;
                v[size_t(m)] += ertek;
                kiAr = v[size_t(m)] / q[size_t(m)];
            } else {
                kiAr = v[size_t(m)] / q[size_t(m)];
                ertek = menny * kiAr;
                q[size_t(m)] -= menny;
                v[size_t(m)] -= ertek;
            }
            ins.bind(1, QString::number(i + 1).rightJustified(8, u'0')).bind(2, d);
            ins.bind(3, receipt ? QStringLiteral("BE") : QStringLiteral("KI"));
            ins.bind(4, opening ? QStringLiteral("00") : receipt ? QStringLiteral("01") : QStringLiteral("03"));
            ins.bind(5, Nyilv(m)).bind(6, menny).bind(7, ertek).bind(8, ertek * 0.27).bind(9, ertek * 1.27);
            ins.bind(10, receipt ? price : kiAr).bind(11, kiAr).bind(12, q[size_t(m)]).bind(13, v[size_t(m)]);
            ins.exec();
            ins.reset();
        }
    }
    db::Statement fig(db, "UPDATE \"Anyag.DB\" SET NyilvAr = ?, KeszletMennyiseg = ?, KeszletErtek = ? "
                          "WHERE FokonyviSzam = '101' AND NyilvSzam = ?");
    for (int m = 0; m < kMaterials; ++m) {
        fig.bind(1, v[size_t(m)] / q[size_t(m)]).bind(2, q[size_t(m)]).bind(3, v[size_t(m)]).bind(4, Nyilv(m));
        fig.exec();
        fig.reset();
    }
}

Fixture& Build(int ledgerRows)
{
    static std::map<int, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[ledgerRows];
    if (slot)
        return *slot;
    slot = std::make_unique<Fixture>();
    Fixture& f = *slot;
    f.db = bench::CreateBenchDatabase(f.dir.path());
    db::Database& db = *f.db;
    db::Transaction tx(db);
    bench::InsertBenchMaterials(db, kMaterials);
    BuildLedger(db, ledgerRows);
    bench::InsertBenchRecipes(db, kDishes, kLinesPerDish, kUsed);
    db::Statement etk(db, "INSERT INTO \"Etkezesek.DB\" (EtkTip, Megnevezes, Norma) VALUES (?, ?, ?)");
    db::Statement let(db, "INSERT INTO \"Letszam.DB\" (Datum, Etkezesek, Letszam, Kiadva) VALUES (?, ?, ?, 0)");
    db::Statement men(db, "INSERT INTO \"Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (?, ?, '1000', ?, 1)");
    for (int e = 0; e < kMeals; ++e) {
        const QString kod = QString::number(e + 1).rightJustified(2, u'0');
        f.ctx.etkKodok << kod;
        etk.bind(1, kod).bind(2, QStringLiteral("Étkezés %1").arg(e)).bind(3, 250.0 + e);
        etk.exec();
        etk.reset();
        let.bind(1, kNap).bind(2, kod).bind(3, kHeadcount);
        let.exec();
        let.reset();
        for (int d = e * kDishes / kMeals; d < (e + 1) * kDishes / kMeals; ++d) {
            men.bind(1, kNap).bind(2, kod).bind(3, Nyilv(d + 1));
            men.exec();
            men.reset();
        }
    }
    tx.commit();
    f.ctx.kiszabatDatum = kNap;
    f.ctx.aktivRaktar = 1;
    f.ctx.munkaEv = 2024;
    f.ctx.loginUser = QStringLiteral("bench");
    return f;
}

void BM_RationComputation(benchmark::State& state)
{
    Fixture& f = Build(int(state.range(0)));
    Kiszabat k(*f.db, f.ctx);
    int totals = 0;
    for (auto _ : state) {
        k.setContext(f.ctx);
        k.LoadLeltar();
        k.BuildTmpEtlap();
        k.CalcKiszabat();
        const Nezet4Result r = k.ShowNezet4();
        k.ShowNezet3();
        totals = r.totals;
        benchmark::DoNotOptimize(r.norma.valosErtek);
    }
    state.counters["totals"] = totals;
}
BENCHMARK(BM_RationComputation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RationPosting(benchmark::State& state)
{
    Fixture& f = Build(int(state.range(0)));
    {
        Kiszabat k(*f.db, f.ctx);
        k.LoadLeltar();
        k.BuildTmpEtlap();
        k.ShowNezet4();
    }
    struct Total {
        QString fok, nyilv;
        double menny;
    };
    std::vector<Total> totals;
    {
        db::Statement st(*f.db, "SELECT FokSzam, NyilvSzam, Mennyiseg FROM \"TmpKiszabat_2.db\" ORDER BY Megnevezes");
        while (st.step())
            totals.push_back({st.value(0).toString(), st.value(1).toString(), st.real(2)});
    }
    stock::Context ctx;
    ctx.loginUser = QStringLiteral("bench");
    ctx.storeRoom = 1;
    int posted = 0;
    for (auto _ : state) {
        TfrmRaktarAutoKivetel doc(*f.db, ctx);
        doc.SetMozgnem(QStringLiteral("07"));
        doc.SetPartner(QStringLiteral("00001"));
        doc.SetBizDatum(kNap);
        for (const Total& t : totals)
            if (t.menny > 0 && !doc.AddLine(t.fok, t.nyilv, t.menny))
                state.SkipWithError("a line was refused");
        posted = int(doc.PostedAzon().size());
        state.PauseTiming();
        doc.RollbackBizonylat();
        state.ResumeTiming();
    }
    state.counters["lines"] = posted;
}
BENCHMARK(BM_RationPosting)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
