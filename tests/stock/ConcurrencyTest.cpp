// Two processes posting to the same material at once: the transactions keep
// their walks and the identifier counter apart, so nothing is lost.
#include "StockFixture.h"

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
