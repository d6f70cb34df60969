// The screens that read a year of the ledger, driven as a user drives them, on
// a ledger on disk and on tmpfs: the receipt list over the whole year (a third of the rows
// are receipts; in date order and in document-number order) and the issue list
// (the other two thirds), from "Indít" to the first screenful of cells, with
// the memory they add and the time the rest of the list (count, totals) takes
// after it; and the inventory list's "Indít" (the book stock, Leltar.db
// rewritten, its rows listed with their totals), warm and cold.
#include "BenchLedger.h"

#include "db/DataSet.h"
#include "db/PagedQuery.h"
#include "db/EngineConfig.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/LekBiz.h"
#include "stock/forms/LekLeltar.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <malloc.h>

using namespace gabrolix;
using namespace gabrolix::bench;

namespace {

// The program's working context on the bench ledger.
class Program {
public:
    explicit Program(BenchLedger& l) : m_ledger(l)
    {
        qputenv("GABROLIX_ENGINE_CFG", m_dir.filePath(QStringLiteral("engine.cfg")).toUtf8());
        db::EngineConfig cfg(m_dir.filePath(QStringLiteral("engine.cfg")));
        cfg.set(db::EngineConfig::aliasPath(QStringLiteral("GabrolixDemo")), QStringLiteral("PATH"), l.db().rootDir());
        cfg.save();
        shell::TfrmDialog::SetScriptedAnswers([](const shell::TfrmDialog::Record&) { return 1; });
        shell::frmDialog = new shell::TfrmDialog();
        shell::InstallMessageHandler();
        ctx.OpenIniFile(m_dir.path());
        ctx.AktivRaktar = 1;
        ctx.MunkaEv = QString::number(l.shape().first.year());
        ctx.LoginUser = QStringLiteral("bench");
        ctx.Db().setDefaultStoreRoom(1);
    }
    ~Program()
    {
        ctx.CloseDb();
        delete shell::frmDialog;
        shell::frmDialog = nullptr;
    }
    BenchLedger& ledger() { return m_ledger; }
    // A start on files the system no longer caches.
    void coldStart()
    {
        ctx.CloseDb();
        m_ledger.coldStart();
        ctx.Db().setDefaultStoreRoom(1);
    }
    // A new connection (an empty page cache) on files the system still caches.
    void reopen()
    {
        ctx.CloseDb();
        ctx.Db().setDefaultStoreRoom(1);
    }

private:
    BenchTempDir m_dir{QDir::tempPath() + QStringLiteral("/gabrolix-screenbench-XXXXXX")};  // before the context, which writes its INI file there when it goes
    BenchLedger& m_ledger;

public:
    shell::WorkContext ctx;
};

Program& Get(Storage storage, int rows)
{
    static std::unique_ptr<Program> p;
    if (!p || p->ledger().shape().rows != rows || p->ledger().storage() != storage) {
        p.reset();
        p = std::make_unique<Program>(Ledger(storage, Shape(rows)));
    }
    return *p;
}

double HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

// The CPU time of this thread: on a busy machine the wall clock shows the others' load.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// What a grid paints first: the cells of its first rows.
void FirstScreen(QTableView* grid)
{
    QAbstractItemModel* m = grid->model();
    const int rows = std::min(m->rowCount(), 40);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            benchmark::DoNotOptimize(m->data(m->index(r, c)));
}

// From a new connection, so that the memory added counts the pages it caches.
template <Storage S, typename Form, bool kByNumber>
void BM_DocumentListYear(benchmark::State& state)
{
    Program& p = Get(S, int(state.range(0)));
    double added = 0, listed = 0, read = 0, rest = 0, restCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.reopen();
        auto f = std::make_unique<Form>(p.ctx);
        f->dtpDatumig->setDate(p.ledger().shape().last);
        f->comRendez->setCurrentIndex(kByNumber ? 1 : 0);
        const double before = HeapBytes();
        state.ResumeTiming();
        f->BitBtn1Click();
        FirstScreen(f->DBGrid1);
        state.PauseTiming();
        added = HeapBytes() - before;
        // The rest of the ids, the count and the totals, read after the first screen.
        const auto restFrom = std::chrono::steady_clock::now();
        const double restCpuFrom = ThreadCpuMs();
        listed = f->qryLista->RecordCount();
        rest = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - restFrom).count();
        restCpu = ThreadCpuMs() - restCpuFrom;
        read = double(f->qryLista->RowsRead());
        f.reset();
        state.ResumeTiming();
    }
    state.counters["listed"] = listed;
    state.counters["rowsRead"] = read;
    state.counters["MB_added"] = added / (1 << 20);
    state.counters["rest_ms"] = rest;
    state.counters["rest_cpu_ms"] = restCpu;
}

template <Storage S, bool kCold>
void BM_InventoryListIndit(benchmark::State& state)
{
    Program& p = Get(S, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (kCold)
            p.coldStart();
        auto f = std::make_unique<stockforms::TfrmLekLeltar>(p.ctx);
        f->dtpDatum->setDate(p.ledger().shape().last);
        state.ResumeTiming();
        f->CalcLeltar();
        FirstScreen(f->DBGrid1);
        state.PauseTiming();
        const int shown = f->DBGrid1->model()->rowCount();
        f.reset();
        if (shown != p.ledger().shape().materials) {
            // The timer is left alone after a failure: the loop ends here.
            state.SkipWithError(("wrong row count: " + std::to_string(shown)).c_str());
            break;
        }
        state.ResumeTiming();
    }
}

template <Storage S>
void RegisterScreens(const std::string& storage, int rows)
{
    const auto reg = [&](const std::string& name, void (*fn)(benchmark::State&), const char* mode = "") {
        Register(name + "/" + storage + mode, fn, rows)->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    reg("ReceiptListYear", BM_DocumentListYear<S, stockforms::TfrmLekBevbiz, false>);
    reg("ReceiptListYearByNumber", BM_DocumentListYear<S, stockforms::TfrmLekBevbiz, true>);
    reg("IssueListYear", BM_DocumentListYear<S, stockforms::TfrmLekKibiz, false>);
    reg("InventoryListIndit", BM_InventoryListIndit<S, false>, "/warm");
    // The file's pages dropped from the system's cache: only a disk has them to read again.
    if (S == Storage::Disk)
        reg("InventoryListIndit", BM_InventoryListIndit<S, true>, "/cold");
}

// Size by size and storage by storage, so that each ledger is built once.
const bool kRegistered = [] {
    for (int rows : Sizes())
        RegisterScreens<Storage::Disk>("disk", rows);
    for (int rows : Sizes())
        RegisterScreens<Storage::Tmpfs>("tmpfs", rows);
    return true;
}();

}  // namespace
