// The norm balance arithmetic, its two sources, and the per-meal material lists.

#include "AnalysisTest.h"
#include "analysis/Beallas.h"

namespace analysistest {
namespace {

// CalcBeallas takes the budget b and the usage u. The difference is u - b at full precision, so
// 1234.5678 against 1000 keeps 234.5678 and only the text rounds it to 234,57. The percentage is u
// / b * 100 rounded to two decimals, so 191 / 200 gives 95.5. A budget of 0 or below gives 0 %,
// never a division.
TEST(BeallasArithmetic, DifferenceAndPercentage)
{
    // The case holds the budget, the usage, the expected difference and percentage, and the two
    // texts FormatBeallas must produce.
    struct Case {
        double b, u, d, p;
        const char *elteres, *szazalek;
    } cases[] = {
        {0, 50, 50, 0, "50,00 Ft", "0,00 %"},
        {1000, 1234.5678, 234.5678, 123.46, "234,57 Ft", "123,46 %"},
        {1000, 0, -1000, 0, "-1\u00a0000,00 Ft", "0,00 %"},
        {400, 0.5, -399.5, 0.12, "-399,50 Ft", "0,12 %"},
        {200, 191, -9, 95.5, "-9,00 Ft", "95,50 %"},
        {-10, 5, 15, 0, "15,00 Ft", "0,00 %"},
    };
    // The texts use a decimal comma, a no-break space between thousands, and the unit after a
    // plain space: -1000 becomes "-1 000,00 Ft".
    for (const Case& c : cases) {
        const Beallas r = CalcBeallas(c.b, c.u);
        EXPECT_DOUBLE_EQ(r.elteres, c.d);
        EXPECT_DOUBLE_EQ(r.szazalek, c.p);
        const BeallasTexts t = FormatBeallas(r);
        EXPECT_EQ(t.elteres, QString::fromUtf8(c.elteres));
        EXPECT_EQ(t.szazalek, QString::fromUtf8(c.szazalek));
    }
    // The budget's text follows the same format as the difference, with a thousands separator
    // after 12.
    EXPECT_EQ(FormatBeallas(CalcBeallas(12345, 0)).normakeret, QString::fromUtf8("12\u00a0345,00 Ft"));
    // The initial texts shown before any run write the percentage as "0 %", without the two
    // decimals a formatted result carries.
    const BeallasTexts initial = InitialBeallasTexts();
    EXPECT_EQ(initial.normakeret, QString::fromUtf8("0,00 Ft"));
    EXPECT_EQ(initial.szazalek, "0 %");
}

// The meal norms 100 and 300 are only used by the headcount-based balance. The ration lines carry
// their own norm as their last argument, after the quantity and the value.
class BeallasTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        data->meal("01", "Reggeli", 100);
        data->meal("02", "Ebéd", 300);
        data->material("101", "0001", "Liszt");
        data->material("101", "0002", "Cukor");
        data->material("102", "0001", "Tej", "l");
        const QDate d1(2024, 3, 4), d2(2024, 3, 5);
        // Breakfast and lunch of day 1 carry the same norm: it counts once per meal.
        data->kiszabat(d1, "01", "Reggeli", "101", "0001", 2, 30, 1000);
        data->kiszabat(d1, "01", "Reggeli", "102", "0001", 5, 20, 1000);
        data->kiszabat(d1, "02", "Ebéd", "101", "0001", 4, 60, 1000);
        data->kiszabat(d2, "02", "Ebéd", "101", "0002", 1, 0, 3000);   // a value of 0: not listed
        data->kiszabat(d2, "02", "Ebéd", "101", "0009", 1, 5, 3000);   // its material is gone
        // This line lies in April, outside every March period.
        data->kiszabat(QDate(2024, 4, 1), "01", "Reggeli", "101", "0001", 9, 99, 99);
    }
};

// RunNapiErt takes the norm once per meal and day, and sums the value of every line. Day 1 gives
// 1000 for breakfast and 1000 for lunch, and the two lunch lines of day 2 give 3000 once, for 5000
// in all. The value still counts the 0 line and the line whose material is gone. An empty meal
// list matches no line, so all three results are 0.
TEST_F(BeallasTest, FromTheIssuedRationLines)
{
    const Period march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    const Beallas both = RunNapiErt(*db, 1, march, {"01", "02"});
    EXPECT_DOUBLE_EQ(both.normakeret, 1000 + 1000 + 3000);
    EXPECT_DOUBLE_EQ(both.anyag, 30 + 20 + 60 + 0 + 5);
    const Beallas breakfast = RunNapiErt(*db, 1, march, {"01"});
    EXPECT_DOUBLE_EQ(breakfast.normakeret, 1000);
    EXPECT_DOUBLE_EQ(breakfast.anyag, 50);
    const Beallas none = RunNapiErt(*db, 1, march, {});
    EXPECT_DOUBLE_EQ(none.normakeret, 0);
    EXPECT_DOUBLE_EQ(none.anyag, 0);
    EXPECT_DOUBLE_EQ(none.szazalek, 0);
}

// RunBeallas builds the budget from issued headcounts times the meal norm: 10 x 100 + 2 x 300 =
// 1600. The usage sums the issued ledger rows whose movement type lies in the range. 1234.5678 /
// 1600 * 100 = 77.1604 rounds to 77.16.
TEST_F(BeallasTest, FromHeadcountsAndTheLedgerByMovementType)
{
    const QDate d(2024, 3, 4);
    data->letszam(d, "01", 10);                 // 1000
    data->letszam(d, "02", 2);                  // 600
    data->letszam(QDate(2024, 3, 5), "02", 5, false);
    data->letszam(QDate(2024, 3, 6), "02", 5, true, "08");
    data->raktar(d, "07", 1234.5678);
    data->raktar(d, "07", 100, false);          // not written by a ration issue
    data->raktar(d, "08", 100);
    const Beallas r = RunBeallas(*db, 1, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, {"00", "07"});
    EXPECT_DOUBLE_EQ(r.normakeret, 1600);
    EXPECT_DOUBLE_EQ(r.anyag, 1234.5678);
    EXPECT_DOUBLE_EQ(r.szazalek, 77.16);
    // A period whose start falls after its end matches no row.
    const Beallas reversed = RunBeallas(*db, 1, {QDate(2024, 3, 31), QDate(2024, 3, 1)}, {"00", "07"});
    EXPECT_DOUBLE_EQ(reversed.normakeret, 0);
    EXPECT_DOUBLE_EQ(reversed.anyag, 0);
}

// The per-meal list joins the material table, so the line whose material is gone drops out, as
// does the 0-value line.
TEST_F(BeallasTest, MaterialListsPerMealAndSummed)
{
    const Period march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    db::Query q(*db);
    OpenQuery(q, AnyaglistaSql(1, march, {"01", "02"}, true));
    EXPECT_EQ(Rows(q, {"EtkKod", "EtkTip", "FokSzam", "Nyilvszam", "Amegn", "Amert", "Menny", "Netto"}),
              (QStringList{"01|Reggeli|101|0001|Liszt|kg|2|30", "01|Reggeli|102|0001|Tej|l|5|20",
                           "02|Ebéd|101|0001|Liszt|kg|4|60"}));
    // Summed over the meals, the per-meal columns disappear. Liszt adds 2 + 4 = 6 in quantity and
    // 30 + 60 = 90 in value.
    OpenQuery(q, AnyaglistaSql(1, march, {"01", "02"}, false));
    EXPECT_EQ(q.FieldIndex("EtkKod"), -1);
    EXPECT_EQ(Rows(q, {"FokSzam", "Nyilvszam", "Amegn", "Menny", "Netto"}),
              (QStringList{"101|0001|Liszt|6|90", "102|0001|Tej|5|20"}));
    OpenQuery(q, AnyaglistaSql(1, march, {}, false));
    EXPECT_TRUE(q.IsEmpty());
}

// The codes are collected from 15 down to 10, yet the first row belongs to meal 10. The rows
// therefore follow the meal code, not the order of the list. The unissued 7 on day 2 is left out
// of the 21000.
TEST_F(BeallasTest, IssuedHeadcountPerMeal)
{
    for (int i = 0; i < 6; ++i)
        data->meal(QString("1%1").arg(i), QString("Étkezés %1").arg(i), 10);
    QStringList codes;
    for (int i = 5; i >= 0; --i) {
        codes << QString("1%1").arg(i);
        data->letszam(QDate(2024, 3, 4), codes.back(), 1000 * (i + 1));
    }
    data->letszam(QDate(2024, 3, 5), "10", 7, false);
    db::Query q(*db);
    OpenQuery(q, EtkLetszamSql(1, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, {"00", "08"}, codes));
    EXPECT_EQ(OsszLetszam(q), 21000);  // six meals, more than a four-digit box holds
    EXPECT_EQ(Rows(q, {"Etkezesek", "ETKLETSZ", "Megnevezes"}).front(), "10|1000|Étkezés 0");
    // No meal code gives a total of 0.
    OpenQuery(q, EtkLetszamSql(1, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, {"00", "08"}, {}));
    EXPECT_EQ(OsszLetszam(q), 0);
}

}  // namespace
}  // namespace analysistest
