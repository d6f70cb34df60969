// The actual material usage per material and per movement type, worked out by hand.

#include "AnalysisTest.h"
#include "analysis/AnyagFelh.h"
#include "base/CodePage.h"
#include "db/PrivateTable.h"

#include <QFile>
#include <functional>
#include <tuple>

namespace analysistest {
namespace {

// On top of AnalysisTest's store room, it adds two food groups, five materials and a ledger. The
// ledger holds receipts, issues, a row of another direction and rows outside the filter, so every
// expected line below can be summed by hand from these rows.
class AnyagFelhTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        // Only groups 01 and 02 exist, which leaves material 0004 with a group code the join finds
        // nothing for.
        for (auto [kod, nev] : {std::pair{"01", "Lisztek"}, std::pair{"02", "Tejtermékek"}})
            db->exec(QStringLiteral("INSERT INTO %1 (Kod, Megnevezes) VALUES (:k, :n)").arg(data->t("Anyagcsoport.DB")),
                     {{":k", kod}, {":n", QString::fromUtf8(nev)}});
        // The shipped movement types: 01 Beszerzés, 02 Visszavétel, 06 Selejt/Veszteség, 07 Kiszabat.
        material("101", "0001", "Liszt", "01");
        material("101", "0002", "Cukor", "01");
        material("101", "0003", "Tej", "02", "l");
        material("101", "0004", "Rizs", "99");  // a food group Anyagcsoport.DB lacks
        // Same material number as Liszt but under ledger number 102, which All() filters out.
        material("102", "0001", "Só", "01");
        const QDate d(2024, 3, 4);
        // Liszt: 10.1 + 10.2 + 1 in, 20.3 + 1 out: the balance rounds to 0 exactly.
        row(d, "BE", "01", "101", "0001", 10.1, 101.1);
        // In value terms, Liszt takes in 101.1 + 102.3 + 10 = 213.4 and gives out 203.4 + 10 =
        // 213.4, so its line shows 213,4 both ways, a balance of 0 and a price of 0.
        row(d, "BE", "01", "101", "0001", 10.2, 102.3);
        // This is the only row under partner 00002, which the partner-range case isolates.
        row(d, "BE", "02", "101", "0001", 1, 10, "00002");
        row(d, "KI", "07", "101", "0001", 20.3, 203.4);
        // This return issued under 02 becomes a second Visszavétel row, with the KI direction, in
        // the per-type analysis.
        row(d, "KI", "02", "101", "0001", 1, 10);
        // Cukor: 3 in for 1000: 333.3333 a kg; a row of another direction counts in neither pass.
        row(d, "BE", "01", "101", "0002", 3, 1000, "00001", "02");
        // The per-material run leaves this row out, as Cukor's KI stays 0. The per-movement-type
        // run counts it as an issue of 5 under 06.
        row(d, "XX", "06", "101", "0002", 1, 5);
        // Tej: issued only.
        row(d, "KI", "07", "101", "0003", 2, 400);
        // Never counted: another ledger number, outside the period.
        row(d, "BE", "01", "102", "0001", 5, 50);
        row(QDate(2024, 4, 1), "BE", "01", "101", "0001", 7, 70);
    }

    // Unlike Data::material, this also sets the material's food group.
    void material(const QString& fok, const QString& nyilv, const QString& nev, const QString& csoport,
                  const QString& me = "kg")
    {
        db->exec(QStringLiteral("INSERT INTO %1 (FokonyviSzam, NyilvSzam, Megnevezes, Csoport, Mertekegyseg) "
                                "VALUES (:f, :n, :m, :c, :u)")
                     .arg(data->t("Anyag.DB")),
                 {{":f", fok}, {":n", nyilv}, {":m", nev}, {":c", csoport}, {":u", me}});
    }
    void row(const QDate& d, const QString& bk, const QString& mozgnem, const QString& fok, const QString& nyilv,
             double menny, double ertek, const QString& partner = "00001", const QString& afa = "01")
    {
        // All rows share one document number. Partner 00001 and VAT code 01 are the defaults, so
        // only rows given otherwise stand out to the partner and VAT filters.
        db->exec(QStringLiteral("INSERT INTO %1 (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, AfaKod, "
                                "TetelMenny, TetelErtek) VALUES ('00000001', :d, :bk, :m, :f, :n, :p, :a, :q, :e)")
                     .arg(data->t("Raktar.DB")),
                 {{":d", d}, {":bk", bk}, {":m", mozgnem}, {":f", fok}, {":n", nyilv}, {":p", partner}, {":a", afa},
                  {":q", menny}, {":e", ertek}});
    }
    // Every material of 101, every movement type and partner, March 2024.
    static AnyagFelhParams All()
    {
        AnyagFelhParams p;
        p.storeRoom = 1;
        p.period = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
        p.fokszam = "101";
        p.anyagtol = "0001";
        p.anyagig = "0004";
        // As text ranges, these span every two-digit type and five-digit partner code, so only the
        // ledger number, the material range and March bound the selection.
        p.mozgnem = {"00", "99"};
        p.partnertol = "00000";
        p.partnerig = "99999";
        return p;
    }

    // Runs the per-material analysis into its private table and returns the rows as text. The
    // totals are copied out only when t is given.
    QStringList reszl(const AnyagFelhParams& p, AnyagFelhOsszesen* t = nullptr)
    {
        db::PrivateTable tmp(*db, "TmpAnyagFelhReszl.db");
        const AnyagFelhOsszesen got = RunAnyagFelhReszl(*db, p, tmp);
        if (t)
            *t = got;
        return Rows(tmp.dataset(), {"Fokszla", "NyilvSzam", "AnyagNev", "Mertegys", "BeMenny", "KiMenny", "Menny",
                                    "BeErt", "KiErt", "Ertek", "NyilvAr"});
    }
    QStringList mozgnem(const AnyagFelhParams& p, AnyagFelhOsszesen* t = nullptr)
    {
        db::PrivateTable tmp(*db, "TmpAnyagFelh.db");
        // this->tmp is the fixture's temporary folder, where the run writes its debug SQL file.
        // The local tmp above shadows it.
        const AnyagFelhOsszesen got = RunAnyagFelh(*db, p, tmp, this->tmp.path());
        if (t)
            *t = got;
        return Rows(tmp.dataset(), {"MozgnemKod", "Mozgasnem", "BeErt", "KiErt", "Ertek"});
    }
};

TEST_F(AnyagFelhTest, PerMaterialReceiptsFirstThenIssuesOnlyWithTheirBalancesAndPrices)
{
    AnyagFelhOsszesen t;
    // Cukor's price is 1000 / 3, shown to four decimals. Tej has only issues, so it comes last
    // with -2 and -400. Its price shows 0, as for Liszt.
    EXPECT_EQ(reszl(All(), &t), (QStringList{"101|0001|Liszt|kg|21,3|21,3|0|213,4|213,4|0|0",
                                             "101|0002|Cukor|kg|3|0|3|1000|0|1000|333,3333",
                                             "101|0003|Tej|l|0|2|-2|0|400|-400|0"}));
    // be = 213.4 + 1000; ki = 213.4 + 400. The 06 row of direction XX is not in either total here.
    EXPECT_DOUBLE_EQ(t.be, 1213.4);
    EXPECT_DOUBLE_EQ(t.ki, 613.4);
    // 1213.4 - 613.4 = 600, printed with two decimals and a no-break space as the thousands
    // separator.
    EXPECT_EQ(OsszesitesText(t), QString::fromUtf8("Összesítés: BE: 1\u00a0213,40 Ft  KI: 613,40 Ft  Egyenleg: 600,00 Ft"));
}

TEST_F(AnyagFelhTest, TheFilterNarrowsBothAnalyses)
{
    struct Case {
        const char* what;
        std::function<void(AnyagFelhParams&)> set;
        QStringList materials, types;
    } cases[] = {
        {"food group", [](AnyagFelhParams& p) { p.csoport = "02"; }, {"101|0003|Tej|l|0|2|-2|0|400|-400|0"},
         {"07|Kiszabat|0|400|-400"}},
        {"VAT code: the code, not its group", [](AnyagFelhParams& p) { p.afakod = "02"; },
         {"101|0002|Cukor|kg|3|0|3|1000|0|1000|333,3333"}, {QString::fromUtf8("01|Beszerzés|1000|0|1000")}},
        {"partner range", [](AnyagFelhParams& p) { p.partnertol = p.partnerig = "00002"; },
         {"101|0001|Liszt|kg|1|0|1|10|0|10|10"}, {QString::fromUtf8("02|Visszavétel|10|0|10")}},
        {"material range", [](AnyagFelhParams& p) { p.anyagtol = p.anyagig = "0002"; },
         {"101|0002|Cukor|kg|3|0|3|1000|0|1000|333,3333"},
         {QString::fromUtf8("01|Beszerzés|1000|0|1000"), "06|Selejt/Veszteség|0|5|-5"}},
        {"movement-type range", [](AnyagFelhParams& p) { p.mozgnem = {"07", "07"}; },
         {"101|0001|Liszt|kg|0|20,3|-20,3|0|203,4|-203,4|0", "101|0003|Tej|l|0|2|-2|0|400|-400|0"},
         {"07|Kiszabat|0|603,4|-603,4"}},
        {"materials the wrong way round", [](AnyagFelhParams& p) { std::swap(p.anyagtol, p.anyagig); }, {}, {}},
        {"dates the wrong way round", [](AnyagFelhParams& p) { std::swap(p.period.tol, p.period.ig); }, {}, {}},
    };
    for (const Case& c : cases) {
        // Every case starts from All() and changes one field; both analyses must then agree on
        // which rows remain.
        AnyagFelhParams p = All();
        c.set(p);
        EXPECT_EQ(reszl(p), c.materials) << c.what;
        // Swapped bounds select nothing, because BETWEEN with low above high matches no row. The
        // movement-type case sums 203.4 + 400 = 603.4 for 07. The material-range case keeps
        // Cukor's 06 row only in the per-type output.
        EXPECT_EQ(mozgnem(p), c.types) << c.what;
    }
}

TEST_F(AnyagFelhTest, PerMovementTypeEachDirectionItsOwnRowAndAnyOtherDirectionAnIssue)
{
    AnyagFelhOsszesen t;
    // Visszavétel appears twice: the BE return of 10 and the KI issue of 10 each get their own
    // row.
    EXPECT_EQ(mozgnem(All(), &t), (QStringList{QString::fromUtf8("01|Beszerzés|1203,4|0|1203,4"),
                                               QString::fromUtf8("02|Visszavétel|10|0|10"),
                                               QString::fromUtf8("02|Visszavétel|0|10|-10"),
                                               "06|Selejt/Veszteség|0|5|-5", "07|Kiszabat|0|603,4|-603,4"}));
    EXPECT_DOUBLE_EQ(t.be, 1213.4);
    // 613.4 from the per-material run, plus the 5 of the XX row counted as an issue.
    EXPECT_DOUBLE_EQ(t.ki, 618.4);
}

TEST_F(AnyagFelhTest, AMaterialWhoseFoodGroupIsGoneStillCountsUnlessAGroupIsChosen)
{
    // Rizs: 5 for 500, a price of 100, even though its group 99 is not in Anyagcsoport.DB.
    row(QDate(2024, 3, 5), "BE", "01", "101", "0004", 5, 500);
    AnyagFelhOsszesen t;
    const QStringList materials = reszl(All(), &t);
    // Rizs lands at index 2, before Tej, because materials with receipts are listed before those
    // with issues only.
    ASSERT_EQ(materials.size(), 4);
    EXPECT_EQ(materials[2], "101|0004|Rizs|kg|5|0|5|500|0|500|100");
    EXPECT_DOUBLE_EQ(t.be, 1713.4);
    EXPECT_EQ(mozgnem(All(), &t).first(), QString::fromUtf8("01|Beszerzés|1703,4|0|1703,4"));
    // Beszerzés grows from 1203.4 to 1703.4, and the receipt total matches the per-material run.
    EXPECT_DOUBLE_EQ(t.be, 1713.4);
    AnyagFelhParams p = All();
    p.csoport = "01";
    EXPECT_FALSE(reszl(p).join(u' ').contains("Rizs"));
    mozgnem(p, &t);
    // With group 01 chosen, only Liszt and Cukor receipts remain: 213.4 + 1000. Tej is group 02,
    // and Rizs has no group row.
    EXPECT_DOUBLE_EQ(t.be, 1213.4);
}

TEST_F(AnyagFelhTest, TheDebugFileHoldsTheQueryOneElementALineWithTheParameterMarkers)
{
    AnyagFelhParams p = All();
    // No row falls in 2030, so the run returns no rows.
    p.period = {QDate(2030, 1, 1), QDate(2030, 1, 31)};  // no row: the file is written all the same
    p.csoport = "01";
    p.afakod = "01";
    EXPECT_TRUE(mozgnem(p).isEmpty());
    QFile f(tmp.filePath(kDebugSqlFile));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // The file is decoded from CP1250 and split at CRLF. The trailing CRLF leaves the final empty
    // element in the expected list.
    const QStringList lines = FromCp1250(bytes).split(QStringLiteral("\r\n"));
    const QString r = "\"Raktar_1\\Raktar.DB\"", m = "\"Raktar_1\\Mozgnem.DB\"", a = "\"Raktar_1\\Anyag.DB\"",
                  c = "\"Raktar_1\\Anyagcsoport.DB\"";
    const QStringList expected{
        "SELECT",
        r + ".\"Mozgnem\",",
        m + ".\"Megnevezes\",",
        r + ".\"BK\",",
        "SUM(" + r + ".\"TetelMenny\") AS OsszMe,",
        "SUM(" + r + ".\"TetelErtek\") AS OsszErt",
        "FROM",
        r + ",",
        m + ",",
        a,
        "LEFT JOIN " + c,
        "ON (" + a + ".\"Csoport\" = " + c + ".\"Kod\")",
        "WHERE",
        "(" + r + ".\"Mozgnem\" = " + m + ".\"MozgnemKod\") AND",
        "(" + r + ".\"FokSzla\" = " + a + ".\"FokonyviSzam\") AND",
        "(" + r + ".\"NyilvSzam\" = " + a + ".\"NyilvSzam\") AND",
        "(" + r + ".\"Datum\" BETWEEN :datumtol AND :datumig) AND",
        "(" + r + ".\"FokSzla\" = :fokszam) AND",
        "(" + a + ".\"NyilvSzam\" BETWEEN :anyagtol AND :anyagig) AND",
        "(" + r + ".\"Mozgnem\" BETWEEN :mozgnemtol AND :mozgnemig) AND",
        "(" + r + ".\"PartAzon\" BETWEEN :partnertol AND :partnerig)",
        "AND (" + a + ".\"Csoport\" = :csoport)",
        "AND (" + r + ".\"AfaKod\" = :afakod)",
        "GROUP BY",
        r + ".\"Mozgnem\",",
        m + ".\"Megnevezes\",",
        r + ".\"BK\"",
        "",
    };
    // The group and VAT filters set above appear as their own AND lines after the partner range,
    // still as parameter markers rather than values.
    EXPECT_EQ(lines, expected);
}

TEST_F(AnyagFelhTest, AFolderTheDebugFileCannotGoIntoDoesNotStopTheRun)
{
    db::PrivateTable t(*db, "TmpAnyagFelh.db");
    // The folder does not exist, so the debug file cannot be written. The totals and the five type
    // rows must still come out.
    const AnyagFelhOsszesen got = RunAnyagFelh(*db, All(), t, tmp.filePath("no/such/folder"));
    EXPECT_DOUBLE_EQ(got.be, 1213.4);
    EXPECT_EQ(Rows(t.dataset(), {"MozgnemKod"}).size(), 5);
}

TEST_F(AnyagFelhTest, TheQueriesReadTheLedgerThroughAnIndex)
{
    // The three lookup tables are passed to TableScans; no other table may show up as a full scan
    // in either statement.
    for (const Stmt& s : {AnyagFelhReszlSql(All(), "BE"), AnyagFelhSql(All())})
        EXPECT_EQ(TableScans(QueryPlan(*db, s), {"Anyagcsoport.DB", "Mozgnem.DB", "Anyag.DB"}), QStringList{})
            << s.sql.toStdString();
}

// Each material's rows of one direction are one range of the usage index, read
// in the material order: no ledger row is read from the table, and the
// per-material run sorts nothing. The per-movement-type run reads the ledger
// from the same index; its grouping by the type's name needs a sort.
TEST_F(AnyagFelhTest, TheLedgerIsReadFromTheUsageIndexAlone)
{
    for (const char* bk : {"BE", "KI"}) {
        const QString plan = QueryPlan(*db, AnyagFelhReszlSql(All(), bk)).join(u'\n');
        // Equality on FokSzla, NyilvSzam and BK, plus a Datum range, lets each material's one
        // direction come from a single range of the covering index.
        EXPECT_TRUE(plan.contains("COVERING INDEX Raktar_OrderFelh (FokSzla=? AND NyilvSzam=? AND BK=? AND Datum>? AND "
                                  "Datum<?)"))
            << plan.toStdString();
        // No temporary B-tree means the per-material run needs no extra sort.
        EXPECT_FALSE(plan.contains("TEMP B-TREE")) << plan.toStdString();
    }
    // The ledger is the outer loop, read once; each row finds its type, material and food
    // group by their keys. With the materials outside, the ledger's material range would
    // be read once per material.
    const QStringList plan = QueryPlan(*db, AnyagFelhSql(All()));
    const QStringList expected{
        "SEARCH r1.Raktar USING COVERING INDEX Raktar_OrderFelh (FokSzla=? AND NyilvSzam>? AND NyilvSzam<?)",
        "SEARCH r1.Mozgnem USING INDEX sqlite_autoindex_Mozgnem_1 (MozgnemKod=?)",
        "SEARCH r1.Anyag USING INDEX sqlite_autoindex_Anyag_1 (FokonyviSzam=? AND NyilvSzam=?)",
        "SEARCH r1.Anyagcsoport USING COVERING INDEX sqlite_autoindex_Anyagcsoport_1 (Kod=?) LEFT-JOIN",
        "USE TEMP B-TREE FOR GROUP BY"};
    // The per-type query still needs a temporary B-tree for its GROUP BY.
    EXPECT_EQ(plan, expected);
    // The sort's helper threads compare its keys as plain text, never by a collation of ours.
    const Stmt s = AnyagFelhSql(All());
    // EXPLAIN lists the statement's virtual machine program. Column 1 is the opcode and column 5
    // is its p4 operand.
    db::Statement code(*db, "EXPLAIN " + s.sql);
    code.bindAll(s.params);
    QStringList sorters;
    while (code.step())
        if (code.value(1).toString() == "SorterOpen")
            sorters << code.value(5).toString();  // p4: the key's collations
    // One sorter whose key has three columns, each with SQLite's built-in BINARY collation.
    EXPECT_EQ(sorters, QStringList{"k(3,B,B,B)"});
}

// The grouping's sort runs on helper threads for the run only: every other statement of
// the connection sorts as before, also after a run that fails.
TEST_F(AnyagFelhTest, TheSorterHelpersAreTheRunsOnly)
{
    const auto threads = [&] { return db->scalar("PRAGMA threads").toInt(); };
    db->exec("PRAGMA threads = 1");
    {
        const db::SorterThreads sorter(*db, 2);
        EXPECT_EQ(threads(), 2);
    }
    // Destroying the SorterThreads object restores the limit of 1 that was set before it.
    EXPECT_EQ(threads(), 1);
    EXPECT_EQ(mozgnem(All()).size(), 5);
    // A successful run leaves the limit as it found it.
    EXPECT_EQ(threads(), 1);
    db->exec("DROP TABLE r1.Mozgnem");
    EXPECT_ANY_THROW(mozgnem(All()));
    // Dropping Mozgnem makes the run throw, and the limit is still restored afterwards.
    EXPECT_EQ(threads(), 1);
}

}  // namespace
}  // namespace analysistest
