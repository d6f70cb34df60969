/*
 * Tests saving, deleting, copying and viewing à la carte menu lines, with May 2024 closed. The
 * fixture writes one line on May 31 and one on June 1 before closing the month, because after
 * closing a line cannot be written into May. Each call returns a refusal code rather than
 * throwing, and the tests check both the code and the rows left behind.
 */
#include "CartFixture.h"

#include "alacarte/CartEtlap.h"

namespace cartest {
namespace {

const QDate kMay31(2024, 5, 31), kJun1(2024, 6, 1);

class CartEtlapTest : public CartTest {
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        // Lines written before the month was closed.
        may = dishLine("01", "0001", 1, 2, kMay31);
        june = dishLine("01", "0001", 1, 2, kJun1);
        closeMonth(kMay31);
    }
    // A line of group 01 for dish 1000/0002 on the given date; quantity and headcount can be
    // varied.
    CartEtlapSor sor(const QDate& d, double menny = 1, qint64 fo = 2) { return {d, "01", "1000", "0002", menny, fo}; }
    qint64 may = 0, june = 0;
};

// Every test of the closed month looks at the line's own dates, whatever the screen shows.
TEST_F(CartEtlapTest, AClosedMonthFreezesTheLinesDatedInIt)
{
    using R = CartEtlapRefusal;
    // The cases run in order on the same rows. The refused move of the June line leaves it in
    // June, and the last case moves it to June 2, as checked below.
    const struct {
        const char* name;
        qint64* row;  // nullptr: a new line
        QDate to;
        R expected;
    } cases[] = {
        {"new on the closed day", nullptr, kMay31, R::ClosedMonth},
        {"new on the first open day", nullptr, kJun1, R::None},
        {"a May line moved to June", &may, kJun1, R::ClosedMonth},
        {"a June line moved into May", &june, kMay31, R::ClosedMonth},
        {"a June line kept in June", &june, QDate(2024, 6, 2), R::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 0 means a new line is inserted rather than an existing one updated.
        EXPECT_EQ(SaveCartEtlapSor(*db, 1, c.row ? *c.row : 0, sor(c.to)), c.expected);
    }
    EXPECT_EQ(CanChange(*db, 1, may), R::ClosedMonth);
    EXPECT_EQ(DeleteCartEtlapSor(*db, 1, may), R::ClosedMonth);
    EXPECT_EQ(CanChange(*db, 1, june), R::None);
    EXPECT_EQ(db->scalar("SELECT Datum FROM \"CartEtlap.DB\" WHERE EtlapAzon = :a", {{":a", june}}).toDate(),
              QDate(2024, 6, 2));
    EXPECT_EQ(DeleteCartEtlapSor(*db, 1, june), R::None);
    EXPECT_EQ(DeleteCartEtlapSor(*db, 1, june), R::NoRow);
    // The fixture's May line plus the new June 1 line; the fixture's June line was deleted.
    EXPECT_EQ(count("CartEtlap.DB"), 2);  // the May line and the new June one
}

TEST_F(CartEtlapTest, AnIssuedLineIsNeitherChangedNorDeletedAndZeroIsTooLittle)
{
    const qint64 id = dishLine("02", "0002", 0.5, 3, QDate(2024, 6, 3));
    // A freshly written line carries the not-issued mark in NettoAnyag.
    EXPECT_EQ(netto(id), kNemKiadott);
    EXPECT_EQ(SaveCartEtlapSor(*db, 1, id, sor(QDate(2024, 6, 3), 0, 3)), CartEtlapRefusal::TooLittle);
    EXPECT_EQ(SaveCartEtlapSor(*db, 1, id, sor(QDate(2024, 6, 3), 1, 0)), CartEtlapRefusal::TooLittle);
    // A zero headcount or a zero or negative quantity is refused before anything is written.
    EXPECT_EQ(SaveCartEtlapSor(*db, 1, 0, sor(QDate(2024, 6, 3), -1, 3)), CartEtlapRefusal::TooLittle);
    // NettoAnyag 0 marks the line as issued, and such a line can't be changed or deleted.
    db->exec("UPDATE \"CartEtlap.DB\" SET NettoAnyag = 0 WHERE EtlapAzon = :a", {{":a", id}});
    EXPECT_EQ(CanChange(*db, 1, id), CartEtlapRefusal::Issued);
    EXPECT_EQ(SaveCartEtlapSor(*db, 1, id, sor(QDate(2024, 6, 3))), CartEtlapRefusal::Issued);
    EXPECT_EQ(DeleteCartEtlapSor(*db, 1, id), CartEtlapRefusal::Issued);
    EXPECT_EQ(db->scalar("SELECT Mennyiseg FROM \"CartEtlap.DB\" WHERE EtlapAzon = :a", {{":a", id}}).toDouble(), 0.5);
}

TEST_F(CartEtlapTest, ADayCopyAddsOpenLinesToAnOpenTarget)
{
    const QDate src(2024, 6, 3), dst(2024, 6, 4);
    const qint64 a = dishLine("02", "0002", 0.5, 3, src);
    matLine("03", kRound[1], 0.2, 4, src);
    db->exec("UPDATE \"CartEtlap.DB\" SET NettoAnyag = 0 WHERE EtlapAzon = :a", {{":a", a}});
    // Counts the lines on a day whose NettoAnyag is −1, the mark that `open` treats as not issued.
    const auto open = [&](const QDate& d) {
        return count("CartEtlap.DB", QStringLiteral("Datum = '%1' AND NettoAnyag = -1").arg(d.toString(Qt::ISODate)));
    };
    EXPECT_EQ(CopyCartEtlapDay(*db, 1, src, dst).copied, 2);
    EXPECT_EQ(open(dst), 2);  // the issued source line is open again
    // A copy doesn't look for lines already on the target, so a second copy adds the same two
    // again.
    EXPECT_EQ(CopyCartEtlapDay(*db, 1, src, dst).copied, 2);
    EXPECT_EQ(open(dst), 4);  // twice doubles
    EXPECT_EQ(count("CartEtlap.DB", "Datum = '2024-06-04' AND Csoport = '03' AND Mennyiseg = 0.2 AND Letszam = 4"), 2);

    EXPECT_EQ(CopyCartEtlapDay(*db, 1, src, src).refusal, CartCopyRefusal::Self);
    EXPECT_EQ(CopyCartEtlapDay(*db, 1, src, QDate(1900, 1, 1)).refusal, CartCopyRefusal::Self);
    // A target in the closed month is refused, and May 31 still has only the fixture's line.
    EXPECT_EQ(CopyCartEtlapDay(*db, 1, src, kMay31).refusal, CartCopyRefusal::ClosedMonth);
    EXPECT_EQ(count("CartEtlap.DB", "Datum = '2024-05-31'"), 1);
    // A closed source day may be copied forward.
    EXPECT_EQ(CopyCartEtlapDay(*db, 1, kMay31, dst).copied, 1);
}

TEST_F(CartEtlapTest, TheViewShowsLinesWhoseDishMaterialAndGroupExist)
{
    matLine("03", kRound[1], 0.25, 4);
    dishLine("02", "0002", 2, 3);
    // Each of these three lines points at a group, dish or material that doesn't exist, so the
    // view leaves it out.
    line(kNap, "09", "1000", "0001", 1, 1);     // no such group
    line(kNap, "01", "1000", "0777", 1, 1);     // no such dish
    line(kNap, "01", "201", "0999", 1, 1);      // no such material
    db->exec("UPDATE \"Anyag.DB\" SET Mertekegyseg = 'db' WHERE NyilvSzam = '0002'");
    const qint64 unitless = matLine("01", kRound[2], 1, 1);  // its unit is not in Mertegys.DB
    CartNezetOptions o;
    o.storeRoom = 1;
    o.datum = kNap;
    o.table = kNezetTable;
    // Six lines are on kNap; the three with a missing group, dish or material are left out, and
    // the unitless line stays because no unit is required yet.
    EXPECT_EQ(BuildTmpCartEtlap(*db, o), 3);
    db::Statement st(*db, "SELECT Datum, Megnev, Csoport, Megnevezes, Mennyiseg, Mertekegyseg, Fokszam, Etelkod, Letszam, "
                          "NettoAnyag FROM \"TmpCartEtlapNezet.db\" ORDER BY EtlapAzon");
    QStringList got;
    while (st.step()) {
        QStringList v;
        for (int i = 0; i < 10; ++i)
            v << st.value(i).toString();
        got << v.join('|');
    }
    EXPECT_EQ(got, QStringList({"2024-06-05|Desszertek|03|K1|0.25|kg|201|0001|4|-1",
                                QString::fromUtf8("2024-06-05|Főételek|02|Palacsinta|2|adag|1000|0002|3|-1"),
                                "2024-06-05|Levesek|01|K2|1|db|201|0002|1|-1"}));
    // The view needs the unit, and only the chosen groups.
    o.unitRequired = true;
    o.groupsChosen = true;
    o.csoportok = {"01", "02"};
    o.table = "Raktar_1\\TmpCartEtlap.db";
    // Requiring the unit drops the 'db' line, and of groups 01 and 02 only the Palacsinta line is
    // left.
    EXPECT_EQ(BuildTmpCartEtlap(*db, o), 1);
    EXPECT_EQ(count("TmpCartEtlap.db", QStringLiteral("EtlapAzon = %1").arg(unitless)), 0);
    o.csoportok.clear();
    // Groups chosen with an empty list selects nothing, not everything.
    EXPECT_EQ(BuildTmpCartEtlap(*db, o), 0);
    // Every date; the private view is another connection's to see nothing of.
    o = {};
    o.storeRoom = 1;
    o.allDates = true;
    o.table = kNezetTable;
    // With every date, the fixture's May 31 and June 1 lines join the three valid lines of kNap.
    EXPECT_EQ(BuildTmpCartEtlap(*db, o), 5);  // with the two lines of May 31 and June 1
    // A second connection to the same folder finds no rows in the view table that was just filled.
    db::Database other(tmp.path());
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM \"TmpCartEtlapNezet.db\"").toInt(), 0);
}

}  // namespace
}  // namespace cartest
