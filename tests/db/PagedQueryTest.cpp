// Lists read page by page (PagedQuery) and rows kept as SQLite stored them:
// what a cell reads as, whichever dataset read its row; which rows a list holds,
// in which order, with which totals, and how many it reads; the two-statement
// form (ids, then joined rows by id) and its refresh.
#include "DbFixture.h"

#include "db/PagedQuery.h"

using namespace gabrolix::db;

namespace {

class PagedQueryTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addMaterial("101", "0001", "Liszt");
        addMaterial("101", "0002", "Cukor");
        db->exec("INSERT INTO \"Partner.DB\" (PartAzon, Nev) VALUES ('00002', 'Alfa'), ('00003', 'Béta')");
    }
    void row(const char* datum, const char* nyilv, const char* partner, double ertek, const char* bk = "BE")
    {
        db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelErtek) "
                 "VALUES ('00000001', :d, :bk, '01', '101', :n, :p, :v)",
                 {{":d", datum}, {":bk", bk}, {":n", nyilv}, {":p", partner ? QVariant(partner) : QVariant()},
                  {":v", ertek}});
    }
    static ListSql List(bool lookups)
    {
        ListSql sql;
        sql.columns = "r.Datum, r.NyilvSzam, a.Megnevezes AS Anyag, p.Nev, r.TetelErtek, r.TetelErtek * 2 AS Dupla";
        sql.from = "\"Raktar.DB\" r JOIN \"Anyag.DB\" a ON a.FokonyviSzam = r.FokSzla AND a.NyilvSzam = r.NyilvSzam "
                   "JOIN \"Partner.DB\" p ON p.PartAzon = r.PartAzon";
        sql.where = "r.BK = :bk";
        sql.orderBy = "r.Datum, r.NyilvSzam";
        sql.rowId = "r.rowid";
        sql.sums = {"r.TetelErtek"};
        if (lookups) {
            sql.driving = "\"Raktar.DB\" r";
            sql.lookups = {{{"r.FokSzla", "r.NyilvSzam"}, "SELECT FokonyviSzam, NyilvSzam FROM \"Anyag.DB\""},
                           {{"r.PartAzon"}, "SELECT PartAzon FROM \"Partner.DB\""}};
        }
        return sql;
    }
};

}  // namespace

// Odd values written past the layer read the same through a table, a query and
// a paged list: each is converted only when read, by the field's type.
TEST_F(PagedQueryTest, CellsReadAsTheirFieldTypeWhicheverDataSetReadThem)
{
    struct Case {
        const char* column;
        QVariant stored;
        QVariant reads;
    };
    const Case cases[] = {
        {"Stat", 1, true},
        {"Stat", "1", true},
        {"Stat", "True", false},  // text reads as its leading number, as SQLite reads it
        {"Stat", 2.7, true},
        {"Stat", 0.5, false},
        {"Datum", "2024-02-29", QDate(2024, 2, 29)},
        {"Datum", "2024-02-30", "2024-02-30"},  // no such day: the text stays
        {"TetelMenny", "12abc", "12abc"},
        {"TetelMenny", 7, 7.0},
        {"Sorszam", "Árvíztűrő", "Árvíztűrő"},
        {"Lejarat", QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.stored.toString().toStdString());
        db->exec("DELETE FROM \"Raktar.DB\"");
        db->exec(QStringLiteral("INSERT INTO \"Raktar.DB\" (FokSzla, NyilvSzam, PartAzon, BK, %1) VALUES "
                                "('101', '0001', '00002', 'BE', :v)")
                     .arg(c.column),
                 {{":v", c.stored}});
        Table t(*db, "Raktar.DB");
        t.Open();
        Query q(*db, QStringLiteral("SELECT %1 FROM \"Raktar.DB\"").arg(c.column));
        q.Open();
        ListSql sql = List(false);
        sql.columns = QStringLiteral("r.%1").arg(c.column);
        PagedQuery p(*db);
        p.SetSQL(sql);
        p.SetParam("bk", "BE");
        p.Open();
        for (DataSet* ds : std::initializer_list<DataSet*>{&t, &q, &p}) {
            const QVariant v = ds->FieldByName(c.column).Value();
            EXPECT_EQ(v, c.reads) << v.toString().toStdString();
            EXPECT_EQ(v.typeId(), c.reads.typeId());
        }
    }
}

// The rows the joins let through, in the list's order; their totals; blanks and
// missing master rows left out, the same with the joins done in memory.
TEST_F(PagedQueryTest, ListsTheJoinedRowsInOrderWithTheirTotals)
{
    row("2024-01-03", "0002", "00002", 30);
    row("2024-01-02", "0001", "00003", 20);
    row("2024-01-02", "0002", "00002", 10);
    row("2024-01-01", "0009", "00002", 1000);  // no such material
    row("2024-01-01", "0001", "00099", 2000);  // no such partner
    row("2024-01-01", "0001", nullptr, 3000);  // no partner at all
    row("2024-01-01", "0001", "00002", 4000, "KI");
    for (bool lookups : {false, true}) {
        SCOPED_TRACE(lookups ? "lookups in memory" : "joins");
        PagedQuery p(*db);
        p.SetSQL(List(lookups));
        p.SetParam("bk", "BE");
        p.Open();
        EXPECT_EQ(Column(p, "Datum"), QStringList({"2024. 01. 02.", "2024. 01. 02.", "2024. 01. 03."}));
        EXPECT_EQ(Column(p, "Anyag"), QStringList({"Liszt", "Cukor", "Cukor"}));
        EXPECT_EQ(Column(p, "Nev"), QStringList({"Béta", "Alfa", "Alfa"}));
        ASSERT_EQ(p.Totals().size(), 1u);
        EXPECT_DOUBLE_EQ(p.Totals()[0], 60);
        // An expression column takes the type of its values.
        EXPECT_EQ(p.FieldByName("Dupla").DataType(), FieldType::Number);
        EXPECT_DOUBLE_EQ(p.ValueAt(2, p.FieldIndex("Dupla")).toDouble(), 60);
    }
}

// A leading key ordered in memory gives the order SQLite gives the whole ORDER
// BY: bytes, not numbers; blanks first; equal keys in the index's order.
TEST_F(PagedQueryTest, AKeyOrderedInMemoryOrdersAsSQLiteDoes)
{
    const char* numbers[] = {"10", "9", nullptr, "Á1", "B", "10", "", "9", nullptr, "A", "Z", "10"};
    for (int i = 0; i < 12; ++i)
        db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelErtek) "
                 "VALUES (:b, :d, 'BE', '01', '101', :n, '00002', :v)",
                 {{":b", numbers[i] ? QVariant(QString::fromUtf8(numbers[i])) : QVariant()},
                  {":d", QDate(2024, 1, 1).addDays((i * 5) % 7)}, {":n", i % 2 ? "0001" : "0002"}, {":v", i}});
    const QStringList expected = [&] {
        QStringList out;
        Statement st(*db, "SELECT TetelErtek FROM \"Raktar.DB\" ORDER BY BizSzam, Datum, NyilvSzam, rowid");
        while (st.step())
            out << st.value(0).toString();
        return out;
    }();
    for (bool lookups : {false, true}) {
        SCOPED_TRACE(lookups ? "lookups in memory" : "joins");
        ListSql sql = List(lookups);
        sql.sortKey = "r.BizSzam";
        PagedQuery p(*db);
        p.SetSQL(sql);
        p.SetParam("bk", "BE");
        p.Open();
        QStringList got;
        for (int i = 0; i < p.RecordCount(); ++i)
            got << p.ValueAt(i, p.FieldIndex("TetelErtek")).toString();
        EXPECT_EQ(got, expected);
        EXPECT_DOUBLE_EQ(p.Totals()[0], 66);
    }
}

// The ids in memory, the rows a page at a time as they are read; a row gone
// meanwhile reads as blank and the list goes on.
TEST_F(PagedQueryTest, ReadsOnlyThePagesAsked)
{
    {
        Transaction tx(*db);
        for (int i = 0; i < 1000; ++i)
            row(QDate(2024, 1, 1).addDays(i / 10).toString(Qt::ISODate).toLatin1().constData(), i % 2 ? "0001" : "0002",
                "00002", i);
        tx.commit();
    }
    ListSql sql = List(true);
    sql.orderBy = "r.rowid";
    PagedQuery p(*db);
    p.SetSQL(sql);
    p.SetParam("bk", "BE");
    p.Open();
    ASSERT_EQ(p.RecordCount(), 1000);
    EXPECT_DOUBLE_EQ(p.Totals()[0], 999.0 * 1000 / 2);
    EXPECT_EQ(p.RowsRead(), 128);  // the first page, which typed the expression column
    const int ertek = p.FieldIndex("TetelErtek");
    EXPECT_DOUBLE_EQ(p.ValueAt(999, ertek).toDouble(), 999);
    EXPECT_EQ(p.RowsRead(), 128 + 1000 - 896);  // and the last row's page: rows 896..999
    p.ValueAt(0, ertek);
    p.ValueAt(900, ertek);
    EXPECT_EQ(p.RowsRead(), 128 + 1000 - 896);
    db->exec("DELETE FROM \"Raktar.DB\" WHERE TetelErtek = 500");
    const int gone = [&] {
        for (int i = 0; i < p.RecordCount(); ++i)
            if (p.ValueAt(i, ertek).toDouble() == 500)
                return i;
        return -1;
    }();
    EXPECT_EQ(gone, -1);  // read after the deletion: blank
    p.MoveTo(999);
    EXPECT_EQ(p.FieldByName("Nev").AsString(), "Alfa");
}

namespace {

class PagedIdsTest : public DbTest {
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

TEST_F(PagedIdsTest, RowsInTheOrderOfTheIdsAcrossPages)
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

TEST_F(PagedIdsTest, RefreshKeepsTheCurrentRowAndSeesChanges)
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

// A long list opens with its first ids: its first rows read, nothing counted;
// the count, the rest and the totals come when one of them is asked for, read
// again from the start so that rows another workstation wrote meanwhile are in,
// with the current row kept.
TEST_F(PagedQueryTest, ALongListOpensWithItsFirstIdsAndReadsTheRestWhenAsked)
{
    const int n = PagedQuery::kFirstIds + 100;
    {
        Transaction tx(*db);
        for (int i = 0; i < n; ++i)
            row(QDate(2024, 2, 1).addDays(i / 10).toString(Qt::ISODate).toLatin1().constData(), "0001", "00002", 1);
        tx.commit();
    }
    for (bool lookups : {false, true}) {
        SCOPED_TRACE(lookups ? "lookups in memory" : "joins");
        PagedQuery p(*db);
        p.SetSQL(List(lookups));
        p.SetParam("bk", "BE");
        p.Open();
        int told = 0;
        p.WhenAllRead([&] { told = int(p.Totals()[0]); });
        EXPECT_TRUE(p.RowsPending());
        EXPECT_EQ(p.RowsKnown(), PagedQuery::kFirstIds);
        EXPECT_FALSE(p.IsEmpty());
        EXPECT_EQ(p.FieldByName("Anyag").AsString(), "Liszt");
        EXPECT_EQ(p.ValueAt(PagedQuery::kFirstIds - 1, p.FieldIndex("Nev")).toString(), "Alfa");
        p.MoveTo(5);
        EXPECT_TRUE(p.RowsPending()) << "the first rows are read without counting";
        EXPECT_EQ(told, 0);

        row("2024-01-01", "0002", "00003", 1);  // earlier than all: the rows move down by one
        ASSERT_EQ(p.RecordCount(), n + 1);
        EXPECT_FALSE(p.RowsPending());
        EXPECT_EQ(told, n + 1) << "told once all were read, with the totals of all";
        EXPECT_EQ(p.RecNo(), 6) << "the current row kept";
        EXPECT_EQ(p.FieldByName("Anyag").AsString(), "Liszt");
        p.First();
        EXPECT_EQ(p.FieldByName("Anyag").AsString(), "Cukor");
        db->exec("DELETE FROM \"Raktar.DB\" WHERE NyilvSzam = '0002'");

        // Walking to the end reads the rest too.
        p.Close();
        p.Open();
        int walked = 0;
        for (; !p.Eof(); p.Next())
            ++walked;
        EXPECT_EQ(walked, n);
        int at = 0;
        p.WhenAllRead([&] { at = p.RecNo(); });
        EXPECT_EQ(at, n - 1) << "already all read: told at once";
    }
}

// A short list cannot show a first row before all are read: it reads all its ids at once.
TEST_F(PagedQueryTest, ShortListsReadAllTheirIdsAtOnce)
{
    {
        Transaction tx(*db);
        for (int i = 0; i < PagedQuery::kFirstIds + 5; ++i)
            row("2024-01-05", i % 2 ? "0001" : "0002", "00002", 1);
        tx.commit();
    }
    for (const char* key : {"", "r.NyilvSzam"}) {
        SCOPED_TRACE(key);
        ListSql shortList = List(true);
        shortList.where = "r.BK = :bk AND r.NyilvSzam = '0001'";
        shortList.sortKey = key;
        PagedQuery few(*db);
        few.SetSQL(shortList);
        few.SetParam("bk", "BE");
        few.Open();
        EXPECT_FALSE(few.RowsPending());
        EXPECT_EQ(few.RowsKnown(), (PagedQuery::kFirstIds + 5) / 2);
        EXPECT_DOUBLE_EQ(few.Totals()[0], (PagedQuery::kFirstIds + 5) / 2);
    }
}

// A long list ordered by a key in memory opens with its first ids alone, the
// smallest of the filter's rows; read whole, it is the order SQLite gives the
// key and then the list's order (rows equal in both by id), whichever rows the
// numbering puts first and whichever rows the lookups leave out, looked for
// along the key first or not.
TEST_F(PagedQueryTest, AListOrderedInMemoryOpensWithItsFirstIdsAndReadsTheRestInTheSameOrder)
{
    const struct {
        const char* what;
        const char* number;    // of x = 1..n
        const char* material;  // of x
    } cases[] = {
        {"numbers following the dates", "printf('%08d', x / 3)", "'0001'"},
        {"numbers against the dates", "printf('%08d', 99999 - x / 3)", "'0002'"},
        // The other year's rows, left out by the filter, sort first.
        {"numbers led by the year", "substr(d, 3, 2) || '/' || printf('%05d', x % 700)", "'0001'"},
        // Blanks first; one number on many days; rows equal but for the partner,
        // which orders them against their ids in the ledger's list index.
        {"blanks and numbers on many days",
         "CASE x % 5 WHEN 0 THEN NULL WHEN 1 THEN '' ELSE printf('%d', x % 5) END", "'0001'"},
        // Two rows in three left out: the first rows asked for are not enough.
        {"most materials missing", "printf('%08d', x)", "CASE x % 3 WHEN 0 THEN '0002' ELSE '0009' END"},
        // More rows of one number than the walk along the key reads.
        {"one number", "'00000001'", "'0001'"},
        {"a few numbers on all days", "printf('%08d', x % 3)", "'0002'"},
    };
    const int n = 9 * PagedQuery::kFirstIds;
    for (const auto& c : cases) {
        db->exec("DELETE FROM \"Raktar.DB\"");
        db->exec(QStringLiteral("WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < %1), "
                                "v(x, d) AS (SELECT x, date('2023-07-01', '+' || (x % 365) || ' days') FROM i) "
                                "INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, "
                                "TetelErtek) SELECT %2, d, 'BE', '01', '101', %3, "
                                "CASE x % 2 WHEN 0 THEN '00003' ELSE '00002' END, x FROM v")
                     .arg(n)
                     .arg(QLatin1String(c.number), QLatin1String(c.material)));
        const QString where = "r.BK = :bk AND r.Datum >= '2024-01-01'";
        std::vector<qint64> expected;
        double total = 0;
        {
            Statement st(*db, "SELECT r.rowid, r.TetelErtek FROM " + List(false).from + " WHERE " + where
                                  + " ORDER BY r.BizSzam, r.Datum, r.NyilvSzam, r.rowid");
            st.bind(":bk", "BE");
            while (st.step()) {
                expected.push_back(st.int64(0));
                total += st.real(1);
            }
        }
        ASSERT_GT(int(expected.size()), PagedQuery::kFirstIds) << c.what;
        for (int variant = 0; variant < 4; ++variant) {
            const bool lookups = variant % 2, walk = variant / 2;
            SCOPED_TRACE(std::string(c.what) + (lookups ? ", lookups in memory" : ", joins")
                         + (walk ? ", along the key first" : ""));
            ListSql sql = List(lookups);
            sql.where = where;
            sql.sortKey = "r.BizSzam";
            // Within a number against the list's order, so that a number walked in part shows.
            if (walk)
                sql.keyWalk = "SELECT r.rowid, r.BizSzam, r.BK = :bk AND r.Datum >= '2024-01-01' "
                              "FROM \"Raktar.DB\" r ORDER BY r.BizSzam, r.rowid DESC";
            sql.columns += ", r.rowid AS Id";
            PagedQuery p(*db);
            p.SetSQL(sql);
            p.SetParam("bk", "BE");
            p.Open();
            EXPECT_TRUE(p.RowsPending());
            ASSERT_EQ(p.RowsKnown(), PagedQuery::kFirstIds);
            const auto ids = [&](int count) {
                std::vector<qint64> out;
                for (int i = 0; i < count; ++i)
                    out.push_back(p.ValueAt(i, p.FieldIndex("Id")).toLongLong());
                return out;
            };
            EXPECT_EQ(ids(PagedQuery::kFirstIds),
                      std::vector<qint64>(expected.begin(), expected.begin() + PagedQuery::kFirstIds));
            EXPECT_TRUE(p.RowsPending());
            ASSERT_EQ(p.RecordCount(), int(expected.size()));
            EXPECT_EQ(ids(p.RecordCount()), expected);
            EXPECT_DOUBLE_EQ(p.Totals()[0], total);
        }
    }
}

// The list's own SQL is taken as it stands, whatever "%" its literals hold.
TEST_F(PagedQueryTest, AListOrderedInMemoryKeepsThePercentSignsOfItsFilter)
{
    db->exec("WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < 2000) "
             "INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelErtek) "
             "SELECT printf('%05d', 2000 - x), date('2024-01-01', '+' || (x % 300) || ' days'), 'BE', '01', '101', "
             "'0001', '00002', x FROM i");
    const QString where = "r.BK = :bk AND r.BizSzam NOT LIKE '%1%'";
    std::vector<qint64> expected;
    {
        Statement st(*db, "SELECT r.rowid FROM " + List(false).from + " WHERE " + where
                              + " ORDER BY r.BizSzam, r.Datum, r.rowid");
        st.bind(":bk", "BE");
        while (st.step())
            expected.push_back(st.int64(0));
    }
    ASSERT_GT(int(expected.size()), PagedQuery::kFirstIds);
    ListSql sql = List(false);
    sql.where = where;
    sql.sortKey = "r.BizSzam";
    sql.columns += ", r.rowid AS Id";
    PagedQuery p(*db);
    p.SetSQL(sql);
    p.SetParam("bk", "BE");
    p.Open();
    ASSERT_EQ(p.RowsKnown(), PagedQuery::kFirstIds);
    for (int i = 0; i < PagedQuery::kFirstIds; ++i)
        ASSERT_EQ(p.ValueAt(i, p.FieldIndex("Id")).toLongLong(), expected[size_t(i)]) << "row " << i;
}
