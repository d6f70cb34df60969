// Backup and restore: round trips at table level, the safety copy put back
// after a failure, archives refused with the folder untouched, and a backup
// taken while another process keeps posting.
#include "AdminFixture.h"
#include "../TwoProcesses.h"

#include "admin/Repair.h"
#include "admin/SqlConsole.h"
#include "admin/backup/Zip.h"
#include "db/DbError.h"
#include "db/RoomTable.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <sqlite3.h>
#include <zip.h>

using namespace admintest;
using namespace gabrolix::admin;

namespace {

struct RawEntry {
    QString name;
    QByteArray data;
    mode_t mode = S_IFREG | 0644;
    bool store = false;  // uncompressed, so that a test can find and spoil its bytes
};

// An archive written entry by entry with whatever names and modes a test wants.
void WriteRaw(const QString& archive, const std::vector<RawEntry>& entries)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    std::vector<QByteArray> keep;
    for (const RawEntry& e : entries) {
        keep.push_back(e.data);
        zip_source_t* src = zip_source_buffer(za, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t i = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << e.name.toStdString() << ": " << zip_strerror(za);
        zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(e.mode) << 16);
        if (e.store)
            zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// The entry's uncompressed size as declared in both headers, made `size`.
void DeclareSize(const QString& archive, quint32 size)
{
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_TRUE(local >= 0 && central > local);
    for (const qsizetype at : {local + 22, central + 24})
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((size >> (8 * i)) & 0xff);
    f.seek(0);
    f.write(bytes);
}

// The restore refuses with an error of `kind` whose message holds `word`, in
// Hungarian: none of libzip's own texts.
void ExpectRefusal(const RestoreRequest& request, RestoreError::Kind kind, const char* word)
{
    try {
        RestoreArchive(request);
        ADD_FAILURE() << "restored";
    } catch (const RestoreError& e) {
        EXPECT_EQ(e.kind(), kind);
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(word))) << e.message().toStdString();
        for (int code = ZIP_ER_MULTIDISK; code <= ZIP_ER_CANCELLED; ++code) {
            zip_error_t err;
            zip_error_init_with_code(&err, code);
            const QString english = QString::fromUtf8(zip_error_strerror(&err)).section(u':', 0, 0);
            zip_error_fini(&err);
            EXPECT_FALSE(e.message().contains(english, Qt::CaseInsensitive)) << e.message().toStdString();
        }
    }
}

// Store room n's file as the program wrote it before the ledger's OrderFelh index,
// the worksheet's date column and the ration record's columns; opened on its own,
// as attaching would upgrade it.
void MakeOlder(const QString& dbPath, int n, bool index, bool column)
{
    gabrolix::db::Database own(QDir(dbPath).filePath(db::RoomDir(n)));
    if (index)
        own.exec("DROP INDEX main.Raktar_OrderFelh");
    if (column) {
        own.exec("ALTER TABLE main.TmpLeltarHason DROP COLUMN Datum");
        own.exec("DROP TABLE main.Lock");  // as it was: its id alone
        own.exec("CREATE TABLE main.Lock (Azon INTEGER PRIMARY KEY AUTOINCREMENT)");
    }
    // A file of then recorded no structure: the upper half of its user version was 0.
    const int marks = own.scalar("PRAGMA main.user_version").toInt() & 0xffff;
    own.exec(QStringLiteral("PRAGMA main.user_version = %1").arg(marks));
}

// The root of then, likewise: its marks kept, no structure.
void MakeOlderRoot(const QString& dbPath)
{
    const QString file = QDir(dbPath).filePath("gabrolix.sqlite");
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &c), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(c, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(c);
}

// The structure the root's (0) or store room n's file records (the upper half of its
// user version), read as another program would: this one's open records its own.
int StructureOf(const QString& dbPath, int n)
{
    const QString file =
        QDir(dbPath).filePath(n > 0 ? db::RoomDir(n) + "/gabrolix.sqlite" : QStringLiteral("gabrolix.sqlite"));
    sqlite3* c = nullptr;
    int version = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(c, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(c);
    return version < 0 ? -1 : version >> 16;
}

// Whether store room n's file has the index and the column, and its ledger rows.
std::tuple<bool, bool, int> Carries(const QString& dbPath, int n)
{
    gabrolix::db::Database own(QDir(dbPath).filePath(db::RoomDir(n)));
    return {own.scalar("SELECT COUNT(*) FROM main.sqlite_master WHERE type = 'index' AND name = 'Raktar_OrderFelh'")
                    .toInt()
                == 1,
            own.scalar("SELECT COUNT(*) FROM pragma_table_info('TmpLeltarHason') WHERE name = 'Datum'").toInt()
                        + own.scalar("SELECT COUNT(*) FROM pragma_table_info('Lock') WHERE name IN ('Munka', 'Gep', "
                                     "'Felhasznalo', 'Idopont', 'Valtozat', 'KiszabatDatum', 'EtkKodok', "
                                     "'KiszabatValtozat', 'KeszitoGep', 'KeszitoFelhasznalo', 'KeszitoIdopont', "
                                     "'KeszitoValtozat')")
                              .toInt()
                    == 13,
            own.scalar("SELECT COUNT(*) FROM main.Raktar").toInt()};
}

}  // namespace

TEST_F(AdminTest, WholeDatabaseRoundTripRestoresEveryTable)
{
    const auto before = tables();
    const QByteArray version = Read(dbPath + "/Raktar_1/db_version.txt");
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    EXPECT_TRUE(TestZip(archive).ok());

    // Changes in the root and in both store rooms, a store room more, a version file lost.
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    ASSERT_TRUE(post(2, Issue("24000009", QDate(2024, 7, 1), "0002", 1)).posted);
    db->exec("DELETE FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0002'");
    db->createStoreRoom(3);
    QFile::remove(dbPath + "/Raktar_1/db_version.txt");
    close();

    const RestoreResult r = RestoreArchive(request(Scope::Database, 1, archive));
    EXPECT_EQ(r.outcome, RestoreOutcome::Restored) << r.detail.toStdString();
    open();
    EXPECT_EQ(tables(), before);
    EXPECT_FALSE(QDir(dbPath + "/Raktar_3").exists());
    EXPECT_EQ(Read(dbPath + "/Raktar_1/db_version.txt"), version);
    for (const char* journal : {"/gabrolix.sqlite-journal", "/Raktar_1/gabrolix.sqlite-journal"})
        EXPECT_FALSE(QFile::exists(dbPath + journal));
    // The safety copy holds the state the restore replaced, store room 3 too.
    const QString safety = SafetyCopyPath(programPath);
    EXPECT_TRUE(TestZip(safety).ok());
    ZipReader reader(safety);
    QStringList names;
    for (const ZipEntry& e : reader.entries())
        names << e.name;
    EXPECT_TRUE(names.contains("Raktar_3/gabrolix.sqlite")) << names.join(' ').toStdString();
}

TEST_F(AdminTest, StoreRoomArchiveRestoresOnlyItsStoreRoomWhereverItGoes)
{
    auto room = [](const std::map<QString, QStringList>& all, int n) {
        std::map<QString, QStringList> out;
        const QString prefix = QStringLiteral("Raktar_%1\\").arg(n);
        for (const auto& [name, rows] : all)
            if (name.startsWith(prefix))
                out[name.mid(prefix.size())] = rows;
        return out;
    };
    const auto before = tables();
    const QString archive = backup(Scope::StoreRoom, 1, "raktar1.zip");
    ASSERT_TRUE(post(1, Receipt("24000010", QDate(2024, 8, 1), "0002", 3, 410)).posted);
    ASSERT_TRUE(post(2, Receipt("24000011", QDate(2024, 8, 1), "0002", 5, 420)).posted);
    const auto changed = tables();
    close();

    ASSERT_EQ(RestoreArchive(request(Scope::StoreRoom, 1, archive)).outcome, RestoreOutcome::Restored);
    open();
    auto now = tables();
    EXPECT_EQ(room(now, 1), room(before, 1));
    EXPECT_EQ(room(now, 2), room(changed, 2));
    EXPECT_EQ(now["login.DB"], before.at("login.DB"));

    // Restored into store room 2, the archive makes it a copy of store room 1.
    close();
    ASSERT_EQ(RestoreArchive(request(Scope::StoreRoom, 2, archive)).outcome, RestoreOutcome::Restored);
    open();
    now = tables();
    EXPECT_EQ(room(now, 2), room(before, 1));
}

TEST_F(AdminTest, FailedCopyingPutsTheSafetyCopyBack)
{
    db->createStoreRoom(3);
    db->createStoreRoom(4);
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    // Store rooms 3 and 4 are gone now, the others changed: the failed restore
    // must give back exactly this, without store room 3 it had created.
    close();
    QDir(dbPath + "/Raktar_3").removeRecursively();
    QDir(dbPath + "/Raktar_4").removeRecursively();
    open();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    ASSERT_TRUE(post(1, Issue("24000012", QDate(2024, 9, 1), "0001", 1)).posted);
    const auto state = tables();
    close();

    RestoreRequest req = request(Scope::Database, 1, archive);
    QStringList replaced;
    req.beforeReplace = [&](const QString& rel) {
        replaced << rel;
        if (rel == "Raktar_4/gabrolix.sqlite")
            throw gabrolix::db::DbError("lemez megtelt");
    };
    std::vector<RestoreStep> steps;
    req.onStep = [&](RestoreStep s) { steps.push_back(s); };
    const RestoreResult r = RestoreArchive(req);
    EXPECT_EQ(r.outcome, RestoreOutcome::RolledBack);
    EXPECT_TRUE(r.detail.contains("lemez megtelt"));
    EXPECT_EQ(replaced, QStringList({"gabrolix.sqlite", "Raktar_1/gabrolix.sqlite", "Raktar_2/gabrolix.sqlite",
                                     "Raktar_3/gabrolix.sqlite", "Raktar_4/gabrolix.sqlite"}));
    EXPECT_EQ(steps, (std::vector<RestoreStep>{RestoreStep::Checking, RestoreStep::SafetyCopy, RestoreStep::SafetyTest,
                                               RestoreStep::Restoring, RestoreStep::RollingBack}));
    open();
    EXPECT_EQ(tables(), state);
    EXPECT_FALSE(QDir(dbPath + "/Raktar_3").exists());
    EXPECT_FALSE(QDir(dbPath + "/Raktar_4").exists());
}

// Every archive that does not fit is refused before anything is written: the
// whole temporary folder (database, program folder, the archive) stays as it was.
TEST_F(AdminTest, UnfitArchivesAreRefusedWithNothingTouched)
{
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    const QString store = backup(Scope::StoreRoom, 1, "raktar1.zip");
    close();
    const QByteArray rootDb = Read(dbPath + "/gabrolix.sqlite");
    const QByteArray roomDb = Read(dbPath + "/Raktar_1/gabrolix.sqlite");
    const QByteArray version = Read(dbPath + "/Raktar_1/db_version.txt");
    auto valid = [&](std::vector<RawEntry> more) {
        std::vector<RawEntry> e{{"gabrolix.sqlite", rootDb}, {"Raktar_1/gabrolix.sqlite", roomDb},
                                {"Raktar_1/db_version.txt", version}};
        e.insert(e.end(), more.begin(), more.end());
        return e;
    };
    struct Case {
        const char* what;
        Scope scope;
        std::vector<RawEntry> entries;  // empty: `archive` as it is
        QString archive;
        const char* reason;  // a word of the message
        qint64 freeSpace = -1;
    };
    QByteArray spoilt = roomDb;
    spoilt.replace(0, 16, "not a database!!");
    // The store room's (or the root's) file as a newer program would leave it.
    auto newer = [&](const char* sql, const QByteArray& file = {}) {
        const QString dir = QDir(tmp.path()).filePath("ujabb");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QFile f(dir + "/gabrolix.sqlite");
        const QByteArray& bytes = file.isEmpty() ? roomDb : file;
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        gabrolix::db::Database(dir).exec(sql);
        return Read(dir + "/gabrolix.sqlite");
    };
    const QByteArray newerTable = newer("CREATE TABLE main.Ujdonsag (Azon INTEGER)");
    const QByteArray newerColumn = newer("ALTER TABLE main.Anyag ADD COLUMN Ujdonsag FLOAT");
    const QByteArray newerRoot = newer("CREATE TABLE main.Ujdonsag (Azon INTEGER)", rootDb);
    // A structure a newer program recorded, whatever its tables and its version file say.
    const QByteArray later =
        QStringLiteral("PRAGMA main.user_version = %1").arg((gabrolix::db::Database::kStructure + 1) << 16).toUtf8();
    const QByteArray newerRecorded = newer(later.constData());
    const QByteArray newerRecordedRoot = newer(later.constData(), rootDb);
    const QString truncated = QDir(tmp.path()).filePath("csonka.zip");
    {
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Read(whole).chopped(200));
    }
    const std::vector<Case> cases = {
        {"parent folder", Scope::Database, valid({{"../kint.txt", "x"}}), {}, "tiltott"},
        {"absolute path", Scope::Database, valid({{"/tmp/kint.txt", "x"}}), {}, "tiltott"},
        {"drive letter", Scope::Database, valid({{"C:/kint.txt", "x"}}), {}, "tiltott"},
        {"drive-relative", Scope::Database, valid({{"C:kint.txt", "x"}}), {}, "tiltott"},
        {"backslashes up", Scope::Database, valid({{"Raktar_1\\..\\..\\kint.txt", "x"}}), {}, "tiltott"},
        {"symlink", Scope::Database, valid({{"Raktar_2/gabrolix.sqlite", "/etc/passwd", S_IFLNK | 0777}}), {},
         "hivatkozást"},
        {"device", Scope::Database, valid({{"Raktar_2/gabrolix.sqlite", "", S_IFCHR | 0600}}), {}, "eszközfájlt"},
        {"duplicate name", Scope::Database, valid({{"Raktar_1\\gabrolix.sqlite", roomDb}}), {}, "kétszer"},
        {"duplicate in another case", Scope::Database, valid({{"raktar_1/GABROLIX.sqlite", roomDb}}), {}, "kétszer"},
        {"unknown file", Scope::Database, valid({{"Raktar_1/setup.exe", "MZ"}}), {}, "ismeretlen"},
        {"larger than the free space", Scope::Database, {}, whole, "szabad hely", 1000},
        {"whole database as a store room", Scope::StoreRoom, {}, whole, "teljes adatbázis mentése"},
        {"store room as the whole database", Scope::Database, {}, store, "egy raktár mentése"},
        {"store room file as the root", Scope::Database,
         {{"gabrolix.sqlite", roomDb}, {"Raktar_1/gabrolix.sqlite", roomDb}}, {}, "egy raktár mentése"},
        {"root file as a store room", Scope::StoreRoom, {{"gabrolix.sqlite", rootDb}}, {}, "teljes adatbázis mentése"},
        {"without the active store room", Scope::Database,
         {{"gabrolix.sqlite", rootDb}, {"Raktar_2/gabrolix.sqlite", roomDb}}, {}, "aktív"},
        {"not a database", Scope::StoreRoom, {{"gabrolix.sqlite", spoilt}}, {}, "nem Gabrolix adatbázis"},
        {"a table of a newer program", Scope::StoreRoom,
         {{"gabrolix.sqlite", newerTable}, {"db_version.txt", "99.0\r\n"}}, {}, "újabb változata"},
        {"a root table of a newer program", Scope::Database,
         {{"gabrolix.sqlite", newerRoot}, {"Raktar_1/gabrolix.sqlite", roomDb}, {"Raktar_1/db_version.txt", "99.0"}}, {},
         "újabb változata"},
        {"a structure a newer program recorded", Scope::StoreRoom,
         {{"gabrolix.sqlite", newerRecorded}, {"db_version.txt", "1.23"}}, {}, "újabb változata hozta létre"},
        {"a store room a newer program recorded", Scope::Database,
         {{"gabrolix.sqlite", rootDb}, {"Raktar_1/gabrolix.sqlite", newerRecorded}}, {},
         "Raktar_1/gabrolix.sqlite: a fájl szerkezete"},
        {"a root a newer program recorded", Scope::Database,
         {{"gabrolix.sqlite", newerRecordedRoot}, {"Raktar_1/gabrolix.sqlite", roomDb}}, {}, "újabb változata hozta létre"},
        {"a column of a newer program", Scope::Database,
         {{"gabrolix.sqlite", rootDb}, {"Raktar_1/gabrolix.sqlite", newerColumn}}, {}, "újabb változata"},
        {"empty archive", Scope::StoreRoom, {}, {}, "üres"},
        {"empty archive as the whole database", Scope::Database, {}, {}, "üres"},
        {"folders only", Scope::Database, {{"Raktar_1/", ""}}, {}, "üres"},
        {"zeros that unpack a thousandfold", Scope::Database,
         valid({{"Raktar_2/gabrolix.sqlite", QByteArray(20 << 20, '\0')}}), {}, "gyanúsan erősen tömörített"},
        {"not an archive", Scope::StoreRoom, {}, dbPath + "/Raktar_1/db_version.txt", "a fájl nem ZIP csomag"},
        {"cut short", Scope::Database, {}, truncated, "ZIP csomag"},
    };
    const QString raw = QDir(tmp.path()).filePath("rossz.zip");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString archive = c.archive;
        if (archive.isEmpty()) {
            if (c.entries.empty()) {  // libzip writes no file for an empty archive: the bare end record
                QFile f(raw);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
            } else {
                WriteRaw(raw, c.entries);
            }
            archive = raw;
        }
        const auto before = files();
        RestoreRequest req = request(c.scope, 1, archive);
        if (c.freeSpace >= 0)
            req.freeSpace = [&](const QString&) { return c.freeSpace; };
        ExpectRefusal(req, RestoreError::Kind::Refused, c.reason);
        EXPECT_TRUE(files() == before);
    }
}

TEST_F(AdminTest, SpoiltEntryIsRefusedByItsChecksum)
{
    close();
    const QByteArray roomDb = Read(dbPath + "/Raktar_1/gabrolix.sqlite");
    const QString archive = QDir(tmp.path()).filePath("serult.zip");
    WriteRaw(archive, {{"gabrolix.sqlite", roomDb, S_IFREG | 0644, true}});
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("SQLite format 3") + 2000;
    bytes[at] = char(bytes[at] ^ 0x5a);
    f.seek(0);
    f.write(bytes);
    f.close();

    const ZipCounts counts = TestZip(archive);
    EXPECT_EQ(counts.entries, 1);
    EXPECT_EQ(counts.succeeded, 0);
    const auto before = files();
    ExpectRefusal(request(Scope::StoreRoom, 1, archive), RestoreError::Kind::Refused, "hibás");
    EXPECT_TRUE(files() == before);
}

// A restore killed at any moment of its replacing: before the first file, or
// before or after any file's replacement. The next start (the recovery runs
// before anything opens the database) leaves one whole database, the old one
// or the archive's, and no staging folder; a workstation that holds the files
// meanwhile makes it wait, not proceed half-way. Over a store room SQLite cannot
// read, the old one is that file's bytes as they were.
class RestoreKilledTest : public AdminTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(RestoreKilledTest, WholeDatabaseIsFinishedAtTheNextStart)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    ASSERT_TRUE(post(2, Issue("24000015", QDate(2024, 9, 1), "0001", 1)).posted);
    db->createStoreRoom(3);  // not in the archive: the restore removes it
    const auto [kill, damaged] = GetParam();
    const auto old = tables();
    close();
    const QString room1 = dbPath + "/Raktar_1/gabrolix.sqlite";
    if (damaged) {
        ASSERT_EQ(::truncate(QFile::encodeName(room1).constData(), 102400), 0);
    }
    const QByteArray oldRoom1 = Read(room1);
    auto leftovers = [&] {
        return QDir(dbPath).entryList({"visszatoltes-*", "visszatoltes.naplo*", "allapot-*"},
                                      QDir::AllEntries | QDir::NoDotAndDotDot);
    };

    // Point 0: the safety copy is made, nothing replaced, no record yet; then
    // before and after each of the three files the archive brings.
    {
        Workstation restorer([&](Workstation&) {
            RestoreRequest req = request(Scope::Database, 1, archive);
            int point = 0;
            auto at = [&] {
                if (point++ == kill)
                    ::kill(::getpid(), SIGKILL);
            };
            req.onStep = [&](RestoreStep s) {
                if (s == RestoreStep::Restoring)
                    at();
            };
            req.beforeReplace = [&](const QString&) { at(); };
            req.afterReplace = [&](const QString&) { at(); };
            RestoreArchive(req);
            return 0;
        });
        ASSERT_EQ(restorer.finish(), -1);  // killed
        ASSERT_EQ(QFile::exists(dbPath + "/visszatoltes.naplo"), kill > 0);
        EXPECT_FALSE(leftovers().isEmpty());

        if (kill == 3) {  // a workstation holds the root's file: nothing is done yet
            Workstation reader([&](Workstation& self) {
                gabrolix::db::Database d(dbPath);
                gabrolix::db::Transaction tx(d);
                d.scalar("SELECT COUNT(*) FROM \"login.DB\"");
                self.ready();
                self.waitForStop();
                return 0;
            });
            ASSERT_TRUE(reader.awaitReady());
            EXPECT_EQ(RecoverRestore(dbPath, 100).outcome, RecoveryOutcome::Busy);
            EXPECT_EQ(reader.finish(), 0);
            EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
        }

        const Recovery r = RecoverRestore(dbPath, 1000);
        EXPECT_EQ(r.outcome, kill == 0 ? RecoveryOutcome::None : RecoveryOutcome::Finished) << r.detail.toStdString();
        if (kill == 0 && damaged) {
            EXPECT_TRUE(Read(room1) == oldRoom1);
        } else {
            open();
            EXPECT_EQ(tables(), kill == 0 ? old : restored);
            EXPECT_EQ(db->scalar("PRAGMA r1.integrity_check").toString(), "ok");
            close();
        }
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_EQ(RecoverRestore(dbPath, 1000).outcome, RecoveryOutcome::None);
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachPoint, RestoreKilledTest, ::testing::Combine(::testing::Range(0, 7), ::testing::Bool()));

// A restore that failed and was cut off while it put the old state back is
// undone at the next start, not tried again.
TEST_F(AdminTest, RestoreKilledWhileRollingBackIsUndoneAtTheNextStart)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    ASSERT_TRUE(post(1, Issue("24000016", QDate(2024, 9, 1), "0001", 1)).posted);
    const auto old = tables();
    close();
    Workstation restorer([&](Workstation&) {
        RestoreRequest req = request(Scope::Database, 1, archive);
        req.beforeReplace = [&](const QString& rel) {
            if (rel == "Raktar_2/gabrolix.sqlite")
                throw gabrolix::db::DbError("lemez megtelt");
        };
        req.onStep = [&](RestoreStep s) {
            if (s == RestoreStep::RollingBack)
                ::kill(::getpid(), SIGKILL);
        };
        RestoreArchive(req);
        return 0;
    });
    ASSERT_EQ(restorer.finish(), -1);
    const Recovery r = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(r.outcome, RecoveryOutcome::Undone) << r.detail.toStdString();
    EXPECT_EQ(r.safetyCopy, SafetyCopyPath(programPath));
    open();
    EXPECT_EQ(tables(), old);
}

// A newer program upgraded the folder, and this one made an archive of it afterwards: the
// restore refuses it with the folder untouched, saying what it is (files of a later structure,
// made or upgraded by a newer version, even in an archive this version made), naming both
// structures, and not that a newer version made the archive.
TEST_F(AdminTest, AnArchiveThisVersionMadeOfAFolderANewerOneUpgradedIsRefusedSayingWhatItIs)
{
    using gabrolix::db::Database;
    const int later = Database::kStructure + 1;
    const QString laterText = QStringLiteral("%1.%2").arg(later / 100).arg(later % 100);
    struct Case {
        const char* what;
        Scope scope;
        int upgraded;  // the file the newer program upgraded: 0 the root, n store room n
        const char* named;
    };
    for (const Case& c : {Case{"store room archive", Scope::StoreRoom, 1, "gabrolix.sqlite"},
                          Case{"whole, its store room", Scope::Database, 1, "Raktar_1/gabrolix.sqlite"},
                          Case{"whole, its root", Scope::Database, 0, "gabrolix.sqlite"}}) {
        SCOPED_TRACE(c.what);
        close();
        const QString file = QDir(dbPath).filePath(c.upgraded > 0 ? db::RoomDir(c.upgraded) + "/gabrolix.sqlite"
                                                                  : QStringLiteral("gabrolix.sqlite"));
        const QByteArray own = Read(file);
        sqlite3* newer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &newer), SQLITE_OK);
        const QByteArray upgrade = QByteArray(c.upgraded > 0 ? "ALTER TABLE Lock" : "ALTER TABLE login")
                                   + " ADD COLUMN Ujdonsag TEXT; PRAGMA user_version = " + QByteArray::number(qint64(later) << 16);
        EXPECT_EQ(sqlite3_exec(newer, upgrade.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(newer);
        const QString archive = backup(c.scope, 1, "ujabbrol.zip");
        const auto before = files();
        try {
            RestoreArchive(request(c.scope, 1, archive));
            ADD_FAILURE() << "restored";
        } catch (const RestoreError& e) {
            EXPECT_EQ(e.kind(), RestoreError::Kind::Refused);
            const QString m = e.message();
            for (const QString& part : QStringList{
                     QStringLiteral("szerkezete újabb, mint amit ez a programváltozat ismer"),
                  QStringLiteral("egy újabb változata hozta létre vagy frissítette"),
                  QStringLiteral("amelyet ez a változat készített egy újabb változat által frissített adatbázisról"),
                     QString::fromLatin1(c.named) + QStringLiteral(": "), laterText,
                     QString::fromLatin1(Database::kStructureVersion)})
                EXPECT_TRUE(m.contains(part)) << part.toStdString() << "\n" << m.toStdString();
            EXPECT_FALSE(m.contains(QStringLiteral("A mentést a program egy újabb változata készítette")))
                << m.toStdString();
        }
        EXPECT_TRUE(files() == before);
        // The file as it was, for the next case.
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::WriteOnly | QIODevice::Truncate) && back.write(own) == own.size());
        back.close();
        open();
    }
}

// The copies a record names must be whole before they are applied: a missing
// staged copy would otherwise read as "the archive has no such file" and delete
// the live one. Without the staged copies the restore is undone; without either
// nothing is touched and the record stays for the next start.
TEST_F(AdminTest, RecoveryAppliesOnlyWholeCopies)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    const auto old = tables();
    close();
    auto cutOff = [&] {  // stops as a kill would, before the first file is replaced
        RestoreRequest req = request(Scope::Database, 1, archive);
        req.beforeReplace = [](const QString&) { throw 1; };
        EXPECT_THROW(RestoreArchive(req), int);
    };
    auto folder = [&](const char* prefix) {
        const QStringList names = QDir(dbPath).entryList({prefix}, QDir::Dirs | QDir::NoDotAndDotDot);
        return names.size() == 1 ? QDir(dbPath).filePath(names.front()) : QString();
    };

    cutOff();
    ASSERT_TRUE(QFile::remove(folder("visszatoltes-*") + "/Raktar_2/gabrolix.sqlite"));
    Recovery r = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(r.outcome, RecoveryOutcome::Undone) << r.detail.toStdString();
    open();
    EXPECT_EQ(tables(), old);
    close();

    cutOff();
    ASSERT_TRUE(QDir(folder("visszatoltes-*")).removeRecursively());
    ASSERT_TRUE(QFile::remove(folder("allapot-*") + "/gabrolix.sqlite"));
    const auto before = files();
    r = RecoverRestore(dbPath, 1000);
    EXPECT_EQ(r.outcome, RecoveryOutcome::Failed);
    EXPECT_EQ(r.safetyCopy, SafetyCopyPath(programPath));
    EXPECT_TRUE(r.detail.contains("hiányos")) << r.detail.toStdString();
    const auto after = files();
    for (const auto& [name, bytes] : before)  // the live files as they were; the record says what to do next
        if (!name.contains("visszatoltes.naplo")) {
            EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name.toStdString();
        }
    EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    EXPECT_EQ(RecoverRestore(dbPath, 1000).outcome, RecoveryOutcome::Failed);
}

// An archive of a store room made before its file had the ledger's OrderFelh index
// or the columns added later (the worksheet's date, the ration record's) gets them
// on the way in, whichever is missing and whether it comes alone or in a whole
// database's archive; its files, the root's too, come back recording this program's
// structure, its version file as it came.
TEST_F(AdminTest, ArchivesOfOlderFilesAreUpgradedAndRestored)
{
    close();
    struct Case {
        const char* what;
        bool index, column;
    };
    for (const Case& c : {Case{"without the index", true, false}, Case{"without the column", false, true},
                          Case{"without either", true, true}}) {
        for (const Scope scope : {Scope::StoreRoom, Scope::Database}) {
            SCOPED_TRACE(std::string(c.what) + (scope == Scope::StoreRoom ? ", store room" : ", whole database"));
            MakeOlder(dbPath, 1, c.index, c.column);
            MakeOlderRoot(dbPath);
            ASSERT_EQ(Carries(dbPath, 1), std::make_tuple(!c.index, !c.column, 3));
            ASSERT_EQ(StructureOf(dbPath, 0), 0);
            const QString archive = backup(scope, 1, "regi.zip");
            const QByteArray version = Read(dbPath + "/Raktar_1/db_version.txt");
            try {
                const RestoreResult r = RestoreArchive(request(scope, 1, archive));
                EXPECT_EQ(r.outcome, RestoreOutcome::Restored) << r.detail.toStdString();
            } catch (const RestoreError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
            EXPECT_EQ(StructureOf(dbPath, 1), gabrolix::db::Database::kStructure);
            if (scope == Scope::Database)
                EXPECT_EQ(StructureOf(dbPath, 0), gabrolix::db::Database::kStructure);
            EXPECT_EQ(Read(dbPath + "/Raktar_1/db_version.txt"), version);
            EXPECT_EQ(Carries(dbPath, 1), std::make_tuple(true, true, 3));
        }
    }
}

// The Superuser may make tables of the kitchen's own in the console: an archive
// holding them, of either scope, goes back whole with them. Only an archive whose
// version file names a later structure than this program's is a newer program's.
TEST_F(AdminTest, TablesMadeInTheConsoleGoBackWithTheirArchive)
{
    {
        SqlConsole console(dbPath, 1);
        console.Exec("CREATE TABLE r1.Jegyzet (Szoveg TEXT)");
        console.Exec("INSERT INTO r1.Jegyzet VALUES ('leltár jövő héten')");
        console.Exec("CREATE TABLE main.Telefon (Szam TEXT)");
        console.Exec("INSERT INTO main.Telefon VALUES ('+36 1 234 5678')");
    }
    const QString room = backup(Scope::StoreRoom, 1, "raktar1.zip");
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    for (const auto& [scope, archive] : {std::pair{Scope::StoreRoom, room}, std::pair{Scope::Database, whole}}) {
        SCOPED_TRACE(scope == Scope::StoreRoom ? "store room" : "whole database");
        open();
        db->exec("DELETE FROM r1.Jegyzet");
        db->exec("DELETE FROM main.Telefon");
        close();
        try {
            EXPECT_EQ(RestoreArchive(request(scope, 1, archive)).outcome, RestoreOutcome::Restored);
        } catch (const RestoreError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        open();
        EXPECT_EQ(db->scalar("SELECT Szoveg FROM r1.Jegyzet").toString(), QStringLiteral("leltár jövő héten"));
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM main.Telefon").toInt(), scope == Scope::Database ? 1 : 0);
        close();
    }
}

// A workstation that was running when a restore elsewhere was cut off never ran
// the start's recovery: the files that restore names are half-way, and whatever
// it wrote into them the next start's finish or undo would take away. Its writes
// there are refused, telling it to restart; elsewhere it writes on.
TEST_F(AdminTest, ARunningWorkstationWritesNothingIntoACutOffRestore)
{
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    const QString room = backup(Scope::StoreRoom, 1, "raktar1.zip");
    close();
    GuardWritesAgainstCutOffRestores();
    struct Case {
        const char* what;
        Scope scope;
        QString archive;
        bool room2Refused, rootRefused;  // store room 1's writes are refused either way
    };
    for (const Case& c : {Case{"whole database", Scope::Database, whole, true, true},
                          Case{"store room 1", Scope::StoreRoom, room, false, false}}) {
        SCOPED_TRACE(c.what);
        Workstation restorer([&](Workstation&) {
            RestoreRequest req = request(c.scope, 1, c.archive);
            req.afterReplace = [](const QString&) { ::kill(::getpid(), SIGKILL); };
            RestoreArchive(req);
            return 0;
        });
        ASSERT_EQ(restorer.finish(), -1);
        ASSERT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
        open();  // the running workstation: no start, no recovery
        auto refused = [&](const std::function<void()>& write) {
            try {
                write();
                return false;
            } catch (const gabrolix::db::DbError& e) {
                EXPECT_TRUE(e.message().contains("újra kell indítani")) << e.message().toStdString();
                return true;
            }
        };
        EXPECT_TRUE(refused([&] { post(1, Issue("24000040", QDate(2024, 9, 4), "0001", 1)); }));
        EXPECT_TRUE(refused([&] { db->exec("UPDATE \"Raktar_1\\Anyag.DB\" SET KeszletMin = 5"); }));
        EXPECT_EQ(refused([&] { post(2, Issue("24000041", QDate(2024, 9, 4), "0001", 1)); }), c.room2Refused);
        EXPECT_EQ(refused([&] {
                      db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('kozben', 'y', 3)");
                  }),
                  c.rootRefused);
        close();
        // The next start finishes the restore: what was written meanwhile was not in the files it replaced.
        EXPECT_EQ(RecoverRestore(dbPath, 1000).outcome, RecoveryOutcome::Finished);
        open();
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = '24000040'").toInt(), 0);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Raktar_2\\Raktar.DB\" WHERE BizSzam = '24000041'").toInt(),
                  c.room2Refused ? 0 : 1);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"login.DB\" WHERE LoginName = 'kozben'").toInt(),
                  c.rootRefused ? 0 : 1);
        db->exec("DELETE FROM \"login.DB\" WHERE LoginName = 'kozben'");
        close();
    }
    gabrolix::db::Database::setCommitGuard({});
}

// A restore whose rollback meets a saved state no longer whole stops there: it
// removes no live file for a copy that is missing, and the record stays.
TEST_F(AdminTest, RollbackFromAnIncompleteSavedStateTouchesNothingMore)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    close();
    RestoreRequest req = request(Scope::Database, 1, archive);
    req.beforeReplace = [](const QString& rel) {
        if (rel == "Raktar_2/gabrolix.sqlite")
            throw gabrolix::db::DbError("lemez megtelt");
    };
    req.onStep = [&](RestoreStep s) {
        if (s == RestoreStep::RollingBack)
            QFile::remove(Folder(dbPath, "allapot-*") + "/Raktar_2/gabrolix.sqlite");
    };
    const RestoreResult r = RestoreArchive(req);
    EXPECT_EQ(r.outcome, RestoreOutcome::RollbackFailed);
    EXPECT_TRUE(r.detail.contains("hiányos")) << r.detail.toStdString();
    EXPECT_TRUE(QFile::exists(dbPath + "/Raktar_2/gabrolix.sqlite"));
    EXPECT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
}

// A record must say of every file what a folder makes of it before any folder is
// applied: applying one removes what it does not hold. A record whose lists leave
// out the root's database, or are empty beside empty folders, touches nothing.
TEST_F(AdminTest, RecordThatDoesNotNameEveryFileTouchesNothing)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    close();
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> edit;
        bool emptyFolders;
    };
    const std::vector<Case> cases = {
        {"empty lists beside empty folders",
         [](QJsonObject& o) {
             o["uj_fajlok"] = QJsonObject();
             o["regi_fajlok"] = QJsonObject();
         },
         true},
        {"the root's database left out",
         [](QJsonObject& o) {
             for (const char* list : {"uj_fajlok", "regi_fajlok"}) {
                 QJsonObject files = o[list].toObject();
                 files.remove("gabrolix.sqlite");
                 o[list] = files;
             }
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreRequest req = request(Scope::Database, 1, archive);
        req.beforeReplace = [](const QString&) { throw 1; };  // stops as a kill would
        EXPECT_THROW(RestoreArchive(req), int);
        for (const char* prefix : {"visszatoltes-*", "allapot-*"}) {
            const QString folder = Folder(dbPath, prefix);
            if (c.emptyFolders) {
                ASSERT_TRUE(QDir(folder).removeRecursively());
                ASSERT_TRUE(QDir().mkpath(folder));
            } else {
                QFile::remove(folder + "/gabrolix.sqlite");
            }
        }
        QFile record(dbPath + "/visszatoltes.naplo");
        ASSERT_TRUE(record.open(QIODevice::ReadWrite));
        QJsonObject o = QJsonDocument::fromJson(record.readAll()).object();
        c.edit(o);
        record.resize(0);
        record.write(QJsonDocument(o).toJson());
        record.close();

        const auto before = files();
        const Recovery r = RecoverRestore(dbPath, 1000);
        EXPECT_EQ(r.outcome, RecoveryOutcome::Failed);
        EXPECT_TRUE(r.detail.contains("nem sorolja fel")) << r.detail.toStdString();
        EXPECT_TRUE(files() == before);
        // Cleared by hand, as an administrator would after putting the safety copy back.
        QFile::remove(dbPath + "/visszatoltes.naplo");
        EXPECT_EQ(RecoverRestore(dbPath, 1000).outcome, RecoveryOutcome::None);
    }
}

// The start's cleaning removes what a restore left beside the database: a
// staging folder's name on a link removes the link, never what it points to, and
// a record cut off before it was renamed into place goes too.
TEST_F(AdminTest, StartupCleaningFollowsNoLinkAndRemovesAnUnfinishedRecord)
{
    close();
    const QString outside = QDir(tmp.path()).filePath("kint");
    QDir().mkpath(outside + "/belul");
    for (const char* file : {"/fontos.txt", "/belul/fontos.txt"}) {
        QFile f(outside + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("marad");
    }
    ASSERT_TRUE(QFile::link(outside, dbPath + "/allapot-abc123"));
    ASSERT_TRUE(QFile::link(outside + "/fontos.txt", dbPath + "/visszatoltes-abc123"));
    {
        QFile f(dbPath + "/visszatoltes.naplo.uj");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"irany\": \"vissza");
    }
    EXPECT_EQ(RecoverRestore(dbPath, 1000).outcome, RecoveryOutcome::None);
    EXPECT_TRUE(QFile::exists(outside + "/fontos.txt"));
    EXPECT_TRUE(QFile::exists(outside + "/belul/fontos.txt"));
    EXPECT_EQ(QDir(dbPath).entryList({"visszatoltes-*", "visszatoltes.naplo*", "allapot-*"},
                                     QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

// Whoever may write the database folder could leave a link at one of the restore's
// names, or in a staging folder, pointing at a file of the user who restores: the
// restore writes and shares only files of its own, never a link's target. It is
// refused, or writes its record in place of the link.
TEST_F(AdminTest, TheRestoreWritesAndSharesNoFileALinkPointsAt)
{
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    close();
    const QString victim = QDir(tmp.path()).filePath("sajat.txt");
    auto plant = [&](const QString& link) {
        QFile::remove(victim);
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("titok") == 5);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(victim, link));
    };
    struct Case {
        const char* what;
        QString link;  // empty: planted in the staging folder while the safety copy is made
        bool restored;
    };
    const std::vector<Case> cases = {
        {"the lock file", dbPath + "/visszatoltes.zar", false},
        {"the record being written", dbPath + "/visszatoltes.naplo.uj", true},
        {"a staged file", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreRequest req = request(Scope::Database, 1, archive);
        if (c.link.isEmpty()) {
            req.onStep = [&](RestoreStep s) {
                if (s == RestoreStep::SafetyCopy)
                    plant(Folder(dbPath, "visszatoltes-*") + "/Raktar_1/masik.txt");
            };
        } else {
            plant(c.link);
        }
        try {
            EXPECT_EQ(RestoreArchive(req).outcome, RestoreOutcome::Restored);
            EXPECT_TRUE(c.restored);
        } catch (const RestoreError& e) {
            EXPECT_FALSE(c.restored) << e.message().toStdString();
        }
        EXPECT_EQ(Read(victim), "titok");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        QFile::remove(dbPath + "/visszatoltes.zar");
        EXPECT_EQ(RecoverRestore(dbPath, 1000).outcome, RecoveryOutcome::None);
    }
}

// The restore's lock file, its record and its folders are open to whoever may use
// the database file: a workstation logged in as another user finishes a restore
// cut off on the first one. A folder the user may not write is named as such, not
// taken for another workstation's restore.
TEST_F(AdminTest, RestoreFilesServeEveryUserOfTheDatabase)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    close();
    BackupFolder(programPath, dbPath);
    ShareWithEveryone(tmp.path());

    EXPECT_EQ(AsUser(40001,
                     [&] {
                         RestoreRequest req = request(Scope::Database, 1, archive);
                         req.afterReplace = [](const QString&) { throw 1; };  // stops as a kill would
                         try {
                             RestoreArchive(req);
                         } catch (int) {
                             return 0;
                         }
                         return 1;
                     }),
              0);
    ASSERT_TRUE(QFile::exists(dbPath + "/visszatoltes.naplo"));
    EXPECT_EQ(QFileInfo(dbPath + "/visszatoltes.zar").permissions(),
              QFileInfo(dbPath + "/gabrolix.sqlite").permissions());
    EXPECT_EQ(AsUser(40002, [&] { return int(RecoverRestore(dbPath, 1000).outcome); }),
              int(RecoveryOutcome::Finished));
    open();
    EXPECT_EQ(tables(), restored);
    close();

    const QString said = QDir(tmp.path()).filePath("valasz.txt");
    QFile::remove(dbPath + "/visszatoltes.zar");
    ASSERT_EQ(::chmod(QFile::encodeName(dbPath).constData(), 0755), 0);
    EXPECT_EQ(AsUser(40003,
                     [&] {
                         try {
                             RestoreArchive(request(Scope::Database, 1, archive));
                         } catch (const RestoreError& e) {
                             QFile f(said);
                             if (f.open(QIODevice::WriteOnly))
                                 f.write(e.message().toUtf8());
                             return e.kind() == RestoreError::Kind::Locked ? 0 : 2;
                         }
                         return 1;
                     }),
              0);
    const QString text = QString::fromUtf8(Read(said));
    EXPECT_TRUE(text.contains("zárfájlja nem nyitható meg") && text.contains("jogosultság")) << text.toStdString();
    EXPECT_FALSE(text.contains("másik munkaállomáson")) << text.toStdString();
    ::chmod(QFile::encodeName(dbPath).constData(), 0777);
}

// What a restore cut off on one user's workstation leaves is another user's to
// finish, undo or clean: the staging folders from the moment they are made, and
// a store room the archive brings that the database did not have (its folder and
// its file), in which that user then works.
TEST_F(AdminTest, ARestoreCutOffServesTheNextUserAtEveryPoint)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    db->createStoreRoom(3);
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    const auto restored = tables();
    close();
    ASSERT_TRUE(QDir(dbPath + "/Raktar_3").removeRecursively());
    open();
    const auto old = tables();
    close();
    BackupFolder(programPath, dbPath);
    const QString saved = QDir(tmp.path()).filePath("elotte");
    ASSERT_TRUE(QDir(dbPath).rename(dbPath, saved) && QDir().mkpath(dbPath));
    struct Case {
        const char* what;
        std::function<void(RestoreRequest&)> cut;
        RecoveryOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"killed while the safety copy is tested",
         [](RestoreRequest& r) {
             r.onStep = [](RestoreStep s) {
                 if (s == RestoreStep::SafetyTest)
                     ::kill(::getpid(), SIGKILL);
             };
         },
         RecoveryOutcome::None},
        {"killed once the new store room is written",
         [](RestoreRequest& r) {
             r.afterReplace = [](const QString& rel) {
                 if (rel.startsWith("Raktar_3/"))
                     ::kill(::getpid(), SIGKILL);
             };
         },
         RecoveryOutcome::Finished},
        {"killed while it undoes a restore that had written the new store room",
         [](RestoreRequest& r) {
             r.afterReplace = [](const QString& rel) {
                 if (rel.startsWith("Raktar_3/"))
                     throw gabrolix::db::DbError("lemez megtelt");
             };
             r.onStep = [](RestoreStep s) {
                 if (s == RestoreStep::RollingBack)
                     ::kill(::getpid(), SIGKILL);
             };
         },
         RecoveryOutcome::Undone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(dbPath).removeRecursively());
        CopyTree(saved, dbPath);
        ShareWithEveryone(tmp.path());
        EXPECT_EQ(AsUser(40001,
                         [&] {
                             RestoreRequest req = request(Scope::Database, 1, archive);
                             c.cut(req);
                             RestoreArchive(req);
                             return 0;
                         }),
                  -1);  // killed
        EXPECT_EQ(AsUser(40002, [&] { return int(RecoverRestore(dbPath, 1000).outcome); }), int(c.outcome));
        EXPECT_EQ(QDir(dbPath).entryList({"visszatoltes-*", "allapot-*", "visszatoltes.naplo*"},
                                         QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
        open();
        EXPECT_EQ(tables(), c.outcome == RecoveryOutcome::Finished ? restored : old);
        close();
        if (c.outcome == RecoveryOutcome::Finished) {
            EXPECT_EQ(AsUser(40002,
                             [&] {
                                 gabrolix::db::Database d(dbPath);
                                 return d.exec("INSERT INTO \"Raktar_3\\Munkaev.DB\" (MunkaEv, AktivEv) "
                                               "VALUES ('2024', 1)") == 1 ? 0 : 1;
                             }),
                      0);
        }
    }
}

// A workstation working in a store room that a restore elsewhere removed, or
// removed and made anew, is told so in Hungarian and that it must restart, not
// shown the engine's English text with the SQL of the posting.
TEST_F(AdminTest, WorkstationInAStoreRoomARestoreReplacedIsToldToRestart)
{
    const QString whole = backup(Scope::Database, 0, "teljes.zip");
    close();
    // The same database without store room 2.
    const QString withoutRoom2 = QDir(tmp.path()).filePath("raktar2nelkul.zip");
    WriteRaw(withoutRoom2, {{"gabrolix.sqlite", Read(dbPath + "/gabrolix.sqlite")},
                            {"Raktar_1/gabrolix.sqlite", Read(dbPath + "/Raktar_1/gabrolix.sqlite")}});

    const QString said = QDir(tmp.path()).filePath("valasz.txt");
    gabrolix::testing::OtherWorkstation other([&](gabrolix::testing::OtherWorkstation& self) {
        open();
        int n = 0;
        auto receipt = [&] { return post(2, Receipt(QStringLiteral("2400%1").arg(20 + n++, 4, 10, QChar('0')),
                                                     QDate(2024, 8, 1), "0001", 1, 250)); };
        if (!receipt().posted)
            return 3;
        self.send('r');
        while (self.receive() == 'p') {
            QString text = QStringLiteral("posted");
            try {
                receipt();
            } catch (const gabrolix::db::DbError& e) {
                text = e.message();
            }
            QFile f(said);
            if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
                return 4;
            f.close();
            self.send('d');
        }
        return 0;
    });
    ASSERT_EQ(other.receive(), 'r');
    for (const QString& archive : {withoutRoom2, whole}) {
        SCOPED_TRACE(archive.toStdString());
        ASSERT_EQ(RestoreArchive(request(Scope::Database, 1, archive)).outcome, RestoreOutcome::Restored);
        other.send('p');
        ASSERT_EQ(other.receive(), 'd');
        const QString text = QString::fromUtf8(Read(said));
        EXPECT_TRUE(text.startsWith("A(z) 2. raktár adatbázisát egy másik munkaállomás lecserélte vagy törölte"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("újra kell indítani")) << text.toStdString();
        EXPECT_FALSE(text.contains("UPDATE") || text.contains("Adatbázis hiba")) << text.toStdString();
    }
    other.send('q');
    EXPECT_EQ(other.wait(), 0);
}

// An entry that inflates to more than its headers declare is cut off at the
// declared size, not extracted whole and refused afterwards.
TEST_F(AdminTest, EntryLongerThanDeclaredIsStoppedThere)
{
    close();
    const QString archive = QDir(tmp.path()).filePath("hosszu.zip");
    WriteRaw(archive, {{"gabrolix.sqlite", QByteArray(4 << 20, 'x')}});
    DeclareSize(archive, 70000);
    RestoreRequest req = request(Scope::StoreRoom, 1, archive);
    int chunks = 0;
    req.progress = [&] { ++chunks; };
    const auto before = files();
    ExpectRefusal(req, RestoreError::Kind::Refused, "hosszabb a megadottnál");
    EXPECT_LE(chunks, 2);  // 64 KB read at a time: the declared 70 000 bytes and no more
    EXPECT_TRUE(files() == before);
}

// Archives whose entries carry permission bits but no file type (as some
// writers make them) hold plain files.
TEST_F(AdminTest, EntriesWithoutFileTypeBitsArePlainFiles)
{
    const auto before = tables();
    close();
    const QByteArray roomDb = Read(dbPath + "/Raktar_1/gabrolix.sqlite");
    const QString archive = QDir(tmp.path()).filePath("tipus.zip");
    WriteRaw(archive, {{"gabrolix.sqlite", roomDb, 0600}, {"db_version.txt", "1.23", 0644}});
    open();
    ASSERT_TRUE(post(1, Receipt("24000014", QDate(2024, 8, 1), "0002", 3, 410)).posted);
    close();
    const RestoreResult r = RestoreArchive(request(Scope::StoreRoom, 1, archive));
    EXPECT_EQ(r.outcome, RestoreOutcome::Restored) << r.detail.toStdString();
    open();
    EXPECT_EQ(tables(), before);
}

// A workstation in the middle of a transaction on the store room: the restore
// waits a moment, then refuses naming the store room, and changes nothing.
TEST_F(AdminTest, StoreRoomHeldByAnotherWorkstationIsNotReplaced)
{
    const QString archive = backup(Scope::StoreRoom, 1, "raktar1.zip");
    ASSERT_TRUE(post(1, Receipt("24000013", QDate(2024, 8, 1), "0002", 3, 410)).posted);
    const auto state = tables();
    close();
    Workstation other([&](Workstation& self) {
        gabrolix::db::Database d(dbPath);
        d.setDefaultStoreRoom(1);
        gabrolix::db::Transaction tx(d);
        d.exec("UPDATE \"Anyag.DB\" SET KeszletMin = 1 WHERE NyilvSzam = '0001'");
        self.ready();
        self.waitForStop();
        return 0;
    });
    ASSERT_TRUE(other.awaitReady());
    ExpectRefusal(request(Scope::StoreRoom, 1, archive), RestoreError::Kind::Locked, "1. raktárt");
    EXPECT_EQ(other.finish(), 0);
    open();
    EXPECT_EQ(tables(), state);
    close();
    // Once the workstation is done, the same restore goes through.
    EXPECT_EQ(RestoreArchive(request(Scope::StoreRoom, 1, archive)).outcome, RestoreOutcome::Restored);
}

// Another process posts receipts and issues all the while: the archive holds
// one consistent state of each file, whatever it caught.
TEST_F(AdminTest, BackupTakenWhileAnotherProcessPostsIsConsistent)
{
    close();
    Workstation other([&](Workstation& self) {
        open();
        // Ready after five pairs of documents, then on until the backup is made.
        for (int i = 0; i < 5 || !self.stopRequested(); ++i) {
            auto biz = [&](int k) { return QStringLiteral("25%1").arg(2 * i + k, 6, 10, QChar('0')); };
            const QDate d = QDate(2024, 7, 1).addDays(i % 150);
            if (!post(1, Receipt(biz(0), d, "0001", 2, 300 + i % 7)).posted || !post(1, Issue(biz(1), d, "0001", 1)).posted)
                return 3;
            if (i == 4)
                self.ready();
        }
        return 0;
    });
    ASSERT_TRUE(other.awaitReady());
    const QString archive = backup(Scope::Database, 0, "futas.zip");
    EXPECT_EQ(other.finish(), 0);

    // The archive restored into a folder of its own.
    const QString copy = QDir(tmp.path()).filePath("masolat");
    QDir().mkpath(copy + "/Raktar_1");
    {
        gabrolix::db::Database fresh(copy, gabrolix::db::Database::Mode::Create);
        fresh.createRootTables();
        fresh.createStoreRoom(1);
    }
    RestoreRequest req = request(Scope::Database, 1, archive);
    req.target.dbPath = copy;
    ASSERT_EQ(RestoreArchive(req).outcome, RestoreOutcome::Restored);
    gabrolix::db::Database snap(copy);
    snap.setDefaultStoreRoom(1);
    EXPECT_EQ(snap.scalar("PRAGMA r1.integrity_check").toString(), "ok");
    EXPECT_GE(snap.scalar("SELECT COUNT(*) FROM \"Raktar.DB\"").toInt(), 3 + 2 * 5);
    EXPECT_TRUE(CheckStoredStock(snap, 1, 2024).empty());
    // Each material's stored figures are those of its last ledger row.
    gabrolix::db::Statement st(snap, "SELECT a.NyilvSzam, a.KeszletMennyiseg, a.KeszletErtek, "
                                     "(SELECT r.KeszletMenny FROM \"Raktar.DB\" r WHERE r.FokSzla = a.FokonyviSzam "
                                     " AND r.NyilvSzam = a.NyilvSzam ORDER BY r.Datum DESC, r.BK DESC, r.Mozgnem DESC, "
                                     " r.RaktAzon DESC LIMIT 1), "
                                     "(SELECT r.KeszletErtek FROM \"Raktar.DB\" r WHERE r.FokSzla = a.FokonyviSzam "
                                     " AND r.NyilvSzam = a.NyilvSzam ORDER BY r.Datum DESC, r.BK DESC, r.Mozgnem DESC, "
                                     " r.RaktAzon DESC LIMIT 1) FROM \"Anyag.DB\" a");
    while (st.step()) {
        SCOPED_TRACE(st.value(0).toString().toStdString());
        EXPECT_NEAR(st.real(1), st.real(3), 1e-9);
        EXPECT_NEAR(st.real(2), st.real(4), 1e-6);
    }
}

TEST_F(AdminTest, ZipActiveRaktarMakesTheBackupFolder)
{
    close();
    QDir(programPath + "/Backup").removeRecursively();
    const QString archive = ZipActiveRaktar(programPath, dbPath, 2);
    EXPECT_EQ(archive, programPath + "/Backup/DBRaktar_2.zip");
    EXPECT_TRUE(TestZip(archive).ok());
    ZipReader reader(archive);
    ASSERT_EQ(reader.entries().size(), 2u);
    EXPECT_EQ(reader.entries()[0].name, "gabrolix.sqlite");
    EXPECT_EQ(reader.entries()[1].name, "db_version.txt");
    // No staging folder is left behind.
    EXPECT_EQ(QDir(programPath + "/Backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// A kitchen may reach its database folder through a link (a mount point's, one in a
// home or share path): a restore and the next start's recovery work there as through
// the real path, also where the archive brings a store room the database lacks or
// drops one it has. Only a link at a database file's own name is refused.
TEST_F(AdminTest, RestoreAndRecoveryWorkThroughALinkedFolder)
{
    db->createStoreRoom(3);
    db->exec("INSERT INTO \"Raktar_3\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES ('2024', 1)");
    const QString with123 = backup(Scope::Database, 0, "teljes123.zip");
    const auto tables123 = tables();
    close();
    const QString with13 = QDir(tmp.path()).filePath("teljes13.zip");
    WriteRaw(with13, {{"gabrolix.sqlite", Read(dbPath + "/gabrolix.sqlite")},
                      {"Raktar_1/gabrolix.sqlite", Read(dbPath + "/Raktar_1/gabrolix.sqlite")},
                      {"Raktar_3/gabrolix.sqlite", Read(dbPath + "/Raktar_3/gabrolix.sqlite")}});
    auto tables13 = tables123;
    std::erase_if(tables13, [](const auto& t) { return t.first.startsWith("Raktar_2\\"); });
    ASSERT_TRUE(QDir(dbPath + "/Raktar_3").removeRecursively());
    open();
    db->exec("INSERT INTO \"login.DB\" (LoginName, Password, SecurLevel) VALUES ('uj', 'y', 3)");
    const auto old = tables();
    close();
    const QString realPath = dbPath;
    const QString before = QDir(tmp.path()).filePath("elotte");
    CopyTree(realPath, before);
    QTemporaryDir elsewhere;
    const QString linkedPath = QDir(elsewhere.path()).filePath("megosztas/db");
    ASSERT_TRUE(QFile::link(tmp.path(), elsewhere.path() + "/megosztas"));
    // The database folder itself a link, as a mount point's is.
    const QString linkedRoot = QDir(elsewhere.path()).filePath("db");
    ASSERT_TRUE(QFile::link(realPath, linkedRoot));

    struct Case {
        const char* what;
        const QString& archive;
        std::function<void(RestoreRequest&)> cut;  // unset: runs through
        RestoreOutcome outcome;
        RecoveryOutcome recovery;  // of the next start
        const std::map<QString, QStringList>& after;
    };
    const auto stopAtFirstFile = [](RestoreRequest& r) { r.afterReplace = [](const QString&) { throw 1; }; };
    const auto failOnStoreRoom3 = [](RestoreRequest& r) {
        r.afterReplace = [](const QString& rel) {
            if (rel.startsWith("Raktar_3/"))
                throw gabrolix::db::DbError("lemez megtelt");
        };
    };
    const std::vector<Case> cases = {
        {"an archive that brings a store room", with123, {}, RestoreOutcome::Restored, RecoveryOutcome::None, tables123},
        {"a restore cut off half-way", with123, stopAtFirstFile, RestoreOutcome::Restored, RecoveryOutcome::Finished,
         tables123},
        {"store rooms 1 and 3 over 1 and 2", with13, {}, RestoreOutcome::Restored, RecoveryOutcome::None, tables13},
        {"store rooms 1 and 3 over 1 and 2, failed once 3 is made", with13, failOnStoreRoom3,
         RestoreOutcome::RolledBack, RecoveryOutcome::None, old},
    };
    const auto way = [&](const QString& path) {
        return path == realPath ? ", real path" : path == linkedPath ? ", through a link" : ", at a linked folder";
    };
    for (const QString& path : {realPath, linkedPath, linkedRoot}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + way(path));
            ASSERT_TRUE(QDir(realPath).removeRecursively());
            CopyTree(before, realPath);
            dbPath = path;
            RestoreRequest req = request(Scope::Database, 1, c.archive);
            if (c.cut)
                c.cut(req);
            try {
                const RestoreResult r = RestoreArchive(req);
                EXPECT_EQ(r.outcome, c.outcome) << r.detail.toStdString();
            } catch (int) {
                EXPECT_EQ(c.recovery, RecoveryOutcome::Finished);
            } catch (const RestoreError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
            const Recovery next = RecoverRestore(path, 1000);
            EXPECT_EQ(next.outcome, c.recovery) << next.detail.toStdString();
            open();
            EXPECT_EQ(tables(), c.after);
            close();
            EXPECT_EQ(QDir(realPath).entryList({"visszatoltes-*", "allapot-*", "visszatoltes.naplo*"},
                                               QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                      QStringList());
        }
    }

    // A link where the new store room's file goes is still refused, through either path:
    // before anything is touched.
    for (const QString& path : {realPath, linkedPath, linkedRoot}) {
        SCOPED_TRACE(std::string("link at the file") + way(path));
        ASSERT_TRUE(QDir(realPath).removeRecursively());
        CopyTree(before, realPath);
        dbPath = path;
        const QString target = QDir(tmp.path()).filePath("idegen.sqlite");
        ASSERT_TRUE(QDir().mkpath(realPath + "/Raktar_3")
                    && QFile::link(target, realPath + "/Raktar_3/gabrolix.sqlite"));
        try {
            RestoreArchive(request(Scope::Database, 1, with123));
            ADD_FAILURE() << "restored";
        } catch (const RestoreError& e) {
            EXPECT_EQ(e.kind(), RestoreError::Kind::Refused);
            // Said in Hungarian, naming the file, not the engine's URI.
            EXPECT_TRUE(e.message().contains("hivatkozás (link) áll")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(path + "/Raktar_3/gabrolix.sqlite")) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("file:") || e.message().contains("modeof")) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(target));
        open();
        EXPECT_EQ(tables(), old);
        close();
    }
    dbPath = realPath;
}

// The safety copy, and the folder it lies in, get the database file's access whatever
// the umask of the user who made them: the next user to restore replaces the copy, and
// anyone a failed start points to it can read it. The folder may be the restore's own,
// a backup's (its staging folder is there) or the error report's archive's.
TEST_F(AdminTest, TheSafetyCopyServesEveryUserOfTheDatabase)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: taking other user ids needs root";
    const QString archive = backup(Scope::Database, 0, "teljes.zip");
    close();
    const QString copy = programPath + "/Backup/DBBackup.zip";
    const struct {
        const char* maker;
        std::function<bool()> make;  // run by another user first, under umask 077
    } cases[] = {
        {"the restore", [] { return true; }},
        {"a backup",
         [&] {
             MakeBackup({dbPath, Scope::Database, 0}, QDir(tmp.path()).filePath("masik.zip"), BackupFolder(programPath, dbPath));
             return true;
         }},
        {"the error report's archive", [&] { return !ZipActiveRaktar(programPath, dbPath, 1).isEmpty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maker);
        ASSERT_TRUE(QDir(programPath + "/Backup").removeRecursively());
        ShareWithEveryone(tmp.path());
        EXPECT_EQ(AsUser(40004,
                         [&] {
                             ::umask(077);
                             return c.make() ? 0 : 1;
                         }),
                  0);
        for (const uid_t uid : {40001u, 40002u}) {
            SCOPED_TRACE(uid);
            EXPECT_EQ(AsUser(uid,
                             [&] {
                                 ::umask(077);
                                 try {
                                     if (RestoreArchive(request(Scope::Database, 1, archive)).outcome
                                         != RestoreOutcome::Restored)
                                         return 2;
                                 } catch (const RestoreError& e) {
                                     fprintf(stderr, "%s\n", qPrintable(e.message()));
                                     return 3;
                                 }
                                 return 0;
                             }),
                      0);
            EXPECT_EQ(QFileInfo(copy).permissions(), QFileInfo(dbPath + "/gabrolix.sqlite").permissions());
            EXPECT_EQ(QFileInfo(copy).ownerId(), uid);
            EXPECT_EQ(AsUser(40003, [&] { return TestZip(copy).ok() ? 0 : 1; }), 0);
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(programPath + "/Backup").constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0777u);
    }
}
