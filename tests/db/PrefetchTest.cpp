// The read-ahead of an index range: it walks the file's interior pages itself,
// so what it finds is checked against SQLite's own account of the pages (dbstat).
#include "DbFixture.h"

#include "db/Prefetch.h"

#include <algorithm>
#include <set>

using namespace gabrolix::db;

namespace {

class PrefetchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Receipts and issues of 50 materials over a year, in date order: the
        // index grows in many places at once and gets several levels.
        Transaction tx(*db);
        Statement ins(*db, "INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                           "AfaKod, TetelMenny, TetelErtek) VALUES (?, ?, ?, '01', '101', ?, '00002', '01', 1, ?)");
        for (int i = 0; i < 8000; ++i) {
            ins.bind(1, QString::number(i / 10).rightJustified(8, u'0'));
            ins.bind(2, QDate(2024, 1, 1).addDays(i * 366 / 8000));
            ins.bind(3, i % 3 ? QStringLiteral("KI") : QStringLiteral("BE"));
            ins.bind(4, QString::number(i % 50).rightJustified(4, u'0')).bind(5, i % 97 + 0.25);
            ins.exec();
            ins.reset();
        }
        tx.commit();
    }
    std::set<quint32> Pages(const char* type)
    {
        std::set<quint32> out;
        Statement st(*db, QStringLiteral("SELECT pageno FROM dbstat('r1') WHERE name = 'Raktar_OrderLista' "
                                         "AND pagetype = '%1'")
                              .arg(QLatin1String(type)));
        while (st.step())
            out.insert(quint32(st.int64(0)));
        return out;
    }
    std::vector<quint32> Leaves(const QStringList& low, const QStringList& high)
    {
        return IndexLeafPages(*db, 1, "Raktar", "OrderLista", low, high);
    }
};

}  // namespace

TEST_F(PrefetchTest, FindsTheLeavesOfTheRangeAndOnlyLeaves)
{
    const std::set<quint32> leaves = Pages("leaf");
    ASSERT_GT(Pages("internal").size(), 1u) << "the index needs more than one level";

    // Every key: every leaf, each once.
    const std::vector<quint32> all = Leaves({"", ""}, {"\xff", ""});
    EXPECT_EQ(std::set<quint32>(all.begin(), all.end()), leaves);
    EXPECT_EQ(all.size(), leaves.size());

    // One direction: a part of them; one month of it: a few, all leaves of the index.
    const std::vector<quint32> issues = Leaves({"KI", "2024-01-01"}, {"KI", "2024-12-31"});
    const std::vector<quint32> march = Leaves({"BE", "2024-03-01"}, {"BE", "2024-03-31"});
    EXPECT_LT(issues.size(), all.size());
    EXPECT_GT(issues.size(), all.size() / 2);
    EXPECT_GT(march.size(), 0u);
    EXPECT_LT(march.size(), all.size() / 10);
    for (const quint32 p : march)
        EXPECT_TRUE(leaves.count(p)) << p;
    // A month lies within its year.
    const std::vector<quint32> year = Leaves({"BE", "2024-01-01"}, {"BE", "2024-12-31"});
    EXPECT_TRUE(std::includes(year.begin(), year.end(), march.begin(), march.end()));

    // A range with no key: at most the leaf where it would be.
    EXPECT_LE(Leaves({"XX", "2024-01-01"}, {"XX", "2024-12-31"}).size(), 1u);
    // What it cannot use: nothing.
    EXPECT_TRUE(IndexLeafPages(*db, 1, "Raktar", "NoSuchIndex", {"BE"}, {"KI"}).empty());
    EXPECT_TRUE(IndexLeafPages(*db, 7, "Raktar", "OrderLista", {"BE"}, {"KI"}).empty());
}
