// The stock ledger's postings by ledger size (rows over 1 000 materials): their
// cost must follow what they touch, not the size of the ledger. The naive
// posting (one pass over every row for the checks, two walks, every later row
// written) is the yardstick.
//
// One material ("0000") always has 100 rows, one per day, whatever the size,
// so the back-dated issue and the deletion in its middle each have 50 later rows.
// The ledgers live in /dev/shm when there is one (GABROLIX_BENCH_DIR overrides):
// a commit's wait on the disk is the same at every size and only adds noise.
#include "BenchDatabase.h"
#include "db/Database.h"
#include "stock/StockLedger.h"
#include "stock/Walk.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::stock;

namespace {

constexpr int kMaterials = 1000;
constexpr int kBusyRows = 100;
const QString kFok = QStringLiteral("101");
const QString kBusy = QStringLiteral("0000");   // the material with 100 rows
const QString kOther = QStringLiteral("0500");  // an ordinary one
const QDate kToday(2024, 6, 1);
const QDate kBusyStart(2024, 1, 1);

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

struct Ledger {
    QTemporaryDir dir{BenchDir() + QStringLiteral("/gabrolix-stockbench-XXXXXX")};
    std::unique_ptr<db::Database> db;
    std::unique_ptr<StockLedger> ledger;
    qint64 middleRow = 0;  // an issue of the busy material with 50 rows after it
};

// Receipts of 10 and issues of 4, alternating, with their running figures.
std::vector<WalkRow> MaterialRows(int count, int material, bool busy)
{
    std::vector<WalkRow> rows(count);
    for (int i = 0; i < count; ++i) {
        WalkRow& r = rows[i];
        const QDate d = busy ? kBusyStart.addDays(i) : QDate(2021, 1, 1).addDays(qint64(i) * 1200 / count);
        r.key = {d, i % 2 ? QStringLiteral("KI") : QStringLiteral("BE"), i % 2 ? QStringLiteral("03") : QStringLiteral("01"), 0};
        r.tetelMenny = i % 2 ? 4 : 10;
        r.tetelErtek = i % 2 ? kPlaceholder : 10 * (100 + (material + i) % 37);
        r.beAr = i % 2 ? kPlaceholder : r.tetelErtek / 10;
        r.afaKod = QStringLiteral("01");
    }
    Walk(rows, 0, 0, 2, false, [](const QString&) { return std::optional<double>(27); });
    return rows;
}

void Fill(Ledger& ledger, int total)
{
    Ledger* l = &ledger;
    l->db = bench::CreateBenchDatabase(l->dir.path());
    db::Database& db = *l->db;
    db::Transaction tx(db);
    db::Statement ins(db, "INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                          "\"User\", AfaKod, TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, "
                          "KeszletErtek, Stat, Sorszam) VALUES (?, ?, ?, ?, ?, ?, ?, 'bench', '01', ?, ?, ?, ?, ?, ?, ?, "
                          "?, 0, '2023/00001')");
    db::Statement mat(db, "INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, AfaCsoport, Kerekites, "
                          "NyilvAr, KeszletMennyiseg, KeszletErtek) VALUES (?, ?, ?, '01', 2, ?, ?, ?)");
    int written = 0;
    for (int m = 0; m < kMaterials; ++m) {
        const bool busy = m == 0;
        const int others = total - kBusyRows;
        const int count = busy ? kBusyRows : others / (kMaterials - 1) + (m - 1 < others % (kMaterials - 1) ? 1 : 0);
        const std::vector<WalkRow> rows = MaterialRows(count, m, busy);
        for (int i = 0; i < count; ++i) {
            const WalkRow& r = rows[i];
            ins.bind(1, QString::number(written / 20 + 1).rightJustified(8, u'0'));
            ins.bind(2, r.key.datum).bind(3, r.key.bk).bind(4, r.key.mozgnem);
            ins.bind(5, kFok).bind(6, Nyilv(m)).bind(7, r.isReceipt() ? QStringLiteral("00002") : QStringLiteral("00001"));
            ins.bind(8, r.tetelMenny).bind(9, r.tetelErtek).bind(10, r.afaErtek).bind(11, r.brutto);
            ins.bind(12, r.beAr).bind(13, r.kiAr).bind(14, r.keszletMenny).bind(15, r.keszletErtek);
            ins.exec();
            ins.reset();
            ++written;
            if (busy && i == kBusyRows / 2 - 1)
                l->middleRow = db.lastInsertRowId();
        }
        const WalkRow& last = rows.back();
        mat.bind(1, kFok).bind(2, Nyilv(m)).bind(3, QStringLiteral("Anyag %1").arg(m));
        mat.bind(4, last.kiAr).bind(5, last.keszletMenny).bind(6, last.keszletErtek);
        mat.exec();
        mat.reset();
    }
    tx.commit();
    Context ctx;
    ctx.loginUser = QStringLiteral("bench");
    ctx.munkaEv = 2024;
    l->ledger = std::make_unique<StockLedger>(*l->db, ctx);
}

Ledger& Build(int total)
{
    return bench::OneAtATime<Ledger>(total, Fill);
}

TetelInput Receipt(const QString& nyilv, const QDate& d)
{
    return bench::BenchReceipt(QStringLiteral("90000001"), d, kFok, nyilv);
}

TetelInput BackDatedIssue()
{
    TetelInput in;
    in.bizSzam = QStringLiteral("90000002");
    in.datum = kBusyStart.addDays(kBusyRows / 2 - 1);  // after that day's row: 50 rows follow
    in.mozgnem = QStringLiteral("03");
    in.partAzon = QStringLiteral("00001");
    in.fokSzla = kFok;
    in.nyilvSzam = kBusy;
    in.tetelMenny = 1;
    in.afaKod = QStringLiteral("01");
    return in;
}

// (a) a new receipt dated today
void BM_NewReceiptToday(benchmark::State& state)
{
    Ledger& l = Build(int(state.range(0)));
    for (auto _ : state) {
        const PostResult r = l.ledger->PostRaktarTetel(Receipt(kOther, kToday));
        state.PauseTiming();
        if (!r.posted || !l.ledger->DeleteRaktarTetel(r.raktAzon).deleted)
            state.SkipWithError("not posted");
        state.ResumeTiming();
    }
}

// (b) a back-dated issue with 50 later rows of its material
void BM_BackDatedIssue(benchmark::State& state)
{
    Ledger& l = Build(int(state.range(0)));
    for (auto _ : state) {
        const PostResult r = l.ledger->PostRaktarTetel(BackDatedIssue());
        state.PauseTiming();
        if (!r.posted || !l.ledger->DeleteRaktarTetel(r.raktAzon).deleted)
            state.SkipWithError("not posted");
        state.ResumeTiming();
    }
}

// (c) a deletion in the middle of a material (50 later rows)
void BM_DeleteInTheMiddle(benchmark::State& state)
{
    Ledger& l = Build(int(state.range(0)));
    db::Database& db = *l.db;
    for (auto _ : state) {
        state.PauseTiming();
        // What is deleted is put back, under a new id but at the same place.
        db::Statement st(db, "SELECT BizSzam, Datum, TetelMenny, BeAr, TetelErtek, AfaErtek, Brutto, Mozgnem, PartAzon "
                             "FROM \"Raktar.DB\" "
                             "WHERE RaktAzon = :id");
        st.bind(":id", l.middleRow);
        if (!st.step()) {
            state.SkipWithError("no middle row");
            break;
        }
        TetelInput back = Receipt(kBusy, st.value(1).toDate());
        back.bizSzam = st.value(0).toString();
        back.mozgnem = st.value(7).toString();
        back.partAzon = st.value(8).toString();
        back.tetelMenny = st.real(2);
        back.beAr = st.real(3);
        back.tetelErtek = st.real(4);
        back.afaErtek = st.real(5);
        back.brutto = st.real(6);
        st.reset();
        state.ResumeTiming();
        const DeleteResult d = l.ledger->DeleteRaktarTetel(l.middleRow);
        state.PauseTiming();
        const PostResult r = l.ledger->PostRaktarTetel(back);
        if (!d.deleted || !r.posted)
            state.SkipWithError("not deleted");
        l.middleRow = r.raktAzon;
        state.ResumeTiming();
    }
}

// (d) the back-dated issue done naively: every row read for the checks, a dry run
// and a write pass over the material's later rows, every later row written.
qint64 NaivePost(db::Database& db, const TetelInput& in)
{
    db::Transaction tx(db);
    bool duplicate = false, partner = false;
    QDate opening(1900, 1, 1);
    {
        db::Statement all(db, "SELECT BizSzam, Datum, FokSzla, NyilvSzam, BK, Mozgnem, PartAzon FROM \"Raktar.DB\" "
                              "NOT INDEXED");
        while (all.step()) {
            const bool sameDoc = all.value(0).toString() == in.bizSzam && all.value(1).toDate() == in.datum;
            const bool sameMat = all.value(2).toString() == in.fokSzla && all.value(3).toString() == in.nyilvSzam;
            duplicate = duplicate || (sameDoc && sameMat);
            partner = partner || (sameDoc && all.value(4).toString() == "KI" && all.value(6).toString() != in.partAzon);
            if (sameMat && all.value(5).toString() == "00")
                opening = std::max(opening, all.value(1).toDate());
        }
    }
    if (duplicate || partner || in.datum < opening)
        return 0;
    db.exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, AfaKod, TetelMenny, "
            "TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, KeszletErtek, Stat) VALUES (:b, :d, 'KI', :m, :f, "
            ":n, :p, '01', :q, -101010, -101010, -101010, -101010, -101010, -101010, -101010, 0)",
            {{":b", in.bizSzam}, {":d", in.datum}, {":m", in.mozgnem}, {":f", in.fokSzla}, {":n", in.nyilvSzam},
             {":p", in.partAzon}, {":q", in.tetelMenny}});
    const qint64 id = db.lastInsertRowId();
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<WalkRow> rows;
        double q0 = 0, v0 = 0;
        db::Statement st(db, "SELECT RaktAzon, Datum, BK, Mozgnem, TetelMenny, TetelErtek, KeszletMenny, KeszletErtek "
                             "FROM \"Raktar.DB\" WHERE FokSzla = :f AND NyilvSzam = :n "
                             "ORDER BY Datum, BK, Mozgnem, RaktAzon");
        st.bind(":f", in.fokSzla).bind(":n", in.nyilvSzam);
        bool started = false;
        while (st.step()) {
            if (st.int64(0) == id)
                started = true;
            if (!started) {
                q0 = st.real(6);
                v0 = st.real(7);
                continue;
            }
            WalkRow r;
            r.key = {st.value(1).toDate(), st.value(2).toString(), st.value(3).toString(), st.int64(0)};
            r.tetelMenny = st.real(4);
            r.tetelErtek = st.real(5);
            rows.push_back(r);
        }
        st.reset();
        const WalkOutcome out = Walk(rows, q0, v0, 2, false, [](const QString&) { return std::optional<double>(27); });
        if (out.refused)
            return 0;
        if (pass == 1) {
            db::Statement up(db, "UPDATE \"Raktar.DB\" SET TetelErtek = :te, AfaErtek = :ae, Brutto = :br, BeAr = :ba, "
                                 "KiAr = :ka, KeszletMenny = :km, KeszletErtek = :ke WHERE RaktAzon = :id");
            for (const WalkRow& r : rows) {
                up.bind(":te", r.tetelErtek).bind(":ae", r.afaErtek).bind(":br", r.brutto).bind(":ba", r.beAr);
                up.bind(":ka", r.kiAr).bind(":km", r.keszletMenny).bind(":ke", r.keszletErtek).bind(":id", r.key.raktAzon);
                up.exec();
                up.reset();
            }
            db.exec("UPDATE \"Anyag.DB\" SET NyilvAr = :p, KeszletMennyiseg = :q, KeszletErtek = :v "
                    "WHERE FokonyviSzam = :f AND NyilvSzam = :n",
                    {{":p", out.p}, {":q", out.q}, {":v", out.v}, {":f", in.fokSzla}, {":n", in.nyilvSzam}});
        }
    }
    tx.commit();
    return id;
}

void BM_NaiveBackDatedIssue(benchmark::State& state)
{
    Ledger& l = Build(int(state.range(0)));
    for (auto _ : state) {
        const qint64 id = NaivePost(*l.db, BackDatedIssue());
        state.PauseTiming();
        if (id == 0 || !l.ledger->DeleteRaktarTetel(id).deleted)
            state.SkipWithError("not posted");
        state.ResumeTiming();
    }
}

void BM_ProposeBizSzam(benchmark::State& state)
{
    Ledger& l = Build(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(l.ledger->ProposeBizSzam());
}

// Registered size by size, so that each ledger is built once.
const bool kRegistered = [] {
    const std::pair<const char*, void (*)(benchmark::State&)> benches[] = {
        {"BM_NewReceiptToday", BM_NewReceiptToday},   {"BM_BackDatedIssue", BM_BackDatedIssue},
        {"BM_DeleteInTheMiddle", BM_DeleteInTheMiddle}, {"BM_NaiveBackDatedIssue", BM_NaiveBackDatedIssue},
        {"BM_ProposeBizSzam", BM_ProposeBizSzam}};
    for (int size : {10000, 100000, 1000000})
        for (const auto& [name, fn] : benches)
            benchmark::RegisterBenchmark(name, fn)->Arg(size)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
