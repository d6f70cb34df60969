#include "widgets/ReportPreview.h"
#include "report/Columns.h"
#include "report/Render.h"
#include "report/Report.h"
#include "report/ReportFile.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "widgets/Modal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QAbstractButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <map>

using namespace gabrolix;
using namespace gabrolix::report;
using namespace gabrolix::widgets;

namespace {

// The materials of the fixture: three ledger numbers of 25, 20 and 15 rows.
struct Material {
    QString fok, nyilv, name;
    double menny, ertek;
};

std::vector<Material> Materials()
{
    std::vector<Material> out;
    const int sizes[] = {25, 20, 15};
    int n = 0;
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < sizes[g]; ++i, ++n)
            out.push_back({QString::number(101 + g), QStringLiteral("%1").arg(n + 1, 4, 10, QChar(u'0')),
                           QStringLiteral("Őszibarack-űrtartalom %1").arg(n + 1), (n + 1) * 1.5, (n + 1) * 100.25 + 0.1});
    return out;
}

// A list report as every list of the program is built: frame, column titles, a group
// per ledger number with its sums, the summary with the signature band, a page footer.
class ListReport : public Report {
public:
    ListReport() : Report(QStringLiteral("qrpTeszt"))
    {
        setMarginsMm(10);
        setHeadingLabel("QRLabel1");
        auto* head = addPageHeader("QRBand1", 30);
        head->addImage("QRImage1", {0, 0, 40, 20});
        head->addLabel("QRLabel1", "Anyagok listája", {45, 1, 0, 0})->setFont({.size = 16, .bold = true});
        head->addLabel("qrlTulajdonos", "", {45, 10, 0, 0});
        head->addLabel("qrlFelhasznalo", "", {45, 15, 0, 0});
        head->addLabel("qrlRaktar", "", {45, 20, 0, 0});
        auto* pageCaption = head->addLabel("QRLabel2", "Oldal:", {150, 1, 27, 5});
        pageCaption->setBold(true);
        pageCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
        head->addSysData("QRSysData1", SysData::Kind::PageNumber, {178, 1, 12, 5})->setBold(true);
        auto* when = head->addSysData("QRSysData2", SysData::Kind::DateTime, {140, 7, 50, 5});
        when->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* cols = head->addChild("ChildBand1", 8);
        cols->addLabel("QRLabel4", "Nysz.", {0, 1, 15, 5});
        cols->addLabel("QRLabel5", "Megnevezés", {20, 1, 80, 5});
        cols->addLabel("QRLabel6", "Készlet", {105, 1, 30, 5})->setAlignment(Qt::AlignRight);
        cols->addLabel("QRLabel7", "Érték", {140, 1, 50, 5})->setAlignment(Qt::AlignRight);
        cols->addHLine("QRShape1", {0, 7, 190, 0});

        group = addGroup("QRGroup1", "FokonyviSzam", 8);
        group->addCounter("QRExpr3", {0, 1, 10, 5})->setSuffix(".");
        group->addDataText("QRDBText13", "FokonyviSzam", {12, 1, 60, 5})->setPrefix("Főkönyvi szám: ");

        auto* detail = addDetail("QRBand2", 7);
        detail->addDataText("QRDBText1", "NyilvSzam", {0, 1, 15, 5});
        detail->addDataText("QRDBText2", "Megnevezes", {20, 1, 80, 5});
        detail->addDataText("QRDBText3", "KeszletMennyiseg", {105, 1, 30, 5}, "###,##0.000")
            ->setAlignment(Qt::AlignRight);
        detail->addDataText("QRDBText4", "KeszletErtek", {140, 1, 50, 5}, "###,###,##0.00")
            ->setAlignment(Qt::AlignRight);

        auto* foot = group->addFooter("QRGroupFooter1", 8);
        foot->setFrame(Qt::BottomEdge);
        foot->addDataText("QRDBText14", "FokonyviSzam", {0, 1, 20, 5});
        foot->addLabel("", "Tételek:", {25, 1, 20, 5});
        foot->addCount("QRExpr4", {45, 1, 15, 5});
        foot->addSum("QRExpr5", "KeszletErtek", {120, 1, 70, 5}, "###,###,##0.00 Ft")->setAlignment(Qt::AlignRight);

        auto* sum = addSummary("QRBand3", 10);
        sum->setFrame(Qt::TopEdge | Qt::BottomEdge);
        sum->addLabel("", "Összesítés:", {0, 2, 30, 5})->setBold(true);
        sum->addLabel("", "Sorok száma:", {40, 2, 30, 5});
        sum->addCount("QRExpr1", {70, 2, 20, 5});
        sum->addSum("QRExpr2", "KeszletErtek", {120, 2, 70, 5}, "###,###,##0.00 Ft")->setAlignment(Qt::AlignRight);

        footer = sum->addChild("ChildBand2", 25);
        footer->setFrame(Qt::TopEdge);
        const char* names[4][2] = {{"qrl11", "qrl12"}, {"qrl21", "qrl22"}, {"qrl31", "qrl32"}, {"qrl41", "qrl42"}};
        for (int c = 0; c < 4; ++c) {
            const double x = c * 47.5;
            footer->addLabel("", "........................................", {x, 8, 47.5, 5})
                ->setAlignment(Qt::AlignHCenter);
            for (int l = 0; l < 2; ++l)
                footer->addLabel(names[c][l], "", {x, 13.0 + 5 * l, 47.5, 5})->setAlignment(Qt::AlignHCenter);
        }

        auto* pf = addPageFooter("QRBand9", 8);
        pf->addSysData("QRSysData3", SysData::Kind::PageNumber, {150, 1, 15, 5})->setAlignment(Qt::AlignRight);
        pf->addSysData("QRSysData4", SysData::Kind::PageCount, {165, 1, 25, 5})->setPrefix(" / ");
        setPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)));
    }
    GroupBand* group;
    Band* footer;
};

// (source, text) of every text item from the given components, over all pages in order.
std::vector<std::pair<QString, QString>> Flow(const PageModel& m, const QStringList& sources)
{
    std::vector<std::pair<QString, QString>> out;
    for (const Page& p : m.pages)
        for (const PageItem& it : p.items)
            if (it.kind == PageItem::Kind::Text && sources.contains(it.source))
                out.emplace_back(it.source, it.text);
    return out;
}

int PagesWith(const PageModel& m, const QString& source, std::vector<int>* which = nullptr)
{
    int n = 0;
    for (int p = 0; p < m.pageCount(); ++p)
        if (m.findSource(p, source)) {
            ++n;
            if (which)
                which->push_back(p);
        }
    return n;
}

QString Money2(double v)
{
    return hu::FormatFloat(u"###,###,##0.00 Ft", v);
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = std::make_unique<db::Database>(dir.path(), db::Database::Mode::Create);
        database->createRootTables();
        database->createStoreRoom(1);
        database->setDefaultStoreRoom(1);
        db::Transaction tx(*database);
        for (const Material& m : Materials())
            database->exec(QStringLiteral("INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, "
                                          "KeszletMennyiseg, KeszletErtek) VALUES (:f, :n, :m, :k, :e)"),
                           {{":f", m.fok}, {":n", m.nyilv}, {":m", m.name}, {":k", m.menny}, {":e", m.ertek}});
        tx.commit();
        table = std::make_unique<db::Table>(*database, QStringLiteral("Anyag"));
        table->Open();
    }

    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Table> table;
};

TEST_F(ReportTest, PagesCarryHeaderNumbersAndRowsInOrderInTheirColumns)
{
    ListReport rep;
    rep.setDataSet(table.get());
    rep.label("qrlTulajdonos")->setText("Tulajdonos: [ Napsugár Óvoda ] - 1234 Kisváros, Fő utca 1.");
    const PageModel m = rep.prepare();
    ASSERT_GE(m.pageCount(), 3);
    EXPECT_EQ(m.title, "Gabrolix nyomtatas");
    EXPECT_EQ(m.heading, "Anyagok listája");

    for (int p = 0; p < m.pageCount(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(m.findText(p, "Oldal:"));
        ASSERT_TRUE(m.findSource(p, "QRSysData1"));
        EXPECT_EQ(m.findSource(p, "QRSysData1")->text, QString::number(p + 1));
        EXPECT_EQ(m.findSource(p, "QRSysData2")->text, "2024. 03. 05. 14:30:00");
        EXPECT_EQ(m.findSource(p, "qrlTulajdonos")->text, "Tulajdonos: [ Napsugár Óvoda ] - 1234 Kisváros, Fő utca 1.");
        EXPECT_TRUE(m.findText(p, "Megnevezés"));  // the column titles repeat
        EXPECT_EQ(m.findSource(p, "QRSysData4")->text, " / " + QString::number(m.pageCount()));
        // The column titles stand under the page header, rows under the column titles.
        const int titles = m.findText(p, "Megnevezés")->rect.y();
        EXPECT_GT(titles, m.findText(p, "Oldal:")->rect.y());
        int lastY = titles;
        for (const PageItem& it : m.pages[size_t(p)].items)
            if (it.source == "QRDBText2") {
                EXPECT_GT(it.rect.y(), lastY);
                lastY = it.rect.y();
                EXPECT_EQ(it.rect.x(), 100 + 200);  // left margin + the column's place
                EXPECT_LE(it.rect.y() + it.rect.height(), m.pageHeight - 100 - 80);  // above the page footer
            }
    }
    // Every row once, in the table's order; numbers through the masks, right-aligned in their column.
    const auto names = Flow(m, {"QRDBText2"});
    const auto all = Materials();
    ASSERT_EQ(names.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(names[i].second, all[i].name);
    const auto* value = m.itemsOf("QRDBText4").at(40).second;
    EXPECT_EQ(value->text, hu::FormatFloat(u"###,###,##0.00", all[40].ertek));
    EXPECT_EQ(value->text, QString::fromUtf8("4\u00A0110,35"));
    EXPECT_EQ(value->rect.x() + value->rect.width(), 100 + 1900);
    EXPECT_TRUE(value->align & Qt::AlignRight);
    // The report leaves the dataset where it was.
    EXPECT_FALSE(table->Eof());
    EXPECT_EQ(table->RecNo(), 0);
}

// The preview is named by the list's heading as it stands when printed, else by the
// print-job title; a print with neither says only what it is.
TEST_F(ReportTest, PreviewIsNamedByTheHeading)
{
    using gabrolix::widgets::PreviewWindow;
    ListReport rep;
    rep.label("QRLabel1")->setText("Egységek listája");
    EXPECT_EQ(PreviewWindow(rep.prepare()).windowTitle(), QString::fromUtf8("Nyomtatási kép - Egységek listája"));
    rep.label("QRLabel1")->setText("  ");
    EXPECT_EQ(PreviewWindow(rep.prepare()).windowTitle(), QString::fromUtf8("Nyomtatási kép - Gabrolix nyomtatas"));
    rep.setTitle(QString());
    EXPECT_EQ(PreviewWindow(rep.prepare()).windowTitle(), QString::fromUtf8("Nyomtatási kép"));
}

TEST_F(ReportTest, GroupsPrintHeaderRowsAndFooterWithTheirOwnCountsAndSums)
{
    ListReport rep;
    rep.setDataSet(table.get());
    const PageModel m = rep.prepare();

    std::vector<std::pair<QString, QString>> expected;
    std::map<QString, std::pair<int, double>> groups;
    const auto all = Materials();
    int docNo = 0;
    double total = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const Material& r = all[i];
        if (i == 0 || all[i - 1].fok != r.fok) {
            expected.emplace_back("QRExpr3", QString::number(++docNo) + ".");
            expected.emplace_back("QRDBText13", "Főkönyvi szám: " + r.fok);
        }
        expected.emplace_back("QRDBText1", r.nyilv);
        groups[r.fok].first++;
        groups[r.fok].second += r.ertek;
        total += r.ertek;
        if (i + 1 == all.size() || all[i + 1].fok != r.fok) {
            expected.emplace_back("QRDBText14", r.fok);  // the footer shows its own group's row
            expected.emplace_back("QRExpr4", QString::number(groups[r.fok].first));
            expected.emplace_back("QRExpr5", Money2(groups[r.fok].second));
        }
    }
    expected.emplace_back("QRExpr1", "60");
    expected.emplace_back("QRExpr2", Money2(total));
    EXPECT_EQ(Flow(m, {"QRExpr3", "QRDBText13", "QRDBText1", "QRDBText14", "QRExpr4", "QRExpr5", "QRExpr1", "QRExpr2"}),
              expected);

    // Printed again from the same report object: the counters start afresh.
    EXPECT_EQ(Flow(rep.prepare(), {"QRExpr3", "QRExpr4"}), Flow(m, {"QRExpr3", "QRExpr4"}));
}

// A group reprinted on every page it continues on: its header heads each such
// page with the group's first row, its counter counts the group once.
TEST_F(ReportTest, GroupHeaderRepeatsOnEveryPageItContinuesOn)
{
    ListReport rep;
    rep.setDataSet(table.get());
    rep.group->setReprintOnNewPage(true);
    rep.group->addDataText("QRDBText15", "NyilvSzam", {80, 1, 20, 5});
    const PageModel m = rep.prepare();
    ASSERT_GE(m.pageCount(), 2);
    const auto all = Materials();
    for (int p = 1; p < m.pageCount(); ++p) {
        SCOPED_TRACE(p);
        // The first row of the page and the group it belongs to.
        const PageItem* row = m.findSource(p, "QRDBText1");
        if (!row)
            continue;
        auto it = std::find_if(all.begin(), all.end(), [&](const Material& x) { return x.nyilv == row->text; });
        ASSERT_NE(it, all.end());
        const PageItem* head = m.findSource(p, "QRDBText13");
        ASSERT_TRUE(head);
        EXPECT_EQ(head->text, "Főkönyvi szám: " + it->fok);
        EXPECT_LT(head->rect.y(), row->rect.y());
        const auto first = std::find_if(all.begin(), all.end(), [&](const Material& x) { return x.fok == it->fok; });
        EXPECT_EQ(m.findSource(p, "QRDBText15")->text, first->nyilv);
    }
    // Three groups, numbered 1. to 3. however often their headers print.
    QStringList numbers;
    for (const auto& [source, text] : Flow(m, {"QRExpr3"}))
        if (!numbers.contains(text))
            numbers << text;
    EXPECT_EQ(numbers, QStringList({"1.", "2.", "3."}));
    EXPECT_GT(Flow(m, {"QRExpr3"}).size(), 3u);
    // Without the option a continued group has no header on the next page.
    rep.group->setReprintOnNewPage(false);
    EXPECT_EQ(Flow(rep.prepare(), {"QRExpr3"}).size(), 3u);
}

TEST_F(ReportTest, NestedGroupsRestartWithTheOuterGroup)
{
    // Outer group by ledger number, inner by the first digit of the material number's last two digits.
    Report rep;
    rep.setDataSet(table.get());
    auto* outer = rep.addGroup("G1", "FokonyviSzam", 5);
    outer->addDataText("G1Key", "FokonyviSzam", {0, 0, 20, 4});
    auto* inner = rep.addGroup("G2", "", 5);
    inner->setKey([](const Row& r) { return r.value("NyilvSzam").toString().mid(2, 1); });
    inner->addExpr("G2Key", [](const Row& r) { return r.value("NyilvSzam").toString().mid(2, 1); }, {0, 0, 20, 4});
    rep.addDetail("D", 4)->addDataText("Row", "NyilvSzam", {0, 0, 20, 4});
    inner->addFooter("G2F", 5)->addCount("G2Count", {0, 0, 20, 4});
    outer->addFooter("G1F", 5)->addCount("G1Count", {0, 0, 20, 4});
    const PageModel m = rep.prepare();

    std::vector<std::pair<QString, QString>> expected;
    const auto all = Materials();
    int innerCount = 0, outerCount = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const QString key = all[i].nyilv.mid(2, 1);
        const bool newOuter = i == 0 || all[i - 1].fok != all[i].fok;
        if (newOuter)
            expected.emplace_back("G1Key", all[i].fok);
        if (newOuter || all[i - 1].nyilv.mid(2, 1) != key)
            expected.emplace_back("G2Key", key);
        ++innerCount;
        ++outerCount;
        const bool endOuter = i + 1 == all.size() || all[i + 1].fok != all[i].fok;
        if (endOuter || all[i + 1].nyilv.mid(2, 1) != key) {
            expected.emplace_back("G2Count", QString::number(innerCount));
            innerCount = 0;
        }
        if (endOuter) {
            expected.emplace_back("G1Count", QString::number(outerCount));
            outerCount = 0;
        }
    }
    EXPECT_EQ(Flow(m, {"G1Key", "G2Key", "G2Count", "G1Count"}), expected);
}

TEST_F(ReportTest, PageOptionsDecideWhereHeaderFooterAndSummaryPrint)
{
    struct Case {
        bool firstPageHeader, lastPageFooter;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstPageHeader << c.lastPageFooter);
        ListReport rep;
        rep.setDataSet(table.get());
        rep.setFirstPageHeader(c.firstPageHeader);
        rep.setLastPageFooter(c.lastPageFooter);
        const PageModel m = rep.prepare();
        const int n = m.pageCount();
        ASSERT_GE(n, 3);
        std::vector<int> pages;
        PagesWith(m, "QRSysData1", &pages);
        EXPECT_EQ(pages.front(), c.firstPageHeader ? 0 : 1);
        EXPECT_EQ(int(pages.size()), c.firstPageHeader ? n : n - 1);
        pages.clear();
        PagesWith(m, "QRSysData3", &pages);
        EXPECT_EQ(pages.back(), c.lastPageFooter ? n - 1 : n - 2);
        EXPECT_EQ(int(pages.size()), c.lastPageFooter ? n : n - 1);
        // The column titles, a child of the page header, print with it; the summary and its
        // signature band on the last page.
        EXPECT_EQ(PagesWith(m, "QRLabel5"), c.firstPageHeader ? n : n - 1);
        pages.clear();
        PagesWith(m, "QRExpr1", &pages);
        EXPECT_EQ(pages, std::vector<int>{n - 1});
        EXPECT_EQ(m.findText(n - 1, "........................................") != nullptr, true);
        EXPECT_EQ(PagesWith(m, "ChildBand2"), 1);  // its rule
        // Without the page header on page 1 the rows start higher there.
        const int firstRow = m.findSource(0, "QRDBText1")->rect.y();
        EXPECT_EQ(firstRow < 400, !c.firstPageHeader);
    }
}

// As the signature footer's handler does: ask once per report object, then leave the band as decided.
TEST_F(ReportTest, ChildBandDecidedByItsHookStaysSoOnEveryLaterPrint)
{
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        ListReport rep;
        rep.setDataSet(table.get());
        int asked = 0;
        rep.footer->setBeforePrint([&asked, answer](Band& band, PrintContext& ctx) {
            ++asked;
            if (!answer) {
                band.setEnabled(false);
            } else {
                ctx.report.label("qrl11")->setText("Beosztott");
                ctx.report.label("qrl12")->setText("készítette");
            }
            band.setBeforePrint({});  // removes itself while it runs
        });
        for (int run = 0; run < 2; ++run) {
            const PageModel m = rep.prepare();
            const int last = m.pageCount() - 1;
            EXPECT_EQ(m.findText(last, "Beosztott") != nullptr, answer);
            EXPECT_EQ(m.findText(last, "........................................") != nullptr, answer);
            EXPECT_TRUE(m.findSource(last, "QRExpr1"));  // the summary itself prints either way
        }
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(ReportTest, RowHookShadesRowsAndTheColourStaysUntilChanged)
{
    ListReport rep;
    rep.setDataSet(table.get());
    Band* detail = rep.detail();
    // Rows 1..9 of each group white, from 10 on silver; the last row keeps what the one before had.
    detail->setBeforePrint([](Band& band, PrintContext& ctx) {
        const int n = ctx.dataSet->FieldByName("NyilvSzam").AsString().toInt();
        if (n == 60)
            return;
        const QColor c = n % 10 == 0 || n % 10 >= 7 ? QColor(0xC0C0C0) : QColor(Qt::white);
        band.setBackground(c);
        ctx.report.dataText("QRDBText2")->setBackground(c);
        ctx.report.dataText("QRDBText2")->setBold(c != Qt::white);
    });
    const PageModel m = rep.prepare();
    int shaded = 0;
    for (const auto& [page, item] : m.itemsOf("QRDBText2")) {
        const int n = item->text.section(u' ', -1).toInt();
        const bool silver = n == 60 ? true : (n % 10 == 0 || n % 10 >= 7);  // 59 was silver
        EXPECT_EQ(item->fill, silver ? QColor(0xC0C0C0) : QColor(Qt::white)) << n;
        EXPECT_EQ(item->font.bold, silver) << n;
        shaded += silver;
    }
    EXPECT_EQ(shaded, 24);
    // The band's background is a filled rectangle across the page under each row.
    int bands = 0;
    for (const auto& [page, item] : m.itemsOf("QRBand2"))
        if (item->kind == PageItem::Kind::Rect && item->fill == QColor(0xC0C0C0)) {
            EXPECT_EQ(item->rect.width(), 1900);
            EXPECT_EQ(item->penStyle, 0);
            ++bands;
        }
    EXPECT_EQ(bands, 24);
}

TEST_F(ReportTest, GrowingMemoBandsMoveWholeToTheNextPage)
{
    Report rep;
    rep.setDataSet(table.get());
    rep.setMarginsMm(10);
    rep.addPageHeader("H", 20)->addSysData("Page", SysData::Kind::PageNumber, {0, 0, 20, 5});
    auto* detail = rep.addDetail("D", 6);
    auto* memo = detail->addMemo("M", {20, 0, 100, 5});
    memo->setAutoStretch(true);
    detail->addVLine("Rule", {0, 0, 0, 6})->setStretchToBand(true);
    rep.addPageFooter("F", 10)->addLabel("Foot", "láb", {0, 2, 20, 5});
    // Row i gets 1 + i % 13 lines.
    detail->setBeforePrint([memo](Band&, PrintContext& ctx) {
        const int pos = ctx.row.position();
        QStringList lines;
        for (int k = 0; k <= pos % 13; ++k)
            lines << QStringLiteral("r%1 sor %2").arg(pos).arg(k);
        memo->setLines(lines);
    });
    const PageModel m = rep.prepare();
    ASSERT_GE(m.pageCount(), 4);

    const int bottom = m.pageHeight - 100 - 100;  // the page footer's top
    std::map<int, std::pair<int, int>> pageOfRow;  // row -> (page, lines)
    int lastPage = 0, lastY = 0;
    for (const auto& [page, item] : m.itemsOf("M")) {
        const int row = item->text.mid(1, item->text.indexOf(u' ') - 1).toInt();
        auto [it, fresh] = pageOfRow.try_emplace(row, page, 0);
        EXPECT_EQ(it->second.first, page) << "row " << row << " split across pages";
        ++it->second.second;
        EXPECT_LE(item->rect.y() + item->rect.height(), bottom);
        if (page == lastPage) {
            EXPECT_GT(item->rect.y(), lastY);
        }
        lastPage = page;
        lastY = item->rect.y();
    }
    ASSERT_EQ(pageOfRow.size(), 60u);
    for (const auto& [row, where] : pageOfRow)
        EXPECT_EQ(where.second, 1 + row % 13);
    // The rules grow with their bands: one per row, as tall as the row's memo.
    EXPECT_EQ(m.itemsOf("Rule").size(), 60u);
    EXPECT_GT(m.itemsOf("Rule")[12].second->rect.height(), 12 * 40);

    // A memo that does not fit in its area is cut at its last whole line.
    Report clipped;
    auto* fixed = clipped.addDetail("D", 30)->addMemo("M", {0, 0, 100, 12});
    fixed->setText("egy\nkettő\nhárom\nnégy\nöt\nhat");
    EXPECT_EQ(clipped.prepare().texts(0), (QStringList{"egy", "kettő"}));
    // With a fit it prints smaller instead, down to its least size, and cuts only there.
    fixed->setFit(4);
    const PageModel fitted = clipped.prepare();
    EXPECT_EQ(fitted.texts(0), (QStringList{"egy", "kettő", "három", "négy", "öt", "hat"}));
    EXPECT_LT(fitted.itemsOf("M").front().second->font.size, fixed->font().size);
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QString::number(i);
    fixed->setLines(many);
    const QStringList cut = clipped.prepare().texts(0);
    EXPECT_GT(cut.size(), 2);
    EXPECT_EQ(cut, many.mid(0, cut.size()));
    fixed->setFit(0);
    // Word wrap breaks long lines to the memo's width.
    fixed->setText(QString("szó ").repeated(60).trimmed());
    const QStringList wrapped = clipped.prepare().texts(0);
    EXPECT_EQ(wrapped.size(), 2);
    EXPECT_TRUE(wrapped[0].startsWith("szó szó"));
}

TEST_F(ReportTest, BandTallerThanAPageContinuesOnTheNextPagesWithEveryLineOnce)
{
    Report rep;
    rep.addPageHeader("H", 20)->addLabel("Head", "fejléc", {0, 0, 30, 5});
    auto* memo = rep.addDetail("D", 5)->addMemo("M", {0, 0, 150, 5});
    memo->setAutoStretch(true);
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("sor %1").arg(i);
    memo->setLines(lines);
    rep.addSummary("S", 10)->addLabel("End", "vége", {0, 0, 30, 5});
    const PageModel m = rep.prepare();
    ASSERT_GE(m.pageCount(), 5);
    QStringList printed;
    for (const auto& [page, item] : m.itemsOf("M")) {
        printed << item->text;
        EXPECT_LE(item->rect.y() + item->rect.height(), m.pageHeight - 100);
        EXPECT_GE(item->rect.y(), 100 + 200);  // under each page's header
    }
    EXPECT_EQ(printed, lines);
    EXPECT_EQ(PagesWith(m, "Head"), m.pageCount());
    EXPECT_TRUE(m.findText(m.pageCount() - 1, "vége"));
}

TEST_F(ReportTest, ReportWithoutRowsPrintsItsFrameAndSummary)
{
    // No dataset at all: a one-time print such as the protocol.
    Report protocol;
    protocol.setMarginsMm(20, 25, 20, 25);
    auto* band = protocol.addDetail("QRBand1", 276);
    band->addLabel("QRLabel1", "Jegyzőkönyv", {65, 15, 0, 0})->setFont({.size = 20, .bold = true});
    band->addMemo("qrmSzoveg", {2, 44, 165, 161})->setText("Első sor\nMásodik sor");
    band->addLabel("qrlDatum", "Város, dátum", {8, 216, 0, 0});
    PageModel m = protocol.prepare();
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_EQ(m.texts(0), (QStringList{"Jegyzőkönyv", "Első sor", "Második sor", "Város, dátum"}));
    EXPECT_EQ(m.findText(0, "Jegyzőkönyv")->rect.topLeft(), QPoint(200 + 650, 250 + 150));

    // A dataset without rows: headers, column titles and a summary of 0; no group band.
    db::Query empty(*database, QStringLiteral("SELECT * FROM \"Anyag.DB\" WHERE FokonyviSzam = :f"));
    empty.SetParam("f", "999");
    ListReport rep;
    rep.setDataSet(&empty);
    m = rep.prepare();
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_TRUE(m.findText(0, "Anyagok listája"));
    EXPECT_TRUE(m.findText(0, "Megnevezés"));
    EXPECT_EQ(m.findSource(0, "QRExpr1")->text, "0");
    EXPECT_EQ(m.findSource(0, "QRExpr2")->text, Money2(0));
    EXPECT_FALSE(m.findSource(0, "QRExpr3"));
    EXPECT_FALSE(m.findSource(0, "QRDBText1"));
    rep.setPrintIfEmpty(false);
    EXPECT_EQ(rep.prepare().pageCount(), 0);
}

TEST_F(ReportTest, ComponentsAreFoundByNameInAnyCaseAndMistakesAreReported)
{
    ListReport rep;
    EXPECT_EQ(rep.find("QRLABEL1"), rep.label("QRLabel1"));
    EXPECT_EQ(rep.element<Image>("qrimage1"), rep.image("QRImage1"));
    EXPECT_EQ(rep.band("childband2"), rep.footer);
    EXPECT_EQ(rep.find("nincs"), nullptr);
    EXPECT_THROW(rep.label("nincs"), ReportError);
    EXPECT_THROW(rep.memo("QRLabel1"), ReportError);  // a label is no memo
    EXPECT_THROW(rep.band("nincs"), ReportError);
    EXPECT_THROW(rep.detail()->addLabel("qrlabel1", "x", {}), ReportError);
    EXPECT_THROW(rep.addDetail("QRBand2b", 5), ReportError);  // one detail band

    // A field the dataset does not have stops the print with a readable message.
    rep.setDataSet(table.get());
    rep.dataText("QRDBText2")->setField("Nincsilyen");
    try {
        rep.prepare();
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("QRDBText2"));
    }
    // An unbound data text prints nothing; a picture that cannot be read is an error.
    rep.dataText("QRDBText2")->setField("");
    EXPECT_TRUE(rep.prepare().itemsOf("QRDBText2").empty());
    EXPECT_THROW(rep.image("QRImage1")->loadFromFile(dir.filePath("nincs.bmp")), ReportError);
}

TEST(ValueText, FormatsValuesByTypeAndMask)
{
    Report rep;
    Band* b = rep.addDetail("D", 5);
    auto* t = b->addDataText("T", "", {});
    struct Case {
        QVariant value;
        const char* mask;
        const char* prefix;
        QString expected;
    } cases[] = {
        {QVariant(), "", "Nettó: ", ""},
        {1234.5, "", "", "1234,5"},
        {1234.5, "###,###,##0.00", "", QString::fromUtf8("1\u00A0234,50")},
        {qint64(7), "", "", "7"},
        {qint64(7), "0.0", "", "7,0"},
        {27.0, "##0.# %", "", "27 %"},
        {QDate(2024, 3, 5), "", "", "2024. 03. 05."},
        {QDate(2024, 3, 5), "yyyy.MM.dd", "", "2024.03.05"},
        {QString("szöveg"), "", "Név: ", "Név: szöveg"},
        {true, "", "", "True"},
    };
    for (const Case& c : cases) {
        t->setMask(c.mask);
        t->setPrefix(c.prefix);
        EXPECT_EQ(t->format(c.value), c.expected) << c.value.toString().toStdString() << " " << c.mask;
    }
}

class ReportFileTest : public ReportTest {
protected:
    PageModel fixture()
    {
        ListReport rep;
        rep.setDataSet(table.get());
        QImage logo(64, 32, QImage::Format_ARGB32);
        logo.fill(QColor(20, 120, 200, 180));
        rep.image("QRImage1")->setImage(logo);
        return rep.prepare();
    }
};

TEST_F(ReportFileTest, SavedPagesLoadBackTheSame)
{
    const PageModel m = fixture();
    ASSERT_EQ(m.images.size(), 1u);
    EXPECT_EQ(m.itemsOf("QRImage1").size(), size_t(m.pageCount()));  // one picture shared by all pages
    const QString path = dir.filePath("lista.QRP");
    SaveReportFile(m, path);
    const PageModel back = LoadReportFile(path);
    EXPECT_EQ(back.pageCount(), m.pageCount());
    EXPECT_TRUE(back == m);
    EXPECT_EQ(back.texts(1), m.texts(1));
}

TEST_F(ReportFileTest, DamagedOrForeignFilesAreRefused)
{
    const QByteArray good = EncodeReportFile(fixture());
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x40);
    QByteArray newer = good;
    newer[11] = 9;  // version 9
    QByteArray random(4096, 0);
    QRandomGenerator gen(42);
    for (char& c : random)
        c = char(gen.bounded(256));
    QByteArray grown = good + "x";
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"magic only", good.left(8)},
        {"header only", good.left(52)},
        {"half", good.left(good.size() / 2)},
        {"one byte short", good.left(good.size() - 1)},
        {"one byte more", grown},
        {"wrong magic", QByteArray("PK\x03\x04") + good.mid(4)},
        {"random bytes", random},
        {"random after the magic", good.left(8) + random},
        {"a flipped byte", flipped},
        {"newer version", newer},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const QString path = dir.filePath("rossz.QRP");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        try {
            LoadReportFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains("rossz.QRP"));
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("nyomtatás")));
        }
    }
    EXPECT_THROW(LoadReportFile(dir.filePath("nincs.QRP")), ReportError);
    EXPECT_THROW(SaveReportFile(fixture(), dir.filePath("nincs/mappa/x.QRP")), ReportError);
}

// A file is wrapped as the program writes it: header and a checksum that holds,
// so that only the reader's own checks stand between the payload and the preview.
QByteArray WithValidChecksum(const QByteArray& payload)
{
    QByteArray file = EncodeReportFile(PageModel());
    file.truncate(52);
    const quint64 n = quint64(payload.size());
    for (int i = 0; i < 8; ++i)
        file[12 + i] = char((n >> (8 * (7 - i))) & 0xff);
    file.replace(20, 32, QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
    return file + payload;
}

QByteArray FuzzFixture(const char* name)
{
    QFile f(QStringLiteral(GABROLIX_FUZZ_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// What a saved file may describe is bounded: the paper at most A0, every item on
// its page, the pictures of a sane size. Past that the file is refused as damaged,
// however good its checksum; up to it, it loads.
TEST_F(ReportFileTest, GeometryAndSizesAreBounded)
{
    auto page = [](int w, int h, std::vector<PageItem> items = {}) {
        PageModel m;
        m.pageWidth = w;
        m.pageHeight = h;
        m.pages.push_back(Page{std::move(items)});
        return m;
    };
    auto item = [](PageItem::Kind kind, QRect r, int pen = 2) {
        PageItem it;
        it.kind = kind;
        it.rect = r;
        it.penWidth = pen;
        return it;
    };
    auto withImage = [&](int side, int count) {
        PageModel m = page(kA4Width, kA4Height);
        for (int i = 0; i < count; ++i)
            m.addImage(QImage(side, side, QImage::Format_Mono));
        return m;
    };
    using K = PageItem::Kind;
    const struct {
        const char* what;
        PageModel model;
        bool loads;
    } cases[] = {
        {"A0 upright", page(kA0Short, kA0Long), true},
        {"A0 lying", page(kA0Long, kA0Short), true},
        {"larger than A0", page(kA0Short + 1, kA0Long), false},
        {"30 000 units high", page(kA4Width, 30000), false},
        {"items on the edges, a line going up", page(kA4Width, kA4Height, {item(K::Text, QRect(0, 0, kA4Width, 10)),
             item(K::Line, QRect(0, kA4Height, kA4Width, -kA4Height)), item(K::Rect, QRect(2000, 2900, 100, 70))}), true},
        {"a text near the int limit", page(kA4Width, kA4Height, {item(K::Text, QRect(INT_MAX - 10, 5, 100, 10))}), false},
        // A long name in a label as wide as its text prints so; its saved print must load.
        {"a long text of its own width running past the edges", page(kA4Width, kA4Height,
             {item(K::Text, QRect(1300, 100, 3247, 40)), item(K::Text, QRect(100, kA4Height - 20, 50, 40))}), true},
        {"a text running on and on", page(kA4Width, kA4Height, {item(K::Text, QRect(100, 100, INT_MAX - 200, 40))}), false},
        {"a line leaving the page", page(kA4Width, kA4Height, {item(K::Line, QRect(100, 100, 0, -200))}), false},
        {"a negative box", page(kA4Width, kA4Height, {item(K::Rect, QRect(500, 500, -10, 10))}), false},
        {"a frame wider than the page", page(kA4Width, kA4Height, {item(K::Rect, QRect(0, 0, 10, 10), 5000)}), false},
        {"pictures within the budget", withImage(2000, 2), true},
        {"pictures over the budget together", withImage(2900, 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = EncodeReportFile(c.model);
        if (c.loads) {
            EXPECT_TRUE(DecodeReportFile(file) == c.model);
            continue;
        }
        try {
            DecodeReportFile(file, QStringLiteral("x.QRP"));
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8("A mentett nyomtatás sérült, nem tölthető be: x.QRP"));
        }
    }
    // What the fuzz target found in the reader: a rectangle that overflows QRect's int
    // arithmetic, a page that needed gigabytes to preview, a colour of no known model.
    for (const char* fixture : {"qrp-rect-overflow.payload", "qrp-huge-page.payload", "qrp-colour-model.payload"}) {
        SCOPED_TRACE(fixture);
        EXPECT_THROW(DecodeReportFile(WithValidChecksum(FuzzFixture(fixture))), ReportError);
    }
    EXPECT_NO_THROW(DecodeReportFile(WithValidChecksum(EncodeReportFile(fixture()).mid(52))));  // the wrapping holds
}

// The preview renders at a bounded resolution, whatever the zoom: an A0 page at
// the highest zoom is shown at its size, from an image of limited pixels.
TEST_F(ReportFileTest, PreviewResolutionIsBounded)
{
    PageModel m;
    m.pageWidth = kA0Short;
    m.pageHeight = kA0Long;
    m.pages.resize(1);
    PreviewWindow w(m);
    for (int i = 0; i < 20; ++i)
        w.findChild<QAbstractButton*>("btnZoomIn")->click();
    const QPixmap pixmap = w.findChild<QLabel*>("lblImage")->pixmap();
    EXPECT_LE(qint64(pixmap.width()) * pixmap.height(), kMaxPageImagePixels);
    const double shownWidth = pixmap.width() / pixmap.devicePixelRatio();
    const double wanted = kA0Short / 254.0 * (w.logicalDpiX() > 0 ? w.logicalDpiX() : 96.0) * w.zoom();
    EXPECT_NEAR(shownWidth / wanted, 1, 1e-3);
    EXPECT_LE(qint64(RenderPageImage(m, 0, 2400).width()) * RenderPageImage(m, 0, 2400).height(), kMaxPageImagePixels);
}

int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF"))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

TEST_F(ReportFileTest, PdfAndPrinterOutputHoldThePages)
{
    const PageModel m = fixture();
    const QString pdf = dir.filePath("lista.pdf");
    WritePdf(m, pdf);
    EXPECT_EQ(PdfPages(pdf), m.pageCount());
    EXPECT_THROW(WritePdf(m, dir.filePath("nincs/mappa/x.pdf")), ReportError);

    // The printer path, on a PDF printer: the page range chosen applies.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("nyomtato.pdf"));
    printer.setFromTo(2, 3);
    PrintPages(m, printer);
    EXPECT_EQ(PdfPages(dir.filePath("nyomtato.pdf")), 2);
}

TEST_F(ReportFileTest, PreviewTurnsPagesZoomsAndSaves)
{
    const PageModel m = fixture();
    const QString saved = dir.filePath("elonezet");
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        EXPECT_TRUE(r.save);
        return r.filter.contains("QRP") ? saved : dir.filePath("elonezet.pdf");
    });
    bool shown = false;
    const widgets::ModalHook inPreview = [&](QDialog* dlg) {
        auto* w = dynamic_cast<PreviewWindow*>(dlg);
        EXPECT_TRUE(w);
        if (!w)
            return int(QDialog::Rejected);
        shown = true;
        auto click = [w](const char* name) { w->findChild<QAbstractButton*>(name)->click(); };
        auto page = [w] { return w->findChild<QLabel*>("lblPage")->text(); };
        EXPECT_EQ(page(), "1 / " + QString::number(w->model().pageCount()));
        EXPECT_FALSE(w->findChild<QAbstractButton*>("btnPrior")->isEnabled());
        click("btnNext");
        EXPECT_EQ(w->currentPage(), 1);
        click("btnLast");
        EXPECT_EQ(w->currentPage(), w->model().pageCount() - 1);
        EXPECT_FALSE(w->findChild<QAbstractButton*>("btnNext")->isEnabled());
        click("btnFirst");
        EXPECT_EQ(page(), "1 / " + QString::number(w->model().pageCount()));
        const double z = w->zoom();
        click("btnZoomIn");
        EXPECT_GT(w->zoom(), z);
        click("btnZoomOut");
        click("btnZoomOut");
        EXPECT_LT(w->zoom(), z);
        click("btnPageWidth");
        click("btnSave");
        click("btnPdf");
        click("btnPrint");
        return int(QDialog::Accepted);
    };
    // The print button asks through the print dialog; here it prints pages 2 and 3 to a PDF file.
    widgets::SetModalHook([&](QDialog* dlg) {
        if (auto* print = dynamic_cast<QPrintDialog*>(dlg)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(dir.filePath("nyomtatva.pdf"));
            print->printer()->setFromTo(2, 3);
            return int(QDialog::Accepted);
        }
        return inPreview(dlg);
    });
    EXPECT_EQ(ShowPreview(m), QDialog::Accepted);
    widgets::SetModalHook({});
    widgets::SetFileHook({});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(LoadReportFile(saved + ".QRP") == m);
    EXPECT_EQ(PdfPages(dir.filePath("elonezet.pdf")), m.pageCount());
    EXPECT_EQ(PdfPages(dir.filePath("nyomtatva.pdf")), 2);

    // A print without pages shows an empty preview, with nothing to turn or print.
    widgets::SetModalHook([](QDialog* dlg) {
        auto* w = static_cast<PreviewWindow*>(dlg);
        w->findChild<QAbstractButton*>("btnLast")->click();
        EXPECT_EQ(w->findChild<QLabel*>("lblPage")->text(), "0 / 0");
        EXPECT_FALSE(w->findChild<QAbstractButton*>("btnPrint")->isEnabled());
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(ShowPreview(PageModel()), QDialog::Rejected);
    widgets::SetModalHook({});
}

}  // namespace

// The shared column layout: places, names and alignment of headings and data texts.
TEST_F(ReportTest, ColumnsPlaceHeadingsAndTextsSideBySide)
{
    Report r("qrpOszlop");
    Band* head = r.addPageHeader("QRBand1", 10);
    Band* rows = r.addDetail("QRBand2", 6);
    const std::vector<double> lefts = AddColumns(
        head, rows,
        {{.caption = "Kód", .field = "Kod", .width = 20},
         {.caption = QString(), .field = "Nev", .width = 50},  // no heading of its own
         {.caption = "Ár", .field = "Ar", .width = 30, .mask = "0.00"},
         {.caption = "Megj.", .field = "Megj", .width = 40, .text = "qrdMegj", .x = 120}},
        {.firstHeading = 7, .gap = 2, .leftPad = 1});
    EXPECT_EQ(lefts, (std::vector<double>{0, 20, 70, 120}));
    // Headings are numbered only where there is one; data texts by column unless named.
    EXPECT_EQ(r.label("QRLabel7")->text(), "Kód");
    EXPECT_EQ(r.label("QRLabel8")->text(), "Ár");
    EXPECT_EQ(r.label("QRLabel9")->text(), "Megj.");
    EXPECT_EQ(r.find("QRLabel10"), nullptr);
    EXPECT_EQ(r.dataText("QRDBText2")->field(), "Nev");
    EXPECT_EQ(r.dataText("qrdMegj")->field(), "Megj");
    // A masked column is right-aligned; a left-aligned one after another keeps the pad.
    EXPECT_TRUE(r.dataText("QRDBText3")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(r.label("QRLabel7")->alignment() & Qt::AlignLeft);
    const QRect name = r.dataText("QRDBText2")->geometry();
    const QRect code = r.dataText("QRDBText1")->geometry();
    EXPECT_GT(name.left(), code.right());  // the gap and the pad between them
    EXPECT_EQ(r.dataText("QRDBText3")->mask(), "0.00");
}

// A real window (no test hook): the preview and a window made larger than the screen
// open inside the screen, centred over their owner.
TEST_F(ReportFileTest, WindowsOpenWithinTheScreenOverTheirOwner)
{
    QWidget owner;
    owner.setGeometry(150, 120, 700, 500);
    owner.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    PreviewWindow preview(fixture(), &owner);
    QDialog large(&owner);
    large.resize(1121, 900);
    for (QDialog* d : {static_cast<QDialog*>(&preview), &large}) {
        QRect frame;
        QTimer::singleShot(0, d, [&] {
            frame = d->frameGeometry();
            d->reject();
        });
        widgets::ExecModal(d);
        EXPECT_TRUE(screen.contains(frame)) << d->objectName().toStdString();
        if (d == &preview) {  // the large one is kept on the screen instead
            EXPECT_LE((frame.center() - owner.frameGeometry().center()).manhattanLength(), 2);
        }
    }
}
