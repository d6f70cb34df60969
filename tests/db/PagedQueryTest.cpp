// The lazy query: ids first, joined rows a page at a time, in the ids' order.
#include "DbFixture.h"

#include "db/PagedQuery.h"

using namespace gabrolix::db;

namespace {

class PagedQueryTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Transaction tx(*db);
        for (int i = 0; i < 300; ++i)
            addMaterial("101", QString::number(i).rightJustified(4, u'0'), QStringLiteral("Anyag %1").arg(i), i);
        tx.commit();
    }
    // Materials above a stock, newest first, with their ledger number's name (none there: a left join).
    std::unique_ptr<PagedQuery> query(double above)
    {
        auto q = std::make_unique<PagedQuery>(
            *db, "SELECT rowid FROM \"Anyag.DB\" WHERE KeszletMennyiseg > :k ORDER BY NyilvSzam DESC",
            "SELECT a.rowid AS id, a.NyilvSzam, a.KeszletMennyiseg, f.Megnevezes AS FokNev FROM \"Anyag.DB\" a "
            "LEFT JOIN \"Fokszam.DB\" f ON f.FokonyviSzam = a.FokonyviSzam WHERE a.rowid IN ({ids})",
            "id");
        q->SetParam(":k", above);
        q->Open();
        return q;
    }
};

}  // namespace

TEST_F(PagedQueryTest, RowsInTheOrderOfTheIdsAcrossPages)
{
    auto q = query(9.5);
    ASSERT_EQ(q->RecordCount(), 290);
    const QStringList numbers = Column(*q, "NyilvSzam");
    ASSERT_EQ(numbers.size(), 290);
    EXPECT_EQ(numbers.first(), "0299");
    EXPECT_EQ(numbers[128], "0171") << "the second page";
    EXPECT_EQ(numbers.last(), "0010");
    EXPECT_EQ(q->FieldByName("NyilvSzam").DataType(), FieldType::Alpha) << "types from the declared columns";
    EXPECT_EQ(q->FieldByName("NyilvSzam").Size(), 4);
    EXPECT_TRUE(q->FieldByName("FokNev").IsNull());
    EXPECT_DOUBLE_EQ(q->ValueAt(289, q->FieldIndex("KeszletMennyiseg")).toDouble(), 10);
    // Out of order: a far page first, then the start again.
    EXPECT_EQ(q->ValueAt(250, 1).toString(), "0049");
    EXPECT_EQ(q->ValueAt(0, 1).toString(), "0299");
}

TEST_F(PagedQueryTest, RefreshKeepsTheCurrentRowAndSeesChanges)
{
    auto q = query(289.5);
    ASSERT_EQ(q->RecordCount(), 10);
    q->MoveTo(3);
    const qint64 mark = q->GetBookmark();
    EXPECT_EQ(q->FieldByName("NyilvSzam").AsString(), "0296");
    db->exec("UPDATE \"Raktar_1\\Anyag.DB\" SET KeszletMennyiseg = 0 WHERE NyilvSzam IN ('0299', '0298')");
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 8);
    EXPECT_EQ(q->FieldByName("NyilvSzam").AsString(), "0296");
    EXPECT_EQ(q->RecNo(), 1);
    q->First();
    q->GotoBookmark(mark);
    EXPECT_EQ(q->FieldByName("NyilvSzam").AsString(), "0296");

    db->exec("DELETE FROM \"Raktar_1\\Anyag.DB\" WHERE KeszletMennyiseg > 289.5");
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 0);
    EXPECT_TRUE(q->Eof());
}
