// Recipe totals, codes, copy and delete on a temporary store room, without windows.
#include "MasterFixture.h"

#include "db/Database.h"
#include "menu/ReceptCalc.h"

#include <cmath>

using namespace gabrolix;
using namespace gabrolix::menu;

namespace {

// A fixed day, so the dates written by the recipe code (LetrDat, ModDat, EndDat) compare to
// "2024-05-10", and the VAT rate is chosen for that day.
const QDate kToday(2024, 5, 10);

// Defaults for one material row. C++20 designated initializers must follow this member order,
// which is why the calls below name their fields in this order.
struct Material {
    QString fok = QStringLiteral("001");
    QString nyilv;
    QString name = QStringLiteral("Anyag");
    double nyilvAr = 0;
    QString afa = QStringLiteral("01");
    // Pairs of column name and value, written one UPDATE each after the row exists.
    std::vector<std::pair<QString, double>> nutrients = {};  // stored per unit
    bool hcukor = false, hso = false;
    double menySzorzo = 1;
};

class ReceptCalcTest : public MasterTest {
protected:
    // `today` defaults to kToday; the VAT test passes other days to pick other rates.
    ReceptContext ctx(QDate today = kToday) { return ReceptContext{database(), 1, today}; }

    // The row is inserted with bound values first; each nutrient column is then spliced into its
    // own UPDATE by name, since the columns vary by material.
    void material(const Material& m)
    {
        exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, MenySzorzo, "
             "AfaCsoport, NyilvAr, Kerekites, Hcukor, Hso) VALUES (:f, :n, :name, 'KG', :sz, :afa, :ar, 3, :hc, :hs)",
             {{":f", m.fok}, {":n", m.nyilv}, {":name", m.name}, {":sz", m.menySzorzo}, {":afa", m.afa},
              {":ar", m.nyilvAr}, {":hc", m.hcukor}, {":hs", m.hso}});
        for (const auto& [field, value] : m.nutrients)
            exec(QStringLiteral("UPDATE \"Raktar_1\\Anyag.DB\" SET %1 = :v WHERE NyilvSzam = :n").arg(field),
                 {{":v", value}, {":n", m.nyilv}});
    }
    void dish(const QString& kod, const QString& name = QStringLiteral("Rántott hús"))
    {
        InsertReceptFej(ctx(), kod, {name, "1", "101", "Sütni kell."});
    }
    // Writes the line straight into the table, so it neither touches ModDat nor triggers a
    // recalculation, unlike `AddReceptLine`.
    void line(const QString& kod, const QString& nyilv, double m, const QString& fok = QStringLiteral("001"))
    {
        exec("INSERT INTO \"Raktar_1\\Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES (:k, :f, :n, :m)",
             {{":k", kod}, {":f", fok}, {":n", nyilv}, {":m", m}});
    }
    QVariant fej(const QString& kod, const QString& field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM \"Raktar_1\\ReceptFej.DB\" WHERE EtelKod = :k").arg(field),
                      {{":k", kod}});
    }
    // A VAT row: key, group, first day in force and rate in percent.
    void afa(const QString& kod, const QString& csoport, QDate from, double rate)
    {
        exec("INSERT INTO \"Raktar_1\\Afa.DB\" VALUES (:k, :c, :d, :r)", {{":k", kod}, {":c", csoport}, {":d", from}, {":r", rate}});
    }
};

// Flour (not flagged) and sugar (flagged as added sugar) in either order; the egg is a
// piece whose nutrients are stored per piece (MenySzorzo 0.6: 60 g), so they are taken as stored.
TEST_F(ReceptCalcTest, TwoLineRecipeSumsRoundedProductsWhateverTheLineOrder)
{
    // Traced for flour first: Cukor 10×1 + 2×1000 = 2010 and Energia 10×1450.25 + 2×1700 =
    // 17902.5. Netto is 10×250.5 + 2×400 = 3305, and Afa is 27 % of 2505 (676.35) plus 5 % of 800
    // (40) = 716.35.
    material({.nyilv = "0001", .name = "Liszt", .nyilvAr = 250.5, .afa = "01",
              .nutrients = {{"Cukor", 1.0}, {"Energia", 1450.25}, {"Feherje", 10.0}}});
    material({.nyilv = "0002", .name = "Cukor", .nyilvAr = 400, .afa = "02",
              .nutrients = {{"Cukor", 1000.0}, {"Energia", 1700.0}}, .hcukor = true});
    material({.nyilv = "0003", .name = "Tojás", .nyilvAr = 55, .afa = "01",
              .nutrients = {{"Feherje", 7.5}, {"So", 0.0625}}, .hso = true, .menySzorzo = 0.6});
    afa("02", "02", QDate(2012, 1, 1), 5);

    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> lines;
        double cukor, hCukor, energia, feherje, so, hSo, netto, afa;
    };
    const Case cases[] = {
        {"flour first", {{"0001", 10}, {"0002", 2}}, 2010, 2000, 17902.5, 100, 0, 0, 3305, 716.35},
        {"sugar first", {{"0002", 2}, {"0001", 10}}, 2010, 2000, 17902.5, 100, 0, 0, 3305, 716.35},
        // 10 eggs: 75 g protein; 0.0625 g salt per egg, 10 of them 0.625 (half to even at the third: 0.625 -> 0.625)
        {"eggs", {{"0003", 10}}, 0, 0, 0, 75, 0.625, 0.625, 550, 148.5},
        // one egg: 0.0625 -> 0.062 (half to even); the flagged salt follows the rounded product
        {"one egg", {{"0003", 1}}, 0, 0, 0, 7.5, 0.062, 0.062, 55, 14.85},
        {"no lines", {}, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // Both tables are emptied each round, so every case starts from a single fresh dish 0001.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty("Recept.DB");
        empty("ReceptFej.DB");
        dish("0001");
        for (const auto& [nyilv, m] : c.lines)
            line("0001", nyilv, m);
        // The dish is addressed by its number, 1 for code 0001.
        ASSERT_TRUE(RecalcRecept(ctx(), 1));
        EXPECT_DOUBLE_EQ(fej("0001", "Cukor").toDouble(), c.cukor);
        EXPECT_DOUBLE_EQ(fej("0001", "HCukor").toDouble(), c.hCukor);
        EXPECT_DOUBLE_EQ(fej("0001", "Energia").toDouble(), c.energia);
        EXPECT_DOUBLE_EQ(fej("0001", "Feherje").toDouble(), c.feherje);
        EXPECT_DOUBLE_EQ(fej("0001", "So").toDouble(), c.so);
        EXPECT_DOUBLE_EQ(fej("0001", "HSo").toDouble(), c.hSo);
        EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), c.netto);
        EXPECT_DOUBLE_EQ(fej("0001", "Afa").toDouble(), c.afa);
        EXPECT_FALSE(fej("0001", "Zsir").isNull()) << "a recalculated dish has every total, 0 included";
        EXPECT_TRUE(fej("0001", "ModDat").isNull()) << "the recalculation is no change of the recipe";
    }
}

// Each line's nutrient product is rounded to 3 decimals, half to even, before it is added.
TEST_F(ReceptCalcTest, NutrientProductsRoundHalfToEvenPerLine)
{
    struct Case {
        double perUnit, quantity, expected;
    };
    // 0.0625 gives 0.062 and 0.1875 gives 0.188, the even neighbour in both ties. 0.0004 is
    // dropped and 0.0006 goes up to 0.001.
    const Case cases[] = {{0.0625, 1, 0.062}, {0.1875, 1, 0.188}, {0.0004, 1, 0.0}, {0.0006, 1, 0.001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perUnit);
        empty("Anyag.DB");
        empty("Recept.DB");
        empty("ReceptFej.DB");
        material({.nyilv = "0001", .nutrients = {{"Cukor", c.perUnit}}});
        dish("0001");
        // Three lines of the material: a sum rounded only at the end would differ.
        for (int i = 0; i < 3; ++i)
            line("0001", "0001", c.quantity);
        // Computes the totals without writing them to the header.
        const ReceptTotals t = CalcReceptTotals(ctx(), "0001");
        // Three rounded products are added, for example 3 × 0.062 = 0.186, so the check allows for
        // floating-point error.
        EXPECT_NEAR(t.cukor, 3 * c.expected, 1e-12);
    }
}

// The net cost is summed unrounded and rounded once at the end; lines of a missing
// material count for nothing.
TEST_F(ReceptCalcTest, MoneyRoundedOnceAtTheEndAndMissingMaterialsDropOut)
{
    // 3 × 0.4 × 0.0001 = 0.00012 in all, which rounds to one unit. VAT at 27 % of it is 0.0000324,
    // which rounds to none.
    material({.nyilv = "0001", .nyilvAr = 0.0001});
    dish("0001");
    for (int i = 0; i < 3; ++i)
        line("0001", "0001", 0.4);  // 0.00004 each: rounded per line it would be 0
    // A quantity of 1000 still adds nothing when the material is missing.
    line("0001", "0099", 1000);     // no such material
    const ReceptTotals t = CalcReceptTotals(ctx(), "0001");
    EXPECT_EQ(t.netto, Money::fromUnits(1));
    EXPECT_EQ(t.afa, Money::fromUnits(0));  // 0.0000324
}

// The VAT rate is the one in force on the day of the recalculation; a group with no
// rate in force yet adds no VAT.
TEST_F(ReceptCalcTest, VatOfTheRateInForceThatDay)
{
    // Group 02 moves from 5 % to 18 % on 2024-06-01; group 03 has no rate before 2030.
    afa("02", "02", QDate(2012, 1, 1), 5);
    afa("03", "02", QDate(2024, 6, 1), 18);
    afa("04", "03", QDate(2030, 1, 1), 27);
    material({.nyilv = "0001", .nyilvAr = 100, .afa = "01"});
    material({.nyilv = "0002", .nyilvAr = 200, .afa = "02"});
    material({.nyilv = "0003", .nyilvAr = 300, .afa = "03"});
    dish("0001");
    line("0001", "0001", 1);
    line("0001", "0002", 1);
    line("0001", "0003", 1);
    struct Case {
        QDate day;
        double afa;
    };
    const Case cases[] = {
        {QDate(2024, 5, 31), 27 + 10},  // 27 % of 100, 5 % of 200, nothing on 300
        {QDate(2024, 6, 1), 27 + 36},   // the new rate from its first day
        {QDate(2030, 1, 1), 27 + 36 + 81},
        {QDate(2011, 12, 31), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        ASSERT_TRUE(RecalcRecept(ctx(c.day), 1));
        // The net cost of 100 + 200 + 300 does not depend on the day; only the VAT does.
        EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), 600);
        EXPECT_DOUBLE_EQ(fej("0001", "Afa").toDouble(), c.afa);
    }
}

// Each dish has 3 of a material priced 10 with energy 2, so each should end with Energia 6 and
// Netto 30.
TEST_F(ReceptCalcTest, RecalcAllRecalculatesEveryDishAndNothingElse)
{
    material({.nyilv = "0001", .nyilvAr = 10, .nutrients = {{"Energia", 2}}});
    for (const char* kod : {"0001", "0500", "9999"}) {
        dish(kod);
        line(kod, "0001", 3);
    }
    line("7777", "0001", 3);  // an orphan line belongs to no dish
    EXPECT_FALSE(RecalcRecept(ctx(), 7777));
    EXPECT_FALSE(RecalcRecept(ctx(), 10000));
    EXPECT_EQ(rows("ReceptFej.DB"), 3);

    EXPECT_EQ(RecalcAllRecept(ctx()), 3);
    for (const char* kod : {"0001", "0500", "9999"}) {
        EXPECT_DOUBLE_EQ(fej(kod, "Energia").toDouble(), 6) << kod;
        EXPECT_DOUBLE_EQ(fej(kod, "Netto").toDouble(), 30) << kod;
    }
}

// Consistent with typed × 100 / persons kept to three decimals. 0.25 for 4 gives 6.25, and 1 for 7
// gives 14.286. 0.001 for 200 gives 0.0005, stored as 0, and 0.003 for 200 gives 0.0015, stored as
// 0.002.
TEST_F(ReceptCalcTest, LineQuantityConvertedFromTheRecipePersons)
{
    struct Case {
        double typed;
        int persons;
        double stored;
    };
    const Case cases[] = {
        {0.25, 4, 6.25}, {1, 3, 33.333}, {2.5, 100, 2.5}, {1, 7, 14.286}, {0.001, 200, 0.0}, {0.003, 200, 0.002},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReceptLineQuantity(c.typed, c.persons), c.stored) << c.typed << " for " << c.persons;
}

// A proposal is one above the highest code (0012 gives 0013), or 0001 on an empty table. The
// lowest free code counts from 0000 and finds the first gap.
TEST_F(ReceptCalcTest, CodeProposals)
{
    EXPECT_EQ(ProposeEtelKod(ctx()), "0001");
    EXPECT_EQ(LowestFreeEtelKod(ctx()), "0000");
    dish("0000");
    dish("0001");
    dish("0012");
    EXPECT_EQ(ProposeEtelKod(ctx()), "0013");
    EXPECT_EQ(LowestFreeEtelKod(ctx()), "0002");
    dish("9999");
    EXPECT_EQ(ProposeEtelKod(ctx()), "") << "nothing above 9999";

    // Every code taken: no free code for a copy.
    {
        // All 10000 inserts run in one transaction; INSERT OR IGNORE skips the codes that already
        // exist.
        db::Transaction tx(database());
        for (int n = 0; n <= 9999; ++n)
            exec("INSERT OR IGNORE INTO \"Raktar_1\\ReceptFej.DB\" (EtelKod, Megnevezes) VALUES (:k, 'x')",
                 {{":k", EtelKodOf(n)}});
        tx.commit();
    }
    EXPECT_EQ(LowestFreeEtelKod(ctx()), "");
}

TEST_F(ReceptCalcTest, CopyTakesHeaderAndLinesUnderAValidFreeCode)
{
    material({.nyilv = "0001", .nyilvAr = 10});
    dish("0003", QStringLiteral("Paprikás krumpli"));
    exec("UPDATE \"Raktar_1\\ReceptFej.DB\" SET ModDat = '2024-01-01', UseDat = '2024-02-01', EndDat = '2024-03-01'");
    line("0003", "0001", 5);
    // A line of a material that does not exist is still copied as a line.
    line("0003", "0002", 1.5);
    RecalcRecept(ctx(), 3);

    // Each of these is refused: empty, not a number, above 9999, negative, not whole, or the
    // source's own code, whether written as "3" or "0003". None of them writes a row.
    for (const char* typed : {"", "abc", "10000", "-1", "3", "0003", "1.5"}) {
        EXPECT_FALSE(CopyRecept(ctx(), "0003", typed)) << typed;
        EXPECT_EQ(rows("ReceptFej.DB"), 1) << typed;
        EXPECT_EQ(rows("Recept.DB"), 2) << typed;
    }
    EXPECT_FALSE(CopyRecept(ctx(), "0042", "7")) << "the source is gone";

    // The leading space is accepted, and 7 is padded to "0007".
    const auto kod = CopyRecept(ctx(), "0003", " 7");
    ASSERT_TRUE(kod);
    EXPECT_EQ(*kod, "0007");
    EXPECT_EQ(fej("0007", "Megnevezes").toString(), "Paprikás krumpli-Másolat");
    for (const char* f : {"Enorma", "Netto", "Afa", "Energia", "Leiras", "ValtAzon"})
        EXPECT_EQ(fej("0007", f), fej("0003", f)) << f;
    // A copy's creation date is the context's day.
    EXPECT_EQ(fej("0007", "LetrDat").toString(), "2024-05-10");
    for (const char* f : {"ModDat", "UseDat", "EndDat"})
        EXPECT_TRUE(fej("0007", f).isNull()) << f;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Recept.DB\" WHERE EtelKod = '0007'").toInt(), 2);
    EXPECT_DOUBLE_EQ(
        scalar("SELECT SUM(Mennyiseg) FROM \"Raktar_1\\Recept.DB\" WHERE EtelKod = '0007' AND NyilvSzam = '0002'").toDouble(),
        1.5);
}

// A name of 50 characters (and a copy of a copy) still fits the field with its suffix.
TEST_F(ReceptCalcTest, CopyCutsTheNameToFitTheField)
{
    // 50 characters plus the 8 of "-Másolat" fill the width of 58 exactly.
    const int width = 58;
    const QString fifty(50, u'é');
    struct Case {
        QString source, copy;
    };
    // The result is the same for the 50-character name and for its copy, so an existing suffix is
    // cut away to make room rather than stacked.
    const Case cases[] = {
        {"Leves", "Leves-Másolat"},
        {fifty, fifty + "-Másolat"},
        {fifty + "-Másolat", fifty + "-Másolat"},
        {QString(), "-Másolat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyName(c.source, width), c.copy);

    dish("0001", fifty);
    auto first = CopyRecept(ctx(), "0001", "2");
    auto second = CopyRecept(ctx(), *first, "3");
    ASSERT_TRUE(second);
    EXPECT_EQ(fej("0003", "Megnevezes").toString(), fifty + "-Másolat");
}

// A copy that fails while writing the lines leaves no half-copied dish behind.
TEST_F(ReceptCalcTest, FailedCopyWritesNothing)
{
    dish("0001");
    line("0001", "0001", 1);
    line("0001", "0002", 2);
    // The trigger aborts only inserts under 0002, the copy's code. The copy therefore fails while
    // writing its lines, and the throw must roll back the header it wrote.
    exec("CREATE TEMP TRIGGER fail_copy BEFORE INSERT ON \"Raktar_1\\Recept.DB\" WHEN NEW.EtelKod = '0002' "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(CopyRecept(ctx(), "0001", "2"));
    // Dropped before counting, so the checks and later tests see the table without it.
    exec("DROP TRIGGER temp.fail_copy");
    EXPECT_EQ(rows("ReceptFej.DB"), 1);
    EXPECT_EQ(rows("Recept.DB"), 2);
    EXPECT_FALSE(database().inTransaction());
}

TEST_F(ReceptCalcTest, DeleteOrWithdraw)
{
    dish("0001");
    dish("0002");
    line("0001", "0001", 1);
    line("0002", "0001", 1);
    // A raw material with the same number on a menu is not the dish.
    exec("INSERT INTO \"Raktar_1\\Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES ('2024-01-05', '01', '001', '0001', 1)");
    EXPECT_FALSE(ReceptOnMenu(ctx(), "0001"));
    exec("INSERT INTO \"Raktar_1\\Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES ('2020-01-05', '01', '1000', '0002', 1)");
    EXPECT_TRUE(ReceptOnMenu(ctx(), "0002"));

    // Withdrawing sets EndDat to the context's day and keeps the row.
    WithdrawRecept(ctx(), "0002");
    EXPECT_EQ(fej("0002", "EndDat").toString(), "2024-05-10");

    // A dish on a menu is never deleted, even when the caller's earlier check missed it.
    EXPECT_FALSE(DeleteRecept(ctx(), "0002"));
    EXPECT_FALSE(fej("0002", "EtelKod").isNull());

    EXPECT_TRUE(DeleteRecept(ctx(), "0001"));
    EXPECT_TRUE(fej("0001", "EtelKod").isNull());
    EXPECT_EQ(rows("Recept.DB"), 1) << "only the lines of the deleted dish go";
    EXPECT_EQ(rows("ReceptFej.DB"), 1);
}

TEST_F(ReceptCalcTest, LineWritesTouchTheirDish)
{
    material({.nyilv = "0001", .nyilvAr = 10});
    dish("0001");
    // A line for a missing dish returns id 0 and writes nothing.
    EXPECT_EQ(AddReceptLine(ctx(), "0042", {"001", "0001", 1}), 0) << "no dish, no line";
    EXPECT_EQ(rows("Recept.DB"), 0);

    const qint64 id = AddReceptLine(ctx(), "0001", {"001", "0001", 2});
    ASSERT_GT(id, 0);
    EXPECT_EQ(fej("0001", "ModDat").toString(), "2024-05-10");

    exec("UPDATE \"Raktar_1\\ReceptFej.DB\" SET ModDat = NULL");
    // A context dated one day later shows that ModDat takes the day of the change.
    EXPECT_TRUE(ModifyReceptLine(ReceptContext{database(), 1, QDate(2024, 5, 11)}, id, {"001", "0001", 4}));
    EXPECT_EQ(fej("0001", "ModDat").toString(), "2024-05-11");
    EXPECT_FALSE(ModifyReceptLine(ctx(), id + 100, {"001", "0001", 4}));

    RecalcRecept(ctx(), 1);
    // After the change the line is 4 × 10 = 40.
    EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), 40);
    EXPECT_TRUE(DeleteReceptLine(ctx(), id));
    EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), 0) << "the dish is recalculated";
    // The id is already gone, so a second delete reports false.
    EXPECT_FALSE(DeleteReceptLine(ctx(), id));
}

}  // namespace
