// The posting rules on small ledgers: the walk's arithmetic, the checks and their
// messages, modifications, deletions, identifiers, and that a refusal or an
// error leaves every table as it was.
#include "StockFixture.h"

#include "db/DbError.h"
#include "stock/Leltar.h"

#include <QRegularExpression>
#include <set>

using namespace stocktest;

namespace {

// Reduces a result's messages to their ids, so that expectations compare ids and their order
// rather than texts.
std::vector<MessageId> Ids(const std::vector<Message>& messages)
{
    std::vector<MessageId> out;
    for (const Message& m : messages)
        out.push_back(m.id);
    return out;
}

}  // namespace

// A proposal is one more than the highest eight-digit BizSzam: 00000041 gives 00000042. When
// 99999999 is present there is no next number, and the proposal is empty.
TEST_F(StockTest, DocumentNumbers)
{
    EXPECT_EQ(ledger->ProposeBizSzam(), "00000001");
    post(Receipt("00000041", D(2, 1), kLiszt, 1, 10));
    // Values that are not 8 digits do not count, wherever they sort.
    db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, FokSzla, NyilvSzam) VALUES ('5000000a', '999', '9999')");
    db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, FokSzla, NyilvSzam) VALUES ('9', '999', '9999')");
    EXPECT_EQ(ledger->ProposeBizSzam(), "00000042");
    db->exec("INSERT INTO \"Raktar.DB\" (BizSzam, FokSzla, NyilvSzam) VALUES ('99999999', '999', '9999')");
    EXPECT_EQ(ledger->ProposeBizSzam(), "");

    struct Case {
        const char* typed;
        int lowest;
        const char* expected;
    };
    // CheckBizSzam pads digits to eight: "7" becomes "00000007". It trims spaces: " 12 " becomes
    // "00000012". It returns its third argument, "P", for non-digits, a sign, more than eight
    // digits, or a number below `lowest` ("0" with lowest 1).
    for (const Case& c : {Case{"7", 0, "00000007"}, Case{"0", 0, "00000000"}, Case{"0", 1, "P"},
                          Case{"abc", 0, "P"}, Case{"123456789", 0, "P"}, Case{"-3", 0, "P"},
                          Case{" 12 ", 1, "00000012"}, Case{"99999999", 1, "99999999"}})
        EXPECT_EQ(StockLedger::CheckBizSzam(c.typed, c.lowest, "P"), c.expected) << c.typed;
}

// A proposal another document took on the same date meanwhile: the item goes to
// the next free number and says so. Any other number keeps the document rules.
TEST_F(StockTest, ProposedNumberTakenMeanwhile)
{
    // A document is identified by number and date. The renumbering applies only when the number
    // was the proposal and the same number is already taken on the same date.
    const struct {
        const char* what;
        bool proposed;
        QDate takenOn;  // the other document's date
        const char* expected;
    } cases[] = {
        {"the proposal, taken on the same date", true, D(2, 1), "00000008"},
        {"the proposal, taken on another date only", true, D(2, 2), "00000007"},
        {"a number typed on purpose joins the document", false, D(2, 1), "00000007"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty ledger, so the earlier cases leave no 00000007 or
        // 00000008 behind.
        db->exec("DELETE FROM \"Raktar.DB\"");
        post(Receipt("00000007", c.takenOn, kCukor, 1, 10));  // the other workstation's document
        TetelInput in = Receipt("00000007", D(2, 1), kLiszt, 2, 10);
        in.proposedNumber = c.proposed;
        const PostResult r = ledger->PostRaktarTetel(in);
        ASSERT_TRUE(r.posted);
        EXPECT_EQ(r.bizSzam, c.expected);
        // The stored row carries the final number, not the proposed one.
        EXPECT_EQ(text(r.raktAzon, "BizSzam"), c.expected);
        // The renumbered cases are exactly those whose expected number differs from the one
        // proposed.
        const bool renumbered = QString(c.expected) != "00000007";
        EXPECT_EQ(Ids(r.messages), renumbered ? std::vector<MessageId>{MessageId::Renumbered} : std::vector<MessageId>{});
        if (renumbered) {
            EXPECT_EQ(r.messages[0].text, QString::fromUtf8("A(z) 00000007 bizonylatszámot közben egy másik bizonylat "
                                                            "kapta meg ezen a napon.\rA tétel a(z) 00000008 számú "
                                                            "bizonylatra került."));
            EXPECT_TRUE(r.newDocument);  // a document of its own, with its own identifier
        }
    }
    // At the top of the range there is no next number: refused, nothing written.
    db->exec("DELETE FROM \"Raktar.DB\"");
    post(Receipt("99999999", D(2, 1), kCukor, 1, 10));
    TetelInput in = Receipt("99999999", D(2, 1), kLiszt, 2, 10);
    in.proposedNumber = true;
    const QByteArray before = snapshot();
    EXPECT_EQ(ledger->PostRaktarTetel(in).refusal, Refusal::BadBizSzam);
    EXPECT_EQ(snapshot(), before);
}

// 3 × 33.3333 = 99.9999, which is 100.00 to the cent. The price is then 100/3 exactly, not
// 33.3333.
TEST_F(StockTest, ReceiptsAndIssuesAtTheMovingAverage)
{
    const qint64 r = post(Receipt("00000001", D(2, 1), kLiszt, 3, 33.3333));  // net total 100.00
    EXPECT_DOUBLE_EQ(field(r, "KiAr"), 100.0 / 3);
    EXPECT_DOUBLE_EQ(figures(kLiszt).nyilvAr, 100.0 / 3);

    const qint64 i1 = post(Issue("00000002", D(2, 2), kLiszt, 1));
    // The issue goes out at the moving average, and the line value keeps every digit of 100/3.
    const double p = 100.0 / 3;
    EXPECT_DOUBLE_EQ(field(i1, "TetelErtek"), p);  // not rounded
    EXPECT_DOUBLE_EQ(field(i1, "KiAr"), p);
    EXPECT_DOUBLE_EQ(field(i1, "BeAr"), p);
    // The default code gives a VAT of 27 per cent of the net value.
    EXPECT_DOUBLE_EQ(field(i1, "AfaErtek"), p / 100 * 27);
    EXPECT_DOUBLE_EQ(field(i1, "Brutto"), p + p / 100 * 27);
    EXPECT_DOUBLE_EQ(field(i1, "KeszletErtek"), 100 - p);

    // Down to exactly 0: the value goes with it, remainder or not.
    const qint64 i2 = post(Issue("00000003", D(2, 3), kLiszt, 2));
    EXPECT_EQ(field(i2, "KeszletMenny"), 0);
    EXPECT_EQ(field(i2, "KeszletErtek"), 0);

    const QByteArray before = snapshot();
    // There is nothing in stock, so half a unit cannot go out.
    const PostResult refused = ledger->PostRaktarTetel(Issue("00000004", D(2, 4), kLiszt, 0.5));
    EXPECT_FALSE(refused.posted);
    EXPECT_EQ(refused.refusal, Refusal::Negative);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text, "A készletek negatívba fordulnának, így\ra rekord nem lett rögzítve!");
    EXPECT_EQ(refused.messages[0].caption, "Figyelmeztetés!");
    // 1 is the message kind of a warning.
    EXPECT_EQ(refused.messages[0].kind, 1);
    EXPECT_EQ(snapshot(), before);

    // An issue of 0 passes, valued at 0.
    const qint64 zero = post(Issue("00000004", D(2, 4), kLiszt, 0));
    EXPECT_EQ(field(zero, "TetelErtek"), 0);
    EXPECT_EQ(field(zero, "Brutto"), 0);
    expectConsistent();
}

// Receipt of 10 at 10 on 2/10, then an issue of 5 on 2/20 valued at 50.
TEST_F(StockTest, BackDatedReceiptRevaluesLaterIssues)
{
    post(Receipt("00000001", D(2, 10), kLiszt, 10, 10));
    const qint64 issue = post(Issue("00000002", D(2, 20), kLiszt, 5));
    EXPECT_DOUBLE_EQ(field(issue, "TetelErtek"), 50);
    // A receipt of 10 at 20 on 2/5: by 2/10 there are 20 units worth 300, so the average is 15.
    const PostResult r = ledger->PostRaktarTetel(Receipt("00000003", D(2, 5), kLiszt, 10, 20));
    ASSERT_TRUE(r.posted);
    EXPECT_DOUBLE_EQ(field(issue, "KiAr"), 15);
    EXPECT_DOUBLE_EQ(field(issue, "BeAr"), 15);
    // The issue of 5 is revalued at 5 × 15 = 75, and its VAT and gross value are recomputed from
    // that.
    EXPECT_DOUBLE_EQ(field(issue, "TetelErtek"), 75);
    EXPECT_DOUBLE_EQ(field(issue, "AfaErtek"), 75.0 / 100 * 27);
    EXPECT_DOUBLE_EQ(field(issue, "Brutto"), 75 + 75.0 / 100 * 27);
    // What remains: 20 − 5 = 15 units worth 300 − 75 = 225, at a price of 15.
    EXPECT_DOUBLE_EQ(r.figures.keszletMennyiseg, 15);
    EXPECT_DOUBLE_EQ(r.figures.keszletErtek, 225);
    EXPECT_DOUBLE_EQ(r.figures.nyilvAr, 15);
    expectConsistent();
}

TEST_F(StockTest, OpeningRowRestartsAndBoundsTheMaterial)
{
    post(Receipt("00000001", D(1, 10), kLiszt, 10, 10));
    // Movement type "00" with number 00000000 is an opening row. It sets the stock to its own 4 ×
    // 12 = 48 and ignores the earlier 10 units.
    const qint64 opening = post(Receipt("00000000", D(2, 1), kLiszt, 4, 12, "00"));
    EXPECT_EQ(field(opening, "KeszletMenny"), 4);
    EXPECT_EQ(field(opening, "KeszletErtek"), 48);
    // Later rows continue from the opening row: 4 + 1 = 5.
    const qint64 later = post(Receipt("00000002", D(2, 5), kLiszt, 1, 12));
    EXPECT_EQ(field(later, "KeszletMenny"), 5);

    // Earlier dates are refused for the material, the opening day itself is not.
    const PostResult before = ledger->PostRaktarTetel(Issue("00000003", D(1, 31), kLiszt, 1));
    EXPECT_EQ(before.refusal, Refusal::BeforeOpening);
    EXPECT_EQ(before.focus, Focus::Mozgnem);
    EXPECT_EQ(before.messages.at(0).text, "A nyitótétel előtti dátumra nem vihet fel\ranyagot! Kérem válasszon későbbi dátumot!");
    post(Issue("00000003", D(2, 1), kLiszt, 1));
    // An issue of 0 dated before Liszt's opening row is still accepted for Cukor.
    post(Issue("00000004", D(1, 31), kCukor, 0));  // other materials are not bound

    const PostResult second = ledger->PostRaktarTetel(Receipt("00000000", D(3, 1), kLiszt, 1, 1, "00"));
    EXPECT_EQ(second.refusal, Refusal::SecondOpening);
    EXPECT_EQ(second.focus, Focus::Mozgnem);
    EXPECT_EQ(second.messages.at(0).text, "Már van nyitótétel ebből az anyagból!\rKérem válasszon más mozgásnemet!");
    // An opening row dated 2025-01-01 passes the check that refuses the one on 3/1.
    post(Receipt("00000000", D(1, 1, 2025), kLiszt, 2, 1, "00"));
    expectConsistent();
}

TEST_F(StockTest, ClosedMonthIsReadAtEveryOperation)
{
    const qint64 jan = post(Receipt("00000001", D(1, 15), kLiszt, 10, 10));
    const qint64 feb = post(Receipt("00000002", D(2, 15), kLiszt, 10, 10));
    // The closing is written after the ledger was created, so the ledger must read it on each call
    // rather than keep its own copy.
    closeMonth(D(1, 31));  // after the ledger was opened
    // CheckLezartHo returns false for a date in a closed month and true for one in an open month.
    EXPECT_FALSE(ledger->CheckLezartHo(D(1, 31)));
    EXPECT_TRUE(ledger->CheckLezartHo(D(2, 1)));

    const QByteArray before = snapshot();
    const PostResult onClosed = ledger->PostRaktarTetel(Receipt("00000003", D(1, 31), kLiszt, 1, 1));
    EXPECT_EQ(onClosed.refusal, Refusal::ClosedMonth);
    EXPECT_EQ(onClosed.focus, Focus::BizDatum);
    EXPECT_EQ(onClosed.messages.at(0).text, "Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!");
    // Moving an item out of or into a closed month, or deleting one there.
    TetelInput out = Receipt("00000001", D(2, 3), kLiszt, 10, 10);
    // Moving January's item into February is still a change in a closed month.
    EXPECT_EQ(ledger->PostRaktarTetel(Modify(jan, out)).refusal, Refusal::ClosedMonth);
    TetelInput in = Receipt("00000002", D(1, 20), kLiszt, 10, 10);
    EXPECT_EQ(ledger->PostRaktarTetel(Modify(feb, in)).refusal, Refusal::ClosedMonth);
    const DeleteResult del = ledger->DeleteRaktarTetel(jan);
    EXPECT_FALSE(del.deleted);
    EXPECT_EQ(del.refusal, Refusal::ClosedMonth);
    EXPECT_EQ(snapshot(), before);

    // 2/1 is outside the closed January, so this posting goes through.
    post(Receipt("00000003", D(2, 1), kLiszt, 1, 1));
}

// Book stock counts from the work year's first day: a row dated before it would enter
// the running figures and the price but no book stock of the year. Such a date is
// refused like a closed month, by every kind of posting, naming the first day allowed;
// an item already there can still be deleted, which brings the two back together.
TEST_F(StockTest, DayBeforeTheWorkYearIsRefused)
{
    // The opening receipt of 30 for 450 on 1/2 is the item moved before the year in the cases
    // below.
    const qint64 opening = post(Receipt("00000001", D(1, 2), kLiszt, 30, 450));
    // One posted before the rule, behind it.
    const Context year = ctx;
    Context noYear = ctx;
    // With munkaEv 0 the work-year check does not stop this 2023 receipt. The ledger then holds a
    // row from before the year, as in older data.
    noYear.munkaEv = 0;
    setContext(noYear);
    const qint64 early = post(Receipt("00000002", D(11, 20, 2023), kLiszt, 1, 50));
    setContext(year);

    TetelInput automatic = Issue("00000003", D(12, 31, 2023), kLiszt, 1, "07");
    automatic.origin = Origin::Automatic;
    // first is the first date allowed, as the message writes it. A closing on 2023-06-30 lies
    // before the year, so the first day stays 2024-01-01. A closing on 3/31 moves it to 4/1. A
    // date inside the closed part of the year gets the closed-month refusal instead.
    const struct {
        const char* name;
        std::optional<QDate> closed;
        TetelInput in;
        const char* first;  // the first day allowed, as named; nullptr: the closed month's message
    } cases[] = {
        {"a receipt", {}, Receipt("00000004", D(11, 20, 2023), kLiszt, 1, 50), "2024. 01. 01."},
        {"an issue", {}, Issue("00000004", D(12, 31, 2023), kLiszt, 1), "2024. 01. 01."},
        {"an automatic issue", {}, automatic, "2024. 01. 01."},
        {"an item moved before the year", {}, Modify(opening, Receipt("00000001", D(12, 31, 2023), kLiszt, 30, 450)),
         "2024. 01. 01."},
        {"an item from before the year changed", {}, Modify(early, Receipt("00000002", D(1, 3), kLiszt, 1, 50)),
         "2024. 01. 01."},
        {"the last year half closed", D(6, 30, 2023), Receipt("00000004", D(8, 1, 2023), kLiszt, 1, 50),
         "2024. 01. 01."},
        {"the year closed into March", D(3, 31), Receipt("00000004", D(12, 1, 2023), kLiszt, 1, 50), "2024. 04. 01."},
        {"a closed day of the year", D(3, 31), Receipt("00000004", D(2, 1), kLiszt, 1, 50), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The closings are cleared for every case, so each case sees only its own closing.
        db->exec("DELETE FROM \"Napizaras.DB\"");
        if (c.closed)
            closeMonth(*c.closed);
        const QByteArray before = snapshot();
        const PostResult r = ledger->PostRaktarTetel(c.in);
        EXPECT_FALSE(r.posted);
        EXPECT_EQ(r.focus, Focus::BizDatum);
        ASSERT_EQ(r.messages.size(), 1u);
        if (c.first) {
            EXPECT_EQ(r.refusal, Refusal::BeforeWorkYear);
            EXPECT_EQ(r.messages[0].caption, "Figyelmeztetés!");
            EXPECT_EQ(r.messages[0].text, QString("A munkaév első napja előtti dátumra nem vihet fel anyagmozgást!\r"
                                                  "A legkorábbi megengedett dátum: %1")
                                              .arg(c.first));
        } else {
            EXPECT_EQ(r.refusal, Refusal::ClosedMonth);
        }
        EXPECT_EQ(snapshot(), before);
    }
    db->exec("DELETE FROM \"Napizaras.DB\"");

    // After the work year: only the warning.
    const PostResult later = ledger->PostRaktarTetel(Receipt("00000005", D(1, 4, 2025), kLiszt, 1, 50));
    EXPECT_TRUE(later.posted);
    EXPECT_EQ(Ids(later.messages), std::vector<MessageId>{MessageId::OutsideWorkYear});

    // The item from before the year goes, and the running figures are the book stock again.
    EXPECT_TRUE(ledger->DeleteRaktarTetel(early).deleted);
    const LeltarResult book = CalcLeltar(*db, {D(12, 31, 2025), 0, 2024, 1}, false);
    ASSERT_EQ(book.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(book.rows[0].keszletMenny, figures(kLiszt).keszletMennyiseg);
    // The prices may differ by a rounding, within 1e-4.
    EXPECT_NEAR(book.rows[0].nyilvAr, figures(kLiszt).nyilvAr, 1e-4);
    expectConsistent();
}

// Every check refuses with its message and focus, and writes nothing.
TEST_F(StockTest, ChecksRefuseAndLeaveEverythingAsItWas)
{
    // Document 1 is a receipt on 2/10 with partner 00002. Issue 5 takes 2 units on 2/12.
    post(Receipt("00000001", D(2, 10), kLiszt, 10, 10, "01", "00002"));
    post(Issue("00000005", D(2, 12), kLiszt, 2));

    struct Case {
        const char* name;
        TetelInput in;
        Refusal refusal;
        MessageId message;
        Focus focus;
    };
    // NyilvSzam 0099 names no material.
    TetelInput noMaterial = Receipt("00000002", D(2, 10), kLiszt, 1, 1);
    noMaterial.nyilvSzam = "0099";
    TetelInput negativePrice = Receipt("00000002", D(2, 10), kLiszt, 1, 1);
    negativePrice.beAr = -1;
    const Case cases[] = {
        {"no material", noMaterial, Refusal::NoMaterial, MessageId::NoMaterial, Focus::Anyag},
        {"7 digits", Receipt("1234567", D(2, 10), kLiszt, 1, 1), Refusal::BadBizSzam, MessageId::BadBizSzam,
         Focus::BizSorsz},
        {"8 characters, not digits", Receipt("1234567a", D(2, 10), kLiszt, 1, 1), Refusal::BadBizSzam,
         MessageId::BadBizSzam, Focus::BizSorsz},
        {"issue numbered 0", Issue("00000000", D(2, 10), kCukor, 0), Refusal::BadBizSzam, MessageId::BadBizSzam,
         Focus::BizSorsz},
        {"same material, other direction", Issue("00000001", D(2, 10), kLiszt, 1), Refusal::Duplicate,
         MessageId::DuplicateMaterial, Focus::None},
        {"another partner", Receipt("00000001", D(2, 10), kCukor, 1, 1, "01", "00003"), Refusal::PartnerDiffers,
         MessageId::PartnerDiffers, Focus::None},
        {"receipt of 0", Receipt("00000002", D(2, 10), kLiszt, 0, 1), Refusal::BadQuantity, MessageId::BadQuantity,
         Focus::Mennyiseg},
        {"negative unit price", negativePrice, Refusal::BadQuantity, MessageId::BadQuantity, Focus::Mennyiseg},
        {"negative receipt", Receipt("00000002", D(2, 10), kLiszt, -1, 1), Refusal::BadQuantity,
         MessageId::BadQuantity, Focus::Mennyiseg},
        {"negative issue", Issue("00000006", D(2, 13), kLiszt, -1), Refusal::BadQuantity, MessageId::BadQuantity,
         Focus::Mennyiseg},
        {"issue beyond stock", Issue("00000006", D(2, 11), kLiszt, 9), Refusal::Negative, MessageId::NegativeNew,
         Focus::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = snapshot();
        const PostResult r = ledger->PostRaktarTetel(c.in);
        EXPECT_FALSE(r.posted);
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_EQ(Ids(r.messages), std::vector<MessageId>{c.message});
        EXPECT_EQ(snapshot(), before);
        // On a partner mismatch, the result carries the partner the document already has.
        if (c.refusal == Refusal::PartnerDiffers) {
            EXPECT_EQ(r.partAzon, "00002");
        }
    }
    // A modification may not go negative either, but may set 0.
    const qint64 id = db->scalar("SELECT RaktAzon FROM \"Raktar.DB\" WHERE BK = 'BE'").toLongLong();
    // A negative quantity is refused before any walk is made.
    EXPECT_EQ(ledger->PostRaktarTetel(Modify(id, Receipt("00000001", D(2, 10), kLiszt, -5, 10))).refusal,
              Refusal::BadQuantity);
    // A quantity of 0 passes its own check, but the issue of 2 on 2/12 would then have nothing, so
    // the refusal is Negative.
    EXPECT_EQ(ledger->PostRaktarTetel(Modify(id, Receipt("00000001", D(2, 10), kLiszt, 0, 10))).refusal,
              Refusal::Negative);
}

TEST_F(StockTest, MessagesOfASuccessfulPosting)
{
    // Liszt's minimum is 5 and its maximum is 20.
    db->exec("UPDATE \"Anyag.DB\" SET KeszletMin = 5, KeszletMax = 20 WHERE NyilvSzam = '0001' AND FokonyviSzam = '101'");
    struct Case {
        bool displayNew, warning;
        QDate date;
        double menny;
        std::vector<MessageId> expected;
    };
    // Stock grows 3, then 33, 34 and 35. 3 is below 5, and 33 is above 20. The third case turns
    // both flags off, so no message is given. In the fourth case the 2025 date warns first, and
    // then the posting is confirmed.
    const Case cases[] = {
        {true, true, D(2, 1), 3, {MessageId::Posted, MessageId::BelowMinimum}},
        {false, true, D(2, 2), 30, {MessageId::AboveMaximum}},
        {false, false, D(2, 3), 1, {}},
        {true, false, D(1, 3, 2025), 1, {MessageId::OutsideWorkYear, MessageId::Posted}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case posts under its own copy of the context with the two display flags set.
        Context x = ctx;
        x.displayNew = c.displayNew;
        x.displayTetelWarning = c.warning;
        setContext(x);
        const PostResult r = ledger->PostRaktarTetel(Receipt(QString::number(++n).rightJustified(8, '0'), c.date,
                                                             kLiszt, c.menny, 1));
        EXPECT_TRUE(r.posted);
        EXPECT_EQ(Ids(r.messages), c.expected) << n;
        EXPECT_TRUE(r.tapValt);
    }
    Context x = ctx;
    x.displayNew = false;
    x.displayTetelWarning = true;
    setContext(x);
    // The figures are the material's latest row (2025): 36 lies above 20.
    const PostResult r = ledger->PostRaktarTetel(Receipt("00000009", D(2, 5), kLiszt, 1, 1));
    EXPECT_EQ(Ids(r.messages), std::vector<MessageId>{MessageId::AboveMaximum});
    // 36 − 34.5 = 1.5 is below the minimum of 5, and the note names the material.
    const PostResult low = ledger->PostRaktarTetel(Issue("00000010", D(2, 6), kLiszt, 34.5));
    ASSERT_EQ(low.messages.size(), 1u);
    EXPECT_EQ(low.messages[0].text, "A Liszt\ranyag mennyisége a minimum alatt van!");
    EXPECT_EQ(low.messages[0].caption, "Információ");
    // Kind 3 goes with the "Információ" caption.
    EXPECT_EQ(low.messages[0].kind, 3);
    EXPECT_FALSE(low.tapValt);
    // KeszletMin 0: no note even at zero stock.
    EXPECT_TRUE(ledger->PostRaktarTetel(Receipt("00000011", D(2, 6), kCukor, 1, 1)).messages.empty());
    EXPECT_TRUE(ledger->PostRaktarTetel(Issue("00000012", D(2, 7), kCukor, 1)).messages.empty());
}

// Every message has its caption and text; names are put in as they stand.
TEST(StockMessages, EveryIdAndItsPlaceholders)
{
    for (int i = 0; i <= static_cast<int>(MessageId::UnknownAfaKod); ++i) {
        const Message m = MakeMessage(static_cast<MessageId>(i), QStringLiteral("X"), QStringLiteral("Y"));
        EXPECT_EQ(static_cast<int>(m.id), i);
        EXPECT_FALSE(m.caption.isEmpty()) << i;
        EXPECT_FALSE(m.text.isEmpty()) << i;
        EXPECT_FALSE(m.text.contains(u'%')) << i;
    }
    // The first name is "%2 a". It is put in as it stands, so the "%2" inside it is not replaced
    // by the second name.
    EXPECT_EQ(MakeMessage(MessageId::Renumbered, QStringLiteral("%2 a"), QStringLiteral("b")).text,
              QStringLiteral("A(z) %2 a bizonylatszámot közben egy másik bizonylat kapta meg ezen a napon.\r"
                             "A tétel a(z) b számú bizonylatra került."));
    // "50%1" reaches the end of the text unchanged.
    EXPECT_EQ(MakeMessage(MessageId::DocumentRefused, QStringLiteral("50%1")).text.right(6), QStringLiteral(":\r50%1"));
    const Message kd = MakeMessage(MessageId::KiszabatDelete);
    EXPECT_EQ(kd.caption, QStringLiteral("Hiba!"));
    EXPECT_EQ(kd.kind, kError);
    EXPECT_EQ(MakeMessage(MessageId::NoRow).caption, QStringLiteral("Figyelmeztetés"));
}

// All of these values are exact in binary, so each is a true tie: 2.5 goes to 2, 3.5 to 4, and
// 0.125 to 0.12. Each is rounded to the even neighbour at k decimals.
TEST_F(StockTest, QuantitiesRoundHalfToEven)
{
    struct Case {
        int k;
        double menny, expected;
    };
    const Case cases[] = {{0, 2.5, 2},      {0, 3.5, 4},      {1, 0.25, 0.2},     {1, 0.75, 0.8},
                          {2, 0.125, 0.12}, {2, 0.375, 0.38}, {3, 0.0625, 0.062}, {3, 0.1875, 0.188}};
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        const qint64 id = post(Receipt(QString::number(n).rightJustified(8, '0'), D(2, n), kRound[c.k], c.menny, 1));
        EXPECT_DOUBLE_EQ(field(id, "KeszletMenny"), c.expected) << "k=" << c.k << " " << c.menny;
        // An issue of what is there empties the material for the next case.
        const qint64 out = post(Issue(QString::number(100 + n).rightJustified(8, '0'), D(2, n), kRound[c.k], c.expected));
        EXPECT_EQ(field(out, "KeszletMenny"), 0);
    }
    expectConsistent();
}

// A receipt of 10 on 2/10 and an issue of 4 on 2/20.
TEST_F(StockTest, ModifyInPlaceOrReplaced)
{
    const qint64 a = post(Receipt("00000001", D(2, 10), kLiszt, 10, 10));
    post(Issue("00000002", D(2, 20), kLiszt, 4));

    // Only the quantity: the same row.
    PostResult r = ledger->PostRaktarTetel(Modify(a, Receipt("00000001", D(2, 10), kLiszt, 8, 10)));
    ASSERT_TRUE(r.posted);
    EXPECT_EQ(r.raktAzon, a);
    EXPECT_FALSE(r.replaced);
    EXPECT_FALSE(r.tapValt);
    EXPECT_EQ(text(a, "Sorszam"), "2024/00001");
    expectConsistent();

    // Another date: a new row, the old one gone.
    r = ledger->PostRaktarTetel(Modify(a, Receipt("00000001", D(2, 25), kLiszt, 8, 10)));
    EXPECT_EQ(r.refusal, Refusal::Negative);  // the issue of 2/20 would have nothing
    EXPECT_TRUE(r.closesForm());
    // Moved to 2/5, the receipt is written as a new row with a higher RaktAzon, and the old row is
    // deleted.
    r = ledger->PostRaktarTetel(Modify(a, Receipt("00000001", D(2, 5), kLiszt, 8, 10)));
    ASSERT_TRUE(r.posted);
    EXPECT_TRUE(r.replaced);
    EXPECT_GT(r.raktAzon, a);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE RaktAzon = :id", {{":id", a}}).toInt(), 0);
    expectConsistent();

    // Another material: both materials are walked.
    const qint64 c = post(Receipt("00000003", D(2, 21), kLiszt, 5, 30));
    // Changing the material walks both: Liszt keeps 8 − 4 = 4, and Cukor gets 5.
    r = ledger->PostRaktarTetel(Modify(c, Receipt("00000003", D(2, 21), kCukor, 5, 30)));
    ASSERT_TRUE(r.posted);
    EXPECT_TRUE(r.replaced);
    EXPECT_DOUBLE_EQ(figures(kLiszt).keszletMennyiseg, 4);
    EXPECT_DOUBLE_EQ(figures(kCukor).keszletMennyiseg, 5);
    expectConsistent();
}

// A movement type that moves the row later on its own day.
TEST_F(StockTest, ModifyMovingLaterOnTheSameDayWalksFromTheOldPlace)
{
    // Two receipts of type "01" on 2/10, then an issue of 3 on 2/11.
    const qint64 a = post(Receipt("00000001", D(2, 10), kLiszt, 10, 10, "01"));
    post(Receipt("00000002", D(2, 10), kLiszt, 5, 20, "01"));
    post(Issue("00000003", D(2, 11), kLiszt, 3));
    // Type "02" puts row a after the second receipt on its day, so the row is updated in place and
    // walked from its former position.
    const PostResult r = ledger->PostRaktarTetel(Modify(a, Receipt("00000001", D(2, 10), kLiszt, 10, 10, "02")));
    ASSERT_TRUE(r.posted);
    EXPECT_FALSE(r.replaced);
    // Row a now follows the receipt of 5: 5 + 10 = 15. After the issue of 3, 12 remain.
    EXPECT_DOUBLE_EQ(field(a, "KeszletMenny"), 15);
    EXPECT_DOUBLE_EQ(r.figures.keszletMennyiseg, 12);
    expectConsistent();
}

// A refused change in place keeps every field, the identifier included.
TEST_F(StockTest, RefusedModificationRestoresTheRow)
{
    const qint64 a = post(Receipt("00000001", D(2, 10), kLiszt, 10, 10));
    post(Receipt("00000002", D(2, 10), kCukor, 1, 1));
    post(Issue("00000003", D(2, 20), kLiszt, 8));
    ASSERT_EQ(text(a, "Sorszam"), "2024/00001");
    const QByteArray before = snapshot();
    // The new quantity of 5 cannot cover the later issue of 8.
    const PostResult r = ledger->PostRaktarTetel(Modify(a, Receipt("00000002", D(2, 10), kLiszt, 5, 10)));
    EXPECT_EQ(r.refusal, Refusal::Negative);
    EXPECT_EQ(Ids(r.messages), std::vector<MessageId>{MessageId::NegativeModify});
    // The refused change wrote the row and then restored every field of it, so the whole snapshot
    // matches.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(StockTest, ItemMovedToANewDocumentTakesAndAdvancesTheCounter)
{
    // Two items of document 1 share the identifier 2024/00001. The counter holds the next number
    // to hand out.
    post(Receipt("00000001", D(2, 10), kLiszt, 10, 10));
    const qint64 b = post(Receipt("00000001", D(2, 10), kCukor, 1, 1));
    EXPECT_EQ(text(b, "Sorszam"), "2024/00001");
    EXPECT_EQ(counter(2024), "00002");
    // NextSorszam gives the identifier that a new document 5 would take, and does not advance the
    // counter.
    EXPECT_EQ(ledger->NextSorszam("00000005", D(2, 10), "BE").sorszam, "2024/00002");

    // Moving b to document 5 starts a new document, which takes 2024/00002 and advances the
    // counter to 00003.
    const PostResult moved = ledger->PostRaktarTetel(Modify(b, Receipt("00000005", D(2, 10), kCukor, 1, 1)));
    ASSERT_TRUE(moved.posted);
    EXPECT_EQ(moved.sorszam, "2024/00002");
    EXPECT_TRUE(moved.newDocument);
    EXPECT_EQ(counter(2024), "00003");
    // The next new row gets b + 1, so the move took no new row id.
    EXPECT_EQ(post(Receipt("00000006", D(2, 10), kCukor, 1, 1)), b + 1);
    EXPECT_EQ(text(b + 1, "Sorszam"), "2024/00003");
}

TEST_F(StockTest, Identifiers)
{
    // The first call on 2024 creates the counter row at 00001 and does not advance it.
    SorszamInfo first = ledger->NextSorszam("00000001", D(3, 1), "KI");
    EXPECT_EQ(first.sorszam, "2024/00001");
    EXPECT_TRUE(first.newDocument);
    EXPECT_EQ(counter(2024), "00001");  // the year's row is there, not advanced
    post(Receipt("00000001", D(3, 1), kLiszt, 10, 1));
    EXPECT_EQ(counter(2024), "00002");
    // The document's later items reuse its identifier; a receipt and an issue of one number are two documents.
    post(Receipt("00000001", D(3, 1), kCukor, 10, 1));
    EXPECT_EQ(counter(2024), "00002");
    // Later items of a document reuse its identifier, so the counter stays at 00002. A receipt and
    // an issue with the same number and date are two documents.
    EXPECT_EQ(ledger->NextSorszam("00000001", D(3, 1), "BE").sorszam, "2024/00001");
    EXPECT_FALSE(ledger->NextSorszam("00000001", D(3, 1), "BE").newDocument);
    EXPECT_TRUE(ledger->NextSorszam("00000001", D(3, 1), "KI").newDocument);
    // Years count apart; past five digits the number is not padded.
    db->exec("INSERT INTO \"Sorszam.DB\" (Ev, Sorsz) VALUES ('2025', '99999')");
    const PostResult r = ledger->PostRaktarTetel(Receipt("00000002", D(1, 5, 2025), kLiszt, 1, 1));
    EXPECT_EQ(r.sorszam, "2025/99999");
    EXPECT_EQ(counter(2025), "100000");
    EXPECT_EQ(counter(2024), "00002");
}

TEST_F(StockTest, Deletions)
{
    // The only row of a material.
    const qint64 only = post(Receipt("00000001", D(2, 1), kCukor, 5, 2));
    // When the only row of a material is deleted, its price, quantity and value all go back to 0.
    DeleteResult d = ledger->DeleteRaktarTetel(only);
    EXPECT_TRUE(d.deleted);
    EXPECT_EQ(figures(kCukor).nyilvAr, 0);
    EXPECT_EQ(figures(kCukor).keszletMennyiseg, 0);
    EXPECT_EQ(figures(kCukor).keszletErtek, 0);

    // The latest row: the figures of the row before it, NyilvAr their ratio.
    post(Receipt("00000002", D(2, 1), kLiszt, 4, 10));
    const qint64 second = post(Receipt("00000003", D(2, 2), kLiszt, 4, 20));
    const qint64 issue = post(Issue("00000004", D(2, 3), kLiszt, 6));
    // Deleting the issue restores the figures of the 2/2 receipt: 8 units worth 120, at a price of
    // 120 / 8 = 15.
    EXPECT_TRUE(ledger->DeleteRaktarTetel(issue).deleted);
    EXPECT_DOUBLE_EQ(figures(kLiszt).nyilvAr, 15);
    EXPECT_DOUBLE_EQ(figures(kLiszt).keszletErtek, 120);

    // A receipt whose quantity was issued later: refused, also without messages.
    post(Issue("00000004", D(2, 3), kLiszt, 6));
    const QByteArray before = snapshot();
    DeleteOptions quiet;
    quiet.verbose = false;
    // Without the second receipt only 4 are in stock before the issue of 6. The deletion is
    // refused, and its message is returned even with verbose off.
    d = ledger->DeleteRaktarTetel(second, quiet);
    EXPECT_FALSE(d.deleted);
    EXPECT_EQ(d.refusal, Refusal::Negative);
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].text, "A készletek negatívba fordulnának, így\ra rekord nem lett törölve!");
    EXPECT_EQ(snapshot(), before);

    // An id with no row is refused as NoRow, and nothing is written.
    d = ledger->DeleteRaktarTetel(999999);
    EXPECT_FALSE(d.deleted);
    EXPECT_EQ(d.refusal, Refusal::NoRow);
    EXPECT_EQ(snapshot(), before);
    expectConsistent();
}

TEST_F(StockTest, DeletionMessagesAndOpeningRows)
{
    Context x = ctx;
    x.displayModify = x.displayTetelWarning = true;
    setContext(x);
    // A minimum of 100 puts Liszt below the minimum after each of the steps below.
    db->exec("UPDATE \"Anyag.DB\" SET KeszletMin = 100 WHERE NyilvSzam = '0001' AND FokonyviSzam = '101'");
    post(Receipt("00000001", D(2, 1), kLiszt, 10, 10));
    // The opening row sets the stock to 3 worth 90, and the later receipt of 1 brings it to 4.
    const qint64 opening = post(Receipt("00000000", D(2, 2), kLiszt, 3, 30, "00"));
    const qint64 later = post(Receipt("00000002", D(2, 3), kLiszt, 1, 10));
    EXPECT_DOUBLE_EQ(field(later, "KeszletMenny"), 4);

    DeleteOptions quiet;
    quiet.verbose = false;
    const DeleteResult silent = ledger->DeleteRaktarTetel(opening, quiet);
    EXPECT_TRUE(silent.deleted);
    EXPECT_TRUE(silent.messages.empty());
    // Without the opening row, the walk continues from the 10 units worth 100 that came before it:
    // 10 + 1 = 11, worth 110.
    EXPECT_DOUBLE_EQ(field(later, "KeszletMenny"), 11);  // continues from before the opening row
    EXPECT_DOUBLE_EQ(field(later, "KeszletErtek"), 110);

    const DeleteResult loud = ledger->DeleteRaktarTetel(later);
    // A deletion with messages reports Deleted and then the minimum note.
    EXPECT_EQ(Ids(loud.messages), (std::vector<MessageId>{MessageId::Deleted, MessageId::BelowMinimum}));
    DeleteOptions automatic;
    // successMessage off drops only the Deleted message. The minimum note stays.
    automatic.successMessage = false;
    const qint64 again = post(Receipt("00000002", D(2, 3), kLiszt, 1, 10));
    EXPECT_EQ(Ids(ledger->DeleteRaktarTetel(again, automatic).messages),
              std::vector<MessageId>{MessageId::BelowMinimum});
    expectConsistent();
}

// Deleting a row followed only by receipts leaves the receipts' average as NyilvAr.
TEST_F(StockTest, DeletionBeforeReceiptsKeepsTheAveragePrice)
{
    // 10 at 10, then 10 at 20.
    const qint64 first = post(Receipt("00000001", D(2, 10), kLiszt, 10, 10));
    post(Receipt("00000002", D(2, 11), kLiszt, 10, 20));
    const DeleteResult d = ledger->DeleteRaktarTetel(first);
    ASSERT_TRUE(d.deleted);
    // Only the receipt at 20 remains, so the price is 20, on 10 units worth 200.
    EXPECT_DOUBLE_EQ(d.figures.nyilvAr, 20);
    EXPECT_DOUBLE_EQ(figures(kLiszt).nyilvAr, 20);
    EXPECT_DOUBLE_EQ(figures(kLiszt).keszletErtek, 200);
    expectConsistent();
}

// With KiadAr a typed value stands; ration-issue rows are still valued at the average.
TEST_F(StockTest, TypedIssueValuesOnlyWhereTyped)
{
    Context x = ctx;
    x.kiadAr = true;
    setContext(x);
    post(Receipt("00000001", D(2, 10), kLiszt, 10, 10));
    TetelInput typed = Issue("00000002", D(2, 11), kLiszt, 2);
    // With kiadAr set, a typed value of 30 for 2 units is kept. BeAr becomes 30 / 2 = 15, while
    // KiAr keeps the average of 10, and the stock is worth 100 − 30 = 70.
    typed.tetelErtek = 30;
    const qint64 t = post(typed);
    EXPECT_DOUBLE_EQ(field(t, "TetelErtek"), 30);
    EXPECT_DOUBLE_EQ(field(t, "BeAr"), 15);
    EXPECT_DOUBLE_EQ(field(t, "KiAr"), 10);
    EXPECT_DOUBLE_EQ(field(t, "KeszletErtek"), 70);

    TetelInput ration = Issue("00000003", D(2, 12), kLiszt, 2, "07");
    ration.origin = Origin::Automatic;
    // Automatic lines carry a reserved identifier rather than taking one of their own.
    ration.sorszam = ledger->ReserveSorszam(ration.datum);
    const qint64 a = post(ration);
    // The ration row is valued at the average: 8 units worth 70, so 2 × 70 / 8.
    EXPECT_DOUBLE_EQ(field(a, "TetelErtek"), 2 * 70.0 / 8);
    EXPECT_EQ(db->scalar("SELECT Stat FROM \"Raktar.DB\" WHERE RaktAzon = :id", {{":id", a}}).toBool(), true);

    // With a receipt of 10 at 40 on 2/9, 20 units are worth 500 before the typed issue. The typed
    // 30 stands, leaving 18 worth 470, and the ration row becomes 2 × 470 / 18.
    post(Receipt("00000004", D(2, 9), kLiszt, 10, 40));  // revalues only the ration row
    EXPECT_DOUBLE_EQ(field(t, "TetelErtek"), 30);
    EXPECT_DOUBLE_EQ(field(a, "TetelErtek"), 2 * 470.0 / 18);
    expectConsistent(true);
}

TEST_F(StockTest, UnknownVatCodeGivesRateZeroAndIsReported)
{
    post(Receipt("00000001", D(2, 10), kLiszt, 10, 10));
    for (const char* code : {"99", ""}) {
        // The length of the code makes the number distinct: "99" gives 00000012, and "" gives
        // 00000010.
        TetelInput in = Issue(QStringLiteral("0000001%1").arg(QString::fromLatin1(code).size()), D(2, 11), kLiszt, 1);
        in.afaKod = code;
        const PostResult r = ledger->PostRaktarTetel(in);
        ASSERT_TRUE(r.posted);
        EXPECT_EQ(r.unknownAfaKod, QStringList{code});
        // An unknown code, the empty one included, gives a VAT of 0 and is named in unknownAfaKod.
        // The gross value is the net 10.
        EXPECT_EQ(field(r.raktAzon, "AfaErtek"), 0);
        EXPECT_DOUBLE_EQ(field(r.raktAzon, "Brutto"), 10);
    }
    TetelInput five = Issue("00000020", D(2, 11), kLiszt, 1);
    five.afaKod = "02";
    const PostResult r = ledger->PostRaktarTetel(five);
    EXPECT_TRUE(r.unknownAfaKod.isEmpty());
    // Code "02": 0.5 on a net value of 10, so a rate of 5 per cent.
    EXPECT_DOUBLE_EQ(field(r.raktAzon, "AfaErtek"), 0.5);
}

// A database error in the middle of an operation leaves no trace, placeholder rows included.
TEST_F(StockTest, ErrorInsideAnOperationRollsEverythingBack)
{
    const qint64 a = post(Receipt("00000001", D(2, 10), kLiszt, 10, 10));
    // The trigger aborts any change of Anyag.NyilvAr, which posting, modifying and deleting each
    // reach after their other writes.
    db->exec("CREATE TRIGGER r1.fail BEFORE UPDATE OF NyilvAr ON Anyag BEGIN SELECT RAISE(ABORT, 'no'); END");
    const QByteArray before = snapshot();
    // The error is raised from inside the operation, and all of its earlier writes are undone.
    EXPECT_THROW(ledger->PostRaktarTetel(Receipt("00000002", D(2, 11), kLiszt, 1, 1)), db::DbError);
    EXPECT_EQ(snapshot(), before);
    EXPECT_THROW(ledger->PostRaktarTetel(Modify(a, Receipt("00000001", D(2, 12), kLiszt, 1, 1))), db::DbError);
    EXPECT_EQ(snapshot(), before);
    EXPECT_THROW(ledger->DeleteRaktarTetel(a), db::DbError);
    EXPECT_EQ(snapshot(), before);
    // No transaction is left open after the errors.
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(StockTest, AutomaticIssueDocument)
{
    post(Receipt("00000001", D(3, 1), kLiszt, 10, 10));
    post(Receipt("00000001", D(3, 1), kCukor, 10, 10));
    EXPECT_EQ(counter(2024), "00002");
    // Reserving takes the counter's current value, 2024/00002, and advances the counter to 00003
    // at once.
    const QString id = ledger->ReserveSorszam(D(3, 2));
    EXPECT_EQ(id, "2024/00002");
    EXPECT_EQ(counter(2024), "00003");

    auto line = [&](const Mat& m, double menny) {
        TetelInput in = Issue("00000002", D(3, 2), m, menny, "07", "00001");
        in.origin = Origin::Automatic;
        in.sorszam = id;
        return ledger->PostRaktarTetel(in);
    };
    Context x = ctx;
    x.displayNew = true;
    // Work year 2023 with displayNew set: an ordinary posting would warn and confirm here.
    x.munkaEv = 2023;
    setContext(x);
    const PostResult first = line(kLiszt, 4);
    ASSERT_TRUE(first.posted);
    EXPECT_TRUE(first.messages.empty());  // no work-year warning, no confirmation
    EXPECT_FALSE(first.newDocument);
    EXPECT_EQ(text(first.raktAzon, "Sorszam"), id);
    // The same material a second time on one document is refused, and the message names it.
    const PostResult dup = line(kLiszt, 1);
    ASSERT_EQ(dup.messages.size(), 1u);
    EXPECT_EQ(dup.messages[0].text,
              "Ezen a bizonylaton már létezik ilyen anyag:\rLiszt\rEgy bizonylaton nem lehetnek azonos anyagok!");
    const PostResult second = line(kCukor, 3);
    ASSERT_TRUE(second.posted);
    // Lines with a reserved identifier do not advance the counter.
    EXPECT_EQ(counter(2024), "00003");

    // Both lines are deleted, and the counter goes back to 00002 because it stood right after the
    // reserved id.
    const auto results = ledger->RollbackBizonylat({first.raktAzon, second.raktAzon}, id);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].deleted && results[1].deleted);
    EXPECT_EQ(counter(2024), "00002");
    EXPECT_DOUBLE_EQ(figures(kLiszt).keszletMennyiseg, 10);
    // Given back once only: the counter no longer stands right after it.
    EXPECT_FALSE(ledger->ReleaseSorszam(id));
    EXPECT_EQ(counter(2024), "00002");
    // Once a document has been numbered after the reservation, giving it back would
    // hand that document's identifier out again: the counter stays.
    const QString again = ledger->ReserveSorszam(D(3, 2));
    post(Receipt("00000003", D(3, 2), kLiszt, 1, 1));
    EXPECT_EQ(counter(2024), "00004");
    EXPECT_FALSE(ledger->ReleaseSorszam(again));
    EXPECT_EQ(counter(2024), "00004");
    // Malformed identifiers are refused and leave the counter alone.
    for (const char* bad : {"", "2024", "2024/x", "év/00003"})
        EXPECT_FALSE(ledger->ReleaseSorszam(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(counter(2024), "00004");
    expectConsistent();
}

// The walk reads from its start row on and writes only what changed; the dry run writes nothing.
TEST_F(StockTest, RecalcKeszletWritesOnlyChangedRows)
{
    post(Receipt("00000001", D(2, 10), kLiszt, 10, 10));
    const qint64 issue = post(Issue("00000002", D(2, 11), kLiszt, 4));
    post(Receipt("00000003", D(2, 12), kLiszt, 1, 10));
    // Three rows are read, and none is written when every stored figure already matches.
    WalkResult w = ledger->RecalcKeszlet(kLiszt.fok, kLiszt.nyilv);
    EXPECT_EQ(w.rowsRead, 3);
    EXPECT_EQ(w.rowsWritten, 0);
    // Starting at the issue reads only it and the receipt after it.
    EXPECT_EQ(ledger->RecalcKeszlet(kLiszt.fok, kLiszt.nyilv, issue).rowsRead, 2);

    // A quantity changed behind the ledger's back: the dry run refuses and writes nothing.
    db->exec("UPDATE \"Raktar.DB\" SET TetelMenny = 12 WHERE RaktAzon = :id", {{":id", issue}});
    const QByteArray before = snapshot();
    w = ledger->RecalcKeszlet(kLiszt.fok, kLiszt.nyilv, 0, 0, Pass::DryRun);
    EXPECT_TRUE(w.refused);
    EXPECT_EQ(snapshot(), before);
    db->exec("UPDATE \"Raktar.DB\" SET TetelMenny = 6 WHERE RaktAzon = :id", {{":id", issue}});
    // A dry run writes no row, even when rows differ from what it computes.
    EXPECT_EQ(ledger->RecalcKeszlet(kLiszt.fok, kLiszt.nyilv, 0, 0, Pass::DryRun).rowsWritten, 0);
    w = ledger->RecalcKeszlet(kLiszt.fok, kLiszt.nyilv, issue);
    EXPECT_FALSE(w.refused);
    // Both the issue and the receipt after it change. The final quantity is 10 − 6 + 1 = 5.
    EXPECT_EQ(w.rowsWritten, 2);
    EXPECT_DOUBLE_EQ(w.q, 5);
    expectConsistent();
}

// Every statement a posting, a modification, a deletion or the document numbering
// runs reaches the ledger through an index or by row id: its cost follows the
// material's rows and the document's, never the size of the ledger.
TEST_F(StockTest, NoOperationScansTheLedger)
{
    post(Receipt("00000001", D(1, 5), kLiszt, 10, 100));
    post(Issue("00000002", D(1, 9), kLiszt, 2));
    std::set<std::string> statements;
    // With SQLITE_TRACE_STMT, SQLite calls back with the prepared statement at each run.
    // sqlite3_sql gives its original text, and the set keeps one copy of each statement.
    sqlite3_trace_v2(
        db->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* out, void* stmt, void*) {
            static_cast<std::set<std::string>*>(out)->insert(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            return 0;
        },
        &statements);
    // The back-dated receipt revalues the later issue, so the walk runs here as well.
    const qint64 back = post(Receipt("00000003", D(1, 7), kLiszt, 5, 120));  // a later row is revalued
    post(Modify(back, Receipt("00000003", D(1, 8), kLiszt, 6, 120)));        // moved: replaced
    const qint64 gone = post(Issue("00000004", D(1, 10), kLiszt, 1));
    EXPECT_TRUE(ledger->DeleteRaktarTetel(gone).deleted);
    ledger->ProposeBizSzam();
    ledger->NextSorszam("00000005", D(1, 11), "BE");
    // Tracing stops before the plans are asked for, so the EXPLAIN statements do not enter the set
    // while it is being walked.
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);

    // Matches a plan step that scans a table whose name contains the word Raktar.
    const QRegularExpression ledgerScan(QStringLiteral("^SCAN \\S*\\bRaktar\\b"));
    int plans = 0;
    for (const std::string& sql : statements) {
        const QString text = QString::fromStdString(sql);
        // Transaction control statements have no query plan.
        if (QRegularExpression(QStringLiteral("^(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE)\\b")).match(text).hasMatch())
            continue;
        db::Statement plan(*db, QStringLiteral("EXPLAIN QUERY PLAN ") + text);
        while (plan.step()) {
            ++plans;
            // Column 3 of EXPLAIN QUERY PLAN is the detail text of the step.
            EXPECT_FALSE(ledgerScan.match(plan.value(3).toString()).hasMatch())
                << sql << "\n" << plan.value(3).toString().toStdString();
        }
    }
    // More than 10 plan steps shows that the trace actually caught the operations' statements.
    EXPECT_GT(plans, 10);
}
