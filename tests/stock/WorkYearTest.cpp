/*
 * Tests the work-year rules against a real database: classifying and accepting year numbers,
 * reading the active year and last closing, month closings, the year closing, and opening a new
 * year from the previous year's stock. The fixture inserts rows straight into the tables, so each
 * case's starting state is explicit. `count` and `dump` read the tables back so a test can check
 * either a row count or a byte-for-byte match with an earlier state. `ledger2024` posts a small
 * 2024 ledger through the fixture's `post` helper, and most year-closing and year-opening cases
 * build on it.
 */
#include "StockFixture.h"

#include "stock/WorkYear.h"

#include <sqlite3.h>

namespace stocktest {
namespace {

class WorkYearTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // `WorkYear` takes the fixture's database by reference, so it can only be built after the
        // base `SetUp` has created `db`.
        wy = std::make_unique<WorkYear>(*db);
    }

    void addYear(const QString& year, bool active)
    {
        // Inserts straight into the table, bypassing `WorkYear`, so a test can create states such
        // as several years at once or no active year.
        db->exec("INSERT INTO \"Munkaev.DB\" (MunkaEv, AktivEv) VALUES (:y, :a)", {{":y", year}, {":a", active}});
    }
    void addClosing(QDate d, const QString& megjegyzes = "Havi zárás")
    {
        // Every closing added here is by user 'anna', so the checks that count rows by 'kata' only
        // see closings written by `CloseMonth` or `EvZaras`.
        db->exec("INSERT INTO \"Napizaras.DB\" (Datum, Megjegyzes, \"User\") VALUES (:d, :m, 'anna')",
                 {{":d", d}, {":m", megjegyzes}});
    }
    int count(const char* table, const QString& where = "1")
    {
        // `where` is spliced into the SQL as raw text, and the default "1" counts every row.
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, where)).toInt();
    }
    QByteArray dump(const char* table)
    {
        QByteArray out;
        // Rows come in rowid order and each column ends with '|', so comparing two dumps shows
        // whether the table changed at all, including row order.
        db::Statement st(*db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (st.step())
            for (int i = 0; i < st.columnCount(); ++i)
                out += st.value(i).toString().toUtf8() + '|';
        return out;
    }

    // 2024: Liszt 10 @ 100, 4 issued, 2 @ 130; Cukor received and issued to 0;
    // K2 only in 2023, before the year's start.
    void ledger2024()
    {
        // Liszt is issued at the average of 100, leaving 6 × 100 = 600; the later receipt adds 2 ×
        // 130 = 260, giving the 8 units and 860 that the opening tests expect.
        post(Receipt("00000001", D(1, 10), kLiszt, 10, 100));
        post(Issue("00000001", D(3, 1), kLiszt, 4));
        post(Receipt("00000002", D(6, 1), kLiszt, 2, 130));
        post(Receipt("00000003", D(2, 1), kCukor, 5, 20));
        post(Issue("00000002", D(4, 1), kCukor, 5));
        // Written by hand rather than through the engine, dated 2023, so the 2024 year-end stock
        // has a material whose only row falls before the year starts.
        db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelMenny, "
                 "TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, KeszletErtek, Stat) VALUES ('00000009', "
                 "'2023-06-01', 'BE', '01', '201', '0002', '00002', 3, 30, 8.1, 38.1, 10, 10, 3, 30, 0)");
    }

    std::unique_ptr<WorkYear> wy;
};

TEST_F(WorkYearTest, GetEvModeAndTheYearOpeningCheck)
{
    // Only the active year matching the current year is silent; any other year warns, and no
    // active year at all asks for an opening.
    EXPECT_EQ(WorkYear::Classify(QString("2024"), 2024), GetEvMode::Silent);
    EXPECT_EQ(WorkYear::Classify(QString("2023"), 2024), GetEvMode::Warning);
    EXPECT_EQ(WorkYear::Classify(QString("2025"), 2024), GetEvMode::Warning);
    EXPECT_EQ(WorkYear::Classify(std::nullopt, 2024), GetEvMode::Opening);

    struct Case {
        const char* text;
        std::optional<int> last;
        std::optional<int> year;
    } cases[] = {
        {"2000", std::nullopt, std::nullopt}, {"2001", std::nullopt, 2001}, {"2098", std::nullopt, 2098},
        {"2099", std::nullopt, std::nullopt}, {"2024", 2024, std::nullopt}, {"2023", 2024, std::nullopt},
        {"2025", 2024, 2025},                 {"2030", 2024, 2030},         {"2098", 2097, 2098},
        {"2099", 2098, std::nullopt},         {"abc", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
        {"20a5", std::nullopt, std::nullopt}, {"2.5", std::nullopt, std::nullopt},
    };
    // These cases accept only all-digit years from 2001 to 2098 that are later than `last`; 2024
    // with last 2024 is refused, while 2025 is accepted.
    for (const Case& c : cases)
        EXPECT_EQ(WorkYear::AcceptYear(c.text, c.last), c.year) << c.text;
}

TEST_F(WorkYearTest, ReadsTheActiveYearAndTheLastClosing)
{
    // On an empty `Munkaev.DB` and `Napizaras.DB`, all three readers return empty values, and
    // `GetHo` turns a missing date into an empty string.
    EXPECT_FALSE(wy->ActiveYear());
    EXPECT_FALSE(wy->LastYear());
    EXPECT_FALSE(wy->LastClosing());
    EXPECT_EQ(WorkYear::GetHo(wy->LastClosing()), "");

    addYear("2023", false);
    addYear("2024", true);
    addYear("2022", false);
    addClosing(QDate(2023, 12, 31), "Éves zárás");
    addClosing(D(3, 31));
    EXPECT_EQ(wy->ActiveYear(), "2024");
    // The years are inserted out of order, so `LastYear` must return the highest year (2024), not
    // the most recently inserted one.
    EXPECT_EQ(wy->LastYear(), 2024);
    EXPECT_EQ(wy->LastClosing(), D(3, 31));
    EXPECT_EQ(WorkYear::GetHo(wy->LastClosing()), "2024. március");
}

TEST_F(WorkYearTest, MonthClosingClosesEveryEarlierMonth)
{
    struct Case {
        std::optional<QDate> last;
        int munkaEv, month;
        bool closed;
        QDate datum;
    } cases[] = {
        {std::nullopt, 2024, 1, true, D(1, 31)},
        {D(1, 31), 2024, 3, true, D(3, 31)},      // February is closed with it
        {D(3, 31), 2024, 2, false, D(2, 29)},
        {D(3, 31), 2024, 3, false, D(3, 31)},     // once a month
        {std::nullopt, 2024, 2, true, D(2, 29)},  // leap year
        {std::nullopt, 2023, 2, true, QDate(2023, 2, 28)},
        {D(3, 31), 2024, 4, true, D(4, 30)},
        {D(11, 30), 2024, 12, true, D(12, 31)},
        {QDate(2023, 12, 31), 2024, 5, true, D(5, 31)},  // the new year after the year closing
        {D(12, 31), 2024, 12, false, D(12, 31)},
    };
    // `CloseMonth` returns the last day of the month, including 29 February in 2024. It refuses
    // when that day is not later than the last closing. When it succeeds it writes exactly one
    // row, regardless of how many months it covers.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.munkaEv << "/" << c.month);
        // Each case starts with an empty closing table, so earlier cases cannot change the refusal
        // decision.
        db->exec("DELETE FROM \"Napizaras.DB\"");
        // A December closing is saved with the year-closing note, matching what a real year
        // closing leaves behind.
        if (c.last)
            addClosing(*c.last, c.last->month() == 12 ? "Éves zárás" : "Havi zárás");
        const int before = count("Napizaras.DB");
        const MonthClosing r = wy->CloseMonth(c.munkaEv, c.month, "kata");
        EXPECT_EQ(r.closed, c.closed);
        EXPECT_EQ(r.datum, c.datum);
        EXPECT_EQ(count("Napizaras.DB"), before + (c.closed ? 1 : 0));
        if (c.closed) {
            EXPECT_EQ(wy->LastClosing(), c.datum);
            EXPECT_EQ(count("Napizaras.DB", "Megjegyzes = 'Havi zárás' AND \"User\" = 'kata'"), 1);
        }
    }

    // March after January: every day up to March 31 is closed for postings.
    db->exec("DELETE FROM \"Napizaras.DB\"");
    wy->CloseMonth(2024, 1, "kata");
    wy->CloseMonth(2024, 3, "kata");
    // `CheckLezartHo` is false for days up to 31 March and true from 1 April, so February counts
    // as closed even though it was never closed on its own.
    EXPECT_FALSE(ledger->CheckLezartHo(D(2, 15)));
    EXPECT_FALSE(ledger->CheckLezartHo(D(3, 31)));
    EXPECT_TRUE(ledger->CheckLezartHo(D(4, 1)));
    const PostResult refused = ledger->PostRaktarTetel(Receipt("00000001", D(2, 10), kLiszt, 1, 1));
    EXPECT_EQ(refused.refusal, Refusal::ClosedMonth);

    // Year 0 and month 13 raise an error instead of returning a refusal.
    EXPECT_THROW(wy->CloseMonth(0, 1, "kata"), db::DbError);
    EXPECT_THROW(wy->CloseMonth(2024, 13, "kata"), db::DbError);
}

TEST_F(WorkYearTest, YearClosingNeedsDecemberAndRebuildsTheBookStockFirst)
{
    ledger2024();
    struct Case {
        std::optional<QDate> last;
        bool refused;
    } cases[] = {
        {std::nullopt, true},
        {D(11, 30), true},
        {QDate(2023, 12, 31), true},
        {D(12, 31), false},
    };
    // Only a closing on 31 December 2024 allows the year closing. `EvZaras` returns true when it
    // refuses.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last ? c.last->toString(Qt::ISODate).toStdString() : std::string("none"));
        db->exec("DELETE FROM \"Napizaras.DB\"");
        db->exec("DELETE FROM \"Munkaev.DB\"");
        addYear("2023", false);
        addYear("2024", true);
        if (c.last)
            addClosing(*c.last);
        // The '999' row is a stale stock row. Its absence afterwards shows that `Leltar.db` is
        // rebuilt even when the closing is refused.
        db->exec("DELETE FROM \"Leltar.db\"");
        db->exec("INSERT INTO \"Leltar.db\" (FokSzam, NyilvSzam, KeszletMenny) VALUES ('999', '9999', 5)");
        const QByteArray closings = dump("Napizaras.DB");

        EXPECT_EQ(wy->EvZaras(2024, "kata"), c.refused);

        // Leltar.db holds the stock at December 31 in both cases.
        EXPECT_EQ(count("Leltar.db", "FokSzam = '999'"), 0);
        // Three rows: Liszt with 8, Cukor with 0, and the material posted in 2023.
        EXPECT_EQ(count("Leltar.db"), 3);
        EXPECT_DOUBLE_EQ(db->scalar("SELECT KeszletMenny FROM \"Leltar.db\" WHERE NyilvSzam = '0001' AND FokSzam = '101'")
                             .toDouble(),
                         8);
        // A refused closing must leave the closing rows exactly as they were and the year still
        // active.
        if (c.refused) {
            EXPECT_EQ(dump("Napizaras.DB"), closings);
            EXPECT_EQ(wy->ActiveYear(), "2024");
        } else {
            // A successful closing keeps one closing row, dated 31 December, and deactivates the
            // year without deleting any `Munkaev.DB` row.
            EXPECT_EQ(count("Napizaras.DB"), 1);
            EXPECT_EQ(count("Napizaras.DB", "Datum = '2024-12-31' AND Megjegyzes = 'Éves zárás' AND \"User\" = 'kata'"), 1);
            EXPECT_FALSE(wy->ActiveYear());
            EXPECT_EQ(count("Munkaev.DB"), 2);
        }
    }
}

TEST_F(WorkYearTest, OpeningRowsCarryTheLedgersYearEndStockFieldByField)
{
    ledger2024();
    addYear("2023", false);
    addYear("2024", false);
    // Whatever the last book-stock run left must not matter.
    db->exec("INSERT INTO \"Leltar.db\" (FokSzam, NyilvSzam, KeszletMenny, KeszletErtek) VALUES ('999', '9999', 5, 50)");
    db->exec("INSERT INTO \"Leltar.db\" (FokSzam, NyilvSzam, KeszletMenny, KeszletErtek) VALUES ('101', '0001', 1, 1)");
    const QByteArray anyag = dump("Anyag.DB");
    const qint64 lastId = db->scalar("SELECT MAX(RaktAzon) FROM \"Raktar.DB\"").toLongLong();

    std::vector<std::pair<int, int>> progress;
    // The callback receives (done, total) once for each opening row, as the check against
    // {1,3},{2,3},{3,3} shows.
    const YearOpening r = wy->OpenYear("2025", "kata", [&](int done, int total) { progress.emplace_back(done, total); });
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.year, "2025");
    EXPECT_EQ(r.lastYear, 2024);
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(wy->ActiveYear(), "2025");
    EXPECT_EQ(count("Munkaev.DB", "AktivEv = 1"), 1);
    // Opening the year must leave the material master rows unchanged.
    EXPECT_EQ(dump("Anyag.DB"), anyag);

    struct Expected {
        const char *fok, *nyilv;
        double menny, ertek, afa, brutto, ar;
    } expected[] = {
        {"101", "0001", 8, 860, 232.2, 1092.2, 107.5},
        {"101", "0002", 0, 0, 0, 0, 0},  // issued to nothing
        {"201", "0002", 0, 0, 0, 0, 0},  // rows only before the year
    };
    // Selecting only rows with `RaktAzon` above the previous maximum isolates the opening rows
    // from the 2024 ledger.
    db::Statement st(*db, "SELECT BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, \"User\", AfaKod, "
                          "TetelMenny, TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, KeszletErtek, Stat, "
                          "Lejarat, Sorszam FROM \"Raktar.DB\" WHERE RaktAzon > :id ORDER BY RaktAzon");
    st.bind(":id", lastId);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.nyilv);
        ASSERT_TRUE(st.step());
        // Every opening row has the same fixed document number, date 1 January, movement '00',
        // partner, user and `Sorszam`. Only the material and its figures change from row to row.
        EXPECT_EQ(st.value(0).toString(), "00000000");
        EXPECT_EQ(st.value(1).toDate(), QDate(2025, 1, 1));
        EXPECT_EQ(st.value(2).toString(), "BE");
        EXPECT_EQ(st.value(3).toString(), "00");
        EXPECT_EQ(st.value(4).toString(), e.fok);
        EXPECT_EQ(st.value(5).toString(), e.nyilv);
        EXPECT_EQ(st.value(6).toString(), "00001");
        EXPECT_EQ(st.value(7).toString(), "kata");
        EXPECT_EQ(st.value(8).toString(), "01");
        EXPECT_TRUE(Near(st.real(9), e.menny));
        EXPECT_TRUE(Near(st.real(10), e.ertek));
        EXPECT_TRUE(Near(st.real(11), e.afa));
        EXPECT_TRUE(Near(st.real(12), e.brutto));
        EXPECT_TRUE(Near(st.real(13), e.ar));
        EXPECT_TRUE(Near(st.real(14), e.ar));
        EXPECT_TRUE(Near(st.real(15), e.menny));
        EXPECT_TRUE(Near(st.real(16), e.ertek));
        EXPECT_EQ(st.int64(17), 0);
        EXPECT_TRUE(st.isNull(18));
        EXPECT_EQ(st.value(19).toString(), "2025/00000");
    }
    EXPECT_FALSE(st.step());
}

TEST_F(WorkYearTest, AFailedOpeningLeavesNeitherTheYearNorAnyRow)
{
    ledger2024();
    addYear("2024", false);
    const QByteArray raktar = dump("Raktar.DB"), munkaev = dump("Munkaev.DB");
    // The second opening row fails.
    char* err = nullptr;
    // This temporary trigger aborts the insert of the second opening row, so the failure happens
    // after the year and the first row have already been written.
    ASSERT_EQ(sqlite3_exec(db->handle(),
                           "CREATE TEMP TRIGGER boom BEFORE INSERT ON Raktar WHEN NEW.Mozgnem = '00' AND "
                           "NEW.NyilvSzam = '0002' BEGIN SELECT RAISE(ABORT, 'lemez megtelt'); END",
                           nullptr, nullptr, &err),
              SQLITE_OK)
        << (err ? err : "");
    EXPECT_THROW(wy->OpenYear("2025", "kata"), db::DbError);
    // After the error, no transaction may be left open, and both `Raktar.DB` and `Munkaev.DB` must
    // match their dumps. This shows the whole opening is rolled back.
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(dump("Raktar.DB"), raktar);
    EXPECT_EQ(dump("Munkaev.DB"), munkaev);

    sqlite3_exec(db->handle(), "DROP TRIGGER boom", nullptr, nullptr, nullptr);
    // Once the trigger is dropped, the same opening succeeds and writes all three rows.
    EXPECT_TRUE(wy->OpenYear("2025", "kata").opened);
    EXPECT_EQ(count("Raktar.DB", "Mozgnem = '00'"), 3);
}

TEST_F(WorkYearTest, OpeningRefusalsAndOpeningsWithoutStock)
{
    // No year at all: nothing to carry over.
    ledger2024();
    // "2000" falls outside the accepted range, so the opening is refused before anything is
    // written.
    YearOpening r = wy->OpenYear("2000", "kata");
    EXPECT_EQ(r.refusal, OpenRefusal::BadYear);
    EXPECT_EQ(count("Munkaev.DB"), 0);
    // With no earlier year in `Munkaev.DB`, there is no stock to carry over, so 2024 opens with no
    // opening rows even though the ledger has 2024 rows.
    r = wy->OpenYear("2024", "kata");
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.lastYear);
    EXPECT_EQ(r.rows, 0);
    EXPECT_EQ(count("Raktar.DB", "Mozgnem = '00'"), 0);

    // A year is active (another workstation opened one meanwhile): nothing written.
    r = wy->OpenYear("2026", "kata");
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.refusal, OpenRefusal::YearActive);
    EXPECT_EQ(r.year, "2024");
    EXPECT_EQ(count("Munkaev.DB"), 1);

    // The last year itself and earlier ones are refused once it is closed.
    db->exec("UPDATE \"Munkaev.DB\" SET AktivEv = 0");
    // The last year, earlier years, 2099 and non-numeric text are all refused after 2024 is
    // closed.
    for (const char* text : {"2024", "2023", "2099", "x"})
        EXPECT_EQ(wy->OpenYear(text, "kata").refusal, OpenRefusal::BadYear) << text;
    EXPECT_EQ(count("Munkaev.DB"), 1);

    // An empty ledger: the year is opened with no opening rows.
    db->exec("DELETE FROM \"Raktar.DB\"");
    r = wy->OpenYear("2025", "kata");
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.rows, 0);
    EXPECT_EQ(count("Raktar.DB"), 0);
}

TEST_F(WorkYearTest, CloseTheYearOpenTheNextAndPostOnTheOpeningRows)
{
    addYear("2024", true);
    ledger2024();
    // `m` takes the values 1 and then 12; closing December also covers February through November.
    for (int m = 1; m <= 12; m += 11)  // January, then December closes the rest
        ASSERT_TRUE(wy->CloseMonth(2024, m, "kata").closed);
    ASSERT_FALSE(wy->EvZaras(2024, "kata"));
    // Another book-stock run between the closing and the next start.
    LeltarParams other;
    other.datum = D(2, 1);
    other.munkaEv = 2024;
    CalcLeltar(*db, other);

    const YearOpening r = wy->OpenYear("2025", "kata");
    ASSERT_TRUE(r.opened);
    EXPECT_DOUBLE_EQ(db->scalar("SELECT TetelMenny FROM \"Raktar.DB\" WHERE Mozgnem = '00' AND NyilvSzam = '0001' "
                                "AND FokSzla = '101'")
                         .toDouble(),
                     8);

    Context c = ctx;
    // Posting in 2025 needs a context whose work year is 2025.
    c.munkaEv = 2025;
    setContext(c);
    const PostResult issue = ledger->PostRaktarTetel(Issue("00000001", QDate(2025, 1, 10), kLiszt, 3));
    ASSERT_TRUE(issue.posted);
    // The issue is priced at the opening's 107.5 per unit: 3 × 107.5 = 322.5, leaving 860 − 322.5
    // = 537.5.
    EXPECT_TRUE(Near(field(issue.raktAzon, "TetelErtek"), 3 * 107.5));
    EXPECT_TRUE(Near(issue.figures.keszletMennyiseg, 5));
    EXPECT_TRUE(Near(field(issue.raktAzon, "KeszletErtek"), 860 - 3 * 107.5));

    // The new year's book stock starts from the opening rows.
    LeltarParams p;
    p.datum = QDate(2025, 12, 31);
    p.munkaEv = 2025;
    // The 2025 stock run counts the three opening rows; Liszt's row shows the 5 units and 537.5
    // left after the issue.
    const LeltarResult stock = CalcLeltar(*db, p, false);
    ASSERT_EQ(stock.rows.size(), 3u);
    EXPECT_TRUE(Near(stock.rows[0].keszletMenny, 5));
    EXPECT_TRUE(Near(stock.rows[0].keszletErtek, 860 - 3 * 107.5));
}

}  // namespace
}  // namespace stocktest
