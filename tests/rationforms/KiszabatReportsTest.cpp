// The four ration lists as page models: their frame, the silver of a short total,
// the empty list, and the blocks of the materials list.
#include "RationFormsFixture.h"

#include "db/DataSet.h"
#include "ration/Kiszabat.h"
#include "ration/forms/KiszabatReports.h"
#include "report/Render.h"
#include "shell/ReportFrame.h"

#include <limits>
#include <memory>
#include <vector>

using namespace gabrolix;
using namespace gabrolix::rationforms;

namespace {

class KiszabatReportsTest : public RationFormTest {
protected:
    // Opens a work table of store room 1 by its file name.
    std::unique_ptr<db::Table> table(const char* file)
    {
        auto t = std::make_unique<db::Table>(database(), QStringLiteral("Raktar_1\\") + QLatin1String(file));
        t->Open();
        return t;
    }
    // Adds a total row under account '201' in kg, with the given quantity and stock.
    void total(const char* nyilv, const char* name, double menny, double keszlet)
    {
        exec("INSERT INTO \"Raktar_1\\TmpKiszabat_2.db\" VALUES ('201', :n, :m, :q, :k, 'kg')",
             {{":n", nyilv}, {":m", name}, {":q", menny}, {":k", keszlet}});
    }
};

TEST_F(KiszabatReportsTest, TotalWithStockBelowItsQuantityPrintsOnSilver)
{
    total("0001", "Elég", 5, 5);
    // Stock equal to the quantity counts as enough, so the "Elég" row stays white. Only "Kevés",
    // with 4 in stock against 5, gets silver.
    total("0002", "Kevés", 5, 4);
    auto totals = table("TmpKiszabat_2.db");
    TqrpKiszabat rep;
    rep.BindDataSet(totals.get());
    shell::FillReportHeader(rep, ctx());
    // The report fills only its data fields itself. Labels such as the meals, the date, the norm
    // and the shortage text are set by the caller.
    rep.label("QRLabel5")->setText("Étkezések: 01, ");
    rep.label("QRLabel6")->setText("Kiszabat dátum: 2024. 03. 05.");
    rep.label("QRLabel14")->setText("Norma keret: 100,00 Ft");
    rep.label("QRLabel13")->setText("Nincs elég készlet a kiadáshoz!");
    const report::PageModel pages = rep.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    // Each of the six data fields QRDBText1 to QRDBText6 appears once per row, two times in all,
    // and each must show the row's fill.
    for (int i = 1; i <= 6; ++i) {
        const auto cells = pages.itemsOf(QStringLiteral("QRDBText%1").arg(i));
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0].second->fill, QColor(Qt::white)) << i;
        EXPECT_EQ(cells[1].second->fill, QColor(0xC0, 0xC0, 0xC0)) << i;
    }
    const QStringList texts = pages.texts(0);
    for (const char* t : {"Kiszabat, kiadás", "Fők. sz.", "Anyagkód", "Megnevezés", "Mennyiség", "Raktárkészlet",
                          "Mértékegység", "Összesítés:", "Sorok száma:", "Norma keret: 100,00 Ft",
                          "Nincs elég készlet a kiadáshoz!", "Étkezések: 01, ", "Kiszabat dátum: 2024. 03. 05.",
                          "Raktár 1", "Oldal:"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // QRExpr1 prints the row count, here 2.
    EXPECT_EQ(pages.findSource(0, "QRExpr1")->text, "2");

    // For looking at it by eye: GABROLIX_KEEP_PNG=<file>.
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PNG"))
        report::RenderPageImage(pages, 0, 90).save(qEnvironmentVariable("GABROLIX_KEEP_PNG"));
}

// The norm line at every width its amounts take, up to the largest sums money holds:
// printed whole (smaller where it must), and no text runs into another (the check of
// every prepared print).
TEST_F(KiszabatReportsTest, NormLineKeepsClearOfTheRowCountAtAnyAmount)
{
    total("0001", "Liszt", 5, 4);
    auto totals = table("TmpKiszabat_2.db");
    std::vector<ration::Norma> amounts;
    // whole runs 9, 99, 999 and so on up to fourteen nines, growing the amount by one digit each
    // step. The largest, 99 999 999 999 999 × 10 000 + 9 900, still fits in int64. Each Norma
    // holds the amount twice and its negation once.
    for (std::int64_t whole = 9; whole < 100'000'000'000'000; whole = whole * 10 + 9) {
        const Money m = Money::fromUnits(whole * 10'000 + 9'900);
        amounts.push_back({m, m, -m});
    }
    // min() + 1 is the most negative int64 whose negation does not overflow.
    const Money most = Money::fromUnits(std::numeric_limits<std::int64_t>::min() + 1);
    amounts.push_back({most, most, most});
    for (const ration::Norma& n : amounts) {
        const QString line = n.text();
        SCOPED_TRACE(line.toStdString());
        TqrpKiszabat rep;
        rep.BindDataSet(totals.get());
        rep.label("QRLabel14")->setText(line);
        rep.label("QRLabel13")->setText(ration::HianyText());
        const report::PageModel pages = rep.prepare();
        ASSERT_EQ(pages.pageCount(), 1);
        // The norm label must come out whole, with the same text it was given.
        EXPECT_EQ(pages.findSource(0, "QRLabel14")->text, line);
    }
}

TEST_F(KiszabatReportsTest, EmptyListStillPrintsItsFrameAndAZeroCount)
{
    auto totals = table("TmpKiszabat_2.db");
    struct Case {
        std::unique_ptr<KiszabatReport> rep;
        const char* title;
        const char* columnTitle;
        db::DataSet* ds;
    };
    // TmpKiszabat4 is the print table of the materials list, left empty here.
    auto print = table("TmpKiszabat4.db");
    // Views 1 and 2 come from a query; an empty one with their columns.
    db::Query views(database(), "SELECT EtkKod, EtkTip, Megnevezes, Mennyiseg, 0 AS Letszam, 0 AS Letsz, 0 AS Osszes, "
                                "Mertekegyseg FROM \"Raktar_1\\TmpEtlap.db\"");
    views.Open();
    // Each report is bound to the data set it prints from, with a title and a column heading that
    // must still appear when there are no rows.
    Case cases[] = {{std::make_unique<TqrpKiszabat>(), "Kiszabat, kiadás", "Raktárkészlet", totals.get()},
                    {std::make_unique<TqrpKisz01>(), "Kiszabat, étkezések", "Mennyiség/fő", &views},
                    {std::make_unique<TqrpKisz02>(), "Kiszabat, receptek", "Össz me.", &views},
                    {std::make_unique<TqrpKisz04>(), "Kiszabat, anyagok", "Anyagár", print.get()}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.title);
        c.rep->BindDataSet(c.ds);
        const report::PageModel pages = c.rep->prepare();
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(pages.title, "Gabrolix nyomtatas");
        EXPECT_TRUE(pages.texts(0).contains(QString::fromUtf8(c.title)));
        EXPECT_TRUE(pages.texts(0).contains(QString::fromUtf8(c.columnTitle)));
        EXPECT_TRUE(pages.texts(0).contains("Sorok száma:"));
        // With no rows, the count prints "0" rather than staying blank.
        EXPECT_EQ(pages.findSource(0, "QRExpr1")->text, "0");
    }
}

TEST_F(KiszabatReportsTest, MaterialsListStartsABlockForEveryMealAndDish)
{
    seed();
    ration::KiszabatContext ctx;
    ctx.kiszabatDatum = kNap;
    ctx.etkKodok = {"01", "02"};
    ctx.aktivRaktar = 1;
    ctx.munkaEv = 2024;
    ration::Kiszabat k(database(), ctx);
    k.LoadLeltar();
    k.BuildTmpEtlap();
    // View 3 builds the rows of the materials list, and Nezet3DataSet hands them to the report.
    k.ShowNezet3();
    auto print = k.Nezet3DataSet();
    TqrpKisz04 rep;
    rep.BindDataSet(print.get());
    const report::PageModel pages = rep.prepare();
    // Reggeli: Palacsinta; Ebéd: Leves, then Palacsinta: two blocks of one meal.
    const auto dishes = pages.itemsOf("QRDBText10");
    ASSERT_EQ(dishes.size(), 3u);
    EXPECT_EQ(dishes[0].second->text, "Palacsinta");
    EXPECT_EQ(dishes[1].second->text, "Leves");
    EXPECT_EQ(dishes[2].second->text, "Palacsinta");
    const auto meals = pages.itemsOf("QRDBText8");
    ASSERT_EQ(meals.size(), 3u);
    EXPECT_EQ(meals[1].second->text, "Ebéd");
    EXPECT_EQ(meals[2].second->text, "Ebéd");
    // The second block's heading shows Ebéd's headcount.
    EXPECT_EQ(pages.itemsOf("QRDBText9")[1].second->text, "Létszám: 101");
    // The print table has no date: the heading leaves it out.
    EXPECT_TRUE(pages.itemsOf("QRDBText7").empty());
    // The 10 material rows each print once, and the count agrees.
    EXPECT_EQ(pages.itemsOf("QRDBText3").size(), 10u);
    EXPECT_EQ(pages.findSource(0, "QRExpr1")->text, "10");
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PNG"))
        report::RenderPageImage(pages, 0, 90).save(qEnvironmentVariable("GABROLIX_KEEP_PNG") + "_04.png");
}

}  // namespace
