// The stock ledger's postings by ledger size: their cost must follow what they
// touch, not the size of the ledger (flat: at most 1.5x from 10k to 1M rows).
// Each posting is timed whole, its COMMIT included; on disk that is the fsync
// of synchronous=FULL. Whatever a run writes is undone with the clock stopped.
//
// The back-dated issue and the deletion touch one ordinary material about five
// rows before its end; the yardstick is the same issue replayed the way other
// systems do it: the material's whole history walked again through the same
// code (a dry run, then the write).
#include "BenchDatabase.h"
#include "BenchLedger.h"

#include "stock/StockLedger.h"

#include <sqlite3.h>

using namespace gabrolix;
using namespace gabrolix::bench;
using namespace gabrolix::stock;

namespace {

constexpr int kLater = 5;  // rows of the material after the back-dated item
const QString kFok = QStringLiteral("101");
const QString kMaterial = QStringLiteral("0500");

LedgerShape Shape(int rows)
{
    LedgerShape s;
    s.rows = rows;
    s.last = QDate(2024, 12, 30);  // "today" is the 31st: a new item has nothing after it
    return s;
}

struct Fixture {
    BenchLedger& l;
    StockLedger ledger;
};

Fixture& Get(Storage storage, int rows)
{
    static std::unique_ptr<Fixture> f;
    if (!f || f->l.shape().rows != rows || f->l.storage() != storage) {
        f.reset();
        BenchLedger& l = Ledger(storage, Shape(rows));
        Context ctx;
        ctx.loginUser = QStringLiteral("bench");
        ctx.munkaEv = 2024;
        ctx.storeRoom = 1;
        f = std::make_unique<Fixture>(Fixture{l, StockLedger(l.db(), ctx)});
    }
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

// Pages written by the timed part of each iteration, on average.
class PageCounter {
public:
    explicit PageCounter(db::Database& db) : m_db(db) {}
    void start() { m_at = PagesWritten(m_db); }
    void stop() { m_total += PagesWritten(m_db) - m_at; }
    void report(benchmark::State& state) const
    {
        state.counters["pages"] = state.iterations() ? double(m_total) / double(state.iterations()) : 0;
    }

private:
    db::Database& m_db;
    qint64 m_at = 0, m_total = 0;
};

int LaterRows(db::Database& db, const QDate& d)
{
    return db.scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE FokSzla = :f AND NyilvSzam = :n AND Datum > :d",
                     {{":f", kFok}, {":n", kMaterial}, {":d", d}})
        .toInt();
}

template <Storage S>
void BM_NewReceiptToday(benchmark::State& state)
{
    Fixture& f = Get(S, int(state.range(0)));
    PageCounter pages(f.l.db());
    for (auto _ : state) {
        pages.start();
        const PostResult r = f.ledger.PostRaktarTetel(Receipt(QDate(2024, 12, 31)));
        pages.stop();
        state.PauseTiming();
        if (!r.posted || !f.ledger.DeleteRaktarTetel(r.raktAzon).deleted)
            state.SkipWithError("not posted");
        state.ResumeTiming();
    }
    pages.report(state);
}

template <Storage S>
void BM_BackDatedIssue(benchmark::State& state)
{
    Fixture& f = Get(S, int(state.range(0)));
    PageCounter pages(f.l.db());
    for (auto _ : state) {
        pages.start();
        const PostResult r = f.ledger.PostRaktarTetel(Issue(BackDate(f.l)));
        pages.stop();
        state.PauseTiming();
        if (!r.posted || !f.ledger.DeleteRaktarTetel(r.raktAzon).deleted)
            state.SkipWithError("not posted");
        state.ResumeTiming();
    }
    pages.report(state);
    state.counters["later"] = LaterRows(f.l.db(), BackDate(f.l));
}

// The yardstick: the row written, then the material's whole history walked
// from its first row, as a dry run and again writing, in one transaction.
template <Storage S>
void BM_ReplayBackDatedIssue(benchmark::State& state)
{
    Fixture& f = Get(S, int(state.range(0)));
    db::Database& db = f.l.db();
    const TetelInput in = Issue(BackDate(f.l));
    PageCounter pages(db);
    for (auto _ : state) {
        qint64 id = 0;
        pages.start();
        {
            db::Transaction tx(db);
            db.exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                    "AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, KeszletErtek, Stat) "
                    "VALUES (:b, :d, 'KI', :m, :f, :n, :p, '01', :q, -101010, -101010, -101010, -101010, -101010, "
                    "-101010, -101010, 0)",
                    {{":b", in.bizSzam}, {":d", in.datum}, {":m", in.mozgnem}, {":f", in.fokSzla},
                     {":n", in.nyilvSzam}, {":p", in.partAzon}, {":q", in.tetelMenny}});
            id = db.lastInsertRowId();
            if (f.ledger.RecalcKeszlet(kFok, kMaterial, 0, 0, Pass::DryRun).refused
                || f.ledger.RecalcKeszlet(kFok, kMaterial, 0, 0, Pass::Write).refused)
                state.SkipWithError("refused");
            tx.commit();
        }
        pages.stop();
        state.PauseTiming();
        if (!f.ledger.DeleteRaktarTetel(id).deleted)
            state.SkipWithError("not deleted");
        state.ResumeTiming();
    }
    pages.report(state);
    state.counters["history"] = f.l.steps() + 1;
}

template <Storage S>
void BM_DeleteInTheMiddle(benchmark::State& state)
{
    Fixture& f = Get(S, int(state.range(0)));
    db::Database& db = f.l.db();
    PageCounter pages(db);
    for (auto _ : state) {
        state.PauseTiming();
        // The material's row of that day, put back after each deletion (under a new id, at the same place).
        db::Statement st(db, "SELECT RaktAzon, BizSzam, BK, Mozgnem, PartAzon, TetelMenny, BeAr, TetelErtek, "
                             "AfaErtek, Brutto FROM \"Raktar_1\\Raktar.DB\" WHERE FokSzla = :f AND NyilvSzam = :n "
                             "AND Datum = :d ORDER BY RaktAzon DESC LIMIT 1");
        st.bind(":f", kFok).bind(":n", kMaterial).bind(":d", BackDate(f.l));
        if (!st.step()) {
            state.SkipWithError("no row");
            break;
        }
        const qint64 id = st.int64(0);
        TetelInput back = st.value(2).toString() == u"BE" ? Receipt(BackDate(f.l)) : Issue(BackDate(f.l));
        back.bizSzam = st.value(1).toString();
        back.mozgnem = st.value(3).toString();
        back.partAzon = st.value(4).toString();
        back.tetelMenny = st.real(5);
        back.beAr = st.real(6);
        back.tetelErtek = st.real(7);
        back.afaErtek = st.real(8);
        back.brutto = st.real(9);
        st.reset();
        state.ResumeTiming();
        pages.start();
        const DeleteResult d = f.ledger.DeleteRaktarTetel(id);
        pages.stop();
        state.PauseTiming();
        if (!d.deleted || !f.ledger.PostRaktarTetel(back).posted)
            state.SkipWithError("not deleted");
        state.ResumeTiming();
    }
    pages.report(state);
}

template <Storage S>
void BM_ProposeBizSzam(benchmark::State& state)
{
    Fixture& f = Get(S, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.ledger.ProposeBizSzam());
}

template <Storage S>
void RegisterAll(const char* storage, int rows)
{
    const std::string s = std::string("/") + storage;
    Register("NewReceiptToday" + s, BM_NewReceiptToday<S>, rows)->Unit(benchmark::kMicrosecond);
    Register("BackDatedIssue" + s, BM_BackDatedIssue<S>, rows)->Unit(benchmark::kMicrosecond);
    Register("ReplayBackDatedIssue" + s, BM_ReplayBackDatedIssue<S>, rows)->Unit(benchmark::kMicrosecond);
    Register("DeleteInTheMiddle" + s, BM_DeleteInTheMiddle<S>, rows)->Unit(benchmark::kMicrosecond);
    Register("ProposeBizSzam" + s, BM_ProposeBizSzam<S>, rows)->Unit(benchmark::kMicrosecond);
}

const bool kRegistered = [] {
    for (int rows : Sizes())
        RegisterAll<Storage::Disk>("disk", rows);
    for (int rows : Sizes())
        RegisterAll<Storage::Tmpfs>("tmpfs", rows);
    return true;
}();

}  // namespace
