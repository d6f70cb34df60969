#include "CartFormsFixture.h"

#include "alacarte/forms/CartKiszabat.h"
#include "db/DataSet.h"
#include "widgets/DataSetModel.h"
#include "widgets/EntryDateBox.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

using namespace gabrolix;
using namespace gabrolix::alacarte;

namespace {

// The day's à la carte menu:
//   01 Levesek:   Leves x1 for 10 persons        -> K0 0.5, K1 2
//   02 Főételek:  K2 vaj 0.333 for 3 persons      -> K2 0.999
//                 Palacsinta x2 for 5 persons     -> K0 1, K1 3, K2 0.25, K3 0.01
//   03 Desszertek: issued already
//   totals rounded up: K0 2, K1 5, K2 1.25, K3 0.01
class CartKiszabatTest : public CartFormTest {
protected:
    void SetUp() override
    {
        CartFormTest::SetUp();
        leves = cartLine(kNap, "01", "1000", "0001", 1, 10);
        vaj = cartLine(kNap, "02", kFok, "0002", 0.333, 3);
        palacsinta = cartLine(kNap, "02", "1000", "0002", 2, 5);
        issued = cartLine(kNap, "03", "1000", "0001", 1, 1, 0);
    }
    std::unique_ptr<TfrmTallozasCartKiszabat> open(const QStringList& groups = {"01", "02"})
    {
        answerParams(kNap, groups);
        auto form = std::make_unique<TfrmTallozasCartKiszabat>(ctx());
        EXPECT_TRUE(form->FormShow());
        return form;
    }
    std::map<QString, double> cartTotals()
    {
        std::map<QString, double> out;
        db::Statement st(database(), "SELECT NyilvSzam, Mennyiseg FROM \"Raktar_1\\TmpCartKiszabat_2.db\"");
        while (st.step())
            out[st.value(0).toString()] = st.real(1);
        return out;
    }
    std::vector<double> cartLines(const char* nyilv)
    {
        std::vector<double> out;
        db::Statement st(database(), "SELECT Mennyiseg FROM \"Raktar_1\\TmpCartKiszabat.db\" WHERE NyilvSzam = :n ORDER BY rowid");
        st.bind(":n", QString::fromLatin1(nyilv));
        while (st.step())
            out.push_back(st.real(0));
        return out;
    }
    int ledgerRows() { return scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '08'").toInt(); }
    qint64 leves = 0, vaj = 0, palacsinta = 0, issued = 0;
};

TEST_F(CartKiszabatTest, ANewIssueWalksItsViewsAndIsIssuedFromStock)
{
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjCartKiszabat*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("A la Carte kiszabat paraméterek"));
        dlg->dtpKezdet->setDate(kNap);
        dlg->dtpKezdetChange();
        QStringList items;
        for (int i = 0; i < dlg->lstEtkezesek->count(); ++i)
            items << dlg->lstEtkezesek->item(i)->text();
        // Groups with open lines, by name; all selected.
        EXPECT_EQ(items, QStringList({QString::fromUtf8("02-Főételek"), "01-Levesek"}));
        EXPECT_EQ(dlg->lstEtkezesek->selectedItems().size(), 2);
        return int(QDialog::Accepted);
    });
    TfrmTallozasCartKiszabat form(ctx());
    ASSERT_TRUE(form.FormShow());
    EXPECT_EQ(form.lblDatumTart->text(), QString::fromUtf8("Kiszabat dátum: 2024. 03. 05."));
    EXPECT_EQ(form.lblEtkezesek->text(), QString::fromUtf8("Étkezések: 02, 01, "));
    EXPECT_EQ(ctx().IniFile->ReadInteger("CartKiszabat", "Count", 0), 2);

    const struct {
        int view;
        const char* caption;
        int rows;
        const char* firstTitle;
    } views[] = {{1, "Étlap részletes nézet (1. nézet)", 3, "CsK"},
                 {2, "Ételek szerinti összesítés (2. nézet)", 3, "Ételnév"},
                 {3, "Anyagok szerinti összesítés (3. nézet)", 4, "Fők. sz."},
                 {4, "Nyersanyagok részletes bontásban (4. nézet)", 7, "EK"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        if (v.view > 1)
            form.btnFelvitel->click();
        EXPECT_EQ(form.View, v.view);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8("A la Carte kiszabat, kiadás - ") + QString::fromUtf8(v.caption));
        EXPECT_EQ(form.dsoGrid->rowCount(), v.rows);
        EXPECT_EQ(GridHeaders(form.dsoGrid).value(0), QString::fromUtf8(v.firstTitle));
        EXPECT_FALSE(form.btnKiadas->isEnabled());  // only "&Kiszabat" opens the issue
    }
    EXPECT_EQ(cartTotals(), (std::map<QString, double>{{"0000", 2}, {"0001", 5}, {"0002", 1.25}, {"0003", 0.01}}));

    // The view-4 print: a block per group and dish.
    capturePreview();
    form.btnPrint->click();
    EXPECT_TRUE(pageTexts().contains("A la Carte"));
    EXPECT_TRUE(pageTexts().contains("Palacsinta"));

    form.btnTorol->click();
    EXPECT_EQ(form.View, 3);
    EXPECT_FALSE(form.btnFelvitel->isEnabled());
    EXPECT_FALSE(form.btnTorol->isEnabled());
    EXPECT_TRUE(form.btnModosit->isEnabled());
    EXPECT_TRUE(form.btnUj->isEnabled());
    ASSERT_TRUE(form.btnKiadas->isEnabled());

    newTexts();
    answerHeader();
    capturePreview();
    answers = {6, 1, 6};  // issue it; OK; print it
    form.btnKiadas->click();
    const QStringList shown = newTexts();
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[1], QString::fromUtf8("Az A la Carte kiszabat sikeresen ki lett adva a raktárból."));
    EXPECT_EQ(form.result(), QDialog::Accepted);  // the form closes
    EXPECT_EQ(ledgerRows(), 4);
    EXPECT_TRUE(pageTexts().contains("K3 só"));  // the document print
    EXPECT_EQ(netto(leves), 0);
    EXPECT_EQ(netto(vaj), 0);
    EXPECT_EQ(netto(palacsinta), 0);
    EXPECT_EQ(rows("CartKiszabat.db"), 7);
    EXPECT_EQ(rows("TmpCartKiszabat_2.db"), 0);
    EXPECT_DOUBLE_EQ(anyagKeszlet(kMats[0]), 98);
}

// A refused line: its message comes once the document is rolled back, while another
// workstation can write, then the failure; nothing is taken and the form closes.
TEST_F(CartKiszabatTest, ARefusedLineIsToldAfterTheRollback)
{
    // A later issue of K2 vaj that the à la carte total of 1.25 would take below zero.
    ASSERT_TRUE(laterIssue(kMats[2], 1));

    auto form = open();
    form->btnTorol->click();
    ASSERT_TRUE(form->btnKiadas->isEnabled());
    std::vector<std::pair<QString, bool>> seen;  // text, no transaction and another workstation writes
    whileShown = [&](const shell::TfrmDialog::Record& r) {
        seen.emplace_back(r.text, !database().inTransaction() && otherWorkstationCanWrite());
    };
    answers = {6};
    answerHeader();
    form->btnKiadas->click();
    whileShown = {};
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].first, QString::fromUtf8("A készletek negatívba fordulnának, így\ra rekord nem lett rögzítve!"));
    EXPECT_TRUE(seen[1].second);
    EXPECT_TRUE(seen[2].first.startsWith(QString::fromUtf8("Hiba történt az automatikus kiadás során!")));
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_EQ(netto(vaj), -1);
    EXPECT_EQ(rows("TmpCartKiszabat_2.db"), 4);
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(CartKiszabatTest, AShortTotalIsRedAndBlocksTheIssueUntilItIsCorrected)
{
    cartLine(kNap, "01", kFok, "0003", 0.6, 2);  // K3 1.21 > its stock of 1
    auto form = open();
    form->btnTorol->click();
    EXPECT_TRUE(form->Shortage);
    EXPECT_EQ(form->lblHiany->text(), QString::fromUtf8("Nincs elég készlet a kiadáshoz!"));
    const int k3 = GridRow(form->dsoGrid, 1, "0003");
    EXPECT_EQ(form->dsoGrid->data(form->dsoGrid->index(k3, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(form->dsoGrid->data(form->dsoGrid->index(GridRow(form->dsoGrid, 1, "0002"), 2), Qt::BackgroundRole).isValid());
    EXPECT_EQ(newTexts().count(QString::fromUtf8("Figyelem! A raktárban nincs elég anyag a kiadáshoz!\rA hiányt a piros sorok mutatják")), 1);
    form->btnKiadas->click();
    EXPECT_EQ(newTexts().value(0).left(51), QString::fromUtf8("Figyelem! A raktárban nincs elég anyag a kiadáshoz!"));
    EXPECT_EQ(ledgerRows(), 0);

    // K3 brought down to its stock: spread over its two lines, no shortage, no new warning.
    SelectRow(form->DBGrid1, form->dsoGrid, k3);
    answerTotal(1);
    form->btnModosit->click();
    EXPECT_FALSE(form->Shortage);
    EXPECT_TRUE(form->lblHiany->text().isEmpty());
    const std::vector<double> k3Lines = cartLines("0003");
    ASSERT_EQ(k3Lines.size(), 2u);
    EXPECT_NEAR(k3Lines[0] + k3Lines[1], 1, 1e-12);

    // A new material for both groups: equal shares.
    answerChooser({"01", "02"});
    answerTotal(3, "0002");
    exec("DELETE FROM \"Raktar_1\\TmpCartKiszabat_2.db\" WHERE NyilvSzam = '0002'");  // free K2 for the new total
    form->btnUj->click();
    EXPECT_EQ(cartTotals().at("0002"), 3);
    const std::vector<double> k2 = cartLines("0002");
    ASSERT_GE(k2.size(), 2u);
    EXPECT_EQ(k2[k2.size() - 2], 1.5);
    EXPECT_EQ(k2.back(), 1.5);

    // The totals list leaves out a total of 0.
    SelectRow(form->DBGrid1, form->dsoGrid, GridRow(form->dsoGrid, 1, "0000"));
    answerTotal(0);
    form->btnModosit->click();
    capturePreview();
    form->btnPrint->click();
    EXPECT_FALSE(pageTexts().contains("K0 liszt"));
    EXPECT_TRUE(pageTexts().contains("K1 tej"));
    EXPECT_EQ(form->dsoGrid->rowCount(), 4);  // the grid shows every total again
}

TEST_F(CartKiszabatTest, AStartedIssueResumesFromTheStoreRoomOrIsDropped)
{
    {
        auto form = open({"02", "01"});
        form->btnTorol->click();
    }
    // This workstation's INI says another day and group: the store room decides.
    ctx().IniFile->WriteDate("CartKiszabat", "KezdDat", QDate(2024, 1, 1));
    ctx().IniFile->WriteInteger("CartKiszabat", "Count", 1);
    ctx().IniFile->WriteString("CartKiszabat", "Csop-0", "03");
    newTexts();
    {
        answers = {6};  // resume it
        TfrmTallozasCartKiszabat form(ctx());
        ASSERT_TRUE(form.FormShow());
        EXPECT_EQ(newTexts().value(0),
                  QString::fromUtf8("Találtam egy megkezdett A la Carte kiszabatot, ami nem lett kiadva. Visszatöltsem?"));
        EXPECT_EQ(form.KiszabatDatum, kNap);
        EXPECT_EQ(form.Csoportok, QStringList({"02", "01"}));
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8("A la Carte kiszabat, kiadás - Anyagok szerinti összesítés"));
        EXPECT_EQ(GridHeaders(form.dsoGrid).value(5), QString::fromUtf8("Mértékegység"));
        EXPECT_FALSE(form.btnFelvitel->isEnabled());
        EXPECT_TRUE(form.btnKiadas->isEnabled());
        // The menu changed meanwhile: the issue is refused and nothing is taken.
        cartLine(kNap, "01", "1000", "0002", 1, 1);
        answers = {6};
        form.btnKiadas->click();
        EXPECT_EQ(newTexts().value(1).left(49), QString::fromUtf8("Az A la Carte étlap megváltozott a kiszabat kiszá"));
        EXPECT_EQ(ledgerRows(), 0);
        EXPECT_EQ(netto(leves), -1);
    }
    // "Nem", then no new issue: the started one is gone and the form closes.
    answers = {7};
    answerParams(kNap, {}, false);
    TfrmTallozasCartKiszabat form(ctx());
    EXPECT_FALSE(form.FormShow());
    EXPECT_EQ(rows("TmpCartKiszabat_2.db"), 0);
}

}  // namespace
