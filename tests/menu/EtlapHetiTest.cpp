// The weekly and list menu print without windows: ISO weeks, the work table with
// nutrients of one portion and allergen lists, the cells of the grid, the picture
// slots and the label formats; two workstations filling the table at once.
#include "EtlapHetiFixture.h"

#include "../TwoProcesses.h"
#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "menu/EtlapHeti.h"

using namespace gabrolix;
using namespace gabrolix::menu;

namespace {

struct WeekCase {
    int year, week;
    bool fiveDays;
    QDate first, last;
};

}  // namespace

TEST(EtlapHetiWeeks, IsoWeeksOfTheList)
{
    const WeekCase cases[] = {
        {2025, 1, true, {2024, 12, 30}, {2025, 1, 3}},
        {2025, 1, false, {2024, 12, 30}, {2025, 1, 5}},
        {2025, 12, true, {2025, 3, 17}, {2025, 3, 21}},
        {2025, 52, false, {2025, 12, 22}, {2025, 12, 28}},
        // 2025 has 52 weeks: entry 53 is the first week of 2026.
        {2025, 53, true, {2025, 12, 29}, {2026, 1, 2}},
        {2025, 53, false, {2025, 12, 29}, {2026, 1, 4}},
        // 2026 has 53: entry 53 is its own.
        {2026, 1, true, {2025, 12, 29}, {2026, 1, 2}},
        {2026, 53, true, {2026, 12, 28}, {2027, 1, 1}},
        {2021, 1, true, {2021, 1, 4}, {2021, 1, 8}},
        {2020, 53, false, {2020, 12, 28}, {2021, 1, 3}},
    };
    for (const WeekCase& c : cases) {
        const auto weeks = Hetek(c.year, c.fiveDays);
        ASSERT_EQ(weeks.size(), 53u);
        const HetiIdoszak& p = weeks[size_t(c.week - 1)];
        EXPECT_EQ(p.first, c.first) << c.year << " week " << c.week;
        EXPECT_EQ(p.last, c.last) << c.year << " week " << c.week;
        EXPECT_EQ(p.first.dayOfWeek(), 1);
        if (c.week < 53 || c.year == 2026 || c.year == 2020) {
            EXPECT_EQ(p.first.weekNumber(), c.week);
        }
    }
    EXPECT_EQ(HetText(1, Hetek(2025, true)[0]), QString::fromUtf8("1. hét 2024. 12. 30. - 2025. 01. 03."));
    EXPECT_EQ(HetText(53, Hetek(2026, false)[52]), QString::fromUtf8("53. hét 2026. 12. 28. - 2027. 01. 03."));
}

TEST(EtlapHetiWeeks, PreselectedWeek)
{
    // The current month's number counted as a week, in the current year only.
    EXPECT_EQ(AlapHetIndex(2025, {2025, 3, 10}), 2);
    EXPECT_EQ(AlapHetIndex(2025, {2025, 12, 31}), 11);
    EXPECT_EQ(AlapHetIndex(2025, {2025, 1, 1}), 0);
    EXPECT_EQ(AlapHetIndex(2024, {2025, 3, 10}), 0);
}

TEST(EtlapHetiLists, AllergenListFormatAndMerge)
{
    EXPECT_EQ(AllergenListText({"gluten.bmp", "tej.bmp"}), "\"gluten.bmp\",\"tej.bmp\",");
    EXPECT_EQ(AllergenListText({}), "");
    const std::pair<const char*, QStringList> parsed[] = {
        {"\"gluten.bmp\",\"tej.bmp\",", {"gluten.bmp", "tej.bmp"}},
        {"", {}},
        {"\"a,b.bmp\",", {"a,b.bmp"}},  // a comma inside quotes stays
        {",,\"x.bmp\",", {"x.bmp"}},
    };
    for (const auto& [text, list] : parsed)
        EXPECT_EQ(ParseAllergenList(QString::fromUtf8(text)), list) << text;

    QStringList set{"Tej.bmp"};
    MergeAllergenek(set, {"tej.bmp", "gluten.bmp", "", "zeller.bmp", "GLUTEN.BMP"});
    EXPECT_EQ(set, QStringList({"gluten.bmp", "Tej.bmp", "zeller.bmp"}));
}

TEST(EtlapHetiLists, PictureSlots)
{
    QStringList marks;
    for (int i = 1; i <= 12; ++i)
        marks << QStringLiteral("k%1.bmp").arg(i, 2, 10, QChar(u'0'));
    const std::pair<int, QStringList> cases[] = {
        {0, {}},
        {3, marks.mid(0, 3)},
        {8, marks.mid(0, 8)},
        {9, marks.mid(0, 7) << "figyelem.bmp"},
        {12, marks.mid(0, 7) << "figyelem.bmp"},
    };
    for (const auto& [n, slots] : cases)
        EXPECT_EQ(KepSlotok(marks.mid(0, n)), slots) << n;
}

TEST(EtlapHetiLists, LabelFormats)
{
    TEtlapCella empty;
    const CellaFeliratok e = HetiFeliratok(empty);
    EXPECT_EQ(e.en, "0KCal/0KJ");
    EXPECT_EQ(e.sz, "0,0g");
    EXPECT_EQ(e.zs, "0,0g/0g");
    EXPECT_EQ(e.so, "0,00g");

    TEtlapCella c;
    c.Kaloria = 250;
    c.Energia = 1046;
    c.Szenhidrat = 32.25;  // half to even: 32,2
    c.Feherje = 20.35;
    c.Cukor = 8;
    c.Zsir = 15.04;
    c.ZsirTe = 5.5;  // 6
    c.So = 1.505;
    const CellaFeliratok f = HetiFeliratok(c);
    EXPECT_EQ(f.en, "250KCal/1046KJ");
    EXPECT_EQ(f.sz, "32,2g");
    EXPECT_EQ(f.fe, "20,4g");
    EXPECT_EQ(f.cu, "8,0g");
    EXPECT_EQ(f.zs, "15,0g/6g");
    EXPECT_EQ(f.so, "1,50g");

    // "0.##": the whole part and at most two decimals, trailing zeros dropped.
    const std::tuple<const char*, double, const char*> lists[] = {
        {"0.##Kcal", 250.0, "250Kcal"}, {"0.##g", 12.5, "12,5g"}, {"0.##g", 0, "0g"},
        {"0.##g", 12.345, "12,34g"},    {"0.##g", 0.005, "0g"},   {"0.##g", 1234.567, "1234,57g"},
    };
    for (const auto& [mask, v, text] : lists)
        EXPECT_EQ(hu::FormatFloat(QString::fromUtf8(mask), v), QString::fromUtf8(text)) << mask << ' ' << v;
}

// ---------------------------------------------------------------- the work table

namespace {

double Field(const std::optional<double>& v)
{
    return v.value_or(-1);
}

}  // namespace

TEST_F(EtlapHetiTest, FillWritesOnePortionOfDishesAndMaterials)
{
    const QDate mon = Hetfo();
    const qint64 soup = addLine(mon, "02", "1000", "0001", 1);
    const qint64 milk = addLine(mon, "02", "002", "0001", 0.5);
    const qint64 flour = addLine(mon, "02", "001", "0001", 2);
    addLine(mon, "02", "003", "0001", 1);      // unit G missing from Mertegys.DB: no row
    addLine(mon, "02", "1000", "0099", 1);     // no such dish: no row
    addLine(mon, "01", "1000", "0001", 1);     // another meal
    addLine(mon.addDays(7), "02", "1000", "0001", 1);  // after the week
    const qint64 meat = addLine(mon.addDays(4), "02", "1000", "0002", 2);

    db::Query back(database());
    const auto rows = FillTmpEtlapHeti(database(), kRoom, mon, mon.addDays(4), {"02"}, EtkezesForras(), &back);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].etlapAzon, soup);
    EXPECT_EQ(rows[1].etlapAzon, milk);
    EXPECT_EQ(rows[2].etlapAzon, flour);
    EXPECT_EQ(rows[3].etlapAzon, meat);
    EXPECT_EQ(rows.size(), size_t(MasterTest::rows("TmpEtlapHeti.DB")));

    // A dish of 1 portion: the values of 100 portions / 100.
    const EtlapHetiSor& s = rows[0];
    EXPECT_EQ(s.etkKod, "02");
    EXPECT_EQ(s.etkTip, QString::fromUtf8("Ebéd"));
    EXPECT_EQ(s.megnevezes, QString::fromUtf8("Gulyásleves"));
    EXPECT_EQ(s.mertekegyseg, "Adag");
    EXPECT_EQ(s.fokSzam, "1000");
    EXPECT_EQ(s.nyilvSzam, "0001");
    EXPECT_EQ(s.tip, "E");
    EXPECT_EQ(s.enorma, "1");
    EXPECT_DOUBLE_EQ(Field(s.energia), 1046);
    EXPECT_DOUBLE_EQ(s.kaloria, 250.0);
    EXPECT_DOUBLE_EQ(Field(s.feherje), 20);
    EXPECT_DOUBLE_EQ(Field(s.hCukor), 2);
    EXPECT_DOUBLE_EQ(Field(s.hSo), 1);
    // Every allergen of the ingredients once, in name order; the may-contain ones apart.
    EXPECT_EQ(s.allergen, QStringList({"gluten.bmp", "tej.bmp"}));
    EXPECT_EQ(s.tartalmazhat, QStringList({"zeller.bmp"}));

    // A material flagged as added sugar and salt: its sugar and salt in both fields.
    const EtlapHetiSor& m = rows[1];
    EXPECT_EQ(m.megnevezes, "Tej");
    EXPECT_EQ(m.mertekegyseg, "L");
    EXPECT_EQ(m.fokSzam, "002");
    EXPECT_DOUBLE_EQ(Field(m.cukor), 23.5);
    EXPECT_DOUBLE_EQ(Field(m.hCukor), 23.5);
    EXPECT_DOUBLE_EQ(Field(m.hSo), 0.6);
    EXPECT_DOUBLE_EQ(Field(m.energia), 1350);
    EXPECT_DOUBLE_EQ(m.kaloria, 322.66);  // 1350 / 4.184 = 322.6577
    EXPECT_EQ(m.allergen, QStringList({"tej.bmp"}));
    // Unflagged: added sugar and salt stay blank.
    EXPECT_FALSE(rows[2].hCukor.has_value());
    EXPECT_FALSE(rows[2].hSo.has_value());
    EXPECT_DOUBLE_EQ(Field(rows[2].cukor), 20);
    // A dish without added sugar or salt values keeps them blank.
    EXPECT_FALSE(rows[3].hCukor.has_value());
    EXPECT_DOUBLE_EQ(Field(rows[3].energia), 3000);  // 2 portions of 150000 / 100

    // The table holds the same, lists in their text form.
    db::Query q(database(), "SELECT Energia, Kaloria, Allergen, Tartalmazhat, HCukor FROM " + R("TmpEtlapHeti.DB")
                                + " WHERE EtlapAzon = :a");
    q.SetParam(":a", soup);
    q.Open();
    EXPECT_DOUBLE_EQ(q.FieldByName("Energia").AsFloat(), 1046);
    EXPECT_DOUBLE_EQ(q.FieldByName("Kaloria").AsFloat(), 250);
    EXPECT_EQ(q.FieldByName("Allergen").AsString(), "\"gluten.bmp\",\"tej.bmp\",");
    EXPECT_EQ(q.FieldByName("Tartalmazhat").AsString(), "\"zeller.bmp\",");
    q.SetParam(":a", flour);
    q.Close();
    q.Open();
    EXPECT_TRUE(q.FieldByName("HCukor").IsNull());

    // The read-back in date, meal name, item name order.
    QStringList order;
    for (back.First(); !back.Eof(); back.Next())
        order << back.FieldByName("Megnevezes").AsString();
    EXPECT_EQ(order, QStringList({"Gulyásleves", "Liszt", "Tej", "Rántott hús"}));
}

TEST_F(EtlapHetiTest, FillWithoutMealsEmptiesTheTable)
{
    addLine(Hetfo(), "02", "1000", "0001", 1);
    FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo(), {"01", "02"});
    EXPECT_EQ(rows("TmpEtlapHeti.DB"), 1);
    EXPECT_TRUE(FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo(), {}).empty());
    EXPECT_EQ(rows("TmpEtlapHeti.DB"), 0);
    // A range whose start lies after its end.
    addLine(Hetfo().addDays(1), "02", "1000", "0001", 1);
    EXPECT_TRUE(FillTmpEtlapHeti(database(), kRoom, Hetfo().addDays(1), Hetfo(), {"02"}).empty());
}

// The à la carte menu fills the same table from its own lines and groups.
TEST_F(EtlapHetiTest, FillFromTheALaCarteMenu)
{
    exec("INSERT INTO " + R("CartCsop.db") + " VALUES ('01', 'Levesek'), ('02', 'Főételek')");
    exec("INSERT INTO " + R("ReceptFej.DB") + " (EtelKod, Megnevezes, Energia) VALUES ('0010', 'Húsleves', 1500)");
    exec("INSERT INTO " + R("CartEtlap.DB") + " (Datum, Csoport, FokSzam, Etelkod, Mennyiseg) VALUES "
         "('2025-03-17', '01', '1000', '0010', 2), ('2025-03-17', '02', '002', '0001', 0.5), "
         "('2025-03-17', '03', '1000', '0010', 1)");
    const auto rows = FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo(), {"01", "02"}, CartForras());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].etkKod, "01");
    EXPECT_EQ(rows[0].etkTip, "Levesek");
    EXPECT_TRUE(rows[0].tip.isEmpty());
    EXPECT_DOUBLE_EQ(Field(rows[0].energia), 30);
    EXPECT_DOUBLE_EQ(rows[0].kaloria, 7.17);
    EXPECT_EQ(rows[1].etkTip, QString::fromUtf8("Főételek"));
    EXPECT_DOUBLE_EQ(Field(rows[1].cukor), 23.5);
    EXPECT_EQ(rows[1].allergen, QStringList({"tej.bmp"}));
}

// ---------------------------------------------------------------- cells

TEST_F(EtlapHetiTest, CellsSumTheirRowsAndMergeTheirMarks)
{
    seedWeek();
    nineAllergens();
    addLine(Hetfo(), "02", "004", "0001", 0.1);
    addLine(Hetfo().addDays(1), "03", "1000", "0001", 1);
    const auto rows = FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo().addDays(6), {"01", "02", "03"});

    // By meal type: Ebéd (E), Reggeli (R), Vacsora (V).
    const auto titles = SorCimek(rows, SorRend::TipEnorma);
    EXPECT_EQ(titles[0], QString::fromUtf8("02 Ebéd"));
    EXPECT_EQ(titles[1], "01 Reggeli");
    EXPECT_EQ(titles[2], "03 Vacsora");
    EXPECT_TRUE(titles[3].isEmpty());
    // By code for the à la carte groups.
    EXPECT_EQ(SorCimek(rows, SorRend::Kod)[0], "01 Reggeli");

    const EtlapHetiRacs g = BuildEtlapHetiRacs(rows, Hetfo(), titles);
    // Monday lunch: the lines as entered.
    EXPECT_EQ(g.tetelek[0][0], QStringList({"Gulyásleves", "Rántott hús", "Mogyorókrém"}));
    const TEtlapCella& c = g.Cellak[0][0];
    EXPECT_DOUBLE_EQ(c.Energia, 1046 + 1500 + 2000);
    EXPECT_DOUBLE_EQ(c.Feherje, 20 + 30);
    EXPECT_DOUBLE_EQ(c.Kaloria, 250 + 358.51 + 478.01);
    // Nine distinct marks and two repeated ones: each once, sorted; the print takes 7 and the warning.
    EXPECT_EQ(c.AllergenDb, 9);
    EXPECT_EQ(c.Allergenek.first(), "diofelek.bmp");
    EXPECT_EQ(c.Allergenek.last(), "zeller.bmp");
    EXPECT_EQ(KepSlotok(c.Allergenek).size(), 8);
    EXPECT_EQ(KepSlotok(c.Allergenek).last(), "figyelem.bmp");
    // Tuesday dinner, Saturday lunch; Sunday and Saturday breakfast stay empty.
    EXPECT_EQ(g.tetelek[2][1], QStringList({"Gulyásleves"}));
    EXPECT_EQ(g.tetelek[0][5], QStringList({"Rántott hús"}));
    EXPECT_TRUE(g.tetelek[1][5].isEmpty());
    EXPECT_EQ(g.Cellak[1][6].AllergenDb, 0);
    // Breakfast: a dish and a material sharing the milk mark.
    EXPECT_EQ(g.Cellak[1][2].Allergenek, QStringList({"tej.bmp"}));
    EXPECT_DOUBLE_EQ(g.Cellak[1][2].HCukor, 20 + 11.75);
    // A row title the build did not give gets no cells.
    auto others = titles;
    others[4] = QString::fromUtf8("07 Uzsonna");
    EXPECT_TRUE(BuildEtlapHetiRacs(rows, Hetfo(), others).tetelek[4][0].isEmpty());
}

// Seven meals: only the first five by type and norm get rows.
TEST_F(EtlapHetiTest, FiveMealRowsAtMost)
{
    exec("INSERT INTO " + R("Etkezesek.DB")
         + " VALUES ('04', 'Uzsonna', 80, '2', 'U'), ('05', 'Tízórai', 80, '1', 'T'), ('06', 'Diétás ebéd', 420, '2', 'E'), "
           "('07', 'Éjszakai', 100, '1', 'Z')");
    for (const char* code : {"01", "02", "03", "04", "05", "06", "07"})
        addLine(Hetfo(), code, "1000", "0001", 1);
    const auto rows =
        FillTmpEtlapHeti(database(), kRoom, Hetfo(), Hetfo(), {"01", "02", "03", "04", "05", "06", "07"});
    ASSERT_EQ(rows.size(), 7u);
    const auto titles = SorCimek(rows, SorRend::TipEnorma);
    EXPECT_EQ(titles[0], QString::fromUtf8("02 Ebéd"));
    EXPECT_EQ(titles[1], QString::fromUtf8("06 Diétás ebéd"));
    EXPECT_EQ(titles[2], "01 Reggeli");
    EXPECT_EQ(titles[3], QString::fromUtf8("05 Tízórai"));
    EXPECT_EQ(titles[4], "04 Uzsonna");
}

// Two workstations build the week of one store room at the same moment: each
// fill is whole (never the other's rows mixed in) and each sees its own build.
TEST_F(EtlapHetiTest, TwoWorkstationsFillingAtOnceKeepTheirBuildsApart)
{
    seedWeek();
    const QString root = dbPath;
    ctx().CloseDb();
    constexpr int kRounds = 25;
    const auto fill = [root](const QString& meal, int expected) {
        db::Database db(root);
        for (int i = 0; i < kRounds; ++i) {
            db::Query back(db);
            const auto rows = FillTmpEtlapHeti(db, kRoom, Hetfo(), Hetfo().addDays(6), {meal}, EtkezesForras(), &back);
            int own = 0;
            for (back.First(); !back.Eof(); back.Next())
                own += back.FieldByName("EtkKod").AsString() == meal ? 1 : 100;
            if (int(rows.size()) != expected || own != expected)
                return 1;
        }
        return 0;
    };
    gabrolix::testing::OtherWorkstation other([&](gabrolix::testing::OtherWorkstation& me) {
        me.send('r');
        return fill("01", 10);
    });
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.receive(), 'r');
    EXPECT_EQ(fill("02", 11), 0);
    EXPECT_EQ(other.wait(), 0);
    const int n = rows("TmpEtlapHeti.DB");
    EXPECT_TRUE(n == 10 || n == 11) << n;
}
