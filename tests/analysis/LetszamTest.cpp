// The headcount summary and the monthly headcount matrix on a small month.

#include "AnalysisTest.h"
#include "analysis/Letszam.h"
#include "db/PrivateTable.h"

namespace analysistest {
namespace {

// The norm 123.4567 tests decimals kept through the budget, and the norm 0 gives a budget of 0.
// The rows are entered out of date and meal order.
class LetszamTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        data->meal("01", "Reggeli", 123.4567);
        data->meal("02", "Ebéd", 300);
        data->meal("03", "Vacsora", 0);
        data->letszam(QDate(2024, 2, 2), "02", 20);
        data->letszam(QDate(2024, 2, 1), "02", 10);
        data->letszam(QDate(2024, 2, 1), "01", 3);
        data->letszam(QDate(2024, 2, 1), "03", 7);
        data->letszam(QDate(2024, 2, 3), "01", 50, false);  // entered, not issued
        data->letszam(QDate(2024, 3, 1), "01", 99);         // another month
    }
};

// The result is the period's total budget. The table gets one row per day and meal, sorted by date
// and then meal code, the date written as "2024. 02. 01.". The unissued and the March rows are
// left out.
TEST_F(LetszamTest, SummaryRowByRowAndMerged)
{
    db::PrivateTable tmp(*db, "TmpLetszam.db");
    LekLetszamParams p{1, {QDate(2024, 2, 1), QDate(2024, 2, 29)}, {"01", "02", "03"}, false};
    const QStringList fields{"Datum", "EtkKod", "EtkNev", "Letszam", "Norma", "Normakeret"};
    // 3 x 123.4567 = 370.3701; a norm of 0 gives a budget of 0.
    EXPECT_EQ(RunLekLetszam(*db, p, tmp), Money::fromDouble(370.3701 + 3000 + 6000));
    EXPECT_EQ(Rows(tmp.dataset(), fields), (QStringList{
                                               "2024. 02. 01.|01|Reggeli|3|123,4567|370,3701",
                                               "2024. 02. 01.|02|Ebéd|10|300|3000",
                                               "2024. 02. 01.|03|Vacsora|7|0|0",
                                               "2024. 02. 02.|02|Ebéd|20|300|6000",
                                           }));
    // Merged, each meal has one row over the period with a blank date: Ebéd 10 + 20 = 30 persons
    // and 9000.
    p.osszevonas = true;
    EXPECT_EQ(RunLekLetszam(*db, p, tmp), Money::fromDouble(370.3701 + 9000));
    EXPECT_EQ(Rows(tmp.dataset(), fields), (QStringList{
                                               "|01|Reggeli|3|123,4567|370,3701",
                                               "|02|Ebéd|30|300|9000",
                                               "|03|Vacsora|7|0|0",
                                           }));
    // With no meal code, the total is an empty Money and the table is left empty.
    p.etkKodok.clear();
    EXPECT_EQ(RunLekLetszam(*db, p, tmp), Money());
    EXPECT_TRUE(tmp.dataset().IsEmpty());
}

// The matrix has the day column and one column per chosen code. It has a row for every day of the
// month and the "Össz:" total. A day without a headcount leaves the cell blank.
TEST_F(LetszamTest, MonthlyMatrixHasADayRowPerDayAndTheTotal)
{
    db::PrivateTable tmp(*db, "TmpLetszHo.DB");
    LekLetszHoParams p{1, 2024, 2, {"02", "01", "03"}, true};
    RunLekLetszHo(*db, p, tmp);
    db::Table& t = tmp.dataset();
    ASSERT_EQ(t.FieldCount(), 4);
    EXPECT_EQ(t.FieldDefAt(1).name, "02");  // in the order of the chosen codes
    const QStringList rows = Rows(t, {"Napok", "02", "01", "03"});
    ASSERT_EQ(rows.size(), 30);  // 29 days of a leap February and the total
    EXPECT_EQ(rows[0], "01. csütörtök|10|3|7");
    EXPECT_EQ(rows[1], "02. péntek|20||");
    EXPECT_EQ(rows[2], "03. szombat|||");  // the unissued headcount is left out
    EXPECT_EQ(rows[28], "29. csütörtök|||");
    EXPECT_EQ(rows[29], "Össz:|30|3|7");

    // Without the issued filter, the 50 entered on the 3rd counts, so meal 01 totals 3 + 50 = 53.
    p.kiszabott = false;
    p.etkKodok = {"01", "04"};  // a meal without any headcount shows 0 in the total
    RunLekLetszHo(*db, p, tmp);
    const QStringList all = Rows(tmp.dataset(), {"Napok", "01", "04"});
    EXPECT_EQ(all[2], "03. szombat|50|");
    EXPECT_EQ(all.back(), "Össz:|53|0");

    // February 2023 has 28 days. With no code, only the day column is left.
    p.year = 2023;
    p.etkKodok.clear();
    RunLekLetszHo(*db, p, tmp);
    EXPECT_EQ(tmp.dataset().FieldCount(), 1);
    EXPECT_EQ(tmp.dataset().RecordCount(), 29);  // 28 days and the total
}

}  // namespace
}  // namespace analysistest
