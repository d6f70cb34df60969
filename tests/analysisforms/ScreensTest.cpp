// Each analysis screen through the frame over the March fixture (LekFixture.h):
// its figures in the grid or the labels, its print as a page model with no two texts
// overlapping, its export and its help topic.

#include "LekFixture.h"

#include "analysis/forms/LekAnyagHo.h"
#include "analysis/forms/LekBeallas.h"
#include "analysis/forms/LekLetszam.h"
#include "widgets/FlEdit.h"
#include "widgets/Lookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <algorithm>

using namespace gabrolix;
using namespace gabrolix::analysisforms;

namespace {

// Fixture for the analysis screens. Each test starts from the base fixture with the March rows
// seeded, and the helpers below drive a form the way a user would.
class ScreensTest : public LekTest {
protected:
    // The base SetUp runs first and seedMarch second, so every test starts from the same seeded
    // March data.
    void SetUp() override
    {
        LekTest::SetUp();
        seedMarch();
    }
    // The rows of a grid as its cells show them, "|" between them.
    static QStringList gridRows(const TfrmLek& form) { return LekTest::gridRows(form.gridModel()); }
    // Each row goes through clickMeal, so the form's click handling runs as for a user. The clicks
    // add to the current selection: MaterialListPerMeal picks {0} and then {1} and gets both
    // meals' headcounts, 14 + 26 = 40.
    static void pickMeals(TfrmLek& form, std::initializer_list<int> rows)
    {
        for (int r : rows)
            clickMeal(form.lbxEtkezesek, r);
    }
    // Forms with a month box take index 2, the third item; itemText(1) is "2 - február", so index
    // 2 is March. Forms without one get 31 March as their end date. The year is typed as text, and
    // a later test types "20x4" the same way.
    static void marchOf2024(TfrmLek& form)
    {
        form.cmbEv->setEditText("2024");
        if (form.cmbHonap)
            form.cmbHonap->setCurrentIndex(2);
        else
            form.dtpDatumig->setDate(QDate(2024, 3, 31));
    }
    // Only messages with the warning caption are kept, so other dialogs recorded in messages don't
    // disturb the counts.
    QStringList warnings() const
    {
        QStringList out;
        for (const auto& m : messages)
            if (m.caption == QString::fromUtf8("Figyelmeztetés"))
                out << m.text;
        return out;
    }
};

TEST_F(ScreensTest, HeadcountSummary)
{
    TfrmLekLetszam form(ctx());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Létszámösszesítő (kiszabott létszámok)"));
    marchOf2024(form);
    // With no meal chosen the run yields no rows, the print button stays disabled and the status
    // shows a zero total.
    form.BitBtn1->click();  // no meal chosen
    EXPECT_EQ(form.gridModel()->rowCount(), 0);
    EXPECT_FALSE(form.btnNyomtat->isEnabled());
    EXPECT_EQ(form.pnlStatus->text(), QString::fromUtf8("Normakeret összesítés: 0,00 Ft"));

    // Selecting all includes Vacsora (03). It has no issued headcount, so it adds no row; the
    // print below still lists 03 among the meals.
    form.lblSelectClick();  // Vacsora's headcount is not issued
    form.BitBtn1->click();
    // Value is headcount times norm. For example 10 × 100,00 = 1 000,00 and 20 × 300,00 = 6
    // 000,00, so the four rows sum to 1000 + 6000 + 400 + 1800 = 9200, the figure on the status
    // line.
    EXPECT_EQ(gridRows(form), (QStringList{
                                  "2024. 03. 04.|01|Reggeli|10|100,00|1\u00a0000,00",
                                  QString::fromUtf8("2024. 03. 04.|02|Ebéd|20|300,00|6\u00a0000,00"),
                                  "2024. 03. 09.|01|Reggeli|4|100,00|400,00",
                                  QString::fromUtf8("2024. 03. 09.|02|Ebéd|6|300,00|1\u00a0800,00"),
                              }));
    EXPECT_EQ(form.pnlStatus->text(), QString::fromUtf8("Normakeret összesítés: 9\u00a0200,00 Ft"));
    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    // Only the end date was set, yet the range starts on 1 January of the typed year.
    EXPECT_EQ(textsOf(*pages, "qrlDatum"), QStringList{QString::fromUtf8("Dátum: 2024. 01. 01. - 2024. 03. 31.")});
    EXPECT_EQ(textsOf(*pages, "qrlEtkezes"), QStringList{QString::fromUtf8("Étkezés:  01 02 03")});
    // "4" here equals the grid's four rows.
    EXPECT_EQ(textsOf(*pages, "QRExpr1"), QStringList{"4"});
    EXPECT_EQ(textsOf(*pages, "QRExpr2"), QStringList{QString::fromUtf8("Normakeret: 9\u00a0200,00 Ft")});
    gabrolix::testing::ExpectLegible(*pages);

    // Merging sums each meal over the days: 10 + 4 = 14 and 20 + 6 = 26. The date column is left
    // empty, and 1 400 + 7 800 keeps the 9 200 total.
    form.chkOsszevonas->setChecked(true);
    form.BitBtn1->click();
    EXPECT_EQ(gridRows(form), (QStringList{"|01|Reggeli|14|100,00|1\u00a0400,00",
                                           QString::fromUtf8("|02|Ebéd|26|300,00|7\u00a0800,00")}));
    EXPECT_EQ(form.Osszesen, Money::fromDouble(9200));
    QString proposed;
    // A header line plus the two merged rows.
    EXPECT_EQ(exportCsv(form.btnExport, &proposed).size(), 3);
    EXPECT_EQ(proposed, "Letszam.csv");
    form.btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"LekLetszam.htm"});
}

TEST_F(ScreensTest, MonthlyHeadcountMatrixWithTheLimitOfTen)
{
    // Nine more meals, 04 to 12, padded to two digits, give twelve meals in all.
    for (int i = 4; i <= 12; ++i)
        data->meal(QString("%1").arg(i, 2, 10, QChar('0')), QString::fromUtf8("Étkezés %1").arg(i), 10);
    TfrmLekLetszHo form(ctx());
    // Issued headcounts are counted by default. The month box opens on the current month, so the
    // test sets March explicitly.
    EXPECT_TRUE(form.chkKiszabott->isChecked());
    EXPECT_EQ(form.cmbHonap->count(), 12);
    EXPECT_EQ(form.cmbHonap->itemText(1), QString::fromUtf8("2 - február"));
    EXPECT_EQ(form.cmbHonap->currentIndex(), QDate::currentDate().month() - 1);
    marchOf2024(form);
    // The eleventh meal clicked: the warning, and it is left out.
    for (int r = 0; r < 11; ++r)
        clickMeal(form.lbxEtkezesek, r);
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("Maximum 10 étkezést jelölhet meg egyszerre!")});
    EXPECT_EQ(selectedMeals(form.lbxEtkezesek).size(), 10);
    EXPECT_FALSE(form.lbxEtkezesek->item(10)->isSelected());
    // Selecting all is no click: twelve columns.
    form.lblSelectClick();
    form.BitBtn1->click();
    widgets::DataSetModel* m = form.gridModel();
    ASSERT_EQ(m->columnCount(), 13);
    ASSERT_EQ(m->rowCount(), 32);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("Ebéd"));
    const QStringList rows = gridRows(form);
    // Row 3 is 4 March: Reggeli 10, Ebéd 20, and Vacsora empty on a day row.
    EXPECT_TRUE(rows[3].startsWith(QString::fromUtf8("04. hétfő|10|20||")));
    // In the total row a meal with no headcount shows 0 rather than an empty cell.
    EXPECT_TRUE(rows[31].startsWith(QString::fromUtf8("Össz:|14|26|0|0")));
    EXPECT_TRUE(form.btnNyomtat->isEnabled());
    // The total row red.
    EXPECT_EQ(m->data(m->index(31, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m->data(m->index(30, 0), Qt::BackgroundRole).isValid());

    // Earlier warnings are cleared, so the print's warning about the ten-category limit is the
    // only one compared.
    messages.clear();
    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(
                              "Ennél a lekérdezésnél maximum 10 kategória lesz nyomtatva terjedelmi okok miatt!")});
    EXPECT_EQ(textsOf(*pages, "qrlHonap"), QStringList{QString::fromUtf8("2024.3 - március")});
    EXPECT_EQ(textsOf(*pages, "qdbC2"), QStringList{QString::fromUtf8("Ebéd")});
    // The texts are joined with spaces because a long heading may be printed as more than one text
    // item.
    EXPECT_EQ(textsOf(*pages, "qdbC10").join(' '), QString::fromUtf8("Étkezés 10"));
    // Saturday and Sunday on silver, the total bold on the colour of the Sunday before it.
    for (const auto& item : pages->pages[0].items) {
        if (item.source.compare("qdbV0", Qt::CaseInsensitive) != 0)
            continue;
        const bool weekend = item.text.contains("szombat") || item.text.contains(QString::fromUtf8("vasárnap"));
        const bool total = item.text == QString::fromUtf8("Össz:");
        EXPECT_EQ(item.fill == QColor(0xC0, 0xC0, 0xC0), weekend || total) << item.text.toStdString();
        EXPECT_EQ(item.font.bold, total) << item.text.toStdString();
    }
    gabrolix::testing::ExpectLegible(*pages);
    QString proposed;
    // A header, 31 days and the total row: 33 lines.
    EXPECT_EQ(exportCsv(form.btnExport, &proposed).size(), 33);
    EXPECT_EQ(proposed, "LetszamHavi.csv");

    // A year box without a year refuses the run.
    form.cmbEv->setEditText("20x4");
    messages.clear();
    form.BitBtn1->click();
    EXPECT_EQ(warnings().size(), 1);
    EXPECT_EQ(m->rowCount(), 32);
}

TEST_F(ScreensTest, MonthlyMatrixPrintKeepsLongMealNamesAndBigTotalsWhole)
{
    // A name of the field's full length, and a central kitchen's month: seven digits a column.
    const QString name = QString::fromUtf8("Kollégiumi vacsora diétásoknak");
    // Nine meals, all with the same long name, each with 40000 persons on every March day.
    for (int i = 4; i <= 12; ++i) {
        const QString code = QString("%1").arg(i, 2, 10, QChar('0'));
        data->meal(code, name, 10);
        for (int d = 1; d <= 31; ++d)
            data->letszam(QDate(2024, 3, d), code, 40000);
    }
    TfrmLekLetszHo form(ctx());
    marchOf2024(form);
    form.lblSelectClick();
    form.BitBtn1->click();
    messages.clear();
    auto pages = print(form.btnNyomtat);  // every print is also checked for texts over each other
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qdbC10").join(' '), name);
    // The last qdbV10 item is the total row: 31 × 40000 = 1240000, seven digits that must not be
    // cut.
    EXPECT_EQ(textsOf(*pages, "qdbV10").last(), "1240000");
    gabrolix::testing::ExpectLegible(*pages);
}

// The parameter block under the title holds the month alone, whichever headcounts the
// run counted.
TEST_F(ScreensTest, MonthlyMatrixPrintsParametersAreTheMonth)
{
    TfrmLekLetszHo form(ctx());
    marchOf2024(form);
    pickMeals(form, {0, 1});
    // The same check runs with and without the issued-only filter.
    for (const bool issuedOnly : {true, false}) {
        SCOPED_TRACE(issuedOnly);
        form.chkKiszabott->setChecked(issuedOnly);
        form.BitBtn1->click();
        auto pages = print(form.btnNyomtat);
        ASSERT_TRUE(pages);
        // Every text item whose top lies from QRLabel3's top down to just above QRLabel4's is a
        // parameter. They are gathered in page order and must be exactly the caption and the
        // month.
        const report::PageItem* from = pages->findSource(0, "QRLabel3");
        const report::PageItem* to = pages->findSource(0, "QRLabel4");  // the matrix's first heading
        ASSERT_TRUE(from && to);
        QStringList params;
        for (const auto& item : pages->pages[0].items)
            if (item.kind == report::PageItem::Kind::Text && item.rect.top() >= from->rect.top()
                && item.rect.top() < to->rect.top())
                params << item.text;
        EXPECT_EQ(params, (QStringList{QString::fromUtf8("Paraméterek:"), textsOf(*pages, "qrlHonap").value(0)}));
        // Also requires that the month label exists and is not empty. A missing label would make
        // value(0) empty on both sides of the check above.
        EXPECT_FALSE(textsOf(*pages, "qrlHonap").value(0).isEmpty());
    }
}

// Two meals chosen: their headings show whole on the screen, and the print's matrix has
// two columns across the page, closed by a border, with no empty columns after them.
TEST_F(ScreensTest, MonthlyMatrixHasTheChosenColumnsOnlyAndWholeHeadings)
{
    // The list is ordered by code, so rows 1 and 3 are Ebéd (02) and this new 04 meal.
    data->meal("04", QString::fromUtf8("Uzsonna óvoda és iskola"), 10);
    TfrmLekLetszHo form(ctx());
    marchOf2024(form);
    pickMeals(form, {1, 3});
    form.BitBtn1->click();
    widgets::DataSetModel* m = form.gridModel();
    ASSERT_EQ(m->columnCount(), 3);
    const QHeaderView* header = form.DBGrid1->horizontalHeader();
    // Each chosen column's header section must be wider than its title's text advance, so no
    // heading is clipped on screen.
    for (int c = 1; c < 3; ++c) {
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        EXPECT_GT(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }

    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    // Print columns are numbered by position rather than by meal code: the second chosen meal
    // lands in qdbC2, and there is no third column.
    EXPECT_EQ(textsOf(*pages, "qdbC2"), QStringList{QString::fromUtf8("Uzsonna óvoda és iskola")});
    EXPECT_TRUE(textsOf(*pages, "qdbC3").isEmpty());
    EXPECT_TRUE(textsOf(*pages, "qdbV3").isEmpty());
    // The rules of a day row: after the day, between the two columns and the closing one at
    // the right end of the row's bottom rule.
    QList<int> rules;
    int rowEnd = 0;
    // Vertical rules (qrvV) are collected by their x. A zero-height line is a horizontal rule, and
    // the widest right edge among them marks where the row ends.
    for (const auto& item : pages->pages[0].items) {
        if (item.kind != report::PageItem::Kind::Line)
            continue;
        if (item.source.startsWith("qrvV"))
            rules << item.rect.x();
        else if (item.rect.height() == 0)
            rowEnd = std::max(rowEnd, item.rect.x() + item.rect.width());
    }
    // Every day row repeats the rules at the same x positions. After sorting and removing
    // duplicates, three positions remain: after the day, between the meals, and the closing rule.
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    ASSERT_EQ(rules.size(), 3);
    EXPECT_NEAR(rules.last(), rowEnd, report::kUnitsPerMm);
    gabrolix::testing::ExpectLegible(*pages);
}

TEST_F(ScreensTest, MonthlyUsage)
{
    // This screen opens on movement types 00 to 08 and has no meal list.
    TfrmLekAnyagHo form(ctx());
    EXPECT_EQ(widgets::LookupKey(form.dblcMozgnemtol), "00");
    EXPECT_EQ(widgets::LookupKey(form.dblcMozgnemig), "08");
    EXPECT_EQ(form.lbxEtkezesek, nullptr);
    marchOf2024(form);
    form.BitBtn1->click();
    const QStringList rows = gridRows(form);
    ASSERT_EQ(rows.size(), 32);
    // Material, norm, difference and percent. The difference is material minus norm (1 550,50 − 7
    // 000 = −5 449,50), and the percent is 1 550,50 / 7 000 = 22,15.
    EXPECT_EQ(rows[3], QString::fromUtf8("04 hétfő|1\u00a0550,50|7\u00a0000,00|-5\u00a0449,50|22,15"));
    EXPECT_EQ(rows[8], QString::fromUtf8("09 szombat|400,00|2\u00a0200,00|-1\u00a0800,00|18,18"));
    // Over the month, 1 950,50 / 9 200 = 21,20 %, and 1 950,50 − 9 200 = −7 249,50.
    EXPECT_EQ(rows[31], QString::fromUtf8("Összesen|1\u00a0950,50|9\u00a0200,00|-7\u00a0249,50|21,20"));
    widgets::DataSetModel* m = form.gridModel();
    EXPECT_EQ(m->data(m->index(31, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));

    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qrlMozgnem"), QStringList{QString::fromUtf8("Mozgásnem: 00 - 08")});
    // The total row in 12 points, bold; the days in 10.
    int totalY = -1;
    // The row top of the "Összesen" label identifies the total row. Every value item on that row
    // must be 12 point bold, and every other value item 10 point regular.
    for (const auto& item : pages->pages[0].items)
        if (item.text == QString::fromUtf8("Összesen"))
            totalY = item.rect.y();
    ASSERT_GT(totalY, 0);
    for (const auto& item : pages->pages[0].items)
        if (item.source.startsWith("qdbV", Qt::CaseInsensitive)) {
            const bool total = item.rect.y() == totalY;
            EXPECT_EQ(item.font.size, total ? 12 : 10) << item.text.toStdString();
            EXPECT_EQ(item.font.bold, total) << item.text.toStdString();
        }
    gabrolix::testing::ExpectLegible(*pages);

    // Issues outside the movement range are no usage; the headcounts' type is 07.
    widgets::SelectLookupKey(form.dblcMozgnemig, "06");
    form.BitBtn1->click();
    EXPECT_EQ(gridRows(form).back(), QString::fromUtf8("Összesen|0,00|0,00|0,00|0,00"));
    QString proposed;
    // A header, 31 day rows and the total: 33 lines.
    EXPECT_EQ(exportCsv(form.btnExport, &proposed).size(), 33);
    EXPECT_EQ(proposed, "AnyagfelhHavi.csv");
}

TEST_F(ScreensTest, NormBalanceOfTheIssuedMeals)
{
    TfrmLekNapiErt form(ctx());
    // This screen has no grid; its results are labels. Its print button is enabled even before a
    // run.
    EXPECT_EQ(form.DBGrid1, nullptr);
    EXPECT_EQ(form.lblSzazalek->text(), "0 %");
    EXPECT_TRUE(form.btnNyomtat->isEnabled());
    // Printed before a run: the labels as they stand.
    auto before = print(form.btnNyomtat);
    ASSERT_TRUE(before);
    EXPECT_EQ(textsOf(*before, "qrlNorma"), QStringList{"0,00 Ft"});
    EXPECT_EQ(textsOf(*before, "qrlMozgnem"), QStringList{QString::fromUtf8("Étkezések:")});

    marchOf2024(form);
    // Reggeli alone: norm 10 × 100 + 4 × 100 = 1 400, material 860, a difference of 860 − 1 400 =
    // −540, and 860 / 1 400 = 61,43 %.
    pickMeals(form, {0});
    form.BitBtn1->click();
    EXPECT_EQ(form.lblNormakeret->text(), QString::fromUtf8("1\u00a0400,00 Ft"));
    EXPECT_EQ(form.lblAnyag->text(), "860,00 Ft");
    EXPECT_EQ(form.lblElteres->text(), "-540,00 Ft");
    EXPECT_EQ(form.lblSzazalek->text(), "61,43 %");
    // The click adds Ebéd to Reggeli, bringing the norm to the full 9 200.
    pickMeals(form, {1});
    form.BitBtn1->click();
    EXPECT_EQ(form.lblNormakeret->text(), QString::fromUtf8("9\u00a0200,00 Ft"));
    EXPECT_EQ(form.lblSzazalek->text(), "21,20 %");
    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qrlCim"), QStringList{QString::fromUtf8("Beállás kiszabatos étkezésre")});
    // Each chosen meal is printed as "code - name, ", the last one included.
    EXPECT_EQ(textsOf(*pages, "qrlMozgnem"), QStringList{QString::fromUtf8("Étkezések:01 - Reggeli, 02 - Ebéd, ")});
    EXPECT_EQ(textsOf(*pages, "qrlElteres"), QStringList{QString::fromUtf8("-7\u00a0249,50 Ft")});
    gabrolix::testing::ExpectLegible(*pages);
    form.btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"LekNapiErt.htm"});
}

TEST_F(ScreensTest, NormBalanceByMovementType)
{
    // This screen has neither a meal list nor an export button.
    TfrmLekBeallas form(ctx());
    EXPECT_EQ(form.lbxEtkezesek, nullptr);
    EXPECT_EQ(form.btnExport, nullptr);
    marchOf2024(form);
    form.BitBtn1->click();
    EXPECT_EQ(form.lblNormakeret->text(), QString::fromUtf8("9\u00a0200,00 Ft"));
    EXPECT_EQ(form.lblAnyag->text(), QString::fromUtf8("1\u00a0950,50 Ft"));
    EXPECT_EQ(form.lblSzazalek->text(), "21,20 %");
    // With types up to 06 the headcounts drop out, so the norm is 0. The percent then shows 0,00
    // rather than a division by zero.
    widgets::SelectLookupKey(form.dblcMozgnemig, "06");
    form.BitBtn1->click();
    EXPECT_EQ(form.lblNormakeret->text(), "0,00 Ft");
    EXPECT_EQ(form.lblSzazalek->text(), "0,00 %");
    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qrlCim"), QStringList{QString::fromUtf8("Beállás mozgásnemre")});
    EXPECT_EQ(textsOf(*pages, "qrlMozgnem"), QStringList{QString::fromUtf8("Mozgásnem: 00 - 06")});
    gabrolix::testing::ExpectLegible(*pages);
}

TEST_F(ScreensTest, MaterialListPerMeal)
{
    // A headcount the four-digit box could not hold.
    data->letszam(QDate(2024, 3, 11), "01", 12000);
    TfrmLekBeallasKisz form(ctx());
    // The movement-type box is not shown on this screen.
    EXPECT_FALSE(form.dblcMozgnemtol->isVisible());
    // Nothing chosen: the true total, 0.
    EXPECT_EQ(form.fleLetszam->text(), "0");
    // Before a run the list is empty, and so is its export.
    EXPECT_EQ(exportCsv(form.btnExport).size(), 1);
    marchOf2024(form);
    EXPECT_EQ(form.fleLetszam->text(), "0");
    pickMeals(form, {0});
    // Meal 01 over the whole range: 12000 + 10 + 4 = 12014. Narrowing the dates to 4–10 March
    // leaves 10 + 4 = 14.
    EXPECT_EQ(form.fleLetszam->text(), "12014");
    form.dtpDatumtol->setDate(QDate(2024, 3, 4));
    form.dtpDatumig->setDate(QDate(2024, 3, 10));
    EXPECT_EQ(form.fleLetszam->text(), "14");
    pickMeals(form, {1});
    // The box refreshes when dates change or a meal is clicked, not only when the report runs: 14
    // + 26 = 40.
    EXPECT_EQ(form.fleLetszam->text(), "40");
    // Selecting all is no click: the box keeps the earlier total.
    form.lblSelectClick();
    EXPECT_EQ(form.fleLetszam->text(), "40");
    form.BitBtn1->click();
    EXPECT_EQ(gridRows(form), (QStringList{"Reggeli|101|0001|Liszt|1,500|kg|300,00",
                                           "Reggeli|102|0001|Tej|2,800|l|560,00",
                                           QString::fromUtf8("Ebéd|101|0001|Liszt|4,200|kg|840,00"),
                                           QString::fromUtf8("Ebéd|101|0002|Cukor|1,000|kg|250,50")}));
    // The balance part of the form is filled by the same run that fills the grid.
    EXPECT_EQ(form.balance.lblSzazalek->text(), "21,20 %");

    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    // The printed total is the box's 40.
    EXPECT_EQ(textsOf(*pages, "qrlFelhasznalo"), QStringList{QString::fromUtf8("Összlétszám: 40 fő")});
    EXPECT_EQ(textsOf(*pages, "qrlDatum"), QStringList{QString::fromUtf8("Dátum: 2024. 03. 04. - 2024. 03. 10.")});
    // The headcounts of the last refresh: the two meals clicked.
    EXPECT_EQ(textsOf(*pages, "qrlEtkezes2"), QStringList{QString::fromUtf8("02 - Ebéd")});
    EXPECT_EQ(textsOf(*pages, "qrlLetsz2"), QStringList{QString::fromUtf8("26 fő")});
    EXPECT_EQ(textsOf(*pages, "qrlEtkezes3"), QStringList());
    // Per-meal sums: Reggeli 300 + 560 = 860, Ebéd 840 + 250,50 = 1 090,50.
    EXPECT_EQ(textsOf(*pages, "QRExpr3"), (QStringList{"860,00 Ft", "1 090,50 Ft"}));
    EXPECT_EQ(textsOf(*pages, "qrlNorma"), QStringList{QString::fromUtf8("Normakeret: 9\u00a0200,00 Ft")});
    EXPECT_EQ(textsOf(*pages, "qrlAnyag"), QStringList{QString::fromUtf8("Anyag használat: 1\u00a0950,50 Ft")});
    gabrolix::testing::ExpectLegible(*pages);
    QString proposed;
    // A header plus the four material rows.
    EXPECT_EQ(exportCsv(form.btnExport, &proposed).size(), 5);
    EXPECT_EQ(proposed, "EtkezesreAnyaglistaReszKisz.csv");
}

TEST_F(ScreensTest, MaterialListSummedNamesFiveMeals)
{
    // Meals 04 to 06, each with its own number as headcount on 4 March; 03 gets 3 persons on 5
    // March.
    for (int i = 4; i <= 6; ++i) {
        const QString code = QString("%1").arg(i, 2, 10, QChar('0'));
        data->meal(code, QString::fromUtf8("Étkezés %1").arg(i), 10);
        data->letszam(QDate(2024, 3, 4), code, i);
    }
    data->letszam(QDate(2024, 3, 5), "03", 3);
    TfrmLekBeallasKiszTab form(ctx());
    marchOf2024(form);
    pickMeals(form, {0, 1, 2, 3, 4, 5});
    form.BitBtn1->click();
    // Materials are summed across meals: Liszt 1,5 + 4,2 = 5,7 kg and 300 + 840 = 1 140,00.
    EXPECT_EQ(gridRows(form), (QStringList{"101|0001|Liszt|5,700|kg|1\u00a0140,00", "101|0002|Cukor|1,000|kg|250,50",
                                           "102|0001|Tej|2,800|l|560,00"}));
    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    // Six meals have headcounts: the total counts them all, the print names five.
    EXPECT_EQ(form.fleLetszam->text(), QString::number(14 + 26 + 3 + 4 + 5 + 6));
    // With six meals, name slot 5 holds the fifth one, 05. Meal 06 is counted in the total but not
    // named.
    EXPECT_EQ(textsOf(*pages, "qrlEtkezes5"), QStringList{QString::fromUtf8("05 - Étkezés 5")});
    EXPECT_EQ(textsOf(*pages, "qrlLetsz5"), QStringList{QString::fromUtf8("5 fő")});
    EXPECT_EQ(textsOf(*pages, "qrlEtkezes1"), QStringList{"01 - Reggeli"});
    gabrolix::testing::ExpectLegible(*pages);
    QString proposed;
    // A header plus the three summed materials.
    EXPECT_EQ(exportCsv(form.btnExport, &proposed).size(), 4);
    EXPECT_EQ(proposed, "EtkezesreAnyaglistaKisz.csv");
    form.btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"LekBeallasKiszTab.htm"});
}

}  // namespace
