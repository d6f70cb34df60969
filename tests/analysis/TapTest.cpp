// The nutrient analyses on small fixtures worked out by hand: the materials with
// their nutrients and the three summary rows; the food groups and fourteen nutrient
// rows against invented norms of an age group, the deviation rule, a norm column
// missing; the norm columns a food group added later gets.

#include "AnalysisTest.h"

#include "analysis/Tap.h"
#include "db/FoodGroups.h"
#include "db/PrivateTable.h"

namespace analysistest {
namespace {

using Values = std::vector<std::pair<QString, QVariant>>;

class TapTest : public AnalysisTest {
protected:
    void material(const QString& fok, const QString& nyilv, const QString& nev, const QString& csoport,
                  const Values& nutrients)
    {
        QStringList cols{"FokonyviSzam", "NyilvSzam", "Megnevezes", "Csoport", "Mertekegyseg"};
        db::Params params{{":c0", fok}, {":c1", nyilv}, {":c2", nev}, {":c3", csoport}, {":c4", "kg"}};
        for (const auto& [f, v] : nutrients) {
            params.emplace_back(QStringLiteral(":c%1").arg(cols.size()), v);
            cols << f;
        }
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i)
            marks << QStringLiteral(":c%1").arg(i);
        db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(data->t("Anyag.DB"), cols.join(','), marks.join(',')),
                 params);
    }
    void line(const QDate& d, const QString& etk, const QString& fok, const QString& nyilv, double q, double ar = 0)
    {
        data->kiszabat(d, etk, "Étkezés", fok, nyilv, q, ar, 0);
    }
    // A line of the day's ration not issued yet.
    void planned(const QDate& d, const QString& etk, const QString& nev, const QString& fok, const QString& nyilv,
                 double q)
    {
        db->exec(QStringLiteral("INSERT INTO %1 (FokSzam, NyilvSzam, Mennyiseg, Datum, EtkKod, EtkTip) "
                                "VALUES (:f, :n, :q, :d, :e, :t)")
                     .arg(data->t("TmpKiszabat.db")),
                 {{":f", fok}, {":n", nyilv}, {":q", q}, {":d", d}, {":e", etk}, {":t", nev}});
    }
    void group(const QString& kod, const QString& nev)
    {
        db->exec(QStringLiteral("INSERT INTO %1 (Kod, Megnevezes) VALUES (:k, :n)").arg(data->t("Anyagcsoport.DB")),
                 {{":k", kod}, {":n", nev}});
    }
    // An age group with invented norms; the columns not named stay blank.
    void norms(const QString& name, const Values& values)
    {
        QStringList cols{"Megnevezes"}, marks{":c0"};
        db::Params params{{":c0", name}};
        for (const auto& [c, v] : values) {
            marks << QStringLiteral(":c%1").arg(cols.size());
            params.emplace_back(marks.back(), v);
            cols << c;
        }
        db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(data->t("TapRendelet.DB"), cols.join(','),
                                                                         marks.join(',')),
                 params);
    }

    const QDate d4{2024, 3, 4}, d5{2024, 3, 5}, d6{2024, 3, 6}, d9{2024, 3, 9};
    TapParams issued(int letszam, int napok, const QStringList& etk = {"01", "02"}) const
    {
        return {1, RationSource::Issued, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, {"05", "08"}, etk, letszam, napok};
    }
};

// ---------------------------------------------------------------- materials

class TapReszlTest : public TapTest {
protected:
    void SetUp() override
    {
        TapTest::SetUp();
        material("101", "0001", "Liszt", "10",
                 {{"Energia", 1500}, {"Feherje", 100}, {"Zsir", 10}, {"Szenhidrat", 700}, {"Koleszterin", 0.0274},
                  {"Kalcium", 0.2}});
        material("101", "0002", "Só", "99", {{"So", 1}, {"Hso", true}});
        material("102", "0002", "Tengeri só", "99", {{"So", 1}, {"Hso", true}});
        material("102", "0001", "Cukor", "99", {{"Cukor", 1}, {"Energia", 16}, {"Hcukor", true}});
        data->letszam(d4, "01", 10);
        data->letszam(d4, "02", 20);
        data->letszam(d9, "02", 6);
        data->letszam(d5, "01", 12, true, "01");  // another movement type
        // Liszt for two meals on two days; 0.125 of each salt, 0.375 of sugar.
        line(d4, "01", "101", "0001", 1.5, 300);
        line(d4, "02", "101", "0001", 3, 600);
        line(d9, "02", "101", "0001", 0.5, 100);
        line(d4, "02", "101", "0002", 0.125, 1.25);
        line(d4, "01", "102", "0002", 0.125, 1);
        line(d4, "01", "102", "0001", 0.375, 0.75);
        // Left out: a headcount of another movement type, a day without headcount, another meal.
        line(d5, "01", "101", "0001", 100, 9999);
        line(d6, "01", "101", "0001", 100, 9999);
        data->letszam(d4, "03", 1);
        line(d4, "03", "101", "0001", 100, 9999);
    }
    QStringList run(const TapParams& p, const QString& napok, const QString& letszam)
    {
        db::PrivateTable tmp(*db, "TmpTapReszl.db");
        RunTapReszl(*db, p, napok, letszam, tmp);
        return Rows(tmp.dataset(), {"FokSzam", "NyilvSzam", "Megnevezes", "Csoport", "Mennyiseg", "Mertegys", "Netto",
                                    "Energia", "Kaloria", "Feherje", "Zsir", "Szenhidrat", "Cukor", "Koleszterin",
                                    "Kalcium", "So", "HSo", "HCukor"});
    }
};

TEST_F(TapReszlTest, MaterialsTotalAverageAndSeparator)
{
    // Fields: key | name | group | quantity | unit | value | kJ | kcal | protein | fat | carbohydrate |
    // sugar | cholesterol | calcium | salt | added salt | added sugar.
    EXPECT_EQ(run(issued(12, 5), "5", "12"),
              (QStringList{
                  // Kalória of the total from the total energy: 7506 / 4.184, not 1792.54 + 1.43.
                  // Added salt 0.12 + 0.12, salt the rounded sum 0.25; cholesterol two decimals.
                  "-|-|ÖSSZESÍTÉS 5 napra, 12 főre:||||1003|7506|1793,98|500|50|3500|0,38|0,14|1|0,25|0,24|0,38",
                  // Per person and day: everything / 60; cholesterol three decimals.
                  "-|--|ÖSSZESÍTÉS átlag 1 napra, 1 főre:||||16,72|125,1|29,9|8,33|0,83|58,33|0,01|0,002|0,02|0|0|0,01",
                  "--|-||||||||||||||||",
                  "101|0001|Liszt|10|5|kg|1000|7500|1792,54|500|50|3500|0|0,137|1|0|0|0",
                  // 0.125 g is stored as 0.12, 0.375 g as 0.38.
                  "101|0002|Só|99|0,12|kg|1,25|0|0|0|0|0|0|0|0|0,12|0,12|0",
                  "102|0001|Cukor|99|0,38|kg|0,75|6|1,43|0|0|0|0,38|0|0|0|0|0,38",
                  "102|0002|Tengeri só|99|0,12|kg|1|0|0|0|0|0|0|0|0|0,12|0,12|0",
              }));
}

TEST_F(TapReszlTest, OnePersonOneDayAndNoMeal)
{
    // Headcount and days 1: the average equals the total but for the cholesterol's third decimal.
    const QStringList rows = run(issued(1, 1), "1", "1");
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[0].section('|', 6), "1003|7506|1793,98|500|50|3500|0,38|0,14|1|0,25|0,24|0,38");
    EXPECT_EQ(rows[1].section('|', 6), "1003|7506|1793,98|500|50|3500|0,38|0,137|1|0,25|0,24|0,38");
    // No meal chosen: the three summary rows, all 0.
    EXPECT_EQ(run(issued(1, 1, {}), "1", "1"),
              (QStringList{"-|-|ÖSSZESÍTÉS 1 napra, 1 főre:||||0|0|0|0|0|0|0|0|0|0|0|0",
                           "-|--|ÖSSZESÍTÉS átlag 1 napra, 1 főre:||||0|0|0|0|0|0|0|0|0|0|0|0", "--|-||||||||||||||||"}));
}

TEST_F(TapReszlTest, PlannedDayCountsEveryLineOfTheChosenMeals)
{
    // The day's ration: no date, movement type or headcount condition.
    planned(d6, "01", "Reggeli", "101", "0001", 2);
    planned(d6, "02", "Ebéd", "101", "0001", 1);
    TapParams p{1, RationSource::Planned, {}, {}, {"01"}, 4, 1};
    const QStringList rows = run(p, "1", "4");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3], "101|0001|Liszt|10|2|kg|0|3000|717,02|200|20|1400|0|0,055|0,4|0|0|0");
    EXPECT_EQ(rows[1].section('|', 7, 9), "750|179,25|50");
}

// ---------------------------------------------------------------- food groups

TEST(Elteres, TheDeviationRule)
{
    struct Case {
        double napi, min, max, elteres;
    } cases[] = {
        {0, 50, 0, -50},     // a minimum and no intake
        {6666.7, 0, 0, 0},   // a maximum of 0 is none
        {40, 40, 60, 0},     // equal to the minimum
        {60, 40, 60, 0},     // equal to the maximum
        {30, 40, 60, -10},   // below
        {61.5, 40, 60, 1.5}, // above
        {4.7, 5, 4, 0.7},    // a minimum above the maximum: the maximum's deviation
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Elteres(c.napi, c.min, c.max), c.elteres, 1e-9) << c.napi << " " << c.min << " " << c.max;
}

class TapCsopTest : public TapTest {
protected:
    void SetUp() override
    {
        TapTest::SetUp();
        for (auto [k, n] : {std::pair{"01", "Hús"}, {"05", "Tej"}, {"07", "Zöldség"}, {"10", "Gabona"}, {"99", "Egyéb"}})
            group(k, QString::fromUtf8(n));
        // Invented norms, not the decree's.
        norms("Teszt 1", {{"E01", 0}, {"M01", 0}, {"E05", 50}, {"E07", 5}, {"M07", 4}, {"E10", 4}, {"M99", 30},
                          {"EEnergia", 3000}, {"MEnergia", 3500}, {"EFeherje", 150}, {"MKoleszterin", 300}});
        norms("Teszt 2", {{"E05", 1}});
        // Units of 1 kg (MenySzorzo 10 x 100 g), the egg's of 100 g.
        material("101", "0011", "Csirke", "01",
                 {{"MenySzorzo", 10}, {"Energia", 5000}, {"Feherje", 200}, {"AllatiFeh", 180}, {"Koleszterin", 0.7}});
        material("101", "0012", "Répa", "07", {{"MenySzorzo", 10}, {"Energia", 1000}, {"Rost", 30}});
        material("101", "0013", "Liszt", "10", {{"MenySzorzo", 10}});
        material("101", "0014", "Víz", "10", {{"MenySzorzo", 0}, {"Kalcium", 1}});
        material("101", "0016", "Tojás", "99", {{"MenySzorzo", 1}});
        material("101", "0015", "Árva", "12", {{"MenySzorzo", 10}, {"Energia", 999999}});
        data->letszam(d4, "01", 3);
        data->letszam(d5, "01", 3, true, "01");
        line(d4, "01", "101", "0013", 0.0125);  // 12.5 g
        line(d4, "01", "101", "0012", 0.0135);  // 13.5 g
        line(d4, "01", "101", "0016", 1);       // 100 g
        line(d4, "01", "101", "0011", 2);
        line(d4, "01", "101", "0014", 5);
        line(d4, "01", "101", "0015", 1);       // its group has no row
        line(d5, "01", "101", "0011", 100);     // another movement type
        line(d6, "01", "101", "0011", 100);     // no headcount
    }
    struct Result {
        QStringList groups, nutrients;
    };
    Result run(const TapCsopParams& p)
    {
        db::PrivateTable csop(*db, "TmpTapCsop.db"), csop2(*db, "TmpTapCsop2.DB");
        RunTapCsop(*db, p, csop, csop2);
        return {Rows(csop.dataset(), {"Csoport", "Megnevezes", "OsszMenny", "NapiMenny", "EloirasMin", "EloirasMax",
                                      "Elteres"}),
                Rows(csop2.dataset(),
                     {"Megnevezes", "OsszMenny", "NapiMenny", "EloirasMin", "EloirasMax", "Elteres", "TartMert"})};
    }
    TapCsopParams params(RationSource source = RationSource::Issued) const
    {
        TapCsopParams p;
        static_cast<TapParams&>(p) = issued(3, 1, {"01"});
        p.source = source;
        p.korcsoport = "Teszt 1";
        return p;
    }
};

TEST_F(TapCsopTest, GroupsAndNutrientsAgainstTheNorms)
{
    const Result r = run(params());
    EXPECT_EQ(r.groups, (QStringList{
                            // A maximum of 0 gives no positive deviation.
                            "01|Hús|2000|666,7|0|0|0",
                            // A minimum of 50 and no intake.
                            "05|Tej|0|0|50|0|-50",
                            // 13.5 g stored as 14, 14 / 3 = 4.7; the minimum above the maximum.
                            "07|Zöldség|14|4,7|5|4|0,7",
                            // 12.5 g stored as 12; water adds no grams; 4.0 equals the minimum.
                            "10|Gabona|12|4|4|0|0",
                            // 100 g over 3 persons and 1 day.
                            "99|Egyéb|100|33,3|0|30|3,3",
                        }));
    EXPECT_EQ(r.nutrients, (QStringList{
                               "Energia KJ:|10013,5|3337,8|3000|3500|0|[KJ]",
                               "Energia Kcal:|2393,3|797,8|0|0|0|[Kcal]",
                               "Fehérje:|400|133,3|150|0|-16,7|[g]",
                               "Áll. Fehérje:|360|120|0|0|0|[g]",
                               "Zsír:|0|0|0|0|0|[g]",
                               "Telített zsír:|0|0|0|0|0|[g]",
                               "Szénhidrát:|0|0|0|0|0|[g]",
                               "Cukor:|0|0|0|0|0|[g]",
                               "Só:|0|0|0|0|0|[g]",
                               "Hamu:|0|0|0|0|0|[g]",
                               "Rost:|0,4|0,1|0|0|0|[g]",
                               "Transz szírsav:|0|0|0|0|0|[g]",
                               // Milligrams, all decimals in the total, two in the daily figure.
                               "Koleszterin:|1400|466,67|0|300|166,67|[mg]",
                               // Water's calcium counts though it adds no grams.
                               "Kálcium:|5|1,7|0|0|0|[g]",
                           }));
    // Another age group, two days: every daily figure halves.
    TapCsopParams p = params();
    p.napok = 2;
    p.korcsoport = "Teszt 2";
    const Result two = run(p);
    EXPECT_EQ(two.groups[1], "05|Tej|0|0|1|0|-1");
    EXPECT_EQ(two.groups[4], "99|Egyéb|100|16,7|0|0|0");
    EXPECT_EQ(two.nutrients[0], "Energia KJ:|10013,5|1668,9|0|0|0|[KJ]");
}

TEST_F(TapCsopTest, NoMealLeavesTheMinimaAsDeviations)
{
    TapCsopParams p = params();
    p.etkKodok.clear();
    const Result r = run(p);
    EXPECT_EQ(r.groups, (QStringList{"01|Hús|0|0|0|0|0", "05|Tej|0|0|50|0|-50", "07|Zöldség|0|0|5|4|-5",
                                     "10|Gabona|0|0|4|0|-4", "99|Egyéb|0|0|0|30|0"}));
    EXPECT_EQ(r.nutrients[0], "Energia KJ:|0|0|3000|3500|-3000|[KJ]");
    EXPECT_EQ(r.nutrients.size(), 14);
}

TEST_F(TapCsopTest, PlannedDayCountsAnimalProteinInProtein)
{
    // 10 g protein and 4 g animal protein per unit, 2 units: 28 g and 8 g.
    material("102", "0001", "Sajt", "05", {{"MenySzorzo", 10}, {"Feherje", 10}, {"AllatiFeh", 4}});
    planned(d6, "01", "Reggeli", "102", "0001", 2);
    // A meal of the day without a headcount row drops out.
    planned(d6, "03", "Vacsora", "102", "0001", 50);
    data->letszam(d6, "01", 3, false);
    TapCsopParams p = params(RationSource::Planned);
    p.etkKodok = {"01", "03"};
    p.allatiFeherjevel = true;
    const Result r = run(p);
    EXPECT_EQ(r.groups[1], "05|Tej|2000|666,7|50|0|0");
    EXPECT_EQ(r.nutrients[2].section('|', 0, 2), "Fehérje:|28|9,3");
    EXPECT_EQ(r.nutrients[3].section('|', 0, 2), "Áll. Fehérje:|8|2,7");
    // The period form counts the protein alone.
    p.allatiFeherjevel = false;
    EXPECT_EQ(run(p).nutrients[2].section('|', 0, 1), "Fehérje:|20");
}

TEST_F(TapCsopTest, AMissingNormColumnIsNamedAndNothingIsWritten)
{
    group("11", "Tojás");
    db::PrivateTable csop(*db, "TmpTapCsop.db"), csop2(*db, "TmpTapCsop2.DB");
    db->exec("INSERT INTO " + csop.sql() + " (Csoport) VALUES ('xx')");
    try {
        RunTapCsop(*db, params(), csop, csop2);
        FAIL() << "no refusal";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), "A TapRendelet.DB táblából hiányzik a norma oszlopa:\rE11, M11 (11 - Tojás)");
    }
    csop.dataset().Refresh();
    EXPECT_EQ(Rows(csop.dataset(), {"Csoport"}), QStringList{"xx"});

    // The columns of the group added: the run goes through, the norm blank.
    EXPECT_EQ(db::AddFoodGroupNormColumns(*db, "r1", {1}), (QStringList{"E11", "M11"}));
    EXPECT_EQ(db::AddFoodGroupNormColumns(*db, "r1", {1}), QStringList{});
    EXPECT_EQ(db->checkStructure(1), QStringList{});
    RunTapCsop(*db, params(), csop, csop2);
    EXPECT_EQ(Rows(csop.dataset(), {"Csoport", "OsszMenny", "Elteres"})[4], "11|0|0");
}

TEST_F(TapCsopTest, AgeGroupsInTheirOrderAndCodesThatNameNoColumn)
{
    EXPECT_EQ(Korcsoportok(*db, 1), (QStringList{"Teszt 1", "Teszt 2"}));
    for (auto [kod, ok] : {std::pair{"01", true}, {"A1", true}, {"7", true}, {"", false}, {"1'", false},
                           {"1 ", false}, {"ő1", false}, {"123", false}})
        EXPECT_EQ(db::IsFoodGroupCode(QString::fromUtf8(kod)), ok) << kod;
    // A code that can name no column gets none; the run then names its missing columns.
    group("a\"", "Rossz");
    EXPECT_EQ(db::AddFoodGroupNormColumns(*db, "r1", {1}), QStringList{});
    db::PrivateTable csop(*db, "TmpTapCsop.db"), csop2(*db, "TmpTapCsop2.DB");
    EXPECT_THROW(RunTapCsop(*db, params(), csop, csop2), db::DbError);
}

}  // namespace
}  // namespace analysistest

namespace analysistest {
namespace {

TEST_F(TapTest, IssuedLinesAreReadThroughIndexes)
{
    TapCsopParams p;
    static_cast<TapParams&>(p) = issued(10, 10);
    for (const Stmt& s : {TapReszlSql(p), TapCsopSql(p)}) {
        const QStringList plan = QueryPlan(*db, s);
        EXPECT_EQ(TableScans(plan), QStringList{}) << plan.join("\n").toStdString();
    }
}

}  // namespace
}  // namespace analysistest
