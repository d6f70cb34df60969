// The issue of a started ration and the small writes of the ration form's edits,
// without windows: the document driver answered by hooks, the tables read by SQL.
#include "RationFormsFixture.h"

#include "db/DataSet.h"
#include "ration/AutoKivetel.h"
#include "ration/Kiszabat.h"
#include "ration/KiszabatKiadas.h"

using namespace gabrolix;
using namespace gabrolix::ration;
using gabrolix::shell::frmSetup;

namespace {

class KiszabatKiadasTest : public RationFormTest {
protected:
    void SetUp() override
    {
        RationFormTest::SetUp();
        // seed runs after the base SetUp, so the shared data goes into tables the base has already
        // prepared.
        seed();
    }

    // A started ration of kNap: lines and rounded totals, as view 4 leaves them.
    void start(const QStringList& meals = {"01", "02"})
    {
        KiszabatContext ctx;
        ctx.kiszabatDatum = kNap;
        ctx.etkKodok = meals;
        ctx.aktivRaktar = 1;
        ctx.munkaEv = 2024;
        ctx.loginUser = "admin";
        // The engine is kept in a member so that it stays alive while the test runs. After these
        // three calls the seed's two meals leave 10 lines in TmpKiszabat and 4 totals in
        // TmpKiszabat_2.
        engine = std::make_unique<Kiszabat>(database(), ctx);
        engine->LoadLeltar();
        engine->BuildTmpEtlap();
        engine->ShowNezet4();
    }
    // Store room 1 and year 2024 match the Raktar_1 tables and the counter row that counter()
    // reads.
    stock::Context ledgerContext()
    {
        stock::Context c;
        c.loginUser = "admin";
        c.munkaEv = 2024;
        c.storeRoom = 1;
        return c;
    }
    KiadasInput input(const QStringList& meals = {"01", "02"})
    {
        KiadasInput in;
        in.storeRoom = 1;
        in.kiszabatDatum = kNap;
        in.etkKodok = meals;
        // today is the date the issue stamps into the recipes' UseDat.
        in.today = QDate(2024, 3, 6);
        return in;
    }
    // The counter row for 2024 is compared before and after an issue to see whether a document
    // number was used up.
    QString counter() { return scalar("SELECT Sorsz FROM \"Raktar_1\\Sorszam.DB\" WHERE Ev = '2024'").toString(); }

    std::unique_ptr<Kiszabat> engine;
};

TEST_F(KiszabatKiadasTest, IssueArchivesEveryLineFieldByFieldWithTheDocumentNumber)
{
    start();
    // A dish whose name carries an apostrophe is stamped like any other.
    exec("UPDATE \"Raktar_1\\ReceptFej.DB\" SET Megnevezes = 'Nagyi''s leves' WHERE EtelKod = '0001'");
    // The same name goes into the work lines, so the archived copy must keep the doubled-quote
    // text intact.
    exec("UPDATE \"Raktar_1\\TmpKiszabat.db\" SET Megnevezes = 'Nagyi''s leves' WHERE Megnevezes = 'Leves'");
    // Each work line is copied without column 0 (Azon) before the issue, so the archive can be
    // compared with it field by field.
    const auto linesBefore = [this] {
        std::vector<QVariantList> out;
        db::Statement st(database(), "SELECT * FROM \"Raktar_1\\TmpKiszabat.db\" ORDER BY Azon");
        while (st.step()) {
            QVariantList row;
            for (int c = 1; c < st.columnCount(); ++c)
                row << st.value(c);
            out.push_back(row);
        }
        return out;
    }();
    TfrmRaktarAutoKivetel doc(database(), ledgerContext());
    int afterLine = 0;
    // The callback runs once per posted line, so its count must equal linesPosted.
    const KiadasResult r = KiadKiszabat(database(), doc, input(), [&] { ++afterLine; });
    ASSERT_TRUE(r.issued);
    // The 4 posted lines are the 4 totals, and the 10 archived lines are the 10 work lines of the
    // two meals.
    EXPECT_EQ(r.linesPosted, 4);
    EXPECT_EQ(afterLine, 4);
    EXPECT_EQ(r.mozgnem, "07");
    EXPECT_EQ(r.headcountsMarked, 2);
    EXPECT_EQ(r.linesArchived, 10);
    EXPECT_EQ(r.recipesStamped, 2);
    EXPECT_EQ(r.bizSzam, doc.edtBizSorsz());

    db::Statement st(database(), "SELECT * FROM \"Raktar_1\\Kiszabat.db\" ORDER BY KiszAzon");
    size_t i = 0;
    while (st.step()) {
        ASSERT_LT(i, linesBefore.size());
        const int n = st.columnCount();
        // The archive skips column 0 (KiszAzon) and has the document number in its last column.
        // The columns in between must equal the saved work-line fields in the same order.
        for (int c = 1; c < n - 1; ++c)
            EXPECT_EQ(st.value(c), linesBefore[i][c - 1]) << st.columnName(c).toStdString();
        EXPECT_EQ(st.value(n - 1).toString(), r.bizSzam);
        ++i;
    }
    EXPECT_EQ(i, linesBefore.size());
    EXPECT_EQ(scalar("SELECT UseDat FROM \"Raktar_1\\ReceptFej.DB\" WHERE EtelKod = '0001'").toDate(), QDate(2024, 3, 6));
}

TEST_F(KiszabatKiadasTest, NoTotalAboveZeroIssuesNothingButStillClosesTheRation)
{
    start();
    // With every total at zero, nothing is posted: the header dialog never opens and the counter
    // is not advanced. The day is still closed: headcounts are marked, lines are archived with a
    // null BizSzam and the totals are cleared.
    exec("UPDATE \"Raktar_1\\TmpKiszabat_2.db\" SET Mennyiseg = 0");
    TfrmRaktarAutoKivetel doc(database(), ledgerContext());
    int headers = 0;
    doc.headerDialog = [&](TfrmRaktarAutoKivetel&) {
        ++headers;
        return true;
    };
    const QString before = counter();
    const KiadasResult r = KiadKiszabat(database(), doc, input());
    EXPECT_TRUE(r.issued);
    EXPECT_EQ(headers, 0);
    EXPECT_EQ(r.linesPosted, 0);
    EXPECT_TRUE(r.bizSzam.isEmpty());
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '07'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Letszam.DB\" WHERE Kiadva = 1").toInt(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Kiszabat.db\" WHERE BizSzam IS NULL").toInt(), 10);
    EXPECT_EQ(rows("TmpKiszabat_2.db"), 0);
}

TEST_F(KiszabatKiadasTest, FailureInTheBookkeepingUndoesTheWholeIssue)
{
    start();
    // The archive cannot take the lines: its insert fails after the document was posted.
    exec("DROP TABLE \"Raktar_1\\Kiszabat.db\"");
    const int ledger = rows("Raktar.DB");
    const QString before = counter();
    const double stock = anyagKeszlet(kMats[0]);
    TfrmRaktarAutoKivetel doc(database(), ledgerContext());
    EXPECT_THROW(KiadKiszabat(database(), doc, input()), db::DbError);
    EXPECT_EQ(rows("Raktar.DB"), ledger);
    EXPECT_EQ(counter(), before);
    EXPECT_DOUBLE_EQ(anyagKeszlet(kMats[0]), stock);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Letszam.DB\" WHERE Kiadva = 1").toInt(), 0);
    EXPECT_EQ(rows("TmpKiszabat_2.db"), 4);
    EXPECT_EQ(rows("TmpKiszabat.db"), 10);
    EXPECT_FALSE(database().inTransaction());
}

TEST_F(KiszabatKiadasTest, HeaderMayChangeTheMovementTypeTheHeadcountsCarry)
{
    meal("03", "Vacsora", 200);
    // Meal 03 gets a headcount but no dish, so the ration has a meal without lines.
    letszam("03", 40);  // a meal of the ration without any line
    start({"01", "03"});
    TfrmRaktarAutoKivetel doc(database(), ledgerContext());
    // The hook changes the movement type before posting, and returning true lets the issue go on.
    doc.headerDialog = [](TfrmRaktarAutoKivetel& d) {
        d.SetMozgnem("03");
        return true;
    };
    const KiadasResult r = KiadKiszabat(database(), doc, input({"01", "03"}));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.mozgnem, "03");
    // A meal without lines took nothing from the stock: it stays open, to be computed later.
    EXPECT_EQ(r.headcountsMarked, 1);
    EXPECT_EQ(scalar("SELECT COALESCE(Kiadva, 0) FROM \"Raktar_1\\Letszam.DB\" WHERE Etkezesek = '03'").toInt(), 0);
    // All 4 posted rows carry the changed type 03 with Stat 1, and so does meal 01's headcount.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '03' AND Stat = 1").toInt(), 4);
    EXPECT_EQ(scalar("SELECT Mozgnem FROM \"Raktar_1\\Letszam.DB\" WHERE Etkezesek = '01'").toString(), "03");
    // Only the ration's meal is marked.
    EXPECT_EQ(scalar("SELECT Kiadva FROM \"Raktar_1\\Letszam.DB\" WHERE Etkezesek = '02'").toInt(), 0);
}

// SplitNewTotal spreads one new total of 10 over the given meals in proportion to their
// headcounts: 30 : 70 gives 3 and 7. When every headcount is 0 it splits evenly: 10 / 2 = 5 each.
// It returns the number of lines written.
TEST_F(KiszabatKiadasTest, NewTotalIsSplitByHeadcountsOrEvenlyWithoutThem)
{
    start();
    meal("03", "Vacsora", 250);
    letszam("03", 70);
    meal("04", "Uzsonna", 80);
    letszam("04", 0);
    meal("05", "Tízórai", 90);
    letszam("05", 0);
    struct Case {
        const char* name;
        std::vector<EtkezesItem> meals;
        std::vector<double> expected;
        std::vector<qint64> letszam;
        std::vector<double> normaEtk;
    };
    // 17500 is meal 03's 250 times its 70 persons.
    const Case cases[] = {
        // Vacsora has no line of its own yet: its data come from the headcount and the meal.
        {"30 and 70 persons", {{"01", "Reggeli"}, {"03", "Vacsora"}}, {3, 7}, {30, 70}, {3000, 17500}},
        {"no headcount at all", {{"04", "Uzsonna"}, {"05", "Tízórai"}}, {5, 5}, {0, 0}, {0, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own code ("0901", "0902"), so its rows can be read apart from the
        // other case's.
        const QString nyilv = QStringLiteral("09%1").arg(++n, 2, 10, QChar('0'));
        UjTetel t{kFok, nyilv, "Új anyag", "kg", 10};
        EXPECT_EQ(SplitNewTotal(database(), 1, kNap, t, c.meals), int(c.meals.size()));
        db::Statement st(database(), "SELECT EtkKod, EtkTip, Mennyiseg, Letszam, Norma_etk, NyilvAr, Anyagar "
                                     "FROM \"Raktar_1\\TmpKiszabat.db\" WHERE NyilvSzam = :n ORDER BY Azon");
        st.bind(":n", nyilv);
        for (size_t i = 0; i < c.meals.size(); ++i) {
            ASSERT_TRUE(st.step());
            EXPECT_EQ(st.value(0).toString(), c.meals[i].etkKod);
            EXPECT_EQ(st.value(1).toString(), c.meals[i].etkTip);
            EXPECT_NEAR(st.real(2), c.expected[i], 1e-9);
            EXPECT_EQ(st.int64(3), c.letszam[i]);
            EXPECT_DOUBLE_EQ(st.real(4), c.normaEtk[i]);
            // Not in the stock list: no price.
            EXPECT_DOUBLE_EQ(st.real(5), 0);
            EXPECT_DOUBLE_EQ(st.real(6), 0);
        }
        EXPECT_FALSE(st.step());
    }
    // FromText splits the "code-name" list text at the hyphen.
    EXPECT_EQ(EtkezesItem::FromText("02-Ebéd").etkKod, "02");
    EXPECT_EQ(EtkezesItem::FromText("02-Ebéd").etkTip, "Ebéd");
}

}  // namespace
