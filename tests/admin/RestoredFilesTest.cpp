// A restore, and the start that finishes or undoes one cut off, says it is done only
// when each file it replaced opens and holds what its staged copy held; a staged copy
// that can no longer be read is not whole, and the start turns the restore back.
#include "AdminFixture.h"

#include "db/DbError.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <sqlite3.h>
#include <unistd.h>

using namespace admintest;
using namespace gabrolix::admin;

namespace {

// Gives `file` the second name `name` (a hard link); the call returned takes it away.
std::function<void()> SecondName(const QString& file, const QString& name)
{
    EXPECT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()), 0) << name.toStdString();
    return [name] { EXPECT_TRUE(QFile::remove(name) || !QFile::exists(name)) << name.toStdString(); };
}

// `file` of the restore's folder matching `folder` spoilt at its header, its size kept.
void Spoil(const QString& dbPath, const char* folder, const char* file)
{
    QFile f(Folder(dbPath, folder) + u'/' + QString::fromLatin1(file));
    const qint64 size = f.size();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(QByteArray(100, 'x')), 100);
    f.close();
    ASSERT_EQ(f.size(), size);
}

}  // namespace

// Store room 1's file left empty once the restore copied it in: its journal name made a
// second name of the file itself once the restore holds it (SQLite then writes the
// journal into the file and empties it), or the file emptied by another writer. Neither
// the restore (whole or of the store room) nor the start that finishes one cut off says
// it is done; once the name is gone, the next start undoes or finishes it from the
// copies, and nothing is lost.
TEST_F(AdminTest, NoRestoreSaysItIsDoneOnAFileThatDoesNotHoldItsCopy)
{
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    const auto restored = tables();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    ASSERT_TRUE(post(1, Issue("24000070", QDate(2024, 9, 1), "0001", 1)).posted);
    ASSERT_TRUE(post(2, Issue("24000071", QDate(2024, 9, 2), "0001", 1)).posted);
    const auto old = tables();
    close();
    const QString live = dbPath + "/Raktar_1/gabrolix.sqlite";
    const QString journal = live + "-journal";
    const struct {
        const char* what;
        Scope scope;
        QString archive;
        bool secondName;  // else emptied by another writer
    } restores[] = {
        {"whole database, a second name at the journal's", Scope::Database, whole, true},
        {"store room 1, a second name at the journal's", Scope::StoreRoom, room1, true},
        {"whole database, emptied by another writer", Scope::Database, whole, false},
        {"store room 1, emptied by another writer", Scope::StoreRoom, room1, false},
    };
    for (const auto& c : restores) {
        SCOPED_TRACE(c.what);
        std::function<void()> takeAway;
        bool emptied = false;
        RestoreRequest req = request(c.scope, 1, c.archive);
        req.beforeReplace = [&](const QString& rel) {
            if (c.secondName && rel == "Raktar_1/gabrolix.sqlite" && !takeAway)
                takeAway = SecondName(live, journal);
        };
        req.afterReplace = [&](const QString& rel) {
            if (!c.secondName && rel == "Raktar_1/gabrolix.sqlite" && !emptied)
                emptied = ::truncate(QFile::encodeName(live).constData(), 0) == 0;
        };
        const RestoreResult r = RestoreArchive(req);
        ASSERT_TRUE(c.secondName ? bool(takeAway) : emptied);
        EXPECT_NE(r.outcome, RestoreOutcome::Restored);
        EXPECT_TRUE(r.detail.contains(QDir::toNativeSeparators(live))) << r.detail.toStdString();
        if (takeAway)
            takeAway();
        if (QFile::exists(dbPath + "/visszatoltes.naplo")) {
            const Recovery undo = RecoverRestore(dbPath, 1000);
            EXPECT_EQ(undo.outcome, RecoveryOutcome::Undone) << undo.detail.toStdString();
        }
        open();
        EXPECT_EQ(tables(), old);
        close();
    }

    // Cut off with the root's file replaced; the second name is there when the start finishes it.
    cutAfterTheRootsFile(whole);
    const auto takeAway = SecondName(live, journal);
    const Recovery cut = RecoverRestore(dbPath, 1000);
    EXPECT_NE(cut.outcome, RecoveryOutcome::Finished);
    EXPECT_NE(cut.outcome, RecoveryOutcome::Undone);
    EXPECT_TRUE(cut.detail.contains(QDir::toNativeSeparators(live))) << cut.detail.toStdString();
    EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    takeAway();
    const Recovery finished = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(finished.outcome, RecoveryOutcome::Finished) << finished.detail.toStdString();
    open();
    EXPECT_EQ(tables(), restored);
}

// A staged copy whose header was spoilt after the restore checked it, its size kept:
// the start does not wait for it to become readable, it turns the restore back from
// the saved state. A saved state spoilt so while a restore is undone is not whole either:
// nothing is applied from it, and the start says so.
TEST_F(AdminTest, AStagedCopyThatCannotBeReadTurnsTheRestoreBack)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    const auto old = tables();
    close();
    RestoreRequest req = request(Scope::Database, 1, archive);
    req.beforeReplace = [](const QString&) { throw 1; };  // stops as a kill would, nothing replaced yet
    EXPECT_THROW(RestoreArchive(req), int);
    Spoil(dbPath, "visszatoltes-*", "Raktar_2/gabrolix.sqlite");
    const Recovery r = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(r.outcome, RecoveryOutcome::Undone) << r.detail.toStdString();
    EXPECT_FALSE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    open();
    EXPECT_EQ(tables(), old);
    close();

    // Undoing, from a saved state that cannot be read.
    req.beforeReplace = [](const QString& rel) {
        if (rel != "gabrolix.sqlite")
            throw gabrolix::db::DbError("lemez megtelt");
    };
    req.onStep = [](RestoreStep s) {
        if (s == RestoreStep::RollingBack)
            throw 1;  // killed as it begins to put the old state back
    };
    EXPECT_THROW(RestoreArchive(req), int);
    Spoil(dbPath, "allapot-*", "Raktar_1/gabrolix.sqlite");
    const auto before = files();
    const Recovery failed = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(failed.outcome, RecoveryOutcome::Failed) << failed.detail.toStdString();
    EXPECT_TRUE(failed.detail.contains("allapot-")) << failed.detail.toStdString();
    EXPECT_TRUE(files() == before);
}

// The record of a cut restore as earlier versions of the program wrote it, with no
// fingerprints of the copies: the start still finishes the restore from it, and still
// turns it back when a staged copy can no longer be read.
TEST_F(AdminTest, ARecordWithoutFingerprintsIsStillFinishedOrTurnedBack)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    close();
    const QString record = dbPath + "/visszatoltes.naplo";
    const auto earlierForm = [&] {
        QFile f(record);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        ASSERT_TRUE(o.contains("uj_lenyomatok") && o.contains("regi_lenyomatok"));
        o.remove("uj_lenyomatok");
        o.remove("regi_lenyomatok");
        ASSERT_TRUE(f.resize(0) && f.seek(0));
        ASSERT_GT(f.write(QJsonDocument(o).toJson()), 0);
    };

    cutAfterTheRootsFile(archive);
    earlierForm();
    const Recovery finished = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(finished.outcome, RecoveryOutcome::Finished) << finished.detail.toStdString();
    EXPECT_FALSE(QFile::exists(record));
    open();
    EXPECT_EQ(tables(), restored);

    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('masik', 'y', 3)");
    const auto old = tables();
    close();
    RestoreRequest req = request(Scope::Database, 1, archive);
    req.beforeReplace = [](const QString&) { throw 1; };  // stops as a kill would, nothing replaced yet
    EXPECT_THROW(RestoreArchive(req), int);
    earlierForm();
    Spoil(dbPath, "visszatoltes-*", "Raktar_2/gabrolix.sqlite");
    const Recovery undone = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(undone.outcome, RecoveryOutcome::Undone) << undone.detail.toStdString();
    EXPECT_FALSE(QFile::exists(record));
    open();
    EXPECT_EQ(tables(), old);
}

// Another kitchen's database given a name of this one's where the restore holds no file of
// its own: the store room the archive brings, while the safety copy is made; store room 1,
// the name taken over once its file is replaced (ln -f), and then in the undo. The restore
// holds such a file only as it holds the others: the second name is refused, naming it;
// nothing is written into the other kitchen's file and nothing is said done. Once the name
// is gone, the next start undoes what was left, and nothing is lost.
TEST_F(AdminTest, NoRestoreWritesIntoAnotherKitchensFileGivenOneOfItsNames)
{
    db->createStoreRoom(3);
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    const QString room1 = backup(Scope::StoreRoom, 1, "raktar1.zip");
    close();
    ASSERT_TRUE(QDir(dbPath + "/Raktar_3").removeRecursively());
    open();
    ASSERT_TRUE(post(1, Issue("24000070", QDate(2024, 9, 1), "0001", 1)).posted);
    const auto old = tables();
    close();
    const QString other = QDir(tmp.path()).filePath("masik_konyha.sqlite");
    sqlite3* theirs = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &theirs), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(theirs, "CREATE TABLE Anyag(Kod, Nev); INSERT INTO Anyag VALUES ('0001', 'Tej')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(theirs);
    const QByteArray theirBytes = Read(other);
    // The name `at` given to the other kitchen's file, over what stands there.
    const auto giveName = [&](const QString& at) {
        const QString temp = at + ".ln";
        ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(temp).constData()), 0);
        ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(at).constData()), 0);
    };
    const QString room3 = dbPath + "/Raktar_3/gabrolix.sqlite", live1 = dbPath + "/Raktar_1/gabrolix.sqlite";

    {
        SCOPED_TRACE("a store room the archive brings");
        RestoreRequest req = request(Scope::Database, 1, whole);
        req.onStep = [&](RestoreStep step) {
            if (step == RestoreStep::Restoring) {
                ASSERT_TRUE(QDir().mkpath(dbPath + "/Raktar_3"));
                giveName(room3);
            }
        };
        const RestoreResult r = RestoreArchive(req);
        EXPECT_EQ(r.outcome, RestoreOutcome::RolledBack);
        EXPECT_TRUE(r.detail.contains(QDir::toNativeSeparators(room3))) << r.detail.toStdString();
        EXPECT_EQ(Read(other), theirBytes);
        ASSERT_TRUE(QFile::remove(room3));
        ASSERT_TRUE(QDir(dbPath).rmdir("Raktar_3"));
        open();
        EXPECT_EQ(tables(), old);
        close();
    }
    {
        SCOPED_TRACE("store room 1, its name taken over once replaced");
        RestoreRequest req = request(Scope::StoreRoom, 1, room1);
        req.afterReplace = [&](const QString& rel) {
            if (rel == "Raktar_1/gabrolix.sqlite")
                giveName(live1);
        };
        const RestoreResult r = RestoreArchive(req);
        EXPECT_NE(r.outcome, RestoreOutcome::Restored);
        EXPECT_TRUE(r.detail.contains(QDir::toNativeSeparators(live1))) << r.detail.toStdString();
        EXPECT_EQ(Read(other), theirBytes);
        ASSERT_TRUE(QFile::remove(live1));
        if (QFile::exists(dbPath + "/visszatoltes.naplo")) {
            const Recovery undo = RecoverRestore(dbPath, 1000);
            EXPECT_EQ(undo.outcome, RecoveryOutcome::Undone) << undo.detail.toStdString();
        }
        EXPECT_EQ(Read(other), theirBytes);
        open();
        EXPECT_EQ(tables(), old);
    }
}

// A staged copy the record lists, gone from its folder while the files are replaced (a
// cleaning script, a sync client): the copies are not whole. Neither the restore nor the
// start that finishes one cut off takes that for a store room the archive does not have
// and removes the live one: both turn the restore back.
TEST_F(AdminTest, AStagedCopyGoneWhileTheFilesAreReplacedTurnsTheRestoreBack)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    ASSERT_TRUE(post(2, Issue("24000072", QDate(2024, 9, 2), "0001", 1)).posted);
    const auto old = tables();
    close();
    int removed = 0;
    RestoreRequest hooks = request(Scope::Database, 1, archive);
    hooks.afterReplace = [&](const QString& rel) {
        const QString copy = Folder(dbPath, "visszatoltes-*") + "/Raktar_2/gabrolix.sqlite";
        if (rel == "gabrolix.sqlite" && QFile::exists(copy))
            removed += QFile::remove(copy);
    };
    const RestoreResult r = RestoreArchive(hooks);
    ASSERT_EQ(removed, 1);
    EXPECT_EQ(r.outcome, RestoreOutcome::RolledBack);
    EXPECT_TRUE(r.detail.contains("hiányos")) << r.detail.toStdString();
    open();
    EXPECT_EQ(tables(), old);
    close();

    RestoreRequest cut = request(Scope::Database, 1, archive);
    cut.beforeReplace = [](const QString&) { throw 1; };  // stops as a kill would, nothing replaced yet
    EXPECT_THROW(RestoreArchive(cut), int);
    const Recovery undone = RecoverRestore(dbPath, 1000, &hooks);
    ASSERT_EQ(removed, 2);
    EXPECT_EQ(undone.outcome, RecoveryOutcome::Undone) << undone.detail.toStdString();
    EXPECT_FALSE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    open();
    EXPECT_EQ(tables(), old);
}
