// The road of a day's menu: the meals, two dishes through the recipe screen, the menu
// of two meals through the menu screen, their headcounts, and the menu print.
#include "MasterFixture.h"

#include "db/DataSet.h"
#include "master/forms/Etkezes.h"
#include "menu/forms/Etlap.h"
#include "menu/forms/Letszam.h"
#include "menu/forms/Recept.h"
#include "widgets/ReportPreview.h"
#include "report/Render.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::menu;

namespace {

// Adds one helper to the shared master fixture, used for every combo box the dialogs below fill
// in.
class MenuEndToEndTest : public MasterTest {
protected:
    // Finds the entry whose item data equals `key`, makes it current and then emits `activated` by
    // hand. `setCurrentIndex` alone emits only `currentIndexChanged`, so any handler bound to a
    // user's choice would not run. A key the combo does not hold fails here and prints the key.
    static void pick(QComboBox* combo, const QVariant& key)
    {
        const int i = combo->findData(key);
        ASSERT_GE(i, 0) << key.toString().toStdString();
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    }
};

}  // namespace

// Each step writes through the screens into the same database, so every block depends on the rows
// the previous one saved.
TEST_F(MenuEndToEndTest, TwoDishesTwoMealsHeadcountsAndThePrint)
{
    setDisplay(false, false);
    // The menu is entered for today's date, so the print's date is checked against `nap` formatted
    // the same way.
    const QDate nap = QDate::currentDate();
    exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES ('KG', 'kilogramm'), ('L', 'liter')");
    exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" VALUES ('001', 'Zöldség'), ('002', 'Tejtermék')");
    exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, NyilvAr, "
         "Kerekites, Energia) VALUES ('001', '0001', 'Burgonya', 'KG', '01', 300, 3, 300), "
         "('002', '0001', 'Tej', 'L', '01', 400, 1, 270)");
    // The meal norm and meal type rows feed the meal dialog's combos; without "R" and "E" the
    // `pick` calls below would fail.
    exec("INSERT INTO \"Raktar_1\\Etknorma.DB\" VALUES ('1', 'Óvodás')");
    exec("INSERT INTO \"Raktar_1\\EtkTip.DB\" VALUES ('R', 'Reggeli'), ('E', 'Ebéd')");

    // Two meals through the meal screen.
    {
        master::TfrmTallozasEtk etk(ctx());
        dialogs.push_back([](QDialog* d) {
            struct Meal {
                const char *code, *name, *tip;
                double norma;
            };
            for (const Meal& m : {Meal{"1", "Tízórai", "R", 150}, Meal{"2", "Ebéd", "E", 420}}) {
                Child<QLineEdit>(d, "edtEtKod")->setText(m.code);
                Child<QLineEdit>(d, "edtMegnev")->setText(m.name);
                Child<widgets::FlEdit>(d, "fleNorma")->SetValue(m.norma);
                pick(Child<QComboBox>(d, "dbcEtip"), m.tip);
                Child<QPushButton>(d, "btnRogzit")->click();
            }
            return 0;
        });
        etk.btnFelvitel->click();
        EXPECT_EQ(etk.dsoTorzs->rowCount(), 2);
    }

    // Two dishes through the recipe screen, the soup with potatoes.
    {
        TfrmTallozasRecept recept(ctx());
        dialogs.push_back([](QDialog* d) {
            auto* dlg = dynamic_cast<TfrmUjRecept*>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return 0;
            for (const char* name : {"Krumplileves", "Tejbegríz"}) {
                dlg->edtEtelnev->setText(name);
                dlg->btnRogzit->click();
            }
            return int(QDialog::Rejected);
        });
        recept.btnFelvitel->click();
        ASSERT_TRUE(recept.tblReceptfej->Locate("EtelKod", "0001"));
        dialogs.push_back([](QDialog* d) {
            auto* dlg = dynamic_cast<TfrmUjReceptA*>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return 0;
            pick(dlg->dbcFokszam, "001");
            dlg->edtMennyiseg->setText("12");
            dlg->btnRogzit->click();
            return int(QDialog::Rejected);
        });
        recept.btnFelvitelA->click();
    }
    ASSERT_EQ(rows("ReceptFej.DB"), 2);
    EXPECT_DOUBLE_EQ(scalar("SELECT Netto FROM \"Raktar_1\\ReceptFej.DB\" WHERE EtelKod = '0001'").toDouble(), 3600);

    // The day's menu: lunch is the soup; the snack is the semolina and a glass of milk.
    TfrmTallozasEtlap etlap(ctx());
    etlap.dtpEtlap->setDate(nap);
    // Three menu lines from one dialog: the soup for lunch, the semolina at 1.5 portions for the
    // snack, and 0.2 of milk as a material line. The meal keys are picked as "02" and "01", which
    // must exist in the combo's data.
    dialogs.push_back([](QDialog* d) {
        auto* meal = Child<QComboBox>(d, "dbcEtkTip");
        auto* azon = Child<QLineEdit>(d, "edtAzon");
        auto* menny = Child<widgets::FlEdit>(d, "edtMennyiseg");
        pick(meal, "02");
        azon->setText("0001");
        // Return in the code field lets the dialog act on the typed dish code before Rögzít is
        // pressed.
        QTest::keyClick(azon, Qt::Key_Return);
        Child<QPushButton>(d, "btnRogzit")->click();
        pick(meal, "01");
        azon->setText("0002");
        QTest::keyClick(azon, Qt::Key_Return);
        // The first line keeps its default quantity, which prints as "1,00"; this one prints as
        // "1,50".
        menny->SetValue(1.5);
        Child<QPushButton>(d, "btnRogzit")->click();
        pick(meal, "01");
        // Switching to a material line replaces the dish code with a ledger and material choice;
        // ledger 002 holds the milk, measured in "L".
        QTest::mouseClick(Child<QRadioButton>(d, "rbAnyag"), Qt::LeftButton);
        pick(Child<QComboBox>(d, "dbcFokszam"), "002");
        menny->SetValue(0.2);
        Child<QPushButton>(d, "btnRogzit")->click();
        return 0;
    });
    etlap.btnFelvitel->click();
    // One row for each Rögzít: the soup, the semolina and the milk.
    ASSERT_EQ(etlap.View().RecordCount(), 3);
    EXPECT_TRUE(messages.empty());

    // Their headcounts.
    {
        TfrmTallozasLetszam letszam(ctx());
        letszam.dtpEtlap->setDate(nap);
        // Both meals have a menu line that day, so each is listed exactly once.
        ASSERT_EQ(letszam.dsoEtk->rowCount(), 2);
        // For each meal, the row is made current first, and then the queued dialog answer sets its
        // headcount.
        for (const auto& [meal, n] : {std::pair{"Ebéd", 25}, {"Tízórai", 18}}) {
            for (int r = 0; r < letszam.dsoEtk->rowCount(); ++r)
                if (letszam.dsoEtk->displayText(r, 0) == meal)
                    letszam.DBGrid2->setCurrentIndex(letszam.dsoEtk->index(r, 0));
            // The init-capture copies `n` into the handler, because a structured binding could not
            // be named in a lambda capture before C++20.
            dialogs.push_back([n = n](QDialog* d) {
                Child<widgets::FlEdit>(d, "fleLetszam")->SetValue(n);
                Child<QPushButton>(d, "btnRogzit")->click();
                return d->result();
            });
            letszam.btnModosit->click();
        }
        // The rows are ordered by meal type, so lunch (E) is listed before the snack (R).
        EXPECT_EQ(letszam.dsoEtk->displayText(0, 0) + "=" + letszam.dsoEtk->displayText(0, 1), "Ebéd=25");
        EXPECT_EQ(letszam.dsoEtk->displayText(1, 0) + "=" + letszam.dsoEtk->displayText(1, 1), "Tízórai=18");
    }
    // 25 + 18 = 43, both saved for `nap`.
    EXPECT_EQ(scalar("SELECT SUM(Letszam) FROM \"Raktar_1\\Letszam.DB\" WHERE Datum = :d", {{":d", nap}}).toInt(), 43);

    // The menu print of the day.
    report::PageModel pages;
    // The preview window's page model is copied out before the dialog returns, so the print can be
    // inspected after it closes.
    dialogs.push_back([&](QDialog* d) {
        if (auto* p = dynamic_cast<widgets::PreviewWindow*>(d))
            pages = p->model();
        return 0;
    });
    etlap.btnPrint->click();
    ASSERT_EQ(pages.pageCount(), 1);
    const QStringList t = pages.texts(0);
    // Quantities print with a decimal comma and two decimals.
    for (const char* s : {"Étlap", "Ebéd", "Tízórai", "Krumplileves", "Tejbegríz", "Tej", "1,00", "1,50", "0,20", "Adag",
                          "L", "Sorok száma:"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(t.contains(nap.toString("yyyy. MM. dd.")));
    // QRExpr1 prints 3, the number of the menu's lines.
    EXPECT_EQ(pages.findSource(0, "QRExpr1")->text, "3");
    // Lunch (type E) comes before the snack (type R).
    EXPECT_LT(pages.findText(0, "Krumplileves")->rect.y(), pages.findText(0, "Tejbegríz")->rect.y());
    // Writes the pages as a PDF only when the variable names a path.
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PDF"))  // for looking at it by eye
        report::WritePdf(pages, qEnvironmentVariable("GABROLIX_KEEP_PDF"));
}
