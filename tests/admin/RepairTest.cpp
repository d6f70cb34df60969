// The database repair, the physical closing with its guard, and the stock check.
#include "AdminFixture.h"

#include "admin/Repair.h"
#include "stock/WorkYear.h"

#include <QRegularExpression>
#include <sqlite3.h>

using namespace admintest;
using namespace gabrolix::admin;

namespace {

// Lists the store room's table file names in schema order; the repair and closing tests compare
// their progress callback's names against this list, so the order matters as much as the names.
QStringList StoreRoomFileNames()
{
    QStringList out;
    for (const auto& def : gabrolix::db::schema::StoreRoomTables())
        out << def.fileName;
    return out;
}

}  // namespace

class RepairTest : public AdminTest {
protected:
    // Adds one ledger row whose KeszletErtek is -101010, the value placeholders() counts; the
    // repair and the closing are both expected to delete it.
    void addPlaceholderRow()
    {
        db->exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, "
                 "KeszletMenny, KeszletErtek) VALUES ('24000099', '2024-07-01', 'KI', '03', '101', '0001', 1, "
                 "-101010, -101010)");
    }
    int placeholders()
    {
        return db->scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE KeszletErtek = -101010").toInt();
    }
    int count(const char* table)
    {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Raktar_1\\%1\"").arg(table)).toInt();
    }

    // Store room 1 as it stands after a year change: 2023 closed and carried
    // into 2024 by opening rows, movements in both years, menus, headcounts and
    // ration issues on both sides of the year end.
    void twoYears()
    {
        // Empties the ledger and zeroes the stored stock so postLedger builds 2023 from nothing.
        db->exec("DELETE FROM \"Raktar_1\\Raktar.DB\"");
        db->exec("UPDATE \"Raktar_1\\Anyag.DB\" SET NyilvAr = 0, KeszletMennyiseg = 0, KeszletErtek = 0");
        db->exec("UPDATE \"Raktar_1\\Munkaev.DB\" SET MunkaEv = '2023'");
        postLedger(1, 2023);
        db->exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES ('2023-12-31')");
        // The active flag is cleared before OpenYear opens 2024, and then 2024 is posted and
        // January closed.
        db->exec("UPDATE \"Raktar_1\\Munkaev.DB\" SET AktivEv = 0");
        ASSERT_TRUE(gabrolix::stock::WorkYear(*db, 1).OpenYear("2024", "admin").opened);
        postLedger(1, 2024);
        db->exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES ('2024-01-31')");
        // Two dates fall before the year end and one after it, so a closing on 2023-12-31 leaves
        // exactly one row in each of these five tables.
        for (const char* d : {"2023-12-30", "2023-12-31", "2024-01-01"}) {
            db->exec("INSERT INTO \"Raktar_1\\Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) "
                     "VALUES (:d, '01', '1000', '0001', 1)", {{":d", d}});
            db->exec("INSERT INTO \"Raktar_1\\Letszam.DB\" (Datum, Etkezesek, Letszam) VALUES (:d, '01', 10)", {{":d", d}});
            db->exec("INSERT INTO \"Raktar_1\\Kiszabat.db\" (Datum) VALUES (:d)", {{":d", d}});
            db->exec("INSERT INTO \"Raktar_1\\CartEtlap.DB\" (Datum, Csoport) VALUES (:d, '01')", {{":d", d}});
            db->exec("INSERT INTO \"Raktar_1\\CartKiszabat.db\" (Datum) VALUES (:d)", {{":d", d}});
        }
    }
};

TEST_F(RepairTest, RepairPacksEveryTableInOrderAndDeletesUnfinishedRows)
{
    addPlaceholderRow();
    const int rows = count("Raktar.DB");
    QStringList seen;
    // The callback gets each table's file name as the repair reaches it, which is how the test
    // checks that every table is visited in schema order.
    const RepairResult r = RepairStoreRoom(*db, 1, [&](const QString& f) { seen << f; });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(seen, StoreRoomFileNames());
    EXPECT_EQ(r.placeholderRows, 1);
    EXPECT_EQ(placeholders(), 0);
    EXPECT_EQ(count("Raktar.DB"), rows - 1);
    EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
    EXPECT_TRUE(CheckStoredStock(*db, 1, 2024).empty());
}

TEST_F(RepairTest, MissingTableStopsTheRepairAndKeepsTheUnfinishedRows)
{
    addPlaceholderRow();
    // With Tablo gone, the repair stops with Tablo.DB as failedTable; only the first 30 names have
    // been reported, and the placeholder row is still there.
    db->exec("DROP TABLE r1.\"Tablo\"");
    QStringList seen;
    const RepairResult r = RepairStoreRoom(*db, 1, [&](const QString& f) { seen << f; });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedTable, "Tablo.DB");
    EXPECT_EQ(seen, StoreRoomFileNames().mid(0, 30));
    EXPECT_EQ(placeholders(), 1);

    TableEngine engine(*db);
    EXPECT_FALSE(engine.PackTableByName("Raktar_1\\Tablo.DB"));
    EXPECT_FALSE(engine.PackTableByName("Raktar_1\\Nincsilyen.DB"));
    EXPECT_TRUE(engine.PackTableByName("Raktar_2\\Tablo.DB"));
}

TEST_F(RepairTest, PhysicalClosingGuard)
{
    struct Case {
        const char* what;
        int level;
        QDate datum;
        const char* closedTo;  // nullptr: no month closed
        const char* activeYear;  // nullptr: no active work year
        ClosingRefusal expected;
        const char* text;
    };
    // Levels 3 and 4 are refused on rights, while 1, 2 and 5 get past that check. The closed-month
    // bound is inclusive: 2023-11-30 after a close on 2023-10-31 is refused, but 2023-10-31 itself
    // passes. 2023-12-31 passes with an active 2024 year, while 2024-01-01 is inside it.
    const Case cases[] = {
        {"user level", 3, QDate(2023, 6, 30), "2024-03-31", "2024", ClosingRefusal::Rights, "jogosultsággal"},
        {"unknown level", 4, QDate(2023, 6, 30), "2024-03-31", "2024", ClosingRefusal::Rights, "jogosultsággal"},
        {"no date", 1, QDate(), "2024-03-31", "2024", ClosingRefusal::NoDate, "Hibás"},
        {"nothing closed", 2, QDate(2023, 6, 30), nullptr, "2024", ClosingRefusal::NoClosedMonth, "nincs lezárt"},
        {"after the closed month", 5, QDate(2023, 11, 30), "2023-10-31", "2024", ClosingRefusal::AfterClosedMonth,
         "2023. 10. 31."},
        {"inside the work year", 5, QDate(2024, 1, 1), "2024-03-31", "2024", ClosingRefusal::InWorkYear, "(2024)"},
        {"no work year", 1, QDate(2023, 6, 30), "2024-03-31", nullptr, ClosingRefusal::InWorkYear, "Nincs aktív"},
        {"day before the work year", 2, QDate(2023, 12, 31), "2024-03-31", "2024", ClosingRefusal::None, ""},
        {"on the closed month's end", 1, QDate(2023, 10, 31), "2023-10-31", "2024", ClosingRefusal::None, ""},
    };
    // Rolling back at the end of the scope undoes each case's deletes and updates, leaving the
    // fixture's data for later tests.
    gabrolix::db::Transaction tx(*db);  // the cases' own changes, undone at the end
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("DELETE FROM \"Raktar_1\\Napizaras.DB\"");
        if (c.closedTo)
            db->exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES (:d)", {{":d", c.closedTo}});
        // Only the active flag is switched; the work year's value stays as the fixture left it.
        db->exec("UPDATE \"Raktar_1\\Munkaev.DB\" SET AktivEv = :a", {{":a", c.activeYear ? 1 : 0}});
        const ClosingRefusal r = CheckFizikaiZaras(*db, 1, c.level, c.datum);
        EXPECT_EQ(r, c.expected);
        EXPECT_TRUE(ClosingRefusalText(r, *db, 1).contains(QString::fromUtf8(c.text)))
            << ClosingRefusalText(r, *db, 1).toStdString();
    }
}

TEST_F(RepairTest, PhysicalClosingDeletesUpToTheDayAndKeepsTheStock)
{
    twoYears();
    auto anyag = [&] {
        QStringList rows;
        gabrolix::db::Statement st(*db, "SELECT NyilvSzam, NyilvAr, KeszletMennyiseg, KeszletErtek FROM "
                                        "\"Raktar_1\\Anyag.DB\" ORDER BY NyilvSzam");
        while (st.step())
            rows << QStringLiteral("%1 %2 %3 %4").arg(st.value(0).toString()).arg(st.real(1)).arg(st.real(2)).arg(st.real(3));
        return rows;
    };
    const QStringList stock = anyag();
    // Snapshot of every table, used at the end to show that store room 2 is untouched.
    const auto room2 = tables();
    ASSERT_TRUE(CheckStoredStock(*db, 1, 2024).empty());
    addPlaceholderRow();

    // Refused: nothing goes.
    const int ledgerRows = count("Raktar.DB");
    // Both refusals must delete nothing: the ledger count stays at ledgerRows and all three menu
    // days remain.
    EXPECT_EQ(FizikaiZaras(*db, 1, 3, QDate(2023, 12, 31)).refusal, ClosingRefusal::Rights);
    EXPECT_EQ(FizikaiZaras(*db, 1, 1, QDate(2024, 1, 15)).refusal, ClosingRefusal::InWorkYear);
    EXPECT_EQ(count("Raktar.DB"), ledgerRows);
    EXPECT_EQ(count("Etlap.DB"), 3);

    QStringList seen;
    const ClosingResult r = FizikaiZaras(*db, 1, 2, QDate(2023, 12, 31), [&](const QString& f) { seen << f; });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.refusal, ClosingRefusal::None);
    EXPECT_EQ(seen, StoreRoomFileNames());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Datum <= '2023-12-31'").toInt(), 0);
    EXPECT_EQ(placeholders(), 0);
    // The opening rows and the year's movements stay, and with them the stock.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '00'").toInt(), 2);
    // The rows left are the two opening rows ('00') plus three 2024 movements.
    EXPECT_EQ(count("Raktar.DB"), 2 + 3);
    for (const char* table : {"Etlap.DB", "Letszam.DB", "Kiszabat.db", "CartEtlap.DB", "CartKiszabat.db"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(table), 1);  // only January 1 is left
    }
    // The expected 13 is three ledger rows plus the two pre-year dates in each of the five daily
    // tables; the placeholder is checked separately.
    EXPECT_EQ(r.deletedRows, 3 + 5 * 2);
    EXPECT_EQ(anyag(), stock);
    EXPECT_TRUE(CheckStoredStock(*db, 1, 2024).empty());
    // The other store room is not touched.
    auto now = tables();
    for (const auto& [name, rows] : now)
        if (name.startsWith("Raktar_2")) {
            EXPECT_EQ(rows, room2.at(name)) << name.toStdString();
        }
}

// The closing's packing is the one rebuild of the file, which reads every row and
// builds every index anew: no check and no index rebuild per table before it, yet a
// missing table is still named and the file comes out whole and packed.
TEST_F(RepairTest, PhysicalClosingRebuildsTheFileOnceAndStillNamesAMissingTable)
{
    twoYears();
    QStringList statements;
    // SQLITE_TRACE_STMT reports each statement; the expanded SQL has bound values filled in and
    // must be freed with sqlite3_free. Simplifying it lets the regexes anchor at its start.
    sqlite3_trace_v2(
        db->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* out, void* stmt, void*) {
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
            static_cast<QStringList*>(out)->append(QString::fromUtf8(sql).simplified());
            sqlite3_free(sql);
            return 0;
        },
        &statements);
    const ClosingResult r = FizikaiZaras(*db, 1, 2, QDate(2023, 12, 31));
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(statements.filter(QRegularExpression("^(REINDEX|PRAGMA .*check)", QRegularExpression::CaseInsensitiveOption)),
              QStringList());
    EXPECT_EQ(statements.filter(QRegularExpression("^VACUUM", QRegularExpression::CaseInsensitiveOption)),
              QStringList{"VACUUM r1"});
    EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
    // A freelist count of zero shows the VACUUM left no free pages.
    EXPECT_EQ(db->scalar("PRAGMA r1.freelist_count").toInt(), 0);

    // Even without a per-table check, a missing table must still stop the closing and be named.
    db->exec("DROP TABLE r1.\"Tablo\"");
    const ClosingResult missing = FizikaiZaras(*db, 1, 2, QDate(2023, 12, 31));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.failedTable, "Tablo.DB");
}

TEST_F(RepairTest, StockCheckNamesTheMaterialsThatDiffer)
{
    // Stored and ledger stock agree in the fixture, so the text is the agreement message.
    EXPECT_EQ(StockCheckText(CheckStoredStock(*db, 1, 2024)),
              QString("A tárolt és a valós raktári készletek megegyeznek."));
    // Material 0002's ledger quantity is 4; storing 99 makes it the only entry in the difference,
    // with real 4.
    db->exec("UPDATE \"Raktar_1\\Anyag.DB\" SET KeszletMennyiseg = 99 WHERE NyilvSzam = '0002'");
    const auto diff = CheckStoredStock(*db, 1, 2024);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0].nyilvSzam, "0002");
    EXPECT_EQ(diff[0].real, 4);
    EXPECT_TRUE(StockCheckText(diff).contains("101/0002 Cukor: tárolt 99, valós 4")) << StockCheckText(diff).toStdString();
}
