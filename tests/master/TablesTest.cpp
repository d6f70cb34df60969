// The rules of the single code tables beyond the shared pattern.
#include "MasterFixture.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "master/forms/AfaForms.h"
#include "master/forms/Mertegys.h"
#include "master/forms/Mozgnem.h"
#include "master/forms/Partner.h"
#include "master/forms/Reports.h"
#include "master/forms/Screens.h"
#include "master/forms/Veszteseg.h"
#include "widgets/ReportPreview.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::master;
using gabrolix::shell::frmSetup;

namespace {

// Adds two helpers to MasterTest for the browse screens: choosing a row by its key and reading one
// stored field.
class TablesTest : public MasterTest {
protected:
    // Compares the displayed text of column 0 of each row with the key and makes the first match
    // current in the grid, as a click would. It returns false when no row shows the key, which the
    // tests assert so that a button press never acts on whatever row happened to be current.
    static bool select(CodeTableBrowse& b, const QString& key)
    {
        for (int r = 0; r < b.dsoTorzs->rowCount(); ++r)
            if (b.dsoTorzs->displayText(r, 0) == key) {
                b.DBGrid1->setCurrentIndex(b.dsoTorzs->index(r, 0));
                return true;
            }
        return false;
    }
    QString value(const QString& table, const QString& field, const QString& keyField, const QString& key)
    {
        // A missing row gives a null QVariant, whose string is empty, and the checks that nothing
        // was saved rely on this.
        return scalar(QString("SELECT \"%1\" FROM \"Raktar_1\\%2\" WHERE \"%3\" = :k").arg(field, table, keyField),
                      {{":k", key}})
            .toString();
    }
};

}  // namespace

TEST_F(TablesTest, FactoryMovementTypesCannotBeChangedOrDeleted)
{
    TfrmTallozasMozgnem b(ctx());
    // Codes 00 to 08 are the nine fixed movement types of a fresh table, and each is refused for
    // both change and delete.
    for (int i = 0; i <= 8; ++i) {
        const QString kod = QString("0%1").arg(i);
        SCOPED_TRACE(kod.toStdString());
        ASSERT_TRUE(select(b, kod));
        messages.clear();
        // Messages and the dialog count are taken per code, so each pass checks only its own
        // refusals and that no edit dialog opened.
        const int shown = dialogsShown;
        b.btnModosit->click();
        b.btnTorol->click();  // refused although no ledger row uses it
        EXPECT_EQ(texts(), QStringList({"A tétel nem módosítható!\rGyárilag beállított érték.",
                                        "A tétel nem törölhető!\rMás tábla már használja az adatot."}));
        EXPECT_EQ(dialogsShown, shown);
    }
    // All nine rows survive the delete attempts.
    EXPECT_EQ(rows("Mozgnem.DB"), 9);
}

TEST_F(TablesTest, UsedMovementTypeKeepsItsDirection)
{
    // Row 09 starts with direction BE, and the ledger uses it only in the first pass.
    exec("INSERT INTO \"Raktar_1\\Mozgnem.DB\" VALUES ('09', 'Átadás', 'BE')");
    TfrmTallozasMozgnem b(ctx());
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used ? "used" : "free");
        // The ledger is emptied on every pass, so the free pass no longer sees the row added in
        // the used pass.
        empty("Raktar.DB");
        if (used)
            addLedgerRow("09", "00000");
        // RefreshTorzs reloads the list, so select finds the current rows.
        b.RefreshTorzs();
        ASSERT_TRUE(select(b, "09"));
        bool directionLocked = false;
        dialogs.push_back([&](QDialog* d) {
            auto* irany = Child<QComboBox>(d, "comIrany");
            // The direction box is disabled exactly when the type is in use, and only an enabled
            // box is switched to index 1, KI.
            directionLocked = !irany->isEnabled();
            EXPECT_EQ(irany->currentText(), "BE");
            if (!directionLocked)
                irany->setCurrentIndex(1);
            Child<QLineEdit>(d, "edtMegnev")->setText(used ? "Átadás másik konyhának" : "Átadás");
            Child<QPushButton>(d, "btnRogzit")->click();
            // Passing on d->result() returns whatever the save itself set as the dialog's result.
            return d->result();
        });
        b.btnModosit->click();
        EXPECT_EQ(directionLocked, used);
        // A used type keeps direction BE while its name changes; a free type's direction becomes
        // KI.
        EXPECT_EQ(value("Mozgnem.DB", "Irany", "MozgnemKod", "09"), used ? "BE" : "KI");
        EXPECT_EQ(value("Mozgnem.DB", "Megnevezes", "MozgnemKod", "09"), used ? "Átadás másik konyhának" : "Átadás");
    }
    // A new type starts as BE and goes back to BE for the next one.
    QString firstDirection, secondDirection;
    dialogs.push_back([&](QDialog* d) {
        auto* irany = Child<QComboBox>(d, "comIrany");
        firstDirection = irany->currentText();
        Child<QLineEdit>(d, "edtMozgnem")->setText("10");
        Child<QLineEdit>(d, "edtMegnev")->setText("Kiadás máshová");
        irany->setCurrentIndex(1);
        Child<QPushButton>(d, "btnRogzit")->click();
        // Read after the save: the dialog stays open for another entry with its direction back at
        // BE, while the stored 10 keeps KI.
        secondDirection = irany->currentText();
        return 0;
    });
    b.btnFelvitel->click();
    EXPECT_EQ(firstDirection, "BE");
    EXPECT_EQ(secondDirection, "BE");
    EXPECT_EQ(value("Mozgnem.DB", "Irany", "MozgnemKod", "10"), "KI");
}

TEST_F(TablesTest, UnitCodeTakesCapitalLettersOnly)
{
    TfrmTallozasMertegys b(ctx());
    struct Case {
        QString typed;
        QString code;     // the edit afterwards
        QString message;  // after saving with the name "kilogramm"; empty: saved
        bool selectFirst = false;  // the letters typed over the whole text "XYZW"
    };
    // The second case yields KG again, since the digit, the blank and é are dropped, and it is
    // refused because the first case already saved KG. A lone L is refused as missing although the
    // box shows it. With selectFirst, the typed letters replace the selected XYZW.
    const Case cases[] = {
        {"kg", "KG", ""},
        {"k1 \u00e9g", "KG", "A mértékegység kód már létezik!\rMég nem létező kódot adhat meg csak"},
        {"l", "L", "A mértékegység kód megadása kötelező!"},
        // The box holds four: a fifth letter cannot be typed.
        {"csomagolt", "CSOM", ""},
        {"db", "DB", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        messages.clear();
        QString shown;
        dialogs.push_back([&](QDialog* d) {
            auto* code = Child<QLineEdit>(d, "edtMertegys");
            if (c.selectFirst) {
                QTest::keyClicks(code, "xyzw");
                code->selectAll();
            }
            for (QChar ch : c.typed) {  // also characters outside ASCII, as a keyboard sends them
                // Each character is sent as one key press carrying it as text, with a key code
                // that only tells letters from everything else, so é arrives like any letter key.
                QKeyEvent press(QEvent::KeyPress, ch.isLetter() ? Qt::Key_A : Qt::Key_Space, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(code, &press);
            }
            QTest::keyClick(code, Qt::Key_Backspace);  // Backspace is dropped too
            // The text is read after the Backspace, which has changed nothing.
            shown = code->text();
            Child<QLineEdit>(d, "edtMegnev")->setText("kilogramm");
            Child<QPushButton>(d, "btnRogzit")->click();
            return 0;
        });
        b.btnFelvitel->click();
        EXPECT_EQ(shown, c.code);
        if (c.message.isEmpty())
            EXPECT_EQ(value("Mertegys.DB", "Megnevezes", "MertKod", c.code), "kilogramm");
        else
            EXPECT_EQ(texts().value(0), c.message);
    }
    // Pasted text is cleaned the same way, every letter of it kept: a code longer than the
    // box is refused whole by the save, naming the limit, and no typed letter gets in after it.
    messages.clear();
    QString kept;
    QWidget* focus = nullptr;
    QLineEdit* code = nullptr;
    // The first paste, DB, fits the box and is not saved; only the five-letter KGXYZ goes on to
    // the save.
    for (const auto& [pasted, shown] : {std::pair{"d 1b", "DB"}, std::pair{"kg xyz1", "KGXYZ"}}) {
        SCOPED_TRACE(pasted);
        dialogs.push_back([&](QDialog* d) {
            code = Child<QLineEdit>(d, "edtMertegys");
            QApplication::clipboard()->setText(QString::fromLatin1(pasted));
            QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(code->text(), QString::fromLatin1(shown));
            if (code->text().size() > 4) {
                // A Q typed after the over-long paste is ignored, as kept shows.
                QTest::keyClick(code, Qt::Key_Q);
                Child<QLineEdit>(d, "edtMegnev")->setText("csomag");
                Child<QPushButton>(d, "btnRogzit")->click();
                kept = code->text();
                focus = d->focusWidget();
            }
            return 0;
        });
        b.btnFelvitel->click();
    }
    // There is one message over both pastes, because only the second paste reached the save.
    EXPECT_EQ(texts(), QStringList{"Hibás a bevitt adat!\rA mezőbe legfeljebb 4 karakter írható."});
    EXPECT_EQ(kept, "KGXYZ");
    // After the refusal the focus is back in the code edit.
    EXPECT_EQ(focus, code);
    EXPECT_EQ(value("Mertegys.DB", "Megnevezes", "MertKod", "KGXYZ"), "") << "nothing saved";
}

TEST_F(TablesTest, StoreRoomListShowsTheCountedRoomsAndChangesNamesOnly)
{
    // Three store rooms exist, but MaxRaktar 2 limits the list to two.
    makeDatabase(3);
    ctx().MaxRaktar = 2;
    TfrmTallozasRaktar b(ctx());
    EXPECT_EQ(b.dsoTorzs->rowCount(), 2);
    // Rooms cannot be added, deleted, printed or exported, and the list has no search or ordering
    // box.
    for (QPushButton* hidden : {b.btnFelvitel, b.btnTorol, b.btnPrint, b.btnExport})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_TRUE(b.edtSearch->isHidden());
    EXPECT_TRUE(b.comOrder->isHidden());

    ASSERT_TRUE(select(b, "1"));
    // There are two saves in a row, and only the outcome of the second, Főkonyha, is checked.
    for (const char* name : {"K", "Főkonyha"}) {
        messages.clear();
        dialogs.push_back([&](QDialog* d) {
            auto* number = Child<QLineEdit>(d, "edtRaktar");
            // The room number is shown but cannot be edited.
            EXPECT_EQ(number->text(), "1");
            EXPECT_FALSE(number->isEnabled());
            Child<QLineEdit>(d, "edtMegnev")->setText(name);
            Child<QPushButton>(d, "btnRogzit")->click();
            return d->result();
        });
        b.btnModosit->click();
    }
    EXPECT_EQ(messages.back().text, "A módosítás sikeresen végrehajtódott");
    EXPECT_EQ(b.dsoTorzs->displayText(0, 1), "Főkonyha");  // the list shows it at once
    EXPECT_EQ(ctx().AktivRaktarNev, "Raktár 1");      // the running program keeps the old name
    // raktarak.db still holds three rows, so the third room is neither listed nor removed.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"raktarak.db\"").toInt(), 3);
}

TEST_F(TablesTest, PartnerDialogProposesTheNextIdentifier)
{
    // With 00007 the largest key, the first proposal is 00008.
    exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev) VALUES ('00007', 'Hetes')");
    TfrmTallozasPartner b(ctx());
    QStringList proposals;
    dialogs.push_back([&](QDialog* d) {
        auto* azon = Child<QLineEdit>(d, "edtPartAzon");
        EXPECT_FALSE(azon->isEnabled());
        proposals << azon->text();
        Child<QLineEdit>(d, "edtNev")->setText("Zöldséges Kft.");
        Child<QLineEdit>(d, "edtIrszam")->setText("6720");
        Child<QLineEdit>(d, "edtTelepules")->setText("Szeged");
        Child<QLineEdit>(d, "edtUtca")->setText("Piac tér 1.");
        auto* mobil = Child<QLineEdit>(d, "edtMobil");
        mobil->setFocus();
        // Putting the cursor at the start lets the typed digits fill the mask from its first
        // place.
        mobil->setCursorPosition(0);
        QTest::keyClicks(mobil, "301234567");
        Child<QPushButton>(d, "btnRogzit")->click();
        // Read after the save: the dialog stays open and already proposes 00009.
        proposals << azon->text();
        EXPECT_EQ(Child<QLineEdit>(d, "edtMobil")->displayText(), "(  )   -    ");  // back to the template
        return 0;
    });
    b.btnFelvitel->click();
    EXPECT_EQ(proposals, QStringList({"00008", "00009"}));
    const auto field = [&](const char* f) { return value("Partner.DB", f, "PartAzon", "00008"); };
    EXPECT_EQ(field("Mobil"), "(30)123-4567");
    // Empty masked fields keep their literals; the engine drops trailing blanks.
    EXPECT_EQ(field("Telefon"), "(  )   -");
    EXPECT_EQ(field("FAX"), "(  )   -");
    EXPECT_EQ(field("Adoszam"), "        - -");
    EXPECT_EQ(field("Szamlaszam"), "        -        -");
    // Loaded back, a template shows in full.
    ASSERT_TRUE(select(b, "00008"));
    dialogs.push_back([&](QDialog* d) {
        // The stored empty templates, with their trailing blanks dropped, show again as
        // kUresAdoszam and kUresSzamlaszam.
        EXPECT_EQ(Child<QLineEdit>(d, "edtAdoszam")->displayText(), kUresAdoszam);
        EXPECT_EQ(Child<QLineEdit>(d, "edtSzamlaszam")->displayText(), kUresSzamlaszam);
        EXPECT_EQ(Child<QLineEdit>(d, "edtMobil")->displayText(), "(30)123-4567");
        return 0;
    });
    b.btnModosit->click();

    // Past 99999 the proposal has six digits and the save is refused.
    exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev) VALUES ('99999', 'Utolsó')");
    b.RefreshTorzs();
    messages.clear();
    QString proposal;
    dialogs.push_back([&](QDialog* d) {
        proposal = Child<QLineEdit>(d, "edtPartAzon")->text();
        Child<QLineEdit>(d, "edtNev")->setText("Túl sok");
        Child<QPushButton>(d, "btnRogzit")->click();
        return 0;
    });
    b.btnFelvitel->click();
    EXPECT_EQ(proposal, "100000");
    EXPECT_EQ(texts(), QStringList{"Hibás azonosítót adott meg!\rA szám 0 és 99999 közötti lehet"});
    // Five rows remain: the fixed 00000 and 00001, then 00007, the saved 00008 and 99999, with no
    // 100000.
    EXPECT_EQ(rows("Partner.DB"), 5);
}

TEST_F(TablesTest, PartnerAddressFieldsHaveTheirMinimumLengths)
{
    TfrmTallozasPartner b(ctx());
    struct Case { const char* irszam; const char* utca; const char* message; };
    // A three-digit postcode and a one-letter street are refused, while two letters of street are
    // enough.
    const Case cases[] = {
        {"672", "Fő utca 1.", "Az irányítószám megadása kötelező!"},
        {"6720", "F", "Az utca. és házszám megadása kötelező!"},
        {"6720", "Fő", ""},
    };
    for (const Case& c : cases) {
        messages.clear();
        dialogs.push_back([&](QDialog* d) {
            Child<QLineEdit>(d, "edtNev")->setText("Pék");
            Child<QLineEdit>(d, "edtIrszam")->setText(c.irszam);
            Child<QLineEdit>(d, "edtTelepules")->setText("Szeged");
            Child<QLineEdit>(d, "edtUtca")->setText(c.utca);
            Child<QPushButton>(d, "btnRogzit")->click();
            return 0;
        });
        b.btnFelvitel->click();
        // When no refusal is expected, the save's success message is the first one shown.
        EXPECT_EQ(texts().value(0), *c.message ? c.message : "Az új adat bekerült az adatbázisba") << c.irszam << c.utca;
    }
    // Only the last case was saved, next to the two fixed partners.
    EXPECT_EQ(rows("Partner.DB"), 3);
}

TEST_F(TablesTest, FixedPartnersCannotBeChangedOrDeleted)
{
    TfrmTallozasPartner b(ctx());
    for (const char* azon : {"00000", "00001"}) {
        // 00000 and 00001 are the fixed partners of a fresh table.
        ASSERT_TRUE(select(b, azon));
        messages.clear();
        b.btnModosit->click();
        b.btnTorol->click();
        EXPECT_EQ(texts(), QStringList({"Ez a tétel nem módosítható!",
                                        "A tétel nem törölhető!\rMás tábla már használja az adatot."}))
            << azon;
    }
    // No dialog opened for either partner, and both rows remain.
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(rows("Partner.DB"), 2);
}

TEST_F(TablesTest, VatRowsAreEnteredWithTheirDateAndATwoDecimalRate)
{
    TfrmTallozasAfa b(ctx());
    struct Entry { const char* kod; const char* csoport; const char* rate; const char* message; };
    // All entries are typed into one open dialog in turn. Code and group are stored two digits
    // wide, so 3 and 2 are kept as 03 and 02.
    const Entry entries[] = {
        {"2", "1", "5,5", ""},
        {"3", "2", "27,125", "Az ÁFA értéke hibás!\rLegfeljebb két tizedesjegyet adhat meg!"},  // kept, not rounded
        // A point before three digits groups thousands: neither 27,125 nor 27 125.
        {"3", "2", "27.125", "Hibás a bevitt adat!\r„27.125”: három számjegy előtt a pont az ezreseket választja el, "
                             "ezért nem olvasható tizedesjelként. A tizedesjel vessző (például 1,5), az ezreseket szóköz "
                             "választja el (például 1\u00A0500)."},
        // After a zero whole part the point is a decimal point, and the third decimal is refused.
        {"3", "2", "0.125", "Az ÁFA értéke hibás!\rLegfeljebb két tizedesjegyet adhat meg!"},
        {"3", "2", "27,120", ""},
        {"4", "xx", "5", "Hibás Csoportkódot adott meg!\rA szám 0 és 99 közötti lehet"},
        {"4", "2", "100.01", "Az ÁFA értéke hibás!\rCsak 0 és 100 közötti értéket adhat meg!"},
        {"4", "2", "100", ""},
    };
    QDate shownDate;
    QStringList after;
    dialogs.push_back([&](QDialog* d) {
        auto* date = Child<QDateEdit>(d, "dtpErvDat");
        shownDate = date->date();
        // The dialog opens on today's date; 2024-01-01 is set once and kept for every entry.
        date->setDate(QDate(2024, 1, 1));
        for (const Entry& e : entries) {
            messages.clear();
            Child<QLineEdit>(d, "edtAfa")->setText(e.kod);
            Child<QLineEdit>(d, "edtCsoport")->setText(e.csoport);
            Child<QLineEdit>(d, "edtMegnev")->setText(e.rate);
            Child<QPushButton>(d, "btnRogzit")->click();
            EXPECT_EQ(texts().value(0), *e.message ? e.message : "Az új adat bekerült az adatbázisba") << e.kod;
            if (*e.message) {  // a refused entry stays as typed
                EXPECT_EQ(Child<QLineEdit>(d, "edtMegnev")->text(), e.rate) << e.kod;
            }
            if (!*e.message)  // emptied for the next row; the date stays
                after << Child<QLineEdit>(d, "edtAfa")->text() + Child<QLineEdit>(d, "edtCsoport")->text()
                             + Child<QLineEdit>(d, "edtMegnev")->text() + hu::DateToStr(date->date());
        }
        return 0;
    });
    b.btnFelvitel->click();
    EXPECT_EQ(shownDate, QDate::currentDate());
    // Three entries were saved, codes 2, 3 with 27,120 and 4 with 100, and each left only the date
    // in the fields.
    EXPECT_EQ(after, QStringList(3, "2024. 01. 01."));
    const auto rate = [&](const char* kod) { return scalar("SELECT AfaErtek FROM \"Raktar_1\\Afa.DB\" WHERE AfaKod = :k", {{":k", kod}}); };
    EXPECT_EQ(rate("02").toDouble(), 5.5);
    // 27,120 is stored as 27.12.
    EXPECT_EQ(rate("03").toDouble(), 27.12);
    EXPECT_EQ(rate("04").toDouble(), 100.0);
    EXPECT_EQ(scalar("SELECT AfaCsoport || ' ' || Datum FROM \"Raktar_1\\Afa.DB\" WHERE AfaKod = '03'").toString(),
              "02 2024-01-01");

    // The list prints the rate with up to two decimals, without trailing zeros.
    std::unique_ptr<report::PageModel> pages;
    // The print preview is captured as its page model when it opens.
    dialogs.push_back([&](QDialog* d) {
        pages = std::make_unique<report::PageModel>(dynamic_cast<widgets::PreviewWindow&>(*d).model());
        return 0;
    });
    b.btnPrint->click();
    ASSERT_TRUE(pages);
    QStringList printed;
    for (const auto& [page, item] : pages->itemsOf("QRDBText4"))
        printed << item->text;
    // The first value, 27, belongs to row 01, which the table already held, and QRExpr1 prints the
    // row count, 4.
    EXPECT_EQ(printed, QStringList({"27", "5,5", "27,12", "100"}));
    EXPECT_EQ(pages->findSource(0, "QRExpr1")->text, "4");
}

TEST_F(TablesTest, VatDeleteLooksAtTheGroup)
{
    // Row 02 of group 01 applies only from 2030, row 03 has group 05, and the material uses group
    // 01.
    exec("INSERT INTO \"Raktar_1\\Afa.DB\" VALUES ('02', '01', '2030-01-01', 25), ('03', '05', '2010-01-01', 5)");
    addMaterial("001", "0001", "KG", "01");
    TfrmTallozasAfa b(ctx());
    for (const char* kod : {"01", "02"}) {  // also the past rate of a group in use
        ASSERT_TRUE(select(b, kod));
        messages.clear();
        b.btnTorol->click();
        EXPECT_EQ(texts(), QStringList{"A tétel nem törölhető!\rMás tábla már használja az adatot."}) << kod;
    }
    ASSERT_TRUE(select(b, "03"));
    messages.clear();
    b.btnTorol->click();
    // Group 05 is unused, so the delete asks for confirmation and the row goes, leaving two of the
    // three rows.
    EXPECT_EQ(texts(), QStringList{"Valóban törli az adatot?\rAz adat visszavonhatatlanul törlődik!"});
    EXPECT_EQ(rows("Afa.DB"), 2);
}

TEST_F(TablesTest, LossDialogAveragesTheMonthsAndClosesAfterOneNewRow)
{
    TfrmTallozasVeszteseg b(ctx());
    // Selects the whole box and types over it; an empty text deletes the selection instead.
    const auto type = [](QDialog* d, const char* box, const char* text) {
        auto* e = Child<widgets::FlEdit>(d, box);
        e->selectAll();
        if (*text)
            QTest::keyClicks(e, QString::fromUtf8(text));
        else
            QTest::keyClick(e, Qt::Key_Delete);
    };
    double avg = -1;
    int result = -1;
    dialogs.push_back([&](QDialog* d) {
        Child<QLineEdit>(d, "edtVesztKod")->setText("3");
        // Months 01 and 07 get 3 and 4, and the other ten stay empty and are stored as 0.0.
        type(d, "flo01", "3");
        type(d, "flo07", "4");
        avg = Child<widgets::FlEdit>(d, "floAVG")->Value();
        Child<QPushButton>(d, "btnRogzit")->click();  // the kind may stay empty
        result = d->result();
        return result;
    });
    b.btnFelvitel->click();
    EXPECT_EQ(avg, 4);  // 3.5 to even
    // The dialog is accepted after one new row, so it closes rather than waiting for another.
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(scalar("SELECT V01 || ' ' || V07 || ' ' || V12 || ' ' || Vatl || ' ' || IFNULL(ElelmiAnyag, '-') "
                     "FROM \"Raktar_1\\Veszteseg.db\" WHERE Vkod = '03'")
                  .toString(),
              "3.0 4.0 0.0 4.0 -");

    ASSERT_TRUE(select(b, "03"));
    dialogs.push_back([&](QDialog* d) {
        EXPECT_EQ(Child<widgets::FlEdit>(d, "floAVG")->Value(), 4);  // follows from the loaded months
        EXPECT_FALSE(Child<QLineEdit>(d, "edtVesztKod")->isEnabled());
        // An emptied month stays empty and is refused, not saved with its old value.
        type(d, "flo07", "");
        messages.clear();
        Child<QPushButton>(d, "btnRogzit")->click();
        // The refusal text is the month box's own RefusalText.
        EXPECT_EQ(texts(), QStringList{Child<widgets::FlEdit>(d, "flo07")->RefusalText()});
        EXPECT_TRUE(texts().value(0).startsWith("Hibás a bevitt adat!\rA szám 0 és ")) << texts().join('|').toStdString();
        EXPECT_EQ(Child<widgets::FlEdit>(d, "flo07")->text(), "");
        // The refused save left the stored month at 4.
        EXPECT_EQ(value("Veszteseg.db", "V07", "Vkod", "03"), "4");
        type(d, "flo07", "3");
        Child<QLineEdit>(d, "edtFajta")->setText("Zöldség");
        Child<QPushButton>(d, "btnRogzit")->click();
        return d->result();
    });
    b.btnModosit->click();
    // Months 3 and 3 average 3.
    EXPECT_EQ(value("Veszteseg.db", "Vatl", "Vkod", "03"), "3");
    EXPECT_EQ(value("Veszteseg.db", "ElelmiAnyag", "Vkod", "03"), "Zöldség");
}

// The average follows what the month boxes take: while a month holds a text its box refuses
// ("1.000" is a thousand to the eye, never 1), no average is shown, and none is stored.
TEST_F(TablesTest, LossAverageIsComputedOnlyFromWhatTheMonthsTake)
{
    TfrmTallozasVeszteseg b(ctx());
    const auto type = [](QDialog* d, const char* box, const char* text) {
        auto* e = Child<widgets::FlEdit>(d, box);
        e->setFocus();
        e->selectAll();
        if (*text)
            QTest::keyClicks(e, QString::fromUtf8(text));
        else
            QTest::keyClick(e, Qt::Key_Delete);
    };
    QStringList shown;
    const int before = rows("Veszteseg.db");
    dialogs.push_back([&](QDialog* d) {
        auto* average = Child<widgets::FlEdit>(d, "floAVG");
        Child<QLineEdit>(d, "edtVesztKod")->setText("4");
        // Traced against shown: 1.000 shows nothing, 10 gives 10 and 20 in month 07 gives 15. Then
        // 1,5 in month 03 blanks the average, and 0 there gives 15 again, since a zero month does
        // not count. Emptying month 12 blanks it, and 30 gives (10+20+30)/3 = 20.
        const std::pair<const char*, const char*> steps[] = {
            {"flo01", "1.000"},  // refused as typed: no average of its "1"
            {"flo01", "10"},     {"flo07", "20"},  // 15
            {"flo03", "1,5"},    // a month its box refuses among taken ones
            {"flo03", "0"},      {"flo12", ""},     // emptied: refused too
            {"flo12", "30"},     // 20
        };
        for (const auto& [box, text] : steps) {
            type(d, box, text);
            shown << average->text();
        }
        // A save with a refused month stores nothing.
        type(d, "flo05", "2.000");
        shown << average->text();
        messages.clear();
        Child<QPushButton>(d, "btnRogzit")->click();
        EXPECT_EQ(texts().size(), 1);
        EXPECT_TRUE(texts().value(0).contains("egész számot vár")) << texts().join('|').toStdString();
        EXPECT_EQ(rows("Veszteseg.db"), before);
        // 20 in month 05 gives (10+20+20+30)/4 = 20, which the second save stores.
        type(d, "flo05", "20");
        shown << average->text();
        Child<QPushButton>(d, "btnRogzit")->click();
        return d->result();
    });
    b.btnFelvitel->click();
    EXPECT_EQ(shown, QStringList({"", "10", "15", "", "15", "", "20", "", "20"}));
    EXPECT_EQ(value("Veszteseg.db", "Vatl", "Vkod", "04"), "20");
}

TEST_F(TablesTest, MenuItemsOpenTheScreensAndStartUpRefreshesThePartner)
{
    // The screens are registered and a main window is built on the test context, and the test
    // deletes that window itself at the end.
    RegisterScreens();
    shell::FormMain = new shell::TFormMain(ctx());
    const char* handlers[] = {"Fknyviszmok1Click", "Mozgsnemek1Click", "FAkdtr1Click", "Mrtkegysgkdtr1Click",
                              "Vesztesgikdok1Click", "Partnerek1Click", "zemekkarbantartsa1Click"};
    const char* captions[] = {"Főkönyvi számok karbantartása", "Mozgásnemek karbantartása", "Áfa kód karbantartása",
                              "Mértékegyég kódok karbantartása", "Veszteségi kódok karbantartása",
                              "Partnerek karbantartása", "Raktárak karbantartása"};
    // Each menu action, found by its handler name, must be enabled and must open a dialog whose
    // title is the matching caption; the handler only records the title.
    for (int i = 0; i < 7; ++i) {
        QString caption;
        dialogs.push_back([&](QDialog* d) {
            caption = d->windowTitle();
            return 0;
        });
        QAction* item = shell::FormMain->action(handlers[i]);
        ASSERT_NE(item, nullptr) << handlers[i];
        EXPECT_TRUE(item->isEnabled()) << handlers[i];
        item->trigger();
        EXPECT_EQ(caption, captions[i]);
    }
    // UpdateCegPartner is a static function object on TFormMain that must already be set, and
    // calling it writes the new CegNev into partner 00001.
    ASSERT_TRUE(shell::TFormMain::UpdateCegPartner);
    ctx().CegNev = "Új intézménynév";
    shell::TFormMain::UpdateCegPartner(ctx());
    EXPECT_EQ(value("Partner.DB", "Nev", "PartAzon", "00001"), "Új intézménynév");
    shell::FormMain->AskExit = false;
    delete shell::FormMain;
    shell::FormMain = nullptr;
    // The static function object is reset so it does not carry into later tests.
    shell::TFormMain::UpdateCegPartner = {};
}

TEST_F(TablesTest, ListReportsPrintTheirRowsAndTheLedgerListServesOtherTables)
{
    exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES ('KG', 'kilogramm'), ('L', 'liter')");
    db::Table units(database(), "Raktar_1\\Mertegys.DB");
    // Another screen's two-column list: rebound fields, its own title and first caption.
    TqrpFokszam rep;
    // The Fokszam report's two data fields are pointed at MertKod and Megnevezes of the units
    // table.
    rep.dataText("QRDBText1")->setField("MertKod");
    rep.dataText("QRDBText2")->setField("Megnevezes");
    rep.label("QRLabel1")->setText("Egységek");
    rep.label("QRLabel4")->setText("Kód");
    ctx().IsPrinter = 0;
    std::unique_ptr<report::PageModel> pages;
    dialogs.push_back([&](QDialog* d) {
        pages = std::make_unique<report::PageModel>(dynamic_cast<widgets::PreviewWindow&>(*d).model());
        return 0;
    });
    // ShowListReport takes any report and table, and here the rebound list prints the units.
    ShowListReport(rep, units, ctx(), nullptr);
    // Without a printer the warning comes first, then the preview.
    EXPECT_EQ(texts(), QStringList{"Nincs nyomtató telepítve!\rA nyomtatási képet megtekintheti és elmentheti, amit "
                                   "később kinyomtathat."});
    ASSERT_TRUE(pages);
    // texts(0) lists the printed texts of the first page.
    const QStringList t = pages->texts(0);
    for (const char* expected : {"Egységek", "Kód", "Megnevezés", "KG", "kilogramm", "L", "liter", "Sorok száma:", "2"})
        EXPECT_TRUE(t.contains(expected)) << expected;
    EXPECT_EQ(pages->title, "Gabrolix nyomtatas");

    // Partners print on two lines, the address put together.
    ctx().IsPrinter = 1;
    exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev, Irszam, Telepules, Utca, \"E-mail\") "
         "VALUES ('00002', 'Pék Bt.', '6720', 'Szeged', 'Kárász utca 2.', 'pek@example.hu')");
    TfrmTallozasPartner partners(ctx());
    dialogs.push_back([&](QDialog* d) {
        pages = std::make_unique<report::PageModel>(dynamic_cast<widgets::PreviewWindow&>(*d).model());
        return 0;
    });
    partners.btnPrint->click();
    // Three partners print: the fixed 00000 and 00001 and the added 00002, which is the third item
    // of each column.
    const auto address = pages->itemsOf("QRExpr2");
    ASSERT_EQ(address.size(), 3u);
    EXPECT_EQ(address[2].second->text, "6720 Szeged, Kárász utca 2.");
    EXPECT_GT(address[2].second->rect.y(), pages->itemsOf("QRDBText2")[2].second->rect.y());  // under the name
    EXPECT_EQ(pages->itemsOf("QRDBText20")[0].second->text, "pek@example.hu");
    EXPECT_EQ(pages->findSource(0, "QRExpr1")->text, "3");
    // Every heading prints whole, none cut to fit its column.
    const QStringList printed = pages->texts(0);
    for (const char* heading : {"Part. az.", "Név", "Telefon", "Mobil", "FAX", "Adószám", "Számlaszám", "Teljes cím",
                                "e-mail cím"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(heading))) << heading;
}
