#include "CartFixture.h"

#include "../TwoProcesses.h"

#include "alacarte/CartEtlap.h"
#include "base/HuFormat.h"
#include "db/DataSet.h"

namespace cartest {
namespace {

class CartKiszabatTest : public CartTest {
protected:
    int ledgerRows() { return count("Raktar.DB", "Mozgnem = '08'"); }
};

TEST_F(CartKiszabatTest, TotalsAreRoundedUpAtEveryDigitCountAndTheLinesFollow)
{
    // 0.333 per person for 10 persons: 3.33 of each material.
    for (const Mat& m : kRound)
        matLine("01", m, 0.333, 10);
    compute({"01"});
    EXPECT_EQ(calc.lines, 4);
    EXPECT_EQ(calc.totals, 4);
    const double expected[4] = {4, 3.4, 3.33, 3.33};
    const auto t = totals();
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(t.at(kRound[k].nyilv).first, expected[k]);
        EXPECT_DOUBLE_EQ(t.at(kRound[k].nyilv).second, 1000);  // the book stock
        ASSERT_EQ(lines(kRound[k]).size(), 1u);
        EXPECT_DOUBLE_EQ(lines(kRound[k])[0], expected[k]);
    }
    EXPECT_FALSE(calc.shortage);
}

TEST_F(CartKiszabatTest, ADishLineTakesItsRecipePerHundredPortionsTimesPortionsAndPersons)
{
    dishLine("02", "0001", 2, 15);           // 1200 of K0 per 100 portions
    dishLine("02", "0002", 1, 4);            // K1 30, K2 2.5 per 100 portions
    matLine("03", kRound[1], 0.5, 2);
    dishLine("01", "0001", 1, 1);            // a group not chosen
    compute({"02", "03"});
    const auto t = totals();
    EXPECT_DOUBLE_EQ(t.at("0000").first, 360);
    EXPECT_DOUBLE_EQ(t.at("0001").first, 2.2);   // 1.2 + 1
    EXPECT_DOUBLE_EQ(t.at("0002").first, 0.1);
    // Lines priced from the book stock (2 a unit).
    db::Statement st(*db, "SELECT Megnevezes, EtkKod, EtkTip, Letszam, Mennyiseg, Mertekegyseg, NyilvAr, Anyagar, Norma_fo "
                          "FROM \"TmpCartKiszabat.db\" ORDER BY rowid");
    QStringList got;
    while (st.step())
        got << QStringList{st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                           st.value(3).toString(), QString::number(st.real(4)), st.value(5).toString(),
                           QString::number(st.real(6)), QString::number(st.real(7)), st.value(8).toString()}
                   .join('|');
    EXPECT_EQ(got, QStringList({"K1|03|Desszertek|2|1|kg|2|2|", QString::fromUtf8("Gulyás|02|Főételek|15|360|adag|2|720|"),
                                QString::fromUtf8("Palacsinta|02|Főételek|4|1.2|adag|2|2.4|"),
                                QString::fromUtf8("Palacsinta|02|Főételek|4|0.1|adag|2|0.2|")}));

    // The views: the menu lines, per dish, the totals by name, the lines with their materials.
    EXPECT_EQ(issue->Nezet1DataSet()->RecordCount(), 3);
    auto v2 = issue->Nezet2DataSet();
    EXPECT_EQ(v2->RecordCount(), 3);
    EXPECT_EQ(v2->FieldByName("Letsz").AsInteger(), 15);  // Gulyás first: dishes by ledger and code
    EXPECT_EQ(v2->FieldByName("Osszes").AsFloat(), 30);
    auto v3 = issue->Nezet3DataSet();
    EXPECT_EQ(v3->FieldByName("Megnevezes").AsString(), "K0");
    auto v4 = issue->Nezet4DataSet();
    ASSERT_EQ(v4->RecordCount(), 4);
    EXPECT_EQ(v4->FieldByName("EtkKod").AsString(), "02");
    EXPECT_EQ(v4->FieldByName("Megnevezes_1").AsString(), "K0");
    EXPECT_EQ(v4->FieldByName("Megnevezes_2").AsString(), "kg");
}

TEST_F(CartKiszabatTest, TheLineViewShowsEachLinesShareAsStored)
{
    // A material of whole units: its total is rounded, its lines are not.
    const struct {
        std::vector<double> lines;
        QStringList shown, values;
    } cases[] = {
        {{0.665, 1.335}, {"0,665", "1,335"}, {"1,33", "2,67"}},
        {{0.6, 0.6, 0.6}, {"0,666667", "0,666667", "0,666667"}, {"1,3333", "1,3333", "1,3333"}},  // 1.8 up to 2, spread
    };
    const QStringList groups = {"01", "02", "03"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.join(' ').toStdString());
        db->exec("DELETE FROM \"CartEtlap.DB\"");
        for (size_t i = 0; i < c.lines.size(); ++i)
            matLine(groups[int(i)], kRound[0], c.lines[i], 1);
        compute(groups);
        EXPECT_DOUBLE_EQ(totals().at(kRound[0].nyilv).first, 2);
        auto v4 = issue->Nezet4DataSet();
        QStringList shown, values;
        for (v4->First(); !v4->Eof(); v4->Next()) {
            shown << gabrolix::hu::FloatToStr(v4->FieldByName("Mennyiseg").AsFloat());
            values << gabrolix::hu::FloatToStr(v4->FieldByName("Anyagar").AsFloat());
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(CartKiszabatTest, AShortageStartsOneUnitBelowTheTotal)
{
    for (const auto& [menny, short_] : {std::pair{1000.0, false}, std::pair{1001.0, true}}) {
        SCOPED_TRACE(menny);
        db->exec("DELETE FROM \"CartEtlap.DB\"");
        matLine("01", kRound[0], menny, 1);
        compute({"01"});
        EXPECT_EQ(calc.shortage, short_);
        EXPECT_EQ(issue->CheckShortage(), short_);
    }
}

TEST_F(CartKiszabatTest, ANewTotalIsSplitEquallyOverTheChosenGroups)
{
    matLine("01", kRound[1], 1, 7);
    dishLine("02", "0001", 1, 3);
    compute({"01", "02"});
    gabrolix::ration::UjTetel total{kRound[3].fok, kRound[3].nyilv, "K3", "kg", 3};
    db->exec("INSERT INTO \"TmpCartKiszabat_2.db\" (FokSzam, NyilvSzam, Megnevezes, Mennyiseg, KeszletMennyiseg, "
             "Mertekegyseg) VALUES ('201', '0003', 'K3', 3, 1000, 'kg')");
    EXPECT_EQ(issue->SplitNewTotal(total, {{"01", "Levesek"}, {"02", QString::fromUtf8("Főételek")}}), 2);
    db::Statement st(*db, "SELECT EtkKod, EtkTip, Letszam, Mennyiseg, Anyagar FROM \"TmpCartKiszabat.db\" "
                          "WHERE NyilvSzam = '0003' ORDER BY rowid");
    QStringList got;
    while (st.step())
        got << QStringList{st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                           QString::number(st.real(3)), QString::number(st.real(4))}
                   .join('|');
    EXPECT_EQ(got, QStringList({"01|Levesek|7|1.5|3", QString::fromUtf8("02|Főételek|3|1.5|3")}));
    EXPECT_TRUE(issue->RedistributeKiszabat().notices.empty());
}

TEST_F(CartKiszabatTest, TheIssueMarksExactlyTheComputedLinesAndCannotRunTwice)
{
    const qint64 a = dishLine("01", "0001", 1, 10);   // K0 120
    const qint64 b = matLine("02", kRound[1], 0.5, 4);  // K1 2
    const qint64 other = dishLine("03", "0001", 1, 1);  // a group not chosen
    const qint64 dropped = line(kNap, "01", "201", "0999", 1, 1);  // no such material: never computed
    const qint64 old = dishLine("01", "0002", 1, 1);
    db->exec("UPDATE \"CartEtlap.DB\" SET NettoAnyag = 0 WHERE EtlapAzon = :a", {{":a", old}});
    compute({"01", "02"});
    const stock::Figures before = figures(kRound[0]);

    const auto r = kiad({"01", "02"});
    ASSERT_TRUE(r.issued);
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.linesPosted, 2);
    EXPECT_EQ(r.mozgnem, "08");
    EXPECT_EQ(r.headcountsMarked, 2);
    EXPECT_EQ(r.linesArchived, 2);
    EXPECT_EQ(ledgerRows(), 2);
    EXPECT_EQ(count("Raktar.DB", "Mozgnem = '08' AND Stat = 1 AND PartAzon = '00001' AND BizSzam = '" + r.bizSzam + "'"), 2);
    EXPECT_DOUBLE_EQ(figures(kRound[0]).keszletMennyiseg, before.keszletMennyiseg - 120);
    EXPECT_EQ(netto(a), 0);
    EXPECT_EQ(netto(b), 0);
    EXPECT_EQ(netto(other), kNemKiadott);
    EXPECT_EQ(netto(dropped), kNemKiadott);
    // The archive: the detail lines field by field; the recipes used are stamped.
    db::Statement st(*db, "SELECT * FROM \"CartKiszabat.db\" ORDER BY rowid");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnName(4), "Megnevezes");
    EXPECT_EQ(st.value(4).toString(), "K1");
    EXPECT_EQ(st.value(6).toString(), "02");
    EXPECT_EQ(db->scalar("SELECT UseDat FROM \"ReceptFej.DB\" WHERE EtelKod = '0001'").toDate(), QDate(2024, 6, 10));
    EXPECT_TRUE(db->scalar("SELECT UseDat FROM \"ReceptFej.DB\" WHERE EtelKod = '0002'").isNull());
    EXPECT_EQ(count("TmpCartKiszabat_2.db") + count("TmpCartKiszabat.db") + count("TmpCartEtlap.db"), 0);

    // Nothing is pending any more: a second issue is refused and posts nothing.
    const auto again = kiad({"01", "02"});
    EXPECT_FALSE(again.issued);
    EXPECT_TRUE(again.refused);
    EXPECT_EQ(ledgerRows(), 2);
    EXPECT_EQ(count("CartKiszabat.db"), 2);
}

// The issue-document deletion takes only hand-entered documents, the day's ration deletion
// only menu ration issues: an issued à la carte day's number is told where its items are
// corrected, and nothing goes.
TEST_F(CartKiszabatTest, TheIssueDocumentDeletionSendsAnIssuedDayToTheItemModify)
{
    matLine("01", kRound[1], 0.5, 4);
    compute({"01"});
    const auto r = kiad({"01"});
    ASSERT_TRUE(r.issued);
    const std::optional<Message> missing = ledger->KiadasiBizonylatMissing(r.bizSzam, kNap);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->id, MessageId::DocumentIsCartKiszabat);
    EXPECT_TRUE(missing->text.contains("Kiadási bizonylat tétel módosítás menüpont")) << missing->text.toStdString();
    EXPECT_FALSE(missing->text.contains("Napi kiszabat törlés"));

    const QByteArray before = snapshot();
    const DocumentDeleteResult d = ledger->DeleteKiadasiBizonylat(r.bizSzam, kNap);
    EXPECT_FALSE(d.deleted);
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].id, MessageId::DocumentIsCartKiszabat);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(ledgerRows(), 1);
}

// An à la carte day before the work year: its document refuses the first line with the
// work year's message, and nothing is posted or marked.
TEST_F(CartKiszabatTest, ADayBeforeTheWorkYearIsNotIssued)
{
    const QDate early(2023, 12, 20);
    const qint64 a = matLine("01", kRound[0], 1, 2, early);
    compute({"01"}, early);
    const int rows = count("Raktar.DB");
    const stock::Figures before = figures(kRound[0]);
    const auto r = kiad({"01"}, early);
    EXPECT_FALSE(r.issued);
    EXPECT_EQ(count("Raktar.DB"), rows);
    EXPECT_DOUBLE_EQ(figures(kRound[0]).keszletMennyiseg, before.keszletMennyiseg);
    EXPECT_EQ(netto(a), kNemKiadott);
    EXPECT_TRUE(shown.contains(BeforeWorkYearMessage(QDate(2024, 1, 1)).text)) << shown.join("|").toStdString();
}

TEST_F(CartKiszabatTest, AllTotalsZeroPostsNothingButMarksAndArchives)
{
    const qint64 a = matLine("01", kRound[2], 1, 2);
    compute({"01"});
    db->exec("UPDATE \"TmpCartKiszabat_2.db\" SET Mennyiseg = 0");
    const auto r = kiad({"01"});
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.linesPosted, 0);
    EXPECT_TRUE(r.bizSzam.isEmpty());
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_EQ(netto(a), 0);
    EXPECT_EQ(count("CartKiszabat.db"), 1);
}

// After the computation, the day's open menu of the chosen groups must still be what was computed.
TEST_F(CartKiszabatTest, AMenuChangedAfterTheComputationRefusesTheIssue)
{
    const struct {
        const char* name;
        std::function<void(qint64 a, qint64 b)> change;
    } cases[] = {
        {"a line added to a chosen group", [this](qint64, qint64) { dishLine("01", "0002", 1, 1); }},
        {"a line's persons changed",
         [this](qint64 a, qint64) {
             EXPECT_EQ(SaveCartEtlapSor(*db, 1, a, {kNap, "01", "1000", "0001", 1, 11}), CartEtlapRefusal::None);
         }},
        {"a line deleted",
         [this](qint64, qint64 b) { EXPECT_EQ(DeleteCartEtlapSor(*db, 1, b), CartEtlapRefusal::None); }},
        {"a line issued meanwhile",
         [this](qint64 a, qint64) {
             db->exec("UPDATE \"CartEtlap.DB\" SET NettoAnyag = 0 WHERE EtlapAzon = :a", {{":a", a}});
         }},
        {"another day computed in the work tables",
         [this](qint64, qint64) {
             dishLine("01", "0001", 1, 1, kNap.addDays(1));
             compute({"01"}, kNap.addDays(1));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("DELETE FROM \"CartEtlap.DB\"");
        const qint64 a = dishLine("01", "0001", 1, 10);
        const qint64 b = matLine("02", kRound[1], 0.5, 4);
        compute({"01", "02"});
        c.change(a, b);
        const auto r = kiad({"01", "02"});
        EXPECT_FALSE(r.issued);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(ledgerRows(), 0);
        EXPECT_EQ(count("CartEtlap.DB", "NettoAnyag = 0 AND EtlapAzon <> " + QString::number(a)), 0);
        EXPECT_GT(count("TmpCartKiszabat_2.db"), 0);  // still pending
    }
    // A line of a group not chosen, or one the computation could not take, changes nothing.
    db->exec("DELETE FROM \"CartEtlap.DB\"");
    const qint64 a = dishLine("01", "0001", 1, 10);
    compute({"01"});
    dishLine("03", "0001", 1, 1);
    line(kNap, "01", "1000", "0777", 1, 1);
    EXPECT_TRUE(kiad({"01"}).issued);
    EXPECT_EQ(netto(a), 0);
}

// Another workstation answered Nem to the resume question: the started issue is gone
// (its totals emptied), also when it then opened the same day and groups again.
TEST_F(CartKiszabatTest, AStartedIssueDroppedElsewhereIsNotIssuedEmpty)
{
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "the same day and groups opened again" : "dropped only");
        db->exec("DELETE FROM \"CartEtlap.DB\"");
        const qint64 a = dishLine("01", "0001", 1, 10);
        compute({"01"});
        db::Database other(tmp.path());
        other.setDefaultStoreRoom(1);
        other.exec("DELETE FROM \"TmpCartKiszabat_2.db\"");
        if (reopened) {
            CartKiszabat second(other, {kNap, {"01"}, 1, 2024});
            second.BuildTmpCartEtlap();
        }
        const auto r = kiad({"01"});
        EXPECT_FALSE(r.issued);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(netto(a), kNemKiadott);
        EXPECT_EQ(count("CartKiszabat.db"), 0);
    }
}

TEST_F(CartKiszabatTest, AFailedLineRollsEverythingBack)
{
    const qint64 a = matLine("01", kRound[0], 5, 1);
    const qint64 b = matLine("01", kRound[1], 600, 1);
    compute({"01"});
    // Stock taken elsewhere after the computation: K1's line is refused by the walk.
    post(Issue("00000050", kNap, kRound[1], 500));
    const QByteArray ledger = snapshot();
    const auto r = kiad({"01"});
    EXPECT_FALSE(r.issued);
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(snapshot(), ledger);  // ledger, stock figures and the counter as they were
    EXPECT_EQ(netto(a), kNemKiadott);
    EXPECT_EQ(netto(b), kNemKiadott);
    EXPECT_EQ(count("CartKiszabat.db"), 0);
    EXPECT_EQ(count("TmpCartKiszabat_2.db"), 2);  // still pending
    EXPECT_FALSE(shown.isEmpty());                // the document's own message
}

TEST_F(CartKiszabatTest, APendingIssueIsReadBackFromTheStoreRoom)
{
    dishLine("01", "0001", 1, 10);
    matLine("02", kRound[1], 0.5, 4);
    dishLine("03", "0002", 1, 2);
    compute({"03", "02", "01"});
    // Another workstation, with its own INI: the date and groups come from the work tables.
    db::Database other(tmp.path());
    other.setDefaultStoreRoom(1);
    const CartPending p = ReadCartPending(other, 1);
    EXPECT_EQ(p.datum, kNap);
    EXPECT_EQ(p.csoportok, QStringList({"03", "02", "01"}));  // Desszertek, Főételek, Levesek
    EXPECT_FALSE(CartEtlapValtozott(other, 1, p.datum, p.csoportok));
    // The stock of the resumed totals is read again.
    post(Receipt("00000002", kNap, kRound[1], 7, 2));
    CartKiszabat resumed(other, {p.datum, p.csoportok, 1, 2024});
    resumed.LoadLeltar();
    EXPECT_EQ(resumed.RefreshKeszlet(), 3);
    EXPECT_DOUBLE_EQ(totals().at("0001").second, 1007);
    EXPECT_TRUE(resumed.HasStarted());

    db->exec("DELETE FROM \"TmpCartKiszabat_2.db\"");
    db->exec("DELETE FROM \"TmpCartKiszabat.db\"");
    db->exec("DELETE FROM \"TmpCartEtlap.db\"");
    EXPECT_FALSE(ReadCartPending(*db, 1).datum.isValid());
}

// Two workstations on one started issue: the one that commits first issues it, the
// other's document rolls back whole.
TEST_F(CartKiszabatTest, TwoWorkstationsIssueOneStartedIssueOnce)
{
    const qint64 a = dishLine("01", "0001", 1, 10);
    matLine("01", kRound[1], 0.5, 4);
    compute({"01"});
    issue.reset();
    close();  // no connection may cross the fork
    gabrolix::testing::OtherWorkstation second([this](gabrolix::testing::OtherWorkstation& me) {
        me.receive();  // the first one's header is up
        db::Database db2(tmp.path());
        db2.setDefaultStoreRoom(1);
        gabrolix::ration::TfrmRaktarAutoKivetel doc(db2, ctx);
        CartKiadasInput in{1, kNap, {"01"}, QDate(2024, 6, 10)};
        const bool issued = KiadCartKiszabat(db2, doc, in).issued;
        me.send('d');
        return issued ? 0 : 1;
    });
    ASSERT_TRUE(second.started());
    open();
    gabrolix::ration::TfrmRaktarAutoKivetel doc(*db, ctx);
    doc.headerDialog = [&](gabrolix::ration::TfrmRaktarAutoKivetel&) {
        second.send('h');
        EXPECT_EQ(second.receive(), 'd');
        return true;
    };
    CartKiadasInput in{1, kNap, {"01"}, QDate(2024, 6, 10)};
    const auto r = KiadCartKiszabat(*db, doc, in);
    EXPECT_EQ(second.wait(), 0);
    EXPECT_FALSE(r.issued);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(ledgerRows(), 2);
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT BizSzam) FROM \"Raktar.DB\" WHERE Mozgnem = '08'").toInt(), 1);
    EXPECT_EQ(count("CartKiszabat.db"), 2);
    EXPECT_EQ(netto(a), 0);
    expectConsistent();
}

}  // namespace
}  // namespace cartest
