// A list report of 2 000 rows over a store-room table: to the page model, and on to PDF.
#include "report/Render.h"
#include "report/Report.h"

#include "db/DataSet.h"
#include "db/Database.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::report;

namespace {

// Fills one store room's material table with 2 000 rows and times a grouped list report over it,
// first to the page model alone and then on to a PDF file. Data builds the database on first use
// and both benchmarks share it until the program exits. ListReport places a page header with
// column titles, a group per ledger number with a count and value sum in its footer, a detail line
// per row, an overall summary and a page footer. main selects Qt's offscreen platform before
// creating the GUI application, so no display is needed.
constexpr int kRows = 2000;

struct Fixture {
    Fixture()
    {
        db = std::make_unique<db::Database>(dir.path(), db::Database::Mode::Create);
        db->createRootTables();
        db->createStoreRoom(1);
        db->setDefaultStoreRoom(1);
        db::Transaction tx(*db);
        // Ledger numbers are 100 + i / 100, so 20 groups of 100 rows each; e.g. i = 250 gives
        // ledger "102", code "0050", stock 187.5 and value 3 125.
        for (int i = 0; i < kRows; ++i)
            db->exec(QStringLiteral("INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, "
                                    "KeszletMennyiseg, KeszletErtek) VALUES (:f, :n, :m, 'kg', :k, :e)"),
                     {{":f", QString::number(100 + i / 100)}, {":n", QString::number(i % 100).rightJustified(4, u'0')},
                      {":m", QStringLiteral("Őszibarack-befőtt üvegben %1").arg(i)}, {":k", i * 0.75},
                      {":e", i * 12.5}});
        tx.commit();
        // The table is opened only after the commit, so it sees all 2 000 rows.
        table = std::make_unique<db::Table>(*db, QStringLiteral("Anyag"));
        table->Open();
    }
    // Declared before db and table, so the directory path is valid in the constructor body and the
    // directory outlives both on destruction.
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Table> table;
};

Fixture& Data()
{
    // A function-local static: built on the first benchmark that runs, then reused.
    static Fixture f;
    return f;
}

// The shape of the program's lists: frame, column titles, a group per ledger number, sums.
class ListReport : public Report {
public:
    explicit ListReport(db::DataSet* ds)
    {
        setDataSet(ds);
        auto* head = addPageHeader("QRBand1", 25);
        head->addLabel("QRLabel1", "Anyagok listája", {45, 1, 0, 0})->setFont({.size = 16, .bold = true});
        head->addLabel("qrlTulajdonos", "Tulajdonos: [ Napsugár Óvoda ] - 1234 Kisváros, Fő utca 1.", {45, 10, 0, 0});
        head->addLabel("QRLabel2", "Oldal:", {160, 1, 15, 5});
        head->addSysData("QRSysData1", SysData::Kind::PageNumber, {176, 1, 14, 5});
        head->addSysData("QRSysData2", SysData::Kind::DateTime, {140, 7, 50, 5})->setAlignment(Qt::AlignRight);
        auto* cols = head->addChild("ChildBand1", 7);
        cols->addLabel("", "Fők. sz.", {0, 1, 15, 5});
        cols->addLabel("", "Anyagkód", {16, 1, 15, 5});
        cols->addLabel("", "Megnevezés", {32, 1, 80, 5});
        cols->addLabel("", "Készlet", {115, 1, 30, 5})->setAlignment(Qt::AlignRight);
        cols->addLabel("", "Érték", {150, 1, 40, 5})->setAlignment(Qt::AlignRight);
        cols->addHLine("", {0, 6.5, 190, 0});
        auto* group = addGroup("QRGroup1", "FokonyviSzam", 6);
        group->addDataText("QRDBText9", "FokonyviSzam", {0, 1, 40, 5})->setPrefix("Főkönyvi szám: ");
        auto* detail = addDetail("QRBand2", 5);
        detail->addDataText("QRDBText1", "FokonyviSzam", {0, 0.5, 15, 4});
        detail->addDataText("QRDBText2", "NyilvSzam", {16, 0.5, 15, 4});
        detail->addDataText("QRDBText3", "Megnevezes", {32, 0.5, 80, 4});
        detail->addDataText("QRDBText4", "KeszletMennyiseg", {115, 0.5, 30, 4}, "###,##0.000")->setAlignment(Qt::AlignRight);
        detail->addDataText("QRDBText5", "KeszletErtek", {150, 0.5, 40, 4}, "###,###,##0.00")->setAlignment(Qt::AlignRight);
        auto* foot = group->addFooter("QRGroupFooter1", 6);
        foot->addCount("QRExpr3", {32, 1, 20, 5});
        foot->addSum("QRExpr4", "KeszletErtek", {130, 1, 60, 5}, "###,###,##0.00 Ft")->setAlignment(Qt::AlignRight);
        auto* sum = addSummary("QRBand3", 10);
        sum->addLabel("", "Sorok száma:", {0, 2, 30, 5});
        sum->addCount("QRExpr1", {30, 2, 20, 5});
        sum->addSum("QRExpr2", "KeszletErtek", {130, 2, 60, 5}, "###,###,##0.00 Ft")->setAlignment(Qt::AlignRight);
        addPageFooter("QRBand9", 6)->addSysData("QRSysData3", SysData::Kind::PageCount, {170, 1, 20, 5});
    }
};

void BM_ListToPageModel(benchmark::State& state)
{
    ListReport rep(Data().table.get());
    int pages = 0;
    for (auto _ : state) {
        PageModel m = rep.prepare();
        // Only the last iteration's page count reaches the counter.
        pages = m.pageCount();
        benchmark::DoNotOptimize(m);
    }
    state.counters["pages"] = pages;
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ListToPageModel)->Unit(benchmark::kMillisecond);

void BM_ListToPdf(benchmark::State& state)
{
    ListReport rep(Data().table.get());
    QTemporaryDir dir;
    const QString file = dir.filePath("lista.pdf");
    // Each iteration prepares the pages again and overwrites the same file, so the PDF timing
    // includes preparation.
    for (auto _ : state)
        WritePdf(rep.prepare(), file);
}
BENCHMARK(BM_ListToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The platform must be set before the QGuiApplication exists, or Qt would look for a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
