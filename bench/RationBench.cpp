// The ration of a day: 10 meals, 40 dishes of 12 ingredient lines, 300 persons
// per meal, on the ledger fixture of 1 000 materials (January 1 to March 1;
// the ration, on March 5, uses 200 of them). Computation: book stock, menu,
// lines, rounded totals with the spreading, norm and view 3. Posting: the
// automatic issue document of the ~200 totals in one transaction, its COMMIT
// included (given back after each run with the clock stopped, so every run
// posts the same document). The day: both, as the ration form does them.
#include "BenchDatabase.h"
#include "BenchLedger.h"

#include "ration/AutoKivetel.h"
#include "ration/Kiszabat.h"
#include "ration/KiszabatKiadas.h"

#include <map>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::ration;
using gabrolix::bench::BenchLedger;
using gabrolix::bench::Storage;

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

QString Nyilv(int m)
{
    return BenchLedger::Nyilv(m);
}

// Dishes, meals, their menu and headcounts for the day.
void WriteMenu(db::Database& db)
{
    bench::InsertBenchRecipes(db, kDishes, kLinesPerDish, kUsed);
    db::Statement etk(db, "INSERT INTO \"Etkezesek.DB\" (EtkTip, Megnevezes, Norma) VALUES (?, ?, ?)");
    db::Statement let(db, "INSERT INTO \"Letszam.DB\" (Datum, Etkezesek, Letszam, Kiadva) VALUES (?, ?, ?, 0)");
    db::Statement men(db, "INSERT INTO \"Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (?, ?, '1000', ?, 1)");
    for (int e = 0; e < kMeals; ++e) {
        const QString kod = QString::number(e + 1).rightJustified(2, u'0');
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
}

struct Fixture {
    BenchLedger& l;
    KiszabatContext ctx;
};

Fixture& Build(Storage storage, int ledgerRows)
{
    static std::unique_ptr<Fixture> f;
    if (f && f->l.shape().rows == ledgerRows && f->l.storage() == storage)
        return *f;
    f.reset();
    bench::LedgerShape shape;
    shape.rows = ledgerRows;
    shape.first = kStart;
    shape.last = kLast;
    BenchLedger& l = bench::Ledger(storage, shape, WriteMenu);
    f = std::make_unique<Fixture>(Fixture{l, {}});
    for (int e = 0; e < kMeals; ++e)
        f->ctx.etkKodok << QString::number(e + 1).rightJustified(2, u'0');
    f->ctx.kiszabatDatum = kNap;
    f->ctx.aktivRaktar = 1;
    f->ctx.munkaEv = 2024;
    f->ctx.loginUser = QStringLiteral("bench");
    return *f;
}

// Book stock, menu, lines, rounded totals, norm and views.
Nezet4Result Compute(Fixture& f)
{
    Kiszabat k(f.l.db(), f.ctx);
    k.LoadLeltar();
    k.BuildTmpEtlap();
    k.CalcKiszabat();
    const Nezet4Result r = k.ShowNezet4();
    k.ShowNezet3();
    return r;
}

stock::Context LedgerContext()
{
    stock::Context ctx;
    ctx.loginUser = QStringLiteral("bench");
    ctx.storeRoom = 1;
    return ctx;
}

template <Storage S>
void BM_RationComputation(benchmark::State& state)
{
    Fixture& f = Build(S, int(state.range(0)));
    int totals = 0;
    for (auto _ : state) {
        const Nezet4Result r = Compute(f);
        totals = r.totals;
        benchmark::DoNotOptimize(r.norma.valosErtek);
    }
    state.counters["totals"] = totals;
}

// The automatic issue document of the day's totals, committed.
template <Storage S>
void BM_RationPosting(benchmark::State& state)
{
    Fixture& f = Build(S, int(state.range(0)));
    Compute(f);
    struct Total {
        QString fok, nyilv;
        double menny;
    };
    std::vector<Total> totals;
    {
        db::Statement st(f.l.db(), "SELECT FokSzam, NyilvSzam, Mennyiseg FROM \"TmpKiszabat_2.db\" ORDER BY Megnevezes");
        while (st.step())
            totals.push_back({st.value(0).toString(), st.value(1).toString(), st.real(2)});
    }
    int posted = 0;
    for (auto _ : state) {
        TfrmRaktarAutoKivetel doc(f.l.db(), LedgerContext());
        doc.SetMozgnem(QStringLiteral("07"));
        doc.SetPartner(QStringLiteral("00001"));
        doc.SetBizDatum(kNap);
        for (const Total& t : totals)
            if (t.menny > 0 && !doc.AddLine(t.fok, t.nyilv, t.menny))
                state.SkipWithError("a line was refused");
        doc.Commit();
        posted = int(doc.PostedAzon().size());
        state.PauseTiming();
        doc.RollbackBizonylat();
        state.ResumeTiming();
    }
    state.counters["lines"] = posted;
}

// The day as the ration form does it: computed, then issued with its bookkeeping.
template <Storage S>
void BM_RationDay(benchmark::State& state)
{
    Fixture& f = Build(S, int(state.range(0)));
    KiadasInput in;
    in.storeRoom = 1;
    in.kiszabatDatum = kNap;
    in.etkKodok = f.ctx.etkKodok;
    in.today = kNap;
    int posted = 0;
    for (auto _ : state) {
        Compute(f);
        TfrmRaktarAutoKivetel doc(f.l.db(), LedgerContext());
        const KiadasResult r = KiadKiszabat(f.l.db(), doc, in);
        state.PauseTiming();
        posted = r.linesPosted;
        if (!r.issued)
            state.SkipWithError("not issued");
        // Back to the day before the issue.
        doc.RollbackBizonylat();
        f.l.db().exec("UPDATE \"Letszam.DB\" SET Kiadva = 0, Mozgnem = NULL");
        f.l.db().exec("DELETE FROM \"Kiszabat.db\"");
        state.ResumeTiming();
    }
    state.counters["lines"] = posted;
}

template <Storage S>
void RegisterAll(const char* storage, int rows)
{
    const std::string s = std::string("/") + storage;
    bench::Register("RationComputation" + s, BM_RationComputation<S>, rows)->Unit(benchmark::kMillisecond);
    bench::Register("RationPosting" + s, BM_RationPosting<S>, rows)->Unit(benchmark::kMillisecond);
    bench::Register("RationDay" + s, BM_RationDay<S>, rows)->Unit(benchmark::kMillisecond);
}

const bool kRegistered = [] {
    for (int rows : bench::Sizes())
        RegisterAll<Storage::Disk>("disk", rows);
    for (int rows : bench::Sizes())
        RegisterAll<Storage::Tmpfs>("tmpfs", rows);
    return true;
}();

}  // namespace
