/*
 * Tests the à la carte menu-line screens: the browse over the lines of a date, the entry dialog,
 * copying a day onto another, and the printed list. The fixture prices two dishes of store 1000
 * and one material of store 201. It also keeps today and the last day of the previous month, which
 * `closeMonth` marks as closed. Handlers queued in `dialogs` drive each modal dialog. `newTexts`
 * returns the messages raised since its last call, so calling it and ignoring the result drops
 * earlier ones.
 */
#include "CartFormsFixture.h"

#include "alacarte/forms/CartEtlap.h"
#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "shell/Datum.h"
#include "widgets/FlEdit.h"
#include "widgets/EntryDateBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::alacarte;

namespace {

// The refusal for a line in a closed month; modify and delete each raise it once.
const QString kLezart = QString::fromUtf8("Már lezárta ezt a hónapot!\rErre a hónapra étlapot nem módosíthat!");

// Adds month closing and record selection to the à la carte test bed.
class CartEtlapTest : public CartFormTest {
protected:
    void SetUp() override
    {
        CartFormTest::SetUp();
        // Arguments are store, item, margin and fixed price. Store 201's item is a material
        // counted in whole units.
        price("1000", "0001", 0, 500);
        price("1000", "0002", 0, 400);
        price("201", "0000", 0, 100);  // K0 liszt, whole units
        today = QDate::currentDate();
        // The first day of this month minus one day, e.g. today 2024-03-15 gives 2024-02-29.
        closed = QDate(today.year(), today.month(), 1).addDays(-1);
    }
    // Writes the closing both to the table and to the context, so the browse and the dialog both
    // see it.
    void closeMonth()
    {
        exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES (:d)", {{":d", closed}});
        ctx().LezartHoDat = closed;
    }
    // Moves the browse's current record to the line with this id, so the next button acts on it.
    void select(TfrmTallozasCartEtlap& b, qint64 azon)
    {
        ASSERT_TRUE(b.tblTmp().Locate("EtlapAzon", azon));
    }
    QDate today, closed;
};

// The closed month is the line's own: whatever day the picker shows.
TEST_F(CartEtlapTest, AClosedMonthRefusesItsLinesAndAnIssuedLineStays)
{
    // One line in the closed month, one open today, and one issued: netto 0 rather than the
    // default -1 that marks an open line.
    const qint64 old = cartLine(closed, "01", "1000", "0001", 1, 5);
    const qint64 open = cartLine(today, "01", "1000", "0001", 1, 5);
    const qint64 issued = cartLine(today, "02", "1000", "0002", 1, 2, 0);
    closeMonth();
    TfrmTallozasCartEtlap browse(ctx());
    // The browse opens on today and lists only today's two lines. Checking `chkDatum` drops the
    // date filter, shows all three and disables copying.
    EXPECT_EQ(browse.dtpEtlap->date(), today);
    EXPECT_EQ(browse.tblTmp().RecordCount(), 2);
    browse.chkDatum->setChecked(true);
    EXPECT_FALSE(browse.btnMasol->isEnabled());
    EXPECT_EQ(browse.tblTmp().RecordCount(), 3);

    // Both refusals come before any dialog opens, which is why `dialogsShown` stays 0 below.
    select(browse, old);
    browse.btnModosit->click();
    browse.btnTorol->click();
    EXPECT_EQ(newTexts(), QStringList({kLezart, kLezart}));
    EXPECT_EQ(messages.back().caption, QString::fromUtf8("Figyelmeztetés!"));
    select(browse, issued);
    browse.btnModosit->click();
    browse.btnTorol->click();
    EXPECT_EQ(newTexts(), QStringList({QString::fromUtf8("A tétel nem módosítható!\rMár ki lett adva a raktárból kiszabattal."),
                                       QString::fromUtf8("A tétel nem törölhető!\rMár ki lett adva a raktárból kiszabattal.")}));
    EXPECT_EQ(dialogsShown, 0);

    // An open line: the dialog cannot move it into the closed month.
    select(browse, open);
    // The date picker's earliest day is the first day of the open month, so the line cannot be
    // moved back.
    dialogs.push_back([&](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjCartEtlap*>(d);
        EXPECT_EQ(dlg->dtpEtlap->earliest(), closed.addDays(1));
        EXPECT_EQ(dlg->edtFo->text(), "5");
        dlg->edtFo->SetValue(7);
        dlg->btnRogzit->click();
        return dlg->result();
    });
    browse.btnModosit->click();
    EXPECT_EQ(scalar("SELECT Letszam FROM \"Raktar_1\\CartEtlap.DB\" WHERE EtlapAzon = :a", {{":a", open}}).toInt(), 7);
    EXPECT_EQ(rows("CartEtlap.DB"), 3);
}

TEST_F(CartEtlapTest, TheDialogOffersPricedItemsWithTheirUnitsAndStaysOpenForTheNextLine)
{
    // A dish without a price row, which the dialog must leave out of its list.
    exec("INSERT INTO \"Raktar_1\\ReceptFej.DB\" (EtelKod, Megnevezes) VALUES ('0003', 'Nincs ára')");
    dialogs.push_back([&](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjCartEtlap*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("Új adat felvitele"));
        EXPECT_EQ(dlg->dbcEtkTip->currentText(), "Levesek");
        EXPECT_EQ(dlg->dbcAnyag->count(), 2);  // the two priced dishes only
        EXPECT_EQ(dlg->lblMertegys->text(), "adag");
        EXPECT_EQ(dlg->edtMennyiseg->Digits(), 2);
        EXPECT_EQ(dlg->edtMennyiseg->text(), "1,00");
        // Quantity 0 is refused and nothing is saved.
        dlg->edtMennyiseg->SetValue(0);
        dlg->btnRogzit->click();
        EXPECT_EQ(messages.back().text, QString::fromUtf8("Túl kevés a megadott mennyiség, vagy létszám!"));
        // 0.5 portions for 12 people saves, and the dialog resets for another line instead of
        // closing.
        dlg->edtMennyiseg->SetValue(0.5);
        dlg->edtFo->SetValue(12);
        dlg->btnRogzit->click();
        // Ready for the next line: a dish again, 1 and 1.
        EXPECT_TRUE(dlg->rbRecept->isChecked());
        EXPECT_EQ(dlg->edtFo->text(), "1");
        dlg->edtMennyiseg->setText("1,25");
        dlg->dbcEtkTip->setCurrentIndex(1);
        // Group 02 with materials offers only store 201's priced material, in whole units.
        dlg->rbAnyag->click();
        EXPECT_EQ(dlg->dbcAnyag->count(), 1);  // K0 liszt
        EXPECT_EQ(dlg->lblMertegys->text(), "kilogramm");
        EXPECT_EQ(dlg->edtMennyiseg->Digits(), 0);  // whole units
        // What was typed is not rounded away: the save refuses it on the field.
        EXPECT_EQ(dlg->edtMennyiseg->text(), "1,25");
        dlg->btnRogzit->click();
        EXPECT_TRUE(messages.back().text.startsWith(QString::fromUtf8("Hibás a bevitt adat!\r„1,25”: a mező 0 és 1\u00A0000 "
                                                                      "közötti egész számot vár")))
            << messages.back().text.toStdString();
        dlg->edtMennyiseg->SetValue(2);
        // 2 is a whole number, so the second line saves; the handler then rejects the dialog.
        dlg->btnRogzit->click();
        return int(QDialog::Rejected);
    });
    TfrmTallozasCartEtlap browse(ctx());
    browse.btnFelvitel->click();
    db::Statement st(database(), "SELECT Datum, Csoport, FokSzam, Etelkod, Mennyiseg, Letszam, NettoAnyag "
                                 "FROM \"Raktar_1\\CartEtlap.DB\" ORDER BY EtlapAzon");
    QStringList got;
    while (st.step()) {
        EXPECT_EQ(st.value(0).toDate(), today);
        got << QStringList{st.value(1).toString(), st.value(2).toString(), st.value(3).toString(),
                           QString::number(st.real(4)), QString::number(st.int64(5)), QString::number(st.real(6))}
                   .join('|');
    }
    // New lines get NettoAnyag -1. The material line keeps the reset head count of 1.
    EXPECT_EQ(got, QStringList({"01|1000|0001|0.5|12|-1", "02|201|0000|2|1|-1"}));
    EXPECT_EQ(browse.tblTmp().RecordCount(), 2);

    // A line whose dish lost its price opens with the message and another dish to choose.
    exec("DELETE FROM \"Raktar_1\\CartBear.DB\" WHERE Etelkod = '0001' AND FokSzam = '1000'");
    ASSERT_TRUE(browse.tblTmp().Locate("Etelkod", "0001"));
    // Drops the earlier messages, so `first()` below is the warning raised by the modify.
    newTexts();
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjCartEtlap*>(d);
        EXPECT_EQ(dlg->dbcAnyag->currentText(), "Palacsinta");
        dlg->btnRogzit->click();
        return dlg->result();
    });
    browse.btnModosit->click();
    EXPECT_EQ(newTexts().first(),
              QString::fromUtf8("A módosítandó étel nincs beárazva!\rElőször árazza be, vagy válasszon másik ételt!"));
    // No line used 0002 before, so the single match is the modified line.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\CartEtlap.DB\" WHERE Etelkod = '0002'").toInt(), 1);
}

TEST_F(CartEtlapTest, ADayIsCopiedOntoAnotherAndTheListShowsWhatTheGridShows)
{
    cartLine(today, "01", "1000", "0001", 1, 5);
    cartLine(today, "02", "1000", "0002", 1, 2, 0);  // issued: copied as open
    const QDate target = today.addDays(1);
    // Queues a handler that answers the target-date prompt with `d` and confirms it.
    const auto answerDate = [this](const QDate& d) {
        dialogs.push_back([d](QDialog* dlg) {
            auto* prompt = dynamic_cast<shell::TfrmDatum*>(dlg);
            EXPECT_EQ(prompt->Label1->text(), QString::fromUtf8("Cél dátum:"));
            prompt->DateTimePicker1->setDate(d);
            prompt->btnOK->click();
            return prompt->result();
        });
    };
    TfrmTallozasCartEtlap browse(ctx());
    // Copying today onto itself is refused. The next two copies onto the same target both succeed,
    // and each adds today's two lines.
    answerDate(today);
    browse.btnMasol->click();
    answerDate(target);
    browse.btnMasol->click();
    answerDate(target);
    browse.btnMasol->click();
    EXPECT_EQ(newTexts(), QStringList({QString::fromUtf8("Hibás értékadás!\rNem másolható önmagára!"),
                                       QString::fromUtf8("Az étlap másolása megtörtént."),
                                       QString::fromUtf8("Az étlap másolása megtörtént.")}));
    // 2 copies × 2 lines = 4 open lines on the target; the issued line arrives with -1 as well.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\CartEtlap.DB\" WHERE Datum = :d AND NettoAnyag = -1",
                     {{":d", target}})
                  .toInt(),
              4);

    // One day: its date under the title and no date column; every day: "összes dátum".
    capturePreview();
    // A single day prints its date and no date column. Checking `chkDatum` switches to all dates
    // with a date column.
    browse.btnPrint->click();
    QStringList t = pageTexts();
    EXPECT_TRUE(t.contains(QString::fromUtf8("A la Carte étlap")));
    EXPECT_TRUE(t.contains(hu::DateToStr(today)));
    EXPECT_FALSE(t.contains(QString::fromUtf8("Dátum")));
    EXPECT_TRUE(t.contains("Levesek"));
    browse.chkDatum->setChecked(true);
    capturePreview();
    browse.btnPrint->click();
    t = pageTexts();
    EXPECT_TRUE(t.contains(QString::fromUtf8("összes dátum")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("Dátum")));
    EXPECT_TRUE(t.contains(hu::DateToStr(target)));
}

}  // namespace

namespace {

// The headcount holds what was typed: a minus stays in the box and the save refuses it with
// the range, a thousands blank is taken; nothing is saved from part of a text.
TEST_F(CartEtlapTest, TheHeadcountIsTakenWholeOrRefused)
{
    // Each typed head count is either refused with a message or saved as the given number.
    const struct {
        const char* typed;
        const char* refusal;  // how the message goes on; nullptr: saved
        int saved;
    } cases[] = {
        {"-5", "A szám 0 és 1\u00A0000\u00A0000 közötti lehet", 0},
        {"1e3", "„1e3” nem szám", 0},
        {"12 34", "„12 34” nem szám", 0},
        {"1 000", nullptr, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from an empty table and no pending messages, with a fresh browse.
        exec("DELETE FROM \"Raktar_1\\CartEtlap.DB\"");
        newTexts();
        dialogs.push_back([&](QDialog* d) {
            auto* dlg = dynamic_cast<TfrmUjCartEtlap*>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(QDialog::Rejected);
            // Selecting all first means the typed text replaces the default "1".
            dlg->edtFo->selectAll();
            // Real key clicks reach the field's input handling, which `setText` would bypass.
            QTest::keyClicks(dlg->edtFo, QString::fromUtf8(c.typed));
            EXPECT_EQ(dlg->edtFo->text(), QString::fromUtf8(c.typed));
            EXPECT_TRUE(newTexts().isEmpty()) << "typing says nothing yet";
            dlg->btnRogzit->click();
            const QStringList said = newTexts();
            if (c.refusal) {
                EXPECT_EQ(said.size(), 1);
                EXPECT_TRUE(!said.isEmpty() && said[0].startsWith("Hibás a bevitt adat!\r" + QString::fromUtf8(c.refusal)))
                    << said.join('|').toStdString();
                EXPECT_EQ(dlg->edtFo->text(), QString::fromUtf8(c.typed)) << "the text stays whole";
            }
            // One attempt per case. A case that saved has already written its row before the
            // reject.
            return int(QDialog::Rejected);
        });
        TfrmTallozasCartEtlap browse(ctx());
        browse.btnFelvitel->click();
        // Refused cases leave the table empty, and "1 000" is stored as 1000.
        EXPECT_EQ(rows("CartEtlap.DB"), c.refusal ? 0 : 1);
        if (!c.refusal) {
            EXPECT_EQ(scalar("SELECT Letszam FROM \"Raktar_1\\CartEtlap.DB\"").toInt(), c.saved);
        }
    }
}

}  // namespace
