#include "RationFixture.h"

#include "db/DataSet.h"
#include "ration/KiszabatTerv.h"

namespace rationtest {
namespace {

const QDate kMasnap = kNap.addDays(1);

class KiszabatTervTest : public RationTest {
protected:
    TervContext range(QDate from, QDate to, QStringList meals = {"01", "02", "03"})
    {
        TervContext c;
        c.kezdDatum = from;
        c.vegDatum = to;
        c.etkKodok = std::move(meals);
        c.aktivRaktar = 1;
        return c;
    }
    // Every row of a table, in rowid order, as text.
    QStringList dump(const char* table)
    {
        QStringList out;
        db::Statement st(*db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (st.step()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c).toString();
            out << row.join('|');
        }
        return out;
    }
    std::map<QString, std::pair<double, double>> planTotals()
    {
        std::map<QString, std::pair<double, double>> out;
        db::Statement st(*db, "SELECT NyilvSzam, Mennyiseg, KeszletMennyiseg FROM \"TmpTervKiszabat_2.db\"");
        while (st.step())
            out[st.value(0).toString()] = {st.real(1), st.real(2)};
        return out;
    }
};

// Two days of the range: the second day's meal counts as a norm group of its own;
// prices and stock are Anyag.DB's as they stand now, the totals rounded up, nothing
// spread back; the ration's started work and its INI section are not touched.
TEST_F(KiszabatTervTest, PlansTheRangeFromTheRegisteredPricesAndLeavesTheRationAlone)
{
    menu(kMasnap, "02", "1000", "0001", 1);
    letszam(kMasnap, "02", 50);
    // A later receipt: now K0 costs 3 on average and 200 are in stock; the ration date saw 2 and 100.
    post(Receipt("00000002", QDate(2024, 3, 20), kRound[0], 100, 4));
    // An ingredient with no material row drops out of the plan.
    db->exec("INSERT INTO \"Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES ('0001', '299', '0001', 7)");

    compute();
    ration->ShowNezet4();  // a started ration
    const QStringList etlap = dump("TmpEtlap.db"), lines = dump("TmpKiszabat.db"), totals = dump("TmpKiszabat_2.db");
    ASSERT_FALSE(totals.isEmpty());

    KiszabatTerv terv(*db, range(kNap, kMasnap));
    EXPECT_EQ(terv.BuildTmpEtlap(), 5);
    const std::vector<Nezet1Row> v1 = terv.ShowNezet1();
    QStringList got;
    for (const Nezet1Row& r : v1)
        got << r.datum.toString(Qt::ISODate) + ' ' + r.etkKod + ' ' + r.megnevezes + ' ' + QString::number(r.osszes);
    EXPECT_EQ(got, (QStringList{"2024-03-05 01 Palacsinta 30", "2024-03-05 02 Leves 101", "2024-03-05 02 Palacsinta 50.5",
                                "2024-03-05 03 K1 3", "2024-03-06 02 Leves 50"}));
    std::vector<Nezet2Row> v2 = terv.ShowNezet2();
    ASSERT_EQ(v2.size(), 3u);
    EXPECT_EQ(v2[0].megnevezes, "Leves");
    EXPECT_EQ(v2[0].letsz, 151);
    EXPECT_DOUBLE_EQ(v2[0].osszes, 151);

    const Terv3Result r = terv.ShowNezet3();
    EXPECT_EQ(r.totals, 4);
    const auto plan = planTotals();
    // K0 15.6 -> 16; K1 57.35 -> 57.4; K2 2.0125 -> 2.02 (the ration: 2.01); K3 0.0805 -> 0.081.
    EXPECT_DOUBLE_EQ(plan.at("0000").first, 16);
    EXPECT_DOUBLE_EQ(plan.at("0000").second, 200);
    EXPECT_DOUBLE_EQ(plan.at("0001").first, 57.4);
    EXPECT_DOUBLE_EQ(plan.at("0002").first, 2.02);
    EXPECT_DOUBLE_EQ(plan.at("0002").second, 2.01);
    EXPECT_DOUBLE_EQ(plan.at("0003").first, 0.081);
    EXPECT_TRUE(r.shortage);  // K2: 2.02 planned, 2.01 in stock
    // Lines keep their unrounded quantities; no line of the missing material.
    EXPECT_DOUBLE_EQ(db->scalar("SELECT SUM(Mennyiseg) FROM \"TmpTervKiszabat.db\" WHERE NyilvSzam = '0002'").toDouble(),
                     2.0125);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"TmpTervKiszabat.db\" WHERE FokSzam = '299'").toInt(), 0);
    // Norm groups: 01 30 x 100, 02 101 x 300, 03 12 x 200 on the 5th, 02 50 x 300 on the 6th.
    EXPECT_EQ(r.norma.normaKeret, Money::fromDouble(3000 + 30300 + 2400 + 15000));
    // 15.6 x 3 + 57.35 x 3 + 2.0125 x 1 + 0.0805 x 20
    EXPECT_EQ(r.norma.valosErtek, Money::fromDouble(46.8 + 172.05 + 2.0125 + 1.61));
    EXPECT_EQ(r.norma.megtakaritas, r.norma.normaKeret - r.norma.valosErtek);

    // Showing view 3 again computes it anew from the menu as it stands.
    letszam(kMasnap, "03", 0);
    db->exec("UPDATE \"Letszam.DB\" SET Letszam = 100 WHERE Datum = :d AND Etkezesek = '02'", {{":d", kMasnap}});
    EXPECT_EQ(terv.ShowNezet3().norma.normaKeret, Money::fromDouble(3000 + 30300 + 2400 + 30000));

    auto ds = terv.Nezet3DataSet();
    EXPECT_EQ(ds->FieldByName("Megnevezes").AsString(), "K0");

    EXPECT_EQ(dump("TmpEtlap.db"), etlap);
    EXPECT_EQ(dump("TmpKiszabat.db"), lines);
    EXPECT_EQ(dump("TmpKiszabat_2.db"), totals);
    // Another workstation sees nothing of the plan.
    db::Database other(tmp.path());
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM \"TmpTervKiszabat.db\"").toInt(), 0);
}

// Totals are rounded up at the material's digits, float-safe; other digit counts
// stay as summed; stock equal to the plan is enough.
TEST_F(KiszabatTervTest, RoundsTotalsUpAtTheMaterialsDigits)
{
    db->exec("INSERT INTO \"Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, Kerekites, NyilvAr, "
             "KeszletMennyiseg) VALUES ('201', '0005', 'K5', 'kg', 5, 1, 1000)");
    const Mat k5{"201", "0005", "K5", 5};
    struct Case {
        const Mat& mat;
        double perFo;
        int letszam;
        double expected;
        bool shortage;
    };
    const Case cases[] = {
        {kRound[2], 2.001, 1, 2.01, false},
        {kRound[0], 2.001, 1, 3, false},
        {k5, 2.001, 1, 2.001, false},
        {k5, 0.12345, 1, 0.12345, false},
        {kRound[1], 2.5, 1, 2.5, false},    // on a step: not raised
        {kRound[0], 0.07, 100, 7, false},   // 7.000000000000001
        {kRound[2], 0.0007, 100, 0.07, false},
        {kRound[2], 3.33, 1, 3.33, true},      // above the 2.01 in stock
        {kRound[2], 0.0333, 100, 3.33, true},
        {kRound[2], 2.01, 1, 2.01, false},     // equal to the stock
        {kRound[3], 0.001, 1000, 1, false},    // equal to the stock of 1
        {kRound[3], 1.0001, 1, 1.001, true},
    };
    const QDate day(2024, 4, 2);
    letszam(day, "01", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 x %3").arg(c.mat.name).arg(c.perFo).arg(c.letszam).toStdString());
        db->exec("DELETE FROM \"Etlap.DB\" WHERE Datum = :d", {{":d", day}});
        db->exec("UPDATE \"Letszam.DB\" SET Letszam = :n WHERE Datum = :d", {{":n", c.letszam}, {":d", day}});
        menu(day, "01", c.mat.fok, c.mat.nyilv, c.perFo);
        KiszabatTerv terv(*db, range(day, day, {"01"}));
        terv.BuildTmpEtlap();
        const Terv3Result r = terv.ShowNezet3();
        ASSERT_EQ(r.totals, 1);
        EXPECT_DOUBLE_EQ(planTotals().at(c.mat.nyilv).first, c.expected);
        EXPECT_EQ(r.shortage, c.shortage);
    }
}

TEST_F(KiszabatTervTest, MealChoiceOffersTheMealsOpenInTheRange)
{
    letszam(kMasnap, "02", 50);
    letszam(QDate(2024, 3, 7), "01", 10, true);  // issued: not offered
    const auto names = [this](QDate from, QDate to) {
        QStringList out;
        for (const NyitottEtkezes& e : NyitottEtkezesek(*db, 1, from, to))
            out << e.etkTip + '-' + e.megnevezes;
        return out;
    };
    EXPECT_EQ(names(kMasnap, QDate(2024, 3, 7)), QStringList{QString::fromUtf8("02-Ebéd")});
    EXPECT_EQ(names(kNap, QDate(2024, 3, 7)),  // by code, the order of the day
              (QStringList{"01-Reggeli", QString::fromUtf8("02-Ebéd"), "03-Vacsora"}));
    EXPECT_TRUE(names(kMasnap, kNap).isEmpty());  // reversed
}

}  // namespace
}  // namespace rationtest
