/*
 * Exercises the à la carte pricing browser and its new-price dialog through the widgets, as a user
 * would. Each test queues a callback on `dialogs`, which drives the modal dialog when the browser
 * opens it and returns its result. The test then checks the saved pricing rows through `prices()`
 * and the refusals through the captured messages. The fixture gives the soup dish a cost of 10 and
 * a second dish no cost, and it adds VAT rows so that the current-rate and default-group rules can
 * be tested.
 */
#include "CartFormsFixture.h"

#include "alacarte/forms/CartAr.h"
#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "widgets/FlEdit.h"
#include "widgets/Lookup.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::alacarte;

namespace {

class CartArTest : public CartFormTest {
protected:
    void SetUp() override
    {
        CartFormTest::SetUp();
        // Netto is stored in hundredths, so 1000 is a net cost of 10 a portion; the dialog shows
        // this as "10,00 Ft".
        exec("UPDATE \"Raktar_1\\ReceptFej.DB\" SET Netto = 1000, Afa = 270 WHERE EtelKod = '0001'");  // Leves: N = 10
        // An older rate of group 01 and another group.
        exec("INSERT INTO \"Raktar_1\\Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('05', '01', '2005-01-01', 25), "
             "('02', '02', '2012-01-01', 5)");
        // Group 01 is the default VAT group the new-price dialog starts with, unless a case below
        // overwrites this key.
        ctx().IniFile->WriteString("DefaultValues", "DefaultAfa", "01");
    }
    // Clears the box with select-all and Backspace before typing, so each change goes through key
    // events and fires the same handlers a user's typing would.
    static void type(widgets::FlEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    QStringList prices()
    {
        // Real fields go through QString::number, so the expected strings use a dot and the
        // shortest form, such as 19.05 or 3.
        db::Statement st(database(), "SELECT FokSzam, Etelkod, Haszonkulcs, Fixar, AfaCsoport FROM \"Raktar_1\\CartBear.DB\" "
                                     "ORDER BY FokSzam, Etelkod");
        QStringList out;
        while (st.step())
            out << QStringList{st.value(0).toString(), st.value(1).toString(), QString::number(st.real(2)),
                               QString::number(st.real(3)), st.value(4).toString()}
                       .join('|');
        return out;
    }
};

TEST_F(CartArTest, TheMarginAndThePriceFollowEachOtherAsTheUserTypes)
{
    // The callback runs while btnFelvitel's modal dialog is open; returning Rejected only closes
    // it, because each btnRogzit click has already saved its row.
    dialogs.push_back([&](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjCartAr*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_TRUE(dlg->rbRecept->isChecked());
        EXPECT_FALSE(dlg->dbcFokszam->isEnabled());
        EXPECT_EQ(dlg->dbcAnyag->currentText(), "Leves");
        EXPECT_EQ(dlg->lblMertegys->text(), "1 adag");
        EXPECT_EQ(dlg->lblNetto->text(), QString::fromUtf8("10,00 Ft"));
        EXPECT_EQ(dlg->lblENetto->text(), QString::fromUtf8("0,00 Ft"));
        EXPECT_EQ(dlg->lblAfa->text(), "27,0%");

        type(dlg->fleHaszon, "50");  // margin to price
        EXPECT_EQ(dlg->fleFixar->text(), "19,05");
        EXPECT_EQ(dlg->lblENetto->text(), QString::fromUtf8("15,00 Ft"));
        EXPECT_EQ(dlg->lblHaszon->text(), QString::fromUtf8("5,00 Ft"));
        type(dlg->fleFixar, "6,35");  // price to margin: below cost
        // A gross of 6.35 is a net of 5, which is below the cost of 10, so the margin box clamps
        // to 0,0 while the profit label shows the real loss of -5.
        EXPECT_EQ(dlg->fleHaszon->text(), "0,0");
        EXPECT_EQ(dlg->lblHaszon->text(), QString::fromUtf8("-5,00 Ft"));
        type(dlg->fleFixar, "19,05");
        EXPECT_EQ(dlg->fleHaszon->text(), "50,0");
        // A text a box cannot take: nothing follows from the part of it before the fault.
        type(dlg->fleFixar, "19,05x");
        EXPECT_EQ(dlg->fleHaszon->text(), "");
        EXPECT_EQ(dlg->lblHaszon->text(), "");
        // Choosing a VAT row again must not rewrite an unparsable price or fill the margin from
        // the valid prefix "19,05".
        dlg->dbcAfaClick();
        EXPECT_EQ(dlg->fleFixar->text(), "19,05x");
        EXPECT_EQ(dlg->fleHaszon->text(), "");
        type(dlg->fleFixar, "19,05");
        EXPECT_EQ(dlg->fleHaszon->text(), "50,0");

        // Another row of group 01: today's rate of the group, whichever row was clicked.
        widgets::SelectLookupKey(dlg->dbcAfa, "05");
        dlg->dbcAfaClick();
        EXPECT_EQ(dlg->ChosenAfa().afaKod, "01");
        EXPECT_EQ(dlg->lblAfa->text(), "27,0%");
        dlg->btnRogzit->click();

        // The dialog stays open for the next price, with the same VAT choice; a dish of no cost.
        EXPECT_EQ(dlg->fleHaszon->text(), "0,0");
        dlg->dbcAnyag->setCurrentIndex(1);
        dlg->dbcAnyagClick();
        EXPECT_EQ(dlg->dbcAnyag->currentText(), "Palacsinta");
        type(dlg->fleFixar, "12,7");
        // With a net cost of 0, no margin follows from a price, and no price follows from a
        // margin.
        EXPECT_EQ(dlg->fleHaszon->text(), "0,0");  // N = 0
        type(dlg->fleHaszon, "40");
        EXPECT_EQ(dlg->fleFixar->text(), "0,00");
        type(dlg->fleFixar, "3");
        dlg->btnRogzit->click();

        // The same dish again is refused.
        dlg->dbcAnyag->setCurrentIndex(0);
        dlg->btnRogzit->click();
        EXPECT_EQ(messages.back().text, QString::fromUtf8("A tétel nem rögzíthető!\rMár létezik ilyen étel az árazásban!"));

        // A material: its ledger number, unit name and registered price.
        dlg->rbAnyag->click();
        EXPECT_TRUE(dlg->dbcFokszam->isEnabled());
        EXPECT_EQ(dlg->dbcAnyag->currentText(), "K0 liszt");
        EXPECT_EQ(dlg->lblMertegys->text(), "1 kilogramm");
        EXPECT_EQ(dlg->lblNetto->text(), QString::fromUtf8("2,00 Ft"));
        widgets::SelectLookupKey(dlg->dbcAfa, "02");
        dlg->dbcAfaClick();
        type(dlg->fleHaszon, "25");
        EXPECT_EQ(dlg->fleFixar->text(), "2,62");  // 2.5 x 1.05 = 2.625, half to even
        dlg->btnRogzit->click();
        return int(QDialog::Rejected);
    });
    TfrmTallozasCartAr browse(ctx());
    browse.btnFelvitel->click();
    // The price of 3 is saved with margin 0, since a zero cost gives no margin. The material row
    // uses its ledger number 201 and VAT group 02.
    EXPECT_EQ(prices(), QStringList({"1000|0001|50|19.05|01", "1000|0002|0|3|01", "201|0000|25|2.62|02"}));
    // The list after the dialog: both dishes and the material.
    EXPECT_EQ(browse.tblTmp().RecordCount(), 3);
}

TEST_F(CartArTest, AModificationToAnItemAlreadyPricedLeavesTheRowAsItWas)
{
    price("1000", "0001", 50, 19.05);
    price("1000", "0002", 10, 5);
    // With this flag on, opening the browser shows a warning first; the test checks only its first
    // 40 characters.
    ctx().SetTapValt(true);
    TfrmTallozasCartAr browse(ctx());
    EXPECT_EQ(newTexts().value(0).left(40), QString::fromUtf8("Figyelem! A receptek pontos árazása érde"));
    ASSERT_EQ(browse.View().FieldByName("Megnevezes").AsString(), "Leves");
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjCartAr*>(d);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("Adat módosítása"));
        EXPECT_EQ(dlg->fleFixar->text(), "19,05");
        EXPECT_EQ(dlg->lblENetto->text(), QString::fromUtf8("15,00 Ft"));
        // The modification switches to a dish that already has a price, so saving is refused and
        // both stored rows must stay as they were.
        dlg->dbcAnyag->setCurrentIndex(1);  // Palacsinta, priced already
        dlg->btnRogzit->click();
        return dlg->result();
    });
    browse.btnModosit->click();
    EXPECT_EQ(newTexts(), QStringList({QString::fromUtf8("A tétel nem módosítható!\rMár létezik ilyen étel az árazásban!")}));
    EXPECT_EQ(prices(), QStringList({"1000|0001|50|19.05|01", "1000|0002|10|5|01"}));

    // A price a menu line uses stays; the list follows a deletion.
    cartLine(QDate(2024, 3, 1), "01", "1000", "0001", 1, 1);
    browse.btnTorol->click();
    EXPECT_EQ(newTexts(), QStringList({QString::fromUtf8("A tétel nem törölhető!\rMás tábla már használja az adatot.")}));
    // The search narrows the list to Palacsinta, so the next delete targets that row. `answers`
    // confirms the deletion prompt.
    browse.edtSearch->setText("pal");
    browse.edtSearchKeyPress();
    answers = {1};
    browse.btnTorol->click();
    EXPECT_EQ(prices(), QStringList({"1000|0001|50|19.05|01"}));
    EXPECT_EQ(browse.tblTmp().RecordCount(), 1);

    // The list: "Haszon" is the net sale price less the net cost.
    capturePreview();
    browse.btnPrint->click();
    const QStringList t = pageTexts();
    EXPECT_TRUE(t.contains(QString::fromUtf8("A la Carte étel árazás")));
    // The printed profit is the net sale (19.05 / 1.27 = 15) less the net cost of 10.
    EXPECT_TRUE(t.contains(QString::fromUtf8("5,00 Ft"))) << t.join(" | ").toStdString();  // 15 - 10
    EXPECT_TRUE(t.contains("19,05"));
}

// Each case types a gross price of 12,70 against a net cost of 10. At 27% this is a net of 10 and
// a margin of 0. At 5% it is a net of about 12.10, which is a margin of about 21%.
TEST_F(CartArTest, ANewPriceTakesAVatGroupInForceAndIsRefusedWithoutOne)
{
    const QString today = hu::DateToStr(QDate::currentDate());
    const QString notYet = QString::fromUtf8("Hibás értékadás!\rA(z) 02 ÁFA csoportnak a mai napon (%1) még nincs érvényes kulcsa!").arg(today);
    const QString none = QString::fromUtf8("Hibás értékadás!\rNem adott meg ÁFA csoportot!");
    const struct {
        const char* what;
        const char* defaultAfa;
        const char* setup;  // SQL run before the dialog opens
        const char* click;  // the VAT row clicked in the list; "": none
        const char* group;  // the group shown
        const char* rate;
        const char* saved;  // margin, price and group of the row saved for a gross 12,70 on a net 10; "": refused
        QString refusal;
    } cases[] = {
        {"no default: the first group in force", "", "", "", "01", "27,0%", "0|12.7|01", {}},
        {"a default of no VAT row", "09", "", "", "01", "27,0%", "0|12.7|01", {}},
        {"the default's group", "02", "", "", "02", "5,0%", "21|12.7|02", {}},
        {"the first groups not in force yet", "", "UPDATE \"Raktar_1\\Afa.DB\" SET Datum = '2099-01-01' WHERE AfaCsoport = '01'",
         "", "02", "5,0%", "21|12.7|02", {}},
        {"no group in force", "", "UPDATE \"Raktar_1\\Afa.DB\" SET Datum = '2099-01-01'", "", "", "0,0%", "", none},
        {"the default's group not in force yet, nor any other", "02", "UPDATE \"Raktar_1\\Afa.DB\" SET Datum = '2099-01-01'",
         "", "02", "0,0%", "", notYet},
        {"a group chosen that is not in force yet", "", "UPDATE \"Raktar_1\\Afa.DB\" SET Datum = '2099-01-01' WHERE AfaCsoport = '02'",
         "02", "02", "0,0%", "", notYet},
    };
    // The cases share one database, so each iteration empties the pricing table and restores the
    // VAT dates before applying its own setup.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM \"Raktar_1\\CartBear.DB\"");
        // Row 05 is left out so that its 2005 date stays older than the group's 2012 row.
        exec("UPDATE \"Raktar_1\\Afa.DB\" SET Datum = '2012-01-01' WHERE AfaKod <> '05'");
        if (*c.setup)
            exec(QString::fromUtf8(c.setup));
        ctx().IniFile->WriteString("DefaultValues", "DefaultAfa", QString::fromUtf8(c.defaultAfa));
        messages.clear();
        // Capturing by reference is sound here, because the dialog opens and finishes inside this
        // iteration while `c` is alive.
        dialogs.push_back([&](QDialog* d) {
            auto* dlg = dynamic_cast<TfrmUjCartAr*>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(QDialog::Rejected);
            if (*c.click) {
                widgets::SelectLookupKey(dlg->dbcAfa, QString::fromUtf8(c.click));
                dlg->dbcAfaClick();
            }
            EXPECT_EQ(dlg->ChosenAfa().afaCsoport, QString::fromUtf8(c.group));
            EXPECT_EQ(dlg->lblAfa->text(), QString::fromUtf8(c.rate));
            type(dlg->fleFixar, "12,7");
            dlg->btnRogzit->click();
            return int(QDialog::Rejected);
        });
        TfrmTallozasCartAr browse(ctx());
        browse.btnFelvitel->click();
        // A refused case must leave the table empty, and its last message must match the case's
        // refusal: "no VAT group given" when no group is in force, and "not in force today" when
        // the chosen or default group has no current rate.
        if (*c.saved) {
            EXPECT_EQ(prices(), QStringList({"1000|0001|" + QString::fromUtf8(c.saved)}));
        } else {
            EXPECT_EQ(prices(), QStringList());
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.back().text, c.refusal);
        }
    }
}

}  // namespace
