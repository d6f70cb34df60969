// The nutrient screens over the March fixture (LekFixture.h) with nutrients, food
// groups and invented norms: the grids and their red rows, the prints as page models,
// the one-day screens over the day's ration not issued yet and their opening from the
// ration form, a norm column missing.

#include "LekFixture.h"

#include "analysis/NutrientScreens.h"
#include "analysis/forms/LekTap.h"
#include "widgets/FlEdit.h"
#include "widgets/Lookup.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::analysisforms;

namespace {

// Fixture for the nutrient screens. It seeds the March data and then the nutrients, so every test
// starts with food groups and norms in place.
class TapScreensTest : public LekTest {
protected:
    void SetUp() override
    {
        LekTest::SetUp();
        seedMarch();
        seedNutrients();
    }
    // Only column 1's background is read. A row counts as red only if that cell is exactly
    // Qt::red.
    static QList<bool> redRows(widgets::DataSetModel* m)
    {
        QList<bool> out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << (m->data(m->index(r, 1), Qt::BackgroundRole).value<QColor>() == QColor(Qt::red));
        return out;
    }
    // Unlike the month-box helper, this one always sets 31 March as the end date and then clicks
    // the given meal rows in order.
    static void march(TfrmLek& form, std::initializer_list<int> meals)
    {
        form.cmbEv->setEditText("2024");
        form.dtpDatumig->setDate(QDate(2024, 3, 31));
        for (int r : meals)
            clickMeal(form.lbxEtkezesek, r);
    }
    // The day's ration not issued yet: 11 March, breakfast and lunch, headcounts not issued.
    void seedPlannedDay()
    {
        // 11 March, a day with no issued March data in the fixture. The one-day screens below are
        // opened on it.
        const QDate d(2024, 3, 11);
        // One planned ration line, always under FokSzam 101 with Anyagar 10. The meal code goes to
        // EtkKod, the meal name to EtkTip, then the register number and quantity. Values are bound
        // by name.
        const auto line = [&](const char* etk, const QString& nev, const char* nyilv, double q) {
            exec("INSERT INTO \"Raktar_1\\TmpKiszabat.db\" (FokSzam, NyilvSzam, Mennyiseg, Datum, EtkKod, EtkTip, "
                 "Anyagar) VALUES ('101', :n, :q, :d, :e, :t, 10)",
                 {{":n", nyilv}, {":q", q}, {":d", d}, {":e", etk}, {":t", nev}});
        };
        line("01", "Reggeli", "0001", 2);
        line("01", "Reggeli", "0002", 0.5);
        line("02", QString::fromUtf8("Ebéd"), "0001", 3);
        // A false last argument, unlike the seeded headcounts, so these two headcounts are not
        // issued.
        data->letszam(d, "01", 120, false);
        data->letszam(d, "02", 135, false);
    }
};

TEST_F(TapScreensTest, DetailedNutrientsOfThePeriod)
{
    TfrmLekTapReszl form(ctx());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Tényleges tápanyagszámítás részletes"));
    EXPECT_EQ(form.btnExport, nullptr);
    EXPECT_FALSE(form.btnNyomtat->isEnabled());
    march(form, {0, 1});
    // Daily averages 15 and 5: 10 persons, 2 days.
    EXPECT_EQ(form.fleLetszam->text(), "10");
    EXPECT_EQ(form.fleNapszam->text(), "2");
    form.BitBtn1->click();
    EXPECT_TRUE(form.btnNyomtat->isEnabled());
    widgets::DataSetModel* m = form.gridModel();
    // Two summary rows, one more row, then the three materials: six rows in all.
    const QStringList rows = gridRows(m);
    ASSERT_EQ(rows.size(), 6);
    // Totals for 2 days and 10 persons: 1 950,50 worth and 8100 of energy.
    EXPECT_TRUE(rows[0].startsWith(QString::fromUtf8("-|-|ÖSSZESÍTÉS 2 napra, 10 főre:||||1\u00a0950,50|8100|1935,95|")))
        << rows[0].toStdString();
    // 1950.5 / 20 = 97.525, a tie: to the even cent.
    EXPECT_TRUE(rows[1].startsWith(QString::fromUtf8("-|--|ÖSSZESÍTÉS átlag 1 napra, 1 főre:||||97,52|405|96,8|")))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[3].startsWith("101|0001|Liszt|10|5,7|kg|1\u00a0140,00|5700|1362,33|570|")) << rows[3].toStdString();
    // Only the two summary rows are red.
    EXPECT_EQ(redRows(m), (QList<bool>{true, true, false, false, false, false}));

    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qrlDatum"), QStringList{QString::fromUtf8("Dátum: 2024. 01. 01. - 2024. 03. 31.")});
    EXPECT_EQ(textsOf(*pages, "qrlEtkezes"), QStringList{QString::fromUtf8("Étkezés:  01 02")});
    EXPECT_EQ(textsOf(*pages, "qrlMozgnem"), QStringList{QString::fromUtf8("Mozgásnem: 00 - 08")});
    EXPECT_EQ(textsOf(*pages, "qrlNap"), QStringList{"Napok: 2"});
    EXPECT_EQ(textsOf(*pages, "qrlLetszam"), QStringList{QString::fromUtf8("Átlag adag: 10")});
    // The summary rows bold, Kalória regular; one decimal.
    for (const auto& item : pages->pages[0].items) {
        // Energy is printed with one decimal and is bold only in the two summary rows (8 100,0 and
        // 405,0 = 8100 / 20). Kalória is never bold.
        if (item.source.compare("QRDBText8", Qt::CaseInsensitive) == 0) {  // Energia
            EXPECT_EQ(item.font.bold, item.text == "8\u00a0100,0" || item.text == "405,0") << item.text.toStdString();
        }
        if (item.source.compare("QRDBText9", Qt::CaseInsensitive) == 0) {  // Kalória
            EXPECT_FALSE(item.font.bold);
        }
    }
    // The first two items of the name column are the two summary titles.
    EXPECT_EQ(textsOf(*pages, "QRDBText3").mid(0, 2),
              (QStringList{QString::fromUtf8("ÖSSZESÍTÉS 2 napra, 10 főre:"),
                           QString::fromUtf8("ÖSSZESÍTÉS átlag 1 napra, 1 főre:")}));
    gabrolix::testing::ExpectLegible(*pages);
    form.btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"LekTapReszl.htm"});
}

// What the boxes show is what the figures are divided by and what the total row names;
// a figure they cannot take runs nothing.
TEST_F(TapScreensTest, TheTypedHeadcountIsTheOneUsedAndNamed)
{
    TfrmLekTapReszl form(ctx());
    march(form, {0, 1});
    // The form is shown so that focus and simulated keys reach the boxes.
    form.show();
    // Typing replaces the whole text. Return starts a run straight from the box, without leaving
    // it.
    const auto type = [](widgets::FlEdit* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromUtf8(text));
        QTest::keyClick(box, Qt::Key_Return);  // "Indít", the box not left
    };
    type(form.fleLetszam, "7");
    QStringList rows = gridRows(form.gridModel());
    ASSERT_EQ(rows.size(), 6);
    // 1950.5 / (7 x 2)
    EXPECT_TRUE(rows[0].startsWith(QString::fromUtf8("-|-|ÖSSZESÍTÉS 2 napra, 7 főre:||||1\u00a0950,50|"))) << rows[0].toStdString();
    // 1 950,50 / 14 = 139,32.
    EXPECT_TRUE(rows[1].startsWith(QString::fromUtf8("-|--|ÖSSZESÍTÉS átlag 1 napra, 1 főre:||||139,32|"))) << rows[1].toStdString();
    // Zero, six digits and an empty box are all refused. The typed text stays in the box, the grid
    // keeps the rows from the run with 7, and the message names the range from 1 to 99999.
    for (const char* bad : {"0", "123456", ""}) {
        SCOPED_TRACE(bad);
        errors.clear();
        messages.clear();
        type(form.fleLetszam, bad);
        EXPECT_EQ(form.fleLetszam->text(), QString::fromUtf8(bad));
        EXPECT_EQ(gridRows(form.gridModel()), rows);  // not run again
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().text,
                  QString::fromUtf8("Hibás a bevitt adat!\rAz átlaglétszám 1 és 99999 közötti egész szám lehet."));
    }
    // 12345 is at most 99999, so it is taken. Typing 3 days then runs again, and the total row
    // names both figures.
    type(form.fleLetszam, "12345");
    type(form.fleNapszam, "3");
    rows = gridRows(form.gridModel());
    EXPECT_TRUE(rows[0].startsWith(QString::fromUtf8("-|-|ÖSSZESÍTÉS 3 napra, 12345 főre:"))) << rows[0].toStdString();
    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qrlNap"), QStringList{"Napok: 3"});
    // The printed headcount is grouped in thousands with a non-breaking space.
    EXPECT_EQ(textsOf(*pages, "qrlLetszam"), QStringList{QString::fromUtf8("Átlag adag: 12\u00a0345")});
}

TEST_F(TapScreensTest, DetailedNutrientsOfTheDayNotIssuedYet)
{
    seedPlannedDay();
    TfrmLekTapReszlKisz form(ctx());
    form.dtpDatumtol->setDate(QDate(2024, 3, 11));
    // On this screen the start date and the day count are disabled. There is no year box and no
    // movement-type range either.
    EXPECT_FALSE(form.dtpDatumtol->isEnabled());
    EXPECT_FALSE(form.fleNapszam->isEnabled());
    EXPECT_EQ(form.cmbEv, nullptr);
    EXPECT_EQ(form.dblcMozgnemtol, nullptr);
    // By name: Ebéd before Reggeli, the code first.
    ASSERT_EQ(form.lbxEtkezesek->count(), 2);
    EXPECT_EQ(form.lbxEtkezesek->item(0)->text(), QString::fromUtf8("02 - Ebéd"));
    EXPECT_EQ(form.lbxEtkezesek->item(1)->text(), "01 - Reggeli");
    // Before any meal is chosen the headcount box shows 1.
    EXPECT_EQ(form.fleLetszam->text(), "1");
    // The day's headcount though it is not issued.
    clickMeal(form.lbxEtkezesek, 1);
    // Reggeli's 120 persons that day, although that headcount is not issued.
    EXPECT_EQ(form.fleLetszam->text(), "120");
    form.BitBtn1->click();
    const QStringList rows = gridRows(form.gridModel());
    // Reggeli's two planned materials plus the three rows above them: five rows.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0].startsWith(QString::fromUtf8("-|-|ÖSSZESÍTÉS 1 napra, 120 főre:||||20,00|2850|")))
        << rows[0].toStdString();
    EXPECT_TRUE(rows[3].startsWith("101|0001|Liszt|10|2|kg|10,00|2000|")) << rows[3].toStdString();
    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qrlDatum"), QStringList{QString::fromUtf8("Dátum: 2024. 03. 11. - 2024. 03. 11.")});
    // The one-day screen prints no movement-type line.
    EXPECT_EQ(textsOf(*pages, "qrlMozgnem"), QStringList{});
    EXPECT_EQ(textsOf(*pages, "qrlNap"), QStringList{"Napok: 1"});
    EXPECT_EQ(textsOf(*pages, "qrlLetszam"), QStringList{QString::fromUtf8("Átlag adag: 120")});
    gabrolix::testing::ExpectLegible(*pages);
    form.btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"LekTapReszlKisz.htm"});
}

TEST_F(TapScreensTest, FoodGroupsAgainstTheNormsOfAnAgeGroup)
{
    TfrmLekTapCsop form(ctx());
    // The comparison caption is on screen before any run.
    EXPECT_EQ(form.Label7->text(), QString::fromUtf8("Összehasonlító adatok a 37/2014 (IV.30) EMMI rendelet alapján"));
    // The age-group box opens on "Próba korcsoport", one of its two entries.
    EXPECT_EQ(form.dblcTapRend->currentText(), QString::fromUtf8("Próba korcsoport"));
    EXPECT_EQ(form.dblcTapRend->count(), 2);
    march(form, {0, 1});
    form.BitBtn1->click();
    widgets::DataSetModel* groups = form.gridModel(0);
    widgets::DataSetModel* nutrients = form.gridModel(1);
    // Liszt 5.7 kg = 5700 g, Tej 2800, Cukor 1000 over 10 persons and 2 days.
    EXPECT_EQ(gridRows(groups), (QStringList{"05|Tej|2\u00a0800,0|140,0|0,0|0,0|0,0",
                                             "10|Gabona|5\u00a0700,0|285,0|1\u00a0000,0|0,0|-715,0",
                                             QString::fromUtf8("99|Egyéb|1\u00a0000,0|50,0|0,0|10,0|40,0")}));
    // In this data the two rows with a non-zero difference are red, and Tej at 0,0 is not.
    EXPECT_EQ(redRows(groups), (QList<bool>{false, true, true}));
    ASSERT_EQ(nutrients->rowCount(), 14);
    // 8100 / 20 = 405 a day, and against the norm of 500 the difference is 405 − 500 = −95.
    EXPECT_EQ(gridRows(nutrients)[0], "Energia KJ:|8100|405|500|0|-95|[KJ]");
    // Tej 2.8 l × 0.0125 g = 35 mg.
    EXPECT_EQ(gridRows(nutrients)[12], "Koleszterin:|35|1,75|0|0|0|[mg]");
    EXPECT_EQ(redRows(nutrients).count(true), 1);

    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "QRLabel20"),
              QStringList{QString::fromUtf8("Összehasonlító adatok a 37/2014 (IV.30) EMMI rendelet alapján")});
    EXPECT_EQ(textsOf(*pages, "qrlKorcs"), QStringList{QString::fromUtf8("Próba korcsoport")});
    EXPECT_EQ(textsOf(*pages, "qrlNap"), QStringList{"Napok: 2"});
    EXPECT_EQ(textsOf(*pages, "qrlLetszam"), QStringList{QString::fromUtf8("Átlag adag: 10")});
    EXPECT_EQ(textsOf(*pages, "qrlEtkezes"), QStringList{QString::fromUtf8("Étkezés:  01 02")});
    // The differences of the three group rows, in grid order.
    EXPECT_EQ(textsOf(*pages, "QRDBText4"), (QStringList{"0,0", "-715,0", "40,0"}));
    // The nutrient table is on the last page. Its labels are numbered from 1, so grid row 12,
    // Koleszterin, is label 13.
    const int last = int(pages->pages.size()) - 1;
    EXPECT_EQ(textsOf(*pages, "qrlNev1", last), QStringList{"Energia KJ:"});
    EXPECT_EQ(textsOf(*pages, "qrlOMenny1", last), QStringList{"8100"});
    EXPECT_EQ(textsOf(*pages, "qrlElt1", last), QStringList{"-95"});
    EXPECT_EQ(textsOf(*pages, "qrlMenny13", last), QStringList{"1,75"});
    EXPECT_EQ(textsOf(*pages, "qrlEltM13", last), QStringList{"[mg]"});
    gabrolix::testing::ExpectLegible(*pages);

    // Another age group: its norms, here none.
    form.dblcTapRend->setCurrentIndex(1);
    form.BitBtn1->click();
    EXPECT_EQ(redRows(form.gridModel(0)), (QList<bool>{false, false, false}));
    form.btnSugo->click();
    EXPECT_EQ(helpTopics, QStringList{"LekTapCsop.htm"});
}

// More than 9999 persons are divided by as typed; a material of a food group the
// group table does not know is named under the result, not silently left out.
TEST_F(TapScreensTest, FoodGroupsTakeLargeHeadcountsAndNameTheMaterialsOfUnknownGroups)
{
    // Moving Tej into group 77, which the group table lacks, takes it out of every row. Its 05 row
    // falls to zero.
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Csoport = '77' WHERE FokonyviSzam = '102'");  // Tej
    TfrmLekTapCsop form(ctx());
    march(form, {0, 1});
    // The notice label is hidden until a run leaves a material out.
    EXPECT_FALSE(form.lblKimaradt->isVisibleTo(&form));
    // Divided by 12000 × 2 = 24000: 5 700 → 0,24, shown as 0,2, and 0,24 − 1 000 → −999,8. Egyéb's
    // 0,04 a day stays under its 10,0 and shows no difference.
    form.fleLetszam->setText("12000");
    form.BitBtn1->click();
    // Liszt 5700 g over 12000 persons and 2 days.
    EXPECT_EQ(gridRows(form.gridModel(0)), (QStringList{"05|Tej|0,0|0,0|0,0|0,0|0,0",
                                                        "10|Gabona|5\u00a0700,0|0,2|1\u00a0000,0|0,0|-999,8",
                                                        QString::fromUtf8("99|Egyéb|1\u00a0000,0|0,0|0,0|10,0|0,0")}));
    EXPECT_TRUE(form.lblKimaradt->isVisibleTo(&form));
    // The notice gives the material's ledger and register numbers, its name and the unknown group
    // code.
    EXPECT_EQ(form.lblKimaradt->text(),
              QString::fromUtf8("Ismeretlen élelmiszercsoport miatt egyik sorban sem szerepel: 102/0001 Tej (77)"));
    // Every group known again: no notice.
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Csoport = '05' WHERE FokonyviSzam = '102'");
    form.BitBtn1->click();
    EXPECT_FALSE(form.lblKimaradt->isVisibleTo(&form));
}

TEST_F(TapScreensTest, AMissingNormColumnIsNamedAndTheScreenStaysUsable)
{
    // Group 12 is added without matching norm columns in TapRendelet.DB.
    exec("INSERT INTO \"Raktar_1\\Anyagcsoport.DB\" (Kod, Megnevezes) VALUES ('12', 'Tojás')");
    TfrmLekTapCsop form(ctx());
    march(form, {0});
    form.BitBtn1->click();
    // The error names both missing columns, E12 and M12, and the group they would belong to.
    EXPECT_EQ(errors, QStringList{QString::fromUtf8("A TapRendelet.DB táblából hiányzik a norma oszlopa:\rE12, M12 (12 - Tojás)")});
    // The run can be retried and the print stays disabled. Both grids keep their own models.
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    EXPECT_FALSE(form.btnNyomtat->isEnabled());
    EXPECT_EQ(form.DBGrid1->model(), form.gridModel(0));
    EXPECT_EQ(form.DBGrid2->model(), form.gridModel(1));
}

TEST_F(TapScreensTest, FoodGroupsOfTheDayNotIssuedYetOpenedFromTheRationForm)
{
    seedPlannedDay();
    // Registering the ration hooks fills both NutrientScreens entry points; the grouped one is
    // then opened like the ration form would.
    RegisterRationHooks();
    const auto& open = analysis::NutrientScreens::csoportos;
    ASSERT_TRUE(open);
    ASSERT_TRUE(analysis::NutrientScreens::reszletes);
    bool shown = false;
    // The queued handler gets the modal dialog. It fails the test and rejects unless the dialog is
    // the grouped one-day screen, and it sets shown once that screen has been checked.
    dialogs.push_back([&](QDialog* d) {
        auto* form = dynamic_cast<TfrmLekTapCsopKisz*>(d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        shown = true;
        EXPECT_EQ(form->dtpDatumtol->date(), QDate(2024, 3, 11));
        // Opened from the ration form, the start date can be changed, unlike the one-day detailed
        // screen.
        EXPECT_TRUE(form->dtpDatumtol->isEnabled());
        // The day's headcount is shown, not typed over; the days may be.
        EXPECT_FALSE(form->fleLetszam->isEnabled());
        EXPECT_TRUE(form->fleNapszam->isEnabled());
        // 120 and 135: 128 persons, 1 day.
        clickMeal(form->lbxEtkezesek, 0);
        clickMeal(form->lbxEtkezesek, 1);
        EXPECT_EQ(form->fleLetszam->text(), "128");
        EXPECT_EQ(form->fleNapszam->text(), "1");
        form->BitBtn1->click();
        // Liszt 5 kg = 5000 g over 128 persons.
        EXPECT_EQ(gridRows(form->gridModel(0))[1], "10|Gabona|5\u00a0000,0|39,1|1\u00a0000,0|0,0|-960,9");
        // Two days halve every daily figure.
        form->fleNapszam->SetValue(2);
        form->BitBtn1->click();
        // 5 000 / 256 = 19,5 and 19,5 − 1 000 = −980,5.
        EXPECT_EQ(gridRows(form->gridModel(0))[1], "10|Gabona|5\u00a0000,0|19,5|1\u00a0000,0|0,0|-980,5");
        // Another day: the headcount and the printed date follow, the figures do not.
        form->dtpDatumtol->setDate(QDate(2024, 3, 12));
        // 12 March has no headcount, so the box falls back to 1. The ration is still the one
        // opened for, so 5 000 / 1 = 5 000 leaves no difference from the norm.
        EXPECT_EQ(form->fleLetszam->text(), "1");
        form->fleNapszam->SetValue(1);
        form->BitBtn1->click();
        EXPECT_EQ(gridRows(form->gridModel(0))[1], "10|Gabona|5\u00a0000,0|5\u00a0000,0|1\u00a0000,0|0,0|0,0");
        auto pages = print(form->btnNyomtat);
        // Without a page model, the page checks are skipped so the dialog still returns.
        EXPECT_TRUE(pages);
        if (pages) {
            EXPECT_EQ(textsOf(*pages, "qrlDatum"), QStringList{QString::fromUtf8("Dátum: 2024. 03. 12. - 2024. 03. 12.")});
            EXPECT_EQ(textsOf(*pages, "qrlMozgnem"), QStringList{});
            gabrolix::testing::ExpectLegible(*pages);
        }
        form->btnSugo->click();
        return int(QDialog::Accepted);
    });
    // No parent widget, with the day the ration form would pass. The help topic is recorded while
    // the dialog runs.
    open(nullptr, ctx(), QDate(2024, 3, 11));
    EXPECT_TRUE(shown);
    EXPECT_EQ(helpTopics, QStringList{"LekTapCsopKisz.htm"});
}

TEST_F(TapScreensTest, EveryScreenFitsTheSmallestScreenAndHasItsHelpTopic)
{
    // All four nutrient screens go through the shared fit-and-help check.
    std::vector<std::unique_ptr<TfrmLek>> forms;
    forms.push_back(std::make_unique<TfrmLekTapReszl>(ctx()));
    forms.push_back(std::make_unique<TfrmLekTapReszlKisz>(ctx()));
    forms.push_back(std::make_unique<TfrmLekTapCsop>(ctx()));
    forms.push_back(std::make_unique<TfrmLekTapCsopKisz>(ctx()));
    expectFitAndHelp(forms);
}

}  // namespace
