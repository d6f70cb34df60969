// The movement summary: its groups, the opening rows, the sums by direction,
// an indexed plan; and the saved periods of Tablo.DB.
#include "StockFixture.h"

#include "db/DataSet.h"
#include "stock/MozgOssz.h"

#include "../TwoProcesses.h"

using namespace stocktest;

namespace {

// The fixture adds raw row inserts, an opened summary query and a flattening of its rows into
// comparable strings.
class MozgOsszTest : public StockTest {
protected:
    // A ledger row as another program may have left it: no walk, only the item columns.
    void add(const char* biz, QDate d, const char* bk, const char* mozgnem, const char* partner, const Mat& m,
             double netto, double afa)
    {
        // Every row has quantity 1 and zero stock columns, so only the netto and VAT columns
        // matter to the summary. Brutto is stored as netto + afa.
        db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelMenny, "
                 "TetelErtek, AfaErtek, Brutto, KeszletMenny, KeszletErtek) "
                 "VALUES (:b, :d, :bk, :m, :f, :n, :p, 1, :v, :a, :br, 0, 0)",
                 {{":b", biz}, {":d", d}, {":bk", bk}, {":m", mozgnem}, {":p", partner}, {":f", m.fok},
                  {":n", m.nyilv}, {":v", netto}, {":a", afa}, {":br", netto + afa}});
    }
    // The period bounds are bound to both parameters and the query is opened. The caller owns the
    // returned query.
    std::unique_ptr<db::Query> summary(QDate from, QDate to, bool nyito = false)
    {
        auto q = std::make_unique<db::Query>(*db, MozgOsszSql(0, nyito));
        q->SetParam(":datumtol", from);
        q->SetParam(":datumig", to);
        q->Open();
        return q;
    }
    static QStringList rowsOf(db::Query& q)
    {
        QStringList out;
        // The first arg call fills %1 to %5 with the date as MM-dd, BizSzam, Mozgnem, PartAzon and
        // BK, and the second puts Netto into %6.
        for (q.First(); !q.Eof(); q.Next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(q.FieldByName("Datum").AsDate().toString("MM-dd"), q.FieldByName("BizSzam").AsString(),
                            q.FieldByName("Mozgnem").AsString(), q.FieldByName("PartAzon").AsString(),
                            q.FieldByName("BK").AsString())
                       .arg(q.FieldByName("Netto").AsFloat());
        return out;
    }
};

}  // namespace

TEST_F(MozgOsszTest, OneRowPerDocumentPartnerAndMovementType)
{
    add("00000000", D(1, 1), "BE", "00", "00001", kLiszt, 500, 0);  // the year opening
    add("00000000", D(1, 1), "BE", "00", "00001", kCukor, 100, 0);
    // Shown unticked, this row proves the openings are left out by movement type '00', not by the
    // document number.
    add("00000000", D(1, 2), "BE", "01", "00002", kLiszt, 7, 1);  // a receipt typed as number 0
    add("00000003", D(1, 5), "BE", "01", "00002", kLiszt, 100, 27);
    add("00000003", D(1, 5), "BE", "01", "00002", kCukor, 50, 13.5);
    add("00000003", D(1, 5), "BE", "01", "00003", kRound[0], 10, 2.7);  // a second partner
    add("00000002", D(1, 5), "KI", "03", "00001", kLiszt, 20, 5.4);
    add("00000002", D(1, 5), "KI", "06", "00001", kCukor, 5, 1.35);  // a second movement type
    add("00000004", D(1, 4), "KI", "07", "00001", kLiszt, 1, 0.27);
    add("00000005", D(2, 1), "KI", "03", "00001", kLiszt, 9, 0);  // after the period

    auto q = summary(D(1, 1), D(1, 31));
    // Rows come in date, document, movement type and partner order. Liszt 100 and Cukor 50 on
    // document 3 with partner 2 and type 01 merge into a single row of 150.
    EXPECT_EQ(rowsOf(*q), (QStringList{"01-02 00000000 01 00002 BE 7", "01-04 00000004 07 00001 KI 1",
                                       "01-05 00000002 03 00001 KI 20", "01-05 00000002 06 00001 KI 5",
                                       "01-05 00000003 01 00002 BE 150", "01-05 00000003 01 00003 BE 10"}));
    // Receipts give 7 + 150 + 10 = 167 net and 1 + 27 + 13.5 + 2.7 = 44.2 VAT. Issues give 1 + 20
    // + 5 = 26 net and 0.27 + 5.4 + 1.35 = 7.02 VAT.
    MozgOsszSums s = SumMozgOssz(*q);
    EXPECT_DOUBLE_EQ(s.nettoBe, 167);
    EXPECT_DOUBLE_EQ(s.afaBe, 44.2);
    EXPECT_DOUBLE_EQ(s.bruttoBe, 211.2);
    EXPECT_DOUBLE_EQ(s.nettoKi, 26);
    EXPECT_DOUBLE_EQ(s.afaKi, 7.02);
    // The balance is receipts less issues: 167 - 26 = 141 net, and 211.2 - 33.02 gross.
    EXPECT_DOUBLE_EQ(s.nettoEgy(), 141);
    EXPECT_DOUBLE_EQ(s.bruttoEgy(), 211.2 - 33.02);

    // Ticked: the opening rows count, as one document.
    q = summary(D(1, 1), D(1, 31), true);
    // The two opening rows, 500 + 100, merge into one row dated first, and the receipt total rises
    // to 167 + 600 = 767.
    EXPECT_EQ(rowsOf(*q).first(), "01-01 00000000 00 00001 BE 600");
    EXPECT_DOUBLE_EQ(SumMozgOssz(*q).nettoBe, 767);

    // Both ends of the period count.
    EXPECT_EQ(summary(D(1, 4), D(1, 4))->RecordCount(), 1);
    // A period with no rows gives an empty query, and its sums are zero.
    EXPECT_EQ(summary(D(2, 2), D(3, 1))->RecordCount(), 0);
    EXPECT_DOUBLE_EQ(SumMozgOssz(*summary(D(2, 2), D(3, 1))).nettoKi, 0);
}

TEST_F(MozgOsszTest, TheSummaryReadsAnIndexRangeOnly)
{
    // Both the plain and the ticked summary must start from an index range bounded by the period.
    for (bool nyito : {false, true}) {
        const QStringList plan = MozgOsszPlan(*db, 0, nyito);
        SCOPED_TRACE(plan.join(" | ").toStdString());
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_TRUE(plan[0].startsWith("SEARCH")) << "the period bounds an index range";
        EXPECT_TRUE(plan[0].contains("COVERING INDEX")) << "no ledger row is read";
        EXPECT_TRUE(plan[0].contains("Datum>?"));
    }
}

TEST_F(MozgOsszTest, SavedPeriods)
{
    const QDate today(2024, 5, 20);
    // With no saved period, the proposal runs from January 1 of the work year to today, with no
    // lower limit.
    TabloProposal p = ProposeTablo(*db, 0, 2024, today);
    EXPECT_EQ(p.from, D(1, 1));
    EXPECT_EQ(p.to, today);
    EXPECT_FALSE(p.lowerLimit);

    TabloSave s = SaveTablo(*db, 0, D(1, 1), D(3, 31));
    ASSERT_TRUE(s.saved);
    EXPECT_EQ(s.tabloszam, "001");

    // The next proposal starts the day after the last saved end, 3/31, and that day is also the
    // lowest start allowed.
    p = ProposeTablo(*db, 0, 2024, today);
    EXPECT_EQ(p.from, D(4, 1));
    EXPECT_EQ(p.lowerLimit, D(4, 1));
    EXPECT_EQ(p.to, today);
    // When today falls before the proposed start, the end is raised to the start.
    p = ProposeTablo(*db, 0, 2024, D(3, 15));
    EXPECT_EQ(p.to, D(4, 1)) << "today lies before the proposed start";
    p = ProposeTablo(*db, 0, 2024, D(4, 1));
    EXPECT_EQ(p.to, D(4, 1));

    const struct {
        const char* what;
        QDate from, to;
        MessageId refusal;
    } refused[] = {
        {"ends before it starts", D(5, 2), D(5, 1), MessageId::TabloBackwards},
        {"starts inside the last period", D(3, 31), D(4, 30), MessageId::TabloOverlap},
        {"starts before the last period", D(2, 1), D(2, 10), MessageId::TabloOverlap},
    };
    // A period must not end before it starts, and must start after the last saved end.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        s = SaveTablo(*db, 0, c.from, c.to);
        EXPECT_FALSE(s.saved);
        ASSERT_TRUE(s.refusal);
        EXPECT_EQ(s.refusal->id, c.refusal);
    }
    EXPECT_TRUE(SaveTablo(*db, 0, D(4, 1), D(4, 1)).saved) << "a one-day period";

    // Nine more periods, May 2 to June 1 and onward, each start after the previous end, bringing
    // the list to 11 numbered periods.
    for (int m = 5; m <= 13; ++m)
        SaveTablo(*db, 0, QDate(2024, 1, 1).addMonths(m - 1).addDays(1), QDate(2024, 1, 1).addMonths(m));
    const std::vector<Tablo> list = TabloList(*db, 0);
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[9].tabloszam, "010");
    EXPECT_EQ(list[10].tabloszam, "011");
    EXPECT_EQ(list[1].nyitoDatum, D(4, 1));
    EXPECT_EQ(list[1].zaroDatum, D(4, 1));

    // Once the last number is 999, the next save is refused as full.
    db->exec("UPDATE \"Tablo.DB\" SET Tabloszam = '999' WHERE Tabloszam = '011'");
    s = SaveTablo(*db, 0, D(6, 1, 2025), D(6, 30, 2025));
    ASSERT_TRUE(s.refusal);
    EXPECT_EQ(s.refusal->id, MessageId::TabloFull);
}

// Two workstations saving periods at once: each proposes from the last saved one
// and saves a day; a save that another workstation's period has overtaken is
// refused, so the numbers run without a gap or a twin and no two periods overlap.
TEST_F(MozgOsszTest, TwoWorkstationsSavingPeriodsNeverOverlap)
{
    close();  // a connection must not cross a fork
    // Each attempt proposes from the last saved period and saves a one-day period on the proposed
    // start. Only overlap refusals are tolerated, and up to four attempts per needed save are
    // allowed before giving up with 2.
    const auto saveDays = [this](int count) {
        db::Database other(tmp.path());
        other.setDefaultStoreRoom(1);
        int saved = 0;
        for (int i = 0; i < count * 4 && saved < count; ++i) {
            const TabloProposal p = ProposeTablo(other, 0, 2024, D(1, 1));
            const TabloSave s = SaveTablo(other, 0, p.from, p.from);
            if (s.saved)
                ++saved;
            else if (!s.refusal || s.refusal->id != MessageId::TabloOverlap)
                return 1;
        }
        return saved == count ? 0 : 2;
    };
    gabrolix::testing::OtherWorkstation station([&](gabrolix::testing::OtherWorkstation& self) {
        // The child blocks until the parent's byte arrives, so both loops begin together.
        self.receive();  // both start together
        return saveDays(25);
    });
    ASSERT_TRUE(station.started());
    station.send('g');
    EXPECT_EQ(saveDays(25), 0);
    EXPECT_EQ(station.wait(), 0);

    open();
    const std::vector<Tablo> list = TabloList(*db, 0);
    // Fifty saves in total show that no refused race lost a save: numbers 001 to 050 on
    // consecutive days from January 1.
    ASSERT_EQ(list.size(), 50u);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].tabloszam, QString::number(i + 1).rightJustified(3, u'0'));
        EXPECT_EQ(list[i].nyitoDatum, D(1, 1).addDays(qint64(i))) << "one day each, one after the other";
        EXPECT_EQ(list[i].zaroDatum, list[i].nyitoDatum);
    }
}
