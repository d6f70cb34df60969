/*
 * Tests the à la carte dish-group screens: the new-group dialog saves each code as two digits and
 * refuses duplicate, out-of-range and nameless entries, and the browse searches, modifies, deletes
 * and prints the groups. Each test queues a handler in `dialogs` that drives the modal dialog once
 * the browse opens it. Raised messages are collected in `messages` and checked by text and
 * caption. What was saved is then read back from the database.
 */
#include "CartFormsFixture.h"

#include "alacarte/forms/CartCsop.h"
#include "db/DataSet.h"
#include "widgets/Controls.h"

#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>

using namespace gabrolix;
using namespace gabrolix::alacarte;

namespace {

class CartCsopTest : public CartFormTest {};

// Codes typed in the new-group dialog, saved one after the other in the one open dialog.
TEST_F(CartCsopTest, ANewGroupsCodeIsItsNumberInTwoDigits)
{
    // The fixture seeds groups 01..03, and the expected result holds none of them, so the table is
    // emptied and only this dialog's saves remain.
    empty("CartCsop.db");
    // Four cases share this message, so the table marks them with the word "range" and the check
    // swaps it in.
    const QString range = QString::fromUtf8("Hibás számot adott meg!\rA szám 0 és 99 közötti lehet");
    const struct {
        const char* code;
        const char* name;
        const char* message;  // nullptr: saved
    } cases[] = {{"5", "Levesek", nullptr},
                 {"05", "Másik", "Az azonosító már létezik!\rMég nem létező számot adhat meg csak"},
                 {"005", "Harmadik", "Az azonosító már létezik!\rMég nem létező számot adhat meg csak"},
                 {"100", "Sok", "range"},
                 {"-1", "Kevés", "range"},
                 {"ab", "Betű", "range"},
                 {"", "Üres", "range"},
                 {"7", "X", "A megnevezés megadása kötelező!"},
                 {"7", "Xy", nullptr},
                 {"99", "Utolsó", nullptr}};
    QStringList expected;
    // Every case is tried in the one open dialog, which is then rejected, so the saves come from
    // the record button, not from closing.
    dialogs.push_back([&](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjCartCsop*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("Új adat felvitele"));
        EXPECT_EQ(widgets::FieldLength(dlg->edtFokszam), 3);  // refused beyond, never cut
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            dlg->edtFokszam->setText(QString::fromUtf8(c.code));
            dlg->edtMegnev->setText(QString::fromUtf8(c.name));
            // Counting messages before the click tells a refusal (one more message) from a save
            // (none).
            const size_t before = messages.size();
            dlg->btnRogzit->click();
            if (!c.message) {
                EXPECT_EQ(messages.size(), before);
                EXPECT_TRUE(dlg->edtFokszam->text().isEmpty());  // ready for the next group
                continue;
            }
            EXPECT_EQ(messages.size(), before + 1);
            // "range" is a marker, not a real message, and is replaced by the shared range text.
            const QString text = QString::fromUtf8(c.message) == "range" ? range : QString::fromUtf8(c.message);
            EXPECT_EQ(messages.back().text, text);
            EXPECT_EQ(messages.back().caption, "HIBA!");
        }
        return int(QDialog::Rejected);
    });
    TfrmTallozasCartCsop browse(ctx());
    EXPECT_EQ(browse.windowTitle(), QString::fromUtf8("A la Carte étel csoportok karbantartása"));
    browse.btnFelvitel->click();
    // Read back in code order. "5" was stored as "05", so "05" and "005" then clash with it. The
    // first "7" was refused on its name, so the second "7" saves as "07".
    db::Statement st(database(), "SELECT Csoport, Megnev FROM \"Raktar_1\\CartCsop.db\" ORDER BY Csoport");
    QStringList got;
    while (st.step())
        got << st.value(0).toString() + '|' + st.value(1).toString();
    EXPECT_EQ(got, QStringList({"05|Levesek", "07|Xy", QString::fromUtf8("99|Utolsó")}));
}

// Adds 50 and 05 to the seeded 01..03, so a search for "5" has two candidates.
TEST_F(CartCsopTest, TheBrowseSearchesModifiesAndKeepsAGroupAMenuLineUses)
{
    group("50", "Pizzák");
    group("05", "Saláták");
    TfrmTallozasCartCsop browse(ctx());
    // The code 5 is 05, not one of 50..59.
    browse.edtSearch->setText("5");
    // `setText` sends no key press, so the search handler is called directly.
    browse.edtSearchKeyPress();
    EXPECT_EQ(browse.View().FieldByName("Csoport").AsString(), "05");
    // Index 1 searches by name; the lower-case "piz" still finds "Pizzák".
    browse.comSearch->setCurrentIndex(1);
    browse.edtSearch->setText(QString::fromUtf8("piz"));
    browse.edtSearchKeyPress();
    EXPECT_EQ(browse.View().FieldByName("Csoport").AsString(), "50");

    // Modify: the code stays, the name changes.
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjCartCsop*>(d);
        EXPECT_FALSE(dlg->edtFokszam->isEnabled());
        EXPECT_EQ(dlg->edtFokszam->text(), "50");
        dlg->edtMegnev->setText("Pizzák, lepények");
        dlg->btnRogzit->click();
        return dlg->result();
    });
    browse.btnModosit->click();
    EXPECT_EQ(scalar("SELECT Megnev FROM \"Raktar_1\\CartCsop.db\" WHERE Csoport = '50'").toString(), "Pizzák, lepények");

    // A line of a past date keeps the group; without it the group goes.
    price("1000", "0001", 0, 500);
    // Any line on the menu that uses group 50 blocks its deletion, even one dated in 2020.
    const qint64 l = cartLine(QDate(2020, 2, 3), "50", "1000", "0001", 1, 1);
    browse.btnTorol->click();
    EXPECT_EQ(messages.back().text, QString::fromUtf8("A tétel nem törölhető!\rMás tábla már használja az adatot."));
    // With the blocking line gone by its id, the second delete succeeds after the queued
    // confirmation answer.
    exec("DELETE FROM \"Raktar_1\\CartEtlap.DB\" WHERE EtlapAzon = :a", {{":a", l}});
    answers = {1};  // OK
    browse.btnTorol->click();
    EXPECT_TRUE(scalar("SELECT 1 FROM \"Raktar_1\\CartCsop.db\" WHERE Csoport = '50'").isNull());

    // The list in the grid's order, retitled.
    browse.comOrder->setCurrentIndex(1);
    // The preview is captured before printing, so the printed pages can be read back as text.
    capturePreview();
    browse.btnPrint->click();
    const QStringList t = pageTexts();
    EXPECT_TRUE(t.contains(QString::fromUtf8("A la Carte csoportok listája")));
    EXPECT_TRUE(t.contains("Csop. kód"));
    // By name: Desszertek, Főételek, Levesek, Saláták.
    EXPECT_LT(t.indexOf("Desszertek"), t.indexOf(QString::fromUtf8("Saláták")));
    EXPECT_LT(t.indexOf(QString::fromUtf8("Főételek")), t.indexOf("Levesek"));
}

}  // namespace
