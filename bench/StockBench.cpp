// The stock ledger's postings by ledger size: their cost must follow what they
// touch, not the size of the ledger (flat: at most 1.5x from 10k to 1M rows).
// Each posting is timed whole, its COMMIT included; on disk that is the fsync
// of synchronous=FULL. Whatever a run writes is undone with the clock stopped.
//
// On disk the fsync's latency drifts by a factor of ten over minutes, so sizes
// run minutes apart do not compare: there each case posts round by round on every
// ledger size in turn (all of them kept open), and reports each size's median and
// the median of the rounds' largest-to-smallest ratios. On tmpfs sizes run apart.
//
// The back-dated issue and the deletion touch one ordinary material about five
// rows before its end; the yardstick is the same issue replayed the way other
// systems do it: the material's whole history walked again through the same
// code (a dry run, then the write).
#include "BenchDatabase.h"
#include "BenchLedger.h"

#include "stock/StockLedger.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

using namespace gabrolix;
using namespace gabrolix::bench;
using namespace gabrolix::stock;

namespace {

constexpr int kLater = 5;  // rows of the material after the back-dated item
const QString kFok = QStringLiteral("101");
const QString kMaterial = QStringLiteral("0500");

LedgerShape PostingShape(int rows)
{
    LedgerShape s;
    s.rows = rows;
    s.last = QDate(2024, 12, 30);  // "today" is the 31st: a new item has nothing after it
    return s;
}

struct Fixture {
    std::unique_ptr<BenchLedger> l;
    StockLedger ledger;
    qint64 pages = 0;  // written by the timed parts so far
};

// The ledgers of one storage, every size kept open: the interleaved rounds go
// from one to the other. Another storage's ledgers are dropped first.
Fixture& Get(Storage storage, int rows)
{
    static std::map<std::pair<Storage, int>, std::unique_ptr<Fixture>> kept;
    const auto key = std::make_pair(storage, rows);
    if (auto it = kept.find(key); it != kept.end())
        return *it->second;
    std::erase_if(kept, [&](const auto& e) { return e.first.first != storage; });
    auto l = std::make_unique<BenchLedger>(storage, PostingShape(rows));
    Context ctx;
    ctx.loginUser = QStringLiteral("bench");
    ctx.munkaEv = 2024;
    ctx.storeRoom = 1;
    StockLedger ledger(l->db(), ctx);
    auto& f = kept[key];
    f = std::make_unique<Fixture>(Fixture{std::move(l), std::move(ledger)});
    return *f;
}

QDate BackDate(const BenchLedger& l)
{
    return l.stepDate(l.steps() - 1 - kLater);
}

TetelInput Receipt(const QDate& d)
{
    return bench::BenchReceipt(QStringLiteral("90000001"), d, kFok, kMaterial);
}

TetelInput Issue(const QDate& d)
{
    TetelInput in;
    in.bizSzam = QStringLiteral("90000002");
    in.datum = d;
    in.mozgnem = QStringLiteral("03");
    in.partAzon = QStringLiteral("00001");
    in.fokSzla = kFok;
    in.nyilvSzam = kMaterial;
    in.tetelMenny = 1;
    in.afaKod = QStringLiteral("01");
    return in;
}

// Pages the connection has written to its files so far: the posting's cost on a
// disk apart from the fsync (each page goes to the journal and to the file).
qint64 PagesWritten(db::Database& db)
{
    int current = 0, high = 0;
    sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &current, &high, 0);
    return current;
}

int LaterRows(db::Database& db, const QDate& d)
{
    return db.scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE FokSzla = :f AND NyilvSzam = :n AND Datum > :d",
                     {{":f", kFok}, {":n", kMaterial}, {":d", d}})
        .toInt();
}

// The timed part of a case: started and stopped around the work, counting the pages it wrote.
class Timed {
public:
    explicit Timed(Fixture& f) : m_f(f), m_pages(PagesWritten(f.l->db())), m_start(Clock::now()) {}
    double stop()
    {
        const double s = std::chrono::duration<double>(Clock::now() - m_start).count();
        m_f.pages += PagesWritten(m_f.l->db()) - m_pages;
        return s;
    }

private:
    using Clock = std::chrono::steady_clock;
    Fixture& m_f;
    qint64 m_pages;
    Clock::time_point m_start;
};

// One posting of a case: the seconds of its timed part, what it wrote undone
// after the clock stopped; nothing when it failed.
using Case = std::optional<double> (*)(Fixture&);

std::optional<double> NewReceiptToday(Fixture& f)
{
    Timed t(f);
    const PostResult r = f.ledger.PostRaktarTetel(Receipt(QDate(2024, 12, 31)));
    const double s = t.stop();
    if (!r.posted || !f.ledger.DeleteRaktarTetel(r.raktAzon).deleted)
        return std::nullopt;
    return s;
}

std::optional<double> BackDatedIssue(Fixture& f)
{
    Timed t(f);
    const PostResult r = f.ledger.PostRaktarTetel(Issue(BackDate(*f.l)));
    const double s = t.stop();
    if (!r.posted || !f.ledger.DeleteRaktarTetel(r.raktAzon).deleted)
        return std::nullopt;
    return s;
}

// The yardstick: the row written, then the material's whole history walked
// from its first row, as a dry run and again writing, in one transaction.
std::optional<double> ReplayBackDatedIssue(Fixture& f)
{
    db::Database& db = f.l->db();
    const TetelInput in = Issue(BackDate(*f.l));
    qint64 id = 0;
    bool refused = false;
    Timed t(f);
    {
        db::Transaction tx(db);
        db.exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                "AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, KeszletErtek, Stat) "
                "VALUES (:b, :d, 'KI', :m, :f, :n, :p, '01', :q, -101010, -101010, -101010, -101010, -101010, "
                "-101010, -101010, 0)",
                {{":b", in.bizSzam}, {":d", in.datum}, {":m", in.mozgnem}, {":f", in.fokSzla},
                 {":n", in.nyilvSzam}, {":p", in.partAzon}, {":q", in.tetelMenny}});
        id = db.lastInsertRowId();
        refused = f.ledger.RecalcKeszlet(kFok, kMaterial, 0, 0, Pass::DryRun).refused
                  || f.ledger.RecalcKeszlet(kFok, kMaterial, 0, 0, Pass::Write).refused;
        tx.commit();
    }
    const double s = t.stop();
    if (!f.ledger.DeleteRaktarTetel(id).deleted || refused)
        return std::nullopt;
    return s;
}

// The material's row of the back date deleted, then put back (under a new id, at the same place).
std::optional<double> DeleteInTheMiddle(Fixture& f)
{
    db::Database& db = f.l->db();
    db::Statement st(db, "SELECT RaktAzon, BizSzam, BK, Mozgnem, PartAzon, TetelMenny, BeAr, TetelErtek, "
                         "AfaErtek, Brutto FROM \"Raktar_1\\Raktar.DB\" WHERE FokSzla = :f AND NyilvSzam = :n "
                         "AND Datum = :d ORDER BY RaktAzon DESC LIMIT 1");
    st.bind(":f", kFok).bind(":n", kMaterial).bind(":d", BackDate(*f.l));
    if (!st.step())
        return std::nullopt;
    const qint64 id = st.int64(0);
    TetelInput back = st.value(2).toString() == u"BE" ? Receipt(BackDate(*f.l)) : Issue(BackDate(*f.l));
    back.bizSzam = st.value(1).toString();
    back.mozgnem = st.value(3).toString();
    back.partAzon = st.value(4).toString();
    back.tetelMenny = st.real(5);
    back.beAr = st.real(6);
    back.tetelErtek = st.real(7);
    back.afaErtek = st.real(8);
    back.brutto = st.real(9);
    st.reset();
    Timed t(f);
    const DeleteResult d = f.ledger.DeleteRaktarTetel(id);
    const double s = t.stop();
    if (!d.deleted || !f.ledger.PostRaktarTetel(back).posted)
        return std::nullopt;
    return s;
}

std::optional<double> ProposeBizSzam(Fixture& f)
{
    Timed t(f);
    benchmark::DoNotOptimize(f.ledger.ProposeBizSzam());
    return t.stop();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <Storage S, Case C>
void BM_OneSize(benchmark::State& state)
{
    Fixture& f = Get(S, int(state.range(0)));
    const qint64 pages = f.pages;
    for (auto _ : state) {
        const std::optional<double> s = C(f);
        if (!s) {
            state.SkipWithError("not posted");
            break;
        }
        state.SetIterationTime(*s);
    }
    state.counters["pages"] = state.iterations() ? double(f.pages - pages) / double(state.iterations()) : 0;
    if (C == BackDatedIssue)
        state.counters["later"] = LaterRows(f.l->db(), BackDate(*f.l));
}

// Every size in each round, the first one taking turns, so that the disk's
// drift falls on all sizes alike.
template <Case C>
void BM_Interleaved(benchmark::State& state)
{
    const std::vector<int> sizes = Sizes();
    std::vector<Fixture*> fixtures;
    for (int rows : sizes)
        fixtures.push_back(&Get(Storage::Disk, rows));
    std::vector<std::vector<double>> times(sizes.size());
    std::vector<double> ratios;
    size_t round = 0;
    for (auto _ : state) {
        std::vector<double> t(sizes.size());
        double total = 0;
        bool failed = false;
        for (size_t k = 0; k < sizes.size() && !failed; ++k) {
            const size_t i = (k + round) % sizes.size();
            const std::optional<double> s = C(*fixtures[i]);
            failed = !s;
            t[i] = s.value_or(0);
            total += t[i];
        }
        if (failed) {
            state.SkipWithError("not posted");
            break;
        }
        ++round;
        for (size_t i = 0; i < sizes.size(); ++i)
            times[i].push_back(t[i]);
        if (t.front() > 0)
            ratios.push_back(t.back() / t.front());
        state.SetIterationTime(total);
    }
    for (size_t i = 0; i < sizes.size(); ++i)
        state.counters["us_" + std::to_string(sizes[i])] = Median(times[i]) * 1e6;
    state.counters["growth"] = Median(ratios);
}

template <Storage S>
void RegisterOneSize(const std::string& storage, int rows)
{
    const std::string s = "/" + storage;
    Register("NewReceiptToday" + s, BM_OneSize<S, NewReceiptToday>, rows)->UseManualTime()->Unit(benchmark::kMicrosecond);
    Register("BackDatedIssue" + s, BM_OneSize<S, BackDatedIssue>, rows)->UseManualTime()->Unit(benchmark::kMicrosecond);
    Register("ReplayBackDatedIssue" + s, BM_OneSize<S, ReplayBackDatedIssue>, rows)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    Register("DeleteInTheMiddle" + s, BM_OneSize<S, DeleteInTheMiddle>, rows)->UseManualTime()->Unit(benchmark::kMicrosecond);
    Register("ProposeBizSzam" + s, BM_OneSize<S, ProposeBizSzam>, rows)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

void RegisterInterleaved(const std::string& name, void (*fn)(benchmark::State&))
{
    // Five repetitions' worth of rounds by default, three postings each.
    const int reps = qEnvironmentVariableIntValue("GABROLIX_BENCH_REPS");
    benchmark::RegisterBenchmark((name + "/disk/interleaved").c_str(), fn)
        ->UseManualTime()
        ->Iterations(3 * (reps > 0 ? reps : 5))
        ->Unit(benchmark::kMicrosecond);
}

const bool kRegistered = [] {
    RegisterInterleaved("NewReceiptToday", BM_Interleaved<NewReceiptToday>);
    RegisterInterleaved("BackDatedIssue", BM_Interleaved<BackDatedIssue>);
    RegisterInterleaved("ReplayBackDatedIssue", BM_Interleaved<ReplayBackDatedIssue>);
    RegisterInterleaved("DeleteInTheMiddle", BM_Interleaved<DeleteInTheMiddle>);
    RegisterInterleaved("ProposeBizSzam", BM_Interleaved<ProposeBizSzam>);
    for (int rows : Sizes())
        RegisterOneSize<Storage::Tmpfs>("tmpfs", rows);
    return true;
}();

}  // namespace
