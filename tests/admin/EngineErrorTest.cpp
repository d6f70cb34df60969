// Failures of the engine as a workstation's user meets them: a Hungarian
// sentence for the kind of failure with the engine's text as a detail, never
// the statement, and the posting that met it undone whole.
#include "../TwoProcesses.h"
#include "AdminFixture.h"

#include "db/DbError.h"

#include <QDirIterator>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace admintest;
using gabrolix::testing::OtherWorkstation;

namespace {

constexpr uid_t kCreator = 40011;  // the user whose program was killed
constexpr uid_t kNext = 40012;     // the next user to post

class EngineErrorTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        close();
        ShareWithEveryone(tmp.path());
    }

    // Store room 1's journal as a kill leaves it between SQLite making it and giving
    // it the database file's access: empty, of its creator, with the creator's umask.
    void leaveJournal(mode_t mode) const
    {
        const QByteArray journal = QFile::encodeName(dbPath + "/Raktar_1/gabrolix.sqlite-journal");
        const int fd = ::open(journal.constData(), O_CREAT | O_EXCL | O_WRONLY, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchmod(fd, mode), 0);
        ASSERT_EQ(::fchown(fd, kCreator, kCreator), 0);
        ::close(fd);
    }

    // A receipt posted by `uid` on a connection of its own: "posted", or the message it got.
    QString postAs(uid_t uid, int n)
    {
        const QString said = QDir(tmp.path()).filePath(QStringLiteral("valasz%1.txt").arg(n));
        OtherWorkstation other([&](OtherWorkstation&) {
            if (::setgid(uid) != 0 || ::setuid(uid) != 0)
                return 90;
            QString text = QStringLiteral("posted");
            try {
                open();
                const QString biz = QStringLiteral("24%1").arg(500 + n, 6, 10, QChar('0'));
                if (!post(1, Receipt(biz, QDate(2024, 9, 2), "0001", 1, 300)).posted)
                    text = QStringLiteral("refused");
            } catch (const gabrolix::db::DbError& e) {
                text = e.message();
            }
            close();
            QFile f(said);
            return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 ? 0 : 91;
        });
        EXPECT_EQ(other.wait(), 0);
        QFile f(said);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::map<QString, QStringList> ledger()
    {
        open();
        auto all = tables();
        close();
        return all;
    }
};

}  // namespace

// Under umask 077 the journal is its creator's alone: every other user is refused
// access until the creator's next write takes it away. Under umask 022 others read
// it but cannot write it: the first posting meets an I/O error, its rollback takes
// the journal away, and the next one goes through.
TEST_F(EngineErrorTest, AJournalLeftByAKillTellsTheNextUserWhatFailedAndLeavesNothingHalfDone)
{
    const struct {
        mode_t mode;
        const char* sentence;
        const char* detail;
        bool retryPosts;
    } cases[] = {
        {0600, "Az adatbázis fájljához nincs hozzáférési jogosultság.", "unable to open database file", false},
        {0644, "Az adatbázis fájljának olvasása vagy írása nem sikerült", "disk I/O error", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        leaveJournal(c.mode);
        const auto before = ledger();
        const QString text = postAs(kNext, ++n);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.sentence))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r(%1)").arg(QLatin1String(c.detail)))) << text.toStdString();
        for (const char* sql : {"Sorszam", "UPDATE", "INSERT", "Adatbázis hiba"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(sql))) << text.toStdString();
        EXPECT_EQ(ledger(), before);
        EXPECT_EQ(QFile::exists(dbPath + "/Raktar_1/gabrolix.sqlite-journal"), !c.retryPosts);

        EXPECT_EQ(postAs(kNext, ++n), c.retryPosts ? QStringLiteral("posted") : text);
        if (!c.retryPosts) {
            EXPECT_EQ(ledger(), before);
            EXPECT_EQ(postAs(kCreator, ++n), "posted");
            EXPECT_EQ(postAs(kNext, ++n), "posted");
        }
        EXPECT_FALSE(QFile::exists(dbPath + "/Raktar_1/gabrolix.sqlite-journal"));
    }
}
