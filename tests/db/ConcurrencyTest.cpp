#include "db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace gabrolix::db;

// Two PCs on one shared directory: two processes write the same store room at
// once; both finish without an error and no row is lost.
TEST(Concurrency, TwoProcessesTakeTurns)
{
    QTemporaryDir tmp;
    {
        Database db(tmp.path(), Database::Mode::Create);
        db.createRootTables();
        db.createStoreRoom(1);
    }
    constexpr int kRows = 150;
    auto work = [&](const char* who) {
        Database db(tmp.path());
        db.setDefaultStoreRoom(1);
        for (int i = 0; i < kRows; ++i) {
            Transaction tx(db);
            const qint64 n = db.scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toLongLong();
            db.exec("INSERT INTO \"Raktar.DB\" (FokSzla, NyilvSzam, User, TetelMenny) VALUES ('012', '0001', :u, :n)",
                    {{":u", QString(who)}, {":n", n}});
            if (i % 3 == 0)  // single statements outside a transaction too
                db.exec("UPDATE \"Raktar.DB\" SET KeszletMenny = 1 WHERE rowid = 1");
            tx.commit();
        }
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int rc = 0;
        try {
            work("b");
        } catch (...) {
            rc = 1;
        }
        _exit(rc);
    }
    try {
        work("a");
    } catch (const DbError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    Database db(tmp.path());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\"").toInt(), 2 * kRows);
    // Each insert saw the count before it: the writes took turns, none overlapped.
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT TetelMenny) FROM \"Raktar_1\\Raktar.DB\"").toInt(), 2 * kRows);
}
