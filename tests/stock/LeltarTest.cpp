// Book stock at a date: the period, the opening-row restart, the rounding of
// quantity and price, which materials get a row, and the rebuilt Leltar.db.
#include "StockFixture.h"

#include "stock/Leltar.h"

#include "../TwoProcesses.h"

#include <unistd.h>

using namespace stocktest;

namespace {

// A ledger row as written straight into Raktar.DB (no walk: the book stock
// reads only the item columns).
struct L {
    const Mat* mat;
    QDate datum;
    const char* bk;
    const char* mozgnem;
    double menny, ertek, afa = 0, brutto = 0;
};

struct Expect {
    double menny, ertek, afa, brutto, ar;
};

class LeltarTest : public StockTest {
protected:
    void add(const L& r)
    {
        db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelMenny, "
                 "TetelErtek, AfaErtek, Brutto, KeszletMenny, KeszletErtek) "
                 "VALUES ('00000001', :d, :bk, :m, :f, :n, '00002', :q, :v, :a, :b, 0, 0)",
                 {{":d", r.datum}, {":bk", r.bk}, {":m", r.mozgnem}, {":f", r.mat->fok}, {":n", r.mat->nyilv},
                  {":q", r.menny}, {":v", r.ertek}, {":a", r.afa}, {":b", r.brutto}});
    }
    LeltarResult run(QDate datum, int selectedYear = 0, int munkaEv = 2024, bool write = true)
    {
        return CalcLeltar(*db, {datum, selectedYear, munkaEv, 0}, write);
    }
    static const LeltarRow* find(const LeltarResult& r, const Mat& m)
    {
        for (const LeltarRow& row : r.rows)
            if (row.fokSzam == m.fok && row.nyilvSzam == m.nyilv)
                return &row;
        return nullptr;
    }
};

}  // namespace

TEST_F(LeltarTest, FiguresOfOneMaterial)
{
    struct Case {
        const char* what;
        std::vector<L> rows;
        QDate datum;
        int selectedYear;
        Expect e;
    };
    const Case cases[] = {
        {"receipts less issues", {{&kLiszt, D(2, 1), "BE", "01", 10, 100, 27, 127}, {&kLiszt, D(3, 1), "KI", "03", 4, 40, 10.8, 50.8}},
         D(12, 31), 0, {6, 60, 16.2, 76.2, 10}},
        {"the end day counts, the day after does not",
         {{&kLiszt, D(2, 1), "BE", "01", 10, 100}, {&kLiszt, D(3, 1), "KI", "03", 4, 40}, {&kLiszt, D(3, 2), "KI", "03", 5, 50}},
         D(3, 1), 0, {6, 60, 0, 0, 10}},
        {"all rows before the start", {{&kLiszt, D(12, 1, 2023), "BE", "01", 10, 100, 27, 127}}, D(6, 30), 0, {0, 0, 0, 0, 0}},
        {"issues above receipts", {{&kLiszt, D(2, 1), "BE", "01", 3, 30}, {&kLiszt, D(3, 1), "KI", "03", 5, 50}},
         D(12, 31), 0, {0, 0, 0, 0, 0}},
        {"0.0004 rounds to nothing", {{&kLiszt, D(2, 1), "BE", "01", 0.0004, 1, 0.27, 1.27}}, D(12, 31), 0, {0, 0, 0, 0, 0}},
        {"price by the unrounded quantity", {{&kLiszt, D(2, 1), "BE", "01", 10.0004, 100}}, D(12, 31), 0,
         {10.000, 100, 0, 0, 9.9996}},
        {"quantity half to even", {{&kLiszt, D(2, 1), "BE", "01", 2.0625, 10}}, D(12, 31), 0, {2.062, 10, 0, 0, 4.8485}},
        {"money to four decimals half to even", {{&kLiszt, D(2, 1), "BE", "01", 3, 3.03125, 1.09375, 0.15625}},
         D(12, 31), 0, {3, 3.0312, 1.0938, 0.1562, 1.0104}},
        {"earlier year box starts on its January 1",
         {{&kLiszt, D(12, 1, 2022), "BE", "01", 1, 1}, {&kLiszt, D(3, 1, 2023), "BE", "01", 10, 100}},
         D(12, 31, 2023), 2023, {10, 100, 0, 0, 10}},
        {"later year box starts on the work year's January 1",
         {{&kLiszt, D(12, 1, 2023), "BE", "01", 1, 1}, {&kLiszt, D(3, 1), "BE", "01", 10, 100}}, D(12, 31), 2025,
         {10, 100, 0, 0, 10}},
        // An earlier year and a date in the work year: the work year's opening
        // row already carries the earlier stock, so the end stops at the year's end.
        {"earlier year box ends on its December 31",
         {{&kLiszt, D(3, 1, 2023), "BE", "01", 10, 100}, {&kLiszt, D(1, 1), "BE", "00", 10, 100},
          {&kLiszt, D(2, 1), "BE", "01", 5, 60}},
         D(6, 30), 2023, {10, 100, 0, 0, 10}},
        {"a hand-entered opening row restarts the figures",
         {{&kLiszt, D(1, 1), "BE", "00", 10, 100}, {&kLiszt, D(2, 1), "BE", "01", 5, 50},
          {&kLiszt, D(3, 1), "BE", "00", 2, 30}, {&kLiszt, D(4, 1), "KI", "03", 1, 15}},
         D(12, 31), 0, {1, 15, 0, 0, 15}},
        {"an opening row after the end does not restart",
         {{&kLiszt, D(1, 1), "BE", "00", 10, 100}, {&kLiszt, D(7, 1), "BE", "00", 2, 30}}, D(6, 30), 0,
         {10, 100, 0, 0, 10}},
        // OrderCal: on the opening's day every other row comes after it.
        {"rows of the opening's day count",
         {{&kLiszt, D(2, 1), "BE", "01", 50, 500}, {&kLiszt, D(3, 1), "KI", "03", 1, 10},
          {&kLiszt, D(3, 1), "BE", "01", 4, 40}, {&kLiszt, D(3, 1), "BE", "00", 2, 20}},
         D(12, 31), 0, {5, 50, 0, 0, 10}},
        {"the later of two openings on one day",
         {{&kLiszt, D(3, 1), "BE", "00", 7, 70}, {&kLiszt, D(3, 1), "BE", "00", 2, 30}}, D(12, 31), 0,
         {2, 30, 0, 0, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("DELETE FROM \"Raktar.DB\"");
        for (const L& r : c.rows)
            add(r);
        const LeltarResult res = run(c.datum, c.selectedYear);
        ASSERT_EQ(res.rows.size(), 1u);
        const LeltarRow& row = res.rows[0];
        EXPECT_DOUBLE_EQ(row.keszletMenny, c.e.menny);
        EXPECT_DOUBLE_EQ(row.keszletErtek, c.e.ertek);
        EXPECT_DOUBLE_EQ(row.keszletAfa, c.e.afa);
        EXPECT_DOUBLE_EQ(row.keszletBrutto, c.e.brutto);
        EXPECT_DOUBLE_EQ(row.nyilvAr, c.e.ar);
        // Leltar.db holds the same figures.
        db::Statement st(*db, "SELECT KeszletMenny, KeszletErtek, KeszletAFA, KeszletBrutto, NyilvAr FROM \"Leltar.db\"");
        ASSERT_TRUE(st.step());
        EXPECT_DOUBLE_EQ(st.real(0), c.e.menny);
        EXPECT_DOUBLE_EQ(st.real(1), c.e.ertek);
        EXPECT_DOUBLE_EQ(st.real(2), c.e.afa);
        EXPECT_DOUBLE_EQ(st.real(3), c.e.brutto);
        EXPECT_DOUBLE_EQ(st.real(4), c.e.ar);
        EXPECT_FALSE(st.step());
    }
}

TEST_F(LeltarTest, PeriodOfTheYearBox)
{
    struct Case {
        QDate datum;
        int selected, munkaEv;
        QDate start, end;
    };
    for (const Case& c : {Case{D(5, 10), 0, 2024, D(1, 1), D(5, 10)}, Case{D(5, 10), 2024, 2024, D(1, 1), D(5, 10)},
                          Case{D(5, 10, 2023), 2023, 2024, D(1, 1, 2023), D(5, 10, 2023)},
                          Case{D(5, 10), 2022, 2024, D(1, 1, 2022), D(12, 31, 2022)},
                          Case{D(3, 1, 2025), 2025, 2024, D(1, 1), D(3, 1, 2025)}}) {
        const LeltarResult r = run(c.datum, c.selected, c.munkaEv, false);
        EXPECT_EQ(r.start, c.start) << c.selected;
        EXPECT_EQ(r.end, c.end) << c.selected;
    }
}

TEST_F(LeltarTest, RowsAreTheMaterialsWithLedgerRowsInKeyOrder)
{
    db->exec("UPDATE \"Anyag.DB\" SET MenySzorzo = 2.5, Mertekegyseg = 'KG'");
    // Empty ledger: nothing, and the previous result is gone.
    db->exec("INSERT INTO \"Leltar.db\" (FokSzam, NyilvSzam) VALUES ('999', '9999')");
    LeltarResult r = run(D(12, 31));
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(r.keszletErtek, 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Leltar.db\"").toInt(), 0);

    add({&kRound[2], D(2, 1), "BE", "01", 1, 10.5, 2, 12.5});
    add({&kCukor, D(3, 1, 2020), "KI", "03", 1, 1});  // only an old row: a row of zeros
    add({&kLiszt, D(2, 1), "BE", "01", 2, 20.25, 3, 23.25});
    add({&kRound[0], D(2, 1), "BE", "01", 1, 1});
    add({&kRound[0], D(2, 2), "KI", "03", 1, 1});
    // A row whose material no longer exists contributes nothing.
    db->exec("INSERT INTO \"Raktar.DB\" (Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, TetelErtek) "
             "VALUES ('2024-02-01', 'BE', '01', '777', '0001', 5, 5)");
    r = run(D(12, 31));
    std::vector<std::string> keys;
    for (const LeltarRow& row : r.rows)
        keys.push_back(QString(row.fokSzam + row.nyilvSzam).toStdString());
    EXPECT_EQ(keys, (std::vector<std::string>{"1010001", "1010002", "2010000", "2010002"}));
    const LeltarRow* liszt = find(r, kLiszt);
    ASSERT_TRUE(liszt);
    EXPECT_EQ(liszt->megnevezes, "Liszt");
    EXPECT_EQ(liszt->mertekegyseg, "KG");
    EXPECT_DOUBLE_EQ(liszt->szorzo, 2.5);
    EXPECT_DOUBLE_EQ(find(r, kCukor)->keszletMenny, 0);
    EXPECT_DOUBLE_EQ(r.keszletErtek, 30.75);
    EXPECT_DOUBLE_EQ(r.keszletAfa, 5);
    EXPECT_DOUBLE_EQ(r.keszletBrutto, 35.75);

    // Leltar.db: the same rows, text fields copied from Anyag.DB.
    db::Statement st(*db, "SELECT FokSzam, NyilvSzam, Megnevezes, Mertekegyseg, Szorzo FROM \"Leltar.db\" "
                          "ORDER BY FokSzam, NyilvSzam");
    std::vector<std::string> stored;
    while (st.step())
        stored.push_back(QString(st.value(0).toString() + st.value(1).toString() + st.value(2).toString() +
                                 st.value(3).toString() + QString::number(st.real(4)))
                             .toStdString());
    EXPECT_EQ(stored, (std::vector<std::string>{"1010001LisztKG2.5", "1010002CukorKG2.5", "2010000K0KG2.5",
                                                "2010002K2KG2.5"}));

    // Without writing, Leltar.db keeps the last result.
    db->exec("DELETE FROM \"Raktar.DB\" WHERE FokSzla = '201'");
    EXPECT_EQ(run(D(12, 31), 0, 2024, false).rows.size(), 2u);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Leltar.db\"").toInt(), 4);
}

TEST_F(LeltarTest, AgreesWithTheWalkAndUsesTheStoreRoomGiven)
{
    // Postings through the ledger: the book stock at the end equals Anyag.DB.
    post(Receipt("00000001", D(1, 10), kLiszt, 3, 33.3333));
    post(Issue("00000002", D(1, 11), kLiszt, 1));
    post(Receipt("00000003", D(2, 1), kLiszt, 2.25, 41));
    post(Issue("00000004", D(2, 5), kLiszt, 4.25));
    post(Receipt("00000005", D(2, 6), kCukor, 7, 12));
    post(Issue("00000006", D(2, 7), kCukor, 2));
    const LeltarResult r = run(D(12, 31));
    for (const Mat* m : {&kLiszt, &kCukor}) {
        const LeltarRow* row = find(r, *m);
        ASSERT_TRUE(row);
        const Figures f = figures(*m);
        EXPECT_NEAR(row->keszletMenny, f.keszletMennyiseg, 1e-9) << m->name;
        EXPECT_NEAR(row->keszletErtek, f.keszletErtek, 1e-4) << m->name;
    }

    // Store room 2 is read and written, store room 1 left alone.
    db->createStoreRoom(2);
    db->exec("INSERT INTO \"Raktar_2\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes) VALUES ('101', '0009', 'Só')");
    db->exec("INSERT INTO \"Raktar_2\\Raktar.DB\" (Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, TetelErtek) "
             "VALUES ('2024-02-01', 'BE', '01', '101', '0009', 4, 8)");
    const LeltarResult r2 = CalcLeltar(*db, {D(12, 31), 0, 2024, 2});
    ASSERT_EQ(r2.rows.size(), 1u);
    EXPECT_EQ(r2.rows[0].megnevezes, "Só");
    EXPECT_DOUBLE_EQ(r2.rows[0].nyilvAr, 2);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar_2\\Leltar.db\"").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Leltar.db\"").toInt(), 2);
}

TEST_F(LeltarTest, OneCoveringPass)
{
    const QStringList plan = CalcLeltarPlan(*db);
    const QString text = plan.join(u'\n');
    SCOPED_TRACE(text.toStdString());
    // The period's receipts and issues are ranges of the date index, which
    // carries the summed columns; the openings come through the movement-type
    // index; the materials in key order. No ledger row is read from the table
    // but the openings', and nothing is sorted.
    EXPECT_TRUE(text.contains("SEARCH r1.Raktar USING COVERING INDEX Raktar_OrderLista (BK=? AND Datum>? AND Datum<?)"));
    EXPECT_TRUE(text.contains("SEARCH r1.Raktar USING INDEX Raktar_Mozgnem (Mozgnem=?)"));
    EXPECT_TRUE(text.contains("SCAN r1.Anyag USING INDEX"));
    EXPECT_FALSE(text.contains("TEMP B-TREE"));
    EXPECT_FALSE(text.contains("SCAN r1.Raktar"));
}

// Book stock runs in a write transaction of the store room's file while another
// workstation commits to the same file: the other one waits for the lock, every
// update it committed is in the file at the end, and neither side meets an I/O
// error or leaves the file damaged.
TEST_F(LeltarTest, BookStockBesideAWritingWorkstationLosesNoCommit)
{
    const Mat* mats[] = {&kLiszt, &kCukor, &kRound[0], &kRound[1]};
    {
        db::Transaction tx(*db);
        for (int i = 0; i < 400; ++i)
            add({mats[i % 4], D(1, 2).addDays(i % 300), i % 3 ? "BE" : "KI", i % 3 ? "01" : "03", 1, 10});
        tx.commit();
    }
    const int rows = db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toInt();
    close();  // a connection must not cross a fork

    // A byte from this side for each commit, closed when its updates are in: the book
    // stock runs again once the writer has had its turn, and stops at the close.
    int committed[2];
    ASSERT_EQ(pipe(committed), 0);
    gabrolix::testing::OtherWorkstation other([&](gabrolix::testing::OtherWorkstation& me) {
        ::close(committed[1]);
        try {
            db::Database mine(tmp.path());
            mine.setDefaultStoreRoom(1);
            me.send('r');
            int runs = 0;
            char seen[512];
            do {
                CalcLeltar(mine, {D(12, 31), 0, 2024, 0}, true);
                ++runs;
            } while (read(committed[0], seen, sizeof seen) > 0);
            return runs > 1 ? 0 : 3;
        } catch (const db::DbError&) {
            return 2;
        }
    });
    ASSERT_TRUE(other.started());
    ::close(committed[0]);
    ASSERT_EQ(other.receive(), 'r');
    QString failure;
    {
        db::Database writer(tmp.path());
        writer.setDefaultStoreRoom(1);
        for (int id = 1; id <= rows && failure.isEmpty(); ++id) {
            try {
                db::Transaction tx(writer);
                writer.exec("UPDATE \"Raktar.DB\" SET KiAr = :i WHERE RaktAzon = :i", {{":i", id}});
                tx.commit();
            } catch (const db::DbError& e) {
                failure = e.message();
            }
            EXPECT_EQ(::write(committed[1], "c", 1), 1);
        }
    }
    ::close(committed[1]);
    EXPECT_EQ(other.wait(), 0) << "the book stock failed";
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();

    open();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE KiAr = RaktAzon").toInt(), rows);
    EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
}
