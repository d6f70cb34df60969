// The monthly usage per day against the norm budget.

#include "AnalysisTest.h"
#include "analysis/AnyagHo.h"
#include "db/PrivateTable.h"

namespace analysistest {
namespace {

TEST_F(AnalysisTest, MonthlyUsageAgainstTheBudgetDayByDay)
{
    data->meal("01", "Reggeli", 100);
    data->meal("02", "Ebéd", 300);
    // Day 1: budget 10 x 100 = 1000, usage 1234.50 in two rows.
    data->letszam(QDate(2024, 3, 1), "01", 10);
    data->raktar(QDate(2024, 3, 1), "07", 1000.25);
    data->raktar(QDate(2024, 3, 1), "07", 234.25);
    // Day 2: usage without a budget.
    data->raktar(QDate(2024, 3, 2), "07", 50);
    // Day 3: 0.50 against 400 is 0.125 %: half way, to the even 0.12.
    data->letszam(QDate(2024, 3, 3), "01", 1);
    data->letszam(QDate(2024, 3, 3), "02", 1);
    data->raktar(QDate(2024, 3, 3), "07", 0.5);
    // Left out: not a ration row, outside the movement range, unissued, another month.
    data->raktar(QDate(2024, 3, 4), "07", 70, false);
    data->raktar(QDate(2024, 3, 4), "08", 80);
    data->letszam(QDate(2024, 3, 4), "02", 5, false);
    data->letszam(QDate(2024, 3, 5), "02", 5, true, "08");
    data->raktar(QDate(2024, 4, 1), "07", 90);

    const std::vector<AnyagHoRow> rows = CalcAnyagHo(*db, {1, 2024, 3, {"00", "07"}});
    ASSERT_EQ(rows.size(), 32u);
    struct Case {
        int row;
        const char* napok;
        double felh, keret, beallas, szazalek;
    } cases[] = {
        {0, "01 péntek", 1234.5, 1000, 234.5, 123.45},
        {1, "02 szombat", 50, 0, 50, 0},
        {2, "03 vasárnap", 0.5, 400, -399.5, 0.12},
        {3, "04 hétfő", 0, 0, 0, 0},
        {30, "31 vasárnap", 0, 0, 0, 0},
        // From the totals: 1285 / 14 = 91.79 (not an average of the day figures).
        {31, "Összesen", 1285, 1400, -115, 91.79},
    };
    for (const Case& c : cases) {
        const AnyagHoRow& r = rows[size_t(c.row)];
        EXPECT_EQ(r.napok, c.napok);
        EXPECT_EQ(r.anyagfelh, Money::fromDouble(c.felh)) << c.napok;
        EXPECT_EQ(r.normakeret, Money::fromDouble(c.keret)) << c.napok;
        EXPECT_EQ(r.beallas, Money::fromDouble(c.beallas)) << c.napok;
        EXPECT_DOUBLE_EQ(r.beSzazalek, c.szazalek) << c.napok;
    }

    db::PrivateTable tmp(*db, "TmpAnyagHo.DB");
    RunLekAnyagHo(*db, {1, 2024, 3, {"00", "07"}}, tmp);
    const QStringList written = Rows(tmp.dataset(), {"Napok", "Anyagfelh", "Normakeret", "Beallas", "BeSzazalek"});
    ASSERT_EQ(written.size(), 32);
    EXPECT_EQ(written.front(), "01 péntek|1234,5|1000|234,5|123,45");
    EXPECT_EQ(written.back(), "Összesen|1285|1400|-115|91,79");
}

}  // namespace
}  // namespace analysistest
