// The variety index: the counts of the catalogue and the menu, the index and
// its marks, the repeated dishes.
#include "EtlapHetiFixture.h"

#include "menu/Valtozatossag.h"

using namespace gabrolix;
using namespace gabrolix::menu;

TEST(ValtozatossagMarks, IndexAndDaysAsShown)
{
    struct Case {
        std::array<int, 4> F, E;
        const char* shown;
        bool good;
    };
    const Case cases[] = {
        {{30, 25, 10, 15}, {40, 40, 20, 20}, "67", true},  // 80 / 120 = 66.67
        {{30, 15, 10, 5}, {40, 30, 20, 10}, "60", true},   // exactly 60
        {{49, 50, 25, 25}, {100, 50, 50, 50}, "60", false},  // 59.6 shows as 60 but falls short
        {{0, 0, 0, 0}, {0, 0, 0, 0}, "0", false},           // no dish lines
    };
    for (const Case& c : cases) {
        ValtozatossagEredmeny r;
        r.F = c.F;
        r.E = c.E;
        const MutatoText m = MutatoOf(r.Vm());
        EXPECT_EQ(m.text, c.shown) << r.Vm();
        EXPECT_EQ(m.jo, c.good) << r.Vm();
    }
    ValtozatossagEredmeny r;
    r.F = {30, 25, 10, 15};
    r.E = {40, 40, 20, 0};
    EXPECT_DOUBLE_EQ(r.Vg(0), 75);
    EXPECT_DOUBLE_EQ(r.Vg(3), 0);  // no side dishes served
    EXPECT_EQ(MutatoFormat(r.Vg(1)), "62");  // 62.5, half to even

    const std::tuple<int, const char*, bool> days[] = {
        {0, "0 < 20!", false}, {19, "19 < 20!", false}, {20, "20", true}, {22, "22", true}};
    for (const auto& [d, text, good] : days) {
        EXPECT_EQ(NapokText(d).text, text);
        EXPECT_EQ(NapokText(d).jo, good);
    }
}

namespace {

class ValtozatossagTest : public EtlapHetiTest {
protected:
    void SetUp() override
    {
        EtlapHetiTest::SetUp();
        empty("Etelfeleseg.DB");
        exec("INSERT INTO " + R("Etelfeleseg.DB")
             + " VALUES ('101', 'Zöldségleves'), ('102', 'Húsleves'), ('201', 'Sertés'), ('301', 'Főzelék'), "
               "('401', 'Köret'), ('402', 'Rizs'), ('V01', 'Egyéb'), ('501', 'Desszert')");
        exec("UPDATE " + R("ReceptFej.DB") + " SET ValtAzon = '101' WHERE EtelKod = '0001'");
        exec("UPDATE " + R("ReceptFej.DB") + " SET ValtAzon = '201' WHERE EtelKod = '0002'");
        // A second dish of the same name, of no group; one whose name starts with an accent.
        exec("INSERT INTO " + R("ReceptFej.DB") + " (EtelKod, Megnevezes) VALUES ('0004', 'Rántott hús'), "
             "('0005', 'Ázsiai csirke')");
    }
};

}  // namespace

TEST_F(ValtozatossagTest, CountsOfAPeriod)
{
    const QDate mon = Hetfo();
    for (int d = 0; d < 3; ++d)
        addLine(mon.addDays(d), "02", "1000", "0001", 1);  // soup on three days
    addLine(mon, "02", "1000", "0001", 1);                // and twice on Monday
    addLine(mon, "02", "1000", "0002", 1);
    addLine(mon.addDays(1), "02", "1000", "0004", 1);      // the other "Rántott hús"
    addLine(mon.addDays(3), "02", "1000", "0003", 1);      // no kind: no group
    addLine(mon.addDays(4), "02", "002", "0001", 1);       // a material line: no food day
    addLine(mon.addDays(2), "01", "1000", "0002", 1);      // another meal
    addLine(mon.addDays(10), "02", "1000", "0002", 1);     // after the period
    addLine(mon, "02", "1000", "0005", 1);
    addLine(mon.addDays(1), "02", "1000", "0005", 1);

    const ValtozatossagEredmeny r = Valtozatossag(database(), kRoom, mon, mon.addDays(6), {"02"});
    EXPECT_EQ(r.F, (std::array<int, 4>{2, 1, 1, 2}));
    EXPECT_EQ(r.D, 4);
    EXPECT_EQ(r.E, (std::array<int, 4>{4, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(r.Vm(), 6.0 / 5 * 100);
    // In Hungarian order: Á with A, not after Z.
    ASSERT_EQ(r.ismetlodo.size(), 3u);
    EXPECT_EQ(r.ismetlodo[0], std::make_pair(2, QString::fromUtf8("Ázsiai csirke")));
    EXPECT_EQ(r.ismetlodo[1], std::make_pair(4, QString::fromUtf8("Gulyásleves")));
    EXPECT_EQ(r.ismetlodo[2], std::make_pair(2, QString::fromUtf8("Rántott hús")));

    // No meal: nothing of the menu counts.
    const ValtozatossagEredmeny none = Valtozatossag(database(), kRoom, mon, mon.addDays(6), {});
    EXPECT_EQ(none.D, 0);
    EXPECT_EQ(none.osszE(), 0);
    EXPECT_DOUBLE_EQ(none.Vm(), 0);
    EXPECT_TRUE(none.ismetlodo.empty());
}
