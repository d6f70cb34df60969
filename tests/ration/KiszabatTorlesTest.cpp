#include "RationFixture.h"

#include "../TwoProcesses.h"

#include "ration/KiszabatKiadas.h"
#include "ration/KiszabatTorles.h"

namespace rationtest {
namespace {

class KiszabatTorlesTest : public RationTest {
protected:
    void SetUp() override
    {
        RationTest::SetUp();
        db->exec("UPDATE \"Letszam.DB\" SET Kiadva = 0");  // every meal of the day is issued below
    }

    // The ration of kNap for `meals`, issued as the ration form issues it.
    KiadasResult issue(const QStringList& meals = {"01", "02", "03", "04"})
    {
        kctx.etkKodok = meals;
        compute();
        ration->ShowNezet4();
        TfrmRaktarAutoKivetel doc(*db, ctx);
        KiadasInput in;
        in.storeRoom = 1;
        in.kiszabatDatum = kNap;
        in.etkKodok = meals;
        in.today = QDate(2024, 3, 6);
        const KiadasResult r = KiadKiszabat(*db, doc, in);
        EXPECT_TRUE(r.issued);
        return r;
    }
    // An à la carte issue of the day: automatic, movement type 08.
    void alaCarte(const Mat& m, double q)
    {
        TfrmRaktarAutoKivetel doc(*db, ctx);
        doc.SetMozgnem("08");
        doc.SetPartner("00001");
        doc.SetBizDatum(kNap);
        ASSERT_TRUE(doc.AddLine(m.fok, m.nyilv, q));
        doc.Commit();
    }
    TorlesInput input()
    {
        TorlesInput in;
        in.datum = kNap;
        in.ledger = ctx;
        in.today = QDate(2024, 3, 6);
        return in;
    }

    // The tables a deletion writes, every field; reals compared with Near.
    using Rows = std::vector<QVariantList>;
    Rows state()
    {
        Rows out;
        for (const char* sql : {"SELECT * FROM \"Raktar.DB\" ORDER BY RaktAzon",
                                "SELECT FokonyviSzam, NyilvSzam, NyilvAr, KeszletMennyiseg, KeszletErtek FROM "
                                "\"Anyag.DB\" ORDER BY 1, 2",
                                "SELECT * FROM \"Letszam.DB\" ORDER BY Datum, Etkezesek",
                                "SELECT * FROM \"Kiszabat.db\" ORDER BY KiszAzon"}) {
            db::Statement st(*db, sql);
            while (st.step()) {
                QVariantList row;
                for (int c = 0; c < st.columnCount(); ++c)
                    row << st.value(c);
                out.push_back(row);
            }
            out.push_back({QStringLiteral("#")});
        }
        return out;
    }
    static void expectSame(const Rows& a, const Rows& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].size(), b[i].size()) << i;
            for (qsizetype c = 0; c < a[i].size(); ++c) {
                if (a[i][c].typeId() == QMetaType::Double || b[i][c].typeId() == QMetaType::Double)
                    EXPECT_TRUE(Near(a[i][c].toDouble(), b[i][c].toDouble())) << "row " << i << " column " << c;
                else
                    EXPECT_EQ(a[i][c], b[i][c]) << "row " << i << " column " << c;
            }
        }
    }
    int count(const char* where)
    {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE %1").arg(where)).toInt();
    }
};

// Stock, headcounts and the archive come back as they were before the issue; the
// day's hand issue and à la carte issue stay, later rows are walked again.
TEST_F(KiszabatTorlesTest, DeletionRestoresTheDayExactly)
{
    post(Issue(ledger->ProposeBizSzam(), kNap, kRound[0], 1));  // by hand
    alaCarte(kRound[1], 2);
    post(Receipt("00000009", kNap.addDays(2), kRound[1], 10, 5));
    const Rows before = state();

    const KiadasResult issued = issue();
    EXPECT_EQ(count("Mozgnem = '07'"), issued.linesPosted);
    const QString counterAfterIssue = counter(2024);
    QStringList listed;
    for (const NyitottEtkezes& e : KiadottEtkezesek(*db, 1, kNap))
        listed << e.etkTip;
    EXPECT_EQ(listed, (QStringList{"01", "02", "03", "04"}));  // by code, not by name
    ASSERT_GT(db->scalar("SELECT COUNT(*) FROM \"Leltar.db\"").toInt(), 0);

    const TorlesResult r = TorolNapiKiszabat(*db, input());
    ASSERT_TRUE(r.deleted) << (r.notices.empty() ? std::string() : r.notices[0].text.toStdString());
    EXPECT_TRUE(r.notices.empty());
    EXPECT_EQ(r.stockRows, issued.linesPosted);
    EXPECT_EQ(r.headcounts, 4);
    EXPECT_EQ(r.lines, issued.linesArchived);
    expectSame(state(), before);
    expectConsistent();
    EXPECT_EQ(count("Stat = 0 AND Datum = '2024-03-05'"), 1);
    EXPECT_EQ(count("Mozgnem = '08'"), 1);
    // Kept as it stands: the identifier is not given back, the recipes keep UseDat.
    EXPECT_EQ(counter(2024), counterAfterIssue);
    EXPECT_EQ(db->scalar("SELECT UseDat FROM \"ReceptFej.DB\" WHERE EtelKod = '0001'").toDate(), QDate(2024, 3, 6));
    // As opening the issue form leaves it without AutoLeltar.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Leltar.db\"").toInt(), 0);
    EXPECT_TRUE(KiadottEtkezesek(*db, 1, kNap).empty());

    // The day can be issued again; a day with nothing issued deletes nothing.
    issue({"02"});
    EXPECT_TRUE(TorolNapiKiszabat(*db, input()).deleted);
    const TorlesResult again = TorolNapiKiszabat(*db, input());
    EXPECT_TRUE(again.deleted);
    EXPECT_EQ(again.stockRows, 0);
    expectSame(state(), before);
}

// One refused row refuses the whole day: the rows deleted before it come back, the
// headcounts stay issued, the archive stays, and the message names the row.
TEST_F(KiszabatTorlesTest, ARefusedRowLeavesEverythingAsItWas)
{
    issue();
    // A later issue written around the ledger: K1 already runs below zero after it,
    // so walking K1 again after deleting its ration row is refused.
    db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelMenny, "
             "TetelErtek, KeszletMenny, KeszletErtek, Stat) VALUES ('00000050', '2024-03-10', 'KI', '03', '201', "
             "'0001', '00001', 100, 0, -47.6, 0, 0)");
    const QString k1Biz =
        db->scalar("SELECT BizSzam FROM \"Raktar.DB\" WHERE Mozgnem = '07' AND NyilvSzam = '0001'").toString();
    ASSERT_GT(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE Mozgnem = '07' AND RaktAzon < (SELECT RaktAzon "
                         "FROM \"Raktar.DB\" WHERE Mozgnem = '07' AND NyilvSzam = '0001' AND FokSzla = '201')")
                  .toInt(),
              0);  // a row is deleted before the refused one
    const Rows before = state();

    TorlesInput in = input();
    in.autoLeltar = true;
    const TorlesResult r = TorolNapiKiszabat(*db, in);
    EXPECT_FALSE(r.deleted);
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0].caption, QString::fromUtf8("Figyelmeztetés!"));
    EXPECT_TRUE(r.notices[0].text.startsWith(QString::fromUtf8("A készletek negatívba fordulnának")));
    EXPECT_TRUE(r.notices[0].text.contains(QStringLiteral("Bizonylat: %1, anyag: 201-0001 K1").arg(k1Biz)))
        << r.notices[0].text.toStdString();
    EXPECT_TRUE(r.notices[0].text.contains(QString::fromUtf8("nem lettek törölve")));
    expectSame(state(), before);
}

// With AutoLeltar the book stock is computed again after the deletion's commit: it
// shows the stock without the day's issue, and when it cannot be computed the
// deletion stands, the list stays empty and a notice says so.
TEST_F(KiszabatTorlesTest, AutoLeltarIsComputedAfterTheDeletionsCommit)
{
    const auto stockOf = [this](const Mat& m) {
        return db->scalar("SELECT KeszletMenny FROM \"Leltar.db\" WHERE FokSzam = :f AND NyilvSzam = :n",
                          {{":f", m.fok}, {":n", m.nyilv}});
    };
    const double before = db->scalar("SELECT KeszletMennyiseg FROM \"Anyag.DB\" WHERE NyilvSzam = :n",
                                      {{":n", kRound[0].nyilv}}).toDouble();
    issue();
    TorlesInput in = input();
    in.autoLeltar = true;
    TorlesResult r = TorolNapiKiszabat(*db, in);
    ASSERT_TRUE(r.deleted);
    EXPECT_TRUE(r.notices.empty());
    EXPECT_TRUE(Near(stockOf(kRound[0]).toDouble(), before));
    EXPECT_FALSE(db->inTransaction());

    // The list cannot be written: the deletion is committed all the same.
    issue();
    db->exec("CREATE TRIGGER r1.\"NoLeltar\" BEFORE INSERT ON \"Leltar.db\" BEGIN SELECT RAISE(ABORT, 'full'); END");
    r = TorolNapiKiszabat(*db, in);
    db->exec("DROP TRIGGER r1.\"NoLeltar\"");
    EXPECT_TRUE(r.deleted);
    EXPECT_GT(r.stockRows, 0);
    EXPECT_EQ(count("Mozgnem = '07'"), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Leltar.db\"").toInt(), 0);
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_TRUE(r.notices[0].text.startsWith(QString::fromUtf8("A kiszabatok törölve lettek, de a készletlista nem")));
    EXPECT_TRUE(r.notices[0].text.contains("full")) << r.notices[0].text.toStdString();
}

TEST_F(KiszabatTorlesTest, ClosedDayIsRefused)
{
    issue();
    const Rows before = state();
    closeMonth(QDate(2024, 3, 31));
    const TorlesResult r = TorolNapiKiszabat(*db, input());
    EXPECT_FALSE(r.deleted);
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_TRUE(r.notices[0].text.startsWith(QString::fromUtf8("Már lezárta ezt a hónapot!")));
    expectSame(state(), before);
}

// Another workstation is posting when the deletion starts: the deletion waits for
// it and then walks the material with that posting in it.
TEST_F(KiszabatTorlesTest, WaitsForAnotherWorkstationsPosting)
{
    issue();
    ration.reset();
    close();  // no connection may cross the fork
    gabrolix::testing::OtherWorkstation other([this](gabrolix::testing::OtherWorkstation& me) {
        db::Database odb(tmp.path());
        odb.setDefaultStoreRoom(1);
        StockLedger l(odb, ctx);
        db::Transaction tx(odb);
        const bool posted = l.PostRaktarTetel(Issue(l.ProposeBizSzam(), kNap.addDays(3), kRound[0], 4)).posted;
        me.send('h');
        me.receive();  // the deletion waits for this transaction
        tx.commit();
        return posted ? 0 : 1;
    });
    ASSERT_TRUE(other.started());
    open();
    EXPECT_EQ(other.receive(), 'h');
    bool told = false;
    db::Database::setLockWaitHook([&](int waited) {
        if (waited >= 0 && !told) {
            told = true;
            other.send('c');
        }
    });
    const TorlesResult r = TorolNapiKiszabat(*db, input());
    db::Database::setLockWaitHook({});
    EXPECT_TRUE(told);
    EXPECT_EQ(other.wait(), 0);
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(count("Mozgnem = '07'"), 0);
    EXPECT_EQ(count("Datum = '2024-03-08'"), 1);
    expectConsistent();
}

}  // namespace
}  // namespace rationtest
