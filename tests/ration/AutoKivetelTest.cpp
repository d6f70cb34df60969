#include "RationFixture.h"

#include "../TwoProcesses.h"

#include "stock/Messages.h"

namespace rationtest {
namespace {

class AutoKivetelTest : public RationTest {
protected:
    void SetUp() override
    {
        RationTest::SetUp();
        db->exec("UPDATE \"Partner.DB\" SET Irszam = '1111', Telepules = 'Budapest', Utca = :u WHERE PartAzon = '00001'",
                 {{":u", QString::fromUtf8("Fő utca 1")}});
    }

    // A document as the ration issue drives it.
    std::unique_ptr<TfrmRaktarAutoKivetel> document()
    {
        auto doc = std::make_unique<TfrmRaktarAutoKivetel>(*db, ctx);
        doc->headerDialog = [this](TfrmRaktarAutoKivetel& d) {
            ++headers;
            headerBizSzam = d.edtBizSorsz();
            headerSorszam = d.lblSorszam();
            if (onHeader)
                return onHeader(d);
            return true;
        };
        doc->showMessage = [this](const stock::Message& m) { shown.push_back(m); };
        doc->SetMozgnem("07");
        doc->SetPartner("00001");
        doc->SetBizDatum(kNap);
        return doc;
    }

    int headers = 0;
    QString headerBizSzam, headerSorszam;
    std::function<bool(TfrmRaktarAutoKivetel&)> onHeader;
    std::vector<stock::Message> shown;
};

TEST_F(AutoKivetelTest, PostsARationAsOneDocument)
{
    compute();
    ration->ShowNezet4();
    ASSERT_EQ(counter(2024), "00002");  // the receipts took 2024/00001
    auto doc = document();
    EXPECT_EQ(doc->lblCim(), QString::fromUtf8("1111 Budapest, Fő utca 1"));
    {  // the statements go before their database is closed below
        db::Statement st(*db, "SELECT FokSzam, NyilvSzam, Mennyiseg FROM \"TmpKiszabat_2.db\" ORDER BY FokSzam, NyilvSzam");
        int lines = 0;
        while (st.step() && doc->PostOk())
            if (st.real(2) > 0 && lines++ < 3)
                doc->AddLine(st.value(0).toString(), st.value(1).toString(), st.real(2));
        st.reset();
        ASSERT_TRUE(doc->PostOk());
        EXPECT_EQ(headers, 1);
        EXPECT_EQ(headerSorszam, "2024/00002");
        EXPECT_EQ(headerBizSzam, "00000002");
        EXPECT_EQ(doc->edtBizSorsz(), "00000002");
        EXPECT_EQ(doc->PostedLast(), 2);
        EXPECT_EQ(doc->Mode(), 2);
        EXPECT_FALSE(doc->btnRogzitEnabled());
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(counter(2024), "00003");
        doc->Commit();
        doc.reset();

        db::Statement rows(*db, "SELECT NyilvSzam, BizSzam, Datum, BK, Mozgnem, PartAzon, \"User\", AfaKod, TetelMenny, "
                                "TetelErtek, AfaErtek, Brutto, Stat, Sorszam FROM \"Raktar.DB\" WHERE Mozgnem = '07' "
                                "ORDER BY RaktAzon");
        const struct {
            const char* nyilv;
            double menny, ertek;
        } expected[] = {{"0000", 14, 28}, {"0001", 47.4, 142.2}, {"0002", 2.01, 2.01}};
        for (const auto& e : expected) {
            ASSERT_TRUE(rows.step());
            EXPECT_EQ(rows.value(0).toString(), e.nyilv);
            EXPECT_EQ(rows.value(1).toString(), "00000002");
            EXPECT_EQ(rows.value(2).toDate(), kNap);
            EXPECT_EQ(rows.value(3).toString(), "KI");
            EXPECT_EQ(rows.value(5).toString(), "00001");
            EXPECT_EQ(rows.value(6).toString(), "kata");
            EXPECT_EQ(rows.value(7).toString(), "01");
            EXPECT_DOUBLE_EQ(rows.real(8), e.menny);
            EXPECT_NEAR(rows.real(9), e.ertek, 1e-9);
            EXPECT_NEAR(rows.real(10), e.ertek * 0.27, 1e-9);
            EXPECT_NEAR(rows.real(11), e.ertek * 1.27, 1e-9);
            EXPECT_EQ(rows.int64(12), 1);
            EXPECT_EQ(rows.value(13).toString(), "2024/00002");
        }
        EXPECT_FALSE(rows.step());
        rows.reset();
        EXPECT_NEAR(figures(kRound[0]).keszletMennyiseg, 86, 1e-9);
        expectConsistent();
    }

    // Durable: another connection sees the document.
    close();
    open();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE Stat = 1").toInt(), 3);
}

// While the header is shown, another workstation's issue form posts a document
// under the same proposed number on the same date. The ration's first line then
// takes the next number: it joins nobody's document and is not rolled back.
TEST_F(AutoKivetelTest, RacingAFormDocumentTakesTheNextNumber)
{
    ration.reset();
    close();  // no connection may cross the fork
    gabrolix::testing::OtherWorkstation form([this](gabrolix::testing::OtherWorkstation& me) {
        me.receive();  // the ration's header is up
        db::Database other(tmp.path());
        other.setDefaultStoreRoom(1);
        Context c = ctx;
        c.loginUser = "form";
        StockLedger ledger(other, c);
        const bool posted = ledger.PostRaktarTetel(Issue(ledger.ProposeBizSzam(), kNap, kRound[0], 1)).posted;
        me.send('d');
        return posted ? 0 : 1;
    });
    ASSERT_TRUE(form.started());
    open();
    auto doc = document();
    onHeader = [&](TfrmRaktarAutoKivetel&) {
        form.send('h');
        EXPECT_EQ(form.receive(), 'd');
        return true;
    };
    ASSERT_TRUE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 10));
    ASSERT_TRUE(doc->AddLine(kRound[1].fok, kRound[1].nyilv, 5));
    EXPECT_EQ(form.wait(), 0);
    EXPECT_EQ(headerBizSzam, "00000002");
    EXPECT_EQ(doc->edtBizSorsz(), "00000003");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, stock::MessageId::Renumbered);
    EXPECT_NE(sqlite3_txn_state(db->handle(), "main"), SQLITE_TXN_WRITE);  // the store room's file alone
    doc->Commit();
    doc.reset();

    db::Statement st(*db, "SELECT BizSzam, COUNT(*), MIN(Stat), MAX(Stat), COUNT(DISTINCT Sorszam) FROM \"Raktar.DB\" "
                          "WHERE Datum = :d GROUP BY BizSzam ORDER BY BizSzam");
    st.bind(":d", kNap);
    ASSERT_TRUE(st.step());  // the form's document: its own row only
    EXPECT_EQ(st.value(0).toString(), "00000002");
    EXPECT_EQ(st.int64(1), 1);
    EXPECT_EQ(st.int64(3), 0);
    ASSERT_TRUE(st.step());  // the ration's: both lines, one identifier
    EXPECT_EQ(st.value(0).toString(), "00000003");
    EXPECT_EQ(st.int64(1), 2);
    EXPECT_EQ(st.int64(2), 1);
    EXPECT_EQ(st.int64(4), 1);
    EXPECT_FALSE(st.step());
    st.reset();
    expectConsistent();
}

// The second line would take the stock below zero: nothing of the document stays,
// and the identifier goes back.
TEST_F(AutoKivetelTest, RefusedLineRollsEverythingBack)
{
    const QByteArray before = snapshot();
    auto doc = document();
    EXPECT_TRUE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 10));
    EXPECT_FALSE(doc->AddLine(kRound[1].fok, kRound[1].nyilv, 1000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, stock::MessageId::NegativeNew);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("A készletek negatívba fordulnának, így\ra rekord nem lett rögzítve!"));
    EXPECT_TRUE(doc->btnRogzitEnabled());
    EXPECT_EQ(counter(2024), "00003");
    doc->RollbackBizonylat();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(counter(2024), "00002");
    doc->RollbackBizonylat();  // twice changes nothing
    EXPECT_EQ(snapshot(), before);
}

// Rolled back after Commit: the ledger deletes the rows, with the deletion's stock
// notes, and the identifier goes back.
TEST_F(AutoKivetelTest, RollbackAfterCommitDeletesThroughTheLedger)
{
    db->exec("UPDATE \"Anyag.DB\" SET KeszletMin = 150 WHERE FokonyviSzam = '201' AND NyilvSzam = '0000'");
    ctx.displayTetelWarning = true;
    const QByteArray before = snapshot();
    auto doc = document();
    ASSERT_TRUE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 10));
    ASSERT_TRUE(doc->AddLine(kRound[1].fok, kRound[1].nyilv, 5));
    doc->Commit();
    ASSERT_EQ(shown.size(), 1u);  // K0 at 90, below its minimum
    doc->RollbackBizonylat();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE Stat = 1").toInt(), 0);
    EXPECT_EQ(counter(2024), "00002");
    EXPECT_NEAR(figures(kRound[0]).keszletMennyiseg, 100, 1e-9);
    EXPECT_NEAR(figures(kRound[1]).keszletErtek, 180, 1e-9);
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(shown.size(), 2u);  // K0 back at 100, still below
    EXPECT_EQ(shown[1].id, stock::MessageId::BelowMinimum);
    expectConsistent();
}

// A database error in the middle of the lines: the lines before it go as well,
// by RollbackBizonylat or when the document is dropped uncommitted.
TEST_F(AutoKivetelTest, DatabaseErrorRollsEverythingBack)
{
    db->exec("CREATE TRIGGER r1.boom BEFORE INSERT ON Raktar WHEN NEW.NyilvSzam = '0001' AND NEW.BK = 'KI' "
             "BEGIN SELECT RAISE(ABORT, 'boom'); END");
    const QByteArray before = snapshot();
    for (bool viaRollback : {true, false}) {
        SCOPED_TRACE(viaRollback);
        auto doc = document();
        EXPECT_TRUE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 10));
        EXPECT_THROW(doc->AddLine(kRound[1].fok, kRound[1].nyilv, 1), db::DbError);
        EXPECT_FALSE(doc->PostOk());
        if (viaRollback)
            doc->RollbackBizonylat();
        doc.reset();
        EXPECT_EQ(snapshot(), before);
    }
}

// Another workstation numbered a document while the header was open: the counter
// is not taken back, or that identifier would be handed out twice.
TEST_F(AutoKivetelTest, IdentifierGoesBackOnlyWhenNobodyTookTheNext)
{
    QString other;
    onHeader = [&](TfrmRaktarAutoKivetel&) {
        db::Database second(tmp.path());
        second.setDefaultStoreRoom(1);
        other = StockLedger(second, ctx).ReserveSorszam(kNap);
        return true;
    };
    auto doc = document();
    EXPECT_TRUE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 10));
    EXPECT_EQ(doc->lblSorszam(), "2024/00002");
    EXPECT_EQ(other, "2024/00003");
    EXPECT_FALSE(doc->AddLine(kRound[1].fok, kRound[1].nyilv, 1000));
    doc->RollbackBizonylat();
    EXPECT_EQ(counter(2024), "00004");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE Stat = 1").toInt(), 0);
}

// A number typed in the header names an issue document already in the ledger: the
// lines join it under its identifier (one document, one identifier), the reserved one
// goes back at the commit, and an undo before the commit leaves the document as it was.
TEST_F(AutoKivetelTest, LinesAddedToADocumentTakeItsIdentifier)
{
    ration.reset();
    const qint64 existing = post(Issue("00000040", kNap, kRound[0], 1, "07"));
    ASSERT_EQ(counter(2024), "00003");
    const QString own = db->scalar("SELECT Sorszam FROM \"Raktar.DB\" WHERE RaktAzon = :id", {{":id", existing}}).toString();
    EXPECT_EQ(own, "2024/00002");
    onHeader = [](TfrmRaktarAutoKivetel& d) {
        d.SetBizSorsz("00000040");
        return true;
    };
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "undone");
        auto doc = document();
        ASSERT_TRUE(doc->AddLine(kRound[1].fok, kRound[1].nyilv, 1));
        EXPECT_EQ(headerSorszam, "2024/00003");  // reserved while the header was up
        ASSERT_TRUE(doc->AddLine(kRound[2].fok, kRound[2].nyilv, 0.01));
        EXPECT_EQ(doc->lblSorszam(), own);
        if (commit)
            doc->Commit();
        else
            doc->RollbackBizonylat();
        EXPECT_EQ(counter(2024), "00003");  // the reservation given back
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE BizSzam = '00000040'").toInt(), commit ? 3 : 1);
        EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT Sorszam) FROM \"Raktar.DB\" WHERE BizSzam = '00000040'").toInt(), 1);
    }
    expectConsistent();
}

TEST_F(AutoKivetelTest, HeaderClosedWithoutPosting)
{
    onHeader = [](TfrmRaktarAutoKivetel&) { return false; };
    const QByteArray before = snapshot();
    auto doc = document();
    EXPECT_FALSE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 10));
    EXPECT_TRUE(doc->PostedAzon().empty());
    EXPECT_EQ(counter(2024), "00003");
    doc->RollbackBizonylat();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AutoKivetelTest, NoLineNoIdentifier)
{
    auto doc = document();
    EXPECT_TRUE(doc->PostOk());
    doc->Commit();
    EXPECT_EQ(headers, 0);
    EXPECT_EQ(counter(2024), "00002");
}

TEST_F(AutoKivetelTest, FirstDocumentOfAYear)
{
    post(Receipt("00000005", QDate(2025, 1, 2), kRound[0], 10, 2));
    db->exec("DELETE FROM \"Sorszam.DB\" WHERE Ev = '2025'");
    auto doc = document();
    doc->SetBizDatum(QDate(2025, 1, 3));
    EXPECT_TRUE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 1));
    EXPECT_EQ(doc->lblSorszam(), "2025/00001");
    EXPECT_EQ(counter(2025), "00002");
    EXPECT_EQ(doc->edtBizSorsz(), "00000006");
    doc->RollbackBizonylat();
    EXPECT_EQ(counter(2025), "00001");
}

// A material that cannot be located fails its line; nothing else is posted in its place.
TEST_F(AutoKivetelTest, UnknownMaterialFailsTheLine)
{
    auto doc = document();
    EXPECT_FALSE(doc->SetTetel("201", "0999", 1));
    EXPECT_EQ(doc->GetAfaKod(), "");
    EXPECT_FALSE(doc->AddLine("201", "0999", 1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "HIBA!");
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Hibás értékadás!\rNem adott meg anyagnevet!"));
    doc->RollbackBizonylat();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE Stat = 1").toInt(), 0);
}

TEST_F(AutoKivetelTest, GetAfaKodTakesTheRateInForceAtTheDate)
{
    db->exec("INSERT INTO \"Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('10', '05', '2020-01-01', 5), "
             "('11', '05', '2024-03-05', 18), ('12', '05', '2024-06-01', 27), ('13', '06', '2025-01-01', 27)");
    // Same group, day and rate, entered later: the higher code stands last in OrderDatum.
    db->exec("INSERT INTO \"Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('03', '06', '2025-01-01', 27)");
    db->exec("UPDATE \"Anyag.DB\" SET AfaCsoport = '05' WHERE NyilvSzam = '0000' AND FokonyviSzam = '201'");
    db->exec("UPDATE \"Anyag.DB\" SET AfaCsoport = '06' WHERE NyilvSzam = '0001' AND FokonyviSzam = '201'");
    const struct {
        const Mat& m;
        QDate d;
        const char* kod;
    } cases[] = {
        {kRound[0], kNap, "11"},                  // from that very day
        {kRound[0], kNap.addDays(-1), "10"},
        {kRound[0], QDate(2024, 7, 1), "12"},
        {kRound[0], QDate(2019, 12, 31), ""},     // nothing yet
        {kRound[1], kNap, ""},                    // the group starts later
        {kRound[1], QDate(2025, 6, 1), "13"},     // a tie of day and rate goes to the code
        {kRound[2], kNap, "01"},
    };
    auto doc = document();
    for (const auto& c : cases) {
        doc->SetBizDatum(c.d);
        ASSERT_TRUE(doc->SetTetel(c.m.fok, c.m.nyilv, 1));
        EXPECT_EQ(doc->GetAfaKod(), c.kod) << c.m.name << " " << c.d.toString().toStdString();
    }
}

// No VAT row in force: the line carries no code and no VAT, whatever row the table holds.
TEST_F(AutoKivetelTest, EmptyVatCodeGivesRateZero)
{
    db->exec("UPDATE \"Anyag.DB\" SET AfaCsoport = '09' WHERE NyilvSzam = '0003' AND FokonyviSzam = '201'");
    auto doc = document();
    ASSERT_TRUE(doc->AddLine(kRound[3].fok, kRound[3].nyilv, 0.5));
    EXPECT_EQ(doc->AfaKod(), "");
    doc->Commit();
    const qint64 id = doc->PostedAzon().at(0);
    EXPECT_TRUE(db->scalar("SELECT AfaKod FROM \"Raktar.DB\" WHERE RaktAzon = :id", {{":id", id}}).isNull());
    EXPECT_DOUBLE_EQ(field(id, "TetelErtek"), 10);
    EXPECT_DOUBLE_EQ(field(id, "AfaErtek"), 0);
    EXPECT_DOUBLE_EQ(field(id, "Brutto"), 10);
}

TEST_F(AutoKivetelTest, ChecksOfTheLine)
{
    {
        SCOPED_TRACE("same material twice");
        auto doc = document();
        EXPECT_TRUE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 1));
        EXPECT_FALSE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 1));
        EXPECT_FALSE(doc->btnRogzitEnabled());  // a failed check does not enable it again
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QString::fromUtf8("Ezen a bizonylaton már létezik ilyen anyag:\rK0\r"
                                                   "Egy bizonylaton nem lehetnek azonos anyagok!"));
        doc->RollbackBizonylat();
    }
    shown.clear();
    {
        SCOPED_TRACE("closed month");
        closeMonth(QDate(2024, 3, 31));
        auto doc = document();
        EXPECT_EQ(doc->MinBizDatum(), QDate(2024, 4, 1));
        EXPECT_FALSE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 1));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].id, stock::MessageId::ClosedMonth);
        doc->RollbackBizonylat();
        db->exec("DELETE FROM \"Napizaras.DB\"");
    }
    shown.clear();
    {
        SCOPED_TRACE("number of another length");
        onHeader = [](TfrmRaktarAutoKivetel& d) {
            d.SetBizSorsz("12");
            return true;
        };
        auto doc = document();
        EXPECT_FALSE(doc->AddLine(kRound[0].fok, kRound[0].nyilv, 1));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].id, stock::MessageId::BadBizSzam);
        EXPECT_EQ(doc->edtBizSorsz(), doc->ProposedBizSzam());
        doc->RollbackBizonylat();
    }
    {
        SCOPED_TRACE("leaving the number");
        auto doc = document();
        doc->AddLine(kRound[0].fok, kRound[0].nyilv, 1);
        for (const auto& [typed, result] : std::vector<std::pair<QString, QString>>{
                 {"0", "00000002"}, {"123456789", "00000002"}, {"123", "00000123"}, {"x1", "00000002"}}) {
            doc->SetBizSorsz(typed);
            doc->edtBizSorszExit();
            EXPECT_EQ(doc->edtBizSorsz(), result) << typed.toStdString();
        }
        doc->RollbackBizonylat();
    }
}

// With typed issue values on, an automatic line is still valued at the average price.
TEST_F(AutoKivetelTest, KiadArDoesNotApplyToAutomaticLines)
{
    ctx.kiadAr = true;
    auto doc = document();
    ASSERT_TRUE(doc->AddLine(kRound[1].fok, kRound[1].nyilv, 10));
    doc->Commit();
    EXPECT_DOUBLE_EQ(field(doc->PostedAzon()[0], "TetelErtek"), 30);
    EXPECT_NEAR(figures(kRound[1]).keszletErtek, 150, 1e-9);
}

}  // namespace
}  // namespace rationtest
