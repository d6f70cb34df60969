// The ration issue form driven by object name over the fixture's day: a new ration
// and its views, ration mode, shortages, the edits of totals and lines, materials
// added by hand, the issue itself, the resume of a started ration, prints and export.
#include "RationFormsFixture.h"
#include "../TwoProcesses.h"

#include "base/HuFormat.h"
#include "ration/KiszabatGazda.h"

#include "db/DataSet.h"
#include "db/NoFollow.h"
#include "ration/Kiszabat.h"
#include "ration/KiszabatKiadas.h"
#include "ration/forms/TallozasKiszabat.h"
#include "ration/forms/UjKiszabatMod.h"
#include "report/Render.h"
#include "stock/Messages.h"
#include "stock/forms/DocumentForm.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>

using namespace gabrolix;
using namespace gabrolix::rationforms;
using gabrolix::shell::frmSetup;
using gabrolix::testing::OtherWorkstation;

namespace {

class TallozasKiszabatTest : public RationFormTest {
protected:
    void SetUp() override
    {
        RationFormTest::SetUp();
        seed();
    }

    static QStringList headers(TfrmTallozasKiszabat& f) { return GridHeaders(f.dsoGrid); }
    static int gridRow(TfrmTallozasKiszabat& f, int column, const QString& text) { return GridRow(f.dsoGrid, column, text); }
    static void selectRow(TfrmTallozasKiszabat& f, int row) { SelectRow(f.DBGrid1, f.dsoGrid, row); }
    int ledgerRows(const QString& mozgnem)
    {
        return scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = :m", {{":m", mozgnem}}).toInt();
    }
    int issuedMeals()
    {
        return scalar("SELECT COUNT(*) FROM \"Raktar_1\\Letszam.DB\" WHERE Kiadva = 1").toInt();
    }
    QString counter() { return scalar("SELECT Sorsz FROM \"Raktar_1\\Sorszam.DB\" WHERE Ev = '2024'").toString(); }

    // Another screen's ration of kNap for `meals` as user "anna", computed up to its totals
    // on `on` (another workstation's connection, or this one's).
    static void computeElsewhere(db::Database& on, const QStringList& meals)
    {
        ration::KiszabatContext c;
        c.kiszabatDatum = kNap;
        c.etkKodok = meals;
        c.aktivRaktar = 1;
        c.munkaEv = 2024;
        c.loginUser = "anna";
        ration::Kiszabat k(on, c);
        k.DropStarted();
        k.LoadLeltar();
        k.StartNew();
        k.ShowNezet4();
    }
    // Another workstation's part as user "bela": at 'r' a screen of its own resumes the
    // started ration (the one it had open before is closed), at 'c' it is closed; each
    // told back once done. Any other byte ends it.
    int belasScreens(OtherWorkstation& me)
    {
        db::Database own(dbPath);
        ration::KiszabatContext c;
        c.aktivRaktar = 1;
        c.munkaEv = 2024;
        c.loginUser = "bela";
        std::unique_ptr<ration::Kiszabat> screen;
        for (char step = me.receive(); step == 'r' || step == 'c'; step = me.receive()) {
            screen.reset();
            if (step == 'r') {
                screen = std::make_unique<ration::Kiszabat>(own, c);
                screen->Resume(ration::ReadKiszabatGazda(own, 1)->valtozat);
            }
            me.send(step);
        }
        return 0;
    }
    // A screen of this workstation opened on the started ration, the question answered
    // "Igen": the first message since.
    std::unique_ptr<TfrmTallozasKiszabat> resumeHere()
    {
        messages.clear();
        answers = {6};
        auto f = std::make_unique<TfrmTallozasKiszabat>(ctx());
        EXPECT_TRUE(f->FormShow());
        return f;
    }
    // That question, among `shown` messages; the screen closed again.
    QString resumeQuestion(size_t shown = 1)
    {
        resumeHere().reset();
        ctx().CloseDb();  // no connection may cross a fork
        EXPECT_EQ(messages.size(), shown);
        return messages.empty() ? QString() : messages[0].text;
    }
    // The day this workstation's own settings hold for a ration (it began its last there).
    void lastRationHere(const QDate& d, const QStringList& meals)
    {
        IniFile& ini = *ctx().IniFile;
        ini.WriteDate("Kiszabat", "KezdDat", d);
        for (int i = 0; i < meals.size(); ++i)
            ini.WriteString("Kiszabat", QStringLiteral("Etk-%1").arg(i), meals[i]);
        ini.WriteInteger("Kiszabat", "Count", int(meals.size()));
    }
    // The issue confirmed and its document printed no.
    void issue(TfrmTallozasKiszabat& f)
    {
        messages.clear();
        answers = {6, 1, 7};
        answerHeader();
        f.btnKiadas->click();
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages[1].text, "A kiszabat sikeresen ki lett adva a raktárból.");
    }
    // What the issue left: the document's dates, the archived lines' dates, the headcounts
    // marked issued ("<room>/<date>/<meal>").
    QStringList issuedDays(int room = 1)
    {
        QStringList out;
        const auto add = [&](const QString& what, const QString& sql) {
            db::Statement st(database(), sql.arg(room));
            while (st.step())
                out << what + st.value(0).toString();
        };
        add("bizonylat ", "SELECT DISTINCT Datum FROM \"Raktar_%1\\Raktar.DB\" WHERE Mozgnem = '07' ORDER BY 1");
        add("sorok ", "SELECT DISTINCT Datum FROM \"Raktar_%1\\Kiszabat.db\" ORDER BY 1");
        add("létszám ", "SELECT Datum || '/' || Etkezesek FROM \"Raktar_%1\\Letszam.DB\" WHERE Kiadva = 1 ORDER BY 1");
        return out;
    }
};

TEST_F(TallozasKiszabatTest, NewRationWalksTheFourViewsWithTheirCaptionsAndTitles)
{
    auto f = openNew();
    EXPECT_EQ(f->lblDatumTart->text(), "Kiszabat dátum: 2024. 03. 05.");
    // The meals in the order of the list: by name.
    EXPECT_EQ(f->lblEtkezesek->text(), "Étkezések: 02, 01, ");
    EXPECT_EQ(f->lblNorma->text(), "Norma (4. nézet számítja)");
    // The started ration's date and meals, on disk.
    IniFile ini(programPath + "/gabrolix.ini");
    EXPECT_EQ(ini.ReadDate("Kiszabat", "KezdDat", QDate()), kNap);
    EXPECT_EQ(ini.ReadInteger("Kiszabat", "Count", 0), 2);
    EXPECT_EQ(ini.ReadString("Kiszabat", "Etk-0", ""), "02");
    EXPECT_EQ(ini.ReadString("Kiszabat", "Etk-1", ""), "01");

    struct Case {
        int view;
        const char* caption;
        QStringList firstTitles;
        int rows;
    };
    const Case cases[] = {
        {1, "Kiszabat, kiadás - Étlap részletes nézet (1. nézet) <Normál mód>",
         {"EK", "Étkezések", "Ételnév", "Me./fő", "Létszám", "Össz Me.", "Mértékegység"}, 3},
        {2, "Kiszabat, kiadás - Ételek szerinti összesítés (2. nézet) <Normál mód>",
         {"Ételnév", "Létszám", "Össz Me.", "Mértékegység"}, 2},
        {3, "Kiszabat, kiadás - Nyersanyagok részletes bontásban (3. nézet) <Normál mód>",
         {"EK", "Étkezések", "Létszám", "Ételnév", "Főksz.", "Nyilv. sz.", "Anyagnév", "Mennyiség", "Mértékegység",
          "Anyagár", "Kerekites", "Print", "Azon"},
         10},
        {4, "Kiszabat, kiadás - Anyagok szerinti összesítés (4. nézet) <Normál mód>",
         {"Fők. sz.", "Anyagkód", "Anyagnév", "Össz. menny.", "Raktárkészlet", "Mért. egys."}, 4},
        {1, "Kiszabat, kiadás - Étlap részletes nézet (1. nézet) <Normál mód>", {"EK"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        if (&c != &cases[0])
            f->btnFelvitel->click();
        EXPECT_EQ(f->View, c.view);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(headers(*f).mid(0, c.firstTitles.size()), c.firstTitles);
        EXPECT_EQ(f->dsoGrid->rowCount(), c.rows);
        // Normal mode: nothing to change or issue; the nutrient forms are not there.
        EXPECT_FALSE(f->btnModosit->isEnabled());
        EXPECT_FALSE(f->btnUj->isEnabled());
        EXPECT_FALSE(f->btnKiadas->isEnabled());
        EXPECT_FALSE(f->btnTap->isEnabled());
        EXPECT_FALSE(f->btnTapCs->isEnabled());
    }
    // Palacsinta is served at both meals: one row of view 2 with 30 + 101 persons.
    f->btnFelvitel->click();
    const int palacsinta = gridRow(*f, 0, "Palacsinta");
    ASSERT_GE(palacsinta, 0);
    EXPECT_EQ(f->dsoGrid->displayText(palacsinta, 1), "131");
    EXPECT_EQ(f->dsoGrid->displayText(palacsinta, 2), "80,5");
    EXPECT_TRUE(messages.empty());
}

TEST_F(TallozasKiszabatTest, CancelledOrEmptyParametersCloseTheFormAtOnce)
{
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        answerParams(kNap, accept ? QStringList{} : QStringList{"01"}, accept);
        TfrmTallozasKiszabat f(ctx());
        EXPECT_FALSE(f.FormShow());
        EXPECT_EQ(f.View, 0);
        EXPECT_EQ(rows("TmpKiszabat_2.db"), 0);
    }
    // Through ShowModal the form itself is never shown.
    answerParams(kNap, {}, false);
    TfrmTallozasKiszabat f(ctx());
    const int before = dialogsShown;
    EXPECT_EQ(f.ShowModal(), int(QDialog::Rejected));
    EXPECT_EQ(dialogsShown, before + 1);
}

TEST_F(TallozasKiszabatTest, RationModeColoursThePanelAndAlternatesViewsThreeAndFour)
{
    auto f = openNew();
    const QColor normal = f->Panel1->palette().color(QPalette::Window);
    f->btnTorol->click();
    EXPECT_TRUE(f->KiszabatMode);
    EXPECT_EQ(f->View, 4);
    EXPECT_EQ(f->Panel1->palette().color(QPalette::Window), QColor(192, 220, 192));
    EXPECT_NE(normal, QColor(192, 220, 192));
    EXPECT_EQ(f->windowTitle(), "Kiszabat, kiadás - Anyagok szerinti összesítés (4. nézet) <Kiszabat mód>");
    EXPECT_FALSE(f->btnTorol->isEnabled());
    EXPECT_TRUE(f->btnModosit->isEnabled());
    EXPECT_TRUE(f->btnUj->isEnabled());
    EXPECT_TRUE(f->btnKiadas->isEnabled());
    for (int expected : {3, 4, 3, 4}) {
        f->btnFelvitel->click();
        EXPECT_EQ(f->View, expected);
        EXPECT_EQ(f->btnKiadas->isEnabled(), expected == 4);
        EXPECT_TRUE(f->windowTitle().endsWith(" <Kiszabat mód>"));
    }

    // The totals, rounded by each material's digits, and the norm of both meals.
    const auto t = totals();
    EXPECT_DOUBLE_EQ(t.at("0000").first, 14);
    EXPECT_NEAR(t.at("0001").first, 44.4, 1e-9);
    EXPECT_NEAR(t.at("0002").first, 2.01, 1e-9);
    EXPECT_NEAR(t.at("0003").first, 0.08, 1e-9);
    EXPECT_NEAR(lineSum("0000"), 14, 1e-9);
    ration::Norma n{Money::fromDouble(33300), Money::fromDouble(164.81), Money::fromDouble(33135.19)};
    EXPECT_EQ(f->lblNorma->text(), n.text());
    EXPECT_TRUE(f->lblHiany->text().isEmpty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(TallozasKiszabatTest, ShortTotalIsRedWarnedOnceAndBlocksTheIssue)
{
    // Two portions of Leves at Ebéd: K1 9 + 40.4 + 15.15 = 64.55 -> 64.6 > 60.
    exec("UPDATE \"Raktar_1\\Etlap.DB\" SET Mennyiseg = 2 WHERE EtkTip = '02' AND Etelkod = '0001'");
    auto f = openRation();
    EXPECT_TRUE(f->Shortage);
    EXPECT_EQ(f->lblHiany->text(), "Nincs elég készlet a kiadáshoz!");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
    EXPECT_EQ(messages[0].kind, 1);
    EXPECT_EQ(messages[0].text, "Figyelem! A raktárban nincs elég anyag a kiadáshoz!\rA hiányt a piros sorok mutatják");

    // K2 has exactly its total in stock: not short. K1 is.
    const int k1 = gridRow(*f, 1, "0001"), k2 = gridRow(*f, 1, "0002");
    for (int c = 0; c < f->dsoGrid->columnCount(); ++c) {
        EXPECT_EQ(f->dsoGrid->data(f->dsoGrid->index(k1, c), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(f->dsoGrid->data(f->dsoGrid->index(k1, c), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        EXPECT_FALSE(f->dsoGrid->data(f->dsoGrid->index(k2, c), Qt::BackgroundRole).isValid());
    }
    // Back and forth: the warning is not repeated.
    f->btnFelvitel->click();
    f->btnFelvitel->click();
    EXPECT_EQ(messages.size(), 1u);
    // View 3 paints nothing red.
    f->btnFelvitel->click();
    EXPECT_FALSE(f->dsoGrid->data(f->dsoGrid->index(0, 0), Qt::BackgroundRole).isValid());
    f->btnFelvitel->click();

    const int ledger = rows("Raktar.DB");
    f->btnKiadas->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "Figyelem! A raktárban nincs elég anyag a kiadáshoz!\rA kiadáshoz módosítania kell a "
                                "mennyiségeket vagy új kiszabatot készíteni.");
    EXPECT_EQ(rows("Raktar.DB"), ledger);
    EXPECT_EQ(issuedMeals(), 0);

    // Lowering the short total clears the shortage.
    selectRow(*f, k1);
    answerTotal(60);
    f->btnModosit->click();
    EXPECT_FALSE(f->Shortage);
    EXPECT_TRUE(f->lblHiany->text().isEmpty());
    EXPECT_FALSE(f->dsoGrid->data(f->dsoGrid->index(gridRow(*f, 1, "0001"), 0), Qt::BackgroundRole).isValid());
}

// A quantity below nothing is refused with the message; the total stays.
TEST_F(TallozasKiszabatTest, NegativeQuantityIsRefused)
{
    auto f = openRation();
    selectRow(*f, gridRow(*f, 1, "0000"));
    const double before = totals().at("0000").first;
    messages.clear();
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjKiszabat_mod*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->edtMennyiseg->setText("-5");
        dlg->btnRogzit->click();
        EXPECT_EQ(dlg->edtMennyiseg->text(), "-5");
        return dlg->result();
    });
    f->btnModosit->click();
    EXPECT_DOUBLE_EQ(totals().at("0000").first, before);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages[0].text.startsWith("Hibás a bevitt adat!\rA szám ")) << messages[0].text.toStdString();  // the range named

    // Esc over the refused text closes the dialog without a word: its closing moves the
    // focus to "Mégse", which is no leave of the box.
    dialogs.push_back([this](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjKiszabat_mod*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        QApplication::setActiveWindow(dlg);
        dlg->edtMennyiseg->setFocus(Qt::TabFocusReason);
        dlg->edtMennyiseg->selectAll();
        QTest::keyClicks(dlg->edtMennyiseg, "-5");
        messages.clear();
        QTest::keyClick(dlg->edtMennyiseg, Qt::Key_Escape);
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
        EXPECT_FALSE(dlg->isVisible());
        return dlg->result();
    });
    f->btnModosit->click();
    EXPECT_DOUBLE_EQ(totals().at("0000").first, before);
}

TEST_F(TallozasKiszabatTest, EditedTotalIsSpreadOverItsLines)
{
    auto f = openRation();
    selectRow(*f, gridRow(*f, 1, "0000"));
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjKiszabat_mod*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->windowTitle(), "Anyag módosítása");
        EXPECT_FALSE(dlg->dbcFokszam->isEnabled());
        EXPECT_FALSE(dlg->dbcAnyag->isEnabled());
        EXPECT_EQ(dlg->dbcAnyag->currentText(), "K0 liszt");
        EXPECT_EQ(dlg->lblRakt->text(), "100 kg");
        EXPECT_EQ(dlg->lblMertegys->text(), "kg");
        EXPECT_EQ(dlg->edtMennyiseg->text(), "14");
        EXPECT_EQ(dlg->edtMennyiseg->Digits(), 0);
        EXPECT_TRUE(dlg->edtAN->isHidden());
        dlg->edtMennyiseg->SetValue(20);
        dlg->btnRogzit->click();
        return dlg->result();
    });
    f->btnModosit->click();
    EXPECT_EQ(dialogs.size(), 0u);
    EXPECT_DOUBLE_EQ(totals().at("0000").first, 20);
    // The lines 3, 5.05, 5.05 grow by 20/13.1... after the rounding they summed to 14.
    EXPECT_NEAR(lineSum("0000"), 20, 1e-9);
    EXPECT_EQ(f->dsoGrid->displayText(f->DBGrid1->currentIndex().row(), 1), "0000");
    ration::Norma n{Money::fromDouble(33300), Money::fromDouble(176.81), Money::fromDouble(33123.19)};
    EXPECT_EQ(f->lblNorma->text(), n.text());

    // Enter in the grid edits too; the dialog closed with "&Mégse" changes nothing.
    dialogs.push_back([](QDialog* d) { return d->objectName() == "frmUjKiszabat_mod" ? int(QDialog::Rejected) : -1; });
    const int shown = dialogsShown;
    QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(dialogsShown, shown + 1);
    EXPECT_DOUBLE_EQ(totals().at("0000").first, 20);

    // A material without stock at the ration date: its name in place of the material box, stock 0.
    exec("UPDATE \"Raktar_1\\Leltar.db\" SET KeszletMenny = 0 WHERE NyilvSzam = '0003'");
    selectRow(*f, gridRow(*f, 1, "0003"));
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjKiszabat_mod*>(d);
        EXPECT_FALSE(dlg->edtAN->isHidden());
        EXPECT_TRUE(dlg->dbcAnyag->isHidden());
        EXPECT_FALSE(dlg->edtAN->isEnabled());
        EXPECT_EQ(dlg->edtAN->text(), "K3 só");
        EXPECT_EQ(dlg->lblRakt->text(), "0,000 kg");
        EXPECT_EQ(dlg->edtMennyiseg->Digits(), 3);
        dlg->edtMennyiseg->SetValue(0.5);
        dlg->btnRogzit->click();
        return dlg->result();
    });
    f->btnModosit->click();
    EXPECT_DOUBLE_EQ(totals().at("0003").first, 0.5);
}

TEST_F(TallozasKiszabatTest, DayWithoutLinesShowsEmptyViewsThatRefuseTheEdit)
{
    meal("03", "Vacsora", 200);
    letszam("03", 40);  // a headcount, but nothing on the menu
    auto f = openRation({"03"});
    EXPECT_EQ(f->dsoGrid->rowCount(), 0);
    ration::Norma zero;
    EXPECT_EQ(f->lblNorma->text(), zero.text());
    for (int view : {4, 3}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(f->View, view);
        messages.clear();
        f->btnModosit->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
        EXPECT_EQ(messages[0].kind, 1);
        EXPECT_EQ(messages[0].text, "Nincs kiválasztott adatsor!");
        f->btnFelvitel->click();
    }
}

TEST_F(TallozasKiszabatTest, EditedLineIsPricedAgainAndReachesItsTotal)
{
    auto f = openRation();
    f->btnFelvitel->click();  // view 3
    ASSERT_EQ(f->View, 3);
    // The Reggeli line of K1 (9 of it).
    int row = -1;
    for (int r = 0; r < f->dsoGrid->rowCount(); ++r)
        if (f->dsoGrid->displayText(r, 0) == "01" && f->dsoGrid->displayText(r, 5) == "0001")
            row = r;
    selectRow(*f, row);
    const qint64 azon = f->Table1->FieldByName("Azon").AsInteger();
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjKiszabat_Mod3*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->windowTitle(), "Anyag módosítása:");
        EXPECT_EQ(dlg->lblRakt->text(), "60,0 kg");
        dlg->edtMennyiseg->SetValue(12.5);
        dlg->btnRogzit->click();
        return dlg->result();
    });
    f->btnModosit->click();
    EXPECT_EQ(f->View, 3);
    EXPECT_EQ(f->Table1->FieldByName("Azon").AsInteger(), azon);
    EXPECT_DOUBLE_EQ(scalar("SELECT Mennyiseg FROM \"Raktar_1\\TmpKiszabat.db\" WHERE Azon = :a", {{":a", azon}}).toDouble(),
                     12.5);
    EXPECT_DOUBLE_EQ(scalar("SELECT Anyagar FROM \"Raktar_1\\TmpKiszabat.db\" WHERE Azon = :a", {{":a", azon}}).toDouble(),
                     37.5);
    // The total follows at the next build of view 4: 12.5 and the two Ebéd lines as view 4
    // spread 44.4 over them (20.2 and 15.15 x 44.4 / 44.35): 47.8898... -> 47.9.
    f->btnFelvitel->click();
    EXPECT_NEAR(totals().at("0001").first, 47.9, 1e-9);
}

TEST_F(TallozasKiszabatTest, NewMaterialIsSplitOverTwoMealsByTheirHeadcounts)
{
    exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, Kerekites) "
         "VALUES ('201', '0004', 'K4 cukor', 'kg', '01', 1)");
    receipt({"0004", "K4 cukor", 1, 50, 4}, 50, 4);
    auto f = openRation();
    answerChooser({"01", "02"});
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjKiszabat_mod*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->windowTitle(), "Új anyag felvitele");
        EXPECT_EQ(dlg->dbcFokszam->currentData().toString(), "201");
        EXPECT_EQ(dlg->dbcAnyag->count(), 5);
        dlg->dbcAnyag->setCurrentIndex(dlg->dbcAnyag->findData("0004"));
        dlg->dbcAnyagClick();
        EXPECT_EQ(dlg->lblRakt->text(), "50,0 kg");
        dlg->edtMennyiseg->SetValue(13.1);
        dlg->btnRogzit->click();
        return dlg->result();
    });
    f->btnUj->click();
    EXPECT_TRUE(f->Added);
    EXPECT_NEAR(totals().at("0004").first, 13.1, 1e-9);
    EXPECT_DOUBLE_EQ(totals().at("0004").second, 50);
    EXPECT_EQ(f->dsoGrid->displayText(f->DBGrid1->currentIndex().row(), 1), "0004");

    db::Statement st(database(), "SELECT EtkKod, EtkTip, Mennyiseg, Letszam, Norma_fo, Norma_etk, NyilvAr, Anyagar, "
                                 "Datum, Megnevezes FROM \"Raktar_1\\TmpKiszabat.db\" WHERE NyilvSzam = '0004' ORDER BY Azon");
    struct Expect {
        const char* kod;
        const char* tip;
        double menny;
        int letszam;
        double normaFo, normaEtk, anyagar;
    };
    // In the order of the chooser's list: Ebéd, Reggeli.
    const Expect expected[] = {{"02", "Ebéd", 10.1, 101, 300, 30300, 40.4}, {"01", "Reggeli", 3, 30, 100, 3000, 12}};
    for (const Expect& e : expected) {
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0).toString(), e.kod);
        EXPECT_EQ(st.value(1).toString(), QString::fromUtf8(e.tip));
        EXPECT_NEAR(st.real(2), e.menny, 1e-9);
        EXPECT_EQ(st.int64(3), e.letszam);
        EXPECT_DOUBLE_EQ(st.real(4), e.normaFo);
        EXPECT_DOUBLE_EQ(st.real(5), e.normaEtk);
        EXPECT_DOUBLE_EQ(st.real(6), 4);
        EXPECT_NEAR(st.real(7), e.anyagar, 1e-9);
        EXPECT_EQ(st.value(8).toDate(), kNap);
        EXPECT_EQ(st.value(9).toString(), "K4 cukor");
    }
    EXPECT_FALSE(st.step());
    // The norm frame stays, the value grows by 52.4.
    ration::Norma n{Money::fromDouble(33300), Money::fromDouble(217.21), Money::fromDouble(33082.79)};
    EXPECT_EQ(f->lblNorma->text(), n.text());

    // The same material again is refused by the dialog, and no line is added.
    answerChooser({"01"});
    dialogs.push_back([this](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjKiszabat_mod*>(d);
        dlg->dbcAnyag->setCurrentIndex(dlg->dbcAnyag->findData("0004"));
        dlg->dbcAnyagClick();
        dlg->edtMennyiseg->SetValue(1);
        dlg->btnRogzit->click();
        EXPECT_EQ(dlg->result(), 0);  // still open
        EXPECT_EQ(messages.back().caption, "HIBA!");
        EXPECT_EQ(messages.back().text, "Az anyag már létezik!\rMég nem létező anyagot adhat meg csak!");
        return int(QDialog::Rejected);
    });
    f->btnUj->click();
    EXPECT_FALSE(f->Added);
    EXPECT_EQ(lineCount("0004"), 2);
}

TEST_F(TallozasKiszabatTest, LineAddedInViewThreeTakesItsMealFromTheHeadcount)
{
    auto f = openRation();
    f->btnFelvitel->click();
    const int before = lineCount("0003");
    answerChooser({"02"});
    dialogs.push_back([](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmUjKiszabat_Mod3*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->windowTitle(), "Új anyag felvitele:");
        dlg->dbcAnyag->setCurrentIndex(dlg->dbcAnyag->findData("0003"));
        dlg->dbcAnyagClick();
        dlg->edtMennyiseg->SetValue(0.125);
        dlg->btnRogzit->click();
        return dlg->result();
    });
    f->btnUj->click();
    // A second line of a material already among the lines.
    EXPECT_EQ(lineCount("0003"), before + 1);
    db::Statement st(database(), "SELECT EtkKod, EtkTip, Letszam, Norma_fo, Norma_etk, NyilvAr, Anyagar, Megnevezes, "
                                 "Datum FROM \"Raktar_1\\TmpKiszabat.db\" ORDER BY Azon DESC LIMIT 1");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toString(), "02");
    EXPECT_EQ(st.value(1).toString(), "Ebéd");
    EXPECT_EQ(st.int64(2), 101);
    EXPECT_DOUBLE_EQ(st.real(3), 300);
    EXPECT_DOUBLE_EQ(st.real(4), 30300);
    EXPECT_DOUBLE_EQ(st.real(5), 20);
    EXPECT_DOUBLE_EQ(st.real(6), 2.5);
    EXPECT_EQ(st.value(7).toString(), "K3 só");
    EXPECT_EQ(st.value(8).toDate(), kNap);
    EXPECT_EQ(f->View, 3);
    EXPECT_EQ(f->DBGrid1->currentIndex().row(), 0);
}

TEST_F(TallozasKiszabatTest, NewRowWithoutMaterialIsRefusedByBothDialogs)
{
    // A ledger number with nothing in stock: the material list is empty.
    exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" (FokonyviSzam, Megnevezes) VALUES ('301', 'Üres')");
    auto f = openRation();
    for (int view : {4, 3}) {
        SCOPED_TRACE(view);
        if (f->View != view)
            f->btnFelvitel->click();
        const int lines = lineCount(), totalRows = rows("TmpKiszabat_2.db");
        answerChooser({"01"});
        dialogs.push_back([this](QDialog* d) {
            auto* dlg = dynamic_cast<UjKiszabatDialog*>(d);
            dlg->dbcFokszam->setCurrentIndex(dlg->dbcFokszam->findData("301"));
            dlg->dbcFokszamClick();
            EXPECT_EQ(dlg->dbcAnyag->count(), 0);
            dlg->edtMennyiseg->SetValue(5);
            dlg->btnRogzit->click();
            EXPECT_EQ(dlg->result(), 0);
            EXPECT_EQ(messages.back().caption, "HIBA!");
            EXPECT_EQ(messages.back().text, "Hibás értékadás!\rNem adott meg anyagnevet!");
            return int(QDialog::Rejected);
        });
        f->btnUj->click();
        EXPECT_FALSE(f->Added);
        EXPECT_EQ(lineCount(), lines);
        EXPECT_EQ(rows("TmpKiszabat_2.db"), totalRows);
    }
}

// A quantity typed for a material of three digits and kept when one of one digit is
// chosen instead stays as typed and is refused, not rounded to 1,3.
TEST_F(TallozasKiszabatTest, QuantityTypedBeforeAMaterialOfFewerDigitsIsRefused)
{
    auto f = openRation();
    f->btnFelvitel->click();
    ASSERT_EQ(f->View, 3);
    const int lines = lineCount();
    answerChooser({"01"});
    dialogs.push_back([this](QDialog* d) {
        auto* dlg = dynamic_cast<UjKiszabatDialog*>(d);
        dlg->dbcAnyag->setCurrentIndex(dlg->dbcAnyag->findData("0003"));
        dlg->dbcAnyagClick();
        EXPECT_EQ(dlg->edtMennyiseg->Digits(), 3);
        dlg->edtMennyiseg->setFocus(Qt::OtherFocusReason);
        dlg->edtMennyiseg->selectAll();
        QTest::keyClicks(dlg->edtMennyiseg, "1,255");
        dlg->dbcAnyag->setFocus(Qt::OtherFocusReason);
        dlg->dbcAnyag->setCurrentIndex(dlg->dbcAnyag->findData("0001"));
        dlg->dbcAnyagClick();
        EXPECT_EQ(dlg->edtMennyiseg->Digits(), 1);
        EXPECT_EQ(dlg->edtMennyiseg->text(), "1,255");
        messages.clear();
        dlg->btnRogzit->click();
        EXPECT_EQ(dlg->result(), 0);
        EXPECT_TRUE(texts().size() == 1 && texts()[0].startsWith("Hibás a bevitt adat!\rA szám "))
            << texts().join('|').toStdString();  // the range named
        return int(QDialog::Rejected);
    });
    f->btnUj->click();
    EXPECT_FALSE(f->Added);
    EXPECT_EQ(lineCount(), lines);
}

TEST_F(TallozasKiszabatTest, IssuePostsOneDocumentMarksTheMealsAndArchivesTheLines)
{
    setDisplay(true, true);
    auto f = openRation();
    const int lines = lineCount();
    ASSERT_EQ(lines, 10);
    answers = {6, 1, 7};  // issue: yes; success: OK; print: no
    answerHeader();
    f->btnKiadas->click();
    EXPECT_EQ(dialogs.size(), 0u);
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "A kiszabat utólag nem módosítható! Biztos benne hogy a kiszabatot kiadja a raktárból?");
    EXPECT_EQ(messages[0].caption, "Kérdés");
    EXPECT_EQ(messages[1].text, "A kiszabat sikeresen ki lett adva a raktárból.");
    EXPECT_EQ(messages[1].caption, "Információ");
    EXPECT_EQ(messages[2].text, "Kívánja a kiadási bizonylatot kinyomtatni?");
    EXPECT_EQ(messages.size(), 3u);

    // One document: four lines of movement type 07 to the institution, marked as a ration issue.
    db::Statement st(database(), "SELECT COUNT(*), COUNT(DISTINCT BizSzam), MIN(BizSzam), MIN(Sorszam), SUM(Stat), "
                                 "MIN(PartAzon), MAX(PartAzon), MIN(Datum), MIN(BK), MIN(User) "
                                 "FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '07'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 4);
    EXPECT_EQ(st.int64(1), 1);
    const QString bizSzam = st.value(2).toString();
    EXPECT_EQ(bizSzam.size(), 8);
    EXPECT_EQ(st.value(3).toString(), "2024/00005");  // four receipts came first
    EXPECT_EQ(st.int64(4), 4);
    EXPECT_EQ(st.value(5).toString(), "00001");
    EXPECT_EQ(st.value(6).toString(), "00001");
    EXPECT_EQ(st.value(7).toDate(), kNap);
    EXPECT_EQ(st.value(8).toString(), "KI");
    EXPECT_EQ(st.value(9).toString(), "admin");
    EXPECT_DOUBLE_EQ(anyagKeszlet(kMats[0]), 86);
    EXPECT_NEAR(anyagKeszlet(kMats[1]), 15.6, 1e-9);
    EXPECT_NEAR(anyagKeszlet(kMats[2]), 0, 1e-9);

    // Headcounts issued with the movement type; every line archived with the number.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Letszam.DB\" WHERE Kiadva = 1 AND Mozgnem = '07'").toInt(), 2);
    EXPECT_EQ(rows("Kiszabat.db"), lines);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Kiszabat.db\" WHERE BizSzam = :b", {{":b", bizSzam}}).toInt(), lines);
    EXPECT_NEAR(scalar("SELECT SUM(Mennyiseg) FROM \"Raktar_1\\Kiszabat.db\" WHERE NyilvSzam = '0000'").toDouble(), 14, 1e-9);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Kiszabat.db\" WHERE Megnevezes = 'Palacsinta' AND EtkKod = '01' "
                     "AND Letszam = 30 AND Datum = '2024-03-05'")
                  .toInt(),
              4);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\ReceptFej.DB\" WHERE UseDat = :d", {{":d", QDate::currentDate()}})
                  .toInt(),
              2);
    // The ration is no longer started and nothing is left to issue twice.
    EXPECT_EQ(rows("TmpKiszabat_2.db"), 0);
    EXPECT_EQ(rows("TmpKiszabat.db"), 0);
    EXPECT_FALSE(f->btnKiadas->isEnabled());
    EXPECT_FALSE(f->btnModosit->isEnabled());
    EXPECT_FALSE(f->btnUj->isEnabled());
    EXPECT_EQ(f->dsoGrid->rowCount(), 0);
    f->btnKiadas->click();
    EXPECT_EQ(rows("Kiszabat.db"), lines);
    // Nor does a change of view bring the issue back.
    for (int expected : {3, 4}) {
        f->btnFelvitel->click();
        EXPECT_EQ(f->View, expected);
        EXPECT_FALSE(f->btnKiadas->isEnabled());
        EXPECT_FALSE(f->btnModosit->isEnabled());
        EXPECT_FALSE(f->btnUj->isEnabled());
    }
    messages.clear();
    answers = {6, 1, 7};  // were it offered, it would be confirmed
    f->btnKiadas->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(rows("Kiszabat.db"), lines);
    EXPECT_EQ(ledgerRows("07"), 4);

    // The next opening starts a new ration: the issued meals are no longer offered.
    bool offered = true;
    dialogs.push_back([&](QDialog* d) {
        offered = Child<QListWidget>(d, "lstEtkezesek")->count() > 0;
        return int(QDialog::Rejected);
    });
    TfrmTallozasKiszabat next(ctx());
    EXPECT_FALSE(next.FormShow());
    EXPECT_FALSE(offered);
}

// A note of a posted line (here: K0 liszt falls below its minimum) is shown once the
// document is committed: while the user reads it, another workstation can write.
TEST_F(TallozasKiszabatTest, IssueNotesAreShownAfterTheCommit)
{
    ctx().IniFile->WriteBool(QStringLiteral("DialogSettings"), QStringLiteral("DisplayTetelWarning"), true);
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET KeszletMin = 90 WHERE NyilvSzam = :n", {{":n", kMats[0].nyilv}});
    auto f = openRation();
    const QString note = stock::MakeMessage(stock::MessageId::BelowMinimum, "K0 liszt").text;
    struct Seen {
        QString text;
        bool inTransaction, otherCanWrite;
    };
    std::vector<Seen> seen;
    whileShown = [&](const shell::TfrmDialog::Record& r) {
        seen.push_back({r.text, database().inTransaction(), otherWorkstationCanWrite()});
    };
    answers = {6, 1, 1, 7};  // issue: yes; the note: OK; success: OK; print: no
    answerHeader();
    f->btnKiadas->click();
    whileShown = {};
    EXPECT_TRUE(dialogs.empty());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].text, note);
    EXPECT_FALSE(seen[1].inTransaction);
    EXPECT_TRUE(seen[1].otherCanWrite);
    EXPECT_EQ(seen[2].text, "A kiszabat sikeresen ki lett adva a raktárból.");
    EXPECT_EQ(ledgerRows("07"), 4);
}

// Two materials whose VAT group has no rate: their lines post at VAT 0 and the issue
// says so once, after its success, naming what is missing.
TEST_F(TallozasKiszabatTest, IssueWarnsOnceAboutLinesValuedWithoutAVatRate)
{
    exec("UPDATE \"Raktar_1\\Anyag.DB\" SET AfaCsoport = '09' WHERE NyilvSzam IN (:a, :b)",
         {{":a", kMats[0].nyilv}, {":b", kMats[1].nyilv}});
    auto f = openRation();
    answers = {6, 1, 1, 7};  // issue: yes; success: OK; the warning: OK; print: no
    answerHeader();
    f->btnKiadas->click();
    std::vector<QString> warnings;
    for (const auto& m : messages)
        if (m.text.contains(QString::fromUtf8("ÁFA értéke 0")))
            warnings.push_back(m.text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(QString::fromUtf8("(üres)"))) << warnings[0].toStdString();
    EXPECT_EQ(messages[1].text, "A kiszabat sikeresen ki lett adva a raktárból.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '07' AND AfaKod IS NULL "
                     "AND AfaErtek = 0").toInt(), 2);
}

TEST_F(TallozasKiszabatTest, IssueHeaderShowsTheDocumentAndTakesTheUsersNumberAndMovementType)
{
    auto f = openRation();
    answers = {6, 1, 7};
    dialogs.push_back([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Kiadási bizonylat automatikus felvitele");
        EXPECT_EQ(Child<QLabel>(d, "lblSorszam")->text(), "2024/00005");
        EXPECT_EQ(Child<QDateEdit>(d, "dtpBizDatum")->date(), kNap);
        EXPECT_FALSE(Child<QDateEdit>(d, "dtpBizDatum")->isEnabled());
        auto* partner = Child<QComboBox>(d, "dbcPartner");
        EXPECT_FALSE(partner->isEnabled());
        EXPECT_EQ(partner->currentData().toString(), "00001");
        auto* mozgnem = Child<QComboBox>(d, "dbcMozgnem");
        EXPECT_EQ(mozgnem->currentText(), "Kiszabat");
        EXPECT_EQ(mozgnem->findData("01"), -1);  // receipts are not offered
        auto* number = Child<QLineEdit>(d, "edtBizSorsz");
        const QString proposal = number->text();
        EXPECT_EQ(proposal, "00000005");
        // A number out of range gives the proposal back; a short one is padded.
        number->setText("0");
        Q_EMIT number->editingFinished();
        EXPECT_EQ(number->text(), proposal);
        number->setText("77");
        mozgnem->setCurrentIndex(mozgnem->findData("03"));
        Child<QPushButton>(d, "btnRogzit")->click();
        return d->result();
    });
    f->btnKiadas->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = '00000077' AND Mozgnem = '03'").toInt(),
              4);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Letszam.DB\" WHERE Mozgnem = '03'").toInt(), 2);
}

TEST_F(TallozasKiszabatTest, IssueDocumentPrintShowsTheRowsWithTheirVatRate)
{
    auto f = openRation();
    answers = {6, 1, 6};
    answerHeader(true, "00000042");
    capturePreview();
    f->btnKiadas->click();
    ASSERT_EQ(printedCount, 1);
    const QStringList texts = printed.texts(0);
    EXPECT_TRUE(texts.contains("Kiadási bizonylat"));
    for (const RationMat& m : kMats)
        EXPECT_TRUE(texts.contains(QString::fromUtf8(m.name))) << m.name;
    EXPECT_TRUE(texts.join(' ').contains("00000042"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Kiszabat.db\" WHERE BizSzam = '00000042'").toInt(), 10);
}

TEST_F(TallozasKiszabatTest, RefusedLineOrDeclinedHeaderLeavesTheRationStartedAndNothingPosted)
{
    // K2 vaj, the third total by name, would take a later issue below zero.
    ASSERT_TRUE(laterIssue(kMats[2], 1));

    auto f = openRation();
    ASSERT_FALSE(f->Shortage);
    const int ledgerRows = rows("Raktar.DB");
    const QString before = counter();
    const auto totalsBefore = totals();

    struct Case {
        const char* name;
        bool confirmHeader;
        QString refusal;  // the document's own message, if any
    };
    const Case cases[] = {
        {"third line refused", true, "A készletek negatívba fordulnának, így\ra rekord nem lett rögzítve!"},
        {"header declined", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        answers = {6};
        answerHeader(c.confirmHeader);
        f->btnKiadas->click();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().caption, "Hiba");
        EXPECT_EQ(messages.back().kind, 2);
        EXPECT_EQ(messages.back().text,
                  "Hiba történt az automatikus kiadás során! Nem lett kivételezve semmi! Folytathatja a munkát.");
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(messages[messages.size() - 2].text, c.refusal);
        }
        EXPECT_EQ(rows("Raktar.DB"), ledgerRows);
        EXPECT_EQ(ledgerRows, this->ledgerRows("03") + 4);
        EXPECT_EQ(counter(), before);
        EXPECT_EQ(issuedMeals(), 0);
        EXPECT_EQ(rows("Kiszabat.db"), 0);
        EXPECT_EQ(totals(), totalsBefore);
        EXPECT_EQ(lineCount(), 10);
        EXPECT_TRUE(f->btnKiadas->isEnabled());
        EXPECT_NEAR(anyagKeszlet(kMats[0]), 100, 1e-9);
    }
}

// Another workstation took the store room's work tables (a new ration of its own)
// while this screen shows its ration: its issue and its views are refused naming
// that workstation and user, and nothing is posted or marked.
TEST_F(TallozasKiszabatTest, IssueOfTablesAnotherWorkstationTookIsRefusedNamingIt)
{
    auto f = openRation();
    ration::TakeKiszabat(database(), 1, "anna");
    const int ledger = rows("Raktar.DB");
    messages.clear();
    answers = {6, 1};  // issue: yes; the refusal: OK
    f->btnKiadas->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].caption, "HIBA!");
    EXPECT_TRUE(messages[1].text.contains("a(z) " + ration::Munkaallomas() + " munkaállomáson anna felhasználó"))
        << messages[1].text.toStdString();
    EXPECT_EQ(rows("Raktar.DB"), ledger);
    EXPECT_EQ(issuedMeals(), 0);
    EXPECT_FALSE(f->btnKiadas->isEnabled());
    EXPECT_FALSE(f->btnModosit->isEnabled());
    // A view is not built on the other's tables either.
    QStringList errors;
    widgets::SetErrorHandler([&](QWidget*, const QString& m) { errors << m; });
    f->btnFelvitel->click();
    widgets::SetErrorHandler({});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("anna felhasználó")) << errors[0].toStdString();
    EXPECT_EQ(f->View, 4);
}

// Another workstation takes the tables while the total dialog is open: the edit is
// refused inside the write's transaction, naming it, and nothing is written.
TEST_F(TallozasKiszabatTest, AnEditOfTablesTakenWhileItsDialogIsOpenIsNotWritten)
{
    auto f = openRation();
    const auto before = totals();
    selectRow(*f, gridRow(*f, 1, "0000"));
    dialogs.push_back([this](QDialog* d) {
        ration::TakeKiszabat(database(), 1, "anna");
        auto* dlg = dynamic_cast<rationforms::UjKiszabatDialog*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->edtMennyiseg->SetValue(20);
        dlg->btnRogzit->click();
        return dlg->result();
    });
    QStringList errors;
    widgets::SetErrorHandler([&](QWidget*, const QString& m) { errors << m; });
    f->btnModosit->click();
    widgets::SetErrorHandler({});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(totals(), before);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors[0].contains("anna felhasználó")) << errors[0].toStdString();
    EXPECT_FALSE(database().inTransaction());
}

TEST_F(TallozasKiszabatTest, StartedRationIsResumedOrDropped)
{
    {
        auto f = openRation();
        selectRow(*f, gridRow(*f, 1, "0000"));
        answerTotal(20);
        f->btnModosit->click();
    }
    exec("UPDATE \"Raktar_1\\TmpKiszabat_2.db\" SET KeszletMennyiseg = 0");  // recomputed at the resume
    messages.clear();
    // The question says which day and meals the started ration is of, whose it is, and from when.
    const auto gazda = ration::ReadKiszabatGazda(database(), 1);
    ASSERT_TRUE(gazda);
    EXPECT_EQ(gazda->gep, ration::Munkaallomas());
    EXPECT_EQ(gazda->felhasznalo, "admin");
    EXPECT_LE(gazda->idopont.secsTo(QDateTime::currentDateTime()), 600);
    {
        answers = {6};
        TfrmTallozasKiszabat f(ctx());
        ASSERT_TRUE(f.FormShow());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Kérdés");
        EXPECT_EQ(messages[0].text, "Találtam egy megkezdett kiszabatot, ami nem lett kiadva.\rKiszabat dátum: "
                                    "2024. 03. 05.\rÉtkezések: 02, 01\rKészítette: a(z) "
                                        + ration::Munkaallomas() + " munkaállomáson admin felhasználó, "
                                        + hu::DateTimeToStr(gazda->idopont) + ".\rVisszatöltsem?");
        EXPECT_EQ(messages[0].buttons, QStringList({"Igen", "Nem", "", ""}));
        EXPECT_EQ(f.View, 4);
        EXPECT_TRUE(f.KiszabatMode);
        EXPECT_TRUE(f.LinesReady());
        EXPECT_EQ(f.KiszabatDatum, kNap);
        EXPECT_EQ(f.EtkKodok, QStringList({"02", "01"}));
        EXPECT_EQ(f.windowTitle(), "Kiszabat, kiadás - Anyagok szerinti összesítés (4. nézet) <Kiszabat mód>");
        EXPECT_EQ(headers(f).last(), "Mértékegység");
        EXPECT_EQ(f.lblDatumTart->text(), "Kiszabat dátum: 2024. 03. 05.");
        EXPECT_EQ(f.Panel1->palette().color(QPalette::Window), QColor(192, 220, 192));
        EXPECT_TRUE(f.btnKiadas->isEnabled());
        EXPECT_DOUBLE_EQ(totals().at("0000").first, 20);  // the edit is kept
        EXPECT_DOUBLE_EQ(totals().at("0000").second, 100);
        EXPECT_NEAR(lineSum("0000"), 20, 1e-9);
        EXPECT_NE(f.lblNorma->text(), "Norma (4. nézet számítja)");
        // Views 3 and 4 keep the stored lines.
        f.btnFelvitel->click();
        f.btnFelvitel->click();
        EXPECT_DOUBLE_EQ(totals().at("0000").first, 20);
    }
    // "Nem" drops it; cancelling the parameters then leaves no started ration.
    messages.clear();
    answers = {7};
    answerParams(kNap, {"01"}, false);
    TfrmTallozasKiszabat f(ctx());
    EXPECT_FALSE(f.FormShow());
    EXPECT_EQ(rows("TmpKiszabat_2.db"), 0);
}

// Workstation 1 computes kNap for the Ebéd alone; workstation 2, whose own last ration
// was of the next day for the Reggeli, resumes it: the question names kNap and the
// Ebéd, and its screen, its document, the archived lines and the headcounts marked issued
// are all kNap's and the Ebéd's; workstation 1 is then offered only the Reggeli of kNap.
TEST_F(TallozasKiszabatTest, ARationResumedAtAnotherWorkstationIsIssuedOnItsOwnDayAndMeals)
{
    const QDate masnap = kNap.addDays(1);
    letszam("01", 40, false, masnap);
    letszam("02", 50, false, masnap);
    receipt(kMats[0], 50, 2, masnap);  // the next day's book stock is another
    lastRationHere(masnap, {"01"});
    ctx().CloseDb();  // no connection may cross the fork
    OtherWorkstation ws1([this](OtherWorkstation& me) {
        db::Database own(dbPath);
        computeElsewhere(own, {"02"});
        me.send('d');
        if (me.receive() != 'g')
            return 2;
        // The parameters dialog offers these.
        const auto open = ration::NyitottEtkezesek(own, 1, kNap);
        return open.size() == 1 && open[0].etkTip == "01" ? 0 : 3;
    });
    ASSERT_TRUE(ws1.started());
    ASSERT_EQ(ws1.receive(), 'd');
    const auto theirs = totals();
    const auto gazda = ration::ReadKiszabatGazda(database(), 1);
    ASSERT_TRUE(gazda);

    messages.clear();
    answers = {6};
    TfrmTallozasKiszabat f(ctx());
    ASSERT_TRUE(f.FormShow());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Találtam egy megkezdett kiszabatot, ami nem lett kiadva.\rKiszabat dátum: 2024. 03. 05."
                                "\rÉtkezések: 02\rKészítette: a(z) "
                                    + ration::Munkaallomas() + " munkaállomáson anna felhasználó, "
                                    + hu::DateTimeToStr(gazda->idopont) + ".\rVisszatöltsem?");
    EXPECT_EQ(f.KiszabatDatum, kNap);
    EXPECT_EQ(f.EtkKodok, QStringList({"02"}));
    EXPECT_EQ(f.lblDatumTart->text(), "Kiszabat dátum: 2024. 03. 05.");
    EXPECT_EQ(f.lblEtkezesek->text(), "Étkezések: 02, ");
    // The stock column recomputed at kNap.
    EXPECT_EQ(totals(), theirs);
    EXPECT_DOUBLE_EQ(theirs.at("0000").second, 100);
    issue(f);
    EXPECT_EQ(issuedDays(), QStringList({"bizonylat 2024-03-05", "sorok 2024-03-05", "létszám 2024-03-05/02"}));

    ws1.send('g');
    EXPECT_EQ(ws1.wait(), 0);
}

// One workstation, two store rooms: store room 1's started ration is of kNap for both
// meals, and store room 2's new ration of the next day came after it; store room 1's
// resume is still kNap's, issued for its meals, and store room 2's headcount stays open.
TEST_F(TallozasKiszabatTest, EachStoreRoomsStartedRationKeepsItsOwnDayAndMeals)
{
    const QDate masnap = kNap.addDays(1);
    makeDatabase(2);
    ctx().MaxRaktar = 2;
    seed();
    exec("INSERT INTO \"Raktar_2\\Etkezesek.DB\" (EtkTip, Megnevezes, Norma) VALUES ('01', 'Reggeli', 100)");
    exec("INSERT INTO \"Raktar_2\\Letszam.DB\" (Datum, Etkezesek, Letszam, Kiadva) VALUES (:d, '01', 20, 0)",
         {{":d", masnap}});
    openRation();
    ctx().AktivRaktar = 2;
    answerParams(masnap, {"01"});
    {
        TfrmTallozasKiszabat second(ctx());
        ASSERT_TRUE(second.FormShow());
        EXPECT_EQ(second.KiszabatDatum, masnap);
    }
    ctx().AktivRaktar = 1;
    messages.clear();
    answers = {6};
    TfrmTallozasKiszabat f(ctx());
    ASSERT_TRUE(f.FormShow());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("\rKiszabat dátum: 2024. 03. 05.\rÉtkezések: 02, 01\r"))
        << messages[0].text.toStdString();
    EXPECT_EQ(f.KiszabatDatum, kNap);
    EXPECT_EQ(f.EtkKodok, QStringList({"02", "01"}));
    issue(f);
    EXPECT_EQ(issuedDays(1), QStringList({"bizonylat 2024-03-05", "sorok 2024-03-05", "létszám 2024-03-05/01",
                                          "létszám 2024-03-05/02"}));
    EXPECT_EQ(issuedDays(2), QStringList());
}

// A started ration whose record keeps no day (an earlier program took the tables since
// with its own columns alone): it is not resumed on a guessed day; the screen says so,
// naming who took its tables last, drops it and asks for a new ration.
TEST_F(TallozasKiszabatTest, AStartedRationOfNoKeptDayIsNotResumed)
{
    openRation();
    exec("UPDATE \"Raktar_1\\Lock.db\" SET Gep = 'regi', Valtozat = Valtozat + 1");
    ASSERT_GT(rows("TmpKiszabat_2.db"), 0);
    messages.clear();
    answers = {6};  // were it asked, it would be resumed
    answerParams(kNap, {"01"}, false);
    TfrmTallozasKiszabat f(ctx());
    EXPECT_FALSE(f.FormShow());
    EXPECT_TRUE(dialogs.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
    EXPECT_TRUE(messages[0].text.contains("nem tudni, melyik napra és mely étkezésekre számolták"))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains("Utoljára átvette: a(z) regi munkaállomáson admin felhasználó"))
        << messages[0].text.toStdString();
    EXPECT_EQ(rows("TmpKiszabat_2.db"), 0);
}

// Another workstation computes its own ration while this one's resume question is up:
// "Igen" resumes nothing, naming it, and leaves its ration and its record as they were.
TEST_F(TallozasKiszabatTest, ARationRecomputedElsewhereWhileTheQuestionIsUpIsNotResumed)
{
    openRation();
    ctx().CloseDb();
    OtherWorkstation ws2([this](OtherWorkstation& me) {
        if (me.receive() != 'g')
            return 2;
        db::Database own(dbPath);
        computeElsewhere(own, {"01"});
        me.send('d');
        return 0;
    });
    ASSERT_TRUE(ws2.started());
    whileShown = [&](const shell::TfrmDialog::Record& r) {
        if (r.caption == "Kérdés") {
            ws2.send('g');
            EXPECT_EQ(ws2.receive(), 'd');
        }
    };
    answers = {6};
    QStringList errors;
    widgets::SetErrorHandler([&](QWidget*, const QString& m) { errors << m; });
    TfrmTallozasKiszabat f(ctx());
    EXPECT_EQ(f.ShowModal(), int(QDialog::Rejected));
    widgets::SetErrorHandler({});
    whileShown = {};
    EXPECT_EQ(ws2.wait(), 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("anna felhasználó")) << errors[0].toStdString();
    const auto gazda = ration::ReadKiszabatGazda(database(), 1);
    ASSERT_TRUE(gazda);
    EXPECT_EQ(gazda->felhasznalo, "anna");
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT EtkKod) FROM \"Raktar_1\\TmpKiszabat.db\"").toInt(), 1);
}

// A screen whose tables another screen took since (a ration of its own, other totals),
// refused at its issue or at its next view, shows none of the other's totals under its
// own date, meals and norm.
TEST_F(TallozasKiszabatTest, ARefusedScreenShowsNothingOfTheTablesAnotherTook)
{
    for (bool atIssue : {true, false}) {
        SCOPED_TRACE(atIssue);
        empty("TmpKiszabat_2.db");
        auto f = openRation();
        const QString norma = f->lblNorma->text();
        ASSERT_EQ(f->dsoGrid->rowCount(), 4);
        computeElsewhere(database(), {"01"});
        messages.clear();
        QStringList errors;
        widgets::SetErrorHandler([&](QWidget*, const QString& m) { errors << m; });
        if (atIssue) {
            answers = {6, 1};
            f->btnKiadas->click();
            ASSERT_EQ(messages.size(), 2u);
            errors << messages[1].text;
        } else {
            f->btnFelvitel->click();
        }
        widgets::SetErrorHandler({});
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains("anna felhasználó")) << errors[0].toStdString();
        EXPECT_EQ(f->dsoGrid->rowCount(), 0);
        EXPECT_EQ(f->lblEtkezesek->text(), "Étkezések: 02, 01, ");
        EXPECT_EQ(f->lblNorma->text(), norma);
        EXPECT_FALSE(f->btnKiadas->isEnabled());
        EXPECT_FALSE(f->btnModosit->isEnabled());
        EXPECT_FALSE(f->btnUj->isEnabled());
        EXPECT_EQ(ledgerRows("07"), 0);
    }
}

// Anna computes the ration; bela, another workstation, resumes it and keeps his screen
// open. The question here names anna's computation, and says that bela's screen is open
// now and what taking it over means there. Once bela's screen is closed, and once his
// workstation is killed holding the tables, it says nothing of an open screen, and
// still names anna.
TEST_F(TallozasKiszabatTest, TheQuestionNamesWhoComputedTheRationAndAScreenOpenNow)
{
    computeElsewhere(database(), {"02"});
    const auto computed = ration::ReadKiszabatGazda(database(), 1);
    ASSERT_TRUE(computed);
    const QString here = ration::Munkaallomas();
    const QString asked = "Találtam egy megkezdett kiszabatot, ami nem lett kiadva.\rKiszabat dátum: 2024. 03. 05."
                          "\rÉtkezések: 02\rKészítette: a(z) "
                          + here + " munkaállomáson anna felhasználó, " + hu::DateTimeToStr(computed->idopont) + ".\r";
    const auto belaTookIt = [&] {
        const auto g = ration::ReadKiszabatGazda(database(), 1);
        EXPECT_TRUE(g && g->felhasznalo == "bela");
        return g ? g->idopont : QDateTime();
    };
    ctx().CloseDb();
    OtherWorkstation bela([this](OtherWorkstation& me) { return belasScreens(me); });
    ASSERT_TRUE(bela.started());

    bela.send('r');
    ASSERT_EQ(bela.receive(), 'r');
    const QDateTime resumed = belaTookIt();
    EXPECT_EQ(resumeQuestion(), asked + "Most is nyitva van a képernyője: a(z) " + here
                                    + " munkaállomáson bela felhasználó, " + hu::DateTimeToStr(resumed)
                                    + " óta. Akár visszatölti, akár újat kezd, ott az ablak már nem dolgozhat vele."
                                      "\rVisszatöltsem?");

    // Bela resumes it again (this screen took it over), then closes his screen.
    bela.send('r');
    ASSERT_EQ(bela.receive(), 'r');
    bela.send('c');
    ASSERT_EQ(bela.receive(), 'c');
    belaTookIt();
    EXPECT_EQ(resumeQuestion(), asked + "Visszatöltsem?");
    bela.send('e');
    EXPECT_EQ(bela.wait(), 0);

    // Killed with his screen open: nothing of it is left to be told.
    OtherWorkstation killed([this](OtherWorkstation& me) { return belasScreens(me); });
    ASSERT_TRUE(killed.started());
    killed.send('r');
    ASSERT_EQ(killed.receive(), 'r');
    ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
    EXPECT_EQ(killed.wait(), -1);
    belaTookIt();
    EXPECT_EQ(resumeQuestion(), asked + "Visszatöltsem?");
}

// A store room of the structure before who computed a ration was kept: its started
// ration, resumed since, records who took its tables last. Opened now, it is upgraded,
// and the ration is resumed on its own day and meals, the question naming what is known.
TEST_F(TallozasKiszabatTest, AStartedRationOfAStoreRoomOfBeforeIsUpgradedAndResumed)
{
    openRation({"02"});
    const QDateTime taken(kNap, QTime(10, 20));
    database().recreateTable("Raktar_1\\Lock.db",
                             {{"Azon", db::FieldType::AutoInc, 0}, {"Munka", db::FieldType::Alpha, 20},
                              {"Gep", db::FieldType::Alpha, 64}, {"Felhasznalo", db::FieldType::Alpha, 20},
                              {"Idopont", db::FieldType::Timestamp, 0}, {"Valtozat", db::FieldType::Long, 0},
                              {"KiszabatDatum", db::FieldType::Date, 0}, {"EtkKodok", db::FieldType::Memo, 0},
                              {"KiszabatValtozat", db::FieldType::Long, 0}},
                             {"Azon"});
    exec("INSERT INTO \"Raktar_1\\Lock.db\" (Munka, Gep, Felhasznalo, Idopont, Valtozat, KiszabatDatum, EtkKodok, "
         "KiszabatValtozat) VALUES ('Kiszabat', 'regi', 'kata', :t, 7, :d, '[\"02\"]', 7)",
         {{":t", taken}, {":d", kNap}});
    const int marks = scalar("PRAGMA r1.user_version").toInt() & 0xffff;
    exec(QStringLiteral("PRAGMA r1.user_version = %1").arg((124 << 16) | marks));
    lastRationHere(kNap.addDays(1), {"01"});
    ctx().CloseDb();

    const auto f = resumeHere();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Találtam egy megkezdett kiszabatot, ami nem lett kiadva.\rKiszabat dátum: 2024. 03. "
                                "05.\rÉtkezések: 02\rKészítette: nem tudni, a program egy korábbi változata számolta; "
                                "utoljára átvette: a(z) regi munkaállomáson kata felhasználó, "
                                    + hu::DateTimeToStr(taken) + ".\rVisszatöltsem?");
    EXPECT_EQ(database().checkStructure(1), QStringList());
    EXPECT_EQ(scalar("PRAGMA r1.user_version").toInt() >> 16, db::Database::kStructure);
    EXPECT_EQ(f->KiszabatDatum, kNap);
    EXPECT_EQ(f->EtkKodok, QStringList({"02"}));
    issue(*f);
    EXPECT_EQ(issuedDays(), QStringList({"bizonylat 2024-03-05", "sorok 2024-03-05", "létszám 2024-03-05/02"}));
}

// A link at the name of the lock file the screens mark themselves open in, to a file
// elsewhere: the screen that takes the tables says that the others will not see it
// open, naming the link, and the question says that it cannot tell whether the screen
// is open, never that it is not. The file the link points at is left as it was.
TEST_F(TallozasKiszabatTest, ALinkAtTheScreensLockFileIsNamedNeverTakenForAClosedScreen)
{
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath("sajat.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("sajat");
    }
    const QString link = QDir(dbPath).filePath("kiszabat.zar");
    ASSERT_TRUE(QFile::link(target, link));
    const QString refusal = db::LinkRefusal(link);
    messages.clear();
    openRation({"02"});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
    EXPECT_EQ(messages[0].text, "A többi munkaállomás nem fogja látni, hogy ennek a kiszabatnak a képernyője itt "
                                "nyitva van:\r" + refusal);
    const QString warning = messages[0].text;
    const QString question = resumeQuestion(2);
    EXPECT_EQ(messages.back().text, warning);
    EXPECT_TRUE(question.endsWith(".\rNem tudni, nyitva van-e most a képernyője másik munkaállomáson:\r" + refusal
                                  + "\rVisszatöltsem?"))
        << question.toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "sajat");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(TallozasKiszabatTest, EachViewPrintsItsOwnListWithTheInformationLines)
{
    auto f = openNew();
    struct Case {
        const char* title;
        const char* columnTitle;
        int details;
    };
    const Case cases[] = {{"Kiszabat, étkezések", "Mennyiség/fő", 3},
                          {"Kiszabat, receptek", "Össz me.", 2},
                          {"Kiszabat, anyagok", "Anyagár", 10},
                          {"Kiszabat, kiadás", "Raktárkészlet", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (&c == &cases[3]) {
            // Ration mode for view 4, with one total at 0: it is not printed.
            f->btnTorol->click();
            selectRow(*f, gridRow(*f, 1, "0003"));
            answerTotal(0);
            f->btnModosit->click();
        }
        capturePreview();
        f->btnPrint->click();
        ASSERT_EQ(printedCount, int(&c - cases) + 1);
        const QStringList texts = printed.texts(0);
        EXPECT_EQ(printed.title, "Gabrolix nyomtatas");
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.title)));
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.columnTitle)));
        EXPECT_TRUE(texts.contains("Kiszabat dátum: 2024. 03. 05."));
        EXPECT_TRUE(texts.contains("Étkezések: 02, 01, "));
        EXPECT_TRUE(texts.contains("Raktár 1"));
        EXPECT_EQ(int(printed.itemsOf("QRDBText3").size()), c.details);
        const auto count = printed.itemsOf("QRExpr1");
        ASSERT_EQ(count.size(), 1u);
        EXPECT_EQ(count[0].second->text, QString::number(c.details));
        if (f->View == 4) {
            EXPECT_TRUE(texts.contains(f->lblNorma->text()));
            EXPECT_FALSE(texts.contains("K3 só"));
            // The table stands on its first row with the restriction dropped.
            EXPECT_EQ(f->tblTmpKisz2->RecordCount(), 4);
            EXPECT_EQ(f->tblTmpKisz2->RecNo(), 0);
            EXPECT_EQ(f->dsoGrid->rowCount(), 4);
        } else {
            f->btnFelvitel->click();
        }
    }
}

// A day whose three amounts have five digits (a dear receipt of milk): the norm line
// nearly fills its room and still keeps clear of the row count (the check of every
// prepared print), printed whole.
TEST_F(TallozasKiszabatTest, NormLineOfFiveDigitAmountsKeepsClearOfTheRowCount)
{
    receipt(kMats[1], 1, 20000, QDate(2024, 3, 2));
    auto f = openRation();
    capturePreview();
    f->btnPrint->click();
    ASSERT_EQ(printedCount, 1);
    // The digit groups are parted by no-break spaces.
    EXPECT_EQ(QString(f->lblNorma->text()).replace(QChar(0xA0), u' '), "Norma keret: 33 300,00 Ft  Valós érték: 14 720,00 Ft  Megtakarítás: 18 580,00 Ft");
    EXPECT_EQ(printed.findSource(0, "QRLabel14")->text, f->lblNorma->text());
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PNG"))
        report::RenderPageImage(printed, 0, 90).save(qEnvironmentVariable("GABROLIX_KEEP_PNG"));
}

TEST_F(TallozasKiszabatTest, ExportProposesTheViewsFileAndWritesItsColumns)
{
    auto f = openNew();
    f->btnFelvitel->click();
    f->btnFelvitel->click();
    ASSERT_EQ(f->View, 3);
    QString proposed;
    const QString file = tmp.filePath("k3.csv");
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        proposed = r.fileName;
        return file;
    });
    f->btnExport->click();
    EXPECT_EQ(proposed, "Kiszabat3.csv");
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    EXPECT_EQ(lines[0].trimmed(), "\"EtkKod\";\"EtkTip\";\"Letszam\";\"Megnevezes\";\"FokonyviSzam\";\"NyilvSzam\";"
                                  "\"Megnevezes_1\";\"Mennyiseg\";\"Megnevezes_2\";\"Anyagar\";\"Kerekites\";\"Print\";"
                                  "\"Azon\"");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return !l.trimmed().isEmpty(); }), 11);
}

}  // namespace
