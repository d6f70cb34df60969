/*
 * Tests the weekly grid of the à la carte menu. Nutrients and allergens are set on a dish and on
 * materials, and lines are placed inside and outside week 23. FillTmpEtlapHeti collects that
 * week's lines of the chosen groups, and BuildEtlapHetiRacs lays them out as rows per group and
 * columns per day, summing nutrients per cell. Then the cell's labels and the allergen-name
 * helpers are checked.
 */
#include "CartFixture.h"

#include "alacarte/CartEtlapHeti.h"

namespace cartest {
namespace {

TEST_F(CartTest, TheWeekOfTheAlaCarteMenuFillsTheWeeklyGrid)
{
    // Nutrients: the dish per 100 portions, the material per unit.
    db->exec("UPDATE \"ReceptFej.DB\" SET Energia = 1500, Cukor = 40 WHERE EtelKod = '0001'");
    db->exec("UPDATE \"Anyag.DB\" SET Cukor = 20, Hcukor = 1 WHERE NyilvSzam = '0001' AND FokonyviSzam = '201'");
    db->exec("INSERT INTO \"Allergen.DB\" (AzonAl, Allergen, Jeloles) VALUES ('01', 'Glutén', 'gluten.bmp'), "
             "('02', 'Tej', 'tej.bmp'), ('03', 'Tojás', 'tojas.bmp')");
    db->exec("INSERT INTO \"AllergenAny.DB\" (AzonAl, Fokszam, NyilvSzam) VALUES ('02', '201', '0000'), "
             "('01', '201', '0000'), ('03', '201', '0001'), ('02', '201', '0001')");
    const QDate monday(2024, 6, 3);
    dishLine("02", "0001", 2, 10, monday);                // 30 kJ, 0.8 g sugar
    matLine("02", kRound[1], 0.5, 3, monday);             // 10 g sugar, added sugar too
    matLine("03", kRound[1], 1, 1, monday.addDays(6));    // Sunday
    dishLine("01", "0001", 1, 1, monday.addDays(7));      // next week

    const std::vector<menu::HetiIdoszak> weeks = menu::Hetek(2024, false);
    // Hetek counts weeks from index 0, so index 22 is week 23.
    const menu::HetiIdoszak week = weeks[22];  // week 23: June 3..9
    ASSERT_EQ(week.first, monday);
    const auto build = [&](const QStringList& groups) {
        const std::vector<menu::EtlapHetiSor> rows =
            menu::FillTmpEtlapHeti(*db, 1, week.first, week.last, groups, menu::CartForras());
        return menu::BuildEtlapHetiRacs(rows, week.first, menu::SorCimek(rows, menu::SorRend::Kod));
    };
    const menu::EtlapHetiRacs g = build({"01", "02", "03"});
    // Group 01's only line falls on the next Monday, so the first row is group 02 and the rows
    // that have no lines come last, empty.
    EXPECT_EQ(g.sorCim[0], QString::fromUtf8("02 Főételek"));
    EXPECT_EQ(g.sorCim[1], "03 Desszertek");
    EXPECT_TRUE(g.sorCim[2].isEmpty());  // group 01 has no line this week
    // Monday's cell of group 02 holds both the dish and the material.
    EXPECT_EQ(g.tetelek[0][0], QStringList({QString::fromUtf8("Gulyás"), "K1"}));
    EXPECT_EQ(g.tetelek[1][6], QStringList({"K1"}));
    const menu::TEtlapCella& c = g.Cellak[0][0];
    EXPECT_DOUBLE_EQ(c.Energia, 30);
    EXPECT_DOUBLE_EQ(c.Kaloria, 7.17);  // 30 / 4.184 = 7.1702
    // Cukor 0.8 from the dish plus 10 from the material gives 10.8; only the material's 10 g
    // counts as added sugar.
    EXPECT_DOUBLE_EQ(c.Cukor, 10.8);
    EXPECT_DOUBLE_EQ(c.HCukor, 10);

    const CartCellaFeliratok f = CartHetiFeliratok(c, AllergenNevek(*db, 1));
    // The labels round: 7.17 kcal shows as 7, and 10.8 g as 11.
    EXPECT_EQ(f.en, "7KCal");
    EXPECT_EQ(f.cu, "11g");
    EXPECT_EQ(f.zs, "0g/0g");
    // The allergens of both items once each, by name.
    EXPECT_EQ(f.all, QString::fromUtf8("Allergén:Glutén,Tej,Tojás"));
    EXPECT_EQ(f.tar, "Tartalmazhat:");
    // Names with a space, comma or quote are quoted, with the quote doubled; plain names are left
    // bare.
    EXPECT_EQ(AllergenSzoveg({"a b", "c,d", "e\"f", "g"}), "\"a b\",\"c,d\",\"e\"\"f\",g");

    // No group chosen: an empty grid.
    EXPECT_TRUE(build({}).sorCim[0].isEmpty());
    // Lists every group as "code - name", whether or not it has lines.
    EXPECT_EQ(CartCsoportLista(*db, 1), QStringList({"01 - Levesek", QString::fromUtf8("02 - Főételek"), "03 - Desszertek"}));
}

TEST_F(CartTest, AllergenMarksPrintAsTheAllergensNames)
{
    db->exec("INSERT INTO \"Allergen.DB\" (AzonAl, Allergen, Jeloles) VALUES ('01', 'Tej', 'tej.bmp'), "
             "('02', 'Árpa', 'arpa.bmp'), ('03', 'Zeller', 'zeller.bmp'), ('04', 'Búza', 'gluten.bmp'), "
             "('05', 'Rozs', 'gluten.bmp'), ('06', 'Kép nélkül', NULL)");
    const std::vector<AllergenNev> all = AllergenNevek(*db, 1);
    // Six allergens are inserted; the one with a NULL picture is left out, leaving 5.
    EXPECT_EQ(all.size(), 5u) << "an allergen without a picture is no mark";
    // Hungarian order; a picture of two allergens names both; a mark of a deleted one stays as it is.
    EXPECT_EQ(AllergenNevei({"gluten.bmp", "tej.bmp", "torolt.bmp", "arpa.bmp"}, all),
              QStringList({QString::fromUtf8("Árpa"), QString::fromUtf8("Búza"), "Rozs", "Tej", "torolt.bmp"}));
    EXPECT_EQ(AllergenNevei({}, all), QStringList());
}

}  // namespace
}  // namespace cartest
