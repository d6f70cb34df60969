// The receipt document form driven as a user does: header, items, the price
// fields, the saves with their refusals, modify mode, the print and the menu.
#include "ReceiptFixture.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"

#include "shell/MainWindow.h"
#include "stock/forms/RaktarBevitel.h"
#include "widgets/Lookup.h"

#include "widgets/EntryDateBox.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QWindow>
#include <functional>

using namespace gabrolix;
using namespace gabrolix::stockforms;
using gabrolix::shell::frmSetup;

namespace {

class RaktarBevitelTest : public ReceiptTest {
protected:
    struct Prices {
        double netUnit, grossUnit, netTotal, grossTotal, vat;
    };
    static void expectPrices(const TfrmRaktarBevitel& f, const Prices& p)
    {
        EXPECT_NEAR(f.edtNeEar->Value(), p.netUnit, 1e-9);
        EXPECT_NEAR(f.edtBrEar->Value(), p.grossUnit, 1e-9);
        EXPECT_NEAR(f.edtNeOar->Value(), p.netTotal, 1e-9);
        EXPECT_NEAR(f.edtBrOar->Value(), p.grossTotal, 1e-9);
        EXPECT_NEAR(f.edtOAfa->Value(), p.vat, 1e-9);
    }
    int ledgerRows() { return rows("Raktar.DB"); }
};

TEST_F(RaktarBevitelTest, NewModeStartsFromTheDefaults)
{
    ctx().IniFile->WriteString("DefaultValues", "DefaultPartner", "00003");
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "102");
    auto f = newForm();
    EXPECT_EQ(f->windowTitle(), "Bevételi bizonylat felvitele");
    EXPECT_EQ(f->edtBizSorsz->text(), "00000001");
    EXPECT_EQ(f->dtpBizDatum->date(), today);
    EXPECT_EQ(f->dbcMozgnem->currentText(), "Beszerzés");  // "01"
    EXPECT_EQ(f->dbcPartner->currentText(), "Béta Bt.");
    EXPECT_EQ(f->lblCim->text(), "1011 Budapest, Fő u. 2.");
    EXPECT_EQ(f->dbcAnyag->currentText(), "Szappan");
    EXPECT_EQ(f->edtAnyagKod->text(), "0001");
    EXPECT_EQ(f->lblMertegys->text(), "DB");
    EXPECT_EQ(f->dbcAfa->currentText(), "27");
    EXPECT_EQ(f->edtMennyiseg->Digits(), 0);
    EXPECT_EQ(f->lblSorszam->text(), QString::number(today.year()) + "/00001");
    EXPECT_EQ(f->lblNetto->text(), "0,00 Ft");
    // Only receipt types are offered.
    for (int i = 0; i < f->dbcMozgnem->count(); ++i)
        EXPECT_TRUE(QStringList({"00", "01", "02"}).contains(f->dbcMozgnem->itemData(i).toString()));

    // Unknown defaults: the first partner by name, the first ledger number.
    ctx().IniFile->WriteString("DefaultValues", "DefaultPartner", "99999");
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "999");
    auto g = newForm();
    EXPECT_EQ(g->dbcPartner->currentText(), "Alfa Kft.");
    EXPECT_EQ(widgets::LookupKey(g->dbcFokszam), "101");
    EXPECT_EQ(g->dbcAnyag->currentText(), "Cukor");  // the first by name
}

TEST_F(RaktarBevitelTest, DateBoxLimits)
{
    {
        ctx().LezartHoDat = QDate(today.year(), 1, 31);
        TfrmRaktarBevitel f(ctx());
        EXPECT_EQ(f.dtpBizDatum->earliest(), QDate(today.year(), 2, 1));
        EXPECT_EQ(f.dtpBizDatum->latest(), QDate(today.year() + 1, 12, 31));
    }
    // Nothing closed, or only days of the year before: the work year's first day.
    for (const QDate& lezart : {QDate(), QDate(today.year() - 1, 6, 30)}) {
        ctx().LezartHoDat = lezart;
        TfrmRaktarBevitel f(ctx());
        EXPECT_EQ(f.dtpBizDatum->earliest(), QDate(today.year(), 1, 1));
    }
}

// A date typed before the earliest one (a closed month) stays in the box and is refused
// with the closed-month message, one before the work year with the work year's naming
// the first day allowed, closed month or not; nothing is posted. One past the last year
// is refused with the last day it may be. The header keeps the identifier of the date
// taken before: a refused one opens no counter of its year.
TEST_F(RaktarBevitelTest, DateOutsideTheBoxLimitsStaysTypedAndIsRefused)
{
    const QString beforeYear("A munkaév első napja előtti dátumra nem vihet fel anyagmozgást!\r"
                             "A legkorábbi megengedett dátum: %1");
    const struct {
        QDate lezart;
        QDate typed;
        QString message;
    } cases[] = {
        {today.addDays(-1), today.addDays(-1), "Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!"},
        {today.addDays(-1), QDate(today.year() + 2, 1, 1),
         QString("Hibás a bevitt adat!\rA dátum legkésőbb %1. 12. 31. lehet.").arg(today.year() + 1)},
        {today.addDays(-1), QDate(today.year() - 1, 12, 20), beforeYear.arg(today.toString("yyyy. MM. dd."))},
        {QDate(), QDate(today.year() - 1, 11, 20), beforeYear.arg(QString("%1. 01. 01.").arg(today.year()))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toString(Qt::ISODate).toStdString());
        ctx().LezartHoDat = c.lezart;
        auto f = newForm();
        EXPECT_EQ(f->dtpBizDatum->date(), today);
        type(f->edtMennyiseg, "1");
        type(f->edtNeEar, "10");
        const QString shown = f->lblSorszam->text();
        f->dtpBizDatum->setDate(c.typed);  // as typed: the box's own limits put nothing back
        EXPECT_EQ(f->lblSorszam->text(), shown);
        if (c.typed.year() != today.year()) {
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Sorszam.DB\" WHERE Ev = :y",
                             {{":y", QString::number(c.typed.year())}}),
                      0);
        }
        messages.clear();
        f->btnRogzit->click();
        EXPECT_EQ(f->dtpBizDatum->date(), c.typed);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(ledgerRows(), 0);
    }
}

// Esc closes the document window; an item typed but not posted is asked about first,
// and "Nem" keeps it. Nothing typed, or everything posted, closes without a question.
TEST_F(RaktarBevitelTest, EscWithAnUnpostedItemAsksFirst)
{
    const QString question = "A beírt tétel nincs rögzítve, bezáráskor elvész!\rValóban bezárja a bizonylatot?";
    {
        auto f = newForm();
        messages.clear();
        QTest::keyClick(f.get(), Qt::Key_Escape);
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(f->isVisible());
    }
    auto f = newForm();
    type(f->edtMennyiseg, "3");
    messages.clear();
    answers = {7};
    QTest::keyClick(f->edtMennyiseg, Qt::Key_Escape);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, question);
    EXPECT_TRUE(f->isVisible()) << "Nem";
    EXPECT_EQ(f->edtMennyiseg->text(), "3");
    type(f->edtNeEar, "10");
    f->btnRogzit->click();
    ASSERT_EQ(ledgerRows(), 1);
    messages.clear();
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(messages.empty()) << "posted: nothing to lose";
    EXPECT_FALSE(f->isVisible());

    auto g = newForm();
    type(g->edtNeEar, "10");
    answers = {6};
    g->btnMegse->click();
    EXPECT_FALSE(g->isVisible()) << "Igen";
}

// The edge cases of the receipt form, each on an empty ledger.
TEST_F(RaktarBevitelTest, EdgeCases)
{
    const QString year = QString::number(today.year());
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"the proposal stays until an item is posted, then grows by one",
         [&] {
             EXPECT_EQ(newForm()->edtBizSorsz->text(), "00000001");
             auto f = newForm();
             EXPECT_EQ(f->edtBizSorsz->text(), "00000001");
             item(*f, "101", "1", "2", "10");
             f->btnRogzitClick();
             EXPECT_EQ(ledgerRows(), 1);
             EXPECT_EQ(newForm()->edtBizSorsz->text(), "00000002");
         }},
        {"another ledger number: its first material, VAT code and totals from the unit price",
         [&] {
             auto f = newForm();
             type(f->edtMennyiseg, "2");
             type(f->edtNeEar, "10");
             expectPrices(*f, {10, 10.5, 20, 21, 1});  // Cukor at 5 %
             choose(f->dbcFokszam, "102");
             EXPECT_EQ(f->dbcAnyag->currentText(), "Szappan");
             EXPECT_EQ(f->edtAnyagKod->text(), "0001");
             EXPECT_EQ(widgets::LookupKey(f->dbcAfa), "01");
             expectPrices(*f, {10, 12.7, 20, 25.4, 5.4});  // at 27 %
         }},
        {"a typed quantity updates the totals; a gross total without quantity zeroes both unit prices",
         [&] {
             auto f = newForm();
             type(f->edtNeEar, "3,5");
             type(f->edtMennyiseg, "3");
             expectPrices(*f, {3.5, 3.67, 10.5, 11.02, 0.52});
             type(f->edtMennyiseg, "0");
             type(f->edtBrOar, "127");
             expectPrices(*f, {0, 0, 120.95, 127, 6.05});
         }},
        {"a material number is sought zero-padded; a number beyond 9999 is refused",
         [&] {
             auto f = newForm();
             type(f->edtAnyagKod, "12");
             enter(f->edtAnyagKod);
             EXPECT_EQ(f->dbcAnyag->currentText(), "Tej");
             EXPECT_EQ(f->edtAnyagKod->text(), "0012");
             EXPECT_EQ(f->lblMertegys->text(), "L");
             EXPECT_EQ(f->edtMennyiseg->Digits(), 1);
             EXPECT_EQ(QApplication::focusWidget(), f->dbcAnyag);
             f->edtAnyagKod->setFocus();
             type(f->edtAnyagKod, "10000");
             enter(f->edtAnyagKod);
             type(f->edtAnyagKod, "99");
             enter(f->edtAnyagKod);
             EXPECT_EQ(texts(), QStringList({"Hibás keresési értékadás!\rEz a mezőfajta csak 0..9999 közötti számot "
                                             "tartalmazhat!",
                                             "A keresett elem nem található!"}));
             EXPECT_EQ(messages[1].caption, "Figyelmeztetés");
             EXPECT_EQ(f->dbcAnyag->currentText(), "Tej");  // still chosen
             EXPECT_EQ(QApplication::focusWidget(), f->edtAnyagKod);
         }},
        {"another year shows that year's next identifier while the document is not there",
         [&] {
             exec("INSERT INTO \"Raktar_1\\Sorszam.DB\" (Ev, Sorsz) VALUES (:y, '00005')", {{":y", year}});
             auto f = newForm();
             EXPECT_EQ(f->lblSorszam->text(), year + "/00005");
             EXPECT_TRUE(f->UjBizonylat);
             f->dtpBizDatum->setDate(QDate(today.year() + 1, 1, 15));
             EXPECT_EQ(f->lblSorszam->text(), QString::number(today.year() + 1) + "/00001");
             EXPECT_EQ(scalar("SELECT Sorsz FROM \"Raktar_1\\Sorszam.DB\" WHERE Ev = :y",
                              {{":y", QString::number(today.year() + 1)}}),
                       "00001");
             f->dtpBizDatum->setDate(today);
             EXPECT_EQ(f->lblSorszam->text(), year + "/00005");
         }},
        {"a modification the walk refuses closes the form; one a check refuses keeps it open",
         [&] {
             const qint64 r1 = post("00000001", today, "01", "101", "0001", 10, 100);
             const qint64 r2 = post("00000001", today, "01", "101", "0002", 4, 40);
             post("00000002", today, "03", "101", "0001", 8, 0, "00001");
             {
                 TfrmRaktarBevitel f(ctx());
                 ASSERT_TRUE(f.PrepareModify(r1));
                 f.setResult(-1);
                 type(f.edtMennyiseg, "5");
                 f.btnRogzitClick();
                 EXPECT_EQ(f.result(), QDialog::Accepted);
                 EXPECT_EQ(texts().last(), "A készletek negatívba fordulnának, így\ra módosítás nem lett végrehajtva!");
                 EXPECT_EQ(field(r1, "TetelMenny").toDouble(), 10);
             }
             {
                 TfrmRaktarBevitel f(ctx());
                 ASSERT_TRUE(f.PrepareModify(r2));
                 f.setResult(-1);
                 type(f.edtAnyagKod, "1");
                 enter(f.edtAnyagKod);
                 f.btnRogzitClick();
                 EXPECT_EQ(f.result(), -1);
                 EXPECT_EQ(texts().last(),
                           "Ezen a bizonylaton már létezik ilyen anyag!\rEgy bizonylaton nem lehetnek azonos anyagok!");
                 EXPECT_EQ(field(r2, "NyilvSzam"), "0002");
             }
         }},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        resetLedger();
        run();
    }
}

// Whichever price field is typed, the others follow; the VAT total cannot be typed.
TEST_F(RaktarBevitelTest, PriceFields)
{
    auto f = newForm();  // Cukor, 5 %
    type(f->edtMennyiseg, "3");
    const struct {
        const char* what;
        widgets::FlEdit* field;
        const char* typed;
        Prices want;
    } cases[] = {
        {"net unit", f->edtNeEar, "3,5", {3.5, 3.67, 10.5, 11.02, 0.52}},
        {"gross unit", f->edtBrEar, "3,67", {3.5, 3.67, 10.49, 11.01, 0.52}},
        {"net total", f->edtNeOar, "10,5", {3.5, 3.67, 10.5, 11.02, 0.52}},
        {"gross total", f->edtBrOar, "11,02", {3.5, 3.67, 10.5, 11.02, 0.52}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        type(c.field, c.typed);
        expectPrices(*f, c.want);
    }
    EXPECT_TRUE(f->edtOAfa->isReadOnly());
    // Another VAT code: the totals again from the unit price.
    choose(f->dbcAfa, "01");
    expectPrices(*f, {3.5, 4.45, 10.5, 13.34, 2.84});
    // What the field cannot take is refused when it is left: the text stays whole with the
    // focus on it, and no figure stands for a part of it.
    f->edtNeEar->setFocus();
    type(f->edtNeEar, "1,234");
    f->edtMennyiseg->setFocus();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith("Hibás a bevitt adat!\rA szám ")) << texts()[0].toStdString();  // the range named
    EXPECT_EQ(f->edtNeEar->text(), "1,234");
    EXPECT_EQ(QApplication::focusWidget(), f->edtNeEar);
    for (const QLineEdit* e : {f->edtBrEar, f->edtNeOar, f->edtBrOar, f->edtOAfa})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    type(f->edtNeEar, "1,23");
    expectPrices(*f, {1.23, 1.56, 3.69, 4.69, 1.0});
}

// A text a box cannot take stays whole in it, the focus on it, and nothing is computed or
// posted from the part of it before the fault; a thousands blank is taken, never cut.
TEST_F(RaktarBevitelTest, RefusedTextsStayWholeAndNothingIsPostedFromThem)
{
    const struct {
        const char* box;
        const char* typed;
        const char* why;       // how the message goes on after "Hibás a bevitt adat!"; nullptr: taken
        const char* netTotal;  // the net total shown then
    } cases[] = {
        {"edtMennyiseg", "1e3", "„1e3” nem szám", ""},
        {"edtMennyiseg", "12,345.6", "„12,345.6” nem szám", ""},
        {"edtMennyiseg", "99999999", "A szám -10\u00A0000\u00A0000 és 10\u00A0000\u00A0000 közötti lehet", ""},
        {"edtMennyiseg", "1 000", nullptr, "10\u00A0000,00"},
        {"edtNeEar", "123456789012", "A szám -10\u00A0000\u00A0000 és 10\u00A0000\u00A0000 közötti lehet", ""},
        {"edtNeEar", "1e3", "„1e3” nem szám", ""},
        {"edtNeEar", "1 000", nullptr, "3\u00A0000,00"},
        {"edtBrOar", "12,345.6", "„12,345.6” nem szám", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + ": " + c.typed);
        auto f = newForm();
        choose(f->dbcAnyag, "0001");  // Liszt, two decimals
        type(f->edtMennyiseg, "3");
        type(f->edtNeEar, "10");
        auto* box = f->findChild<widgets::FlEdit*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        messages.clear();
        type(box, QString::fromUtf8(c.typed));
        enter(box);  // on along the entry order
        EXPECT_EQ(Spaces(f->edtNeOar->text()), Spaces(QString::fromUtf8(c.netTotal)));
        if (!c.why) {
            EXPECT_TRUE(messages.empty()) << texts().join('|').toStdString();
            EXPECT_NE(QApplication::focusWidget(), box);
            continue;
        }
        const QString why = "Hibás a bevitt adat!\r" + QString::fromUtf8(c.why);
        ASSERT_EQ(texts().size(), 1);
        EXPECT_TRUE(texts()[0].startsWith(why)) << texts()[0].toStdString();
        EXPECT_EQ(box->text(), QString::fromUtf8(c.typed)) << "the whole text stays";
        EXPECT_EQ(QApplication::focusWidget(), box) << "the focus stays";
        // A click on Rögzít: the box's refusal once more, nothing posted.
        messages.clear();
        QTest::mouseClick(f->btnRogzit, Qt::LeftButton);
        ASSERT_EQ(texts().size(), 1);
        EXPECT_TRUE(texts()[0].startsWith(why)) << texts()[0].toStdString();
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(ledgerRows(), 0);
    }
    // "Mégse" clicked leaves the box without a word about it: only the closing question.
    auto f = newForm();
    f->edtMennyiseg->setFocus();
    type(f->edtMennyiseg, "1e3");
    messages.clear();
    answers = {6};
    QTest::mouseClick(f->btnMegse, Qt::LeftButton);
    EXPECT_EQ(texts(), QStringList({"A beírt tétel nincs rögzítve, bezáráskor elvész!\rValóban bezárja a bizonylatot?"}));
    EXPECT_FALSE(f->isVisible());
}

// A date box left unread with a text that is no date (its window lost the focus, and a
// question of the form then moved it on): the save refuses the text as the box would,
// the text stays and the focus goes back to it; nothing is posted with the date the box
// held before.
TEST_F(RaktarBevitelTest, ASaveRefusesADateTextLeftUnread)
{
    auto f = newForm();
    choose(f->dbcAnyag, "0001");
    type(f->edtMennyiseg, "3");
    type(f->edtNeEar, "10");
    f->dtpLejarat->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->dtpLejarat, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f->dtpLejarat, "abc");
    f->edtMennyiseg->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_EQ(f->dtpLejarat->text(), "abc");
    messages.clear();
    QTest::mouseClick(f->btnRogzit, Qt::LeftButton);
    EXPECT_EQ(texts(), QStringList({widgets::DateEdit::BadDateText}));
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_EQ(f->dtpLejarat->text(), "abc");
    EXPECT_TRUE(f->dtpLejarat->hasFocus());
}

// The refusals of a save: their messages in order, nothing written, and the
// recipe flag set by every press in new mode.
TEST_F(RaktarBevitelTest, SaveRefusals)
{
    const QString year = QString::number(today.year());
    const struct {
        const char* what;
        std::function<void(TfrmRaktarBevitel&)> prepare;
        QStringList messages;
        int rowsAfter;
    } cases[] = {
        {"quantity 0",
         [&](TfrmRaktarBevitel& f) { type(f.edtNeEar, "10"); },
         {"Nem lehet 0 mennyiség, vagy érték!"},
         0},
        {"closed month",
         [&](TfrmRaktarBevitel& f) {
             exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES (:d)", {{":d", today}});
             type(f.edtMennyiseg, "1");
         },
         {"Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!"},
         0},
        {"document number not 8 digits: the proposal comes back",
         [&](TfrmRaktarBevitel& f) {
             type(f.edtMennyiseg, "1");
             f.edtBizSorsz->setText("12");
         },
         {"Hibás értékadás!\rA bizonylat sorszáma csak pozitív egész szám lehet!"},
         0},
        {"the material is already on the document",
         [&](TfrmRaktarBevitel& f) {
             post("00000001", today, "01", "101", "0002", 1, 10);
             type(f.edtBizSorsz, "00000001");  // on purpose, though it is the proposal
             type(f.edtMennyiseg, "1");
         },
         {"Ezen a bizonylaton már létezik ilyen anyag!\rEgy bizonylaton nem lehetnek azonos anyagok!"},
         1},
        {"a second opening row in the year",
         [&](TfrmRaktarBevitel& f) {
             post("00000005", QDate(today.year(), 1, 1), "00", "101", "0002", 1, 10);
             chooseText(f.dbcMozgnem, "Nyitó készlet");
             type(f.edtMennyiseg, "1");
         },
         {"Már van nyitótétel ebből az anyagból!\rKérem válasszon más mozgásnemet!"},
         1},
        {"outside the work year: a warning, then the item is posted",
         [&](TfrmRaktarBevitel& f) {
             ctx().MunkaEv = QString::number(today.year() - 1);
             type(f.edtMennyiseg, "1");
         },
         {"A megadott dátum kívül esik a munkaéven!\rFolytathatja a munkát."},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetLedger();
        ctx().MunkaEv = year;
        frmSetup->SetTapValt(false);
        auto f = newForm();
        const int before = ledgerRows();
        c.prepare(*f);
        messages.clear();
        f->btnRogzitClick();
        EXPECT_EQ(texts(), c.messages);
        EXPECT_EQ(ledgerRows(), c.rowsAfter) << before;
        EXPECT_TRUE(frmSetup->GetTapValt());
        EXPECT_TRUE(f->btnRogzit->isEnabled());
    }
    // The bad number was replaced by the proposal.
    resetLedger();
    auto f = newForm();
    f->edtBizSorsz->setText("12");
    f->btnRogzitClick();
    EXPECT_EQ(f->edtBizSorsz->text(), "00000001");
}

// Where a refused save puts the focus.
TEST_F(RaktarBevitelTest, RefusalsMoveTheFocus)
{
    exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" (FokonyviSzam, Megnevezes) VALUES ('103', 'Üres')");
    const struct {
        const char* what;
        std::function<void(TfrmRaktarBevitel&)> prepare;
        const char* focus;
    } cases[] = {
        {"closed month",
         [&](TfrmRaktarBevitel&) {
             exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum) VALUES (:d)", {{":d", today}});
         },
         "dtpBizDatum"},
        {"no material", [&](TfrmRaktarBevitel& f) { choose(f.dbcFokszam, "103"); }, "dbcAnyag"},
        {"document number", [&](TfrmRaktarBevitel& f) { f.edtBizSorsz->setText("123"); }, "edtBizSorsz"},
        {"before the opening row",
         [&](TfrmRaktarBevitel& f) {
             post("00000009", today, "00", "101", "0002", 1, 10);
             f.dtpBizDatum->setDate(today.addDays(-1));
         },
         "dbcMozgnem"},
        {"a second opening row",
         [&](TfrmRaktarBevitel& f) {
             post("00000009", QDate(today.year(), 1, 1), "00", "101", "0002", 1, 10);
             chooseText(f.dbcMozgnem, "Nyitó készlet");
         },
         "dbcMozgnem"},
        {"quantity 0", [&](TfrmRaktarBevitel& f) { f.edtMennyiseg->SetValue(0); }, "edtMennyiseg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetLedger();
        auto f = newForm();
        type(f->edtMennyiseg, "1");
        f->btnRogzit->setFocus();  // as the click on it does
        c.prepare(*f);
        messages.clear();
        f->btnRogzitClick();
        EXPECT_EQ(ledgerRows(), scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '00'").toInt());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
    }
}

TEST_F(RaktarBevitelTest, PartnerOfAnExistingDocumentIsTakenOver)
{
    post("00000001", today, "01", "101", "0001", 1, 10, "00003");
    auto f = newForm();
    f->edtBizSorsz->setText("00000001");
    type(f->edtMennyiseg, "1");
    EXPECT_EQ(widgets::LookupKey(f->dbcPartner), "00002");
    f->btnRogzitClick();
    EXPECT_EQ(texts(), QStringList({"Nem írt be szállítót, vagy ez a bizonylat már létezik!\r"
                                    "Létező bizonylatnál nem változtathat szállítót!"}));
    EXPECT_EQ(widgets::LookupKey(f->dbcPartner), "00003");
    EXPECT_EQ(f->lblCim->text(), "1011 Budapest, Fő u. 2.");
    EXPECT_EQ(rows("Raktar.DB"), 1);
    f->btnRogzitClick();  // the corrected partner goes through
    EXPECT_EQ(rows("Raktar.DB"), 2);
}

// Another workstation's document took the proposal after the form opened: the
// first item goes to the next number, which the form then shows, and says so;
// the next item joins that document.
TEST_F(RaktarBevitelTest, ProposalTakenMeanwhileGoesToTheNextNumber)
{
    auto f = newForm();
    ASSERT_EQ(f->edtBizSorsz->text(), "00000001");
    post("00000001", today, "01", "102", "0001", 1, 10, "00003");  // the other workstation
    item(*f, "101", "1", "2", "10");
    f->btnRogzitClick();
    EXPECT_EQ(texts(), QStringList({"A(z) 00000001 bizonylatszámot közben egy másik bizonylat kapta meg ezen a napon.\r"
                                    "A tétel a(z) 00000002 számú bizonylatra került."}));
    EXPECT_EQ(f->edtBizSorsz->text(), "00000002");
    messages.clear();
    item(*f, "101", "2", "3", "10");
    f->btnRogzitClick();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = '00000002' AND PartAzon = '00002'")
                  .toInt(),
              2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = '00000001'").toInt(), 1);
}

TEST_F(RaktarBevitelTest, EnterMovesAlongTheEntryOrder)
{
    auto f = newForm();
    f->edtBizSorsz->setFocus();
    const QWidget* order[] = {f->dtpBizDatum, f->dbcMozgnem, f->dbcPartner, f->dbcFokszam, f->edtAnyagKod};
    for (const QWidget* next : order) {
        enter(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    type(f->edtAnyagKod, "2");
    enter(f->edtAnyagKod);  // the search, then the material box
    EXPECT_EQ(QApplication::focusWidget(), f->dbcAnyag);
    const QWidget* rest[] = {f->edtMennyiseg, f->dbcAfa,   f->edtNeEar, f->edtBrEar, f->dtpLejarat,
                             f->edtNeOar,     f->edtBrOar, f->edtOAfa,  f->btnRogzit};
    for (const QWidget* next : rest) {
        enter(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
}

TEST_F(RaktarBevitelTest, NewMaterialIsSelectableAtOnce)
{
    TfrmRaktarBevitel::OpenMaterialBrowse = [this](QWidget* owner, shell::WorkContext&) {
        EXPECT_NE(owner, nullptr);
        material("101", "0044", "Árpagyöngy", "KG", "01", 2);
    };
    auto f = newForm();
    const QString chosen = f->dbcAnyag->currentText();
    // The number of a material not there yet, typed before the browse, stays for its look-up.
    type(f->edtAnyagKod, "44");
    Q_EMIT f->spdNew->clicked();
    TfrmRaktarBevitel::OpenMaterialBrowse = {};
    EXPECT_EQ(f->dbcAnyag->currentText(), chosen);
    EXPECT_EQ(f->edtAnyagKod->text(), "44");
    enter(f->edtAnyagKod);
    EXPECT_EQ(f->dbcAnyag->currentText(), "Árpagyöngy");
    EXPECT_TRUE(messages.empty());
}

TEST_F(RaktarBevitelTest, ModifyLoadsTheRowAndChangesItInPlaceOrByANewRow)
{
    const qint64 r = post("00000007", today, "01", "101", "0001", 4, 10);
    exec(
        "UPDATE \"Raktar_1\\Raktar.DB\" SET Brutto = 12.6, AfaErtek = 2.6, BeAr = 2.5, Lejarat = :l WHERE RaktAzon = "
        ":r",
        {{":l", today.addDays(30)}, {":r", r}});
    frmSetup->SetTapValt(false);
    {
        TfrmRaktarBevitel f(ctx());
        ASSERT_TRUE(f.PrepareModify(r));
        EXPECT_EQ(f.windowTitle(), "Bevételi bizonylat módosítása");
        EXPECT_EQ(f.edtBizSorsz->text(), "00000007");
        EXPECT_EQ(f.dtpBizDatum->date(), today);
        EXPECT_EQ(f.dbcAnyag->currentText(), "Liszt");
        EXPECT_EQ(widgets::LookupKey(f.dbcAfa), "01");
        expectPrices(f, {2.5, 3.15, 10, 12.6, 2.6});
        EXPECT_EQ(f.dtpLejarat->date(), today.addDays(30));
        EXPECT_EQ(f.lblSorszam->text(), QString::number(today.year()) + "/00001");
        EXPECT_TRUE(f.Proposal.isEmpty());
        // In place: only the quantity.
        type(f.edtMennyiseg, "5");
        f.btnRogzitClick();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(field(r, "TetelMenny").toDouble(), 5);
        EXPECT_DOUBLE_EQ(field(r, "TetelErtek").toDouble(), 12.5);
    }
    {
        // Another material: a new row, the old one gone, both materials up to date.
        TfrmRaktarBevitel f(ctx());
        ASSERT_TRUE(f.PrepareModify(r));
        type(f.edtAnyagKod, "2");
        enter(f.edtAnyagKod);
        f.btnRogzitClick();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_FALSE(field(r, "NyilvSzam").isValid());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE NyilvSzam = '0002'").toInt(), 1);
        EXPECT_EQ(anyag("101", "0001", "KeszletMennyiseg").toDouble(), 0);
        EXPECT_EQ(anyag("101", "0002", "KeszletMennyiseg").toDouble(), 5);
    }
    EXPECT_FALSE(frmSetup->GetTapValt());
    // A row that is gone: the form does not open.
    TfrmRaktarBevitel f(ctx());
    EXPECT_FALSE(f.PrepareModify(r));
    EXPECT_EQ(texts().last(), "Nincs kiválasztott adatsor!");
}

// Three items through the real form, shown modally over the main window; the print of
// the document; the ledger and the materials afterwards.
TEST_F(RaktarBevitelTest, ThreeItemReceiptEndToEnd)
{
    setDisplay(true, false);
    const QString year = QString::number(today.year());
    dialogs.push_back([&](QDialog* d) {
        auto* f = dynamic_cast<TfrmRaktarBevitel*>(d);
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(QDialog::Rejected);
        choose(f->dbcPartner, "00002");
        item(*f, "101", "1", "12,5", "180");  // Liszt at 27 %
        f->btnRogzit->click();
        EXPECT_EQ(f->edtMennyiseg->Value(), 0);  // cleared for the next item
        item(*f, "101", "2", "40", "310,5");     // Cukor at 5 %
        f->btnRogzit->click();
        item(*f, "102", "1", "24", "99,9");  // Szappan at 27 %
        f->btnRogzit->click();
        EXPECT_EQ(f->DBGrid1->model()->rowCount(), 3);
        EXPECT_EQ(Spaces(f->lblNetto->text()), "17 067,60 Ft");
        EXPECT_EQ(f->lblSorszam->text(), year + "/00001");
        catchPreview();
        f->btnPrint->click();
        f->btnMegse->click();
        return f->result();
    });
    shell::TFormMain owner(ctx());
    TfrmRaktarBevitel form(ctx(), &owner);
    form.ShowNew();
    EXPECT_EQ(texts(), QStringList({"Az új adat bekerült az adatbázisba", "Az új adat bekerült az adatbázisba",
                                    "Az új adat bekerült az adatbázisba"}));

    // The ledger: three rows of one document with their running figures.
    struct Want {
        const char* nyilv;
        const char* fok;
        double menny, ertek, afa, brutto;
    } const want[] = {{"0001", "101", 12.5, 2250, 607.5, 2857.5},
                      {"0002", "101", 40, 12420, 621, 13041},
                      {"0001", "102", 24, 2397.6, 647.35, 3044.95}};
    for (const Want& w : want) {
        SCOPED_TRACE(w.nyilv);
        const QVariant id = scalar("SELECT RaktAzon FROM \"Raktar_1\\Raktar.DB\" WHERE FokSzla = :f AND NyilvSzam = :n",
                                   {{":f", w.fok}, {":n", w.nyilv}});
        ASSERT_TRUE(id.isValid());
        const qint64 r = id.toLongLong();
        EXPECT_EQ(field(r, "BizSzam"), "00000001");
        EXPECT_EQ(field(r, "BK"), "BE");
        EXPECT_EQ(field(r, "Mozgnem"), "01");
        EXPECT_EQ(field(r, "PartAzon"), "00002");
        EXPECT_EQ(field(r, "Sorszam"), QString(year + "/00001"));
        EXPECT_EQ(field(r, "User"), "admin");
        EXPECT_DOUBLE_EQ(field(r, "TetelMenny").toDouble(), w.menny);
        EXPECT_DOUBLE_EQ(field(r, "TetelErtek").toDouble(), w.ertek);
        EXPECT_DOUBLE_EQ(field(r, "AfaErtek").toDouble(), w.afa);
        EXPECT_DOUBLE_EQ(field(r, "Brutto").toDouble(), w.brutto);
        EXPECT_DOUBLE_EQ(field(r, "KeszletMenny").toDouble(), w.menny);
        EXPECT_DOUBLE_EQ(field(r, "KeszletErtek").toDouble(), w.ertek);
        EXPECT_DOUBLE_EQ(anyag(w.fok, w.nyilv, "KeszletMennyiseg").toDouble(), w.menny);
        EXPECT_DOUBLE_EQ(anyag(w.fok, w.nyilv, "KeszletErtek").toDouble(), w.ertek);
        EXPECT_NEAR(anyag(w.fok, w.nyilv, "NyilvAr").toDouble(), w.ertek / w.menny, 1e-9);
    }
    EXPECT_EQ(scalar("SELECT Sorsz FROM \"Raktar_1\\Sorszam.DB\" WHERE Ev = :y", {{":y", year}}), "00002");
    EXPECT_TRUE(frmSetup->GetTapValt());

    // The print: one document with its header, items and totals.
    ASSERT_TRUE(printed.has_value());
    const QStringList p = allTexts();
    for (const char* s : {"Bevételi bizonylat", "Dátumtartomány: ", "1.", "Biz. szám:", "00000001", "Alfa Kft.",
                          "Beszerzés", "Liszt", "Cukor", "Szappan", "kilogramm", "darab", "27 %", "5 %", "3 tétel",
                          "Nettó: 17 067,60 Ft", "Bruttó összes: 18 943,45 Ft",
                          "Az anyagokat bevételezte: ......................................................."})
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](const QString& t) { return t.contains(QString::fromUtf8(s)); }))
            << s;
    EXPECT_TRUE(p.contains(year + "/00001"));
    EXPECT_TRUE(p.contains(hu::DateToStr(today)));
    EXPECT_FALSE(p.contains("2."));  // one document
}

}  // namespace

namespace {

// The document view reads only the document's rows, through the document index,
// so a long ledger does not slow the form down (bench/FormsBench times it).
TEST_F(RaktarBevitelTest, LargeLedger)
{
    const int n = qEnvironmentVariableIntValue("LEDGER_ROWS") > 0 ? qEnvironmentVariableIntValue("LEDGER_ROWS") : 20000;
    fillLedger(n);
    auto f = newForm();
    EXPECT_EQ(f->edtBizSorsz->text(), QString::number(n / 3 + 1).rightJustified(8, u'0'));
    type(f->edtMennyiseg, "2");
    type(f->edtNeEar, "10");
    f->btnRogzitClick();
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 1);

    // The document's queries go through the document index, never over the ledger.
    for (const QString& sql :
         {f->qryBizonylat->SQL(),
          QStringLiteral("SELECT SUM(AfaErtek) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = :bszam "
                         "AND Datum = :bdat AND BK = :bk")}) {
        db::Statement st(database(), "EXPLAIN QUERY PLAN " + sql);
        st.bind(":bszam", "00000001").bind(":bdat", today).bind(":bk", "BE");
        QStringList plan;
        while (st.step())
            plan << st.value(3).toString();
        SCOPED_TRACE(plan.join(" | ").toStdString());
        EXPECT_TRUE(std::any_of(plan.begin(), plan.end(),
                                [](const QString& s) { return s.contains("INDEX") && s.contains("BizSzam=?"); }));
        for (const QString& s : plan)
            EXPECT_FALSE(s.startsWith("SCAN")) << s.toStdString();
    }
}

}  // namespace

// A date stepped into a closed month does not hold the form: "Mégse" and the window's
// close button close it, asking first only about an item typed but not posted. Kept
// open by "Nem", the date is refused as the focus moves on.
TEST_F(RaktarBevitelTest, CancelAndCloseLeaveAClosedMonthDateUnchecked)
{
    const QString closed = "Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!";
    const QString question = "A beírt tétel nincs rögzítve, bezáráskor elvész!\rValóban bezárja a bizonylatot?";
    ctx().LezartHoDat = QDate(today.year(), 5, 31);
    const struct {
        const char* name;
        bool byButton;
        std::optional<int> answer;  // the question's answer, when an item is typed
        QStringList shown;
        bool closes;
    } cases[] = {
        {"Mégse", true, {}, {}, true},
        {"the close button", false, {}, {}, true},
        {"Mégse, item typed, Igen", true, 6, {question}, true},
        {"the close button, item typed, Igen", false, 6, {question}, true},
        {"Mégse, item typed, Nem", true, 7, {question, closed}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = newForm();
        if (c.answer)
            type(f->edtMennyiseg, "3");
        f->dtpBizDatum->setDate(QDate(today.year(), 6, 15));
        StepMonth(f->dtpBizDatum, 5);
        ASSERT_EQ(f->dtpBizDatum->date(), QDate(today.year(), 5, 15));
        messages.clear();
        answers.clear();
        if (c.answer)
            answers = {*c.answer};
        if (c.byButton)
            QTest::mouseClick(f->btnMegse, Qt::LeftButton);
        else
            f->windowHandle()->close();
        QApplication::processEvents();
        QStringList shown;
        for (const auto& m : messages)
            shown << m.text;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(f->isVisible(), !c.closes);
        if (!c.closes) {
            EXPECT_TRUE(f->dtpBizDatum->hasFocus());
        }
    }
}
