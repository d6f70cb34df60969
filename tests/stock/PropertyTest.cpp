// Thousands of random postings, changes and deletions: after them a recomputation
// of every material from scratch agrees with what the ledger stores, and every
// refused operation left the tables exactly as they were.
#include "StockFixture.h"

#include <random>
#include <set>

using namespace stocktest;

namespace {

// The bool parameter switches the context's kiadAr, typed issue values, on or off.
class RandomLedgerTest : public StockTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(RandomLedgerTest, FullRecomputationAgreesWithTheLedger)
{
    const bool kiadAr = GetParam();
    // setContext updates the fixture's copy as well, so the ledger and expectConsistent agree on
    // the mode.
    Context x = ctx;
    x.kiadAr = kiadAr;
    setContext(x);

    // Four materials with 2, 0, 1 and 3 quantity decimals.
    const Mat mats[] = {kLiszt, kCukor, kRound[1], kRound[3]};
    // Each mode has a fixed seed, so a failing run repeats exactly.
    std::mt19937 rng(kiadAr ? 20240611u : 19990101u);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto qty = [&](double hi) { return RoundHalfEven(uniform(0, hi), 3); };
    auto date = [&] { return D(2, 1).addDays(pick(60)); };
    // Only 60 document numbers over 60 days make clashes frequent enough to produce Duplicate and
    // PartnerDiffers refusals.
    auto biz = [&] { return QString::number(1 + pick(60)).rightJustified(8, '0'); };
    auto issue = [&](const Mat& m) {
        TetelInput in = Issue(biz(), date(), m, qty(20), pick(2) ? "03" : "06", pick(2) ? "00001" : "00004");
        in.tetelErtek = RoundHalfEven(in.tetelMenny * uniform(1, 80), 2);
        // Nine issues in ten use '01', the rest '02' or none, matching the rates expectConsistent
        // knows.
        in.afaKod = pick(10) ? "01" : (pick(2) ? "02" : "");
        return in;
    };
    auto receipt = [&](const Mat& m) {
        return Receipt(biz(), date(), m, qty(30), RoundHalfEven(uniform(0.5, 100), 2), pick(2) ? "01" : "02",
                       pick(2) ? "00002" : "00003");
    };

    int posted = 0, refused = 0, deleted = 0, modified = 0;
    std::set<Refusal> refusals;
    auto tally = [&](const PostResult& r) {
        refusals.insert(r.refusal);
        return r.posted;
    };
    for (int op = 0; op < 1500; ++op) {
        const QByteArray before = snapshot();
        // 35 % receipts, 30 % issues, 5 % automatic '07' issues, 15 % modifications and 15 %
        // deletions.
        const int kind = pick(100);
        const Mat& m = mats[pick(4)];
        bool done = false;
        if (kind < 35) {
            TetelInput in = receipt(m);
            // About one receipt in a hundred becomes an opening row on February 1 to 3.
            if (pick(100) == 0) {  // an opening row now and then
                in.mozgnem = "00";
                in.bizSzam = "00000000";
                in.datum = D(2, 1 + pick(3));
            }
            done = tally(ledger->PostRaktarTetel(in));
            posted += done;
        } else if (kind < 65) {
            done = tally(ledger->PostRaktarTetel(issue(m)));
            posted += done;
        } else if (kind < 70) {
            TetelInput in = issue(m);
            in.mozgnem = "07";
            in.partAzon = "00001";
            in.origin = Origin::Automatic;
            in.sorszam = "2024/00999";
            done = tally(ledger->PostRaktarTetel(in));
            posted += done;
        } else {
            const int rows = db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toInt();
            if (rows == 0)
                continue;
            db::Statement st(*db, "SELECT RaktAzon, BK, BizSzam, Datum, FokSzla, NyilvSzam, Mozgnem, PartAzon "
                                  "FROM \"Raktar.DB\" ORDER BY RaktAzon LIMIT 1 OFFSET :k");
            st.bind(":k", pick(rows));
            ASSERT_TRUE(st.step());
            const qint64 id = st.int64(0);
            const bool isReceipt = st.value(1).toString() == "BE";
            if (kind < 85) {
                // Change some of quantity, value, date, number, movement type and material.
                const Mat& target = pick(5) ? m : mats[pick(4)];
                TetelInput in = isReceipt ? receipt(target) : issue(target);
                // Half the time the row keeps its date, number and partner, and a third of the
                // time its material. An opening stays an opening.
                if (pick(2)) {
                    in.datum = st.value(3).toDate();
                    in.bizSzam = st.value(2).toString();
                    in.partAzon = st.value(7).toString();
                }
                if (pick(3) == 0) {
                    in.fokSzla = st.value(4).toString();
                    in.nyilvSzam = st.value(5).toString();
                }
                if (st.value(6).toString() == "00")
                    in.mozgnem = "00";
                // The SELECT is finished before the ledger writes to the table it reads.
                st.reset();
                done = tally(ledger->PostRaktarTetel(Modify(id, in)));
                modified += done;
            } else {
                st.reset();
                const DeleteResult r = ledger->DeleteRaktarTetel(id);
                done = r.deleted;
                refusals.insert(r.refusal);
                deleted += done;
            }
        }
        // A refused operation must leave every posting table byte for byte as it was.
        if (!done) {
            ++refused;
            ASSERT_EQ(snapshot(), before) << "operation " << op;
        }
        // A full check every 500 operations, stopping at the first failure so it does not cascade.
        if (op % 500 == 499) {
            expectConsistent(kiadAr);
            if (HasFailure())
                return;
        }
    }
    expectConsistent(kiadAr);
    // The run must have exercised every road.
    EXPECT_GT(posted, 400);
    EXPECT_GT(modified, 100);
    EXPECT_GT(deleted, 100);
    EXPECT_GT(refused, 100);
    // Each of these refusal kinds must have occurred at least once.
    for (Refusal r : {Refusal::Negative, Refusal::Duplicate, Refusal::PartnerDiffers, Refusal::BeforeOpening})
        EXPECT_TRUE(refusals.count(r)) << int(r);
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toInt(), 100);
}

INSTANTIATE_TEST_SUITE_P(KiadAr, RandomLedgerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Typed" : "Average"; });
