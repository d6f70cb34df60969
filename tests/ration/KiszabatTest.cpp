#include "RationFixture.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"

namespace rationtest {
namespace {

TEST_F(RationTest, BuildTmpEtlapTakesTheChosenMealsOfTheDay)
{
    // Lines that give no row: a dish without recipe, a material or unit that is
    // missing, a meal missing from Etkezesek.DB, another day.
    menu(kNap, "01", "1000", "0099", 1);
    menu(kNap, "01", "201", "0999", 1);
    db->exec("INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, Kerekites) "
             "VALUES ('201', '0009', 'Egység nélkül', 'db', 0)");
    menu(kNap, "01", "201", "0009", 1);
    menu(kNap, "09", "1000", "0001", 1);
    menu(kNap.addDays(1), "01", "1000", "0001", 1);
    kctx.etkKodok = {"01", "02", "03", "09"};
    ration->setContext(kctx);
    EXPECT_EQ(ration->BuildTmpEtlap(), 4);

    db::Statement st(*db, "SELECT EtkKod, EtkTip, Megnevezes, Mennyiseg, Mertekegyseg, FokSzam, NyilvSzam, Datum "
                          "FROM \"TmpEtlap.db\" ORDER BY EtlapAzon");
    const QStringList expected = {"01|Reggeli|Palacsinta|1|Adag|1000|0002", QString::fromUtf8("02|Ebéd|Leves|1|Adag|1000|0001"),
                                  QString::fromUtf8("02|Ebéd|Palacsinta|0.5|Adag|1000|0002"), "03|Vacsora|K1|0.25|l|201|0001"};
    QStringList got;
    while (st.step()) {
        got << QStringList{st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                           QString::number(st.real(3)), st.value(4).toString(), st.value(5).toString(),
                           st.value(6).toString()}
                   .join('|');
        EXPECT_EQ(st.value(7).toDate(), kNap);
    }
    EXPECT_EQ(got, expected);

    kctx.etkKodok.clear();  // no meal chosen: nothing belongs
    ration->setContext(kctx);
    EXPECT_EQ(ration->BuildTmpEtlap(), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"TmpEtlap.db\"").toInt(), 0);
}

TEST_F(RationTest, CalcKiszabatExplodesTheMenuByHeadcountAndRecipe)
{
    compute();
    EXPECT_FALSE(ration->linesReady());
    EXPECT_EQ(ration->CalcKiszabat(), 11);
    EXPECT_TRUE(ration->linesReady());
    // Materials listed in the menu first, then the dishes' ingredients; meal 04's
    // headcount is issued, so it adds nothing.
    struct E {
        const char* nyilv;
        const char* name;
        const char* etk;
        double q, ar, value;
        int l;
        double nf, ne;
    };
    const E expected[] = {
        {"0001", "K1", "03", 3, 3, 9, 12, 200, 2400},
        {"0000", "Palacsinta", "01", 3, 2, 6, 30, 100, 3000},
        {"0001", "Palacsinta", "01", 9, 3, 27, 30, 100, 3000},
        {"0002", "Palacsinta", "01", 0.75, 1, 0.75, 30, 100, 3000},
        {"0003", "Palacsinta", "01", 0.03, 20, 0.6, 30, 100, 3000},
        {"0000", "Leves", "02", 5.05, 2, 10.1, 101, 300, 30300},
        {"0001", "Leves", "02", 20.2, 3, 60.6, 101, 300, 30300},
        {"0000", "Palacsinta", "02", 5.05, 2, 10.1, 101, 300, 30300},
        {"0001", "Palacsinta", "02", 15.15, 3, 45.45, 101, 300, 30300},
        {"0002", "Palacsinta", "02", 1.2625, 1, 1.2625, 101, 300, 30300},
        {"0003", "Palacsinta", "02", 0.0505, 20, 1.01, 101, 300, 30300},
    };
    const auto got = lines();
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const E& e = expected[i];
        EXPECT_EQ(got[i].fok, "201");
        EXPECT_EQ(got[i].nyilv, e.nyilv);
        EXPECT_EQ(got[i].megnevezes, e.name);
        EXPECT_EQ(got[i].etkKod, e.etk);
        EXPECT_NEAR(got[i].mennyiseg, e.q, 1e-9);
        EXPECT_DOUBLE_EQ(got[i].nyilvAr, e.ar);
        EXPECT_DOUBLE_EQ(got[i].anyagar, e.value);
        EXPECT_EQ(got[i].letszam, e.l);
        EXPECT_DOUBLE_EQ(got[i].normaFo, e.nf);
        EXPECT_DOUBLE_EQ(got[i].normaEtk, e.ne);
    }
}

TEST_F(RationTest, CalcKiszabatPricesFromTheBookStockAtTheDate)
{
    // A material without ledger rows has no price; an ingredient listed twice gives two lines.
    addMaterial({"301", "0001", "Bors", 2});
    dish("0003", "Borsos", {{{"301", "0001", "Bors", 2}, 1}, {kRound[0], 1}, {kRound[0], 2}});
    db->exec("DELETE FROM \"Etlap.DB\"");
    menu(kNap, "01", "1000", "0003", 1);
    // A later receipt changes the average price, but not the price at the ration date.
    post(Receipt("00000002", kNap.addDays(1), kRound[0], 100, 4));
    compute();
    ASSERT_EQ(ration->CalcKiszabat(), 3);
    const auto got = lines();
    EXPECT_EQ(got[0].nyilv, "0001");
    EXPECT_DOUBLE_EQ(got[0].nyilvAr, 0);
    EXPECT_DOUBLE_EQ(got[0].anyagar, 0);
    EXPECT_NEAR(got[1].mennyiseg, 0.3, 1e-12);
    EXPECT_NEAR(got[2].mennyiseg, 0.6, 1e-12);
    EXPECT_DOUBLE_EQ(got[1].nyilvAr, 2);
    EXPECT_DOUBLE_EQ(got[2].anyagar, 1.2);
}

TEST_F(RationTest, ShowNezet4RoundsRedistributesAndValues)
{
    compute();
    const Nezet4Result r = ration->ShowNezet4();  // computes the lines on first use
    EXPECT_TRUE(ration->linesReady());
    EXPECT_EQ(r.totals, 4);
    EXPECT_TRUE(r.redistribute.notices.empty());
    const auto tot = totals();
    // 13.1 up to 14; 47.35 to the even 47.4; 2.0125 to 2.01; 0.0805 to the even 0.080.
    EXPECT_DOUBLE_EQ(tot.at("0000").first, 14);
    EXPECT_DOUBLE_EQ(tot.at("0001").first, 47.4);
    EXPECT_DOUBLE_EQ(tot.at("0002").first, 2.01);
    EXPECT_DOUBLE_EQ(tot.at("0003").first, 0.08);
    EXPECT_DOUBLE_EQ(tot.at("0000").second, 100);
    EXPECT_DOUBLE_EQ(tot.at("0002").second, 2.01);
    // Stock equal to the total is enough.
    EXPECT_FALSE(r.shortage);

    // The lines of each material now sum to its total, spread in proportion.
    for (const auto& [nyilv, t] : tot)
        EXPECT_NEAR(lineSum(nyilv), t.first, 1e-9) << nyilv.toStdString();
    const auto got = lines();
    EXPECT_NEAR(got[1].mennyiseg, 3 * 14 / 13.1, 1e-9);
    EXPECT_NEAR(got[5].mennyiseg, 5.05 * 14 / 13.1, 1e-9);
    EXPECT_NEAR(got[3].mennyiseg, 0.75 * 2.01 / 2.0125, 1e-9);
    Money v;
    for (const Line& l : got) {
        EXPECT_DOUBLE_EQ(l.anyagar, RoundHalfEven(l.mennyiseg * l.nyilvAr, 4));
        v += Money::fromDouble(l.anyagar);
    }
    EXPECT_EQ(r.redistribute.linesChanged, 11);

    // The norm frame counts each meal once and takes the redistributed values.
    EXPECT_DOUBLE_EQ(r.norma.normaKeret.toDouble(), 100 * 30 + 300 * 101 + 200 * 12);
    EXPECT_EQ(r.norma.valosErtek, v);
    EXPECT_NEAR(v.toDouble(), 14 * 2 + 47.4 * 3 + 2.01 * 1 + 0.08 * 20, 0.001);
    EXPECT_EQ(r.norma.megtakaritas, r.norma.normaKeret - v);
    EXPECT_EQ(r.norma.text(), QString::fromUtf8("Norma keret: 35\u00a0700,00 Ft  Valós érték: 173,81 Ft  "
                                                "Megtakarítás: 35\u00a0526,19 Ft"));

    // A rebuild of the totals from the redistributed lines gives the same totals.
    const Nezet4Result again = ration->ShowNezet4();
    EXPECT_EQ(totals(), tot);
    EXPECT_EQ(again.norma.valosErtek, v);
}

TEST_F(RationTest, ShowNezet4TellsTheShortage)
{
    // Issued before the ration date: 2.01 - 0.5 of K2 left, below its total.
    post(Issue("00000009", QDate(2024, 3, 4), kRound[2], 0.5));
    compute();
    const Nezet4Result r = ration->ShowNezet4();
    EXPECT_TRUE(r.shortage);
    EXPECT_TRUE(ration->CheckShortage());
    EXPECT_DOUBLE_EQ(totals().at("0002").second, 1.51);

    // The resume refreshes the stock column from a new book stock.
    post(Receipt("00000010", QDate(2024, 3, 4), kRound[2], 1, 1));
    ration->LoadLeltar();
    EXPECT_EQ(ration->RefreshKeszlet(), 4);
    EXPECT_DOUBLE_EQ(totals().at("0002").second, 2.51);
    EXPECT_FALSE(ration->CheckShortage());
    EXPECT_TRUE(ration->HasStartedKiszabat());
}

// 0.07 per person for 100 persons is 7.000000000000001 in doubles: the total stays 7,
// and stays 7 at every later build from the redistributed lines.
TEST_F(RationTest, TotalsDoNotGrowFromDoubleError)
{
    db->exec("DELETE FROM \"Etlap.DB\"");
    db->exec("DELETE FROM \"Letszam.DB\"");
    menu(kNap, "01", kRound[0].fok, kRound[0].nyilv, 0.07);
    menu(kNap, "02", kRound[0].fok, kRound[0].nyilv, 0.1);
    letszam(kNap, "01", 100);
    letszam(kNap, "02", 3);  // 0.30000000000000004
    compute();
    for (int build = 0; build < 3; ++build) {
        ration->ShowNezet4();
        EXPECT_DOUBLE_EQ(totals().at("0000").first, 8) << build;  // 7 + 0.3 up to 8, never 9
    }
    db->exec("DELETE FROM \"Letszam.DB\" WHERE Etkezesek = '02'");
    ration->setContext(kctx);
    for (int build = 0; build < 3; ++build) {
        ration->ShowNezet4();
        EXPECT_DOUBLE_EQ(totals().at("0000").first, 7) << build;
        EXPECT_DOUBLE_EQ(lineSum("0000"), 7);
    }
}

TEST_F(RationTest, NoOpenHeadcountGivesNothing)
{
    db->exec("UPDATE \"Letszam.DB\" SET Kiadva = 1");
    compute();
    const Nezet4Result r = ration->ShowNezet4();
    EXPECT_EQ(r.totals, 0);
    EXPECT_FALSE(r.shortage);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(ration->ShowNezet1().empty());
    EXPECT_EQ(r.norma.text(), QString::fromUtf8("Norma keret: 0,00 Ft  Valós érték: 0,00 Ft  Megtakarítás: 0,00 Ft"));
    EXPECT_FALSE(ration->HasStartedKiszabat());
}

TEST_F(RationTest, TotalsOnlyForMaterialsWithUnit)
{
    // A line of a material whose unit is missing has no total and no view-3 row.
    db->exec("UPDATE \"Anyag.DB\" SET Mertekegyseg = 'db' WHERE NyilvSzam = '0003' AND FokonyviSzam = '201'");
    compute();
    EXPECT_EQ(ration->ShowNezet4().totals, 3);
    EXPECT_EQ(totals().count("0003"), 0u);
    EXPECT_EQ(ration->ShowNezet3().rows, 9);
}

// The spreading of a total over its lines, case by case.
TEST_F(RationTest, RedistributeCases)
{
    struct Case {
        const char* what;
        std::vector<double> lines;
        double total;
        std::vector<double> expected;
        int changed;
    };
    const Case cases[] = {
        {"equal sums untouched", {1, 3}, 4, {1, 3}, 0},
        {"one line takes the total", {25.25}, 26, {26}, 1},
        {"proportional", {1, 3.2}, 5, {1 * 5 / 4.2, 3.2 * 5 / 4.2}, 2},
        {"sum zero: equal shares", {0, 0}, 10, {5, 5}, 2},
        {"sum zero with signs", {1, -1}, 4, {3, 1}, 2},
    };
    const QString lt = "Raktar_1\\TmpKiszabat.db", tt = "Raktar_1\\TmpKiszabat_2.db";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("DELETE FROM \"TmpKiszabat.db\"");
        db->exec("DELETE FROM \"TmpKiszabat_2.db\"");
        for (double q : c.lines)
            db->exec("INSERT INTO \"TmpKiszabat.db\" (FokSzam, NyilvSzam, Mennyiseg, NyilvAr, Anyagar) "
                     "VALUES ('201', '0000', :q, 2, 0)",
                     {{":q", q}});
        // Another material's line is never touched.
        db->exec("INSERT INTO \"TmpKiszabat.db\" (FokSzam, NyilvSzam, Mennyiseg, NyilvAr, Anyagar) "
                 "VALUES ('201', '0001', 7, 3, 21)");
        db->exec("INSERT INTO \"TmpKiszabat_2.db\" (FokSzam, NyilvSzam, Mennyiseg) VALUES ('201', '0000', :t), "
                 "('201', '0001', 7)",
                 {{":t", c.total}});
        const RedistributeResult r = RedistributeLines(*db, lt, tt);
        EXPECT_EQ(r.linesChanged, c.changed);
        EXPECT_TRUE(r.notices.empty());
        const auto got = lines();
        ASSERT_EQ(got.size(), c.expected.size() + 1);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(got[i].mennyiseg, c.expected[i], 1e-12);
            EXPECT_DOUBLE_EQ(got[i].anyagar, c.changed ? RoundHalfEven(got[i].mennyiseg * 2, 4) : 0);
        }
        EXPECT_DOUBLE_EQ(got.back().mennyiseg, 7);
        EXPECT_DOUBLE_EQ(got.back().anyagar, 21);
    }

    // A total without lines: a warning naming it; the total stays.
    db->exec("INSERT INTO \"TmpKiszabat_2.db\" (FokSzam, NyilvSzam, Mennyiseg) VALUES ('201', '0002', 3)");
    const RedistributeResult r = RedistributeLines(*db, lt, tt);
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0].caption, QString::fromUtf8("Figyelmeztetés"));
    EXPECT_EQ(r.notices[0].kind, 1);
    EXPECT_TRUE(r.notices[0].text.startsWith(
        QString::fromUtf8("Figyelem! Anyag nem található a táblában: Kiszabat.db\r")));
    EXPECT_TRUE(r.notices[0].text.contains("0002"));
    EXPECT_EQ(totals().at("0002").first, 3);
}

TEST_F(RationTest, ShowNezet3RoundsAndMarksBands)
{
    compute();
    const Nezet3Result r = ration->ShowNezet3();
    EXPECT_EQ(r.rows, 11);
    auto ds = ration->Nezet3DataSet();
    ASSERT_EQ(ds->FieldCount(), 13);
    EXPECT_EQ(ds->FieldDefAt(11).name, "Print");
    QStringList got;
    for (ds->First(); !ds->Eof(); ds->Next())
        got << QStringList{ds->Fields(0).AsString(), ds->Fields(3).AsString(), ds->Fields(6).AsString(),
                           hu::FloatToStr(ds->Fields(7).AsFloat()), ds->Fields(8).AsString(), ds->Fields(11).AsString()}
                   .join('|');
    // By meal, dish name and material name; quantities rounded by the material's digits
    // (3.0000000000000004 stays 3 with k = 0, 5.05 goes up to 6); the marker flips at every
    // change of meal or dish.
    const QStringList expected = {
        "01|Palacsinta|K0|3|kg|0000",     "01|Palacsinta|K1|9|l|0000",   "01|Palacsinta|K2|0,75|kg|0000",
        "01|Palacsinta|K3|0,03|kg|0000",  "02|Leves|K0|6|kg|0001",       "02|Leves|K1|20,2|l|0001",
        "02|Palacsinta|K0|6|kg|0000",     "02|Palacsinta|K1|15,2|l|0000", "02|Palacsinta|K2|1,26|kg|0000",
        "02|Palacsinta|K3|0,05|kg|0000", "03|K1|K1|3|l|0001"};
    EXPECT_EQ(got, expected);
}

// A day without lines still gets the table with its 13 columns, empty, even when it
// was never created or was left with another structure.
TEST_F(RationTest, ShowNezet3WithoutLinesShowsAnEmptyTable)
{
    db->exec("DROP TABLE \"TmpKiszabat4.db\"");
    db->exec("UPDATE \"Letszam.DB\" SET Kiadva = 1");
    compute();
    EXPECT_EQ(ration->ShowNezet3().rows, 0);
    auto ds = ration->Nezet3DataSet();
    EXPECT_EQ(ds->FieldCount(), 13);
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM pragma_table_info('TmpKiszabat4', 'r1')").toInt(), 13);
}

TEST_F(RationTest, Views1And2)
{
    compute();
    const auto v1 = ration->ShowNezet1();
    ASSERT_EQ(v1.size(), 4u);
    EXPECT_EQ(v1[0].etkKod, "01");
    EXPECT_EQ(v1[0].megnevezes, "Palacsinta");
    EXPECT_EQ(v1[0].letszam, 30);
    EXPECT_DOUBLE_EQ(v1[2].osszes, 50.5);
    EXPECT_EQ(v1[3].mertekegyseg, "l");
    EXPECT_DOUBLE_EQ(v1[3].osszes, 3);
    // A dish served at several meals is one row of view 2.
    const auto v2 = ration->ShowNezet2();
    ASSERT_EQ(v2.size(), 3u);
    const auto pal = std::find_if(v2.begin(), v2.end(), [](const Nezet2Row& r) { return r.megnevezes == "Palacsinta"; });
    ASSERT_NE(pal, v2.end());
    EXPECT_EQ(pal->letsz, 131);
    EXPECT_DOUBLE_EQ(pal->osszes, 30 + 50.5);
    auto ds = ration->Nezet1DataSet();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->FieldCount(), NezetTitles(1).size());
    EXPECT_EQ(ration->Nezet2DataSet()->FieldCount(), NezetTitles(2).size());
}

// The lines of the context are computed once; a new context computes them again.
TEST_F(RationTest, LinesReadyKeepsEditedLines)
{
    compute();
    ration->ShowNezet4();
    db->exec("UPDATE \"TmpKiszabat.db\" SET Mennyiseg = 50 WHERE NyilvSzam = '0000' AND EtkKod = '01'");
    ration->ShowNezet4();
    EXPECT_DOUBLE_EQ(totals().at("0000").first, 61);  // 50 + 2 * 5.05 * 14 / 13.1 = 60.79
    ration->ShowNezet3();
    ration->ShowNezet4();
    EXPECT_DOUBLE_EQ(totals().at("0000").first, 61);
    ration->setContext(kctx);
    ration->ShowNezet4();
    EXPECT_DOUBLE_EQ(totals().at("0000").first, 14);
}

}  // namespace
}  // namespace rationtest
