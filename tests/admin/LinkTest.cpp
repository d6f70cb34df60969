// Links planted in the shared database folder by whoever may write it: the
// restore, its rollback, the recovery at start, the backup, the safety copy and
// the error report's archive refuse them naming them, and read and write
// nothing through them. The folder reached through a link stays accepted (see
// RestoreAndRecoveryWorkThroughALinkedFolder).
#include "AdminFixture.h"

#include "admin/backup/BackupWork.h"
#include "admin/backup/RestoreError.h"
#include "admin/Inet.h"
#include "db/DbError.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#include <zip.h>

using namespace admintest;
using namespace gabrolix::admin;

namespace {

constexpr uid_t kOtherUser = 40005;

// What a file is: its bytes, mode and owner.
struct FileState {
    QByteArray bytes;
    mode_t mode = 0;
    uid_t owner = 0;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {Read(path), st.st_mode & 07777, st.st_uid};
}

// Every file below `dir` (archives entry by entry, unpacked) that holds `marker`.
QStringList Holding(const QString& dir, const QByteArray& marker)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink())
            continue;
        if (!path.endsWith(".zip")) {
            if (Read(path).contains(marker))
                found << path;
            continue;
        }
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
        if (!za)
            continue;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
            zip_stat_t st;
            zip_file_t* f = zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 ? zip_fopen_index(za, zip_uint64_t(i), 0)
                                                                             : nullptr;
            if (!f)
                continue;
            QByteArray data(qsizetype(st.size), '\0');
            const zip_int64_t n = zip_fread(f, data.data(), st.size);
            zip_fclose(f);
            if (n > 0 && data.contains(marker))
                found << path + u':' + QString::fromUtf8(st.name);
        }
        zip_discard(za);
    }
    return found;
}

class LinkTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "skipped: another user's private files need root";
        outside = QDir(tmp.path()).filePath("kint");
        // Another user's private files: a text, an empty file, another kitchen's database.
        ASSERT_TRUE(QDir().mkpath(outside + "/masik/Raktar_1"));
        write(outside + "/titok.txt", kSecret);
        write(outside + "/ures.sqlite", {});
        {
            gabrolix::db::Database other(outside + "/masik", gabrolix::db::Database::Mode::Create);
            other.createRootTables();
            other.createStoreRoom(1);
            other.exec("INSERT INTO \"raktarak.db\" (RaktarKod, RaktarNev) VALUES (1, :m)",
                       {{":m", QString::fromLatin1(kOtherKitchen)}});
            other.exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, AfaCsoport, "
                       "Kerekites, NyilvAr, KeszletMennyiseg, KeszletErtek) VALUES ('101', '0009', :m, '01', 0, 0, 0, 0)",
                       {{":m", QString::fromLatin1(kOtherKitchen)}});
        }
        write(outside + "/masik/Raktar_1/db_version.txt", kSecret);
        QDirIterator it(outside, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QByteArray path = QFile::encodeName(it.next());
            ASSERT_EQ(::chown(path.constData(), kOtherUser, kOtherUser), 0);
            ASSERT_EQ(::chmod(path.constData(), it.fileInfo().isDir() ? 0700 : 0600), 0);
        }
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // `relative` below the database folder made a link to `target` (with `hard`, a
    // second name of it), what stood there kept aside; put back by the returned call.
    std::function<void()> plant(const QString& relative, const QString& target, bool hard = false)
    {
        const QString at = QDir(dbPath).filePath(relative);
        const QString aside = QDir(tmp.path()).filePath("felre");
        QDir(aside).removeRecursively();
        const bool was = QFileInfo::exists(at);
        EXPECT_TRUE(!was || QDir().rename(at, aside)) << at.toStdString();
        if (hard) {
            EXPECT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
        } else {
            EXPECT_TRUE(QFile::link(target, at)) << at.toStdString();
        }
        return [=] {
            EXPECT_TRUE(QFile::remove(at)) << at.toStdString();
            EXPECT_TRUE(!was || QDir().rename(aside, at)) << at.toStdString();
        };
    }

    // Every file of the other user as it is now.
    std::map<QString, FileState> theirs() const
    {
        std::map<QString, FileState> out;
        QDirIterator it(outside, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out[path] = StateOf(path);
        }
        return out;
    }

    // What the other user keeps is nowhere else: not in the database folder, an
    // archive, the safety copy or the error report's archive.
    void expectNothingCarried() const
    {
        for (const QByteArray& marker : {kSecret, QByteArray(kOtherKitchen)}) {
            QStringList found = Holding(tmp.path(), marker);
            found.removeIf([&](const QString& path) { return path.startsWith(outside + u'/'); });
            EXPECT_EQ(found, QStringList()) << marker.constData();
        }
    }

    static constexpr const char* kOtherKitchen = "MasikKonyhaAdata";
    const QByteArray kSecret = "a masik felhasznalo titka";
    QString outside;
};

// The restore's refusal, of `kind`; empty when it went through.
QString RestoreRefusal(const RestoreRequest& request, RestoreError::Kind kind = RestoreError::Kind::Refused)
{
    try {
        RestoreArchive(request);
    } catch (const RestoreError& e) {
        EXPECT_EQ(e.kind(), kind);
        return e.message();
    }
    return {};
}

// The backup's refusal; empty when it was made.
QString BackupRefusal(const std::function<void()>& make)
{
    try {
        make();
    } catch (const BackupError& e) {
        return e.message();
    }
    return {};
}

// The refusal names the link, in Hungarian; a second name (`hard`) as what it is, a name
// as much the file's as its other one, not a link to delete.
void ExpectNamed(const QString& message, const QString& link, bool hard = false)
{
    if (hard) {
        EXPECT_TRUE(message.contains("máshol is van neve (hard link)")) << message.toStdString();
        EXPECT_FALSE(message.contains("hivatkozás")) << message.toStdString();
    } else {
        EXPECT_TRUE(message.contains("hivatkozás (link) áll")) << message.toStdString();
    }
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(link))) << message.toStdString();
}

}  // namespace

// A link at a store room's version file, database file or journal, at the store
// room's folder or at the root's database file, to another user's private text,
// an empty file or another kitchen's database, and a database file that is a second
// name of another kitchen's: every restore, backup and error report's archive that
// would read or write it is refused naming it, with nothing changed, nothing written
// to its target and nothing of it carried.
TEST_F(LinkTest, NoRestoreOrBackupGoesThroughALinkInTheDatabaseFolder)
{
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    const QString room2 = backup(Scope::StoreRoom, 2, "raktar2.zip");
    close();
    const struct Placement {
        const char* relative;
        QString target;
        bool ofRoom1;  // read by store room 1's backup
        bool hard = false;  // a second name of the target
    } placements[] = {
        {"Raktar_1/db_version.txt", outside + "/titok.txt", true},
        {"Raktar_1/gabrolix.sqlite", outside + "/ures.sqlite", true},
        {"Raktar_1/gabrolix.sqlite", outside + "/masik/Raktar_1/gabrolix.sqlite", true},
        {"Raktar_1/gabrolix.sqlite-journal", outside + "/titok.txt", true},
        {"Raktar_1", outside + "/masik/Raktar_1", true},
        {"gabrolix.sqlite", outside + "/masik/gabrolix.sqlite", false},
        {"Raktar_1/gabrolix.sqlite", outside + "/masik/Raktar_1/gabrolix.sqlite", true, true},
        {"gabrolix.sqlite", outside + "/masik/gabrolix.sqlite", false, true},
    };
    const struct Operation {
        const char* what;
        std::function<QString()> run;  // the refusal's text; empty: it went through
        bool ofRoom1;                  // reads store room 1 only (and not the root)
    } operations[] = {
        {"whole database restored", [&] { return RestoreRefusal(request(Scope::Database, 1, whole)); }, false},
        {"store room 1 restored", [&] { return RestoreRefusal(request(Scope::StoreRoom, 1, room1)); }, false},
        {"store room 2 restored (the safety copy holds store room 1)",
         [&] { return RestoreRefusal(request(Scope::StoreRoom, 2, room2)); }, false},
        {"whole database backed up",
         [&] { return BackupRefusal([&] { backup(Scope::Database, 0, "uj-teljes.zip"); }); }, false},
        {"store room 1 backed up",
         [&] { return BackupRefusal([&] { backup(Scope::StoreRoom, 1, "uj-raktar1.zip"); }); }, true},
        {"store room 1 zipped for the error report",
         [&] {
             QString why;
             EXPECT_EQ(ZipActiveRaktar(programPath, dbPath, 1, &why), QString());
             return why;
         },
         true},
    };
    BackupFolder(programPath, dbPath);
    const auto before = files();
    const auto theirsBefore = theirs();
    for (const Placement& p : placements) {
        for (const Operation& op : operations) {
            if (op.ofRoom1 && !p.ofRoom1)
                continue;
            SCOPED_TRACE(std::string(p.relative) + (p.hard ? " = " : " -> ") + p.target.toStdString() + ", " + op.what);
            const auto unplant = plant(p.relative, p.target, p.hard);
            ExpectNamed(op.run(), QDir(dbPath).filePath(p.relative), p.hard);
            EXPECT_TRUE(theirs() == theirsBefore);
            unplant();
            expectNothingCarried();
            EXPECT_TRUE(files() == before);
        }
    }
    // A link at the record of a cut-off restore: the restore is refused naming it.
    {
        const auto unplant = plant("visszatoltes.naplo", outside + "/titok.txt");
        ExpectNamed(RestoreRefusal(request(Scope::Database, 1, whole)), dbPath + "/visszatoltes.naplo");
        unplant();
        EXPECT_TRUE(files() == before);
    }
    // Nothing in the way, the same work goes through.
    EXPECT_EQ(RestoreArchive(request(Scope::StoreRoom, 2, room2)).outcome, RestoreOutcome::Restored);
    EXPECT_FALSE(ZipActiveRaktar(programPath, dbPath, 1).isEmpty());
}

namespace {

// When each folder below `dir` last had a name made or removed in it.
std::map<QString, std::pair<time_t, long>> FolderTimes(const QString& dir)
{
    std::map<QString, std::pair<time_t, long>> out;
    QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        out[path] = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }
    return out;
}

}  // namespace

// Whoever may write the database folder, and may not read another user's private
// files (0600 in a 0700 folder), moves a store room's file or folder, or the root's
// file, aside and puts a link to that user's copy of the store room, or to another
// kitchen's root, in its place. That user posts an ordinary receipt to store room 2:
// it is refused naming the link, and the private files are as they were, no journal
// made beside them. The database folder itself reached through a link stays accepted.
TEST_F(LinkTest, APostingGoesThroughNoLinkAtADatabaseFileOrAStoreRoomsFolder)
{
    close();
    constexpr uid_t kPlanter = 40006;
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    ShareWithEveryone(dbPath);
    // What a user's ordinary receipt to store room 2 of the database at `root` met, run as
    // `uid` in a process of its own: "posted", or the message it was refused with.
    const auto receiptAs = [&](uid_t uid, const QString& root) {
        int said[2];
        if (::pipe(said) != 0)
            return QStringLiteral("no pipe");
        const int rc = AsUser(uid, [&] {
            ::close(said[0]);
            QString text = QStringLiteral("posted");
            try {
                gabrolix::db::Database db(root);
                db.setDefaultStoreRoom(1);
                gabrolix::stock::Context ctx;
                ctx.loginUser = "admin";
                ctx.munkaEv = 2024;
                ctx.storeRoom = 2;
                gabrolix::stock::StockLedger ledger(db, ctx);
                if (!ledger.PostRaktarTetel(Receipt("24000100", QDate(2024, 9, 2), "0001", 1, 300)).posted)
                    text = QStringLiteral("refused");
            } catch (const gabrolix::db::DbError& e) {
                text = e.message();
            }
            const QByteArray bytes = text.toUtf8();
            return ::write(said[1], bytes.constData(), size_t(bytes.size())) == bytes.size() ? 0 : 91;
        });
        ::close(said[1]);
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        ::close(said[0]);
        return rc == 0 ? QString::fromUtf8(bytes) : QStringLiteral("ended with %1").arg(rc);
    };
    // The other user's private copy of store room 2, which would take the receipt.
    const QString copy = outside + "/sajat/Raktar_2";
    ASSERT_TRUE(QDir().mkpath(copy));
    for (const char* name : {"gabrolix.sqlite", "db_version.txt"})
        ASSERT_TRUE(QFile::copy(dbPath + "/Raktar_2/" + name, copy + '/' + name));
    for (const QString& path : QStringList{outside + "/sajat", copy, copy + "/gabrolix.sqlite", copy + "/db_version.txt"}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0700 : 0600), 0);
    }
    const QString aside = dbPath + "/felre";
    const struct {
        const char* relative;
        QString target;
    } cases[] = {
        {"Raktar_2/gabrolix.sqlite", copy + "/gabrolix.sqlite"},
        {"Raktar_2", copy},
        {"gabrolix.sqlite", outside + "/masik/gabrolix.sqlite"},
    };
    const auto theirsBefore = theirs();
    const auto foldersBefore = FolderTimes(outside);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        const QString at = QDir(dbPath).filePath(c.relative);
        const int planted = AsUser(kPlanter, [&] {
            if (::access(QFile::encodeName(c.target).constData(), R_OK) == 0)
                return 1;  // the planter must not be able to read it
            return ::rename(QFile::encodeName(at).constData(), QFile::encodeName(aside).constData()) == 0
                           && ::symlink(QFile::encodeName(c.target).constData(), QFile::encodeName(at).constData()) == 0
                       ? 0
                       : 2;
        });
        ASSERT_EQ(planted, 0);
        ExpectNamed(receiptAs(kOtherUser, dbPath), at);
        EXPECT_TRUE(theirs() == theirsBefore);
        EXPECT_TRUE(FolderTimes(outside) == foldersBefore) << "a name was made or removed in a private folder";
        ASSERT_TRUE(QFile::remove(at));
        ASSERT_TRUE(QDir().rename(aside, at));
    }
    const QString linked = QDir(tmp.path()).filePath("megosztas");
    ASSERT_TRUE(QFile::link(dbPath, linked));
    EXPECT_EQ(receiptAs(kOtherUser, linked), "posted");
}

// A restore cut off with its record written: the next start that meets a link at
// one of the files it replaces (or a file there that is a second name of another
// kitchen's), at a store room's folder, at the lock file or at the record itself refuses naming it and changes nothing (the record still says to
// finish). A link in the way of the files is an obstacle, like another user's file:
// the start that no longer meets it goes on. Once the link is gone it finishes the restore.
TEST_F(LinkTest, TheRecoveryAtStartFollowsNoLink)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    ASSERT_TRUE(post(2, Issue("24000015", QDate(2024, 9, 1), "0001", 1)).posted);
    close();
    cutAfterTheRootsFile(archive);
    ASSERT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    // The other user's copy of the record: read through a link, it would pass for the real one.
    QFile::copy(dbPath + "/visszatoltes.naplo", outside + "/naplo");
    ASSERT_EQ(::chown(QFile::encodeName(outside + "/naplo").constData(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(outside + "/naplo").constData(), 0600), 0);

    const struct {
        const char* relative;
        QString target;
        RecoveryOutcome outcome;
        bool hard = false;  // a second name of the target
    } placements[] = {
        {"Raktar_1/db_version.txt", outside + "/titok.txt", RecoveryOutcome::Blocked},
        {"Raktar_1/gabrolix.sqlite", outside + "/masik/Raktar_1/gabrolix.sqlite", RecoveryOutcome::Blocked, true},
        {"gabrolix.sqlite", outside + "/masik/gabrolix.sqlite", RecoveryOutcome::Blocked, true},
        {"Raktar_1/gabrolix.sqlite", outside + "/masik/Raktar_1/gabrolix.sqlite", RecoveryOutcome::Blocked},
        {"Raktar_2", outside + "/masik/Raktar_1", RecoveryOutcome::Blocked},
        {"Raktar_2/gabrolix.sqlite-journal", outside + "/titok.txt", RecoveryOutcome::Blocked},
        {"visszatoltes.zar", outside + "/titok.txt", RecoveryOutcome::Blocked},
        // Its own name on another file: what it said is not known.
        {"visszatoltes.naplo", outside + "/naplo", RecoveryOutcome::Failed},
    };
    const auto before = files();
    const auto theirsBefore = theirs();
    for (const auto& p : placements) {
        SCOPED_TRACE(std::string(p.relative) + (p.hard ? " (second name)" : ""));
        const auto unplant = plant(p.relative, p.target, p.hard);
        const Recovery r = RecoverRestore(dbPath, 1000);
        EXPECT_EQ(r.outcome, p.outcome);
        ExpectNamed(r.detail, QDir(dbPath).filePath(p.relative), p.hard);
        if (p.hard)
            EXPECT_EQ(r.until, kUntilOneName);
        EXPECT_TRUE(theirs() == theirsBefore);
        unplant();
        expectNothingCarried();
        EXPECT_TRUE(files() == before);
    }
    const Recovery r = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(r.outcome, RecoveryOutcome::Finished) << r.detail.toStdString();
    open();
    EXPECT_EQ(tables(), restored);
}

// A restore cut off with its record written, to be finished from its staged copies: a
// link put in place of the folder the archive was unpacked into, or of a copy in it, is
// no obstacle to wait for. The copies are no longer known to be whole, so the next start
// turns the restore back from the saved state, reading nothing through the link and
// removing it as itself.
TEST_F(LinkTest, ALinkAtTheStagedCopiesTurnsACutRestoreBack)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    const auto old = tables();
    close();
    const struct {
        const char* name;
        QString staged;  // below the staging folder; empty: the folder itself
        QString target;
    } placements[] = {
        {"the staging folder", {}, outside + "/masik"},
        {"a staged copy", "Raktar_1/gabrolix.sqlite", outside + "/masik/Raktar_1/gabrolix.sqlite"},
    };
    const auto theirsBefore = theirs();
    for (const auto& p : placements) {
        SCOPED_TRACE(p.name);
        cutAfterTheRootsFile(archive);
        ASSERT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
        const QString stage = Folder(dbPath, "visszatoltes-*");
        ASSERT_FALSE(stage.isEmpty());
        const QString at = p.staged.isEmpty() ? stage : QDir(stage).filePath(p.staged);
        ASSERT_TRUE(QFileInfo(at).exists()) << at.toStdString();
        ASSERT_TRUE(p.staged.isEmpty() ? QDir(at).removeRecursively() : QFile::remove(at));
        ASSERT_TRUE(QFile::link(p.target, at));

        const Recovery r = RecoverRestore(dbPath, 1000);
        EXPECT_EQ(r.outcome, RecoveryOutcome::Undone) << r.detail.toStdString();
        EXPECT_FALSE(QFileInfo(at).isSymLink());
        EXPECT_EQ(QDir(dbPath).entryList({"visszatoltes-*", "allapot-*", "visszatoltes.naplo*"},
                                         QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_TRUE(theirs() == theirsBefore);
        expectNothingCarried();
        open();
        EXPECT_EQ(tables(), old);
        close();
    }
}

// A restore that fails after it removed a store room the archive lacks, and
// whose folder is then replaced by a link to another user's folder while it rolls
// back: the rollback makes nothing there (neither the store room's file nor its
// journal) and stops naming the link; the next start does the same until the
// link is gone, then puts the old state back.
TEST_F(LinkTest, ARollbackMakesNothingThroughAStoreRoomFolderSwappedForALink)
{
    // An archive of store rooms 1 and 3, put over 1 and 2.
    db->createStoreRoom(3);
    close();
    const QString held = QDir(tmp.path()).filePath("raktar2");
    ASSERT_TRUE(QDir().rename(dbPath + "/Raktar_2", held));
    const QString with13 = backup(Scope::Database, 0, "teljes13.zip");
    ASSERT_TRUE(QDir().rename(held, dbPath + "/Raktar_2"));
    ASSERT_TRUE(QDir(dbPath + "/Raktar_3").removeRecursively());
    open();
    const auto old = tables();
    close();
    const QString theirFolder = outside + "/masik/Raktar_1";
    ASSERT_TRUE(QFile::remove(theirFolder + "/gabrolix.sqlite"));
    const auto theirsBefore = theirs();

    RestoreRequest req = request(Scope::Database, 1, with13);
    req.afterReplace = [](const QString& rel) {
        if (rel.startsWith("Raktar_3/"))
            throw gabrolix::db::DbError("lemez megtelt");
    };
    req.onStep = [&](RestoreStep s) {
        if (s != RestoreStep::RollingBack)
            return;
        EXPECT_FALSE(QFile::exists(dbPath + "/Raktar_2/gabrolix.sqlite"));  // removed as the archive lacks it
        EXPECT_TRUE(QDir(dbPath + "/Raktar_2").removeRecursively());
        EXPECT_TRUE(QFile::link(theirFolder, dbPath + "/Raktar_2"));
    };
    const RestoreResult r = RestoreArchive(req);
    EXPECT_EQ(r.outcome, RestoreOutcome::RollbackFailed);
    ExpectNamed(r.detail, dbPath + "/Raktar_2");
    EXPECT_TRUE(theirs() == theirsBefore);

    const Recovery again = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(again.outcome, RecoveryOutcome::Blocked);
    ExpectNamed(again.detail, dbPath + "/Raktar_2");
    EXPECT_TRUE(theirs() == theirsBefore);

    ASSERT_TRUE(QFile::remove(dbPath + "/Raktar_2"));
    const Recovery undone = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(undone.outcome, RecoveryOutcome::Undone) << undone.detail.toStdString();
    open();
    EXPECT_EQ(tables(), old);
    close();
    EXPECT_TRUE(theirs() == theirsBefore);
}

// Whoever may write the database folder (or the Backup folder) may rename a
// folder the restore or the backup made there, or a copy the restore unpacked,
// and put a link to another user's folder or database in its place: the work
// stops naming the link, and neither shares, reads, nor removes anything through it.
TEST_F(LinkTest, AFolderOfTheWorkSwappedForALinkIsNotFollowed)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    close();
    BackupFolder(programPath, dbPath);
    const auto theirsBefore = theirs();
    QString swapped;  // what was swapped, found while the work runs
    const auto swap = [&](const QString& what, const QString& target) {
        swapped = what;
        EXPECT_TRUE(QDir().rename(swapped, swapped + "-elvitt"));
        EXPECT_TRUE(QFile::link(target, swapped));
    };
    const QString theirFolder = outside + "/masik";
    // Swapped once the safety copy is tested: the restore's staged copies or its saved state.
    const auto restoreSwapping = [&](const char* pattern) {
        return [&, pattern] {
            RestoreRequest req = request(Scope::Database, 1, archive);
            req.onStep = [&](RestoreStep s) {
                if (s == RestoreStep::SafetyTest)
                    swap(Folder(dbPath, pattern), theirFolder);
            };
            return RestoreRefusal(req, RestoreError::Kind::SafetyCopy);
        };
    };
    // Store room 1's unpacked copy, swapped for another kitchen's store room while store room 2's is unpacked.
    const auto restoreSwappingACopy = [&] {
        RestoreRequest req = request(Scope::Database, 1, archive);
        swapped.clear();
        req.progress = [&] {
            const QString stage = Folder(dbPath, "visszatoltes-*");
            if (swapped.isEmpty() && QFile::exists(stage + "/Raktar_2/gabrolix.sqlite"))
                swap(stage + "/Raktar_1/gabrolix.sqlite", theirFolder + "/Raktar_1/gabrolix.sqlite");
        };
        return RestoreRefusal(req);
    };
    // A backup's staging folder, swapped after `step` of its copies.
    const auto backupSwappingAt = [&](int step) {
        return [&, step] {
            int calls = 0;
            return BackupRefusal([&] {
                MakeBackup({dbPath, Scope::Database, 0}, QDir(tmp.path()).filePath("uj.zip"),
                           BackupFolder(programPath, dbPath), [&] {
                               if (++calls == step)
                                   swap(Folder(programPath + "/Backup", "mentes-*"), theirFolder);
                           });
            });
        };
    };
    const std::pair<const char*, std::function<QString()>> cases[] = {
        {"the restore's staged copies", restoreSwapping("visszatoltes-*")},
        {"the restore's saved state", restoreSwapping("allapot-*")},
        {"a copy the restore unpacked", restoreSwappingACopy},
        {"a backup's staging folder, before store room 2's version file", backupSwappingAt(6)},
        {"a backup's staging folder, once it holds every copy", backupSwappingAt(7)},
    };
    for (const auto& [what, run] : cases) {
        SCOPED_TRACE(what);
        const auto state = [&] {
            auto all = files();
            all.erase("program/Backup/DBBackup.zip");  // the safety copy, made before the swap
            return all;
        };
        const auto before = state();
        ExpectNamed(run(), swapped);
        EXPECT_TRUE(theirs() == theirsBefore);
        expectNothingCarried();
        EXPECT_FALSE(QFileInfo(swapped).isSymLink());  // the link is gone, what it pointed to stays
        QDir(swapped + "-elvitt").removeRecursively();
        QFile::remove(swapped + "-elvitt");
        EXPECT_TRUE(state() == before);
        EXPECT_EQ(RecoverRestore(dbPath, 1000).outcome, RecoveryOutcome::None);
    }
}

// The program folder is writable by every login of a shared workstation: someone puts a
// link at its Backup folder, to another user's private folder holding that user's error
// report archive, safety copy and a dead backup's work of the same user. The error report,
// a backup to a chosen file and a restore refuse it naming the link, and neither they nor
// the start's cleaning remove or write anything there.
TEST_F(LinkTest, ALinkAtTheBackupFolderIsRefusedNamingIt)
{
    const QString room2 = backup(Scope::StoreRoom, 2, "raktar2.zip");
    close();
    const QString backupDir = programPath + "/Backup";
    QDir(backupDir).removeRecursively();
    const QString lock = outside + "/mentes-Ab12Cd.zar";
    ASSERT_TRUE(QDir().mkpath(outside + "/mentes-Ab12Cd"));
    write(outside + "/mentes-Ab12Cd/gabrolix.sqlite", kSecret);
    write(outside + "/DBRaktar_1.zip", kSecret);
    write(outside + "/DBBackup.zip", kSecret);
    write(outside + "/DBRaktar_1.zip.Ab12Cd", kSecret);
    write(lock, QFile::encodeName(backupDir + "/DBRaktar_1.zip.Ab12Cd\n"));
    for (const QString& path : QStringList{lock, outside + "/mentes-Ab12Cd", outside + "/mentes-Ab12Cd/gabrolix.sqlite",
                                outside + "/DBRaktar_1.zip", outside + "/DBBackup.zip", outside + "/DBRaktar_1.zip.Ab12Cd"}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0700 : 0600), 0);
    }
    ASSERT_TRUE(QFile::link(outside, backupDir));
    const auto theirsBefore = theirs();
    const auto before = files();
    const struct {
        const char* what;
        std::function<QString()> run;  // the refusal's text
        bool tells = true;             // the start's cleaning tells nothing
    } operations[] = {
        {"the error report's archive",
         [&] {
             QString why;
             EXPECT_EQ(ZipActiveRaktar(programPath, dbPath, 1, &why), QString());
             return why;
         }},
        {"a backup to a chosen file",
         [&] {
             return BackupRefusal([&] {
                 MakeBackup({dbPath, Scope::Database, 0}, QDir(tmp.path()).filePath("uj.zip"),
                            BackupFolder(programPath, dbPath));
             });
         }},
        {"a restore", [&] { return RestoreRefusal(request(Scope::StoreRoom, 2, room2), RestoreError::Kind::SafetyCopy); }},
        {"the start's cleaning",
         [&] {
             RemoveDeadBackups(backupDir);
             return QString();
         },
         false},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.what);
        const QString refusal = op.run();
        if (op.tells)
            ExpectNamed(refusal, backupDir);
        EXPECT_TRUE(theirs() == theirsBefore);
        EXPECT_TRUE(files() == before);
        EXPECT_TRUE(QFileInfo(backupDir).isSymLink());
    }
    // The link gone, the report's archive is made in a Backup folder of the program's own.
    ASSERT_TRUE(QFile::remove(backupDir));
    EXPECT_FALSE(ZipActiveRaktar(programPath, dbPath, 1).isEmpty());
}

// A pipe planted at a store room's version file: the backup and the restore's
// safety copy refuse it instead of waiting for a writer that never comes.
TEST_F(LinkTest, APipeWhereAFileIsReadIsRefusedNotWaitedOn)
{
    const QString archive = backup(Scope::StoreRoom, 2, "raktar2.zip");
    close();
    const QString version = dbPath + "/Raktar_1/db_version.txt";
    ASSERT_TRUE(QFile::remove(version));
    ASSERT_EQ(::mkfifo(QFile::encodeName(version).constData(), 0666), 0);
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "backup");
        Workstation work([&](Workstation&) {
            ::alarm(60);  // a wait on the pipe ends the child here
            const QString refusal =
                restore ? RestoreRefusal(request(Scope::StoreRoom, 2, archive), RestoreError::Kind::SafetyCopy)
                        : BackupRefusal([&] { backup(Scope::StoreRoom, 1, "uj.zip"); });
            return refusal.contains(QDir::toNativeSeparators(version)) ? 0 : 1;
        });
        EXPECT_EQ(work.finish(), 0);
    }
}

#if defined(__x86_64__)
namespace {

// The archive at whose name PipeAfterRename puts a pipe.
const char* g_pipedArchive = "DBRaktar_1.zip";

// Whoever may write the Backup folder puts a pipe at an archive the moment it has its
// name, the archive moved aside.
void PipeAfterRename(int, siginfo_t*, void* context)
{
    auto* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const char* from = reinterpret_cast<const char*>(regs[REG_RDI]);
    const char* to = reinterpret_cast<const char*>(regs[REG_RSI]);
    const long renamed = ::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to);  // not trapped again
    regs[REG_RAX] = renamed == 0 ? 0 : -errno;
    const size_t n = std::strlen(to);
    char aside[4096];
    const size_t m = std::strlen(g_pipedArchive);
    if (renamed != 0 || n < m || n + 8 > sizeof aside || std::strcmp(to + n - m, g_pipedArchive) != 0)
        return;
    std::snprintf(aside, sizeof aside, "%s.elvitt", to);
    if (::syscall(SYS_renameat, AT_FDCWD, to, AT_FDCWD, aside) == 0)
        ::mkfifo(to, 0666);
}

}  // namespace

// A pipe put at the error report's archive right after it was made: the archive is
// shared with the database's users, or not, and the report goes on; nothing waits for
// a writer of the pipe.
TEST_F(LinkTest, APipeAtTheErrorReportsArchiveHoldsNothingUp)
{
    close();
    Workstation work([&](Workstation&) {
        ::alarm(60);  // a wait on the pipe ends the child here
        if (!TrapSystemCall(SYS_rename, -1, 0, PipeAfterRename))
            return 90;
        QString why;
        ZipActiveRaktar(programPath, dbPath, 1, &why);
        return 0;
    });
    EXPECT_EQ(work.finish(), 0);
    const QString archive = programPath + "/Backup/DBRaktar_1.zip";
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(archive).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // the pipe was put there
}

// The same at the restore's safety copy: its test refuses the pipe, and the restore
// stops with nothing changed instead of waiting for a writer.
TEST_F(LinkTest, APipeAtTheSafetyCopyHoldsNoRestoreUp)
{
    const QString archive = backup(Scope::StoreRoom, 2, "raktar2.zip");
    close();
    Workstation work([&](Workstation&) {
        ::alarm(60);  // a wait on the pipe ends the child here
        g_pipedArchive = "DBBackup.zip";
        if (!TrapSystemCall(SYS_rename, -1, 0, PipeAfterRename))
            return 90;
        RestoreRefusal(request(Scope::StoreRoom, 2, archive), RestoreError::Kind::SafetyCopy);
        return 0;
    });
    EXPECT_EQ(work.finish(), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(programPath + "/Backup/DBBackup.zip").constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // the pipe was put there
}
#endif

namespace {

// Whether another process finds the RESERVED lock of a write transaction on `file`
// (asked of the system, not of SQLite: the child shares none of its state).
bool ReservedElsewhere(const QString& file)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0x40000001;  // SQLite's reserved byte
        fl.l_len = 1;
        _exit(fd >= 0 && ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Whoever may write the folders may give a store room's database file a second name
// where the program opens a file of its own by hand (a version file, a lock file, the
// error report's archive). Such a name is refused, and the process keeps SQLite's
// locks on the database: a descriptor of it closed by hand would let go of them, and
// another workstation could write into a transaction still running here.
TEST_F(LinkTest, ADatabaseFileUnderAnotherNameIsNeverOpenedAndClosedByHand)
{
    const QString archive = backup(Scope::StoreRoom, 1, "raktar1.zip");
    close();
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString backupFolder = BackupFolder(programPath, dbPath);
    struct Case {
        const char* name;
        QString at;
        std::function<QString()> run;  // the refusal
    };
    const Case cases[] = {
        {"store room backup", dbPath + "/Raktar_1/db_version.txt",
         [&] { return BackupRefusal([&] { backup(Scope::StoreRoom, 1, "uj.zip"); }); }},
        {"whole backup", dbPath + "/Raktar_1/db_version.txt",
         [&] { return BackupRefusal([&] { backup(Scope::Database, 0, "uj.zip"); }); }},
        {"restore lock", dbPath + "/" + kLockFile,
         [&] { return RestoreRefusal(request(Scope::StoreRoom, 1, archive), RestoreError::Kind::Locked); }},
        {"error report archive", backupFolder + "/DBRaktar_1.zip",
         [&] {
             return BuildMailForm({"https://127.0.0.1", "1", "a@b.hu"}, "x", backupFolder + "/DBRaktar_1.zip", 1,
                                  "c@d.hu")
                 .notAttached;
         }},
        {"a dead backup's lock file", backupFolder + "/mentes-abcdef.zar",
         [&] {
             RemoveDeadBackups(backupFolder);
             return QFileInfo::exists(backupFolder + "/mentes-abcdef.zar") ? QString("left") : QString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(c.at);
        ASSERT_EQ(::link(QFile::encodeName(live).constData(), QFile::encodeName(c.at).constData()), 0);
        const QByteArray before = Read(live);
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(live).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_TRUE(ReservedElsewhere(live));
        const QString refusal = c.run();
        EXPECT_FALSE(refusal.isEmpty());
        if (refusal != "left") {
            EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(c.at))) << refusal.toStdString();
            // A backup meets the database file first: both its names, one being the program's own.
            if (c.at.endsWith(kVersionFile))
                EXPECT_TRUE(refusal.contains("ugyanannak a fájlnak két neve") && refusal.contains(live))
                    << refusal.toStdString();
        }
        EXPECT_TRUE(ReservedElsewhere(live)) << "the transaction's lock was let go";
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        EXPECT_EQ(Read(live), before);
        ASSERT_TRUE(QFile::remove(c.at));
    }
}

// Whoever may write the Backup folder may give one file any number of names there.
// Each is refused, and the process keeps no descriptor per name: a thousand names
// would otherwise exhaust a workstation at its start.
TEST_F(LinkTest, ManyNamesOfOneFileCostNoDescriptorEach)
{
    close();
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString folder = BackupFolder(programPath, dbPath);
    for (int i = 0; i < 300; ++i) {
        const QString name = folder + QStringLiteral("/mentes-%1.zar").arg(i, 6, 10, QChar(u'0'));
        ASSERT_EQ(::link(QFile::encodeName(live).constData(), QFile::encodeName(name).constData()), 0);
    }
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(live).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto descriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    };
    const qsizetype before = descriptors();
    for (int round = 0; round < 3; ++round)
        RemoveDeadBackups(folder);
    EXPECT_LE(descriptors(), before + 1);
    EXPECT_TRUE(ReservedElsewhere(live)) << "the transaction's lock was let go";
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(QDir(folder).entryList({"mentes-*.zar"}, QDir::Files).size(), 300);  // not another's to remove
}

// Two store rooms that are one file under two names (a hard link made over store room
// 2's file): no restore, backup or error report's archive takes it for a workstation at
// work, nor carries the one file twice; each is refused naming both names, and so is
// the start that would finish a restore cut off.
TEST_F(LinkTest, TwoStoreRoomsThatAreOneFileAreRefusedNamingBothNames)
{
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    const QString room2 = backup(Scope::StoreRoom, 2, "raktar2.zip");
    close();
    RestoreRequest cut = request(Scope::Database, 1, whole);
    cut.afterReplace = [](const QString&) { throw 1; };  // stops as a kill would
    const QString first = dbPath + "/Raktar_1/gabrolix.sqlite", second = dbPath + "/Raktar_2/gabrolix.sqlite";
    const auto unplant = plant("Raktar_2/gabrolix.sqlite", first, true);
    const auto before = files();
    const std::pair<const char*, std::function<QString()>> operations[] = {
        {"whole database restored", [&] { return RestoreRefusal(request(Scope::Database, 1, whole)); }},
        {"store room 1 restored", [&] { return RestoreRefusal(request(Scope::StoreRoom, 1, room1)); }},
        {"store room 2 restored", [&] { return RestoreRefusal(request(Scope::StoreRoom, 2, room2)); }},
        {"whole database backed up",
         [&] { return BackupRefusal([&] { backup(Scope::Database, 0, "uj-teljes.zip"); }); }},
        {"store room 2 backed up", [&] { return BackupRefusal([&] { backup(Scope::StoreRoom, 2, "uj-raktar2.zip"); }); }},
        {"store room 1 zipped for the error report",
         [&] {
             QString why;
             EXPECT_EQ(ZipActiveRaktar(programPath, dbPath, 1, &why), QString());
             return why;
         }},
        {"the start finishing a restore cut off",
         [&] {
             unplant();
             EXPECT_THROW(RestoreArchive(cut), int);
             plant("Raktar_2/gabrolix.sqlite", first, true);
             const Recovery r = RecoverRestore(dbPath, 1000);
             EXPECT_EQ(r.outcome, RecoveryOutcome::Blocked);
             EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
             return r.detail;
         }},
    };
    for (const auto& [what, run] : operations) {
        SCOPED_TRACE(what);
        const QString refusal = run();
        EXPECT_TRUE(refusal.contains("ugyanannak a fájlnak") && refusal.contains(QDir::toNativeSeparators(first))
                    && refusal.contains(QDir::toNativeSeparators(second)))
            << refusal.toStdString();
        EXPECT_FALSE(refusal.contains("másik munkaállomás")) << refusal.toStdString();
        if (QFile::exists(dbPath + "/visszatoltes.naplo"))
            continue;
        EXPECT_TRUE(files() == before);
    }
    unplant();
    EXPECT_EQ(RecoverRestore(dbPath, 1000).outcome, RecoveryOutcome::Finished);
}

#if defined(__x86_64__)
namespace {

// The file `g_linkAt` names is given up for a second name of `g_linkTo` the moment a look has found it.
char g_linkAt[4096], g_linkTo[4096];

void LinkAfterLook(int, siginfo_t*, void* context)
{
    auto* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const char* name = reinterpret_cast<const char*>(regs[REG_RSI]);
    const long looked = ::syscall(SYS_newfstatat, int(regs[REG_RDI]), name, regs[REG_RDX],
                                  int(regs[REG_R10]) | AT_NO_AUTOMOUNT);  // not trapped again
    regs[REG_RAX] = looked == 0 ? 0 : -errno;
    if (g_linkAt[0] && std::strcmp(name, g_linkAt) == 0 && ::unlink(g_linkAt) == 0) {
        ::link(g_linkTo, g_linkAt);
        g_linkAt[0] = 0;
    }
}

}  // namespace

// A database file met under a second name given it between the look and the open is
// kept open, SQLite's locks with it. Once the second name is gone the file is a plain
// file of one name again and opened as such, and closing that costs no lock either.
TEST_F(LinkTest, AFileKeptForASecondNameIsOpenedAgainOnceTheNameIsGone)
{
    close();
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString at = BackupFolder(programPath, dbPath) + "/sajat.sql";
    Workstation work([&](Workstation&) {
        sqlite3* writer = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(live).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 90;
        QFile text(at);
        if (!text.open(QIODevice::WriteOnly) || text.write("SELECT 1") != 8)
            return 91;
        text.close();
        std::snprintf(g_linkAt, sizeof g_linkAt, "%s", QFile::encodeName(at).constData());
        std::snprintf(g_linkTo, sizeof g_linkTo, "%s", QFile::encodeName(live).constData());
        if (!TrapSystemCall(SYS_newfstatat, 3, AT_SYMLINK_NOFOLLOW, LinkAfterLook))
            return 92;
        const db::HandFile raced = db::HandFile::OpenAt(AT_FDCWD, QFile::encodeName(at), O_RDONLY);
        if (raced.state() != db::HandFile::State::Kept)
            return 1;
        ::unlink(QFile::encodeName(at).constData());
        db::HandFile again = db::HandFile::OpenAt(AT_FDCWD, QFile::encodeName(live), O_RDONLY);
        if (!again.isOpen())
            return 2;
        again.close();
        return ReservedElsewhere(live) ? 0 : 3;
    });
    EXPECT_EQ(work.finish(), 0);
}
#endif
