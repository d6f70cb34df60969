// Two processes posting to the same material at once: the transactions keep
// their walks and the identifier counter apart, so nothing is lost.
#include "StockFixture.h"

#include "../TwoProcesses.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace stocktest;

namespace {

// One workstation: a receipt of 2 and an issue of 1 on each of 40 days, each a
// new document. The second one goes backwards in time, walking over the first's rows.
int Workstation(const QString& dir, const Context& ctx, int station)
{
    try {
        db::Database db(dir);
        db.setDefaultStoreRoom(1);
        StockLedger ledger(db, ctx);
        for (int i = 0; i < 40; ++i) {
            const QDate d = D(2, 1).addDays(station == 0 ? i : 39 - i);
            const QString in = QString::number(1000 * station + 2 * i + 1).rightJustified(8, '0');
            const QString out = QString::number(1000 * station + 2 * i + 2).rightJustified(8, '0');
            if (!ledger.PostRaktarTetel(StockTest::Receipt(in, d, kLiszt, 2, 10 + i)).posted)
                return 1;
            if (!ledger.PostRaktarTetel(StockTest::Issue(out, d, kLiszt, 1)).posted)
                return 1;
        }
        return 0;
    } catch (const db::DbError&) {
        return 2;
    }
}

}  // namespace

TEST_F(StockTest, TwoProcessesPostingTheSameMaterialLoseNothing)
{
    close();  // a connection must not cross a fork
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[2];
    for (int station = 0; station < 2; ++station) {
        children[station] = fork();
        ASSERT_GE(children[station], 0);
        if (children[station] == 0) {
            ::close(gate[1]);
            char c;
            while (read(gate[0], &c, 1) > 0) {
            }
            _exit(Workstation(tmp.path(), ctx, station));
        }
    }
    ::close(gate[0]);
    ::close(gate[1]);  // both start now
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    open();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toInt(), 160);
    EXPECT_DOUBLE_EQ(figures(kLiszt).keszletMennyiseg, 80);
    expectConsistent();
    // Every document got its own identifier.
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT Sorszam) FROM \"Raktar.DB\"").toInt(), 160);
    EXPECT_EQ(counter(2024), "00161");
}

// Two workstations open a new document on the same day and get the same proposal;
// the second to post its first line gets the next number. Each document keeps
// the rows of one workstation under one identifier.
TEST_F(StockTest, TwoWorkstationsOpeningNewDocumentsGetOneDocumentEach)
{
    post(Receipt("00000001", D(2, 1), kLiszt, 100, 10));
    post(Receipt("00000001", D(2, 1), kCukor, 100, 10));
    close();
    // A form's document: the number proposed when it opened, the first line, then the second.
    auto station = [this](const char* user, const std::function<void(char)>& between) {
        db::Database db(tmp.path());
        db.setDefaultStoreRoom(1);
        Context c = ctx;
        c.loginUser = user;
        StockLedger ledger(db, c);
        const QString proposal = ledger.ProposeBizSzam();
        between('p');  // both have proposed
        TetelInput first = Issue(proposal, D(2, 5), kLiszt, 1);
        first.proposedNumber = true;
        const PostResult r = ledger.PostRaktarTetel(first);
        between('1');  // first lines posted
        TetelInput second = Issue(r.bizSzam, D(2, 5), kCukor, 1);
        return r.posted && ledger.PostRaktarTetel(second).posted ? r : PostResult{};
    };
    gabrolix::testing::OtherWorkstation other([&](gabrolix::testing::OtherWorkstation& me) {
        const PostResult r = station("b", [&](char step) {
            if (step == 'p') {
                me.send('p');
                me.receive();  // the first station's first line is in
            }
        });
        const bool ok = r.posted && r.bizSzam == "00000003" && r.messages.size() == 1
                        && r.messages[0].id == MessageId::Renumbered;
        return ok ? 0 : 1;
    });
    ASSERT_TRUE(other.started());
    const PostResult mine = station("a", [&](char step) {
        if (step == 'p')
            other.receive();
        else
            other.send('1');
    });
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(mine.bizSzam, "00000002");
    EXPECT_TRUE(mine.messages.empty());

    open();
    db::Statement st(*db, "SELECT BizSzam, COUNT(*), COUNT(DISTINCT \"User\"), MIN(\"User\"), COUNT(DISTINCT Sorszam) "
                          "FROM \"Raktar.DB\" WHERE Datum = :d GROUP BY BizSzam ORDER BY BizSzam");
    st.bind(":d", D(2, 5));
    for (const auto& [biz, user] : {std::pair{"00000002", "a"}, std::pair{"00000003", "b"}}) {
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0).toString(), biz);
        EXPECT_EQ(st.int64(1), 2);
        EXPECT_EQ(st.int64(2), 1);
        EXPECT_EQ(st.value(3).toString(), user);
        EXPECT_EQ(st.int64(4), 1);
    }
    EXPECT_FALSE(st.step());
    st.reset();
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT Sorszam) FROM \"Raktar.DB\" WHERE Datum = :d", {{":d", D(2, 5)}}).toInt(), 2);
    expectConsistent();
}
