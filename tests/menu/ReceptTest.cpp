// The dish screens driven offscreen through their controls: the browse, the header
// and ingredient dialogs, the copy prompt, the prints.
#include "MasterFixture.h"

#include "db/Database.h"
#include "menu/forms/Recept.h"
#include "menu/ReceptCalc.h"
#include "widgets/ReportPreview.h"
#include "report/Render.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace gabrolix;
using namespace gabrolix::menu;
using gabrolix::shell::frmDialog;
using gabrolix::shell::frmSetup;

namespace {

// Fixture for the dish screens. It seeds store room 1 with two ledger numbers, two units, two
// norms, two dish kinds and three materials, and routes every reported error into the errors list.
// TearDown fails the test if anything is left in that list, so a test that expects an error must
// clear the list after checking it.
class ReceptFormTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // The handler captures this, so it has to be unset in TearDown before the fixture is
        // destroyed.
        widgets::SetErrorHandler([this](QWidget*, const QString& m) { errors << m; });
        exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" VALUES ('001', 'Zöldség'), ('002', 'Hús')");
        exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES ('KG', 'kilogramm'), ('DB', 'darab')");
        exec("INSERT INTO \"Raktar_1\\Etknorma.DB\" VALUES ('1', 'Óvodás ebéd'), ('2', 'Felnőtt ebéd')");
        exec("INSERT INTO \"Raktar_1\\Etelfeleseg.DB\" VALUES ('101', 'Zöldségleves'), ('102', 'Húsleves')");
        // Material "0001" exists under both ledger numbers, so a line is found only by the pair of
        // ledger number and material number. The rounding argument is the number of decimals a
        // quantity may have: 2 for Bab and 3 for Hagyma, as the line dialog's digits() shows
        // later.
        material("001", "0001", "Bab", 800, 2, 1200);
        material("001", "0002", "Hagyma", 300, 3, 160);
        material("002", "0001", "Sertéshús", 1900, 2, 900);
        // TapValt starts cleared, so a test can see whether saving a line sets it and whether the
        // "Táp. szám." button follows it.
        ctx().IniFile->WriteBool("Mukodes", "TapValt", false);
    }
    void TearDown() override
    {
        // Unset before the base TearDown, because the handler refers to this fixture's errors
        // list.
        widgets::SetErrorHandler({});
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        MasterTest::TearDown();
    }

    // Every material is in KG and VAT group '01'. The totals checked later, 3375 VAT on 12500 net,
    // work out to 27 percent for that group.
    void material(const QString& fok, const QString& nyilv, const QString& name, double ar, int kerekites, double energia)
    {
        exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, NyilvAr, "
             "Kerekites, Energia) VALUES (:f, :n, :name, 'KG', '01', :ar, :k, :e)",
             {{":f", fok}, {":n", nyilv}, {":name", name}, {":ar", ar}, {":k", kerekites}, {":e", energia}});
    }
    // Goes through the same header insert the forms use. It passes the name along with "1" and
    // "101", which match the seeded norm and dish kind.
    void dish(const QString& kod, const QString& name)
    {
        InsertReceptFej(ReceptContext{database(), 1}, kod, {name, "1", "101", QString()});
    }
    // Writes the line straight into the table, so no recalculation runs: the dish's Netto stays
    // null until RecalcAllRecept or the full recalculation fills it.
    void line(const QString& kod, const QString& fok, const QString& nyilv, double m)
    {
        exec("INSERT INTO \"Raktar_1\\Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES (:k, :f, :n, :m)",
             {{":k", kod}, {":f", fok}, {":n", nyilv}, {":m", m}});
    }
    // The field name is spliced into the SQL text, so only the fixed column names written in these
    // tests are passed here.
    QVariant fej(const QString& kod, const QString& field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM \"Raktar_1\\ReceptFej.DB\" WHERE EtelKod = :k").arg(field),
                      {{":k", kod}});
    }
    // Selects the item by its data key rather than its text. It then emits activated as a user's
    // click would; setCurrentIndex alone does not emit it, and the dialogs refill dependent lists
    // on that signal. The ASSERT leaves only this helper, so the caller carries on after a missing
    // key.
    static void pick(QComboBox* combo, const QString& key)
    {
        const int i = combo->findData(key);
        ASSERT_GE(i, 0) << key.toStdString();
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    }
    // The next preview's pages.
    std::shared_ptr<report::PageModel> capturePreview()
    {
        // Shared so that the queued handler, which runs later inside the button click, can fill
        // the same model the caller reads afterwards.
        auto pages = std::make_shared<report::PageModel>();
        dialogs.push_back([pages](QDialog* d) {
            auto* preview = dynamic_cast<widgets::PreviewWindow*>(d);
            EXPECT_NE(preview, nullptr);
            if (preview)
                *pages = preview->model();
            return 0;
        });
        return pages;
    }

    QStringList errors;
};

// Today as ISO text, compared with the LetrDat and ModDat columns that the forms write.
const QString kToday = QDate::currentDate().toString(Qt::ISODate);

// A new dish with two ingredient lines typed for 4 persons, then a line changed and one deleted.
TEST_F(ReceptFormTest, NewDishWithTwoLinesThroughTheDialogs)
{
    // The new-line dialog takes quantities for 4 persons and stores them per 100 portions. For
    // example, 0,25 typed becomes 0.25 * 100 / 4 = 6.25.
    ctx().IniFile->WriteFloat("Szamitas", "ReceptFo", 4);
    // The line dialog opens on ledger number 002, whose only material is Sertéshús.
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "002");
    // With both display switches on, a successful save is announced. The header test turns them
    // off and sees only the refusal.
    setDisplay(true, true);
    TfrmTallozasRecept browse(ctx());
    EXPECT_EQ(browse.windowTitle(), "Receptek karbantartása - az értékek 100 adagra értendőek");
    // Disabled because SetUp cleared TapValt.
    EXPECT_FALSE(browse.btnFresh->isEnabled());

    // On an empty table the proposed code is 0001. The header test shows that the proposal is one
    // above the highest code, and nothing at all once 9999 is taken.
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjRecept*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return 0;
        EXPECT_EQ(dlg->windowTitle(), "Új recept felvitele");
        EXPECT_EQ(dlg->edtEtelkod->text(), "0001");
        EXPECT_TRUE(dlg->edtEtelkod->isEnabled());
        EXPECT_EQ(dlg->dblcNorma->currentData().toString(), "1");
        EXPECT_EQ(dlg->dblcEtelfeleseg->currentData().toString(), "101");
        dlg->edtEtelnev->setText("Babgulyás");
        pick(dlg->dblcNorma, "2");
        pick(dlg->dblcEtelfeleseg, "102");
        dlg->memRecept->setPlainText("Főzni kell.\nSokáig.");
        // The save keeps the dialog open for another dish, so the checks after it see the form
        // reset for the next entry.
        dlg->btnRogzit->click();
        // Ready for the next dish: the norm stays, the kind goes back to the first.
        EXPECT_EQ(dlg->edtEtelkod->text(), "0002");
        EXPECT_EQ(dlg->edtEtelnev->text(), "");
        EXPECT_EQ(dlg->dblcNorma->currentData().toString(), "2");
        EXPECT_EQ(dlg->dblcEtelfeleseg->currentData().toString(), "101");
        // Closing with Rejected does not undo the dish that was already saved.
        return int(QDialog::Rejected);
    });
    browse.btnFelvitel->click();
    EXPECT_EQ(fej("0001", "Megnevezes").toString(), "Babgulyás");
    EXPECT_EQ(fej("0001", "Enorma").toString(), "2");
    EXPECT_EQ(fej("0001", "ValtAzon").toString(), "102");
    EXPECT_EQ(fej("0001", "Leiras").toString(), "Főzni kell.\nSokáig.");
    EXPECT_EQ(fej("0001", "LetrDat").toString(), kToday);
    EXPECT_TRUE(fej("0001", "Netto").isNull()) << "no totals before the first recalculation";
    EXPECT_EQ(texts(), QStringList{"Az új adat bekerült az adatbázisba"});
    // The browse has moved its detail to the new dish, which is why its description appears in the
    // browse's memo.
    EXPECT_TRUE(browse.SyncDetail);
    EXPECT_EQ(browse.memRecept->toPlainText(), "Főzni kell.\nSokáig.");

    dialogs.push_back([this](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjReceptA*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return 0;
        EXPECT_EQ(dlg->windowTitle(), "Új anyag felvitele");
        // The 4 comes from ReceptFo; the modify dialog further on says 100, because changed lines
        // are not converted.
        EXPECT_EQ(dlg->Label1->text(), "Az anyag mennyisége 4 adagra értendő!");
        EXPECT_EQ(dlg->dbcFokszam->currentData().toString(), "002") << "the default ledger number";
        EXPECT_EQ(dlg->dbcAnyag->currentText(), "Sertéshús");
        pick(dlg->dbcFokszam, "001");
        // Changing the ledger number refills the material list in name order, so Bab comes before
        // Hagyma.
        EXPECT_EQ(dlg->dbcAnyag->currentText(), "Bab") << "the first material of the ledger number, by name";
        EXPECT_EQ(dlg->lblMertegys->text(), "KG");
        // Bab's rounding of 2 limits the quantity to two decimals.
        EXPECT_EQ(dlg->digits(), 2);
        // The edit takes as many decimals as the material is rounded to.
        for (const auto& [typed, ok] : {std::pair{"0,25", true}, {"0.25", true}, {"0,255", false}, {"1,2,3", false}, {"x", false}}) {
            dlg->edtMennyiseg->setText(QString::fromUtf8(typed));
            EXPECT_EQ(dlg->edtMennyiseg->Checked().has_value(), ok) << typed;
            EXPECT_EQ(dlg->edtMennyiseg->text(), QString::fromUtf8(typed));
        }
        // The save names what is wrong, the text left as it is.
        dlg->edtMennyiseg->setText("0,255");
        // The refused save reports the range and the allowed decimals, and keeps the text so it
        // can be corrected.
        dlg->btnRogzit->click();
        EXPECT_EQ(texts().value(texts().size() - 1),
                  "Hibás a bevitt adat!\rA szám 0 és 10\u00A0000\u00A0000 közötti lehet, legfeljebb 2 tizedesjeggyel.");
        EXPECT_EQ(dlg->edtMennyiseg->text(), "0,255");
        dlg->edtMennyiseg->setText("0,25");
        // The accepted save resets the quantity to "0" and keeps the dialog open for the next
        // line.
        dlg->btnRogzit->click();
        EXPECT_EQ(dlg->edtMennyiseg->text(), "0");
        // Hagyma rounds to 3 decimals, so the limit follows the material that is selected.
        pick(dlg->dbcAnyag, "0002");
        EXPECT_EQ(dlg->digits(), 3);
        dlg->edtMennyiseg->setText("1");
        dlg->btnRogzit->click();
        return int(QDialog::Rejected);
    });
    browse.btnFelvitelA->click();
    EXPECT_EQ(rows("Recept.DB"), 2);
    // 0,25 for 4 persons is 6.25 per 100 portions, and 1 for 4 persons is 25.
    EXPECT_DOUBLE_EQ(scalar("SELECT Mennyiseg FROM \"Raktar_1\\Recept.DB\" WHERE NyilvSzam = '0001'").toDouble(), 6.25);
    EXPECT_DOUBLE_EQ(scalar("SELECT Mennyiseg FROM \"Raktar_1\\Recept.DB\" WHERE NyilvSzam = '0002'").toDouble(), 25);
    // Recalculated when the dialog closed: 6.25 * 800 + 25 * 300, energy 6.25 * 1200 + 25 * 160.
    EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), 12500);
    // 3375 is 27 percent of the 12500 net.
    EXPECT_DOUBLE_EQ(fej("0001", "Afa").toDouble(), 3375);
    EXPECT_DOUBLE_EQ(fej("0001", "Energia").toDouble(), 11500);
    EXPECT_EQ(fej("0001", "ModDat").toString(), kToday);
    // Saving a line sets TapValt, and the browse enables the full recalculation button to match.
    EXPECT_TRUE(frmSetup->GetTapValt());
    EXPECT_TRUE(browse.btnFresh->isEnabled());
    ASSERT_EQ(browse.DBGrid2->model()->rowCount(), 2);
    // Column 0 of a line shows the material's name and column 2 its unit.
    EXPECT_EQ(browse.dsoRecept->displayText(0, 0), "Bab");
    EXPECT_EQ(browse.dsoRecept->displayText(0, 2), "KG");

    // A changed line stores what is typed, unconverted; the dialog closes after one save.
    browse.DBGrid2->setCurrentIndex(browse.dsoRecept->index(0, 0));
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjReceptA*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return 0;
        EXPECT_EQ(dlg->windowTitle(), "Anyag módosítása");
        // Here the quantity is not scaled, so it is read per 100 portions.
        EXPECT_EQ(dlg->Label1->text(), "Az anyag mennyisége 100 adagra értendő!");
        EXPECT_EQ(dlg->dbcAnyag->currentText(), "Bab");
        EXPECT_EQ(dlg->edtMennyiseg->text(), "6,25");
        dlg->edtMennyiseg->setText("7,5");
        dlg->btnRogzit->click();
        // Unlike the new-line dialog, the modify dialog accepts and closes itself after one save.
        EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
        return dlg->result();
    });
    browse.btnModositA->click();
    EXPECT_DOUBLE_EQ(scalar("SELECT Mennyiseg FROM \"Raktar_1\\Recept.DB\" WHERE NyilvSzam = '0001'").toDouble(), 7.5);
    // 7.5 * 800 + 25 * 300 = 6000 + 7500.
    EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), 13500);

    // "Mégse" without a save still recalculates.
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET NyilvAr = 1000 WHERE FokonyviSzam = '001' AND NyilvSzam = '0002'");
    // Closes at once with no save; the new price of Hagyma still shows up in the total.
    dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
    browse.btnModositA->click();
    EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), 7.5 * 800 + 25 * 1000);

    // Deleting a line asks first; "OK" deletes it and recalculates.
    messages.clear();
    browse.DBGrid2->setCurrentIndex(browse.dsoRecept->index(1, 0));  // Hagyma
    // The answers are used in order, one per message box: 2 is "Mégse", so this click keeps the
    // line.
    answers = {2};
    browse.btnTorolA->click();
    EXPECT_EQ(rows("Recept.DB"), 2);
    // 1 is "OK", so this click deletes the line.
    answers = {1};
    browse.btnTorolA->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Valóban törli az anyagot?\rAz adat visszavonhatatlanul törlődik!");
    EXPECT_EQ(messages[0].buttons.mid(0, 2), (QStringList{"Mégse", "OK"}));
    EXPECT_EQ(rows("Recept.DB"), 1);
    EXPECT_EQ(scalar("SELECT NyilvSzam FROM \"Raktar_1\\Recept.DB\"").toString(), "0001");
    // Only Bab's 7.5 * 800 is left.
    EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), 6000);
    EXPECT_EQ(browse.DBGrid2->model()->rowCount(), 1);
    EXPECT_TRUE(browse.SyncDetail);
}

// Every refusal of the header dialog, with its message and where it puts the focus, followed by
// accepted codes and a rename.
TEST_F(ReceptFormTest, HeaderDialogRefusalsAndCodes)
{
    dish("0012", "Tökfőzelék");
    // With 9999 taken, no code above the highest is left to propose.
    dish("9999", "Utolsó");
    setDisplay(false, false);
    TfrmTallozasRecept browse(ctx());
    struct Case {
        QString code, name, message;
        const char* focus;
    };
    const QString badCode = "Az azonosító értéke hibás!\rCsak 0 és 9999 közötti értéket adhat meg!";
    const QString duplicate = "Az azonosító már létezik!\rVálasszon más azonosítót!";
    const QString noName = "A receptnevet kötelező megadni!";
    // The code is checked before the name. "12" and "012" both clash with 0012, so codes are
    // compared after padding, and "012" with no name still reports the clash. A two-letter name is
    // refused with the same message as a blank one, and the focus goes to the edit that is wrong.
    const std::vector<Case> cases{
        {"-1", "Leves", badCode, "edtEtelkod"}, {"abc", "Leves", badCode, "edtEtelkod"},
        {"", "Leves", badCode, "edtEtelkod"},      {"12", "Leves", duplicate, "edtEtelkod"},
        {"012", "", duplicate, "edtEtelkod"},      {"13", "ab", noName, "edtEtelnev"},
        {"13", "   ", noName, "edtEtelnev"},
    };
    dialogs.push_back([&](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjRecept*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return 0;
        EXPECT_EQ(dlg->edtEtelkod->text(), "") << "nothing above 9999 is proposed";
        dlg->show();  // focus is only tracked on a shown window
        for (const Case& c : cases) {
            messages.clear();
            dlg->edtEtelkod->setText(c.code);
            dlg->edtEtelnev->setText(c.name);
            dlg->btnRogzit->click();
            EXPECT_EQ(messages.size(), 1u) << c.code.toStdString();
            if (messages.size() != 1)
                continue;
            EXPECT_EQ(messages[0].text, c.message) << c.code.toStdString();
            EXPECT_EQ(messages[0].caption, "HIBA!");
            EXPECT_EQ(messages[0].kind, 2);
            EXPECT_EQ(dlg->focusWidget() ? dlg->focusWidget()->objectName() : QString(), c.focus)
                << c.code.toStdString();
        }
        messages.clear();
        // "0" is saved as 0000. "12 " is refused as a duplicate, so the space is ignored. "7" is
        // saved as 0007.
        dlg->edtEtelkod->setText("0");
        dlg->edtEtelnev->setText("Nulladik");
        dlg->btnRogzit->click();
        dlg->edtEtelkod->setText("12 ");
        dlg->edtEtelnev->setText("Tizenkettedik");
        dlg->btnRogzit->click();
        dlg->edtEtelkod->setText("7");
        dlg->edtEtelnev->setText("Hetedik");
        dlg->btnRogzit->click();
        dlg->hide();
        return int(QDialog::Rejected);
    });
    browse.btnFelvitel->click();
    EXPECT_EQ(fej("0000", "Megnevezes").toString(), "Nulladik");
    EXPECT_EQ(fej("0007", "Megnevezes").toString(), "Hetedik");
    EXPECT_EQ(rows("ReceptFej.DB"), 4);
    // With the display switches off, the two successful saves are silent and only the clash of "12
    // " shows.
    EXPECT_EQ(texts(), QStringList{"Az azonosító már létezik!\rVálasszon más azonosítót!"});

    // Modify: the code is fixed, the name is checked, ModDat is written.
    ASSERT_TRUE(browse.Search(0, "12"));
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjRecept*>(d);
        if (!dlg)
            return 0;
        EXPECT_EQ(dlg->windowTitle(), "Recept módosítása");
        EXPECT_FALSE(dlg->edtEtelkod->isEnabled());
        EXPECT_EQ(dlg->edtEtelkod->text(), "0012");
        EXPECT_EQ(dlg->edtEtelnev->text(), "Tökfőzelék");
        // A one-letter name is refused on modify too; the second save goes through.
        dlg->edtEtelnev->setText("x");
        dlg->btnRogzit->click();
        dlg->edtEtelnev->setText("Tökfőzelék fasírttal");
        dlg->btnRogzit->click();
        return dlg->result();
    });
    messages.clear();
    browse.btnModosit->click();
    EXPECT_EQ(texts(), QStringList{"A receptnevet kötelező megadni!"});
    EXPECT_EQ(fej("0012", "Megnevezes").toString(), "Tökfőzelék fasírttal");
    EXPECT_EQ(fej("0012", "ModDat").toString(), kToday);
}

// Every action on a dish or a line with nothing selected only warns, and opens no dialog.
TEST_F(ReceptFormTest, ActionsOnAnEmptyListWarn)
{
    TfrmTallozasRecept browse(ctx());
    // btnFelvitel is left out because adding a dish needs no selected row.
    const std::vector<QPushButton*> buttons{browse.btnModosit, browse.btnTorol,     browse.btnMasol,
                                            browse.btnFelvitelA, browse.btnModositA, browse.btnTorolA};
    for (QPushButton* b : buttons) {
        messages.clear();
        b->click();
        ASSERT_EQ(messages.size(), 1u) << b->objectName().toStdString();
        EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
        EXPECT_EQ(messages[0].text, "Nincs kiválasztott adatsor!");
    }
    // None of the six actions got as far as opening a dialog.
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(rows("Recept.DB"), 0);
    EXPECT_FALSE(frmSetup->GetTapValt()) << "no line was offered";

    // A dish without lines: the line actions still have nothing to work on.
    dish("0001", "Leves");
    // Reloads the browse so the new dish is selected; its line list is still empty.
    browse.RefreshReceptfej();
    for (QPushButton* b : {browse.btnModositA, browse.btnTorolA}) {
        messages.clear();
        b->click();
        EXPECT_EQ(texts(), QStringList{"Nincs kiválasztott adatsor!"}) << b->objectName().toStdString();
    }
}

// Copies a dish through the code prompt, then deletes the original and the copy.
TEST_F(ReceptFormTest, CopyAndDeleteThroughTheBrowse)
{
    dish("0001", "Bableves");
    line("0001", "001", "0001", 10);
    // The menu row makes dish 0001 used, so deleting it can only set a withdrawal date.
    exec("INSERT INTO \"Raktar_1\\Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES ('2024-03-04', '01', '1000', '0001', 1)");
    TfrmTallozasRecept browse(ctx());

    struct Case {
        QString typed;
        bool copied;
    };
    // "0001" is taken, while "x" and "" are not codes; all three get the same refusal. Only "5"
    // copies, and it is saved as 0005.
    const Case cases[] = {{"0001", false}, {"x", false}, {"", false}, {"5", true}};
    for (const Case& c : cases) {
        messages.clear();
        // Capturing c by reference is fine because the handler runs during this iteration's click.
        dialogs.push_back([&](QDialog* d) {
            auto* prompt = dynamic_cast<TfrmTallozasReceptEdit*>(d);
            EXPECT_NE(prompt, nullptr);
            if (!prompt)
                return 0;
            EXPECT_EQ(prompt->windowTitle(), "Recept azonosító");
            // The copy prompt proposes the lowest free code, 0000, whereas the new-dish dialog
            // proposes one above the highest.
            EXPECT_EQ(prompt->Edit1->text(), "0000") << "the lowest free code";
            prompt->Edit1->setText(c.typed);
            return int(QDialog::Accepted);
        });
        // Reselects the original each time, since a successful copy may move the selection.
        ASSERT_TRUE(browse.Search(0, "1"));
        browse.btnMasol->click();
        EXPECT_EQ(texts(), QStringList{c.copied ? "A másolás sikeresen megtörtént."
                                                : "Nem generálható új azonosító!\rA másolás nem hajtható végre."})
            << c.typed.toStdString();
        EXPECT_EQ(rows("ReceptFej.DB"), c.copied ? 2 : 1);
        EXPECT_TRUE(browse.SyncDetail);
    }
    // The copy takes the name with "-Másolat" appended, and its line too, which makes two lines in
    // total.
    EXPECT_EQ(fej("0005", "Megnevezes").toString(), "Bableves-Másolat");
    EXPECT_EQ(rows("Recept.DB"), 2);

    // On a menu: only the withdrawal is offered.
    ASSERT_TRUE(browse.Search(0, "1"));
    messages.clear();
    answers = {1};
    // "OK" sets EndDat to today, and the dish stays in place.
    browse.btnTorol->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "A receptet használja az étlap, így nem törölhető Beállítsam a megszüntetés dátumát?");
    EXPECT_EQ(messages[0].buttons.mid(0, 2), (QStringList{"Mégse", "OK"}));
    EXPECT_EQ(fej("0001", "EndDat").toString(), kToday);
    EXPECT_EQ(rows("ReceptFej.DB"), 2);

    // The copy is on no menu: "Mégse" keeps it, "OK" deletes it with its lines.
    ASSERT_TRUE(browse.Search(0, "5"));
    messages.clear();
    // The first click is answered "Mégse" and the second "OK", so messages[1] is the second
    // prompt.
    answers = {2, 1};
    browse.btnTorol->click();
    EXPECT_EQ(rows("ReceptFej.DB"), 2);
    browse.btnTorol->click();
    EXPECT_EQ(messages[1].text, "Valóban törli a receptet?\rAz adat visszavonhatatlanul törlődik!");
    EXPECT_EQ(rows("ReceptFej.DB"), 1);
    // The copy's line goes with it; only the original's line remains.
    EXPECT_EQ(rows("Recept.DB"), 1);
    EXPECT_EQ(browse.DBGrid1->model()->rowCount(), 1);
}

TEST_F(ReceptFormTest, SearchAndOrder)
{
    dish("0007", "Zöldborsóleves");
    dish("0003", "Almás pite");
    dish("0010", "Babgulyás");
    TfrmTallozasRecept browse(ctx());
    // Starts on name search, and the rows are sorted by name.
    EXPECT_EQ(browse.comSearch->currentText(), "Receptnév");
    EXPECT_EQ(browse.dsoReceptfej->displayText(0, 1), "Almás pite") << "by name first";

    struct Case {
        int entry;
        QString text;
        QString found;    // empty: refused
        QString message;
    };
    // Entry 0 takes a number and pads it to a code. Entry 1 matches part of the name regardless of
    // case, including accented lower case such as "zöld". A letter in a code search is refused
    // before the search runs.
    const Case cases[] = {
        {0, "7", "0007", ""},
        {1, "zöld", "0007", ""},
        {1, "BAB", "0010", ""},
        {0, "7a", "", "Hibás keresési értékadás!\rEz a mezőfajta csak számot tartalmazhat!"},
        {0, "42", "", "A keresett elem nem található!"},
        {1, "Xyz", "", "A keresett elem nem található!"},
    };
    for (const Case& c : cases) {
        messages.clear();
        const bool found = browse.Search(c.entry, c.text);
        EXPECT_EQ(found, !c.found.isEmpty()) << c.text.toStdString();
        if (found)
            EXPECT_EQ(browse.tblReceptfej->FieldByName("EtelKod").AsString(), c.found);
        else
            EXPECT_EQ(texts(), QStringList{c.message}) << c.text.toStdString();
    }
    // Order 1 sorts by code: 0003, 0007, 0010.
    browse.comOrder->setCurrentIndex(1);
    EXPECT_EQ(browse.dsoReceptfej->displayText(0, 0), "0003");
    EXPECT_EQ(browse.dsoReceptfej->displayText(2, 0), "0010");
}

// "Táp. szám." is offered while TapValt is set, clears it, and recalculates every dish.
TEST_F(ReceptFormTest, FullRecalculationClearsTheFlag)
{
    dish("0001", "Bableves");
    dish("0002", "Sertéspörkölt");
    // The totals should become 10 * 800 = 8000 and 5 * 1900 = 9500.
    line("0001", "001", "0001", 10);
    line("0002", "002", "0001", 5);
    frmSetup->SetTapValt(true);
    TfrmTallozasRecept browse(ctx());
    ASSERT_TRUE(browse.btnFresh->isEnabled());
    browse.btnFresh->click();
    EXPECT_FALSE(browse.btnFresh->isEnabled());
    EXPECT_FALSE(frmSetup->GetTapValt());
    ASSERT_FALSE(messages.empty());
    // A non-modal progress message stays up while every dish is recalculated, and is gone by the
    // end.
    EXPECT_EQ(messages[0].caption, "Folyamat");
    EXPECT_EQ(messages[0].kind, 9);
    EXPECT_TRUE(messages[0].nonModal);
    EXPECT_EQ(messages[0].text, "Kérem várjon, tápanyagszámítás folyamatban...\rEz nagyon hosszú időt is igénybevehet!");
    EXPECT_FALSE(frmDialog->progressShowing());
    EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), 8000);
    EXPECT_DOUBLE_EQ(fej("0002", "Netto").toDouble(), 9500);
    EXPECT_TRUE(browse.SyncDetail);
    // Shown with a no-break space between thousands, a decimal comma and two decimals.
    EXPECT_EQ(browse.dsoReceptfej->displayText(0, 2), "8\u00A0000,00");
}

// A database error while the totals are written is reported, the browse works on, and
// the stale totals stay on offer for the full recalculation.
TEST_F(ReceptFormTest, FailedRecalculationIsReportedAndStaysOnOffer)
{
    dish("0001", "Bableves");
    line("0001", "001", "0001", 10);
    TfrmTallozasRecept browse(ctx());
    // The trigger aborts any write to Netto, so every totals update fails while the rest of the
    // browse keeps working.
    exec("CREATE TEMP TRIGGER fail_totals BEFORE UPDATE OF Netto ON \"Raktar_1\\ReceptFej.DB\" "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    // A line is saved; the recalculation on closing fails.
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjReceptA*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return 0;
        // Hagyma of ledger 001, which is why the final total adds 2 * 300.
        pick(dlg->dbcAnyag, "0002");
        dlg->edtMennyiseg->setText("2");
        dlg->btnRogzit->click();
        return int(QDialog::Rejected);
    });
    browse.btnFelvitelA->click();
    // The single error is the recalculation on closing; the line itself was saved.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(rows("Recept.DB"), 2);
    EXPECT_TRUE(browse.SyncDetail);
    EXPECT_EQ(browse.DBGrid2->model()->rowCount(), 2);
    EXPECT_TRUE(frmSetup->GetTapValt()) << "the new line's dish is not recalculated";
    EXPECT_TRUE(browse.btnFresh->isEnabled());

    // The full recalculation fails as a whole: still on offer.
    errors.clear();
    // The trigger is still in place, so this run fails as well: the error is reported, Netto stays
    // null and the button stays on offer.
    browse.btnFresh->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(fej("0001", "Netto").isNull());
    EXPECT_TRUE(frmSetup->GetTapValt());
    EXPECT_TRUE(browse.btnFresh->isEnabled());
    EXPECT_FALSE(frmDialog->progressShowing());
    EXPECT_TRUE(browse.SyncDetail);

    errors.clear();
    // With the trigger gone, the same button recalculates to 8000 + 600 and clears the flag.
    exec("DROP TRIGGER temp.fail_totals");
    browse.btnFresh->click();
    EXPECT_DOUBLE_EQ(fej("0001", "Netto").toDouble(), 10 * 800 + 2 * 300);
    EXPECT_FALSE(frmSetup->GetTapValt());
    EXPECT_FALSE(browse.btnFresh->isEnabled());
}

// Prints the sheet of one dish and then the list of all dishes through the print question, and
// checks the captured pages.
TEST_F(ReceptFormTest, RecipeSheetAndList)
{
    dish("0001", "Bableves");
    dish("0002", "Sertéspörkölt");
    // Dish 0003 is given no lines.
    dish("0003", "Üres recept");  // no lines: not on the list
    exec("UPDATE \"Raktar_1\\ReceptFej.DB\" SET Leiras = 'A babot beáztatjuk.\nMásnap megfőzzük.', "
         "ModDat = '2024-02-03' WHERE EtelKod = '0001'");
    line("0001", "001", "0001", 10);
    line("0001", "001", "0002", 2.5);
    line("0002", "002", "0001", 5);
    // Hagyma gets salt 0.25 with the added-salt flag set.
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET So = 0.25, Hso = 1 WHERE NyilvSzam = '0002' AND FokonyviSzam = '001'");
    // Fills the totals without the browse: energy 10 * 1200 + 2.5 * 160 = 12400, which the sheet
    // shows per portion as 124,000.
    RecalcAllRecept(ReceptContext{database(), 1});
    TfrmTallozasRecept browse(ctx());
    ASSERT_TRUE(browse.Search(0, "1"));

    auto sheet = capturePreview();
    answers = {7};  // "Nem": the sheet of the selected dish
    browse.btnPrint->click();
    ASSERT_EQ(sheet->pageCount(), 1);
    EXPECT_EQ(messages[0].caption, "Kérdés");
    EXPECT_EQ(messages[0].text, "Egyszerű listát kíván nyomtatni?");
    for (const char* text : {"Élelmiszer recept", "Bableves", "Ételkód: 0001", "Módosítás: 2024. 02. 03.", "Hozzávalók 100 főre:",
                             "Bab", "10,000", "Hagyma", "2,500", "KG", "Energia:", "124,000 KJ", "Hozzáadott só:",
                             "Tulajdonos: [ Napsugár Óvoda és Bölcsőde Központi Konyhája ] - 6720 Szeged, Kossuth Lajos sugárút 112."})
        EXPECT_NE(sheet->findText(0, QString::fromUtf8(text)), nullptr) << text;
    // Salt of one portion: 2.5 * 0.25 / 100, flagged as added.
    EXPECT_EQ(sheet->findSource(0, "qrlSo")->text, "0,006 g");
    // Matches qrlSo because Hagyma is flagged as added salt.
    EXPECT_EQ(sheet->findSource(0, "qrlHSo")->text, "0,006 g");
    // EndDat was never set, so the withdrawal label is missing or empty.
    const report::PageItem* withdrawn = sheet->findSource(0, "QRLabel31");
    EXPECT_TRUE(!withdrawn || withdrawn->text.isEmpty()) << "no withdrawal date";
    EXPECT_NE(sheet->findText(0, "Másnap megfőzzük."), nullptr);

    auto list = capturePreview();
    // 6 answers the question the other way, which prints the list of every dish that has lines.
    answers = {6};
    browse.btnPrint->click();
    ASSERT_EQ(list->pageCount(), 1);
    for (const char* text : {"Receptek listája", "Bableves", "Sertéspörkölt", "Sertéshús", "Sorok száma: ",
                             "Az értékek 100 adagra értendőek!"})
        EXPECT_NE(list->findText(0, QString::fromUtf8(text)), nullptr) << text;
    // A dish without lines is left off the list.
    EXPECT_EQ(list->findText(0, "Üres recept"), nullptr);
    // The three lines are Bab, Hagyma and Sertéshús.
    EXPECT_EQ(list->findSource(0, "QRExpr1")->text, "3");
    EXPECT_TRUE(browse.SyncDetail);

    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PDF")) {  // for looking at them by eye
        report::WritePdf(*sheet, qEnvironmentVariable("GABROLIX_KEEP_PDF") + "-sheet.pdf");
        report::WritePdf(*list, qEnvironmentVariable("GABROLIX_KEEP_PDF") + "-list.pdf");
    }
}

}  // namespace
