// Item corrections: the correction browser's list (search pattern, direction,
// closing, both orders, the marks of ration rows, an indexed plan) and the
// deletion of a whole issue document in one transaction.
#include "StockFixture.h"

#include "db/DataSet.h"
#include "db/PagedQuery.h"
#include "stock/RaktarMod.h"

using namespace stocktest;

namespace {

// Each test gets the stock fixture's ledger and database, and one helper that reads the correction
// browser's list three ways and checks that they agree before returning it.
class CorrectionTest : public StockTest {
protected:
    // The document numbers the browser lists, in its order.
    QStringList listed(const RaktarModFilter& f)
    {
        // The full-row query for the chosen order. The same RaktarModParams(f) feeds all three
        // statements below, so any difference between them comes from their SQL and not from their
        // bindings.
        db::Query q(*db, RaktarModSql(0, f.order));
        for (const auto& [name, value] : RaktarModParams(f))
            q.SetParam(name, value);
        q.Open();
        QStringList out;
        // Each row becomes "BizSzam NyilvSzam", for example "00012345 0001", the form the case
        // tables expect.
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("BizSzam").AsString() + u' ' + q.FieldByName("NyilvSzam").AsString();
        // The id statement gives the same rows in the same order.
        db::Statement ids(*db, RaktarModIdSql(0, f.order));
        ids.bindAll(RaktarModParams(f));
        int i = 0;
        // The full query is rewound and walked in step with the id statement, comparing ids
        // position by position. The walk ends when the id statement runs out of rows, so a
        // difference in row count is caught by the check on i just below.
        for (q.First(); ids.step(); q.Next(), ++i)
            EXPECT_EQ(ids.int64(0), q.FieldByName("RaktAzon").AsInteger()) << "row " << i;
        EXPECT_EQ(i, out.size());
        // The screen's lazy list shows the same.
        db::PagedQuery paged(*db, RaktarModIdSql(0, f.order), RaktarModPageSql(0), "RaktAzon");
        for (const auto& [name, value] : RaktarModParams(f))
            paged.SetParam(name, value);
        paged.Open();
        QStringList lazy;
        for (paged.First(); !paged.Eof(); paged.Next())
            lazy << paged.FieldByName("BizSzam").AsString() + u' ' + paged.FieldByName("NyilvSzam").AsString();
        // The lists are compared whole, so the order counts too.
        EXPECT_EQ(lazy, out);
        return out;
    }
};

}  // namespace

// Material names follow the expected strings: Liszt is NyilvSzam 0001 and Cukor is 0002. The issue
// 00000013 uses movement type "07".
TEST_F(CorrectionTest, ListBySearchDirectionClosingAndOrder)
{
    post(Receipt("00012345", D(1, 10), kLiszt, 10, 100));
    post(Receipt("00012345", D(1, 10), kCukor, 10, 50));
    post(Receipt("00000012", D(2, 3), kLiszt, 5, 100));
    post(Receipt("00000100", D(1, 20), kCukor, 5, 50));
    post(Issue("00000012", D(2, 3), kCukor, 1));
    post(Issue("00000013", D(2, 4), kCukor, 1, "07"));

    // An empty optional means that no closing date limits the list.
    const std::optional<QDate> none;
    using O = RaktarModOrder;
    // Each case holds a direction ("BE" or "KI"), a search text, an optional closing day and an
    // order. Take "12 anywhere": 00012345 and 00000012 contain "12", but 00000100 does not. By
    // date, the two rows of 1/10 come first, then 2/3. With closing day 1/20, the 1/20 row drops
    // out as well, so the closing day itself counts as closed. "1_" matches both 00000012 and
    // 00000013.
    const struct {
        const char* what;
        RaktarModFilter filter;
        QStringList expected;
    } cases[] = {
        {"12 anywhere in the number",
         {"BE", "12", none, O::DatumBizonylat},
         {"00012345 0001", "00012345 0002", "00000012 0001"}},
        {"empty text: the whole direction by date", {"BE", "", none, O::DatumBizonylat},
         {"00012345 0001", "00012345 0002", "00000100 0002", "00000012 0001"}},
        {"the other order: by number first", {"BE", "", none, O::BizonylatDatum},
         {"00000012 0001", "00000100 0002", "00012345 0001", "00012345 0002"}},
        {"the other order keeps the search", {"BE", "12", none, O::BizonylatDatum},
         {"00000012 0001", "00012345 0001", "00012345 0002"}},
        {"only after the closing", {"BE", "", D(1, 31), O::DatumBizonylat}, {"00000012 0001"}},
        {"the closing day itself is closed", {"BE", "", D(1, 20), O::DatumBizonylat}, {"00000012 0001"}},
        {"issues only", {"KI", "", none, O::DatumBizonylat}, {"00000012 0002", "00000013 0002"}},
        {"a typed % stays a wildcard", {"KI", "%", none, O::DatumBizonylat}, {"00000012 0002", "00000013 0002"}},
        {"a typed _ stays a wildcard", {"KI", "1_", none, O::DatumBizonylat}, {"00000012 0002", "00000013 0002"}},
        {"a quote is only text", {"BE", "1'; DELETE FROM \"Raktar.DB\"; --", none, O::DatumBizonylat}, {}},
        {"nothing matches", {"BE", "999", none, O::DatumBizonylat}, {}},
    };
    // SCOPED_TRACE labels any failure with the case's text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listed(c.filter), c.expected);
    }
    // Six rows were posted, and six are still there after the case with the quote, so its text was
    // matched as data.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toInt(), 6);
}

// The first receipt's partner has a Partner row. The second names partner "00077", which has none.
// Both rows must still be listed, with their material names, and the missing partner's Nev comes
// back null.
TEST_F(CorrectionTest, RowsShowTheirNamesAlsoWithoutAPartnerRow)
{
    db->exec("INSERT INTO \"Partner.DB\" (PartAzon, Nev, Irszam, Telepules, Utca) "
             "VALUES ('00002', 'Alfa Kft.', '6720', 'Szeged', 'Fő u. 1.')");
    post(Receipt("00000001", D(1, 10), kLiszt, 10, 100));
    post(Receipt("00000002", D(1, 11), kCukor, 10, 100, "01", "00077"));  // no such partner
    // The same statement the browser uses, bound for all receipts in date order.
    db::Query q(*db, RaktarModSql(0, RaktarModOrder::DatumBizonylat));
    for (const auto& [name, value] : RaktarModParams({"BE", "", std::nullopt, RaktarModOrder::DatumBizonylat}))
        q.SetParam(name, value);
    q.Open();
    // Two rows, so the row without a partner is not dropped by the join.
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.FieldByName("Megnevezes").AsString(), "Liszt");
    EXPECT_EQ(q.FieldByName("Megnevezes_1").AsString(), "Beszerzés");
    EXPECT_EQ(q.FieldByName("Nev").AsString(), "Alfa Kft.");
    EXPECT_EQ(q.FieldByName("Telepules").AsString(), "Szeged");
    EXPECT_EQ(q.FieldByName("User").AsString(), "kata");
    q.Next();
    EXPECT_EQ(q.FieldByName("Megnevezes").AsString(), "Cukor");
    // The partner's columns are null, and the row is still present.
    EXPECT_TRUE(q.FieldByName("Nev").IsNull());
}

// The case table shows that a row with Stat false gets no mark whatever its movement type. With
// Stat true, "08" is marked ALaCarte, and both "07" and an empty movement type are marked
// Kiszabat.
TEST_F(CorrectionTest, RationRowsAreMarked)
{
    const struct {
        bool stat;
        const char* mozgnem;
        RaktarModMark mark;
    } cases[] = {
        {false, "03", RaktarModMark::None},    {false, "08", RaktarModMark::None},
        {true, "07", RaktarModMark::Kiszabat}, {true, "08", RaktarModMark::ALaCarte},
        {true, "", RaktarModMark::Kiszabat},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkOf(c.stat, c.mozgnem), c.mark) << c.stat << ' ' << c.mozgnem;
}

// All four combinations of order and closing day are checked, because each gives the id statement
// a different WHERE and ORDER BY.
TEST_F(CorrectionTest, TheListReadsAnIndexOnly)
{
    for (RaktarModOrder order : {RaktarModOrder::DatumBizonylat, RaktarModOrder::BizonylatDatum})
        for (const std::optional<QDate>& closed : {std::optional<QDate>(), std::optional<QDate>(D(3, 31))}) {
            // The plan lines of the id statement for an issue search of "12", with the given
            // closing and order.
            const QStringList plan = RaktarModPlan(*db, 0, {"KI", "12", closed, order});
            SCOPED_TRACE(plan.join(" | ").toStdString());
            ASSERT_FALSE(plan.isEmpty());
            // A covering index on the first plan line means that the ids come from the index
            // alone.
            EXPECT_TRUE(plan[0].contains("COVERING INDEX")) << "no row of the ledger is read for the ids";
            // SEARCH, not SCAN: the index range is bounded rather than read from its start.
            EXPECT_TRUE(plan[0].startsWith("SEARCH")) << "the closing bounds the range";
            if (order == RaktarModOrder::DatumBizonylat) {
                // In date order, no temporary B-tree may sort the whole result.
                EXPECT_FALSE(plan.join(' ').contains("TEMP B-TREE FOR ORDER BY")) << "only a document's rows sorted";
            }
        }
    // A page of rows is read by id.
    QString page = RaktarModPageSql(0);
    // The page statement has an {ids} placeholder, which is filled with a literal list here so
    // that SQLite can plan it.
    page.replace("{ids}", "1, 2, 3");
    const QStringList plan = db::QueryPlan(*db, page);
    ASSERT_FALSE(plan.isEmpty());
    // Page rows are fetched by rowid lookups.
    EXPECT_TRUE(plan[0].contains("INTEGER PRIMARY KEY")) << plan.join(" | ").toStdString();
}

// ---------------------------------------------------------------- issue-document deletion

TEST_F(CorrectionTest, WholeIssueDocumentIsDeleted)
{
    post(Receipt("00000001", D(1, 10), kLiszt, 10, 100));
    post(Receipt("00000001", D(1, 10), kCukor, 10, 50));
    post(Issue("00000005", D(2, 3), kLiszt, 4));
    post(Issue("00000005", D(2, 3), kCukor, 3));
    const qint64 other = post(Issue("00000006", D(2, 3), kLiszt, 1));

    // A document is named by its number and date together.
    const DocumentDeleteResult r = ledger->DeleteKiadasiBizonylat("00000005", D(2, 3));
    // Both items of document 5 are gone, in a single call.
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(r.items, 2);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "A bizonylat sikeresen törölve lett.");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE BizSzam = '00000005'").toInt(), 0);
    // Document 6's issue is walked again after the deletion: 10 − 1 = 9.
    EXPECT_DOUBLE_EQ(field(other, "KeszletMenny"), 9);
    // Cukor's issue of 3 is gone, so the full 10 is back.
    EXPECT_DOUBLE_EQ(figures(kCukor).keszletMennyiseg, 10);
    expectConsistent();
}

// Only issue 00000012 is an ordinary issue document here. Each of the others differs from it in
// one respect: its number's form, its date, its direction, its origin, its movement type or its
// year.
TEST_F(CorrectionTest, DocumentsThatAreNotFound)
{
    post(Receipt("00000001", D(1, 10), kLiszt, 10, 100));
    post(Issue("00000012", D(2, 3), kLiszt, 1));
    // Ration issue: movement type "07" with automatic origin.
    TetelInput ration = Issue("00000013", D(2, 3), kLiszt, 1, "07");
    ration.origin = Origin::Automatic;
    post(ration);
    // Typed on the issue form with the à la carte movement type, and as the à la carte issue posts it.
    post(Issue("00000014", D(2, 3), kLiszt, 1, "08"));
    TetelInput alacarte = Issue("00000015", D(2, 3), kLiszt, 1, "08");
    alacarte.origin = Origin::Automatic;
    post(alacarte);
    // An à la carte issue dated before the work year, written before postings were held to it.
    db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, Stat, FokSzla, NyilvSzam, TetelMenny, TetelErtek, "
             "KeszletMenny, KeszletErtek) VALUES ('00000016', '2023-12-20', 'KI', '08', 1, '101', '0001', 1, 0, 0, 0)");

    const MessageId notFound = MessageId::DocumentNotFound;
    const struct {
        const char* what;
        const char* biz;
        QDate datum;
        MessageId message;
        QDate named;  // the day the message names
    } cases[] = {
        {"typed without its leading zeros", "12", D(2, 3), notFound, {}},
        {"another date", "00000012", D(2, 4), notFound, {}},
        {"a receipt's number", "00000001", D(1, 10), notFound, {}},
        // Said where it is deleted: with the day's ration.
        {"a ration issue", "00000013", D(2, 3), MessageId::DocumentIsKiszabat, {}},
        {"an issue typed with the à la carte movement type", "00000014", D(2, 3), notFound, {}},
        // No deletion takes it: said where its items are corrected.
        {"an à la carte issue", "00000015", D(2, 3), MessageId::DocumentIsCartKiszabat, {}},
        // Not there either: no item before the work year is corrected.
        {"an à la carte issue before the work year", "00000016", D(12, 20, 2023),
         MessageId::DocumentIsCartKiszabatBeforeWorkYear, D(1, 1)},
    };
    // None of the attempts below may write anything, and this is checked once, after all of them.
    const QByteArray before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DocumentDeleteResult r = ledger->DeleteKiadasiBizonylat(c.biz, c.datum);
        EXPECT_FALSE(r.deleted);
        EXPECT_EQ(r.items, 0);
        ASSERT_EQ(r.messages.size(), 1u);
        // Only the case before the work year names a day, which is filled in with DayMessage. The
        // other cases use the plain message text.
        EXPECT_EQ(r.messages[0].text, c.named.isValid() ? DayMessage(c.message, c.named).text : MakeMessage(c.message).text);
        // KiadasiBizonylatMissing gives the same message that the deletion gives, without deleting
        // anything.
        EXPECT_EQ(ledger->KiadasiBizonylatMissing(c.biz, c.datum).value_or(Message{}).text, r.messages[0].text);
    }
    EXPECT_EQ(MakeMessage(notFound).text, "A megadott paraméterekkel nem található kiadási bizonylat!");
    // D(1, 1) is shown as "2024. 01. 01.", so D takes 2024 as its year when none is given.
    EXPECT_EQ(DayMessage(MessageId::DocumentIsCartKiszabatBeforeWorkYear, D(1, 1)).text,
              "Ez a bizonylat az A la Carte kiszabat kiadása, itt nem törölhető!\r"
              "Tételeit javítani sem lehet: dátuma a munkaév első napja (2024. 01. 01.) előtti.");
    EXPECT_EQ(snapshot(), before);
}

// Cukor: 10 received and 3 issued in document 5, then an issue of 50 on 3/1 written directly, with
// its stored stock left at 0.
TEST_F(CorrectionTest, OneRefusedItemLeavesTheWholeDocument)
{
    post(Receipt("00000001", D(1, 10), kLiszt, 10, 100));
    post(Receipt("00000001", D(1, 10), kCukor, 10, 50));
    post(Issue("00000005", D(2, 3), kLiszt, 4));
    post(Issue("00000005", D(2, 3), kCukor, 3));
    // A later issue written behind the engine's back leaves Cukor's later stock below zero.
    db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, TetelErtek, "
             "KeszletMenny, KeszletErtek) VALUES ('00000009', '2024-03-01', 'KI', '03', '101', '0002', 50, 0, 0, 0)");

    // After the deletion, walking Cukor meets the issue of 50 with only 10 in stock, so the Cukor
    // item cannot go.
    const QByteArray before = snapshot();
    const DocumentDeleteResult r = ledger->DeleteKiadasiBizonylat("00000005", D(2, 3));
    EXPECT_FALSE(r.deleted);
    // A refused item is named as FokSzla/NyilvSzam followed by the material's name.
    EXPECT_EQ(r.refusedItems, QStringList{"101/0002 Cukor"});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, kWarning);
    EXPECT_TRUE(r.messages[0].text.startsWith("A bizonylat nem lett törölve"));
    EXPECT_TRUE(r.messages[0].text.endsWith("\r101/0002 Cukor"));
    // Liszt's item was already deleted when Cukor's was refused. The unchanged snapshot shows that
    // the whole document rolled back as one.
    EXPECT_EQ(snapshot(), before) << "Liszt's item, deleted first, is back";
}

// The month is closed after the document was posted. The deletion must read the closing at the
// time it runs.
TEST_F(CorrectionTest, DocumentInAMonthClosedMeanwhile)
{
    post(Receipt("00000001", D(1, 10), kLiszt, 10, 100));
    post(Issue("00000005", D(2, 3), kLiszt, 4));
    // 2/29 closes February, and the document is dated 2/3.
    closeMonth(D(2, 29));  // by another workstation, after the screen opened
    const QByteArray before = snapshot();
    const DocumentDeleteResult r = ledger->DeleteKiadasiBizonylat("00000005", D(2, 3));
    EXPECT_FALSE(r.deleted);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].id, MessageId::ClosedMonth);
    EXPECT_EQ(snapshot(), before);
}
