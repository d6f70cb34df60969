#include "../TwoProcesses.h"
#include "db/Database.h"
#include "db/LockWait.h"
#include "db/SystemError.h"
#include "db/Snapshot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <fcntl.h>
#include <sqlite3.h>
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

// ---------------------------------------------------------------- lock waits

namespace {

using gabrolix::testing::OtherWorkstation;

const QString kLocked = QString::fromUtf8("Az adatbázist egy másik felhasználó zárolja. Próbálja újra később!");

class LockWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        Database db(tmp.path(), Database::Mode::Create);
        db.createRootTables();
        db.createStoreRoom(1);
        db.createStoreRoom(2);
    }
    void TearDown() override { Database::setLockWaitHook({}); }

    // A connection on store room `room`; opened after the fork, never before.
    std::unique_ptr<Database> open(int room) const
    {
        auto db = std::make_unique<Database>(tmp.path());
        db->setDefaultStoreRoom(room);
        return db;
    }
    static void addRow(Database& db, const char* user)
    {
        db.exec("INSERT INTO \"Raktar.DB\" (FokSzla, NyilvSzam, \"User\", TetelMenny) VALUES ('101', '0001', :u, 1)",
                {{":u", QString(user)}});
    }
    int rows(int room, const char* user) const
    {
        return open(room)
            ->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE \"User\" = :u", {{":u", QString(user)}})
            .toInt();
    }

    QTemporaryDir tmp;
};

}  // namespace

// A posting in store room 2 commits while one in store room 1 holds its
// transaction; that one writes only its own file, so it commits alone.
TEST_F(LockWaitTest, StoreRoomTwoCommitsWhileStoreRoomOneIsWritten)
{
    OtherWorkstation other([this](OtherWorkstation& me) {
        me.receive();  // store room 1 is being written
        auto db = open(2);
        db->setLockWaitLimit(0);  // a wait at all is the fault: no need to sit it out
        try {
            Transaction tx(*db);
            addRow(*db, "room2");
            tx.commit();
        } catch (const DatabaseLocked&) {
            me.send('x');
            return 1;
        }
        me.send('c');
        return 0;
    });
    ASSERT_TRUE(other.started());
    auto db = open(1);
    Transaction tx(*db);
    addRow(*db, "room1");
    EXPECT_EQ(sqlite3_txn_state(db->handle(), "r1"), SQLITE_TXN_WRITE);
    EXPECT_NE(sqlite3_txn_state(db->handle(), "main"), SQLITE_TXN_WRITE);  // no super-journal
    other.send('h');
    EXPECT_EQ(other.receive(), 'c');  // while this transaction is still open
    tx.commit();
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(rows(1, "room1"), 1);
    EXPECT_EQ(rows(2, "room2"), 1);
}

// A writer that meets another's lock waits, tells the hook (the shell's progress
// box) while it does, and gets through once the lock is gone.
TEST_F(LockWaitTest, WaitingWriterTellsTheHookAndGetsThrough)
{
    OtherWorkstation other([this](OtherWorkstation& me) {
        std::vector<int> told;
        Database::setLockWaitHook([&](int waited) {
            if (told.empty())
                me.send('w');  // waiting now: the holder may let go
            told.push_back(waited);
        });
        me.receive();
        auto db = open(1);
        Transaction tx(*db);
        addRow(*db, "waiter");
        tx.commit();
        // Told while waiting, then once that the wait is over.
        const bool ok = told.size() >= 2 && told.front() >= 0 && told.back() == -1
                        && std::count(told.begin(), told.end(), -1) == 1;
        me.send('c');
        return ok ? 0 : 1;
    });
    ASSERT_TRUE(other.started());
    auto db = open(1);
    Transaction tx(*db);
    addRow(*db, "holder");
    other.send('h');
    EXPECT_EQ(other.receive(), 'w');
    tx.commit();
    EXPECT_EQ(other.receive(), 'c');
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(rows(1, "holder"), 1);
    EXPECT_EQ(rows(1, "waiter"), 1);
}

// After the wait limit the operation is refused with the message, having written
// nothing: at the start of the transaction (another writer) and at its commit
// (another's reading holds the file).
TEST_F(LockWaitTest, GivesUpAfterTheLimitHavingWrittenNothing)
{
    for (const bool atCommit : {false, true}) {
        SCOPED_TRACE(atCommit ? "at the commit" : "at the start");
        OtherWorkstation other([this, atCommit](OtherWorkstation& me) {
            me.receive();
            auto db = open(1);
            db->setLockWaitLimit(0);
            QString message;
            try {
                Transaction tx(*db);
                addRow(*db, "refused");
                tx.commit();
            } catch (const DatabaseLocked& e) {
                message = e.message();
            }
            const bool nothing = db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE \"User\" = 'refused'").toInt() == 0;
            me.send('d');
            return message == kLocked && nothing && !db->inTransaction() ? 0 : 1;
        });
        ASSERT_TRUE(other.started());
        auto db = open(1);
        std::unique_ptr<Transaction> writer;
        std::unique_ptr<Statement> reader;
        if (atCommit) {  // a read in progress: the writer may start but not commit
            addRow(*db, "x");
            reader = std::make_unique<Statement>(*db, "SELECT * FROM \"Raktar.DB\"");
            ASSERT_TRUE(reader->step());
        } else {
            writer = std::make_unique<Transaction>(*db);
            addRow(*db, "holder");
        }
        other.send('h');
        EXPECT_EQ(other.receive(), 'd');
        EXPECT_EQ(other.wait(), 0);
        reader.reset();
        writer.reset();
        EXPECT_EQ(rows(1, "refused"), 0);
    }
}

// A wait without end (a restore's for a file it has begun to replace) says what it waits
// for and who holds the file, where the system tells: a reader in another process by its
// process, program and user (run as root, the reader is another user's); a lock of no
// process (an open file description's) as one the system names nobody for. Stopped from
// the hook, it ends at once, holding nothing.
TEST_F(LockWaitTest, AWaitWithoutEndSaysWhatItWaitsForAndWhoHoldsIt)
{
    constexpr uid_t kReader = 40011;
    const uid_t reader = ::geteuid() == 0 ? kReader : ::getuid();
    const QString file = QDir(tmp.path()).filePath("Raktar_1/gabrolix.sqlite");
    const QByteArray name = QFile::encodeName(file);
    QFile comm("/proc/self/comm");  // the holder's too: a fork keeps it
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString program = QString::fromLocal8Bit(comm.readAll().trimmed());
    const struct {
        const char* holder;
        bool told;
    } cases[] = {{"an SQLite reader", true}, {"an open file description's lock", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        OtherWorkstation other([&](OtherWorkstation& me) {
            sqlite3* db = nullptr;
            if (c.told) {
                if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
                    || sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)
                           != SQLITE_OK
                    || (reader == kReader && ::setresuid(kReader, kReader, kReader) != 0))
                    return 2;
            } else {
                struct flock lock {};
                lock.l_type = F_RDLCK;
                lock.l_whence = SEEK_SET;
                lock.l_start = 0x40000002;
                lock.l_len = 510;
                const int fd = ::open(name.constData(), O_RDONLY);
                if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0)
                    return 2;
            }
            me.send('h');
            me.receive();
            // What the stopped wait left: nothing of its locks stands in a write's way.
            if (!c.told)
                return 0;
            return sqlite3_exec(db, "COMMIT; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK
                       ? 0
                       : 3;
        });
        ASSERT_TRUE(other.started());
        ASSERT_EQ(other.receive(), 'h');
        QStringList said;
        int over = 0;
        Database::setLockWaitHook([&](int waited) {
            if (waited < 0) {
                ++over;
                return;
            }
            said << EndlessWaitText();
            StopLockWait();
        });
        EXPECT_THROW({ ExclusiveFile held(file, ExclusiveFile::kUntilFree); }, LockWaitStopped);
        Database::setLockWaitHook({});
        EXPECT_EQ(over, 1);
        EXPECT_EQ(EndlessWaitText(), QString());
        ASSERT_EQ(said.size(), 1);
        const QString& text = said.front();
        EXPECT_TRUE(text.contains("egy másik munkaállomás elengedje ezt a fájlt:\r" + QDir::toNativeSeparators(file)))
            << text.toStdString();
        EXPECT_TRUE(text.contains("leállítja")) << text.toStdString();
        if (c.told) {
            EXPECT_TRUE(text.contains(QString("A fájlt a(z) %1 azonosítójú folyamat zárolja (program: %2, felhasználó: %3).")
                                          .arg(other.pid())
                                          .arg(program, OwnerName(reader))))
                << text.toStdString();
        } else {
            EXPECT_TRUE(text.contains("Hogy melyik folyamat zárolja, azt a rendszer nem mondja meg.")) << text.toStdString();
        }
        other.send('e');
        EXPECT_EQ(other.wait(), 0);
    }
}
