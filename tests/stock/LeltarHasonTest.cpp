// The inventory difference: the worksheet filled from the book stock, the
// differences of a count, the totals, and the check against Anyag.DB.
#include "StockFixture.h"

#include "db/PrivateTable.h"
#include "stock/LeltarHason.h"

using namespace stocktest;

namespace {

// One row of the worksheet as read back; the count is a QVariant so that a blank count reads as
// null rather than as 0.
struct SheetRow {
    double keszlet = 0, ertek = 0, ar = 0;
    QVariant valos;
    double elteres = 0, elteresAr = 0;
};

class LeltarHasonTest : public StockTest {
protected:
    // Passes the closing date, work year 2024 and check mode. The empty last field makes it fill
    // the shared "TmpLeltarHason.db" worksheet, and the same 0 is passed to PostValosKeszlet and
    // TotalsOf.
    LeltarHasonRefusal fill(QDate datum, bool checkMode = false)
    {
        return FillLeltarHason(*db, {datum, 2024, 0, checkMode, {}});
    }
    SheetRow sheet(const Mat& m)
    {
        // Rows are keyed by FokSzam and NyilvSzam together, the same pair PostValosKeszlet takes.
        db::Statement st(*db, "SELECT KeszletMenny, KeszletErtek, NyilvAr, ValosKeszlet, Elteres, ElteresAr "
                              "FROM \"TmpLeltarHason.db\" WHERE FokSzam = :f AND NyilvSzam = :n");
        st.bind(":f", m.fok).bind(":n", m.nyilv);
        // A material missing from the worksheet fails here, naming it, before its columns are
        // compared.
        EXPECT_TRUE(st.step()) << m.name;
        return {st.real(0), st.real(1), st.real(2), st.value(3), st.real(4), st.real(5)};
    }
    int sheetRows() { return db->scalar("SELECT COUNT(*) FROM \"TmpLeltarHason.db\"").toInt(); }
};

}  // namespace

TEST_F(LeltarHasonTest, DifferencesOfACount)
{
    // Each case gives the book quantity, value and price, an optional count, and the expected
    // difference in quantity and in value.
    const struct {
        const char* what;
        double keszlet, ertek, ar;
        std::optional<double> valos;
        double elteres, elteresAr;
    } cases[] = {
        {"nothing in stock, nothing counted", 0, 0, 0, std::nullopt, 0, 0},
        {"nothing counted yet: the whole stock is short", 12.5, 1250, 100, std::nullopt, 12.5, 1250},
        {"a shortage", 12.5, 1250, 100, 10, 2.5, 250},
        {"more counted than booked", 12.5, 1250, 100, 13, -0.5, -50},
        {"counted 0", 3, 30, 10, 0, 3, 30},
        {"quantity to 3 decimals half to even", 1.0005, 0, 0, 0, 1.0, 0},
        {"value to 4 decimals half to even", 1, 0.00005, 0, 1, 0, 0.0},
        {"the value goes by the price", 3, 31, 10.3333, 1, 2, 20.6667},
    };
    // ComputeElteres needs no database, so these cases check the arithmetic alone. For example,
    // 12.5 booked and 10 counted is 2.5 short, and 2.5 × 100 = 250. A blank count acts as 0, so
    // the whole 12.5 is short. In the last case, 2 short of 3 with value 31 gives 31 × 2 / 3 =
    // 20.6667 at 4 decimals.
    for (const auto& c : cases) {
        const Elteres e = ComputeElteres(c.keszlet, c.ertek, c.ar, c.valos);
        EXPECT_TRUE(Near(e.elteres, c.elteres)) << c.what << ": " << e.elteres;
        EXPECT_TRUE(Near(e.elteresAr, c.elteresAr)) << c.what << ": " << e.elteresAr;
    }
}

TEST_F(LeltarHasonTest, NewWorksheetFromTheBookStockKeepsCountsUntilTheNext)
{
    // Liszt ends at 12.5 × 100 = 1250 by the closing date. Cukor comes in and goes out at 4, so
    // its book stock is 0 but it still has ledger rows.
    post(Receipt("00000001", D(1, 10), kLiszt, 12.5, 100));
    post(Receipt("00000001", D(1, 10), kCukor, 4, 50));
    post(Issue("00000002", D(2, 10), kCukor, 4));  // Cukor at 0 from then on
    // This receipt is dated after 3-31, so it stays out of the worksheet and Liszt remains 12.5.
    post(Receipt("00000003", D(6, 1), kLiszt, 100, 100));  // after the closing date

    ASSERT_EQ(fill(D(3, 31)), LeltarHasonRefusal::None);
    EXPECT_EQ(sheetRows(), 2) << "materials with ledger rows, zero stock too";
    SheetRow liszt = sheet(kLiszt);
    EXPECT_DOUBLE_EQ(liszt.keszlet, 12.5);
    EXPECT_DOUBLE_EQ(liszt.ertek, 1250);
    EXPECT_DOUBLE_EQ(liszt.ar, 100);
    EXPECT_TRUE(liszt.valos.isNull());
    EXPECT_DOUBLE_EQ(liszt.elteres, 12.5);
    EXPECT_DOUBLE_EQ(liszt.elteresAr, 1250);
    const SheetRow cukor = sheet(kCukor);
    EXPECT_DOUBLE_EQ(cukor.keszlet, 0);
    EXPECT_DOUBLE_EQ(cukor.elteres, 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Leltar.db\"").toInt(), 2) << "the book stock ran into Leltar.db";

    // Posting a count recomputes that row's difference: 12.5 − 10 = 2.5, and at price 100 that is
    // 250.
    EXPECT_TRUE(PostValosKeszlet(*db, 0, kLiszt.fok, kLiszt.nyilv, 10));
    liszt = sheet(kLiszt);
    EXPECT_DOUBLE_EQ(liszt.valos.toDouble(), 10);
    EXPECT_DOUBLE_EQ(liszt.elteres, 2.5);
    EXPECT_DOUBLE_EQ(liszt.elteresAr, 250);
    // The totals sum the whole worksheet. Cukor adds 0 to both, so they equal Liszt's 1250 and
    // 250.
    LeltarHasonTotals t = TotalsOf(*db, 0);
    EXPECT_DOUBLE_EQ(t.keszletErtek, 1250);
    EXPECT_DOUBLE_EQ(t.elteresAr, 250);

    // A count typed, then taken back to blank.
    EXPECT_TRUE(PostValosKeszlet(*db, 0, kCukor.fok, kCukor.nyilv, 1));
    // Cukor's book stock is 0, so a count of 1 is one more than booked, giving −1.
    EXPECT_DOUBLE_EQ(sheet(kCukor).elteres, -1);
    EXPECT_TRUE(PostValosKeszlet(*db, 0, kCukor.fok, kCukor.nyilv, std::nullopt));
    EXPECT_TRUE(sheet(kCukor).valos.isNull());
    EXPECT_DOUBLE_EQ(sheet(kCukor).elteres, 0);

    // The counts survive the program; "Új" discards them.
    close();
    // Reopening shows the counts are stored in the database, not held in memory. A fresh fill then
    // blanks them, and Liszt's full 1250 counts as short again.
    open();
    EXPECT_DOUBLE_EQ(sheet(kLiszt).valos.toDouble(), 10);
    ASSERT_EQ(fill(D(3, 31)), LeltarHasonRefusal::None);
    EXPECT_TRUE(sheet(kLiszt).valos.isNull());
    t = TotalsOf(*db, 0);
    EXPECT_DOUBLE_EQ(t.elteresAr, 1250);

    // Posting to a material that has no worksheet row returns false.
    EXPECT_FALSE(PostValosKeszlet(*db, 0, "101", "0099", 1)) << "not on the worksheet";
}

TEST_F(LeltarHasonTest, ClosingDateBeforeTheWorkYearIsRefused)
{
    post(Receipt("00000001", D(1, 10), kLiszt, 12.5, 100));
    ASSERT_EQ(fill(D(3, 31)), LeltarHasonRefusal::None);
    PostValosKeszlet(*db, 0, kLiszt.fok, kLiszt.nyilv, 10);
    // A closing date of 2023-12-31 falls before work year 2024. The fill is refused before it
    // touches the worksheet, so the count of 10 posted above remains.
    EXPECT_EQ(fill(D(12, 31, 2023)), LeltarHasonRefusal::BeforeWorkYear);
    EXPECT_FALSE(RefusalText(LeltarHasonRefusal::BeforeWorkYear).isEmpty());
    EXPECT_DOUBLE_EQ(sheet(kLiszt).valos.toDouble(), 10) << "the worksheet is left as it was";
}

TEST_F(LeltarHasonTest, CheckModeComparesTheStoredStock)
{
    post(Receipt("00000001", D(1, 10), kLiszt, 12.5, 100));
    post(Receipt("00000001", D(1, 10), kCukor, 4, 50));
    post(Issue("00000002", D(2, 10), kCukor, 1));
    // In check mode the count is filled from the stored stock, so every difference starts at 0
    // while the ledger and the stored stock agree.
    ASSERT_EQ(fill(D(3, 31), true), LeltarHasonRefusal::None);
    EXPECT_DOUBLE_EQ(sheet(kLiszt).valos.toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(sheet(kLiszt).elteres, 0);
    EXPECT_DOUBLE_EQ(sheet(kCukor).elteres, 0);
    EXPECT_DOUBLE_EQ(TotalsOf(*db, 0).elteresAr, 0);

    // A ledger row changed behind the engine's back: the stored stock no longer agrees.
    db->exec("UPDATE \"Raktar.DB\" SET TetelMenny = 1.5 WHERE NyilvSzam = '0002' AND BK = 'KI'");
    ASSERT_EQ(fill(D(3, 31), true), LeltarHasonRefusal::None);
    EXPECT_DOUBLE_EQ(sheet(kCukor).keszlet, 2.5);
    EXPECT_DOUBLE_EQ(sheet(kCukor).valos.toDouble(), 3);
    EXPECT_DOUBLE_EQ(sheet(kCukor).elteres, -0.5);
    EXPECT_DOUBLE_EQ(sheet(kLiszt).elteres, 0);

    // Run on a table of its own, the check gives the same and leaves the worksheet and its count alone.
    const double checked = TotalsOf(*db, 0).elteresAr;
    // A nonzero total is needed for the comparison at the end to show anything.
    ASSERT_NE(checked, 0);
    ASSERT_EQ(fill(D(3, 31)), LeltarHasonRefusal::None);
    ASSERT_TRUE(PostValosKeszlet(*db, 0, kLiszt.fok, kLiszt.nyilv, 10.0));
    db::PrivateTable own(*db, "TmpLeltarHason.db");
    // The check is written to a private table. The shared worksheet keeps its count of 10 and its
    // 2.5 shortage, and the private table's total matches the earlier check.
    ASSERT_EQ(FillLeltarHason(*db, {D(3, 31), 2024, 0, true, own.sql()}), LeltarHasonRefusal::None);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM " + own.sql()).toInt(), 2);
    EXPECT_DOUBLE_EQ(db->scalar("SELECT ValosKeszlet FROM " + own.sql() + " WHERE NyilvSzam = '0002'").toDouble(), 3);
    EXPECT_DOUBLE_EQ(sheet(kLiszt).valos.toDouble(), 10);
    EXPECT_DOUBLE_EQ(sheet(kLiszt).elteres, 2.5);
    EXPECT_DOUBLE_EQ(TotalsOf(*db, 0, own.sql()).elteresAr, checked);
}
