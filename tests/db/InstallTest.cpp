/*
 * Tests database installation. The first test runs the installer as a child process with the
 * password on standard input. It then checks the engine config alias, the structure of the root
 * tables and store rooms, the superuser's login row and the seed rows. It also checks that
 * installing again over an existing directory, or with an empty password, throws DbError. The
 * second test alters a fresh store room and expects checkStructure to name each change. The third
 * builds an older store room: opening it while another connection writes leaves the differences
 * reported, and a later open builds them over the existing rows.
 */
#include "base/Password.h"
#include "db/DataSet.h"
#include "db/EngineConfig.h"
#include "db/Install.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gabrolix;
using namespace gabrolix::db;

TEST(Install, CreatesACleanDatabaseAndRefusesAnExistingOne)
{
    // QTemporaryDir deletes everything the tool writes when the test ends; dir and cfgFile are
    // paths that do not exist yet.
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("db");
    const QString cfgFile = tmp.filePath("engine.cfg");
    // The real tool, with the password on standard input.
    QProcess p;
    // Three named store rooms are asked for (raktarak.db must hold three rows below), yet the
    // directories of rooms 1 through 20 are expected to exist.
    p.start(QStringLiteral(GABROLIX_NEWDB), {"--db", dir, "--superuser", "rendszergazda", "--store-rooms", "3",
                                             "--engine-config", cfgFile});
    ASSERT_TRUE(p.waitForStarted());
    // Closing the write channel after the newline ends the input, so the tool cannot wait for
    // more.
    p.write("Titkos Jelszó\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    // On a non-zero exit, the tool's stderr is shown as the failure message.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // A fresh EngineConfig rereads the file; the alias must hold the absolute path, so a stored
    // relative path fails here.
    EXPECT_EQ(GetAliasPath("GabrolixDemo", EngineConfig(cfgFile)), QDir(dir).absolutePath());
    EXPECT_EQ(EngineConfig(cfgFile).entries("\\DRIVERS\\PARADOX\\INIT\\").at(0).name, "NET DIR");

    Database db(dir);
    // Store room 0 names the root tables; an empty list means no differences.
    EXPECT_EQ(db.checkStructure(0), QStringList());
    for (int n = 1; n <= 20; ++n) {
        ASSERT_TRUE(db.storeRoomExists(n)) << n;
        QFile version(QDir(db.storeRoomDir(n)).filePath("db_version.txt"));
        ASSERT_TRUE(version.open(QIODevice::ReadOnly));
        EXPECT_EQ(version.readLine().trimmed(), "1.23");  // what the start's check needs
    }
    // The structure is checked only for the first, a middle and the last room.
    for (int n : {1, 12, 20})
        EXPECT_EQ(db.checkStructure(n), QStringList()) << n;

    Table login(db, "login.DB");
    login.Open();
    ASSERT_EQ(login.RecordCount(), 1);
    EXPECT_EQ(login.FieldByName("LoginName").AsString(), "rendszergazda");
    EXPECT_EQ(login.FieldByName("SecurLevel").AsInteger(), 5);
    // The stored hash must be in the new form and must verify against the UTF-8 password, so stdin
    // must be decoded as UTF-8.
    EXPECT_TRUE(IsNewPasswordForm(login.FieldByName("Password").AsString()));
    EXPECT_TRUE(VerifyPassword(login.FieldByName("Password").AsString(), QString::fromUtf8("Titkos Jelszó")));

    Table rooms(db, "raktarak.db");
    rooms.Open();
    ASSERT_EQ(rooms.RecordCount(), 3);
    rooms.Last();
    EXPECT_EQ(rooms.FieldByName("RaktarKod").AsInteger(), 3);
    EXPECT_EQ(rooms.FieldByName("RaktarNev").AsString(), QString::fromUtf8("Raktár 3"));

    // The backslash path names a table inside room 20's directory, seeded with nine movement
    // types.
    Table mozgnem(db, "Raktar_20\\Mozgnem.DB");
    mozgnem.Open();
    EXPECT_EQ(mozgnem.RecordCount(), 9);
    ASSERT_TRUE(mozgnem.Locate("MozgnemKod", "07"));
    EXPECT_EQ(mozgnem.FieldByName("Irany").AsString(), "KI");

    // Calling the library directly must throw rather than overwrite; FAIL catches the case where
    // it returns.
    InstallOptions again{dir, "x", "y", 1, cfgFile};
    try {
        CreateInstalledDatabase(again);
        FAIL() << "an existing database was overwritten";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("már van adatbázis")));
    }
    // A directory that does not exist yet with an empty password is refused as well, so the
    // refusal does not depend only on an existing database.
    InstallOptions noPassword{tmp.filePath("db2"), "admin", "", 1, cfgFile};
    EXPECT_THROW(CreateInstalledDatabase(noPassword), DbError);
}

TEST(Install, StructureCheckReportsDifferences)
{
    QTemporaryDir tmp;
    Database db(tmp.path(), Database::Mode::Create);
    db.createRootTables();
    db.createStoreRoom(1);
    db.exec("DROP TABLE \"Raktar_1\\Lock.db\"");
    db.exec("DROP INDEX r1.\"Anyag_OrderMegn\"");
    db.exec("ALTER TABLE \"Raktar_1\\Partner.DB\" ADD COLUMN Extra FLOAT");
    const QStringList problems = db.checkStructure(1);
    EXPECT_EQ(problems.size(), 3) << problems.join('\n').toStdString();
    EXPECT_TRUE(problems.join('\n').contains("Lock"));
    EXPECT_TRUE(problems.join('\n').contains("OrderMegn"));
    EXPECT_TRUE(problems.join('\n').contains("Extra"));
}

// A store room written by an earlier program: an index the registry now declares
// is missing, another has an older shape, a column added later is not there.
// Opening the file builds them, unless another workstation holds it (then nothing
// waits and the next open does it); until then the structure check names them.
TEST(Install, OpeningGivesAStoreRoomTheColumnsAndIndexesTheRegistryDeclares)
{
    QTemporaryDir tmp;
    Database old(tmp.path(), Database::Mode::Create);
    old.createRootTables();
    old.createStoreRoom(1);
    old.exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny) "
             "VALUES ('2024-01-02', 'BE', '01', '101', '0001', 5)");
    old.exec("DROP INDEX r1.Raktar_OrderLista");
    old.exec("DROP INDEX r1.Raktar_OrderFelh");
    old.exec("DROP INDEX r1.Raktar_OrderCal");
    // The recreated OrderCal has other columns, so it is reported under a different label from the
    // two dropped indexes.
    old.exec("CREATE INDEX r1.Raktar_OrderCal ON Raktar (FokSzla, NyilvSzam, Datum)");
    // The row is inserted before the column is dropped, so the rebuild must keep rows already
    // present.
    old.exec("INSERT INTO \"Raktar_1\\TmpLeltarHason.db\" (FokSzam, NyilvSzam) VALUES ('101', '0001')");
    old.exec("ALTER TABLE r1.TmpLeltarHason DROP COLUMN Datum");
    {
        // Another workstation is writing the store room.
        Transaction busy(old);
        // The no-op UPDATE takes the write lock inside the open transaction, so the second
        // connection cannot rebuild and reports four problems instead.
        old.exec("UPDATE \"Raktar_1\\Sorszam.DB\" SET Sorsz = Sorsz");
        Database other(tmp.path());
        other.setDefaultStoreRoom(1);
        const QStringList problems = other.checkStructure(1);
        EXPECT_EQ(problems, QStringList({"Raktar: eltérő index: OrderCal", "Raktar: hiányzó index: OrderLista",
                                         "Raktar: hiányzó index: OrderFelh", "TmpLeltarHason: hiányzó mező: Datum"}))
            << problems.join('\n').toStdString();
    }
    Database next(tmp.path());
    next.setDefaultStoreRoom(1);
    EXPECT_EQ(next.checkStructure(1), QStringList());
    // Built over the rows already there.
    EXPECT_EQ(next.scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" INDEXED BY Raktar_OrderLista "
                          "WHERE BK = 'BE' AND Datum >= '2024-01-01'")
                  .toInt(),
              1);
    EXPECT_EQ(next.scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" INDEXED BY Raktar_OrderFelh "
                          "WHERE FokSzla = '101' AND NyilvSzam = '0001' AND BK = 'BE'")
                  .toInt(),
              1);
    // The worksheet's row stays, with no date yet.
    EXPECT_EQ(next.scalar("SELECT COUNT(*) FROM \"Raktar_1\\TmpLeltarHason.db\" WHERE Datum IS NULL").toInt(), 1);
}
