// À la carte from an empty store room: materials and receipts through the stock
// ledger and a recipe; then, through the main menu, two dish groups, two prices, the
// day's à la carte menu, its issue from stock with its document print, and the
// week's print; then the stock, the ledger, the menu marks and the archive.
#include "CartFormsFixture.h"

#include "alacarte/forms/CartAr.h"
#include "alacarte/forms/CartCsop.h"
#include "alacarte/forms/CartEtlap.h"
#include "alacarte/forms/CartEtlapHeti.h"
#include "alacarte/forms/CartKiszabat.h"
#include "alacarte/forms/Screens.h"
#include "db/DataSet.h"
#include "shell/MainWindow.h"
#include "widgets/FlEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::alacarte;

namespace {

const RationMat kBurgonya{"0001", "Burgonya", 1, 0, 0};
const RationMat kAlma{"0002", "Alma", 0, 0, 0};

class CartEndToEndTest : public RationFormTest {
protected:
    // A main-menu item whose screen the handler runs through `drive`.
    void run(shell::TFormMain& main, const char* handler, std::function<void(QDialog*)> drive)
    {
        dialogs.push_back([drive](QDialog* d) {
            drive(d);
            return int(QDialog::Rejected);
        });
        QAction* item = main.action(QLatin1String(handler));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << handler;
        item->trigger();
    }
};

TEST_F(CartEndToEndTest, ADaysAlaCarteMenuIsPricedEnteredAndIssuedFromTheMainMenu)
{
    const QDate today = QDate::currentDate();
    ctx().MunkaEv = QString::number(today.year());
    exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" VALUES ('201', 'Élelmiszer')");
    exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES ('kg', 'kilogramm'), ('db', 'darab')");
    exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, Kerekites) "
         "VALUES ('201', '0001', 'Burgonya', 'kg', '01', 1), ('201', '0002', 'Alma', 'db', '01', 0)");
    receipt(kBurgonya, 50, 120, today);
    receipt(kAlma, 40, 60, today);
    dish("0001", QString::fromUtf8("Burgonyafőzelék"), {{&kBurgonya, 15}});  // 15 kg per 100 portions
    ctx().IniFile->WriteString("DefaultValues", "DefaultFokszam", "201");
    ctx().IniFile->WriteString("DefaultValues", "DefaultAfa", "01");

    alacarte::RegisterScreens();
    shell::TFormMain main(ctx());

    // Dish groups.
    run(main, "telcsoportok1Click", [this](QDialog* d) {
        dialogs.push_back([](QDialog* e) {
            auto* dlg = dynamic_cast<TfrmUjCartCsop*>(e);
            for (const auto& [code, name] : {std::pair{"1", "Főzelékek"}, std::pair{"2", "Gyümölcsök"}}) {
                dlg->edtFokszam->setText(QString::fromLatin1(code));
                dlg->edtMegnev->setText(QString::fromUtf8(name));
                dlg->btnRogzit->click();
            }
            return int(QDialog::Rejected);
        });
        dynamic_cast<TfrmTallozasCartCsop*>(d)->btnFelvitel->click();
    });
    EXPECT_EQ(rows("CartCsop.db"), 2);

    // Prices: the dish with a margin, the apple with a gross price.
    exec("UPDATE \"Raktar_1\\ReceptFej.DB\" SET Netto = 18000, Afa = 4860");  // 180 a portion
    run(main, "telberazs1Click", [this](QDialog* d) {
        dialogs.push_back([](QDialog* e) {
            auto* dlg = dynamic_cast<TfrmUjCartAr*>(e);
            dlg->fleHaszon->setFocus();
            dlg->fleHaszon->selectAll();
            QTest::keyClicks(dlg->fleHaszon, "100");
            EXPECT_EQ(dlg->fleFixar->text(), "457,20");  // 360 + 27 %
            dlg->btnRogzit->click();
            dlg->rbAnyag->click();
            dlg->dbcAnyag->setCurrentIndex(dlg->dbcAnyag->findData("0002"));
            dlg->dbcAnyagClick();
            dlg->fleFixar->selectAll();
            QTest::keyClicks(dlg->fleFixar, "127");
            EXPECT_EQ(dlg->fleHaszon->text(), "66,7");  // 100 net on a cost of 60
            dlg->btnRogzit->click();
            return int(QDialog::Rejected);
        });
        dynamic_cast<TfrmTallozasCartAr*>(d)->btnFelvitel->click();
    });
    EXPECT_EQ(rows("CartBear.DB"), 2);

    // Today's menu: the dish for 12 persons, an apple each for 7.
    run(main, "Napitlapmegadsa1Click", [this](QDialog* d) {
        dialogs.push_back([](QDialog* e) {
            auto* dlg = dynamic_cast<TfrmUjCartEtlap*>(e);
            dlg->edtFo->SetValue(12);
            dlg->btnRogzit->click();
            dlg->dbcEtkTip->setCurrentIndex(1);
            dlg->rbAnyag->click();
            dlg->edtFo->SetValue(7);
            dlg->btnRogzit->click();
            return int(QDialog::Rejected);
        });
        auto* browse = dynamic_cast<TfrmTallozasCartEtlap*>(d);
        browse->btnFelvitel->click();
        EXPECT_EQ(browse->tblTmp().RecordCount(), 2);
    });

    // The issue: both groups, computed, issued, its document printed.
    answerParams(today, {"01", "02"});
    QString caption;
    run(main, "Kiszabat2Click", [&](QDialog* d) {
        auto* form = dynamic_cast<TfrmTallozasCartKiszabat*>(d);
        answerHeader();
        capturePreview();
        form->btnTorol->click();
        caption = form->windowTitle();
        answers = {6, 1, 6};  // issue it; OK; print it
        form->btnKiadas->click();
    });
    EXPECT_EQ(caption, QString::fromUtf8("A la Carte kiszabat, kiadás - Anyagok szerinti összesítés (3. nézet)"));
    EXPECT_TRUE(dialogs.empty()) << texts().join(" | ").toStdString();
    EXPECT_EQ(main.statusText(4), QString::fromUtf8("Főmenü       "));

    // 1.8 kg of potatoes (15 kg / 100 x 12) and 7 apples went out as one "08" document.
    EXPECT_NEAR(anyagKeszlet(kBurgonya), 48.2, 1e-9);
    EXPECT_NEAR(anyagKeszlet(kAlma), 33, 1e-9);
    db::Statement st(database(), "SELECT NyilvSzam, TetelMenny, TetelErtek, PartAzon, Stat, BizSzam FROM "
                                 "\"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '08' ORDER BY NyilvSzam");
    QStringList posted;
    QString bizSzam;
    while (st.step()) {
        posted << QStringList{st.value(0).toString(), QString::number(st.real(1)), QString::number(st.real(2)),
                              st.value(3).toString(), QString::number(st.int64(4))}
                      .join('|');
        bizSzam = st.value(5).toString();
    }
    EXPECT_EQ(posted, QStringList({"0001|1.8|216|00001|1", "0002|7|420|00001|1"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\CartEtlap.DB\" WHERE NettoAnyag = 0").toInt(), 2);
    EXPECT_EQ(rows("CartKiszabat.db"), 2);
    EXPECT_EQ(rows("TmpCartKiszabat_2.db"), 0);
    EXPECT_EQ(scalar("SELECT UseDat FROM \"Raktar_1\\ReceptFej.DB\"").toDate(), today);
    ASSERT_EQ(printedCount, 1);
    EXPECT_TRUE(printed.texts(0).contains(QString::fromUtf8("Kiadási bizonylat")));
    EXPECT_TRUE(printed.texts(0).contains("Burgonya"));

    // The week of today, Monday to Sunday, both groups.
    run(main, "Hetitlapnyomtats1Click", [&](QDialog* d) {
        auto* form = dynamic_cast<TfrmCartEtlapHeti*>(d);
        form->rbtnHV->click();
        form->cmbEv->setCurrentText(QString::number(today.year()));
        for (int w = 0; w < int(form->Hetek().size()); ++w)
            if (form->Hetek()[size_t(w)].first <= today && today <= form->Hetek()[size_t(w)].last)
                form->cmbHonap->setCurrentIndex(w);
        form->lblSelectClick();
        form->BitBtn1->click();
        EXPECT_EQ(form->Memo[0][today.dayOfWeek() - 1]->toPlainText(), QString::fromUtf8("Burgonyafőzelék"));
        EXPECT_EQ(form->Memo[1][today.dayOfWeek() - 1]->toPlainText(), "Alma");
        capturePreview();
        form->btnNyomtat->click();
    });
    EXPECT_EQ(printedCount, 2);
    // Every line of a printed cell starts with a blank.
    EXPECT_TRUE(printed.texts(0).contains(QString::fromUtf8(" Burgonyafőzelék"))) << printed.texts(0).join('|').toStdString();
}

}  // namespace
