// The mark that something is open at a workstation now: a lock of its own open file
// description on a byte of a lock file beside the database, told to every other
// description, and nothing foreign at the lock file's name taken for it.
#include "../TwoProcesses.h"

#include "db/Database.h"
#include "db/NoFollow.h"
#include "db/OpenMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gabrolix::db;

namespace {

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(nem olvasható)");
}

// Whether any description holds a lock on the byte of the file, asked of one of its own.
bool Locked(const QString& file, off_t byte)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

}  // namespace

// Another description sees each byte marked until the mark lets it go or ends, in this
// process too: a look at the lock file by another descriptor, closed again, ends no mark.
TEST(OpenMarkTest, AMarkIsSeenByEveryOtherDescriptionUntilItIsLetGo)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = QDir(tmp.path()).filePath("jel.zar");
    auto holder = std::make_unique<OpenMark>(tmp.path(), "jel.zar");
    ASSERT_EQ(holder->error(), "");
    ASSERT_TRUE(holder->mark(5));
    ASSERT_TRUE(holder->mark(1 << 30));
    OpenMark asker(tmp.path(), "jel.zar");
    ASSERT_EQ(asker.error(), "");
    EXPECT_EQ(asker.markedElsewhere(5), std::optional<bool>(true));
    EXPECT_EQ(asker.markedElsewhere(1 << 30), std::optional<bool>(true));
    EXPECT_EQ(asker.markedElsewhere(6), std::optional<bool>(false));
    EXPECT_EQ(holder->markedElsewhere(5), std::optional<bool>(false)) << "its own mark";
    {
        QFile look(file);
        ASSERT_TRUE(look.open(QIODevice::ReadOnly));
    }
    EXPECT_EQ(asker.markedElsewhere(5), std::optional<bool>(true));

    holder->keepOnly(1 << 30);
    EXPECT_EQ(asker.markedElsewhere(5), std::optional<bool>(false));
    EXPECT_EQ(asker.markedElsewhere(1 << 30), std::optional<bool>(true));
    holder.reset();
    EXPECT_EQ(asker.markedElsewhere(1 << 30), std::optional<bool>(false));
    EXPECT_EQ(Bytes(file), "");
}

// At the lock file's name: a link to another user's file, a second name of it, a pipe,
// or a database file this process holds locked. Each is refused naming it, and nothing
// is followed, waited on, written, locked, or closed (which would let go of SQLite's
// locks on the database file: another process still finds them held).
TEST(OpenMarkTest, NothingForeignAtTheLockFilesNameIsFollowedWaitedOnOrClosed)
{
    QTemporaryDir tmp, elsewhere;
    ASSERT_TRUE(tmp.isValid() && elsewhere.isValid());
    const QString root = tmp.path();
    const QString name = QDir(root).filePath("jel.zar");
    const QString victim = QDir(elsewhere.path()).filePath("titok.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("titok");
    }
    const QByteArray at = QFile::encodeName(name);
    const QString dbFile = QDir(root).filePath("gabrolix.sqlite");
    std::unique_ptr<Database> database;
    std::unique_ptr<Transaction> writing;
    const struct {
        const char* what;
        std::function<bool()> put;
        QString refusal;
    } cases[] = {
        {"link", [&] { return QFile::link(victim, name); }, LinkRefusal(name)},
        {"second name", [&] { return ::link(QFile::encodeName(victim).constData(), at.constData()) == 0; },
         LinkRefusal(name)},
        {"pipe", [&] { return ::mkfifo(at.constData(), 0644) == 0; },
         QStringLiteral("A zárfájl nem nyitható meg: %1 (nem közönséges fájl)").arg(name)},
        {"database file",
         [&] {
             database = std::make_unique<Database>(root, Database::Mode::Create);
             database->createRootTables();
             writing = std::make_unique<Transaction>(*database, std::vector<int>{Transaction::kRoot});
             database->exec("UPDATE login SET SecurLevel = SecurLevel");
             return ::rename(QFile::encodeName(dbFile).constData(), at.constData()) == 0;
         },
         QStringLiteral("A zárfájl nem nyitható meg: %1 (a program egyik nyitott adatbázisfájlja áll a helyén)")
             .arg(name)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.put());
        {
            OpenMark mark(root, "jel.zar");
            EXPECT_EQ(mark.error(), c.refusal);
            EXPECT_FALSE(mark.mark(1));
            EXPECT_FALSE(Locked(victim, 1));
            EXPECT_EQ(mark.markedElsewhere(1), std::nullopt);
            EXPECT_EQ(mark.error(), c.refusal);
        }
        EXPECT_EQ(Bytes(victim), "titok");
        if (writing) {
            // SQLite's write lock on the file (its reserved byte) is still this process's.
            gabrolix::testing::OtherWorkstation other([&](gabrolix::testing::OtherWorkstation&) {
                const int fd = ::open(at.constData(), O_RDONLY);
                struct flock fl {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = 0x40000000 + 1;
                fl.l_len = 1;
                return fd >= 0 && ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type == F_WRLCK && fl.l_pid == ::getppid()
                           ? 0
                           : 1;
            });
            EXPECT_EQ(other.wait(), 0);
            ASSERT_EQ(::rename(at.constData(), QFile::encodeName(dbFile).constData()), 0);
            writing.reset();
        } else {
            ASSERT_EQ(::unlink(at.constData()), 0);
        }
    }
}
