// The behaviour every code table shares, driven through the real browse forms and
// edit dialogs by object name; one table of cases per behaviour, over the tables.
#include "MasterFixture.h"

#include "base/CodePage.h"
#include "db/DataSet.h"
#include "master/forms/AfaForms.h"
#include "master/forms/Fokszam.h"
#include "master/forms/Mertegys.h"
#include "master/forms/Mozgnem.h"
#include "master/forms/Partner.h"
#include "master/forms/Veszteseg.h"
#include "widgets/ReportPreview.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::master;
using gabrolix::shell::frmSetup;

namespace {

// One code table as the tests see it.
struct Form {
    // Label for SCOPED_TRACE and the key that form() looks up; several tests also compare it
    // against "Afa", "Mertegys", "Partner" or "Fokszam" to pick table-specific expectations.
    const char* name;
    // Builds a fresh browse form on each call, so every case starts from a newly opened form over
    // the current table contents.
    std::function<std::unique_ptr<CodeTableBrowse>()> make;
    // File name inside Raktar_1. It is formatted into the count() and stored() queries and passed
    // to the fixture's empty() and rows().
    QString table;
    QString keyField;
    // Partner leaves this empty. Tests then type no key, and the modify check reads the proposed
    // key from edtPartAzon instead.
    QString keyEdit;   // in the dialog; empty: the key is proposed
    // Empty only for Afa. Tests that need a name edit skip that table or guard on isEmpty().
    QString nameEdit;  // in the dialog
    QString nameField;
    // Called after key and name are filled, so a save is refused only for the reason a case sets
    // up.
    std::function<void(QDialog*)> fillOthers;  // the dialog's other required fields
    // Inserts a row straight into the table with the given key and name, bypassing the dialog.
    std::function<void(const QString& key, const QString& name)> seed;
    // Adds a row elsewhere that references the key; the delete test expects this to block
    // deletion.
    std::function<void(const QString& key)> use;  // a row of another table refers to the key
    // Empties the whole referring table (Anyag or Raktar) rather than one row, so it undoes every
    // earlier use().
    std::function<void()> unuse;
    // Key used for seed() and use(). The new-key cases rely on it to produce the "already exists"
    // refusals, such as Fokszam 123 and Veszteseg 42.
    QString seedKey;
    QString csvFile;
    QString csvHeader;
    // Text looked up on the first printed page of the list.
    QString reportTitle;
    // Only Veszteseg sets this to false. Its new-entry dialog closes after one save, so the state
    // test expects one row and an Accepted result.
    bool staysOpen = true;
};

// Fixture helpers that read the browse form's dataset, grid and tables through object names and
// SQL.
class CodeTableTest : public MasterTest {
protected:
    // Rebuilds all six descriptions on every call. The lambdas capture this, so they act on the
    // current fixture's database.
    std::vector<Form> forms()
    {
        // Turns an INSERT statement into a seed function. :k is always bound, and :n only when the
        // statement contains it, so Afa's statement ignores the name argument.
        const auto ins = [this](const QString& sql) {
            return [this, sql](const QString& k, const QString& n) {
                std::vector<std::pair<QString, QVariant>> params{{":k", k}};
                if (sql.contains(":n"))
                    params.emplace_back(":n", n);
                exec(sql, params);
            };
        };
        // Used where the dialog needs nothing beyond key and name.
        const auto noOthers = [](QDialog*) {};
        // Both release functions clear an entire referring table; see unuse.
        const auto freeAnyag = [this] { empty("Anyag.DB"); };
        const auto freeRaktar = [this] { empty("Raktar.DB"); };
        std::vector<Form> f;
        // Fokszam: three-digit key in edtFokszam, and use() passes the key as addMaterial's first
        // argument.
        f.push_back({"Fokszam", [this] { return std::make_unique<TfrmTallozasFokszam>(ctx()); }, "Fokszam.DB", "FokonyviSzam",
                     "edtFokszam", "edtMegnev", "Megnevezes", noOthers,
                     ins("INSERT INTO \"Raktar_1\\Fokszam.DB\" VALUES (:k, :n)"),
                     [this](const QString& k) { addMaterial(k, "0001"); }, freeAnyag, "123", "Fokonyviszam.csv",
                     "\"FokonyviSzam\";\"Megnevezes\"", "Főkönyvi számok listája"});
        // Mozgnem rows are seeded with the fixed direction 'BE'. The key goes into addLedgerRow's
        // first argument and the CSV header also carries Irany.
        f.push_back({"Mozgnem", [this] { return std::make_unique<TfrmTallozasMozgnem>(ctx()); }, "Mozgnem.DB", "MozgnemKod",
                     "edtMozgnem", "edtMegnev", "Megnevezes", noOthers,
                     ins("INSERT INTO \"Raktar_1\\Mozgnem.DB\" VALUES (:k, :n, 'BE')"),
                     [this](const QString& k) { addLedgerRow(k, "00000"); }, freeRaktar, "42", "Mozgasnem.csv",
                     "\"MozgnemKod\";\"Megnevezes\";\"Irany\"", "Mozgásnemek listája"});
        // Afa has no name edit or field, so it is skipped wherever a name is checked. fillOthers
        // puts 3 in edtCsoport and 18 in edtMegnev, and the key becomes addMaterial's fourth
        // argument.
        f.push_back({"Afa", [this] { return std::make_unique<TfrmTallozasAfa>(ctx()); }, "Afa.DB", "AfaKod", "edtAfa", "",
                     "", [](QDialog* d) {
                         Child<QLineEdit>(d, "edtCsoport")->setText("3");
                         Child<QLineEdit>(d, "edtMegnev")->setText("18");
                     },
                     // Seeded rows carry their own code as their group.
                     ins("INSERT INTO \"Raktar_1\\Afa.DB\" VALUES (:k, :k, '2020-01-01', 27)"),
                     [this](const QString& k) { addMaterial("001", "0001", "KG", k); }, freeAnyag, "42", "Afa.csv",
                     "\"AfaKod\";\"AfaCsoport\";\"Datum\";\"AfaErtek\"", "ÁFA kódok listája"});
        // Mertegys keys are letters ("DB", "KG", "GR"), not numbers, and the key is addMaterial's
        // third argument.
        f.push_back({"Mertegys", [this] { return std::make_unique<TfrmTallozasMertegys>(ctx()); }, "Mertegys.DB", "MertKod",
                     "edtMertegys", "edtMegnev", "Megnevezes", noOthers,
                     ins("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES (:k, :n)"),
                     [this](const QString& k) { addMaterial("001", "0001", k); }, freeAnyag, "DB", "Mertekegyseg.csv",
                     "\"MertKod\";\"Megnevezes\"", "Mértékegység kódok listája"});
        // Partner has a proposed key (no key edit) and a five-digit seed key 00042. The dialog's
        // address fields are filled, and use() passes the key as addLedgerRow's second argument.
        f.push_back({"Partner", [this] { return std::make_unique<TfrmTallozasPartner>(ctx()); }, "Partner.DB", "PartAzon", "",
                     "edtNev", "Nev",
                     [](QDialog* d) {
                         Child<QLineEdit>(d, "edtIrszam")->setText("6720");
                         Child<QLineEdit>(d, "edtTelepules")->setText("Szeged");
                         Child<QLineEdit>(d, "edtUtca")->setText("Fő utca 2.");
                     },
                     ins("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev, Irszam, Telepules, Utca) "
                         "VALUES (:k, :n, '1011', 'Budapest', 'Fő tér 1.')"),
                     [this](const QString& k) { addLedgerRow("01", k); }, freeRaktar, "00042", "Partner.csv",
                     "\"PartAzon\";\"Nev\";\"Irszam\";\"Telepules\";\"Utca\";\"Telefon\";\"Mobil\";\"FAX\";\"E-mail\";"
                     "\"Adoszam\";\"Szamlaszam\"",
                     "Partnerek listája"});
        // Veszteseg's file name is lower-case .db. Its key is addMaterial's fifth argument, and it
        // is the only table whose new mode closes after a save.
        f.push_back({"Veszteseg", [this] { return std::make_unique<TfrmTallozasVeszteseg>(ctx()); }, "Veszteseg.db", "Vkod",
                     "edtVesztKod", "edtFajta", "ElelmiAnyag", noOthers,
                     ins("INSERT INTO \"Raktar_1\\Veszteseg.db\" (Vkod, ElelmiAnyag) VALUES (:k, :n)"),
                     [this](const QString& k) { addMaterial("001", "0001", "KG", "01", k); }, freeAnyag, "42",
                     "Veszteseg.csv",
                     "\"Vkod\";\"ElelmiAnyag\";\"V01\";\"V02\";\"V03\";\"V04\";\"V05\";\"V06\";\"V07\";\"V08\";\"V09\";"
                     "\"V10\";\"V11\";\"V12\";\"Vatl\"",
                     "Veszteségi kódok listája", false});
        return f;
    }

    // Reassigns the static vector on each call, so a returned reference stays valid only until the
    // next call to form(). An unknown name throws std::runtime_error carrying the name.
    const Form& form(const char* name)
    {
        static std::vector<Form> all;
        all = forms();
        for (const Form& f : all)
            if (QLatin1String(f.name) == QLatin1String(name))
                return f;
        throw std::runtime_error(name);
    }

    // Makes `key` the grid's current row by selecting it in the grid.
    static bool select(CodeTableBrowse& b, const QString& key)
    {
        // Scans column 0, the key column, by displayed text and stops at the first match.
        for (int r = 0; r < b.dsoTorzs->rowCount(); ++r) {
            if (b.dsoTorzs->displayText(r, 0) == key) {
                // Moves the grid, then reports whether the dataset's record followed. A selection
                // that does not reach the dataset therefore fails the calling ASSERT.
                b.DBGrid1->setCurrentIndex(b.dsoTorzs->index(r, 0));
                return b.Torzs().FieldByName(b.def().keyField).AsString() == key;
            }
        }
        // No row displays the key.
        return false;
    }

    // The key of the grid's current row, checked against the dataset's.
    static QString current(CodeTableBrowse& b)
    {
        // The two checks are non-fatal: a grid and dataset that disagree are reported, but the
        // dataset's key is still returned.
        const QString key = b.Torzs().FieldByName(b.def().keyField).AsString();
        EXPECT_EQ(b.DBGrid1->currentIndex().row(), b.Torzs().RecNo());
        EXPECT_EQ(b.dsoTorzs->displayText(b.DBGrid1->currentIndex().row(), 0), key);
        return key;
    }

    // Table and field names are formatted into the SQL text, and only the key value is bound as a
    // parameter.
    int count(const Form& f, const QString& key)
    {
        return scalar(QString("SELECT COUNT(*) FROM \"Raktar_1\\%1\" WHERE \"%2\" = :k").arg(f.table, f.keyField),
                      {{":k", key}})
            .toInt();
    }

    QString stored(const Form& f, const QString& key)
    {
        return scalar(QString("SELECT \"%1\" FROM \"Raktar_1\\%2\" WHERE \"%3\" = :k").arg(f.nameField, f.table, f.keyField),
                      {{":k", key}})
            .toString();
    }
};

}  // namespace

// On an empty table, delete and modify both warn, the printed list shows only its frame with a
// count of 0, and the export holds only the header line.
TEST_F(CodeTableTest, EmptyTableRefusesModifyAndDeleteAndListsNothing)
{
    for (const Form& f : forms()) {
        SCOPED_TRACE(f.name);
        empty(f.table);
        auto b = f.make();
        // Cleared so that message 0 comes from delete and message 1 from modify.
        messages.clear();
        b->btnTorol->click();
        b->btnModosit->click();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, "Nincs kiválasztott adatsor!");
        EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
        EXPECT_EQ(messages[0].kind, 1);
        // Afa's modify button refuses modification as such, even with no row selected, so its
        // second message differs.
        const bool afa = QLatin1String(f.name) == QLatin1String("Afa");
        EXPECT_EQ(messages[1].text, afa ? "A módosítás nem alkalmazható itt.\rJavítani törléssel, és újbóli felvitellel lehet."
                                        : "Nincs kiválasztott adatsor!");

        // The list prints its frame and a count of 0.
        std::unique_ptr<report::PageModel> pages;
        // Handler for the next dialog. When the print opens a PreviewWindow it copies the
        // preview's page model, and it returns 0 for any dialog.
        dialogs.push_back([&](QDialog* d) {
            if (auto* preview = dynamic_cast<widgets::PreviewWindow*>(d)) {
                pages = std::make_unique<report::PageModel>(preview->model());
            }
            return 0;
        });
        b->btnPrint->click();
        ASSERT_TRUE(pages);
        ASSERT_EQ(pages->pageCount(), 1);
        EXPECT_NE(pages->findText(0, f.reportTitle), nullptr);
        EXPECT_NE(pages->findText(0, "Tulajdonos: [ Napsugár Óvoda és Bölcsőde Központi Konyhája ] - 6720 Szeged, Kossuth Lajos sugárút 112."), nullptr);
        EXPECT_NE(pages->findText(0, "Felhasználó: admin, Rendszergazda"), nullptr);
        EXPECT_NE(pages->findText(0, "Raktár 1"), nullptr);
        // QRExpr1 is the printed source holding the row count, checked just below.
        ASSERT_NE(pages->findText(0, "Sorok száma:"), nullptr);
        ASSERT_NE(pages->findSource(0, "QRExpr1"), nullptr);
        EXPECT_EQ(pages->findSource(0, "QRExpr1")->text, "0");
        for (const QString& t : pages->texts(0))  // no rows: every text is a heading, printed whole
            EXPECT_FALSE(t.endsWith(u'…')) << t.toStdString();

        // The export writes the field names alone, under the list's own file name.
        const QString file = tmp.filePath(f.csvFile);
        // Checks that the export proposes the list's own file name, and redirects the write into
        // the test's temporary folder.
        widgets::SetFileHook([&](const widgets::FileRequest& r) {
            EXPECT_EQ(r.fileName, f.csvFile);
            return file;
        });
        b->btnExport->click();
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        // Decoded from CP1250. The whole file must be the header followed by a single CRLF.
        EXPECT_EQ(FromCp1250(csv.readAll()), f.csvHeader + "\r\n");
    }
}

// New keys are padded to the table's width: three digits for Fokszam, two for Mozgnem, Afa and
// Veszteseg. Negative, non-digit, blank, over-range and existing keys are refused.
TEST_F(CodeTableTest, NewKeysAreZeroPaddedWholeNumbersInRange)
{
    struct Case {
        const char* form;
        const char* typed;
        const char* key;    // stored; empty: refused with `error`
        const char* error;
    };
    // Fokszam's range message differs from the two-digit tables' and from Veszteseg's own wording.
    const char* range3 = "Hibás számot adott meg!\rA szám 0 és 999 közötti lehet";
    const char* range2 = "Hibás kódot adott meg!\rA szám 0 és 99 közötti lehet";
    const char* rangeV = "Hibás veszteségi kódot adott meg!\rA szám 0 és 99 közötti lehet";
    // Worked examples: Fokszam "7" is stored as "007" and Mozgnem "9" as "09". A duplicate is
    // refused whether it comes from seedKey or from a row already present, like Afa 01.
    const Case cases[] = {
        {"Fokszam", "7", "007", ""},     {"Fokszam", "0", "000", ""},    {"Fokszam", "999", "999", ""},
        {"Fokszam", "-1", "", range3},   {"Fokszam", "7a", "", range3},  {"Fokszam", " ", "", range3},
        {"Fokszam", "123", "", "A főkönyvi szám már létezik!\rMég nem létező számot adhat meg csak"},
        {"Mozgnem", "9", "09", ""},      {"Mozgnem", "-1", "", range2},  {"Mozgnem", "", "", range2},
        {"Mozgnem", "5", "", "A mozgásnem kód már létezik!\rMég nem létező számot adhat meg csak"},
        {"Afa", "5", "05", ""},          {"Afa", "x", "", "Hibás kódot adott meg!\rA szám 0 és 99 közötti lehet"},
        // Code 01 comes with the store room, of group 01; the new row is of group 03.
        {"Afa", "1", "", "Az áfakód már létezik!\rMég nem létező számot adhat meg csak"},
        {"Veszteseg", "5", "05", ""},    {"Veszteseg", "9x", "", rangeV},
        {"Veszteseg", "42", "", "A veszteségi kód már létezik!\rMég nem létező számot adhat meg csak"},
        // A digit beyond the width stays as typed and is refused with the range, as any number
        // out of it: 1000 is never stored as 100.
        {"Fokszam", "1000", "", "Hibás számot adott meg!\rA szám 0 és 999 közötti lehet"},
        {"Mozgnem", "100", "", "Hibás kódot adott meg!\rA szám 0 és 99 közötti lehet"},
        {"Afa", "100", "", "Hibás kódot adott meg!\rA szám 0 és 99 közötti lehet"},
        {"Veszteseg", "100", "", rangeV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.typed);
        const Form& f = form(c.form);
        // Seeded before each case so the duplicate cases find their key; the cleanup at the end
        // removes it again.
        f.seed(f.seedKey, "Meglévő");
        // Row count before the save; an accepted key must add exactly one row.
        const int before = rows(f.table);
        auto b = f.make();
        messages.clear();
        QWidget* focus = nullptr;
        QLineEdit* keyEdit = nullptr;
        // Types the key character by character, as a user would, so the edit's own key handling
        // applies. The handler then fills the remaining fields, saves, and records where focus
        // ended up.
        dialogs.push_back([&](QDialog* d) {
            keyEdit = Child<QLineEdit>(d, f.keyEdit);
            QTest::keyClicks(keyEdit, QString::fromUtf8(c.typed));
            if (!f.nameEdit.isEmpty())
                Child<QLineEdit>(d, f.nameEdit)->setText("Új sor");
            f.fillOthers(d);
            Child<QPushButton>(d, "btnRogzit")->click();
            focus = d->focusWidget();
            return 0;
        });
        b->btnFelvitel->click();
        // A non-empty expected key means the save must succeed.
        if (*c.key) {
            EXPECT_EQ(rows(f.table), before + 1);
            EXPECT_EQ(count(f, c.key), 1);
        } else {
            EXPECT_EQ(rows(f.table), before);
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages[0].text, c.error);
            EXPECT_EQ(messages[0].caption, "HIBA!");
            // After a refusal the focus goes back to the key edit.
            EXPECT_EQ(focus, keyEdit);
        }
        // Deletes the seeded row and the case's key, so every case starts from the same rows.
        exec(QString("DELETE FROM \"Raktar_1\\%1\" WHERE \"%2\" IN (:a, :b)").arg(f.table, f.keyField),
             {{":a", f.seedKey}, {":b", c.key}});
    }
}

// A one-character name is refused with the table's message in both new and modify modes, while two
// characters are accepted.
TEST_F(CodeTableTest, NameOfTwoCharactersIsRequiredInBothModes)
{
    struct Case { const char* form; const char* message; };
    const Case cases[] = {{"Fokszam", "A megnevezés megadása kötelező!"},
                          {"Mozgnem", "A megnevezés megadása kötelező!"},
                          {"Mertegys", "A megnevezés megadása kötelező!"},
                          {"Partner", "A partnernév megadása kötelező!"}};
    for (const Case& c : cases) {
        const Form& f = form(c.form);
        // Seeded once per table so that modify mode has a row to select.
        f.seed(f.seedKey, "Régi név");
        for (bool modify : {false, true}) {
            for (const char* name : {"X", "Xy"}) {
                SCOPED_TRACE(std::string(c.form) + (modify ? " modify " : " new ") + name);
                auto b = f.make();
                ASSERT_TRUE(select(*b, f.seedKey));
                messages.clear();
                QWidget* focus = nullptr;
                QLineEdit* nameEdit = nullptr;
                dialogs.push_back([&](QDialog* d) {
                    // New mode needs a fresh, valid key: "GR" for the letter-keyed Mertegys, "77"
                    // elsewhere. Partner proposes its own key.
                    if (!modify && !f.keyEdit.isEmpty())
                        Child<QLineEdit>(d, f.keyEdit)->setText(QLatin1String(c.form) == QLatin1String("Mertegys") ? "GR" : "77");
                    nameEdit = Child<QLineEdit>(d, f.nameEdit);
                    nameEdit->setText(name);
                    if (!modify)
                        f.fillOthers(d);
                    Child<QPushButton>(d, "btnRogzit")->click();
                    focus = d->focusWidget();
                    return 0;
                });
                (modify ? b->btnModosit : b->btnFelvitel)->click();
                // Only the one-character name is expected to be refused.
                const bool refused = QLatin1String(name) == QLatin1String("X");
                // A message appears in every case; it equals the required-name text exactly when
                // the name is refused.
                ASSERT_FALSE(messages.empty());
                EXPECT_EQ(messages[0].text == c.message, refused);
                if (refused) {
                    EXPECT_EQ(focus, nameEdit);
                }
                // A refused modify leaves the old name; an accepted one stores "Xy".
                if (modify) {
                    EXPECT_EQ(stored(f, f.seedKey), refused ? "Régi név" : "Xy");
                }
            }
        }
        // Also removes the rows the accepted new-mode saves added.
        empty(f.table);
    }
}

// New mode saves repeatedly in one dialog and clears its fields between saves, while modify closes
// after one save. Both are checked with the success messages shown and hidden.
TEST_F(CodeTableTest, NewModeStaysOpenAndEmptiesItselfModifyClosesAfterOneSave)
{
    for (const Form& f : forms()) {
        if (f.nameEdit.isEmpty())
            continue;  // VAT rows are never modified; their new mode is tested with the VAT rules
        for (const bool display : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (display ? " display on" : " display off"));
            empty(f.table);
            // Success messages are expected only when display is on; see the texts() checks below.
            setDisplay(display, display);
            auto b = f.make();
            messages.clear();
            int result = -1;
            bool emptied = true;
            const QLatin1String name(f.name);
            // Two keys per table, in that table's key format.
            QStringList keys = name == QLatin1String("Mertegys")  ? QStringList{"KG", "DB"}
                               : name == QLatin1String("Partner") ? QStringList{"00001", "00002"}
                               : name == QLatin1String("Fokszam") ? QStringList{"111", "112"}
                                                                  : QStringList{"11", "12"};
            // Saves the keys in turn inside one dialog. It stops once the dialog accepts, which
            // Veszteseg does after the first save.
            dialogs.push_back([&](QDialog* d) {
                for (const QString& key : keys) {
                    if (!f.keyEdit.isEmpty())
                        Child<QLineEdit>(d, f.keyEdit)->setText(key);
                    Child<QLineEdit>(d, f.nameEdit)->setText("Név " + key);
                    f.fillOthers(d);
                    Child<QPushButton>(d, "btnRogzit")->click();
                    if (d->result() == QDialog::Accepted)
                        break;
                    // After a save that keeps the dialog open, the name must be cleared and the
                    // focus back on the first field. That is the key edit, or the name edit for
                    // Partner, and the key edit must be cleared too.
                    QLineEdit* first = Child<QLineEdit>(d, f.keyEdit.isEmpty() ? f.nameEdit : f.keyEdit);
                    emptied = emptied && Child<QLineEdit>(d, f.nameEdit)->text().isEmpty() && d->focusWidget() == first;
                    if (!f.keyEdit.isEmpty())
                        emptied = emptied && first->text().isEmpty();
                }
                result = d->result();
                return result;
            });
            b->btnFelvitel->click();
            // Stays-open tables end with both keys saved and the dialog still not accepted;
            // Veszteseg ends with one row and Accepted.
            const int expectedRows = f.staysOpen ? 2 : 1;
            EXPECT_EQ(rows(f.table), expectedRows);
            EXPECT_EQ(result, f.staysOpen ? int(QDialog::Rejected) : int(QDialog::Accepted));
            EXPECT_TRUE(emptied);
            // With display on, one success message per saved row.
            EXPECT_EQ(texts().count("Az új adat bekerült az adatbázisba"), display ? expectedRows : 0);
            EXPECT_EQ(b->dsoTorzs->rowCount(), expectedRows);  // the grid shows the new rows at once

            // Modify: one save closes the dialog.
            const QString key = f.staysOpen ? keys.back() : keys.front();
            ASSERT_TRUE(select(*b, key));
            messages.clear();
            bool keyLocked = false;
            dialogs.push_back([&](QDialog* d) {
                EXPECT_EQ(d->windowTitle(), "Adat módosítása");
                // Partner shows its proposed key in edtPartAzon.
                QLineEdit* keyEdit = Child<QLineEdit>(d, f.keyEdit.isEmpty() ? "edtPartAzon" : f.keyEdit);
                // The key must be shown but not editable in modify mode.
                keyLocked = !keyEdit->isEnabled() && keyEdit->text() == key;
                EXPECT_EQ(Child<QLineEdit>(d, f.nameEdit)->text(), "Név " + key);
                Child<QLineEdit>(d, f.nameEdit)->setText("Átírt");
                Child<QPushButton>(d, "btnRogzit")->click();
                return d->result();
            });
            b->btnModosit->click();
            EXPECT_TRUE(keyLocked);
            EXPECT_EQ(stored(f, key), "Átírt");
            EXPECT_EQ(texts(), display ? QStringList{"A módosítás sikeresen végrehajtódott"} : QStringList{});
            // After the modify, the cursor is still on the modified row.
            EXPECT_EQ(current(*b), key);
        }
    }
}

// Deletion is refused without any question while the key is referenced. Otherwise it asks, deletes
// only on OK, and rechecks the references after the answer.
TEST_F(CodeTableTest, DeleteIsRefusedWhileAnotherTableUsesTheKey)
{
    for (const Form& f : forms()) {
        SCOPED_TRACE(f.name);
        f.seed(f.seedKey, "Törlendő");
        f.use(f.seedKey);
        auto b = f.make();
        ASSERT_TRUE(select(*b, f.seedKey));
        messages.clear();
        b->btnTorol->click();
        // The refusal is the only message, so no confirmation is asked first.
        EXPECT_EQ(texts(), QStringList{"A tétel nem törölhető!\rMás tábla már használja az adatot."});
        EXPECT_EQ(count(f, f.seedKey), 1);

        f.unuse();
        // Answers number the buttons from 1: 2 is "Mégse" and keeps the row, then 1 is "OK" and
        // deletes it.
        for (const int answer : {2, 1}) {
            messages.clear();
            answers = {answer};
            b->btnTorol->click();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Valóban törli az adatot?\rAz adat visszavonhatatlanul törlődik!");
            EXPECT_EQ(messages[0].buttons, QStringList({"OK", "Mégse", "", ""}));
            EXPECT_EQ(count(f, f.seedKey), answer == 2 ? 1 : 0);
        }
        // The grid drops the deleted row at once.
        EXPECT_EQ(b->dsoTorzs->rowCount(), rows(f.table));

        // Another workstation uses the code while the question is open: the deletion
        // checks again and refuses.
        f.seed(f.seedKey, "Törlendő");
        // Reloads the grid so the reseeded row can be selected.
        b->RefreshTorzs();
        ASSERT_TRUE(select(*b, f.seedKey));
        messages.clear();
        answers = {1};
        // Runs while the confirmation is on screen. It adds the reference after the user has seen
        // the question, so only a second check after OK can catch it.
        whileShown = [&](const gabrolix::shell::TfrmDialog::Record& r) {
            if (r.text.startsWith("Valóban"))
                f.use(f.seedKey);
        };
        b->btnTorol->click();
        whileShown = nullptr;
        EXPECT_EQ(texts(), QStringList({"Valóban törli az adatot?\rAz adat visszavonhatatlanul törlődik!",
                                        "A tétel nem törölhető!\rMás tábla már használja az adatot."}));
        // The row survives because the deletion rechecked.
        EXPECT_EQ(count(f, f.seedKey), 1);
        f.unuse();
    }
}

TEST_F(CodeTableTest, SearchByKeyOrName)
{
    // Keys and names chosen so that a prefix, an exact value and the case of accented
    // capitals tell the matches apart.
    const Form& fok = form("Fokszam");
    // Seeded in key order, so a match by name returns the row with the lowest key.
    for (auto [k, n] : {std::pair{"007", "Zöldség"}, {"100", "Hús"}, {"200", "Árpagyöngy"}, {"210", "árpa"},
                        {"300", "Édesség"}})
        fok.seed(k, n);
    exec("INSERT INTO \"Raktar_1\\Mozgnem.DB\" VALUES ('70', 'Saját', 'KI'), ('71', 'Egyéb', 'BE')");
    exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES ('KG', 'kilogramm'), ('L', 'liter')");
    exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev, Irszam, Telepules, Utca, Telefon) VALUES "
         "('00007', 'Árpád Kft.', '1011', 'Budapest', 'Fő utca 1.', '(1 )234-5678'), "
         "('00008', 'Pék Bt.', '6720', 'Szeged', 'Kárász utca 2.', '(62)111-2222')");
    exec("INSERT INTO \"Raktar_1\\Afa.DB\" VALUES ('05', '02', '2009-07-01', 18), ('07', '03', '2006-01-01', 5.5)");

    // Shared refusal for text that the key column's number check rejects.
    const char* numberError = "Hibás keresési értékadás!\rEz a mezőfajta csak számot tartalmazhat!";
    struct Case {
        const char* form;
        int entry;
        const char* text;
        const char* key;      // found; empty: not found or refused
        const char* message;  // the message of a failed search
    };
    // entry indexes comSearch. Fokszam keys match as a prefix of the stored text: "2" finds 200,
    // "21" finds 210, and "7" finds nothing. Partner's "7", by contrast, reaches 00007, and
    // "1000", "100" and "100000" exceed the widths and are refused.
    const Case cases[] = {
        {"Fokszam", 0, "2", "200", ""},
        {"Fokszam", 0, "21", "210", ""},
        {"Fokszam", 0, "007", "007", ""},
        {"Fokszam", 0, "7", "", "A keresett elem nem található!"},
        {"Fokszam", 0, "1000", "", numberError},
        {"Fokszam", 0, "ab", "", numberError},
        {"Fokszam", 1, "ÁRPA", "200", ""},  // Árpagyöngy comes first in key order
        {"Fokszam", 1, "éDES", "300", ""},
        {"Fokszam", 1, "Körte", "", "A keresett elem nem található!"},
        {"Mozgnem", 0, "0", "00", ""},
        {"Mozgnem", 0, "7", "70", ""},
        {"Mozgnem", 0, "100", "", numberError},
        {"Mozgnem", 1, "egy", "71", ""},
        {"Mertegys", 0, "kg", "KG", ""},
        {"Mertegys", 0, "1", "", "A keresett elem nem található!"},  // no number check, just no match
        {"Mertegys", 1, "LIT", "L", ""},
        {"Partner", 0, "7", "00007", ""},
        {"Partner", 0, "100000", "", numberError},
        {"Partner", 1, "árp", "00007", ""},
        {"Partner", 2, "1", "", "A keresett elem nem található!"},  // the postcode matches whole
        {"Partner", 2, "6720", "00008", ""},
        {"Partner", 3, "SZE", "00008", ""},
        {"Partner", 5, "(62", "00008", ""},
        {"Afa", 0, "5", "05", ""},
        {"Afa", 0, "x", "", numberError},
        {"Afa", 1, "2006. 01. 01.", "07", ""},
        {"Afa", 1, "2006.13.01", "", "Hibás keresési értékadás!\rA megadott érték nem dátum!"},
        {"Afa", 2, "5,5", "07", ""},
        {"Afa", 2, "18", "05", ""},
        {"Afa", 2, "101", "", "Hibás keresési értékadás!\rEz a mezőfajta csak 0..100 közötti szám lehet!"},
    };
    // The cursor starts on the last row, so a hit visibly moves it and a miss must leave it there.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.entry) + " " + c.text);
        auto b = form(c.form).make();
        // The case's search field must exist on this form.
        ASSERT_LT(c.entry, b->comSearch->count());
        b->DBGrid1->setCurrentIndex(b->dsoTorzs->index(b->dsoTorzs->rowCount() - 1, 0));
        const QString before = current(*b);
        b->comSearch->setCurrentIndex(c.entry);
        b->edtSearch->setText(c.text);
        messages.clear();
        // Return in the search edit starts the search.
        QTest::keyClick(b->edtSearch, Qt::Key_Return);
        if (*c.key) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(current(*b), c.key);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.message);
            EXPECT_EQ(current(*b), before);  // the cursor stays
        }
    }
}

// Picking an entry in comOrder reorders the grid at once; each case opens a fresh form on the
// default order 0.
TEST_F(CodeTableTest, SortChoiceOrdersTheGrid)
{
    exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" VALUES ('001', 'Zsír'), ('002', 'Alma'), ('003', 'Édesség')");
    // Keeps only the keys up to '02', which the fixture already provides, before adding 50.
    exec("DELETE FROM \"Raktar_1\\Mozgnem.DB\" WHERE MozgnemKod > '02'");
    exec("INSERT INTO \"Raktar_1\\Mozgnem.DB\" VALUES ('50', 'Ajándék', 'KI')");
    exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES ('DB', 'darab'), ('CS', 'csomag')");
    // Afa is emptied so that only three rows remain. Their groups, dates and rates each give a
    // different order.
    empty("Afa.DB");
    exec("INSERT INTO \"Raktar_1\\Afa.DB\" VALUES ('01', '02', '2012-01-01', 27), ('02', '01', '2009-07-01', 18), "
         "('03', '03', '2010-01-01', 5)");
    // Partner's 00000 and 00001 already exist; these two rows add Ábel and Zoltán around them.
    exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev, Irszam, Telepules) VALUES "
         "('00005', 'Ábel', '9000', 'Győr'), ('00006', 'Zoltán', '1011', 'Budapest')");
    struct Case {
        const char* form;
        int entry;
        QStringList keys;  // the grid's first column, top down
    };
    const Case cases[] = {
        {"Fokszam", 0, {"001", "002", "003"}},
        {"Fokszam", 1, {"002", "003", "001"}},  // Alma, Édesség, Zsír: Hungarian order
        {"Mozgnem", 0, {"00", "01", "02", "50"}},
        {"Mozgnem", 1, {"50", "01", "00", "02"}},  // Ajándék, Beszerzés, Nyitó készlet, Visszavétel
        {"Mozgnem", 2, {"00", "01", "02", "50"}},  // BE before KI
        {"Mertegys", 1, {"CS", "DB"}},
        {"Afa", 0, {"01", "02", "03"}},
        {"Afa", 1, {"02", "03", "01"}},
        {"Afa", 2, {"03", "02", "01"}},
        {"Afa", 3, {"02", "01", "03"}},
        {"Partner", 1, {"00005", "00000", "00001", "00006"}},  // Ábel, Egyéb, Saját, Zoltán
        {"Partner", 2, {"00000", "00001", "00006", "00005"}},  // no postcode first
        {"Partner", 3, {"00000", "00001", "00006", "00005"}},  // Budapest, Győr
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.entry));
        auto b = form(c.form).make();
        EXPECT_EQ(b->comOrder->currentIndex(), 0);
        b->comOrder->setCurrentIndex(c.entry);
        QStringList keys;
        // Reads the key column top down after the reorder.
        for (int r = 0; r < b->dsoTorzs->rowCount(); ++r)
            keys << b->dsoTorzs->displayText(r, 0);
        EXPECT_EQ(keys, c.keys);
    }
}

// Enter moves focus along each dialog's entry order and ends on the save button.
TEST_F(CodeTableTest, EnterMovesAlongTheEntryOrder)
{
    struct Case {
        const char* form;
        QStringList order;
    };
    // Veszteseg's order: key, kind, then flo01 to flo12, padded to two digits.
    QStringList loss{"edtVesztKod", "edtFajta"};
    for (int m = 1; m <= 12; ++m)
        loss << QString("flo%1").arg(m, 2, 10, QChar(u'0'));
    const Case cases[] = {
        {"Fokszam", {"edtFokszam", "edtMegnev", "btnRogzit"}},
        {"Mozgnem", {"edtMozgnem", "edtMegnev", "comIrany", "btnRogzit"}},
        {"Afa", {"edtAfa", "edtCsoport", "edtMegnev", "dtpErvDat", "btnRogzit"}},
        {"Mertegys", {"edtMertegys", "edtMegnev", "btnRogzit"}},
        {"Partner", {"edtNev", "edtIrszam", "edtTelepules", "edtUtca", "edtTelefon", "edtMobil", "edtEmail",
                     "edtAdoszam", "edtSzamlaszam", "btnRogzit"}},
        {"Veszteseg", loss + QStringList{"btnRogzit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        auto b = form(c.form).make();
        QStringList walked;
        dialogs.push_back([&](QDialog* d) {
            d->show();  // focus follows only in a shown window
            QWidget* w = d->findChild<QWidget*>(c.order.front());
            w->setFocus();
            walked << w->objectName();
            // Stops early if focus lands nowhere, recording an empty name so the comparison fails.
            for (int i = 1; i < c.order.size() && w; ++i) {
                QTest::keyClick(w, Qt::Key_Return);
                w = d->focusWidget();
                walked << (w ? w->objectName() : QString());
            }
            // Enter in the fax field goes on to the e-mail field as well.
            if (auto* fax = d->findChild<QLineEdit*>("edtFAX")) {
                fax->setFocus();
                QTest::keyClick(fax, Qt::Key_Return);
                EXPECT_EQ(d->focusWidget()->objectName(), "edtEmail");
            }
            d->hide();
            return 0;
        });
        b->btnFelvitel->click();
        EXPECT_EQ(walked, c.order);
    }
}

// Each browse form's help button and its dialog's help button request distinct topics, and every
// topic exists as a page.
TEST_F(CodeTableTest, HelpButtonsShowTheirOwnTopics)
{
    QStringList topics;
    widgets::SetHelpHandler([&](QWidget*, const QString& topic) { topics << topic; });
    // Raktar's browse joins the six code tables and comes first in the expected list.
    auto raktar = std::make_unique<TfrmTallozasRaktar>(ctx());
    std::vector<CodeTableBrowse*> browses{raktar.get()};
    std::vector<std::unique_ptr<CodeTableBrowse>> owned;
    for (const Form& f : forms()) {
        owned.push_back(f.make());
        browses.push_back(owned.back().get());
    }
    // Browse help first, then the dialog's. The dialog is opened through new entry, or through
    // modify when the new button is hidden, so topics alternate between browse and dialog.
    for (CodeTableBrowse* b : browses) {
        b->btnSugo->click();
        dialogs.push_back([](QDialog* d) {
            Child<QPushButton>(d, "btnSugo")->click();
            return 0;
        });
        (b->btnFelvitel->isHidden() ? b->btnModosit : b->btnFelvitel)->click();
    }
    // Removes the handler before the expectations, so later code does not append to topics.
    widgets::SetHelpHandler({});
    const QStringList expected{"tallozasraktar.htm",  "ujraktar.htm",     "tallozasfokszam.htm", "ujfokszam.htm",
                               "tallozasmozgnem.htm", "ujmozgnem.htm",    "tallozasafa.htm",     "ujafa.htm",
                               "tallozasmertegys.htm", "ujmertegys.htm",  "tallozaspartner.htm", "ujpartner.htm",
                               "TallozasVeszteseg.htm", "UjVeszteseg.htm"};
    EXPECT_EQ(topics, expected);
    for (const QString& topic : expected)  // every topic has its page, as the program's folder gets it
        EXPECT_TRUE(QFile::exists(QStringLiteral(GABROLIX_RESOURCES "/HtmlHelp/") + topic)) << topic.toStdString();
}
