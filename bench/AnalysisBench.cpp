// The analyses over a year of data: 365 days of 10 meals with issued headcounts,
// a ledger of 100k or 1M rows written in date order (four in five written by the
// ration issues) and an archived ration line for every ration row. The monthly
// usage (one month and all twelve), the norm balance by movement type and from the
// ration lines, and the per-meal material list, each over the year where it takes
// a range; the actual material usage per material and per movement type over the
// year, beside their floor: the same ledger rows read raw from the best index for
// them; the nutrients by material and by food group over a year of rations. The
// database is a file on disk (GABROLIX_BENCH_DIR overrides the place).
#include "BenchDatabase.h"
#include "analysis/AnyagFelh.h"
#include "analysis/AnyagHo.h"
#include "analysis/Beallas.h"
#include "analysis/Letszam.h"
#include "analysis/Tap.h"
#include "db/DataSet.h"
#include "db/FoodGroups.h"
#include "db/PrivateTable.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

using namespace gabrolix;
using namespace gabrolix::analysis;

namespace {

// Materials 0000 to 0999; BM_AnyagFelhReszlYear checks for exactly this many result rows.
constexpr int kMaterials = 1000;
constexpr int kMeals = 10;
const QDate kStart(2024, 1, 1);
// 2024 is a leap year, so kYear holds 366 days; kAll spans movement types 00 to 08.
const Period kYear{QDate(2024, 1, 1), QDate(2024, 12, 31)};
const MozgnemRange kAll{QStringLiteral("00"), QStringLiteral("08")};

// GABROLIX_BENCH_DIR, else the system's temporary folder.
QString BenchDir()
{
    const QByteArray env = qgetenv("GABROLIX_BENCH_DIR");
    return env.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(env);
}

// Code(7, 2) is "07"; wider numbers stay whole.
QString Code(int n, int width)
{
    return QString::number(n).rightJustified(width, u'0');
}

// "01" to "10".
QStringList Meals()
{
    QStringList codes;
    for (int m = 1; m <= kMeals; ++m)
        codes << Code(m, 2);
    return codes;
}

// One ledger size's folder and database; db is declared after dir, so it closes before the folder
// is removed.
struct Year {
    QTemporaryDir dir{BenchDir() + QStringLiteral("/gabrolix-analysisbench-XXXXXX")};
    std::unique_ptr<db::Database> db;
};

// Cached by size for the whole run, so the 100k and 1M databases both stay on disk. Everything
// goes in one transaction: materials, meals with norm 100 × e, a headcount per day and meal, the
// ledger, and a ration line per issue.
db::Database& Build(int ledgerRows)
{
    static std::map<int, std::unique_ptr<Year>> cache;
    if (auto it = cache.find(ledgerRows); it != cache.end())
        return *it->second->db;
    auto& y = cache[ledgerRows];
    y = std::make_unique<Year>();
    y->db = bench::CreateBenchDatabase(y->dir.path());
    db::Database& db = *y->db;
    db::Transaction tx(db);
    db::Statement mat(db, "INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg) "
                          "VALUES ('101', ?, ?, 'kg')");
    for (int m = 0; m < kMaterials; ++m) {
        mat.bind(1, Code(m, 4)).bind(2, QStringLiteral("Anyag %1").arg(m));
        mat.exec();
        mat.reset();
    }
    db::Statement meal(db, "INSERT INTO \"Etkezesek.DB\" (EtkTip, Megnevezes, Norma) VALUES (?, ?, ?)");
    for (int e = 1; e <= kMeals; ++e) {
        meal.bind(1, Code(e, 2)).bind(2, QStringLiteral("Étkezés %1").arg(e)).bind(3, 100.0 * e);
        meal.exec();
        meal.reset();
    }
    db::Statement head(db, "INSERT INTO \"Letszam.DB\" (Datum, Etkezesek, Letszam, Kiadva, Mozgnem) "
                           "VALUES (?, ?, ?, 1, '07')");
    for (QDate d = kYear.tol; d <= kYear.ig; d = d.addDays(1))
        for (int e = 1; e <= kMeals; ++e) {
            // Meal 3 on the 15th: 50 + 21 + 15 = 86.
            head.bind(1, d).bind(2, Code(e, 2)).bind(3, 50 + e * 7 + d.day());
            head.exec();
            head.reset();
        }
    db::Statement led(db, "INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                          "TetelMenny, TetelErtek, KeszletMenny, KeszletErtek, Stat, Sorszam) "
                          "VALUES (?, ?, ?, ?, '101', ?, ?, ?, ?, 0, 0, ?, '2024/00001')");
    db::Statement line(db, "INSERT INTO \"Kiszabat.db\" (FokSzam, NyilvSzam, Mennyiseg, Datum, EtkKod, EtkTip, "
                           "Norma_etk, Anyagar, BizSzam) VALUES ('101', ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < ledgerRows; ++i) {
        // Row i lands on day i × 366 / rows, so 100 000 rows give about 273 per day over all 366
        // days; i = 50 000 falls on day 183, 2024-07-02.
        const QDate d = kStart.addDays(qint64(i) * 366 / ledgerRows);
        // Four in five are issues (KI, 07, partner 00001, Stat set); every fifth is a receipt (BE,
        // 01, partner 00002).
        const bool ration = i % 5 != 0;
        const int m = i % kMaterials;
        const double q = 1 + i % 7;
        // i = 1234: m = 234, q = 1 + 2 = 3, v = 3 × (100 + 12) = 336.
        const double v = q * (100 + m % 37);
        // The day of the year is the document number, so a day's rows share one document and its
        // ration lines name it.
        const QString biz = Code(d.dayOfYear(), 8);
        led.bind(1, biz).bind(2, d).bind(3, ration ? QStringLiteral("KI") : QStringLiteral("BE"));
        led.bind(4, ration ? QStringLiteral("07") : QStringLiteral("01")).bind(5, Code(m, 4));
        led.bind(6, ration ? QStringLiteral("00001") : QStringLiteral("00002")).bind(7, q).bind(8, v);
        led.bind(9, ration);
        led.exec();
        led.reset();
        // Only issues get a ration line, for meal 1 + i % 10, with Norma_etk 100 × e × 60.
        if (ration) {
            const int e = 1 + i % kMeals;
            line.bind(1, Code(m, 4)).bind(2, q).bind(3, d).bind(4, Code(e, 2));
            line.bind(5, QStringLiteral("Étkezés %1").arg(e)).bind(6, 100.0 * e * 60).bind(7, v).bind(8, biz);
            line.exec();
            line.reset();
        }
    }
    tx.commit();
    return db;
}

// Reports the ledger size the case ran on.
void Rows(benchmark::State& state)
{
    state.counters["ledger"] = double(state.range(0));
}

void BM_AnyagHoMonth(benchmark::State& state)
{
    db::Database& db = Build(int(state.range(0)));
    // The private table is made once and refilled on each pass.
    db::PrivateTable tmp(db, QStringLiteral("TmpAnyagHo.DB"));
    for (auto _ : state)
        RunLekAnyagHo(db, {1, 2024, 7, kAll}, tmp);
    Rows(state);
}

void BM_AnyagHoTwelveMonths(benchmark::State& state)
{
    db::Database& db = Build(int(state.range(0)));
    db::PrivateTable tmp(db, QStringLiteral("TmpAnyagHo.DB"));
    for (auto _ : state)
        for (int month = 1; month <= 12; ++month)
            RunLekAnyagHo(db, {1, 2024, month, kAll}, tmp);
    Rows(state);
}

void BM_BeallasMozgnemYear(benchmark::State& state)
{
    db::Database& db = Build(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBeallas(db, 1, kYear, kAll));
    Rows(state);
}

void BM_BeallasEtkezesYear(benchmark::State& state)
{
    db::Database& db = Build(int(state.range(0)));
    const QStringList meals = Meals();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunNapiErt(db, 1, kYear, meals));
    Rows(state);
}

void BM_AnyaglistaPerMealYear(benchmark::State& state)
{
    db::Database& db = Build(int(state.range(0)));
    const QStringList meals = Meals();
    // The Query is made once; each pass times only OpenQuery on the SQL AnyaglistaSql builds for
    // the year and all ten meals.
    db::Query q(db);
    for (auto _ : state)
        OpenQuery(q, AnyaglistaSql(1, kYear, meals, true));
    Rows(state);
}

void BM_LetszamYear(benchmark::State& state)
{
    db::Database& db = Build(int(state.range(0)));
    db::PrivateTable tmp(db, QStringLiteral("TmpLetszam.db"));
    const QStringList meals = Meals();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunLekLetszam(db, {1, kYear, meals, false}, tmp));
    Rows(state);
}

AnyagFelhParams UsageOfTheYear()
{
    AnyagFelhParams p;
    p.storeRoom = 1;
    p.period = kYear;
    p.fokszam = QStringLiteral("101");
    p.anyagtol = QStringLiteral("0000");
    p.anyagig = QStringLiteral("9999");
    p.mozgnem = kAll;
    p.partnertol = QStringLiteral("00000");
    p.partnerig = QStringLiteral("99999");
    return p;
}

void BM_AnyagFelhReszlYear(benchmark::State& state)
{
    db::Database& db = Build(int(state.range(0)));
    db::PrivateTable tmp(db, QStringLiteral("TmpAnyagFelhReszl.db"));
    const AnyagFelhParams p = UsageOfTheYear();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunAnyagFelhReszl(db, p, tmp));
    // Each material gets rows, since m = i % 1000 and every size holds at least 100 000 rows, so
    // the table must hold 1000 rows.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tmp.sql())).toInt() != kMaterials)
        state.SkipWithError("wrong row count");
    Rows(state);
}

void BM_AnyagFelhYear(benchmark::State& state)
{
    db::Database& db = Build(int(state.range(0)));
    db::PrivateTable tmp(db, QStringLiteral("TmpAnyagFelh.db"));
    const AnyagFelhParams p = UsageOfTheYear();
    QTemporaryDir debugDir;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunAnyagFelh(db, p, tmp, debugDir.path()));
    // The ledger holds two movement types, 01 and 07, hence two rows.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tmp.sql())).toInt() != 2)
        state.SkipWithError("wrong row count");
    Rows(state);
}

// The floor of both: every ledger row they sum read once, raw, from the index that
// carries their columns, summed in the loop.
void BM_AnyagFelhFloorYear(benchmark::State& state)
{
    db::Database& db = Build(int(state.range(0)));
    db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE 0"));  // the store room attached
    // Names store room 1's table as r1.Raktar and forces the index, so the planner can't pick
    // another one.
    const char* sql = "SELECT Mozgnem, BK, PartAzon, TetelMenny, TetelErtek FROM r1.Raktar INDEXED BY Raktar_OrderFelh "
                      "WHERE FokSzla = '101' AND NyilvSzam BETWEEN '0000' AND '9999' "
                      "AND Datum BETWEEN '2024-01-01' AND '2024-12-31'";
    long rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db.handle()));
            break;
        }
        // TetelMenny and TetelErtek are columns 3 and 4 of the select; the sums go to
        // DoNotOptimize so the reads are kept.
        double sum[2] = {};
        // Reset each pass, so the check below sees one pass's count.
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            sum[0] += sqlite3_column_double(st, 3);
            sum[1] += sqlite3_column_double(st, 4);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    // Every ledger row is account 101, materials 0000 to 0999 and a 2024 date, so one pass must
    // read them all.
    if (rows != state.range(0))
        state.SkipWithError("wrong row count");
    Rows(state);
}

// ---------------------------------------------------------------- nutrients

// A year of issued rations: 365 days × 10 meals × 30 lines of 1000 materials with
// their nutrients in 20 food groups, and an age group with norms for every group.
struct RationYear {
    // db is declared after dir, so it closes before the folder goes.
    QTemporaryDir dir{BenchDir() + QStringLiteral("/gabrolix-tapbench-XXXXXX")};
    std::unique_ptr<db::Database> db;
};
constexpr int kLinesPerMeal = 30;

// A single static set, built on first use and shared by both nutrient cases, which take no size
// argument.
db::Database& BuildRations()
{
    static RationYear y;
    if (y.db)
        return *y.db;
    y.db = bench::CreateBenchDatabase(y.dir.path());
    db::Database& db = *y.db;
    db::Transaction tx(db);
    // Every shipped food group becomes an Anyagcsoport row; the one TapRendelet row, 'Bench', gets
    // E<code> = 10 + g and M<code> = 100 + g, so the third group has 12 and 102.
    const std::vector<db::ShippedRow>& shipped = db::ShippedFoodGroups();
    const int groups = int(shipped.size());
    QStringList norms{QStringLiteral("Megnevezes")}, marks{QStringLiteral("'Bench'")};
    for (int g = 0; g < groups; ++g) {
        const QString kod = QString::fromLatin1(shipped[size_t(g)].key);
        db.exec(QStringLiteral("INSERT INTO \"Anyagcsoport.DB\" (Kod, Megnevezes) VALUES (:k, :n)"),
                {{QStringLiteral(":k"), kod}, {QStringLiteral(":n"), QString::fromUtf8(shipped[size_t(g)].name)}});
        norms << u'E' + kod << u'M' + kod;
        marks << QString::number(10 + g) << QString::number(100 + g);
    }
    db.exec(QStringLiteral("INSERT INTO \"TapRendelet.DB\" (%1) VALUES (%2)").arg(norms.join(u','), marks.join(u',')));
    // Energy 1000 + m, all other nutrients 1 + m % 9 through ?5, both H flags m % 3 == 0, group m
    // % groups.
    db::Statement mat(db, "INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, Csoport, "
                          "Energia, Feherje, AllatiFeh, Zsir, ZsirTe, Transz, Szenhidrat, Cukor, Hamu, Rost, "
                          "Koleszterin, So, Kalcium, Hso, Hcukor) "
                          "VALUES ('101', ?1, ?2, 'kg', ?3, ?4, ?5, ?5, ?5, ?5, ?5, ?5, ?5, ?5, ?5, ?5, ?5, ?5, ?6, ?6)");
    for (int m = 0; m < kMaterials; ++m) {
        mat.bind(1, Code(m, 4)).bind(2, QStringLiteral("Anyag %1").arg(m));
        mat.bind(3, QString::fromLatin1(shipped[size_t(m % groups)].key)).bind(4, 1000.0 + m).bind(5, 1 + m % 9);
        mat.bind(6, m % 3 == 0);
        mat.exec();
        mat.reset();
    }
    db::Statement head(db, "INSERT INTO \"Letszam.DB\" (Datum, Etkezesek, Letszam, Kiadva, Mozgnem) "
                           "VALUES (?, ?, ?, 1, '07')");
    db::Statement line(db, "INSERT INTO \"Kiszabat.db\" (FokSzam, NyilvSzam, Mennyiseg, Datum, EtkKod, EtkTip, "
                           "Norma_etk, Anyagar) VALUES ('101', ?, ?, ?, ?, ?, 6000, ?)");
    int n = 0;
    // 365 days from Jan 1, so the year's Dec 31 gets no rations.
    for (QDate d = kYear.tol; d < kYear.tol.addDays(365); d = d.addDays(1))
        for (int e = 1; e <= kMeals; ++e) {
            head.bind(1, d).bind(2, Code(e, 2)).bind(3, 50 + e * 7 + d.day());
            head.exec();
            head.reset();
            // n counts every line, 109 500 in all; material (n × 7) % 1000, q from 0.1 to 1.7,
            // price q × 450: n = 20 gives material 0140, q 0.4, 180.
            for (int l = 0; l < kLinesPerMeal; ++l, ++n) {
                const double q = 0.1 * (1 + n % 17);
                line.bind(1, Code((n * 7) % kMaterials, 4)).bind(2, q).bind(3, d).bind(4, Code(e, 2));
                line.bind(5, QStringLiteral("Étkezés %1").arg(e)).bind(6, q * 450);
                line.exec();
                line.reset();
            }
        }
    tx.commit();
    return db;
}

TapParams YearOfRations()
{
    TapParams p;
    p.storeRoom = 1;
    p.period = kYear;
    p.mozgnem = kAll;
    p.etkKodok = Meals();
    // 120 people over 365 days; the Tap cases below pass the same two figures again as strings.
    p.letszam = 120;
    p.napok = 365;
    return p;
}

void BM_TapReszlYear(benchmark::State& state)
{
    db::Database& db = BuildRations();
    db::PrivateTable tmp(db, QStringLiteral("TmpTapReszl.db"));
    const TapParams p = YearOfRations();
    for (auto _ : state)
        RunTapReszl(db, p, QStringLiteral("365"), QStringLiteral("120"), tmp);
    state.counters["lines"] = double(365 * kMeals * kLinesPerMeal);
}

void BM_TapCsopYear(benchmark::State& state)
{
    db::Database& db = BuildRations();
    db::PrivateTable csop(db, QStringLiteral("TmpTapCsop.db")), csop2(db, QStringLiteral("TmpTapCsop2.DB"));
    TapCsopParams p;
    // Fills the TapParams part of p; korcsoport "Bench" names the TapRendelet row written above.
    static_cast<TapParams&>(p) = YearOfRations();
    p.korcsoport = QStringLiteral("Bench");
    for (auto _ : state)
        RunTapCsop(db, p, csop, csop2);
    state.counters["lines"] = double(365 * kMeals * kLinesPerMeal);
}

}  // namespace

// Each runs once on 100 000 and once on 1 000 000 ledger rows.
#define YEAR_BENCH(fn) BENCHMARK(fn)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
YEAR_BENCH(BM_AnyagHoMonth);
YEAR_BENCH(BM_AnyagHoTwelveMonths);
YEAR_BENCH(BM_BeallasMozgnemYear);
YEAR_BENCH(BM_BeallasEtkezesYear);
YEAR_BENCH(BM_AnyaglistaPerMealYear);
YEAR_BENCH(BM_LetszamYear);
YEAR_BENCH(BM_AnyagFelhReszlYear);
YEAR_BENCH(BM_AnyagFelhYear);
YEAR_BENCH(BM_AnyagFelhFloorYear);
// The nutrient cases run once, on the one ration set.
BENCHMARK(BM_TapReszlYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapCsopYear)->Unit(benchmark::kMillisecond);
