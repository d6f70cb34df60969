/*
 * Exercises TfrmCsvExport against a fresh temporary database and an in-memory dataset. The fixture
 * builds a database with a default store room and a seven-column table that has one field of each
 * type. Each test fills rows with addRow, then calls WriteCsv directly or ExportDataSet, which
 * asks for a target through the widgets file hook. Results are checked by reading the file back
 * byte for byte, together with the dataset's open state and position and the form's progress bar
 * and visibility.
 */
#include "shell/CsvExport.h"

#include "db/DataSet.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "widgets/Modal.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace gabrolix;
using db::FieldType;

namespace {

// Rows in memory; reading row `throwAt` fails, as a lost connection would.
class MemDataSet : public db::DataSet {
public:
    // throwAt defaults to -1, which no position reaches, so a dataset built with one argument
    // never fails.
    MemDataSet(int rows, int throwAt = -1) : m_count(rows), m_throwAt(throwAt) {}
    std::function<void()> onRead;
    // Counts doOpen calls, so a test can see whether the export opened the dataset at all.
    int opens = 0;

protected:
    void doOpen() override { ++opens; }
    void doClose() override {}
    const std::vector<db::FieldDef>& fieldDefs() const override { return m_fields; }
    int rowCount() override { return m_count; }
    QVariant rowValue(int position, int) override
    {
        // The hook runs before the failure check, so it also fires on the row that throws.
        if (onRead)
            onRead();
        if (position == m_throwAt)
            throw db::DbError(QStringLiteral("Az adatbázis nem olvasható."));
        // Positions start at 0, so the values read are 1, 2, 3 and so on; three rows export as
        // "1", "2", "3".
        return position + 1;
    }
    qint64 bookmarkAt(int position) override { return position; }
    int positionOf(qint64 bookmark) override { return bookmark < m_count ? int(bookmark) : -1; }

private:
    std::vector<db::FieldDef> m_fields{{QStringLiteral("Sor"), FieldType::Long, 0}};
    int m_count;
    int m_throwAt;
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A missing file gives a marker text rather than an empty array, so a comparison against
    // expected bytes fails visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nincs fájl>");
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed open records a fatal failure and returns from this helper only; the calling test
    // goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class CsvExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        database = std::make_unique<db::Database>(tmp.path(), db::Database::Mode::Create);
        database->createRootTables();
        database->createStoreRoom(1);
        database->setDefaultStoreRoom(1);
        database->recreateTable("TmpLetszHo.DB",
                                {{"Sor", FieldType::Long, 0}, {"Nev", FieldType::Alpha, 50},
                                 {"Mennyiseg", FieldType::Number, 0}, {"Ar", FieldType::Money, 0},
                                 {"Datum", FieldType::Date, 0}, {"Aktiv", FieldType::Logical, 0},
                                 {"Megjegyzes", FieldType::Memo, 0}},
                                {"Sor"});
        form = std::make_unique<shell::TfrmCsvExport>();
        target = tmp.filePath("export.csv");
    }
    // Clears the file hook after each test, because the hooks installed below capture test locals
    // by reference and would dangle in later tests.
    void TearDown() override { widgets::SetFileHook({}); }

    void addRow(int sor, const QVariant& nev, const QVariant& menny, const QVariant& ar, const QVariant& datum,
                const QVariant& aktiv, const QVariant& megj)
    {
        db::Table t(*database, "TmpLetszHo.DB");
        t.Open();
        t.Insert();
        const QVariantList values{sor, nev, menny, ar, datum, aktiv, megj};
        // Values go by field index, so they must follow the column order given to recreateTable.
        for (int i = 0; i < values.size(); ++i)
            t.Fields(i).SetValue(values[i]);
        t.Post();
    }

    QTemporaryDir tmp;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<shell::TfrmCsvExport> form;
    QString target;
};

TEST_F(CsvExportTest, WritesQuotedCp1250LinesWithCrLf)
{
    // The first row has quotes inside a value, which are doubled in the output, a semicolon inside
    // a quoted field, a fraction written with a decimal comma, and a date and a boolean in their
    // text forms.
    addRow(1, QStringLiteral("Kovács \"Kis\" Ödön"), 2.5, 1500.0, QDate(2024, 3, 5), true,
           QStringLiteral("első; második"));
    // The second row has a character the code page lacks, which becomes '?', a null money value
    // and a null date, each written as an empty quoted field, and a newline kept inside its quoted
    // field while records still end in CRLF.
    addRow(2, QStringLiteral("Tűzhely ñ"), -0.125, QVariant(), QVariant(), false, QStringLiteral("két\nsor"));
    db::Table t(*database, "TmpLetszHo.DB");
    form->WriteCsv(t, target);

    const QByteArray expected =
        "\"Sor\";\"Nev\";\"Mennyiseg\";\"Ar\";\"Datum\";\"Aktiv\";\"Megjegyzes\"\r\n"
        "\"1\";\"Kov\xE1" "cs \"\"Kis\"\" \xD6" "d\xF6" "n\";\"2,5\";\"1500\";\"2024. 03. 05.\";\"True\";"
        "\"els\xF5; m\xE1" "sodik\"\r\n"
        "\"2\";\"T\xFBzhely ?\";\"-0,125\";\"\";\"\";\"False\";\"k\xE9t\nsor\"\r\n";
    EXPECT_EQ(ReadAll(target), expected);
}

TEST_F(CsvExportTest, EmptyDatasetGivesTheHeaderAlone)
{
    // No row exists and the condition matches none anyway, so only the header for the two selected
    // columns is written.
    db::Query q(*database, "SELECT Sor, Nev FROM \"TmpLetszHo.DB\" WHERE Sor < 0");
    form->WriteCsv(q, target);
    EXPECT_EQ(ReadAll(target), QByteArray("\"Sor\";\"Nev\"\r\n"));
}

// Whatever row the screen stands on, the export covers the range from its first
// record; the dataset is left on that first record, open or closed as it was.
TEST_F(CsvExportTest, ExportsTheRangeFromItsFirstRecordAndRestoresTheDataset)
{
    for (int sor = 1; sor <= 4; ++sor)
        addRow(sor, QStringLiteral("N%1").arg(sor), QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        db::Table t(*database, "TmpLetszHo.DB");
        // The range keys 2 to 3 keep only those rows, so N1 and N4 must not appear in the file.
        t.SetRange({2}, {3});
        if (open) {
            t.Open();
            t.Last();
        }
        form->WriteCsv(t, target);
        const QByteArray csv = ReadAll(target);
        EXPECT_TRUE(csv.contains("\r\n\"2\";\"N2\";") && csv.contains("\r\n\"3\";\"N3\";")) << csv.constData();
        EXPECT_FALSE(csv.contains("\"N1\"") || csv.contains("\"N4\"")) << csv.constData();
        // A closed table is closed again afterwards; an open one stands on Sor 2, the range's
        // first record, not on row 3 where Last left it.
        EXPECT_EQ(t.Active(), open);
        if (open) {
            EXPECT_EQ(t.FieldByName("Sor").AsInteger(), 2);
        }
    }
}

TEST_F(CsvExportTest, ProgressCountsRecordsAndWrapsAfterAHundred)
{
    struct Case { int rows; bool show; int bar; };
    // The bar steps once per record and drops to 0 on the step past 100, so it reads rows mod 101:
    // 100 rows give 100, 101 give 0, and 250 give 250 - 202 = 48. With ShowProgress off the bar
    // keeps the 0 set below.
    for (const Case c : {Case{250, true, 48}, Case{100, true, 100}, Case{101, true, 0}, Case{250, false, 0}}) {
        SCOPED_TRACE(c.rows);
        form->ProgressBar1->setValue(0);
        form->ShowProgress = c.show;
        MemDataSet ds(c.rows);
        form->WriteCsv(ds, target);
        EXPECT_EQ(form->ProgressBar1->value(), c.bar);
    }
}

TEST_F(CsvExportTest, ExportAsksForTheFileAndCancelWritesNothing)
{
    widgets::FileRequest asked;
    // An empty name answers the save dialog as cancelled, and the request is kept so its fields
    // can be checked.
    widgets::SetFileHook([&](const widgets::FileRequest& r) { asked = r; return QString(); });
    form->SaveDialog1FileName = QStringLiteral("Partner.csv");
    form->ShowProgress = true;
    MemDataSet ds(3);
    form->ExportDataSet(ds);
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.fileName, "Partner.csv");
    EXPECT_EQ(asked.filter, "Vesszővel tagolt szöveg (.csv)|*.CSV|Minden fájl|*.*");
    EXPECT_EQ(asked.defaultSuffix, ".csv");
    // After a cancel the dataset was never opened and no csv file exists in the directory.
    EXPECT_EQ(ds.opens, 0);
    EXPECT_EQ(QDir(tmp.path()).entryList({"*.csv"}, QDir::Files), QStringList());

    // Chosen: the progress window shows while the rows are read, then goes.
    widgets::SetFileHook([&](const widgets::FileRequest&) { return target; });
    bool visibleWhileReading = false;
    // Records visibility while a row is read, which shows the progress window is up during the
    // export.
    ds.onRead = [&] { visibleWhileReading = form->isVisible(); };
    form->ExportDataSet(ds);
    EXPECT_TRUE(visibleWhileReading);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->ShowProgress);
    EXPECT_EQ(ReadAll(target), QByteArray("\"Sor\"\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n"));
}

TEST_F(CsvExportTest, FailureKeepsTheOldFileAndRestoresTheDataset)
{
    const QByteArray old = "\"régi\"\r\n";
    WriteFile(target, old);
    widgets::SetFileHook([&](const widgets::FileRequest&) { return target; });
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        // Five rows, and reading position 3 throws, so the failure comes midway through the
        // export.
        MemDataSet ds(5, 3);
        if (open) {
            ds.Open();
            ds.Last();
        }
        form->ShowProgress = true;
        try {
            form->ExportDataSet(ds);
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            // The export wraps the reading error: its message starts with the export's own text
            // and still carries the original message.
            EXPECT_TRUE(e.message().startsWith("Az adatexport nem sikerült")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("Az adatbázis nem olvasható.")) << e.message().toStdString();
        }
        EXPECT_EQ(ReadAll(target), old);
        EXPECT_EQ(ds.Active(), open);
        if (open) {
            // The dataset is back on record 0 even though Last was called before the export.
            EXPECT_EQ(ds.RecNo(), 0);
        }
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->ShowProgress);
    }
    // Only export.csv is left, hidden files included, so a failed export leaves no partial file
    // next to the target.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).filter("export"), QStringList{"export.csv"});

    MemDataSet ds(2);
    // A target inside a directory that does not exist makes WriteCsv throw DbError.
    EXPECT_THROW(form->WriteCsv(ds, tmp.filePath("nincs/export.csv")), db::DbError);
}

}  // namespace
