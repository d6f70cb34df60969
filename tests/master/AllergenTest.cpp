// Allergens: the picture choice, the dialog's two modes, the delete refused while a
// material contains or may contain the allergen, the list with each row's picture.
#include "MasterFixture.h"

#include "base/CodePage.h"
#include "db/DataSet.h"
#include "master/forms/Allergen.h"
#include "widgets/ReportPreview.h"
#include "report/Render.h"
#include "widgets/Modal.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::master;
using gabrolix::shell::frmSetup;

namespace {

class AllergenTest : public MasterTest {
protected:
    // Fills a Pictures folder under the program path with the shipped pictures the tests choose
    // from, plus a second folder outside it.
    void SetUp() override
    {
        MasterTest::SetUp();
        pictures = QDir(programPath).filePath("Pictures");
        QDir().mkpath(pictures);
        const QDir shipped(QStringLiteral(GABROLIX_RESOURCES "/Pictures"));
        for (const char* f : {"feher.bmp", "gluten.bmp", "tojas.bmp", "hal.bmp"})
            ASSERT_TRUE(QFile::copy(shipped.filePath(f), QDir(pictures).filePath(f))) << f;
        // Names of 16 and 17 characters.
        ASSERT_TRUE(QFile::copy(shipped.filePath("tej.bmp"), QDir(pictures).filePath("abcdefghijkl.bmp")));
        // 13 letters plus ".bmp" make 17 characters, one more than the dialog allows, so choosing
        // this file is refused in PictureIsTakenByNameFromThePicturesFolderOnly.
        ASSERT_TRUE(QFile::copy(shipped.filePath("tej.bmp"), QDir(pictures).filePath("abcdefghijklm.bmp")));
        // Holds idegen.bmp, which is not in Pictures, and a hal.bmp whose content differs from the
        // one in Pictures, so only its name can match.
        other = tmp.filePath("masik");
        QDir().mkpath(other);
        for (const char* f : {"idegen.bmp", "hal.bmp"})
            ASSERT_TRUE(QFile::copy(shipped.filePath("szoja.bmp"), QDir(other).filePath(f)));
    }

    // The values go in by column position: identifier (AzonAl), name (Allergen) and picture file
    // name (Jeloles).
    void addAllergen(const QString& id, const QString& name, const QString& picture)
    {
        exec("INSERT INTO \"Raktar_1\\Allergen.DB\" VALUES (:a, :n, :j)", {{":a", id}, {":n", name}, {":j", picture}});
    }

    // Both sides of a picture comparison go through this format, so images from a file and from a
    // pixmap compare pixel by pixel.
    static QImage picture(const QString& file) { return QImage(file).convertToFormat(QImage::Format_ARGB32); }

    QString pictures, other;
};

}  // namespace

TEST_F(AllergenTest, PictureIsTakenByNameFromThePicturesFolderOnly)
{
    // The folder is shown with native separators; \r splits the message into two lines.
    const QString missing = "A megadott fájl nem létezik!\rA képnek a " + QDir::toNativeSeparators(pictures)
                            + " mappában kell lennie!";
    struct Case {
        QString chosen;  // what the file dialog answers; empty: cancelled
        QString name;    // the picture name afterwards
        QString error;
    };
    // Only the file name is kept, and only if Pictures holds it; a cancelled choice keeps the name
    // already in the edit, which is gluten.bmp.
    const Case cases[] = {
        {QDir(pictures).filePath("tojas.bmp"), "tojas.bmp", ""},
        {QDir(pictures).filePath("abcdefghijkl.bmp"), "abcdefghijkl.bmp", ""},
        {QDir(pictures).filePath("abcdefghijklm.bmp"), "",
         "A megadott fájlnév nem lehet 16 karakternél hosszabb!\rNevezze át rövidebbre!"},
        {QDir(other).filePath("idegen.bmp"), "", missing},
        // Another folder, but Pictures holds a file of that name: that one is taken.
        {QDir(other).filePath("hal.bmp"), "hal.bmp", ""},
        {QString(), "gluten.bmp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // A new browser for each case, so no dialog state carries over from the previous choice.
        TfrmTallozasAllergen browse(ctx());
        messages.clear();
        widgets::FileRequest request;
        // Records what the dialog asked for and answers with the case's path instead of showing a
        // file dialog.
        widgets::SetFileHook([&](const widgets::FileRequest& r) {
            request = r;
            return c.chosen;
        });
        QString name;
        bool preview = false;
        dialogs.push_back([&](QDialog* d) {
            auto* edit = Child<QLineEdit>(d, "edtJelzes");
            // Preset so a cancelled or refused choice shows whether the name is kept or cleared:
            // cancelled keeps gluten.bmp, refused leaves it empty.
            edit->setText("gluten.bmp");
            Child<QPushButton>(d, "bbtOpenPicture")->click();
            name = edit->text();
            preview = !Child<QLabel>(d, "imgJelzes")->pixmap().isNull();
            return 0;
        });
        browse.btnFelvitel->click();
        // The file dialog opens in the Pictures folder and as an open dialog, not a save dialog.
        EXPECT_EQ(QDir(request.directory), QDir(pictures));
        EXPECT_FALSE(request.save);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(texts(), c.error.isEmpty() ? QStringList() : QStringList{c.error});
        // The preview is checked only when a file was chosen: it shows a picture exactly when a
        // name was taken.
        if (!c.chosen.isEmpty()) {
            EXPECT_EQ(preview, !c.name.isEmpty());
        }
    }
}

TEST_F(AllergenTest, NewIdentifierIsPaddedAndModifyReplacesNameAndPicture)
{
    addAllergen("01", "Glutén", "gluten.bmp");
    TfrmTallozasAllergen browse(ctx());
    setDisplay(true, true);
    struct Case {
        const char* id;
        const char* name;
        const char* error;  // empty: stored
    };
    // "7" is stored as "07"; "1" clashes with the existing "01", so padding comes before the
    // duplicate check.
    const Case cases[] = {
        {"7", "Tojás", ""},
        {"1", "Másik", "Az azonosító már létezik!\rMég nem létező számot adhat meg csak"},
        {"100", "Túl nagy", "Hibás számot adott meg!\rA szám 0 és 99 közötti lehet"},  // never stored as 10
        {"x", "Betű", "Hibás számot adott meg!\rA szám 0 és 99 közötti lehet"},
        {"5", "X", "A megnevezés megadása kötelező!"},
    };
    // Collects the first message of each attempt, an empty string when none was shown, in the
    // order of the cases.
    QStringList seen;
    // Stays true only if the preview holds a picture after every one of the five attempts.
    bool blankPreview = true;
    dialogs.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Új adat felvitele");
        EXPECT_TRUE(Child<QLineEdit>(d, "edtAllergen")->isEnabled());
        // All attempts run in one dialog, so each must leave the dialog ready for the next.
        for (const Case& c : cases) {
            messages.clear();
            QTest::keyClicks(Child<QLineEdit>(d, "edtAllergen"), c.id);
            Child<QLineEdit>(d, "edtMegnev")->setText(c.name);
            Child<QPushButton>(d, "btnRogzit")->click();
            seen << (messages.empty() ? QString() : messages[0].text);
            // After a save the dialog is empty again, the blank picture in the preview.
            blankPreview = blankPreview && !Child<QLabel>(d, "imgJelzes")->pixmap().isNull();
            // keyClicks appends to the text, so without this the next identifier would follow the
            // previous one.
            Child<QLineEdit>(d, "edtAllergen")->clear();
        }
        return 0;
    });
    browse.btnFelvitel->click();
    EXPECT_TRUE(blankPreview);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(seen[qsizetype(i)], *cases[i].error ? cases[i].error : "Az új adat bekerült az adatbázisba") << cases[i].id;
    EXPECT_EQ(scalar("SELECT Allergen FROM \"Raktar_1\\Allergen.DB\" WHERE AzonAl = '07'").toString(), "Tojás");
    // Saved without a picture name.
    EXPECT_EQ(scalar("SELECT COALESCE(Jeloles, '') FROM \"Raktar_1\\Allergen.DB\" WHERE AzonAl = '07'").toString(), "");
    // Only "01" and "07": neither the duplicate, nor "100", nor "x" added a row.
    EXPECT_EQ(rows("Allergen.DB"), 2);

    // Modify: the row's picture in the preview, the identifier locked; name and picture replaced.
    ASSERT_TRUE(browse.Search(0, "01"));
    messages.clear();
    bool locked = false, shown = false;
    dialogs.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Adat módosítása");
        // The identifier must be both disabled and already filled with the selected row's "01".
        locked = !Child<QLineEdit>(d, "edtAllergen")->isEnabled() && Child<QLineEdit>(d, "edtAllergen")->text() == "01";
        // The preview must show the pixels of the row's picture file, not just name it in the
        // edit.
        shown = Child<QLineEdit>(d, "edtJelzes")->text() == "gluten.bmp"
                && Child<QLabel>(d, "imgJelzes")->pixmap().toImage().convertToFormat(QImage::Format_ARGB32)
                       == picture(QDir(pictures).filePath("gluten.bmp"));
        Child<QLineEdit>(d, "edtMegnev")->setText("Glutén (búza, árpa)");
        Child<QLineEdit>(d, "edtJelzes")->setText("hal.bmp");
        Child<QPushButton>(d, "btnRogzit")->click();
        // Returns the dialog's own result after the save, so the browser sees how the dialog
        // ended.
        return d->result();
    });
    browse.btnModosit->click();
    EXPECT_TRUE(locked);
    EXPECT_TRUE(shown);
    EXPECT_EQ(texts(), QStringList{"A módosítás sikeresen végrehajtódott"});
    EXPECT_EQ(scalar("SELECT Allergen || '/' || Jeloles FROM \"Raktar_1\\Allergen.DB\" WHERE AzonAl = '01'").toString(),
              "Glutén (búza, árpa)/hal.bmp");
}

TEST_F(AllergenTest, AllergenThatAMaterialContainsOrMayContainIsNotDeleted)
{
    addAllergen("01", "Glutén", "gluten.bmp");
    // A link in either table blocks the delete; each link row is removed after its check, so the
    // last pass, with no link, deletes.
    for (const char* link : {"AllergenAny.DB", "AllergenAnyT.DB", ""}) {
        SCOPED_TRACE(link);
        if (*link)
            exec(QString("INSERT INTO \"Raktar_1\\%1\" VALUES ('01', '001', '0001')").arg(link));
        TfrmTallozasAllergen browse(ctx());
        messages.clear();
        browse.btnTorol->click();
        if (*link) {
            // The refusal is the only message: the delete question is never asked while a link
            // exists.
            EXPECT_EQ(texts(), QStringList{"A tétel nem törölhető!\rMás tábla már használja az adatot."});
            EXPECT_EQ(rows("Allergen.DB"), 1);
            exec(QString("DELETE FROM \"Raktar_1\\%1\"").arg(link));
        } else {
            // With no link, only the question is shown, and the row is gone afterwards.
            EXPECT_EQ(texts(), QStringList{"Valóban törli az adatot?\rAz adat visszavonhatatlanul törlődik!"});
            EXPECT_EQ(rows("Allergen.DB"), 0);
        }
    }
}

TEST_F(AllergenTest, SearchByIdentifierPrefixAndByNameIgnoringCase)
{
    addAllergen("01", "Glutén", "gluten.bmp");
    addAllergen("12", "Élesztő", "");
    addAllergen("14", "Tej", "");
    TfrmTallozasAllergen browse(ctx());
    const auto current = [&] { return browse.Torzs().FieldByName("AzonAl").AsString(); };
    // Searching the identifier by the prefix "1" lands on "12", not on "01".
    EXPECT_TRUE(browse.Search(0, "1"));
    EXPECT_EQ(current(), "12");
    EXPECT_TRUE(browse.Search(0, "14"));
    EXPECT_EQ(current(), "14");
    // The name search ignores case, accented letters included: "éLE" finds "Élesztő".
    EXPECT_TRUE(browse.Search(1, "éLE"));
    EXPECT_EQ(current(), "12");
    messages.clear();
    EXPECT_FALSE(browse.Search(0, "100"));
    EXPECT_FALSE(browse.Search(1, "Mogyoró"));
    EXPECT_EQ(texts(), QStringList({"Hibás keresési értékadás!\rEz a mezőfajta csak számot tartalmazhat!",
                                    "A keresett elem nem található!"}));
    // Neither failed search moved the current row away from "12".
    EXPECT_EQ(current(), "12");
}

TEST_F(AllergenTest, ListPrintsEachAllergenWithItsOwnPicture)
{
    addAllergen("01", "Glutén", "gluten.bmp");
    addAllergen("03", "Tojás", "tojas.bmp");
    // The row's text is still printed; only its picture is missing from the list.
    addAllergen("04", "Hal", "nincsilyen.bmp");  // a file gone from the folder: no picture, no failure
    addAllergen("05", "Zeller", "");
    TfrmTallozasAllergen browse(ctx());
    // Takes a copy of the preview's page model, so the pages can still be checked after the dialog
    // closes.
    std::unique_ptr<report::PageModel> pages;
    dialogs.push_back([&](QDialog* d) {
        pages = std::make_unique<report::PageModel>(dynamic_cast<widgets::PreviewWindow&>(*d).model());
        return 0;
    });
    browse.btnPrint->click();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->title, "");
    const QStringList t = pages->texts(0);
    for (const char* s : {"Allergén anyagok listája", "Azonosító", "Megnevezés", "Jelölés", "Glutén", "Tojás", "Hal",
                          "Sorok száma:"})
        EXPECT_TRUE(t.contains(s)) << s;
    // The count field shows the number of rows printed: four allergens.
    EXPECT_EQ(pages->findSource(0, "QRExpr1")->text, "4");
    const auto images = pages->itemsOf("qriJeloles");
    // Only two rows get a picture: one file is missing and one name is empty, and neither causes a
    // failure.
    ASSERT_EQ(images.size(), 2u);
    const auto rowOf = [&](const char* name) { return pages->findText(0, name)->rect.y(); };
    // Each picture item holds an index into the page model's image list.
    const auto imageAt = [&](size_t i) { return pages->images.at(size_t(images[i].second->image)); };
    EXPECT_EQ(imageAt(0), picture(QDir(pictures).filePath("gluten.bmp")));
    EXPECT_EQ(imageAt(1), picture(QDir(pictures).filePath("tojas.bmp")));
    EXPECT_NEAR(images[0].second->rect.y(), rowOf("Glutén"), 30);  // on the row of its allergen (10 mm apart)
    EXPECT_NEAR(images[1].second->rect.y(), rowOf("Tojás"), 30);
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PDF"))  // for looking at it by eye
        report::WritePdf(*pages, qEnvironmentVariable("GABROLIX_KEEP_PDF"));

    const QString file = tmp.filePath("Allergen.csv");
    // The export offers "Allergen.csv" as the file name and is answered with a path in the
    // temporary folder.
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        EXPECT_EQ(r.fileName, "Allergen.csv");
        return file;
    });
    browse.btnExport->click();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Windows-1250 text: a quoted header of the column names, semicolon-separated, CR LF line
    // ends, then the first row.
    EXPECT_TRUE(FromCp1250(csv.readAll()).startsWith("\"AzonAl\";\"Allergen\";\"Jeloles\"\r\n\"01\";\"Glutén\";\"gluten.bmp\""));
}
