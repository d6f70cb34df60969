// Meal norms, meal types and meals through their browse forms and dialogs.
#include "MasterFixture.h"

#include "base/CodePage.h"
#include "db/DataSet.h"
#include "master/forms/Etkezes.h"
#include "widgets/ReportPreview.h"
#include "report/Render.h"
#include "widgets/Modal.h"
#include "widgets/FlEdit.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::master;

namespace {

// Fixture over MasterTest. The add helpers write rows straight into the tables by SQL so each test
// starts from known data. The tests then drive the browse forms through their buttons and answer
// the dialogs they open with callbacks pushed onto `dialogs`.
class EtkezesTest : public MasterTest {
protected:
    void addNorma(const QString& kod, const QString& nev)
    {
        // Positional VALUES: the norm table is taken as exactly a code column followed by a name
        // column, so a change in that table's columns makes this insert fail.
        exec("INSERT INTO \"Raktar_1\\Etknorma.DB\" VALUES (:k, :n)", {{":k", kod}, {":n", nev}});
    }
    void addTipus(const QString& kod, const QString& nev)
    {
        exec("INSERT INTO \"Raktar_1\\EtkTip.DB\" VALUES (:k, :n)", {{":k", kod}, {":n", nev}});
    }
    // Values go in the table's column order: code, name, money norm, norm code, type code; ft
    // defaults to 100 for tests that do not look at the amount.
    void addEtkezes(const QString& kod, const QString& nev, const QString& norma, const QString& tip, double ft = 100)
    {
        exec("INSERT INTO \"Raktar_1\\Etkezesek.DB\" VALUES (:k, :n, :f, :e, :t)",
             {{":k", kod}, {":n", nev}, {":f", ft}, {":e", norma}, {":t", tip}});
    }
    // Two norms and two types, then three meals inserted out of code order (03, 01, 02) so the
    // grid's own sort shows; every seeded meal's norm and type exist in their lookups.
    void seed()
    {
        addNorma("1", "Óvodás");
        addNorma("A", "Felnőtt");
        addTipus("R", "Reggeli");
        addTipus("E", "Ebéd");
        addEtkezes("03", "Ebéd óvoda", "1", "E", 420);
        addEtkezes("01", "Tízórai óvoda", "1", "R", 150);
        addEtkezes("02", "Ebéd felnőtt", "A", "E", 900);
    }
    // The meal codes of the meal grid, top to bottom.
    static QStringList gridKeys(TfrmTallozasEtk& b)
    {
        // Reads the display text of column 0 for every model row, so a meal the grid's join leaves
        // out (its type missing) never appears in the result.
        QStringList keys;
        for (int r = 0; r < b.dsoTorzs->rowCount(); ++r)
            keys << b.dsoTorzs->displayText(r, 0);
        return keys;
    }
    // Moves the grid to the row showing the key, then checks that the form's view followed the
    // grid; returns false when no row shows the key or the view did not move, so
    // ASSERT_TRUE(select(...)) stops a test before a button acts on the wrong row.
    static bool select(TfrmTallozasEtk& b, const QString& key)
    {
        for (int r = 0; r < b.dsoTorzs->rowCount(); ++r)
            if (b.dsoTorzs->displayText(r, 0) == key) {
                b.DBGrid1->setCurrentIndex(b.dsoTorzs->index(r, 0));
                return b.Nezet().FieldByName("EtkTip").AsString() == key;
            }
        return false;
    }
    // The page model of the next print preview.
    std::shared_ptr<report::PageModel> capturePrint()
    {
        // Shared so the callback, which runs later when the preview opens, fills the same model
        // the test reads after the click; other dialogs are left as they are and answered with 0.
        auto pages = std::make_shared<report::PageModel>();
        dialogs.push_back([pages](QDialog* d) {
            if (auto* p = dynamic_cast<widgets::PreviewWindow*>(d))
                *pages = p->model();
            return 0;
        });
        return pages;
    }
};

}  // namespace

// Codes are padded to two digits before storing: "7" becomes "07" and "0" becomes "00". Because
// "1" and "01" both collide with the seeded "01", the duplicate check runs on the padded code,
// while a non-number, a negative or an empty code gets the range message.
TEST_F(EtkezesTest, MealCodeIsAWholeNumberStoredWithTwoDigits)
{
    seed();
    struct Case {
        const char* typed;
        const char* stored;  // empty: refused with `error`
        const char* error;
    };
    const char* range = "Hibás kódot adott meg!\rA szám 0 és 99 közötti lehet";
    const char* dup = "A tipuskód már létezik!\rMég nem létező számot adhat meg csak";
    const Case cases[] = {{"7", "07", ""},  {"0", "00", ""},   {"99", "99", ""}, {"1", "", dup},
                          {"01", "", dup},  {"x", "", range},  {"-1", "", range}, {"", "", range}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh form per case, so each case opens on the table as the previous case's cleanup
        // left it.
        TfrmTallozasEtk b(ctx());
        const int before = rows("Etkezesek.DB");
        messages.clear();
        QWidget* focus = nullptr;
        QLineEdit* code = nullptr;
        // Runs synchronously inside the click below, so code and focus are set before the checks;
        // 123.456 typed as the money norm is expected back as 123.46.
        dialogs.push_back([&](QDialog* d) {
            code = Child<QLineEdit>(d, "edtEtKod");
            code->setText(c.typed);
            Child<QLineEdit>(d, "edtMegnev")->setText("Uzsonna");
            Child<widgets::FlEdit>(d, "fleNorma")->SetValue(123.456);
            Child<QPushButton>(d, "btnRogzit")->click();
            // Read while the dialog still exists: after a refusal the focus must be back on the
            // code edit, which the pointer comparison below checks.
            focus = d->focusWidget();
            return 0;
        });
        b.btnFelvitel->click();
        if (*c.stored) {
            EXPECT_EQ(rows("Etkezesek.DB"), before + 1);
            // The first norm and the first type are preselected; the money norm has two decimals.
            EXPECT_EQ(scalar("SELECT Enorma || '/' || Tip || '/' || Norma FROM \"Raktar_1\\Etkezesek.DB\" WHERE EtkTip = :k",
                             {{":k", c.stored}})
                          .toString(),
                      "1/E/123.46");
            EXPECT_TRUE(gridKeys(b).contains(c.stored));
            // Removes the new row so the next case's count and its duplicate checks again start
            // from the three seeded meals.
            exec("DELETE FROM \"Raktar_1\\Etkezesek.DB\" WHERE EtkTip = :k", {{":k", c.stored}});
        } else {
            EXPECT_EQ(rows("Etkezesek.DB"), before);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].caption, "HIBA!");
            EXPECT_EQ(messages[0].text, c.error);
            EXPECT_EQ(focus, code);
        }
    }
}

// In the modify dialog the code edit is disabled and shows the stored "02", and the combos show
// the names of the stored norm "A" and type "E"; switching the type to Reggeli and saving must
// store "R".
TEST_F(EtkezesTest, MealModifyKeepsTheCodeAndSelectsTheStoredLookups)
{
    seed();
    TfrmTallozasEtk b(ctx());
    ASSERT_TRUE(select(b, "02"));
    QString shownNorma, shownTip;
    bool codeLocked = false;
    dialogs.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Adat módosítása");
        auto* code = Child<QLineEdit>(d, "edtEtKod");
        codeLocked = !code->isEnabled() && code->text() == "02";
        shownNorma = Child<QComboBox>(d, "dbcEnorma")->currentText();
        shownTip = Child<QComboBox>(d, "dbcEtip")->currentText();
        EXPECT_EQ(Child<widgets::FlEdit>(d, "fleNorma")->Value(), 900);
        auto* tip = Child<QComboBox>(d, "dbcEtip");
        tip->setCurrentIndex(tip->findText("Reggeli"));
        Child<QPushButton>(d, "btnRogzit")->click();
        // Returns the dialog's own result, so the outcome the save button set is passed back to
        // the form.
        return d->result();
    });
    b.btnModosit->click();
    EXPECT_TRUE(codeLocked);
    EXPECT_EQ(shownNorma, "Felnőtt");
    EXPECT_EQ(shownTip, "Ebéd");
    EXPECT_EQ(scalar("SELECT Tip FROM \"Raktar_1\\Etkezesek.DB\" WHERE EtkTip = '02'").toString(), "R");
}

// The money norm that the field cannot take stays as typed and the save refuses it; the
// stored norm stays. A stored code missing from its lookup is written back as stored.
TEST_F(EtkezesTest, MealModifyRefusesABadNormAndKeepsUnlistedCodes)
{
    seed();
    // Norm code "Z" has no row in the norm table; the modify save must write back "Z" rather than
    // whatever the norm combo shows.
    addEtkezes("04", "Uzsonna", "Z", "E", 300);  // the norm code is not listed
    const struct Case {
        const char* typed;
        bool stored;
    } cases[] = {{"1000001", false}, {"", false}, {"12,5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TfrmTallozasEtk b(ctx());
        ASSERT_TRUE(select(b, "04"));
        messages.clear();
        QString shown, focus;
        dialogs.push_back([&](QDialog* d) {
            auto* norma = Child<widgets::FlEdit>(d, "fleNorma");
            // selectAll then keys replace the stored 300 as a user would; an empty typed text
            // types nothing, so clear() empties the field instead.
            norma->selectAll();
            QTest::keyClicks(norma, QString::fromUtf8(c.typed));
            if (!*c.typed)
                norma->clear();
            Child<QPushButton>(d, "btnRogzit")->click();
            shown = norma->text();
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            return 0;
        });
        b.btnModosit->click();
        const QString row = scalar("SELECT Norma || '/' || Enorma || '/' || Tip FROM \"Raktar_1\\Etkezesek.DB\" "
                                   "WHERE EtkTip = '04'").toString();
        if (c.stored) {
            EXPECT_EQ(row, "12.5/Z/E");
            // Restores 300 so the next case compares against the same stored norm.
            exec("UPDATE \"Raktar_1\\Etkezesek.DB\" SET Norma = 300 WHERE EtkTip = '04'");
        } else {
            // A refused save leaves the row untouched: the norm is still 300.0 and the unlisted Z
            // is kept.
            EXPECT_EQ(row, "300.0/Z/E");
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].text.startsWith("Hibás a bevitt adat!\rA szám 0 és ")) << messages[0].text.toStdString();
            EXPECT_EQ(shown, QString::fromUtf8(c.typed));  // as typed, not the last value
            EXPECT_EQ(focus, "fleNorma");
        }
    }
}

TEST_F(EtkezesTest, MealGridJoinsTheTypeSortsAndSearches)
{
    seed();
    // Type "X" is missing, so the grid's join hides meal 05 while the table holds it; the export
    // and the print below tell these two sources apart.
    addEtkezes("05", "Árva vacsora", "1", "X");  // its type is missing
    TfrmTallozasEtk b(ctx());
    EXPECT_EQ(gridKeys(b), QStringList({"01", "02", "03"}));  // code order at opening
    // Order entry 1 (code) is the one at opening. Entry 0 sorts by type, then norm: 03 (E,1), 02
    // (E,A), 01 (R,1). Entry 2 sorts by name: Ebéd felnőtt, Ebéd óvoda, Tízórai óvoda.
    EXPECT_EQ(b.comOrder->currentIndex(), 1);
    // Row 1 in code order is 02, whose type "E" joins to its name in column 3.
    EXPECT_EQ(b.dsoTorzs->displayText(1, 3), "Ebéd");  // Fajta
    b.comOrder->setCurrentIndex(0);                      // type + norm
    EXPECT_EQ(gridKeys(b), QStringList({"03", "02", "01"}));
    b.comOrder->setCurrentIndex(2);  // name
    EXPECT_EQ(gridKeys(b), QStringList({"02", "03", "01"}));

    struct Case {
        int entry;
        const char* text;
        const char* found;  // empty: the message
        const char* message;
    };
    // Entry 0 searches the code: "3" finds 03, so the number is compared as the padded code. "5"
    // is a number but 05 is not in the grid, and "1x" and "100" are refused before any search.
    // Entry 1 searches the name from its start in any case, so "ÁRVA" misses only because 05 is
    // outside the grid.
    const Case cases[] = {{0, "3", "03", ""},
                          {0, "02", "02", ""},
                          {0, "5", "", "A keresett elem nem található!"},
                          {0, "1x", "", "Hibás keresési értékadás!\rEz a mezőfajta csak számot tartalmazhat!"},
                          {0, "100", "", "Hibás keresési értékadás!\rEz a mezőfajta csak számot tartalmazhat!"},
                          {1, "tíz", "01", ""},
                          {1, "ÁRVA", "", "A keresett elem nem található!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        b.comSearch->setCurrentIndex(c.entry);
        b.edtSearch->setText(c.text);
        QTest::keyClick(b.edtSearch, Qt::Key_Return);
        if (*c.found) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(b.Nezet().FieldByName("EtkTip").AsString(), c.found);
            // Both the form's view and the grid's current row must land on the found meal.
            EXPECT_EQ(b.dsoTorzs->displayText(b.DBGrid1->currentIndex().row(), 0), c.found);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.message);
        }
    }

    // The export is the grid's join; the print is the whole table.
    const QString file = tmp.filePath("Etkezesek.csv");
    // Answers the save-file request with a temp path after checking the proposed file name.
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        EXPECT_EQ(r.fileName, "Etkezesek.csv");
        return file;
    });
    b.btnExport->click();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The export is written in code page 1250; the header plus the three joined rows give four
    // CRLFs, and meal 05 is absent.
    const QString text = FromCp1250(csv.readAll());
    EXPECT_TRUE(text.startsWith("\"EtkTip\";\"Megnevezes\";\"Norma\";\"Enorma\";\"Tip\";\"Fajta\"\r\n"));
    EXPECT_FALSE(text.contains("Árva"));
    EXPECT_EQ(text.count("\r\n"), 4);

    // Queued before the click so the preview is caught; the print covers the whole table, so 05
    // appears and QRExpr1 counts 4 rows.
    auto pages = capturePrint();
    b.btnPrint->click();
    ASSERT_EQ(pages->pageCount(), 1);
    EXPECT_NE(pages->findText(0, "Étkezések listája"), nullptr);
    EXPECT_NE(pages->findText(0, "Árva vacsora"), nullptr);
    EXPECT_NE(pages->findText(0, "Norma [Ft]"), nullptr);
    EXPECT_NE(pages->findText(0, "900,00"), nullptr);
    EXPECT_EQ(pages->findSource(0, "QRExpr1")->text, "4");
    // The environment variable's value is used as the PDF path.
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PDF"))  // for looking at it by eye
        report::WritePdf(*pages, qEnvironmentVariable("GABROLIX_KEEP_PDF"));
}

TEST_F(EtkezesTest, DeleteRefusedWhileUsed)
{
    // Each case: the browse, the row to delete, what uses it, and whether that blocks.
    struct Case {
        const char* form;
        const char* key;
        const char* use;  // SQL that makes a row refer to the key; empty: nothing
        bool refused;
    };
    const Case cases[] = {
        {"norma", "1", "", false},
        {"norma", "1", "INSERT INTO \"Raktar_1\\Etkezesek.DB\" VALUES ('09', 'x', 0, '1', 'Q')", true},
        {"tipus", "E", "INSERT INTO \"Raktar_1\\Etkezesek.DB\" VALUES ('09', 'x', 0, 'Q', 'E')", true},
        {"tipus", "E", "", false},
        {"etk", "03", "INSERT INTO \"Raktar_1\\Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) "
                      "VALUES ('2024-05-06', '03', '1000', '0001', 1)",
         true},
        // A headcount alone does not keep a meal.
        {"etk", "03", "INSERT INTO \"Raktar_1\\Letszam.DB\" VALUES ('2024-05-06', '03', 25, 0, NULL)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.use);
        // All five tables are emptied per case so only this case's referring row exists.
        for (const char* t : {"Etknorma.DB", "EtkTip.DB", "Etkezesek.DB", "Etlap.DB", "Letszam.DB"})
            empty(t);
        addNorma("1", "Óvodás");
        addNorma("2", "Iskolás");
        addTipus("E", "Ebéd");
        addTipus("F", "Vacsora");
        // Meal 03 uses norm 2 and type F, so norm 1 and type E stay unused unless the case's SQL
        // adds a meal that refers to them.
        addEtkezes("03", "Vacsora iskola", "2", "F");
        if (*c.use)
            exec(c.use);
        const QString table = QLatin1String(c.form) == QLatin1String("norma")   ? "Etknorma.DB"
                              : QLatin1String(c.form) == QLatin1String("tipus") ? "EtkTip.DB"
                                                                                 : "Etkezesek.DB";
        const int before = rows(table);
        messages.clear();
        // The confirmation question is answered with 1 so a delete that is not refused goes
        // through.
        answers = {1};
        if (QLatin1String(c.form) == QLatin1String("etk")) {
            TfrmTallozasEtk b(ctx());
            ASSERT_TRUE(select(b, c.key));
            b.btnTorol->click();
            if (!c.refused) {
                EXPECT_FALSE(gridKeys(b).contains(c.key));
            }
        } else {
            // Norm and type browses share CodeTableBrowse; Locate on def().keyField moves their
            // table to the key directly, without a grid.
            std::unique_ptr<CodeTableBrowse> b;
            if (QLatin1String(c.form) == QLatin1String("norma"))
                b = std::make_unique<TfrmTallozasENorm>(ctx());
            else
                b = std::make_unique<TfrmTallozasEtkezes>(ctx());
            ASSERT_TRUE(b->Torzs().Locate(b->def().keyField, c.key));
            b->btnTorol->click();
        }
        ASSERT_FALSE(messages.empty());
        // The first message shows which path was taken: the refusal when a row refers to the key,
        // otherwise the confirmation; the row count drops by one only on the second path.
        EXPECT_EQ(messages[0].text, c.refused ? "A tétel nem törölhető!\rMás tábla már használja az adatot."
                                              : "Valóban törli az adatot?\rAz adat visszavonhatatlanul törlődik!");
        EXPECT_EQ(rows(table), c.refused ? before : before - 1);
    }
}

TEST_F(EtkezesTest, EmptyMealGridRefusesModifyAndDelete)
{
    // Type "X" is not in its lookup, so the grid is empty though the table has a row; both buttons
    // must say no row is selected, open no dialog and keep the row.
    addEtkezes("05", "Árva vacsora", "1", "X");  // in the table, not in the grid
    TfrmTallozasEtk b(ctx());
    ASSERT_EQ(b.dsoTorzs->rowCount(), 0);
    b.btnModosit->click();
    b.btnTorol->click();
    EXPECT_EQ(texts(), QStringList({"Nincs kiválasztott adatsor!", "Nincs kiválasztott adatsor!"}));
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(rows("Etkezesek.DB"), 1);
}

TEST_F(EtkezesTest, NormAndTypeCodesAreTakenAsTypedAndFoundInAnyCase)
{
    struct Form {
        const char* name;
        std::function<std::unique_ptr<CodeTableBrowse>()> make;
        const char* table;
        const char* duplicate;
        const char* reportTitle;
        const char* reportHead;
    };
    const Form forms[] = {
        {"norma", [this] { return std::make_unique<TfrmTallozasENorm>(ctx()); }, "Etknorma.DB",
         "A normakód már létezik!\rMég nem létező számot adhat meg csak", "Étkezési normák", "Norma kód"},
        {"tipus", [this] { return std::make_unique<TfrmTallozasEtkezes>(ctx()); }, "EtkTip.DB",
         "A kód már létezik!\rMég nem létező kódot adhat meg csak", "Étkezés tipusok", "Tip. kód"},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        setDisplay(false, false);
        auto b = f.make();
        // "a" and "A" are two codes; a second "a" is a duplicate; a blank code is refused; the name is free.
        messages.clear();
        dialogs.push_back([&](QDialog* d) {
            // Five saves in the one dialog: "a", "A" and "x1" (with an empty name) are stored, the
            // second "a" gets the duplicate message and " " counts as no code, giving 3 rows and
            // two messages.
            for (const char* code : {"a", "A", "a", " ", "x1"}) {
                Child<QLineEdit>(d, "edtEkod")->setText(code);
                Child<QLineEdit>(d, "edtMegnev")->setText(QLatin1String(code) == QLatin1String("x1") ? "" : "Név");
                Child<QPushButton>(d, "btnRogzit")->click();
            }
            return 0;
        });
        b->btnFelvitel->click();
        EXPECT_EQ(rows(f.table), 3);
        EXPECT_EQ(texts(), QStringList({f.duplicate, "A kód megadása kötelező!"}));

        // The code search takes the whole code in either case, the name search its beginning.
        struct Search {
            int entry;
            const char* text;
            const char* found;
        };
        // The code search ignores case but needs the whole code: "X1" finds x1, while "x" finds
        // nothing. The name search "né" matches the start of "Név" and is expected to land on "A".
        for (const Search& s : {Search{0, "X1", "x1"}, Search{0, "x", ""}, Search{1, "né", "A"}}) {
            messages.clear();
            // Each search starts from the first row rather than from where the last search
            // stopped.
            b->Torzs().First();
            b->comSearch->setCurrentIndex(s.entry);
            b->edtSearch->setText(s.text);
            QTest::keyClick(b->edtSearch, Qt::Key_Return);
            if (*s.found) {
                EXPECT_TRUE(messages.empty()) << s.text;
                EXPECT_EQ(b->Torzs().FieldByName(b->def().keyField).AsString(), s.found) << s.text;
            } else {
                EXPECT_EQ(texts(), QStringList{"A keresett elem nem található!"}) << s.text;
            }
        }

        auto pages = capturePrint();
        b->btnPrint->click();
        ASSERT_EQ(pages->pageCount(), 1);
        EXPECT_NE(pages->findText(0, f.reportTitle), nullptr);
        EXPECT_NE(pages->findText(0, f.reportHead), nullptr);
        EXPECT_NE(pages->findText(0, "x1"), nullptr);
        // The printed count must equal the three rows stored above.
        EXPECT_EQ(pages->findSource(0, "QRExpr1")->text, "3");
    }
}
