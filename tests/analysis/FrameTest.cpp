// The frame's helpers: meal codes and the meal condition, months, day texts,
// the movement-type range and the default headcount.

#include "AnalysisTest.h"
#include "analysis/Frame.h"

namespace analysistest {
namespace {

// Three meals with norms, but no headcount: each test adds its own.
class FrameTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        data->meal("01", "Reggeli", 100);
        data->meal("02", "Ebéd", 300);
        data->meal("03", "Vacsora", 200);
    }
    // The meals with a headcount on the day, through the condition.
    QStringList mealsWith(const QStringList& codes)
    {
        // The condition comes back as SQL text plus the values to bind, and they must be bound to
        // the statement that holds the text.
        const Stmt etk = BuildEtkFeltetel("Etkezesek", codes);
        db::Statement st(*db, "SELECT Etkezesek FROM \"Raktar_1\\Letszam.DB\" WHERE " + etk.sql + " ORDER BY 1");
        st.bindAll(etk.params);
        QStringList out;
        while (st.step())
            out << st.value(0).toString();
        return out;
    }
};

// EtkezesItems lists "code - name" in code order, and CollectEtkKodok keeps the code before the
// separator. No selection gives no codes, and the condition becomes one that matches no row.
TEST_F(FrameTest, MealCodesAndConditionWithNoneOneAndSeveral)
{
    EXPECT_EQ(EtkezesItems(*db, 1), (QStringList{"01 - Reggeli", "02 - Ebéd", "03 - Vacsora"}));
    const QDate d(2024, 3, 4);
    for (const char* etk : {"01", "02", "03"})
        data->letszam(d, etk, 10);
    struct Case {
        QStringList selected, codes;
    } cases[] = {
        {{}, {}},
        {{"02 - Ebéd"}, {"02"}},
        {{"01 - Reggeli", "03 - Vacsora"}, {"01", "03"}},
    };
    for (const Case& c : cases) {
        const QStringList codes = CollectEtkKodok(c.selected);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(mealsWith(codes), c.codes);
    }
    EXPECT_EQ(BuildEtkFeltetel("x", {}).sql, "0 = 1");
    // A code reaches the query as a value, never as text of it.
    EXPECT_EQ(mealsWith({"01') OR ('1' = '1"}), QStringList());
}

// MonthPeriod runs from the 1st to the last day, leap February included.
TEST_F(FrameTest, MonthsAndDayTexts)
{
    struct Case {
        int year, month, days;
    } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {2024, 12, 31}, {2024, 4, 30}};
    for (const Case& c : cases) {
        const Period p = MonthPeriod(c.year, c.month);
        EXPECT_EQ(p.tol, QDate(c.year, c.month, 1));
        EXPECT_EQ(p.ig, QDate(c.year, c.month, c.days));
    }
    // The day number is padded to two digits and followed by the given separator and the weekday's
    // name.
    EXPECT_EQ(NapText(QDate(2024, 3, 5), ". "), "05. kedd");
    EXPECT_EQ(NapText(QDate(2024, 3, 31), " "), "31 vasárnap");
    struct Hetvege {
        const char* napok;
        bool hetvege;
    } rows[] = {{"01. péntek", false}, {"02. szombat", true}, {"03 vasárnap", true}, {"04 hétfő", false},
                {"Össz:", false},      {"Összesen", false}};
    // IsHetvege reads the day from the start of the text and checks it against the given year and
    // month, with or without the dot. The summary rows start with no number and are never
    // weekends.
    for (const Hetvege& h : rows)
        EXPECT_EQ(IsHetvege(h.napok, 2024, 3), h.hetvege) << h.napok;
}

// The range is the lowest and the highest movement type code of the store room.
TEST_F(FrameTest, MovementRangeIsTheFirstAndLastType)
{
    const MozgnemRange r = AllMozgnem(*db, 1);
    EXPECT_EQ(r.tol, "00");
    EXPECT_EQ(r.ig, "08");
}

// Only issued rows of the chosen meals within the period and movement range count. With 01 and 02
// over two days the result is 101. The default movement type of a headcount falls outside 00–02,
// so that range counts nothing. No meal code gives 0 days even with the widest range.
TEST_F(FrameTest, DefaultHeadcountIsTheCeilingOfTheDailyAverages)
{
    // Day 1: 100 and 101 (average 100.5); day 2: 101 alone.
    data->letszam(QDate(2024, 3, 4), "01", 100);
    data->letszam(QDate(2024, 3, 4), "02", 101);
    data->letszam(QDate(2024, 3, 5), "01", 101);
    // Left out: not issued, another movement type, another meal, outside the range.
    data->letszam(QDate(2024, 3, 6), "01", 500, false);
    data->letszam(QDate(2024, 3, 7), "01", 500, true, "03");
    data->letszam(QDate(2024, 3, 8), "03", 500);
    data->letszam(QDate(2024, 4, 1), "01", 500);
    const Period march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    struct Case {
        MozgnemRange mozgnem;
        QStringList codes;
        int letszam, napok;
    } cases[] = {
        {{"05", "08"}, {"01", "02"}, 101, 2},
        {{"00", "08"}, {}, 0, 0},
        {{"00", "02"}, {"01", "02"}, 0, 0},
        {{"05", "08"}, {"02"}, 101, 1},
    };
    for (const Case& c : cases) {
        const LetszamNapok r = DefaultLetszam(*db, 1, march, c.mozgnem, c.codes);
        EXPECT_EQ(r.letszam, c.letszam);
        EXPECT_EQ(r.napok, c.napok);
    }
}

// Here only the one day counts, issued or not: (120 + 135) / 2 = 127.5 rounds up to 128. The
// issued 999 of the next day is left out.
TEST_F(FrameTest, OneDayHeadcountCountsWhatIsNotIssuedYet)
{
    data->letszam(QDate(2024, 3, 4), "01", 120, false);
    data->letszam(QDate(2024, 3, 4), "02", 135, false);
    data->letszam(QDate(2024, 3, 5), "01", 999);
    const LetszamNapok r = DefaultLetszamNap(*db, 1, QDate(2024, 3, 4), {"01", "02"});
    EXPECT_EQ(r.letszam, 128);
    EXPECT_EQ(r.napok, 1);
    // No meal code gives no day.
    EXPECT_EQ(DefaultLetszamNap(*db, 1, QDate(2024, 3, 4), {}).napok, 0);
}

}  // namespace
}  // namespace analysistest
