// The structure version every file carries: a file a newer program upgraded is refused,
// saying so, with nothing of it changed; an older one is upgraded and records this
// program's structure, its own marks kept.
#include "../TwoProcesses.h"
#include "DbFixture.h"
#include "db/ProgramVersion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <sqlite3.h>

using namespace gabrolix;
using namespace gabrolix::db;

namespace {

class StructureVersionTest : public DbTest {
protected:
    QString fileOf(int storeRoom) const
    {
        return QDir(tmp.path()).filePath(storeRoom > 0 ? QStringLiteral("Raktar_%1/gabrolix.sqlite").arg(storeRoom)
                                                       : QStringLiteral("gabrolix.sqlite"));
    }
    // SQL on a file through a connection of its own, as another program on another
    // workstation runs it; the first column of the last row.
    static QString Other(const QString& file, const QString& sql)
    {
        sqlite3* c = nullptr;
        EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &c), SQLITE_OK);
        QString out;
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        const char* tail = text.constData();
        while (*tail && sqlite3_prepare_v2(c, tail, -1, &st, &tail) == SQLITE_OK && st) {
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(c) << " " << sqlite3_sql(st);
            sqlite3_finalize(st);
            st = nullptr;
        }
        EXPECT_EQ(sqlite3_errcode(c), SQLITE_OK) << sqlite3_errmsg(c);
        sqlite3_close(c);
        return out;
    }
    static QByteArray Bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

// The structure is told by the files themselves; every store room's version file says what
// the start's check needs, 1.23, as an upgraded one (which nothing rewrites) goes on saying.
TEST_F(StructureVersionTest, FilesThisProgramMakesRecordItsStructure)
{
    db.reset();
    for (int n : {0, 1, 2})
        EXPECT_EQ(Other(fileOf(n), "PRAGMA user_version").toLongLong() >> 16, Database::kStructure) << n;
    for (int n : {1, 2})
        EXPECT_EQ(Bytes(QDir(tmp.path()).filePath(QStringLiteral("Raktar_%1/db_version.txt").arg(n))), "1.23\r\n");
    EXPECT_EQ(QStringLiteral("%1.%2").arg(Database::kStructure / 100).arg(Database::kStructure % 100),
              Database::kStructureVersion);
}

// A root of the earlier program: no structure recorded, a mark of its own. Opened, it records
// this program's with the mark kept; held by another workstation, it opens without waiting and
// records it at a later open. A store room's file opened on its own is no root.
TEST_F(StructureVersionTest, AnOlderRootRecordsTheStructureWhenOpened)
{
    db.reset();
    for (int n : {0, 1})
        Other(fileOf(n), "PRAGMA user_version = 1");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(fileOf(0).toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Database(tmp.path()).scalar("SELECT count(*) FROM \"login.DB\"");
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(Other(fileOf(0), "PRAGMA user_version"), "1");

    Database(QDir(tmp.path()).filePath("Raktar_1")).scalar("SELECT count(*) FROM Anyag");
    EXPECT_EQ(Other(fileOf(1), "PRAGMA user_version"), "1");
    Database(tmp.path()).scalar("SELECT count(*) FROM \"login.DB\"");
    EXPECT_EQ(Other(fileOf(0), "PRAGMA user_version").toLongLong(), (qint64(Database::kStructure) << 16) | 1);
}

// A newer program upgraded the root or a store room: its structure recorded later, one of
// its indexes of another shape. This program refuses the file, at the open or the attach,
// and again at every later try, writing nothing into it; the other store rooms work.
TEST_F(StructureVersionTest, AFileANewerProgramUpgradedIsRefusedWithNothingWritten)
{
    const qint64 later = (qint64(Database::kStructure) + 1) << 16;
    const QString versions = QStringLiteral("a fájl szerkezete: %1.%2, ezé a programé: %3")
                                 .arg((Database::kStructure + 1) / 100)
                                 .arg((Database::kStructure + 1) % 100)
                                 .arg(Database::kStructureVersion);
    for (int n : {0, 2}) {
        SCOPED_TRACE(n);
        db.reset();
        Other(fileOf(n), QStringLiteral("PRAGMA user_version = %1").arg(later | 1));
        if (n > 0)
            Other(fileOf(n), "DROP INDEX Anyag_OrderMegn; CREATE INDEX Anyag_OrderMegn ON Anyag (Megnevezes, Csoport)");
        const QByteArray before = Bytes(fileOf(n));
        // The version that runs here named too, for the administrator to tell the workstations.
        const QString runs = QStringLiteral("Ezen a munkaállomáson a program %1").arg(ProgramVersionText());
        const auto refused = [&](const std::function<void()>& open) {
            try {
                open();
                ADD_FAILURE() << "opened";
            } catch (const NewerStructure& e) {
                EXPECT_TRUE(e.message().startsWith(n > 0 ? QStringLiteral("A(z) 2. raktár adatbázisát (")
                                                         : QStringLiteral("Az adatbázist (")))
                    << e.message().toStdString();
                for (const QString& part : {QDir::toNativeSeparators(fileOf(n)), QStringLiteral("újabb változata"),
                                            versions, runs,
                                            QStringLiteral("Minden munkaállomáson a program ugyanazon változatának"),
                                            QStringLiteral("nem olvashatja, nem írhatja")})
                    EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString();
                EXPECT_EQ(e.subject(), versions);
            }
        };
        if (n == 0) {
            refused([&] { Database d(tmp.path()); });
        } else {
            Database d(tmp.path());
            d.setDefaultStoreRoom(1);
            for (int attempt = 0; attempt < 2; ++attempt)
                refused([&] { Table t(d, "Raktar_2\\Anyag.DB"); });
            refused([&] { d.upgradeStoreRoomNow(2); });
            EXPECT_EQ(d.scalar("SELECT count(*) FROM \"Raktar_1\\Anyag.DB\"").toInt(), 0);
        }
        EXPECT_TRUE(Bytes(fileOf(n)) == before);
        EXPECT_EQ(Other(fileOf(n), "PRAGMA user_version").toLongLong(), later | 1);
        // Its own program (the newer one, here: the file's structure set back) uses it again.
        Other(fileOf(n), QStringLiteral("PRAGMA user_version = %1").arg(qint64(Database::kStructure) << 16));
        if (n > 0)
            Other(fileOf(n), "DROP INDEX Anyag_OrderMegn; CREATE INDEX Anyag_OrderMegn ON Anyag (Megnevezes)");
    }
    db = std::make_unique<Database>(tmp.path());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM \"Raktar_2\\Anyag.DB\"").toInt(), 0);
}

// A store room of the earlier program: a column it lacks, no structure recorded, the names'
// conversion marked. Attached, it gets the column and this program's structure, the mark
// kept; a store room another workstation holds is upgraded at a later start instead.
TEST_F(StructureVersionTest, AnOlderStoreRoomIsUpgradedAndRecordsTheNewStructure)
{
    const QString version = QDir(tmp.path()).filePath("Raktar_1/db_version.txt");
    const QByteArray versionText = Bytes(version);
    for (int n : {1, 2}) {
        db->attach(n);
        db->exec(QStringLiteral("ALTER TABLE r%1.Lock DROP COLUMN Valtozat").arg(n));
        db->exec(QStringLiteral("PRAGMA r%1.user_version = 1").arg(n));
    }
    db.reset();
    ASSERT_EQ(Other(fileOf(2), "SELECT count(*) FROM pragma_table_info('Lock') WHERE name = 'Valtozat'"), "0");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(fileOf(2).toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    db = std::make_unique<Database>(tmp.path());
    db->setLockWaitLimit(0);
    db->setDefaultStoreRoom(1);
    db->scalar("SELECT count(*) FROM \"Raktar_2\\Lock.db\"");
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    db.reset();
    EXPECT_EQ(Other(fileOf(1), "PRAGMA user_version").toLongLong(), (qint64(Database::kStructure) << 16) | 1);
    EXPECT_EQ(Other(fileOf(1), "SELECT count(*) FROM pragma_table_info('Lock') WHERE name = 'Valtozat'"), "1");
    EXPECT_EQ(Other(fileOf(2), "PRAGMA user_version"), "1");
    EXPECT_EQ(Other(fileOf(2), "SELECT count(*) FROM pragma_table_info('Lock') WHERE name = 'Valtozat'"), "0");
    EXPECT_EQ(Bytes(version), versionText);

    db = std::make_unique<Database>(tmp.path());
    db->setDefaultStoreRoom(2);
    db.reset();
    EXPECT_EQ(Other(fileOf(2), "PRAGMA user_version").toLongLong(), (qint64(Database::kStructure) << 16) | 1);
    EXPECT_EQ(Other(fileOf(2), "SELECT count(*) FROM pragma_table_info('Lock') WHERE name = 'Valtozat'"), "1");
}

// Two workstations: the older one has the store room open when the newer one upgrades it.
// The older one goes on with what it has open (its writes as rows from before the upgrade),
// refuses an upgrade of its own, and its next start is refused.
TEST(StructureVersionProcesses, AStoreRoomUpgradedUnderARunningWorkstationIsRefusedAtItsNextStart)
{
    QTemporaryDir tmp;
    {
        Database made(tmp.path(), Database::Mode::Create);
        made.createRootTables();
        made.createStoreRoom(1);
    }
    const QString file = QDir(tmp.path()).filePath("Raktar_1/gabrolix.sqlite");
    gabrolix::testing::OtherWorkstation newer([&](gabrolix::testing::OtherWorkstation& self) {
        if (self.receive() != 'a')
            return 1;
        sqlite3* c = nullptr;
        if (sqlite3_open(file.toUtf8().constData(), &c) != SQLITE_OK)
            return 2;
        sqlite3_busy_timeout(c, 10000);
        const QByteArray sql = "BEGIN IMMEDIATE; ALTER TABLE Lock ADD COLUMN Ujdonsag TEXT; PRAGMA user_version = "
                               + QByteArray::number((qint64(Database::kStructure) + 1) << 16) + "; COMMIT";
        const int rc = sqlite3_exec(c, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(c);
        self.send('u');
        return rc == SQLITE_OK ? 0 : 3;
    });
    ASSERT_TRUE(newer.started());
    Database older(tmp.path());
    older.setDefaultStoreRoom(1);
    newer.send('a');
    ASSERT_EQ(newer.receive(), 'u');
    EXPECT_EQ(newer.wait(), 0);
    older.exec("INSERT INTO \"Raktar_1\\Lock.db\" (Munka) VALUES ('x')");
    EXPECT_THROW(older.upgradeStoreRoomNow(1), NewerStructure);
    EXPECT_THROW(Database(tmp.path()).setDefaultStoreRoom(1), NewerStructure);
}

namespace {

// The schema each structure version has: what a new root and a new store room are made of
// (every table, column, index and fixed row, as the registry declares them and the file gets
// them), the registry's marks the check reads beside them, and the columns older files get.
// A change of any of it is a new structure: raise Database::kStructureVersion, give older
// files the change in their upgrade, and add the new version's line here.
const std::pair<const char*, const char*> kSchemaOfStructure[] = {
    {"1.24", "5f63a9dd8f885c18"},
    {"1.25", "37aef0d401b48deb"},
};

QByteArray Rows(Database& d, const QString& sql)
{
    QByteArray out;
    Statement st(d, sql);
    while (st.step()) {
        for (int i = 0; i < st.columnCount(); ++i)
            out += QByteArray(st.value(i).typeName()) + ':' + st.value(i).toString().toUtf8() + '\t';
        out += '\n';
    }
    return out;
}

QString SchemaFingerprint()
{
    QTemporaryDir dir;
    QByteArray text;
    {
        Database d(dir.path(), Database::Mode::Create);
        d.createRootTables();
        d.createStoreRoom(1);
        for (const QString schemaName : {QStringLiteral("main"), QStringLiteral("r1")}) {
            text += Rows(d, QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_schema ORDER BY type, name")
                                .arg(schemaName));
            for (const QString& table : d.tableNames(schemaName))
                text += table.toUtf8() + '\n'
                        + Rows(d, QStringLiteral("SELECT * FROM %1.\"%2\" ORDER BY rowid").arg(schemaName, table));
        }
    }
    for (const auto* tables : {&schema::RootTables(), &schema::StoreRoomTables()})
        for (const TableDef& def : *tables)
            text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(def.fileName)
                        .arg(int(def.location))
                        .arg(def.recreatedAtRunTime)
                        .arg(def.foodGroupColumns)
                        .toUtf8();
    for (const auto& [table, field] : schema::AddedColumns())
        text += (table + u'.' + field + u'\n').toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(16));
}

}  // namespace

// The schema changes only with the structure version: a program judges a file by the structure
// it records, so a schema changed under the same number would pass for the old one (an older
// program would take the new tables for the kitchen's, and no upgrade would reach older files).
TEST(StructureVersionSchema, TheSchemaChangesOnlyWithTheStructureVersion)
{
    const QString version = QString::fromLatin1(Database::kStructureVersion);
    const QString fingerprint = SchemaFingerprint();
    const auto* line = std::find_if(std::begin(kSchemaOfStructure), std::end(kSchemaOfStructure),
                                    [&](const auto& l) { return version == QLatin1String(l.first); });
    if (line == std::end(kSchemaOfStructure)) {
        ADD_FAILURE() << "Structure " << version.toStdString() << " has no line in kSchemaOfStructure: add {\""
                      << version.toStdString() << "\", \"" << fingerprint.toStdString() << "\"}.";
        return;
    }
    EXPECT_EQ(fingerprint.toStdString(), line->second)
        << "The schema of structure " << version.toStdString()
        << " has changed. Raise Database::kStructureVersion (src/db/Database.h), give files of the earlier structure "
           "the change in their upgrade (schema::AddedColumns for a column, src/db/Indexes.cpp), and add {\"<the new "
           "version>\", \""
        << fingerprint.toStdString() << "\"} to kSchemaOfStructure in this file.";
    for (const auto& l : kSchemaOfStructure)
        EXPECT_LE(StructureNumber(l.first), Database::kStructure) << l.first << ": a line of a later structure";
}
