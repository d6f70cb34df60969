// The issue document form: its defaults, the book stock beside the material,
// the valuation the ledger gives an issue, KiadAr, the closing question of a
// loss document, the print and the deletion of an item.
#include "DocumentFixture.h"

#include "base/HuFormat.h"
#include "shell/Editbox.h"
#include "stock/forms/RaktarKivetel.h"
#include "widgets/Lookup.h"

#include "widgets/EntryDateBox.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace gabrolix;
using namespace gabrolix::stockforms;
using gabrolix::shell::frmSetup;

namespace {

class RaktarKivetelTest : public DocumentTest {
protected:
    const int year = today.year();

    void setKiadAr(bool on) { ctx().IniFile->WriteBool("Szamitas", "KiadAr", on); }
    void setAutoLeltar(bool on) { ctx().IniFile->WriteBool("Mukodes", "AutoLeltar", on); }

    std::unique_ptr<TfrmRaktarKivetel> newForm()
    {
        auto f = std::make_unique<TfrmRaktarKivetel>(ctx());
        f->PrepareNew();
        f->show();
        QApplication::setActiveWindow(f.get());
        return f;
    }
    // Liszt (101/0001): 10 units worth 100 on January 1, 10 worth 300 on January 3.
    void twoReceipts()
    {
        post("00000001", QDate(year, 1, 1), "01", "101", "0001", 10, 100);
        post("00000002", QDate(year, 1, 3), "01", "101", "0001", 10, 300);
    }
    qint64 lastRow() { return scalar("SELECT MAX(RaktAzon) FROM \"Raktar_1\\Raktar.DB\"").toLongLong(); }
};

TEST_F(RaktarKivetelTest, NewModeStartsFromTheDefaults)
{
    twoReceipts();  // Liszt's registered price is now 20
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "101");
    exec("INSERT INTO \"Raktar_1\\Leltar.db\" (FokSzam, NyilvSzam, KeszletMenny) VALUES ('101', '0001', 3)");
    auto f = newForm();
    EXPECT_EQ(f->windowTitle(), "Kiadási bizonylat felvitele");
    EXPECT_EQ(f->edtBizSorsz->text(), "00000003");
    EXPECT_EQ(f->dbcMozgnem->currentText(), "Vételezés");  // "03"
    EXPECT_EQ(widgets::LookupKey(f->dbcPartner), "00001");
    for (int i = 0; i < f->dbcMozgnem->count(); ++i)
        EXPECT_TRUE(QStringList({"03", "04", "05", "06", "07", "08"}).contains(f->dbcMozgnem->itemData(i).toString()));
    // Without AutoLeltar the book stock is emptied and said to be stale.
    EXPECT_EQ(rows("Leltar.db"), 0);
    EXPECT_FALSE(f->lblFigyelmeztet->isHidden());
    EXPECT_EQ(f->lblFigyelmeztet->text(), "Leltár újrakalkuláció szükséges!");
    choose(f->dbcAnyag, "0001");
    EXPECT_EQ(f->lblLeltar->text(), "-");
    EXPECT_EQ(f->lblMertegys2->text(), "KG");
    // The net unit price shows the registered price, the totals follow the quantity.
    type(f->edtMennyiseg, "2");
    EXPECT_DOUBLE_EQ(f->fleNEar->Value(), 20);
    EXPECT_DOUBLE_EQ(f->fleKiadAr->Value(), 40);
    EXPECT_DOUBLE_EQ(f->fleBroar->Value(), 50.8);
    // Without KiadAr the prices are only shown.
    for (widgets::FlEdit* e : {f->fleNEar, f->fleBrEar, f->fleKiadAr, f->fleBroar})
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    EXPECT_TRUE(messages.empty());
}

// Date box limits that leave today outside them: the form clamps the date and
// opens, with and without AutoLeltar (the limits used to fire the date handler
// before the form was built).
TEST_F(RaktarKivetelTest, OpensWhenTodayLiesOutsideTheDateLimits)
{
    const struct {
        const char* what;
        QDate lezart;
        int munkaEv;
        QDate want;
    } cases[] = {
        {"the last closed day after today", today.addDays(40), year, today.addDays(41)},
        {"the work year two years back", QDate(), year - 2, QDate(year - 1, 12, 31)},
    };
    for (const auto& c : cases)
        for (bool autoLeltar : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (autoLeltar ? ", AutoLeltar" : ""));
            ctx().LezartHoDat = c.lezart;
            ctx().MunkaEv = QString::number(c.munkaEv);
            setAutoLeltar(autoLeltar);
            TfrmRaktarKivetel f(ctx());
            EXPECT_EQ(f.dtpBizDatum->date(), c.want);
            f.PrepareNew();
            EXPECT_EQ(f.dtpBizDatum->date(), c.want);
            EXPECT_EQ(f.lblSorszam->text(), QString::number(c.want.year()) + "/00001");
            EXPECT_EQ(f.dbcAnyag->currentText(), "Cukor");
        }
}

TEST_F(RaktarKivetelTest, BookStockBesideTheMaterial)
{
    if (today < QDate(year, 1, 3))
        GTEST_SKIP() << "needs both receipts of the year behind today";
    twoReceipts();
    setAutoLeltar(true);
    TfrmRaktarKivetel f(ctx());
    f.PrepareNew();
    choose(f.dbcAnyag, "0001");
    EXPECT_EQ(f.lblLeltar->text(), "20,00");  // at today
    EXPECT_TRUE(f.lblFigyelmeztet->isHidden());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().caption, "Folyamat");
    choose(f.dbcAnyag, "0002");
    EXPECT_EQ(f.lblLeltar->text(), "-");  // Cukor has no ledger rows
    choose(f.dbcAnyag, "0001");

    // Another date: the stock may be stale until it is computed again.
    f.dtpBizDatum->setDate(QDate(year, 1, 2));
    EXPECT_FALSE(f.lblFigyelmeztet->isHidden());
    EXPECT_EQ(f.lblLeltar->text(), "20,00");
    Q_EMIT f.spdNew->clicked();
    EXPECT_TRUE(f.lblFigyelmeztet->isHidden());
    EXPECT_EQ(f.lblLeltar->text(), "10,00");
}

// Every posting shows the stock that remains: the fields keep their values for the next
// item, and the figure beside the material must not keep the one before the issue.
TEST_F(RaktarKivetelTest, StockShownFollowsEachPosting)
{
    twoReceipts();
    setAutoLeltar(true);
    TfrmRaktarKivetel f(ctx());
    f.PrepareNew();
    f.dtpBizDatum->setDate(QDate(year, 1, 4));
    Q_EMIT f.spdNew->clicked();
    choose(f.dbcAnyag, "0001");
    EXPECT_EQ(f.lblLeltar->text(), "20,00");
    type(f.edtMennyiseg, "2,5");
    f.btnRogzitClick();
    EXPECT_EQ(f.lblLeltar->text(), "17,50");
    type(f.edtBizSorsz, "00000009");
    type(f.edtMennyiseg, "1");
    f.btnRogzitClick();
    EXPECT_EQ(f.lblLeltar->text(), "16,50");
    choose(f.dbcAnyag, "0002");
    choose(f.dbcAnyag, "0001");
    EXPECT_EQ(f.lblLeltar->text(), "16,50") << "the material chosen again";
    Q_EMIT f.spdNew->clicked();
    EXPECT_EQ(f.lblLeltar->text(), "16,50") << "computed again from the ledger";
}

// Esc with an issue quantity typed but not posted asks before the window closes.
TEST_F(RaktarKivetelTest, EscWithAnUnpostedItemAsksFirst)
{
    twoReceipts();
    auto f = newForm();
    choose(f->dbcAnyag, "0001");
    type(f->edtMennyiseg, "2");
    messages.clear();
    answers = {7};
    QTest::keyClick(f->edtMennyiseg, Qt::Key_Escape);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("A beírt tétel nincs rögzítve"));
    EXPECT_TRUE(f->isVisible());
    messages.clear();
    f->btnRogzitClick();
    ASSERT_EQ(rows("Raktar.DB"), 3) << texts().join('|').toStdString();
    messages.clear();
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(messages.empty()) << "posted; the fields keep their values: " << texts().join("|").toStdString();
    EXPECT_FALSE(f->isVisible());
}

// The ledger values an issue at the running average of its own date, whatever the
// form showed; a quantity of 0 is posted with no value.
TEST_F(RaktarKivetelTest, ValuationAtTheRunningAverageOfItsDate)
{
    twoReceipts();
    const struct {
        const char* what;
        QDate date;
        const char* menny;
        double ertek, kiAr, keszlet;
    } cases[] = {
        {"between the receipts: the average of January 2", QDate(year, 1, 2), "5", 50, 10, 5},
        {"quantity 0", QDate(year, 1, 4), "0", 0, 350.0 / 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = newForm();
        f->dtpBizDatum->setDate(c.date);
        choose(f->dbcAnyag, "0001");
        type(f->edtMennyiseg, c.menny);
        // The registered price is only shown.
        EXPECT_NEAR(f->fleNEar->Value(), anyag("101", "0001", "NyilvAr").toDouble(), 1e-4);
        messages.clear();
        f->btnRogzitClick();
        EXPECT_TRUE(messages.empty()) << texts().join('|').toStdString();
        const qint64 r = lastRow();
        EXPECT_EQ(field(r, "BK"), "KI");
        EXPECT_EQ(field(r, "Mozgnem"), "03");
        EXPECT_EQ(field(r, "PartAzon"), "00001");
        EXPECT_DOUBLE_EQ(field(r, "TetelErtek").toDouble(), c.ertek);
        EXPECT_DOUBLE_EQ(field(r, "AfaErtek").toDouble(), c.ertek * 0.27);
        EXPECT_DOUBLE_EQ(field(r, "Brutto").toDouble(), c.ertek * 1.27);
        EXPECT_DOUBLE_EQ(field(r, "KiAr").toDouble(), c.kiAr);
        EXPECT_DOUBLE_EQ(field(r, "KeszletMenny").toDouble(), c.keszlet);
        EXPECT_TRUE(field(r, "Lejarat").isNull());
        // The item fields stay: saving again is a duplicate.
        EXPECT_DOUBLE_EQ(f->edtMennyiseg->Value(), QString::fromLatin1(c.menny).toDouble());
        f->btnRogzitClick();
        EXPECT_EQ(texts(), QStringList({"Ezen a bizonylaton már létezik ilyen anyag!\r"
                                        "Egy bizonylaton nem lehetnek azonos anyagok!"}));
    }
    // Neither save asked for a recipe recalculation.
    frmSetup->SetTapValt(false);
    auto f = newForm();
    f->btnRogzitClick();
    EXPECT_FALSE(frmSetup->GetTapValt());
}

// The item's amounts are those its ledger row gets, rounded as the ledger rounds, so the
// line and the document total agree; every amount box groups its thousands.
TEST_F(RaktarKivetelTest, ItemAmountsAreTheLedgersFiguresGrouped)
{
    post("00000001", QDate(year, 1, 1), "01", "101", "0001", 17, 7800);  // 458.8235... a unit
    auto f = newForm();
    f->dtpBizDatum->setDate(QDate(year, 1, 2));
    choose(f->dbcAnyag, "0001");
    type(f->edtMennyiseg, "2");
    EXPECT_EQ(f->fleKiadAr->text(), "917,65");
    EXPECT_EQ(f->fleBroar->text(), "1\u00A0165,41");
    EXPECT_EQ(f->fleBrEar->text(), "582,71");
    messages.clear();
    f->btnRogzitClick();
    ASSERT_TRUE(messages.empty()) << texts().join('|').toStdString();
    EXPECT_EQ(f->lblBrutto->text(), "1\u00A0165,41 Ft");
    EXPECT_EQ(f->lblNetto->text(), "917,65 Ft");
    EXPECT_EQ(hu::FormatFloat(u"0.00", field(lastRow(), "Brutto").toDouble()), "1165,41");

    // A typed net total takes a grouped text and shows its gross grouped.
    setKiadAr(true);
    auto k = newForm();
    k->dtpBizDatum->setDate(QDate(year, 1, 2));
    choose(k->dbcAnyag, "0001");
    type(k->edtMennyiseg, "10");
    type(k->fleKiadAr, "6 000");
    EXPECT_DOUBLE_EQ(k->fleKiadAr->Value(), 6000);
    EXPECT_EQ(k->fleBroar->text(), "7\u00A0620,00");
    EXPECT_EQ(k->fleNEar->text(), "600,00");
    type(k->edtMennyiseg, "20");
    EXPECT_EQ(k->fleKiadAr->text(), "12\u00A0000,00");
}

TEST_F(RaktarKivetelTest, IssueBeyondStockIsRefused)
{
    twoReceipts();
    auto f = newForm();
    f->dtpBizDatum->setDate(QDate(year, 1, 2));
    choose(f->dbcAnyag, "0001");
    type(f->edtMennyiseg, "11");
    f->btnRogzitClick();
    EXPECT_EQ(texts(), QStringList({"A készletek negatívba fordulnának, így\ra rekord nem lett rögzítve!"}));
    EXPECT_EQ(rows("Raktar.DB"), 2);
    EXPECT_TRUE(f->btnRogzit->isEnabled());
}

// With KiadAr the typed value is posted; modifying such an item starts from its
// own unit prices, so a new quantity gives a new value instead of 0.
TEST_F(RaktarKivetelTest, KiadArTypedValueAndItsModification)
{
    twoReceipts();
    setKiadAr(true);
    qint64 r = 0;
    {
        auto f = newForm();
        EXPECT_FALSE(f->fleKiadAr->isReadOnly());
        f->dtpBizDatum->setDate(QDate(year, 1, 4));
        choose(f->dbcAnyag, "0001");
        type(f->edtMennyiseg, "4");
        type(f->fleKiadAr, "60");
        EXPECT_DOUBLE_EQ(f->fleNEar->Value(), 15);
        f->btnRogzitClick();
        r = lastRow();
        EXPECT_DOUBLE_EQ(field(r, "TetelErtek").toDouble(), 60);
        EXPECT_DOUBLE_EQ(field(r, "BeAr").toDouble(), 15);
    }
    TfrmRaktarKivetel f(ctx());
    ASSERT_TRUE(f.PrepareModify(r));
    EXPECT_EQ(f.windowTitle(), "Kiadási bizonylat módosítása");
    EXPECT_DOUBLE_EQ(f.fleKiadAr->Value(), 60);
    EXPECT_DOUBLE_EQ(f.fleNEar->Value(), 15);
    EXPECT_DOUBLE_EQ(f.fleBroar->Value(), 76.2);
    EXPECT_DOUBLE_EQ(f.fleBrEar->Value(), 19.05);
    EXPECT_DOUBLE_EQ(f.edtMennyiseg->Value(), 4);
    type(f.edtMennyiseg, "2");
    EXPECT_DOUBLE_EQ(f.fleKiadAr->Value(), 30);
    f.btnRogzitClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(field(r, "TetelMenny").toDouble(), 2);
    EXPECT_DOUBLE_EQ(field(r, "TetelErtek").toDouble(), 30);
}

// With KiadAr the net total the form works out from the unit price is what the row stores, so
// it is rounded as the form's rules round it (two decimals, half to even), as the box shows it;
// the same when a modification changes the quantity.
TEST_F(RaktarKivetelTest, KiadArStoresTheNetTotalAsTheFormRoundsIt)
{
    material("101", "0003", "Só", "KG", "01", 3);
    post("00000001", QDate(year, 1, 1), "01", "101", "0003", 100, 1000);
    setKiadAr(true);
    const struct {
        const char* menny;
        const char* ar;
        const char* shown;
        double stored;
    } cases[] = {
        {"2,5", "3,33", "8,32", 8.32},       // 8,325: a tie, to the even neighbour
        {"1,235", "12,34", "15,24", 15.24},  // 15,2399
    };
    qint64 r = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menny);
        auto f = newForm();
        f->dtpBizDatum->setDate(QDate(year, 1, 2));
        choose(f->dbcAnyag, "0003");
        type(f->edtMennyiseg, c.menny);
        type(f->fleNEar, c.ar);
        EXPECT_EQ(f->fleKiadAr->text(), c.shown);
        messages.clear();
        f->btnRogzitClick();
        ASSERT_TRUE(messages.empty()) << texts().join('|').toStdString();
        r = lastRow();
        EXPECT_DOUBLE_EQ(field(r, "TetelErtek").toDouble(), c.stored);
    }
    TfrmRaktarKivetel f(ctx());
    ASSERT_TRUE(f.PrepareModify(r));
    EXPECT_EQ(f.fleNEar->text(), "12,34");
    type(f.edtMennyiseg, "0,625");  // 7,7125
    EXPECT_EQ(f.fleKiadAr->text(), "7,71");
    f.btnRogzitClick();
    EXPECT_DOUBLE_EQ(field(r, "TetelErtek").toDouble(), 7.71);
}

TEST_F(RaktarKivetelTest, DocumentNumberCheck)
{
    auto f = newForm();
    for (const char* bad : {"0", "abc", "-5"}) {
        f->edtBizSorsz->setText(bad);
        f->edtBizSorszExit();
        EXPECT_EQ(f->edtBizSorsz->text(), "00000001") << bad;
    }
    f->edtBizSorsz->setText("7");
    f->edtBizSorszExit();
    EXPECT_EQ(f->edtBizSorsz->text(), "00000007");

    // In modify mode there is no proposal to go back to: the save is refused.
    post("00000001", QDate(year, 1, 1), "01", "101", "0001", 10, 100);
    post("00000002", QDate(year, 1, 2), "03", "101", "0001", 1, 0, "00001");
    TfrmRaktarKivetel m(ctx());
    ASSERT_TRUE(m.PrepareModify(lastRow()));
    m.edtBizSorsz->setText("0");
    m.edtBizSorszExit();
    EXPECT_EQ(m.edtBizSorsz->text(), "");
    m.setResult(-1);
    m.btnRogzitClick();
    EXPECT_EQ(texts(), QStringList({"Hibás értékadás!\rA bizonylat sorszáma csak pozitív egész szám lehet!"}));
    EXPECT_EQ(m.result(), -1);

    // The highest number taken: no proposal at all.
    exec("UPDATE \"Raktar_1\\Raktar.DB\" SET BizSzam = '99999999' WHERE BK = 'BE'");
    EXPECT_EQ(newForm()->edtBizSorsz->text(), "");
}

TEST_F(RaktarKivetelTest, EnterOrderFollowsKiadAr)
{
    for (bool kiadAr : {false, true}) {
        SCOPED_TRACE(kiadAr);
        setKiadAr(kiadAr);
        auto f = newForm();
        f->edtBizSorsz->setFocus();
        std::vector<QWidget*> order{f->dtpBizDatum, f->dbcMozgnem,  f->dbcPartner,   f->dbcFokszam,
                                    f->dbcAnyag,    f->edtAnyagKod, f->edtMennyiseg, f->dbcAfa};
        if (kiadAr)
            order.insert(order.end(), {f->fleNEar, f->fleBrEar, f->fleKiadAr, f->fleBroar});
        order.push_back(f->btnRogzit);
        for (QWidget* next : order) {
            enter(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        }
    }
}

TEST_F(RaktarKivetelTest, MaterialSearchEndsOnTheQuantity)
{
    auto f = newForm();
    for (const char* typed : {"12", "77", "x"}) {
        f->edtAnyagKod->setFocus();
        type(f->edtAnyagKod, typed);
        enter(f->edtAnyagKod);
        EXPECT_EQ(QApplication::focusWidget(), f->edtMennyiseg) << typed;
        EXPECT_EQ(f->dbcAnyag->currentText(), "Tej") << typed;
        EXPECT_EQ(f->edtAnyagKod->text(), "0012") << typed;
    }
    EXPECT_EQ(texts(),
              QStringList({"A keresett elem nem található!",
                           "Hibás keresési értékadás!\rEz a mezőfajta csak 0..9999 közötti számot tartalmazhat!"}));
}

// Closing a loss document offers its protocol; other documents close without a question.
TEST_F(RaktarKivetelTest, LossProtocolOnClosing)
{
    const struct {
        const char* mozgnem;
        int answer;
        int questions, editors;
    } cases[] = {{"06", 6, 1, 1}, {"06", 7, 1, 0}, {"03", 6, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mozgnem) + " " + std::to_string(c.answer));
        messages.clear();
        answers = {c.answer};
        int editors = 0;
        dialogs.push_back([&](QDialog* d) {
            editors += dynamic_cast<shell::TfrmEditbox*>(d) != nullptr;
            return int(QDialog::Rejected);
        });
        TfrmRaktarKivetel f(ctx());
        f.PrepareNew();
        choose(f.dbcMozgnem, c.mozgnem);
        f.btnMegse->click();
        dialogs.clear();
        answers.clear();
        int questions = 0;
        for (const auto& m : messages)
            if (m.text == "Kívánja a veszteségi jegyzőkönyvet kinyomtatni?") {
                ++questions;
                EXPECT_EQ(m.caption, "Kérdés");
                EXPECT_EQ(m.kind, 4);
                EXPECT_EQ(m.buttons.mid(0, 2), QStringList({"Igen", "Nem"}));
            }
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(editors, c.editors);
    }
}

TEST_F(RaktarKivetelTest, PrintOfTheShownDocument)
{
    twoReceipts();
    auto f = newForm();
    f->dtpBizDatum->setDate(QDate(year, 1, 4));
    choose(f->dbcAnyag, "0001");
    type(f->edtMennyiseg, "4");
    f->btnRogzitClick();
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(f->lblNetto->text(), "80,00 Ft");
    answers = {7};  // no signature footer
    catchPreview();
    f->btnPrint->click();
    ASSERT_TRUE(printed.has_value());
    const QStringList p = allTexts();
    for (const char* s : {"Kiadási bizonylat", "ÁFA érték   %", "1.", "00000003", "Saját intézmény", "Vételezés",
                          "Liszt", "kilogramm", "27 %", "80,00", "Nettó: 80,00 Ft", "Bruttó összes: 101,60 Ft"})
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](const QString& t) { return t.contains(QString::fromUtf8(s)); }))
            << s;
    EXPECT_TRUE(p.contains("Dátumtartomány: " + hu::DateToStr(QDate(year, 1, 4))));
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const auto& m) { return m.text == "Szeretné a láblécet is rányomtatni?"; }));
}

TEST_F(RaktarKivetelTest, DeletingAnItemHonoursVerbose)
{
    twoReceipts();
    setDisplay(true, true);
    const qint64 issue = post("00000003", QDate(year, 1, 4), "03", "101", "0001", 5, 0, "00001");
    messages.clear();
    {
        TfrmRaktarKivetel f(ctx());
        f.Verbose = false;
        EXPECT_TRUE(f.DeleteRaktarTetel(issue).deleted);
        EXPECT_FALSE(field(issue, "BK").isValid());
        EXPECT_TRUE(texts().isEmpty());
        EXPECT_DOUBLE_EQ(anyag("101", "0001", "KeszletMennyiseg").toDouble(), 20);
    }
    // A receipt whose stock was issued later: refused whatever Verbose says.
    post("00000004", QDate(year, 1, 4), "03", "101", "0001", 15, 0, "00001");
    const qint64 receipt = scalar("SELECT MIN(RaktAzon) FROM \"Raktar_1\\Raktar.DB\"").toLongLong();
    messages.clear();
    TfrmRaktarKivetel f(ctx());
    f.Verbose = false;
    const stock::DeleteResult refused = f.DeleteRaktarTetel(receipt);
    EXPECT_FALSE(refused.deleted);
    EXPECT_EQ(refused.refusal, stock::Refusal::Negative);
    EXPECT_EQ(texts(), QStringList({"A készletek negatívba fordulnának, így\ra rekord nem lett törölve!"}));
    EXPECT_TRUE(field(receipt, "BK").isValid());
}

// An issue row whose VAT code is not in the VAT table is valued at rate 0 whenever the
// walk passes it: the form says so once a code, not at every later change.
TEST_F(RaktarKivetelTest, ItemsValuedWithoutAVatRateAreReportedOnce)
{
    twoReceipts();
    const qint64 third = post("00000004", QDate(year, 1, 4), "01", "101", "0001", 5, 50);
    const qint64 issue = post("00000003", QDate(year, 1, 5), "03", "101", "0001", 5, 0, "00001");
    exec("UPDATE \"Raktar_1\\Raktar.DB\" SET AfaKod = '09' WHERE RaktAzon = :id", {{":id", issue}});
    setDisplay(false, false);
    messages.clear();
    TfrmRaktarKivetel f(ctx());
    f.Verbose = false;
    ASSERT_TRUE(f.DeleteRaktarTetel(third).deleted);  // the walk passes the issue again
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
    EXPECT_TRUE(messages[0].text.startsWith(QString::fromUtf8("Az ÁFA kódtárban nincs ilyen ÁFA kód: 09\r")))
        << messages[0].text.toStdString();
    EXPECT_DOUBLE_EQ(field(issue, "AfaErtek").toDouble(), 0);
    const qint64 second = scalar("SELECT RaktAzon FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = '00000002'").toLongLong();
    post("00000005", QDate(year, 1, 2), "01", "101", "0001", 10, 100);
    ASSERT_TRUE(f.DeleteRaktarTetel(second).deleted);
    EXPECT_EQ(messages.size(), 1u);  // the same code: no second warning
}

}  // namespace
