// The table editor without its window: a table of one of our files on its own
// connection, the filter, the orders, check, index rebuild and pack, the code-page
// conversion with its mark, dBase files read-only; and the SQL console with its
// authorizer and the saved result table.
#include "../TwoProcesses.h"
#include "AdminFixture.h"
#include "DbfWriter.h"

#include "admin/Cp852.h"
#include "admin/Error.h"
#include "admin/SqlConsole.h"
#include "admin/TableEdit.h"
#include "base/CodePage.h"
#include "db/Value.h"

#include <QFile>

using namespace admintest;
using namespace gabrolix;
using namespace gabrolix::admin;

namespace {

class TableEditTest : public AdminTest {
protected:
    QString roomFile(int n = 1) const { return QDir(dbPath).filePath(QStringLiteral("Raktar_%1/gabrolix.sqlite").arg(n)); }
    std::unique_ptr<EditedTable> anyag() { return EditedTable::OpenSqlite(roomFile(), QStringLiteral("Anyag")); }
    QString name(db::Table& t)
    {
        return t.FieldByName(QStringLiteral("Megnevezes")).AsString();
    }
};

// The console refuses the statement with the authorizer's message.
void ExpectRefused(SqlConsole& console, const QString& sql)
{
    try {
        console.Exec(sql);
        ADD_FAILURE() << sql.toStdString();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Az SQL utasítás nem engedélyezett!"))) << sql.toStdString();
    } catch (const std::exception& e) {
        ADD_FAILURE() << sql.toStdString() << ": " << e.what();
    }
}

}  // namespace

TEST_F(TableEditTest, AFilterTheLanguageRefusesLeavesTheFullCount)
{
    EXPECT_TRUE(EditedTable::TablesOfFile(roomFile()).contains(QStringLiteral("Anyag")));
    auto t = anyag();
    EXPECT_FALSE(t->readOnly());
    EXPECT_EQ(t->table().RecordCount(), 2);
    EXPECT_TRUE(t->setFilter(QStringLiteral("nyilvszam='0002' and Kerekites=0")));
    EXPECT_EQ(t->table().RecordCount(), 1);
    EXPECT_EQ(name(t->table()), QStringLiteral("Cukor"));
    for (const char* bad : {"nyilvszam=", "Nincsilyen=1", "(NyilvSzam='0001'"}) {
        EXPECT_FALSE(t->setFilter(QLatin1String(bad))) << bad;
        EXPECT_FALSE(t->table().Filtered());
        EXPECT_TRUE(t->table().Filter().isEmpty());
        EXPECT_EQ(t->table().RecordCount(), 2) << bad;
    }
}

TEST_F(TableEditTest, OrdersAreTheTablesIndexes)
{
    auto t = anyag();
    QStringList names;
    for (const auto& o : t->orders())
        names << o.name;
    EXPECT_TRUE(names.contains(QStringLiteral("OrderMegn")));
    EXPECT_TRUE(names.contains(QStringLiteral("FokonyviSzam;Megnevezes")));
    t->setOrder(int(names.indexOf(QStringLiteral("OrderMegn"))));
    t->table().First();
    EXPECT_EQ(name(t->table()), QStringLiteral("Cukor"));
    t->setOrder(-1);
    t->table().First();
    EXPECT_EQ(name(t->table()), QStringLiteral("Liszt"));
}

TEST_F(TableEditTest, CheckRebuildAndPackAndTheirRefusalWhileAnotherHoldsTheFile)
{
    auto t = EditedTable::OpenSqlite(roomFile(), QStringLiteral("Raktar"));
    EXPECT_TRUE(t->Check());
    QString text;
    EXPECT_TRUE(t->RegenIndexes(&text));
    EXPECT_EQ(text, QStringLiteral("A táblán az összes index újraindexelve!"));
    EXPECT_TRUE(t->Pack());
    EXPECT_EQ(t->table().RecordCount(), 3);

    t->database().setLockWaitLimit(0);
    db->exec("BEGIN IMMEDIATE");
    db->exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Csoport = '01'");
    EXPECT_FALSE(t->RegenIndexes(&text));
    EXPECT_EQ(text, QStringLiteral("A táblát nem lehet kizárólagos módban megnyitni!"));
    EXPECT_FALSE(t->Pack());
    EXPECT_FALSE(t->table().Active());  // left closed, as the editor says
    db->exec("ROLLBACK");
}

TEST_F(TableEditTest, NamesAreConvertedOnceAndOnlyInAnAnyagTable)
{
    // A name carried over from the DOS program byte for byte.
    db->exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Megnevezes = :m WHERE NyilvSzam = '0001'",
             {{":m", FromCp1250(ToCp852(QStringLiteral("Őrölt fűszerpaprika")))}});
    auto t = anyag();
    ASSERT_EQ(t->CanConvertNames(), EditedTable::ConvertRefusal::None);
    EXPECT_EQ(t->ConvertNames(), 1);
    EXPECT_EQ(db->scalar("SELECT Megnevezes FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0001'").toString(),
              QStringLiteral("Őrölt fűszerpaprika"));
    EXPECT_EQ(t->CanConvertNames(), EditedTable::ConvertRefusal::AlreadyConverted);
    // The mark stays with the file; the other store room is not converted.
    EXPECT_EQ(anyag()->CanConvertNames(), EditedTable::ConvertRefusal::AlreadyConverted);
    EXPECT_EQ(EditedTable::OpenSqlite(roomFile(2), QStringLiteral("Anyag"))->CanConvertNames(),
              EditedTable::ConvertRefusal::None);
    EXPECT_EQ(EditedTable::OpenSqlite(roomFile(2), QStringLiteral("Partner"))->CanConvertNames(),
              EditedTable::ConvertRefusal::NotAnyag);
}

TEST_F(TableEditTest, ADBaseFileOpensReadOnlyWithoutItsDeletedRecords)
{
    const QString path = QDir(tmp.path()).filePath("ANYAG.DBF");
    WriteDbf(path, {{"NEV", 'C', 20}, {"MENNY", 'N', 8, 2}, {"DB", 'N', 4}, {"ALLATI", 'L', 1}, {"DATUM", 'D', 8}},
             {{QStringLiteral("Tészta"), 1.25, 3, true, QDate(2024, 3, 5)},
              {QStringLiteral("Törölt"), 1.0, 1, false, QDate(2024, 3, 6)},
              {QStringLiteral("Téli szalámi"), QVariant(), QVariant(), false, QVariant()}},
             {1});
    auto t = EditedTable::OpenDbf(path);
    EXPECT_TRUE(t->readOnly());
    EXPECT_EQ(t->tableName(), QStringLiteral("ANYAG.DBF"));
    EXPECT_TRUE(t->orders().empty());
    EXPECT_EQ(t->CanConvertNames(), EditedTable::ConvertRefusal::NotAnyag);
    db::Table& tb = t->table();
    ASSERT_EQ(tb.RecordCount(), 2);
    tb.First();
    EXPECT_EQ(tb.FieldByName("NEV").AsString(), QStringLiteral("Tészta"));
    EXPECT_DOUBLE_EQ(tb.FieldByName("MENNY").AsFloat(), 1.25);
    EXPECT_EQ(tb.FieldByName("DB").AsInteger(), 3);
    EXPECT_TRUE(tb.FieldByName("ALLATI").AsBoolean());
    EXPECT_EQ(tb.FieldByName("DATUM").AsDate(), QDate(2024, 3, 5));
    tb.Next();
    EXPECT_TRUE(tb.FieldByName("MENNY").IsNull());
    EXPECT_TRUE(tb.FieldByName("DATUM").IsNull());
    EXPECT_TRUE(t->setFilter(QStringLiteral("NEV='Téli*'")));
    EXPECT_EQ(tb.RecordCount(), 1);
    EXPECT_TRUE(t->Check());
    EXPECT_THROW(EditedTable::OpenDbf(QDir(tmp.path()).filePath("nincs.dbf")), Error);
}

TEST(TableEditCell, TypedTextAsTheFieldStoresIt)
{
    using db::FieldType;
    struct Case {
        db::FieldDef field;
        const char* text;
        QVariant want;  // invalid: refused
    };
    const Case cases[] = {
        {{"N", FieldType::Alpha, 4}, "abcd", QStringLiteral("abcd")},
        {{"N", FieldType::Alpha, 4}, "abcde", QVariant()},
        {{"N", FieldType::Alpha, 4}, "", QVariant::fromValue(nullptr)},
        {{"N", FieldType::Number}, "12,5", 12.5},
        // A number as every number box reads it: a blank groups thousands, so does a point before three digits.
        {{"N", FieldType::Money}, "1 234", 1234.0},
        {{"N", FieldType::Money}, "1 234,5", 1234.5},
        {{"N", FieldType::Number}, "1.5", 1.5},
        {{"N", FieldType::Number}, "1.25", 1.25},
        {{"N", FieldType::Number}, "1.500", QVariant()},
        {{"N", FieldType::Money}, "-12.500", QVariant()},
        {{"N", FieldType::Number}, "1.500,25", QVariant()},
        {{"N", FieldType::Number}, "1.500E3", QVariant()},
        {{"N", FieldType::Long}, "1 000", qint64(1000)},
        {{"N", FieldType::Short}, "-12 000", qint64(-12000)},
        {{"N", FieldType::Long}, "1 00", QVariant()},
        {{"N", FieldType::Long}, "42", qint64(42)},
        {{"N", FieldType::Long}, "4,2", QVariant()},
        {{"N", FieldType::Long}, "1.000", QVariant()},  // a thousand to the eye, never 1
        {{"N", FieldType::Short}, "4,0", QVariant()},
        {{"N", FieldType::Logical}, "True", true},
        {{"N", FieldType::Logical}, "0", false},
        {{"N", FieldType::Logical}, "talán", QVariant()},
        {{"N", FieldType::Date}, "2024. 03. 05.", QDate(2024, 3, 5)},
        {{"N", FieldType::Date}, "2024. 02. 30.", QVariant()},
        {{"N", FieldType::Date}, " ", QVariant::fromValue(nullptr)},
        {{"N", FieldType::Number}, "1,5E-6", 1.5e-6},  // as the grid shows a small number
        {{"N", FieldType::Number}, "E5", QVariant()},
    };
    for (const Case& c : cases) {
        const auto got = ParseCell(c.field, QString::fromUtf8(c.text));
        if (!c.want.isValid()) {
            EXPECT_FALSE(got) << c.text;
        } else if (c.want.typeId() == QMetaType::Nullptr) {
            ASSERT_TRUE(got) << c.text;
            EXPECT_TRUE(got->isNull()) << c.text;
        } else {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, c.want) << c.text;
        }
    }
    // A cell opened and left as the grid shows it keeps its value.
    const std::pair<FieldType, QVariant> shownValues[] = {
        {FieldType::Number, 0.000001234}, {FieldType::Number, -2.5e17}, {FieldType::Money, 1234.5678},
        {FieldType::Long, qint64(-7)},    {FieldType::Logical, true},   {FieldType::Date, QDate(2024, 2, 29)},
        {FieldType::Time, QTime(9, 5, 7)}, {FieldType::Timestamp, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))},
    };
    for (const auto& [type, value] : shownValues) {
        const QString text = db::VariantToPlainText(value, type);
        const auto got = ParseCell({"N", type}, text);
        ASSERT_TRUE(got) << text.toStdString();
        EXPECT_EQ(*got, value) << text.toStdString();
    }
}

// ---------------------------------------------------------------- SQL console

TEST_F(TableEditTest, TheConsoleSpeaksTheProgramsDialectOnItsOwnConnection)
{
    SqlConsole console(dbPath, 1);
    db::Query& q = console.RunQuery("SELECT NyilvSzam, Megnevezes FROM \"Raktar_2\\Anyag.DB\" ORDER BY NyilvSzam");
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(console.Exec("UPDATE \"Anyag.DB\" SET Csoport = '02' WHERE NyilvSzam = '0001'"), 1);
    EXPECT_EQ(db->scalar("SELECT Csoport FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0001'").toString(), "02");
}

// The count of rows changed is the statement's own: none for one that changes no rows,
// whatever the one before changed.
TEST_F(TableEditTest, TheConsoleCountsTheRowsEachStatementChanged)
{
    SqlConsole console(dbPath, 1);
    db::Database(dbPath, db::Database::Mode::Create, QStringLiteral("bent.sqlite"));
    const struct {
        QString sql;
        int changed;
    } steps[] = {
        {"UPDATE \"Anyag.DB\" SET Csoport = '02' WHERE NyilvSzam = '0001'", 1},
        {QStringLiteral("ATTACH '%1' AS bent").arg(QDir(dbPath).filePath("bent.sqlite")), 0},
        {"CREATE TABLE bent.t (x)", 0},
        {"INSERT INTO bent.t VALUES (1), (2), (3)", 3},
        {"DETACH bent", 0},
        {"UPDATE \"Anyag.DB\" SET Csoport = '03' WHERE NyilvSzam = 'nincs'", 0},
        {"DELETE FROM \"Anyag.DB\" WHERE NyilvSzam = '0001'", 1},
        {"VACUUM", 0},
    };
    for (const auto& s : steps)
        EXPECT_EQ(console.Exec(s.sql), s.changed) << s.sql.toStdString();
}

// VACUUM INTO writes a new (or an empty) file only: over one that is there it says so,
// naming the file, and leaves the file as it was.
TEST_F(TableEditTest, VacuumIntoAFileThatIsThereSaysItIsThere)
{
    SqlConsole console(dbPath, 1);
    const QString there = QDir(dbPath).filePath("mentes.sqlite");
    {
        QFile f(there);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("régi");
    }
    try {
        console.Exec(QStringLiteral("VACUUM INTO '%1'").arg(there));
        ADD_FAILURE() << "written";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ez a fájl már létezik: ") + there)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("Adatbázis hiba"))) << e.message().toStdString();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(Read(there), QByteArray("régi"));
    // Empty, it is written.
    ASSERT_TRUE(QFile::resize(there, 0));
    console.Exec(QStringLiteral("VACUUM INTO '%1'").arg(there));
    EXPECT_TRUE(Read(there).startsWith("SQLite format 3"));
}

// Every statement of the console ends with its locks let go: another workstation
// opens the database and posts at once while the console stays open.
TEST_F(TableEditTest, TheConsoleHoldsNoLockAnotherWorkstationWaitsFor)
{
    const char* const openers[] = {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE", "BEGIN", "SAVEPOINT s"};
    close();
    gabrolix::testing::OtherWorkstation other([&](gabrolix::testing::OtherWorkstation& self) {
        for (int round = 0; self.receive() == 'p'; ++round) {
            bool posted = false;
            try {
                open();
                db->setLockWaitLimit(1000);
                const QString biz = QStringLiteral("24%1").arg(100 + round, 6, 10, QChar('0'));
                posted = post(1, Receipt(biz, QDate(2024, 9, 2), "0001", 1, 300)).posted;
            } catch (const std::exception&) {
            }
            close();
            self.send(posted ? 'y' : 'n');
        }
        return 0;
    });
    for (const char* sql : openers) {
        SCOPED_TRACE(sql);
        SqlConsole console(dbPath, 1);
        ExpectRefused(console, QLatin1String(sql));
        // A read after it, as a transaction left open would keep it.
        EXPECT_EQ(console.RunQuery("SELECT COUNT(*) FROM \"Raktar.DB\"").RecordCount(), 1);
        other.send('p');
        EXPECT_EQ(other.receive(), 'y');
        for (const char* end : {"COMMIT", "ROLLBACK", "RELEASE s"})
            ExpectRefused(console, QLatin1String(end));
    }
    other.send('q');
    EXPECT_EQ(other.wait(), 0);
}

TEST_F(TableEditTest, TheAuthorizerKeepsStatementsInsideTheDatabaseFolder)
{
    SqlConsole console(dbPath, 1);
    const QString outside = QDir(tmp.path()).filePath("kint.sqlite");
    const QString inside = QDir(dbPath).filePath("bent.sqlite");
    const QString refused[] = {
        QStringLiteral("ATTACH '%1' AS kint").arg(outside),
        QStringLiteral("ATTACH '%1/../kint.sqlite' AS kint").arg(dbPath),
        QStringLiteral("ATTACH 'kint.sqlite' AS kint"),  // relative to the program's folder, not the database's
        QStringLiteral("ATTACH '%1' || '' AS kint").arg(inside),
        QStringLiteral("VACUUM INTO '%1'").arg(outside),
        QStringLiteral("SELECT load_extension('x')"),
        // A tokenizer given by its address: native code as good as an extension, a crash at the least.
        QStringLiteral("SELECT fts3_tokenizer('simple')"),
        QStringLiteral("SELECT FTS3_TOKENIZER('x', X'4141414141414141')"),
        QStringLiteral("DETACH r1"),
        QStringLiteral("PRAGMA journal_mode = WAL"),
    };
    for (const QString& sql : refused)
        ExpectRefused(console, sql);
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("kint.sqlite")));
    // Inside the folder it may attach, and let go again; the store room stays.
    db::Database(dbPath, db::Database::Mode::Create, QStringLiteral("bent.sqlite"));
    console.Exec(QStringLiteral("ATTACH '%1' AS bent").arg(inside));
    console.Exec("CREATE TABLE bent.t (x)");
    console.Exec("DETACH bent");
    EXPECT_TRUE(QFile::exists(inside));
    EXPECT_EQ(console.RunQuery("PRAGMA journal_mode").ValueAt(0, 0).toString(), "delete");
    EXPECT_EQ(console.RunQuery("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\"").ValueAt(0, 0).toInt(), 3);

    // The same folder reached through a link: inside is inside, outside outside, and
    // the program's own names are refused as such.
    const QString linked = QDir(tmp.path()).filePath("megosztas");
    ASSERT_TRUE(QFile::link(dbPath, linked));
    SqlConsole through(linked, 1);
    ExpectRefused(through, QStringLiteral("ATTACH '%1/../kint.sqlite' AS kint").arg(linked));
    try {
        through.Exec(QStringLiteral("ATTACH '%1/db_version.txt' AS v").arg(linked));
        ADD_FAILURE() << "attached";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("saját neve")) << e.message().toStdString();
    }
    through.Exec(QStringLiteral("ATTACH '%1/bent.sqlite' AS bent").arg(linked));
    EXPECT_EQ(through.RunQuery("SELECT COUNT(*) FROM bent.t").ValueAt(0, 0).toInt(), 0);
    through.Exec("DETACH bent");
    EXPECT_FALSE(QFile::exists(outside));

    // A link below the folder, even one to a file inside it, is refused naming it (as
    // given, or below the folder's real path).
    const QString link = QDir(dbPath).filePath("hivatkozas.sqlite");
    ASSERT_TRUE(QFile::link(inside, link));
    for (SqlConsole* c : {&console, &through}) {
        for (const QString& name : QStringList{link, linked + "/hivatkozas.sqlite"}) {
            SCOPED_TRACE(name.toStdString());
            try {
                c->Exec(QStringLiteral("ATTACH '%1' AS h").arg(name));
                ADD_FAILURE() << "attached";
                c->Exec("DETACH h");
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains("hivatkozás (link) áll")
                            && (e.message().contains(name) || e.message().contains(link)))
                    << e.message().toStdString();
            }
        }
    }
}

// The engine's answer to the Superuser's own statement: a failure of a file in
// Hungarian for its kind, a statement it cannot run with the engine's own words,
// and neither echoing the statement.
TEST_F(TableEditTest, TheConsoleTellsWhyAStatementFailedWithoutEchoingIt)
{
    SqlConsole console(dbPath, 1);
    const QString missing = QDir(dbPath).filePath("nincs.sqlite");
    const struct {
        QString sql;
        const char* sentence;
        QString detail;
    } cases[] = {
        {QStringLiteral("ATTACH '%1' AS nincs").arg(missing), "Az adatbázis fájlja nem nyitható meg.",
         "unable to open database: " + missing},
        {QStringLiteral("SELEC NyilvSzam FROM \"Anyag.DB\""), "Adatbázis hiba történt.", "near \"SELEC\": syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        for (bool query : {false, true}) {
            try {
                if (query)
                    console.RunQuery(c.sql);
                else
                    console.Exec(c.sql);
                ADD_FAILURE() << "ran";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.sentence) + "\r(" + c.detail + ")");
            }
        }
    }
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(console.RunQuery("SELECT COUNT(*) FROM \"Anyag.DB\"").ValueAt(0, 0).toInt(), 2);
}

// The files are every workstation's: the console runs only pragmas that read.
TEST_F(TableEditTest, TheConsoleRunsOnlyPragmasThatRead)
{
    SqlConsole console(dbPath, 1);
    const int version = console.RunQuery("PRAGMA r1.user_version").ValueAt(0, 0).toInt();
    for (const char* sql : {"PRAGMA writable_schema=ON", "PRAGMA writable_schema = 1", "PRAGMA locking_mode=EXCLUSIVE",
                            "PRAGMA r1.locking_mode = exclusive", "PRAGMA user_version=77", "PRAGMA r1.user_version(77)",
                            "PRAGMA r1.schema_version = 999", "PRAGMA journal_mode=OFF", "PRAGMA synchronous=0",
                            "PRAGMA wal_checkpoint", "PRAGMA optimize", "PRAGMA incremental_vacuum",
                            "PRAGMA shrink_memory", "PRAGMA nincsilyen", "PRAGMA temp_store_directory = '/tmp'"}) {
        ExpectRefused(console, QLatin1String(sql));
    }
    try {
        console.Exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nem állítható be"))) << e.message().toStdString();
    }
    // Reads still answer, through the pragma's own name and as a table function.
    EXPECT_EQ(console.RunQuery("PRAGMA r1.user_version").ValueAt(0, 0).toInt(), version);
    EXPECT_EQ(console.RunQuery("PRAGMA locking_mode").ValueAt(0, 0).toString(), "normal");
    EXPECT_EQ(console.RunQuery("PRAGMA r1.quick_check").ValueAt(0, 0).toString(), "ok");
    EXPECT_GT(console.RunQuery("PRAGMA r1.table_info(Anyag)").RecordCount(), 5);
    EXPECT_GT(console.RunQuery("SELECT COUNT(*) FROM pragma_table_info('Anyag', 'r1')").ValueAt(0, 0).toInt(), 5);
    // Another workstation still writes while the console is open.
    db::Database other(dbPath);
    other.setDefaultStoreRoom(1);
    EXPECT_NO_THROW(other.exec("UPDATE \"Raktar_1\\Anyag.DB\" SET Megnevezes = 'Liszt2' WHERE NyilvSzam = '0001'"));
}

// SQLite reads a name beginning with "file:" as a URI whose path is its own: a
// program started inside the database folder must not let such a name out.
TEST_F(TableEditTest, TheAuthorizerRefusesUriFileNames)
{
    SqlConsole console(dbPath, 1);
    const QString outside = QDir(tmp.path()).filePath("kint.sqlite");
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dbPath));
    for (const QString& sql : {QStringLiteral("ATTACH 'file:%1' AS kint").arg(outside),
                               QStringLiteral("ATTACH 'file:%1?mode=rwc' AS kint").arg(outside),
                               QStringLiteral("ATTACH 'FILE:%1' AS kint").arg(outside),
                               QStringLiteral("VACUUM INTO 'file:%1'").arg(outside)}) {
        ExpectRefused(console, sql);
        EXPECT_FALSE(QFile::exists(outside)) << sql.toStdString();
        QFile::remove(outside);
    }
    QDir::setCurrent(cwd);
}

// A database written, or a file attached, at a name the program keeps in its
// folder would stop every workstation at start (a restore's record) or pass for
// a store room or a journal: refused however the name is spelt.
TEST_F(TableEditTest, TheConsoleWritesNoneOfTheProgramsOwnNames)
{
    const QString root = QFileInfo(dbPath).canonicalFilePath();
    const QString alias = QDir(tmp.path()).filePath("alias");
    ASSERT_TRUE(QFile::link(root, alias));
    ASSERT_TRUE(QFile::link(QDir(root).filePath("Raktar_1"), QDir(root).filePath("tukor")));
    ASSERT_TRUE(QFile::link(QDir(root).filePath("visszatoltes.naplo"), QDir(root).filePath("uj.sqlite")));
    auto listing = [&] {
        QStringList all;
        for (const QString& dir : {root, QString(root + "/Raktar_1")})
            all += QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        return all;
    };
    const QStringList before = listing();
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    const QString names[] = {
        root + "/visszatoltes.naplo", "visszatoltes.naplo", "./VISSZATOLTES.NAPLO", "Raktar_1/../visszatoltes.naplo",
        "nincs/../visszatoltes.naplo", alias + "/visszatoltes.naplo", "uj.sqlite", "visszatoltes.naplo.uj",
        "visszatoltes.zar", "visszatoltes-123", "allapot-123", "Raktar_1/masik.sqlite", "tukor/masik.sqlite",
        "raktar_3", "Raktar_1/gabrolix.sqlite", "gabrolix.sqlite", "GABROLIX.SQLITE.", "db_version.txt",
        "gabrolix.sqlite-journal", "masik.sqlite-wal", "masik.sqlite-shm", "file:visszatoltes.naplo",
    };
    {
        SqlConsole console(dbPath, 1);
        for (const QString& name : names) {
            ExpectRefused(console, QStringLiteral("VACUUM INTO '%1'").arg(name));
            ExpectRefused(console, QStringLiteral("VACUUM INTO ('%1' || '')").arg(name));
            ExpectRefused(console, QStringLiteral("ATTACH '%1' AS masik").arg(name));
        }
        EXPECT_EQ(listing(), before);
        // The Superuser's schema work stays: a copy of its own, tables made, altered, dropped.
        console.Exec("VACUUM");
        console.Exec("VACUUM INTO 'mentes.sqlite'");
        console.Exec("ATTACH 'mentes.sqlite' AS mentes");
        EXPECT_EQ(console.RunQuery("SELECT COUNT(*) FROM mentes.login").ValueAt(0, 0).toInt(), 1);
        console.Exec("DETACH mentes");
        console.Exec("CREATE TABLE r1.Proba (x)");
        console.Exec("ALTER TABLE r1.Proba ADD COLUMN y");
        console.Exec("DROP TABLE r1.Proba");
    }
    QDir::setCurrent(cwd);
    EXPECT_EQ(RecoverRestore(dbPath, 0).outcome, RecoveryOutcome::None);
    open();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Anyag.DB\"").toInt(), 2);
}

// A hard link gives one of the program's files another name: written under it, a
// store room's data would change with its journal beside the other name, where no
// workstation plays it back. The console refuses a file that is one of the
// program's own (the root's, a store room's, or a journal of theirs) whatever its
// name and however it is reached.
TEST_F(TableEditTest, TheConsoleAttachesNoneOfTheProgramsFilesUnderAnotherName)
{
    const QString root = QFileInfo(dbPath).canonicalFilePath();
    const QString linked = QDir(tmp.path()).filePath("megosztas");
    ASSERT_TRUE(QFile::link(root, linked));
    ASSERT_TRUE(QDir().mkpath(root + "/sajat"));
    const auto ln = [&](const QString& from, const QString& to) {
        ASSERT_EQ(::link(QFile::encodeName(QDir(root).filePath(from)).constData(),
                         QFile::encodeName(QDir(root).filePath(to)).constData()),
                  0)
            << to.toStdString();
    };
    ln("Raktar_1/gabrolix.sqlite", "masolat.sqlite");
    ln("gabrolix.sqlite", "sajat/gyoker.sqlite");
    ln("Raktar_2/gabrolix.sqlite", "Raktar_1x.sqlite");
    const QByteArray room1 = Read(roomFile(1));

    // Another workstation in the middle of a write to store room 2: its journal is there.
    close();
    gabrolix::testing::OtherWorkstation writer([&](gabrolix::testing::OtherWorkstation& self) {
        open();
        db::Transaction tx(*db, {2});
        db->exec("UPDATE \"Raktar_2\\Anyag.DB\" SET KeszletMin = 7");
        self.send('w');
        self.receive();
        return 0;
    });
    ASSERT_EQ(writer.receive(), 'w');
    ASSERT_TRUE(QFile::exists(roomFile(2) + "-journal"));
    ln("Raktar_2/gabrolix.sqlite-journal", "naplo.sqlite");

    {
        SqlConsole console(dbPath, 1);
        SqlConsole through(linked, 1);
        for (const QString& name : QStringList{root + "/masolat.sqlite", root + "/sajat/gyoker.sqlite",
                                               root + "/Raktar_1x.sqlite", root + "/naplo.sqlite",
                                               linked + "/masolat.sqlite"}) {
            SCOPED_TRACE(name.toStdString());
            for (SqlConsole* c : {&console, &through}) {
                try {
                    c->Exec(QStringLiteral("ATTACH '%1' AS masik").arg(name));
                    ADD_FAILURE() << "attached";
                    c->Exec("DETACH masik");
                } catch (const Error& e) {
                    EXPECT_TRUE(e.message().contains("saját fájlja")) << e.message().toStdString();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
            }
            ExpectRefused(console, QStringLiteral("VACUUM INTO '%1'").arg(name));
        }
        // A copy of its own is still the Superuser's to attach and write.
        ASSERT_TRUE(QFile::copy(roomFile(1), root + "/sajat/masolat.sqlite"));
        console.Exec(QStringLiteral("ATTACH '%1' AS masik").arg(root + "/sajat/masolat.sqlite"));
        EXPECT_EQ(console.Exec("UPDATE masik.Anyag SET Megnevezes = 'Masolat'"), 2);
        console.Exec("DETACH masik");
    }
    writer.send('q');
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(Read(roomFile(1)), room1);
    EXPECT_FALSE(QFile::exists(root + "/masolat.sqlite-journal"));
}

TEST_F(TableEditTest, TheResultIsSavedAsATableTheEditorOpens)
{
    SqlConsole console(dbPath, 1);
    const QString file = QDir(programPath).filePath("SQLresult.db");
    EXPECT_FALSE(console.SaveResult(file));  // no query yet
    console.RunQuery("SELECT a.NyilvSzam, b.NyilvSzam, a.Megnevezes, a.KeszletErtek, 1.5 * 2 AS Szorzat "
                     "FROM \"Anyag.DB\" a JOIN \"Raktar_2\\Anyag.DB\" b ON b.NyilvSzam = a.NyilvSzam");
    ASSERT_TRUE(console.SaveResult(file));
    ASSERT_EQ(EditedTable::TablesOfFile(file), QStringList{"SQLresult"});
    {
        auto t = EditedTable::OpenSqlite(file, QStringLiteral("SQLresult"));
        EXPECT_EQ(t->table().RecordCount(), 2);
        QStringList fields;
        for (int i = 0; i < t->table().FieldCount(); ++i)
            fields << t->table().FieldDefAt(i).name;
        EXPECT_EQ(fields, (QStringList{"NyilvSzam", "NyilvSzam_1", "Megnevezes", "KeszletErtek", "Szorzat"}));
        t->table().First();
        EXPECT_EQ(t->table().FieldByName("Megnevezes").AsString(), QStringLiteral("Liszt"));
        EXPECT_DOUBLE_EQ(t->table().FieldByName("Szorzat").AsFloat(), 3.0);
    }
    // Replaced by the next save; an empty result writes nothing.
    console.RunQuery("SELECT MozgnemKod FROM \"Mozgnem.DB\"");
    ASSERT_TRUE(console.SaveResult(file));
    EXPECT_EQ(EditedTable::OpenSqlite(file, QStringLiteral("SQLresult"))->table().RecordCount(), 9);
    console.RunQuery("SELECT * FROM \"Mozgnem.DB\" WHERE 0");
    EXPECT_FALSE(console.SaveResult(file));
    EXPECT_EQ(EditedTable::OpenSqlite(file, QStringLiteral("SQLresult"))->table().RecordCount(), 9);
}

TEST_F(TableEditTest, AFoodGroupSavedGetsItsNormColumns)
{
    auto t = EditedTable::OpenSqlite(roomFile(), QStringLiteral("Anyagcsoport"));
    t->table().Insert();
    t->table().FieldByName(QStringLiteral("Kod")).SetValue(QStringLiteral("12"));
    t->table().FieldByName(QStringLiteral("Megnevezes")).SetValue(QStringLiteral("Tojás"));
    t->table().Post();
    const auto columns = [&] {
        QStringList out;
        db::Statement st(*db, "SELECT name FROM pragma_table_info('TapRendelet', 'r1') WHERE name LIKE '_12'");
        while (st.step())
            out << st.value(0).toString();
        return out;
    };
    EXPECT_EQ(columns(), (QStringList{"E12", "M12"}));
    // Saved again: nothing twice; the file's structure stays sound.
    t->table().Edit();
    t->table().FieldByName(QStringLiteral("Megnevezes")).SetValue(QStringLiteral("Tojás, tojáspor"));
    t->table().Post();
    EXPECT_EQ(columns(), (QStringList{"E12", "M12"}));
    EXPECT_EQ(db->checkStructure(1), QStringList{});
}
