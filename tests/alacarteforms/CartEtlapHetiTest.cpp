#include "CartFormsFixture.h"
#include "ControlChanges.h"

#include "alacarte/forms/CartEtlapHeti.h"
#include "menu/forms/EtlapHetiReports.h"
#include "widgets/RunState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QCoreApplication>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::alacarte;

namespace {

class CartEtlapHetiTest : public CartFormTest {
protected:
    void SetUp() override
    {
        CartFormTest::SetUp();
        exec("INSERT INTO \"Raktar_1\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES ('2023', 0), ('2024', 1)");
        exec("UPDATE \"Raktar_1\\ReceptFej.DB\" SET Energia = 1500, Feherje = 300, Zsir = 200, ZsirTe = 50, "
             "Szenhidrat = 900, Cukor = 100, So = 40");
        exec("INSERT INTO \"Raktar_1\\Allergen.DB\" (AzonAl, Allergen, Jeloles) VALUES ('01', :g, 'gluten.bmp'), "
             "('02', 'Tej', 'tej.bmp'), ('03', :t, 'tojas.bmp')",
             {{":g", QString::fromUtf8("Glutén")}, {":t", QString::fromUtf8("Tojás")}});
        exec("INSERT INTO \"Raktar_1\\AllergenAny.DB\" (AzonAl, Fokszam, NyilvSzam) VALUES ('01', '201', '0000'), "
             "('02', '201', '0001'), ('03', '201', '0002')");
        exec("INSERT INTO \"Raktar_1\\AllergenAnyT.DB\" (AzonAl, Fokszam, NyilvSzam) VALUES ('02', '201', '0003')");
        // Week 10 of 2024: March 4..10.
        const QDate monday(2024, 3, 4);
        cartLine(monday, "01", "1000", "0001", 2, 10);             // Leves: gluten, milk
        cartLine(monday, "01", kFok, "0002", 0.5, 4);              // K2 vaj: egg
        cartLine(monday.addDays(2), "02", "1000", "0002", 1, 5);   // Palacsinta: all three, may contain milk
        cartLine(monday.addDays(6), "03", "1000", "0001", 1, 1);   // Sunday
    }
    void build(TfrmCartEtlapHeti& f, bool sevenDays, const QStringList& groups)
    {
        (sevenDays ? f.rbtnHV : f.rbtnHP)->click();
        f.cmbEv->setCurrentText("2024");
        f.cmbHonap->setCurrentIndex(9);
        for (int i = 0; i < f.lbxEtkezesek->count(); ++i)
            f.lbxEtkezesek->item(i)->setSelected(groups.contains(f.lbxEtkezesek->item(i)->text().left(2)));
        f.BitBtn1->click();
    }
};

TEST_F(CartEtlapHetiTest, TheWeekShowsTheGroupsDishesAndPrintsTheirMarksAsText)
{
    TfrmCartEtlapHeti form(ctx());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Heti étlapnyomtatás"));
    EXPECT_EQ(form.cmbEv->currentText(), "2024");  // the active work year
    EXPECT_EQ(form.cmbEv->count(), 3);              // then the next one
    EXPECT_EQ(form.cmbHonap->count(), 53);
    EXPECT_EQ(form.lbxEtkezesek->item(0)->text(), "01 - Levesek");
    EXPECT_FALSE(form.Memo[0][5]->isVisibleTo(&form));  // Monday to Friday

    build(form, true, {"01", "02", "03"});
    EXPECT_EQ(form.Edit[0]->text(), "01 Levesek");
    EXPECT_EQ(form.Edit[1]->text(), QString::fromUtf8("02 Főételek"));
    EXPECT_EQ(form.Edit[2]->text(), "03 Desszertek");
    EXPECT_TRUE(form.Edit[3]->text().isEmpty());
    EXPECT_EQ(form.Memo[0][0]->toPlainText(), "Leves\nK2 vaj");
    EXPECT_EQ(form.Memo[1][2]->toPlainText(), "Palacsinta");
    EXPECT_EQ(form.Memo[2][6]->toPlainText(), "Leves");
    EXPECT_DOUBLE_EQ(form.Racs().Cellak[0][0].Energia, 30);  // 1500 / 100 x 2

    capturePreview();
    form.chkDietas->setChecked(true);
    form.btnNyomtat->click();
    ASSERT_EQ(printedCount, 1);
    EXPECT_TRUE(printed.landscape());
    const QStringList t = pageTexts();
    EXPECT_TRUE(t.contains(QString::fromUtf8("Heti étlap - DIÉTÁS")));
    EXPECT_TRUE(t.contains(form.cmbHonap->currentText() + " H - V"));
    EXPECT_TRUE(t.contains("7KCal"));
    // The allergens by name, not by their pictures' files.
    EXPECT_TRUE(t.contains(QString::fromUtf8("Allergén:Glutén,Tej,Tojás"))) << t.join(" | ").toStdString();
    EXPECT_TRUE(t.contains("Tartalmazhat:Tej"));
    EXPECT_EQ(t.filter(".bmp"), QStringList());

    // A second build with fewer groups empties the rows that lost their group.
    build(form, false, {"02"});
    EXPECT_EQ(form.Edit[0]->text(), QString::fromUtf8("02 Főételek"));
    EXPECT_TRUE(form.Edit[1]->text().isEmpty());
    EXPECT_TRUE(form.Memo[0][0]->toPlainText().isEmpty());
    EXPECT_EQ(form.Racs().Cellak[1][0].Energia, 0);
    capturePreview();
    form.btnNyomtat->click();
    EXPECT_TRUE(pageTexts().contains(form.cmbHonap->currentText() + " H - P"));
}

TEST_F(CartEtlapHetiTest, NoMoreThanFiveGroupsAreChosenByClicking)
{
    for (int i = 4; i <= 7; ++i)
        group(QStringLiteral("0%1").arg(i), QStringLiteral("Csoport %1").arg(i));
    TfrmCartEtlapHeti form(ctx());
    QListWidget* list = form.lbxEtkezesek;
    form.show();
    const auto click = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    list->scrollToItem(list->item(0));
    for (int i = 0; i < 6; ++i) {
        list->scrollToItem(list->item(i));
        click(i);
    }
    EXPECT_EQ(newTexts(), QStringList({QString::fromUtf8("Maximum 5 étkezést jelölhet meg egyszerre!")}));
    EXPECT_FALSE(list->item(5)->isSelected());
    EXPECT_EQ(list->selectedItems().size(), 5);
    // "Összes kijelölése" takes them all, and the first five with lines get rows.
    form.lblSelectClick();
    EXPECT_EQ(list->selectedItems().size(), 7);
    EXPECT_TRUE(newTexts().isEmpty());
    form.lbldselectClick();
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

// The weekly prints of the menu and of à la carte: after a build, a changed year,
// week, day range or choice of rows refuses the print and greys the grid until "Indít"
// builds again; the print's own settings and the hand edits of the grid print as they are.
// The weekly menu's cells at their own widths: 181 for five days, 133 for seven, on a
// screen wider than they need.
TEST_F(CartEtlapHetiTest, TheCellsKeepTheirOwnWidthsOnAWideScreen)
{
    TfrmCartEtlapHeti form(ctx());
    form.show();
    form.resize(1900, 700);
    QCoreApplication::processEvents();
    for (const auto& [days, width] : {std::pair{form.rbtnHP, 181}, std::pair{form.rbtnHV, 133}}) {
        days->click();
        QCoreApplication::processEvents();
        for (const auto& row : form.Memo)
            for (const QPlainTextEdit* cell : row)
                if (cell->isVisible()) {
                    EXPECT_EQ(cell->width(), width) << cell->objectName().toStdString();
                }
    }
    EXPECT_EQ(form.ScrollBox->horizontalScrollBar()->maximum(), 0);
}

TEST_F(CartEtlapHetiTest, AChangedParameterRefusesTheWeeklyPrintUntilTheNextBuild)
{
    const QStringList printOnly{"chkDietas", "SpinEdit1", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
    std::vector<std::unique_ptr<menu::TfrmEtlapHeti>> screens;
    screens.push_back(std::make_unique<menu::TfrmEtlapHeti>(ctx()));
    screens.push_back(std::make_unique<TfrmCartEtlapHeti>(ctx()));
    for (const auto& s : screens) {
        SCOPED_TRACE(s->objectName().toStdString());
        s->cmbHonap->setCurrentIndex(9);
        s->lblSelectClick();
        s->BitBtn1->click();
        ASSERT_TRUE(s->runState->Current());
        int refused = 0;
        for (QWidget* w : gabrolix::testing::InputControls(s.get())) {
            SCOPED_TRACE(w->objectName().toStdString());
            const bool printable = s->btnNyomtat->isEnabled();
            if (!gabrolix::testing::ChangeControl(w))
                continue;
            if (printOnly.contains(w->objectName())) {
                EXPECT_FALSE(s->runState->Stale());
                continue;
            }
            EXPECT_TRUE(s->runState->Stale());
            EXPECT_FALSE(s->btnNyomtat->isEnabled());
            // The grid built greyed under the line that "Indít" builds the new one.
            EXPECT_TRUE(s->lblNemAktualis->isVisibleTo(s.get()));
            EXPECT_TRUE(widgets::RunState::Greyed(s->Memo[0][0]));
            EXPECT_TRUE(s->Memo[0][0]->isReadOnly());
            const int shown = dialogsShown;
            s->btnNyomtatClick();
            EXPECT_EQ(dialogsShown, shown);  // no preview
            refused += printable ? 1 : 0;
            s->BitBtn1->click();
            EXPECT_TRUE(s->runState->Current());
            EXPECT_FALSE(s->lblNemAktualis->isVisibleTo(s.get()));
            EXPECT_FALSE(widgets::RunState::Greyed(s->Memo[0][0]));
            EXPECT_FALSE(s->Memo[0][0]->isReadOnly());
        }
        EXPECT_GE(refused, 4);  // year, week, day range, rows
    }
}

}  // namespace
