// The screens' hot paths, offscreen, on the window tests' own test beds:
// - the materials browse over 5 000 materials: open, page down to the end
//   reading every column, a name search, another order (budget 3 s);
// - the receipt form over a ledger of N rows: opening it in new mode, and
//   posting one item (budget 500 ms each);
// - a three-item receipt typed into the form, saved and printed (budget 5 s).
// Each iteration is timed by hand; one over its budget, or with a result the
// tests would refuse, ends its benchmark with an error.
#include "MasterFixture.h"
#include "ReceiptFixture.h"

#include "db/Database.h"
#include "master/forms/AnyagForms.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <tuple>

using namespace gabrolix;

namespace {

// A test bed outside a test: set up when built, torn down when destroyed.
template <class Fixture>
struct Bed : Fixture {
    Bed() { this->SetUp(); }
    ~Bed() override { this->TearDown(); }
    void TestBody() override {}
};

// Runs body once per iteration, timing only the part it returns the time of
// (in nanoseconds; negative: a wrong result).
template <class Body>
void Timed(benchmark::State& state, qint64 budgetMs, Body&& body)
{
    double worstMs = 0;
    for (auto _ : state) {
        const qint64 ns = body();
        if (ns < 0) {
            state.SkipWithError("wrong result");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
        worstMs = std::max(worstMs, double(ns) / 1e6);
        if (worstMs > double(budgetMs)) {
            state.SkipWithError("over budget");
            break;
        }
    }
    state.counters["worst_ms"] = worstMs;
    state.counters["budget_ms"] = double(budgetMs);
}

struct MaterialsBed : Bed<MasterTest> {
    static constexpr int kMaterials = 5000;
    MaterialsBed()
    {
        empty(QStringLiteral("Anyag.DB"));  // attaches store room 1, which a transaction cannot
        db::Transaction tx(database());
        for (int i = 1; i <= kMaterials; ++i)
            exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes) VALUES (:f, :n, :m)",
                 {{":f", QString::number(i % 7 + 1).rightJustified(3, u'0')},
                  {":n", QString::number(i).rightJustified(4, u'0')},
                  {":m", QStringLiteral("Anyag %1").arg(QString::number(kMaterials - i).rightJustified(4, u'0'))}});
        tx.commit();
    }
    qint64 browse()
    {
        QElapsedTimer t;
        t.start();
        master::TfrmTallozasAnyag b(ctx());
        b.resize(1000, 600);
        b.DBGrid1->resize(980, 500);
        bool ok = b.dsoTorzs->rowCount() == kMaterials;
        for (int r = 0; r < kMaterials; r += 25) {
            b.DBGrid1->setCurrentIndex(b.dsoTorzs->index(r, 0));
            for (int c = 0; c < 30; ++c)
                benchmark::DoNotOptimize(b.dsoTorzs->data(b.dsoTorzs->index(r, c)));
        }
        ok = ok && b.Search(2, QStringLiteral("anyag 0000"));
        b.comOrder->setCurrentIndex(2);
        ok = ok && b.dsoTorzs->displayText(0, 2) == u"Anyag 0000";
        return ok ? t.nsecsElapsed() : -1;
    }
};

void BM_MaterialsBrowse(benchmark::State& state)
{
    MaterialsBed bed;
    Timed(state, 3000, [&] { return bed.browse(); });
}
BENCHMARK(BM_MaterialsBrowse)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

struct ReceiptBed : Bed<ReceiptTest> {
    explicit ReceiptBed(int ledgerRows)
    {
        if (ledgerRows > 0)
            fillLedger(ledgerRows);
    }
    qint64 open()
    {
        QElapsedTimer t;
        t.start();
        auto f = newForm();
        return t.nsecsElapsed();
    }
    qint64 post()
    {
        auto f = newForm();
        type(f->edtMennyiseg, QStringLiteral("2"));
        type(f->edtNeEar, QStringLiteral("10"));
        QElapsedTimer t;
        t.start();
        f->btnRogzitClick();
        const qint64 ns = t.nsecsElapsed();
        return f->DBGrid1->model()->rowCount() == 1 ? ns : -1;
    }
    // The end-to-end receipt of the tests: three items, the print, the form closed.
    qint64 threeItems()
    {
        resetLedger();
        setDisplay(true, false);
        dialogs.push_back([this](QDialog* d) {
            auto* f = dynamic_cast<stockforms::TfrmRaktarBevitel*>(d);
            if (!f)
                return int(QDialog::Rejected);
            choose(f->dbcPartner, QStringLiteral("00002"));
            for (auto [fok, kod, menny, ar] : {std::tuple{"101", "1", "12,5", "180"}, {"101", "2", "40", "310,5"},
                                               {"102", "1", "24", "99,9"}}) {
                item(*f, fok, kod, menny, ar);
                f->btnRogzit->click();
            }
            catchPreview();
            f->btnPrint->click();
            f->btnMegse->click();
            return f->result();
        });
        printed.reset();
        QElapsedTimer t;
        t.start();
        {
            shell::TFormMain owner(ctx());
            stockforms::TfrmRaktarBevitel form(ctx(), &owner);
            form.ShowNew();
        }
        const qint64 ns = t.nsecsElapsed();
        return rows(QStringLiteral("Raktar.DB")) == 3 && printed ? ns : -1;
    }
};

void BM_ReceiptFormOpen(benchmark::State& state)
{
    ReceiptBed bed(int(state.range(0)));
    Timed(state, 500, [&] { return bed.open(); });
}
BENCHMARK(BM_ReceiptFormOpen)->Arg(20000)->Arg(200000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ReceiptFormPost(benchmark::State& state)
{
    ReceiptBed bed(int(state.range(0)));
    Timed(state, 500, [&] { return bed.post(); });
}
BENCHMARK(BM_ReceiptFormPost)->Arg(20000)->Arg(200000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ThreeItemReceipt(benchmark::State& state)
{
    ReceiptBed bed(0);
    Timed(state, 5000, [&] { return bed.threeItems(); });
}
BENCHMARK(BM_ThreeItemReceipt)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
