// The daily headcount: the meals of a day's menu, the dialog's row life cycle, the
// issued rows, closed months and the headcount list.
#include "MasterFixture.h"

#include "db/DataSet.h"
#include "menu/forms/Letszam.h"
#include "widgets/ReportPreview.h"
#include "report/Render.h"
#include "widgets/DataSetModel.h"
#include "widgets/FlEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace gabrolix;
using namespace gabrolix::menu;
using gabrolix::shell::frmSetup;

namespace {

const QDate kNap{2024, 5, 6};

class LetszamTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        setDisplay(false, false);
        exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES ('KG', 'kilogramm')");
        exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg) "
             "VALUES ('001', '0001', 'Alma', 'KG')");
        exec("INSERT INTO \"Raktar_1\\ReceptFej.DB\" (EtelKod, Megnevezes) VALUES ('0001', 'Gulyásleves'), "
             "('0002', 'Palacsinta')");
        // Type E (lunch) before R (breakfast); within lunch, norm 1 before 2.
        exec("INSERT INTO \"Raktar_1\\Etkezesek.DB\" VALUES ('01', 'Reggeli', 150, '1', 'R'), "
             "('02', 'Ebéd felnőtt', 900, '2', 'E'), ('03', 'Ebéd óvoda', 420, '1', 'E'), ('04', 'Vacsora', 300, '1', 'V')");
        line(kNap, "02", "1000", "0001");
        line(kNap, "02", "1000", "0002");  // a second dish of the same meal
        line(kNap, "03", "001", "0001");   // a material line
        line(kNap, "01", "1000", "0099");  // its dish is missing: the meal has no menu
        line(kNap.addDays(1), "04", "1000", "0001");
    }
    void line(const QDate& d, const char* etk, const char* fok, const char* kod)
    {
        exec("INSERT INTO \"Raktar_1\\Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (:d, :e, :f, :k, 1)",
             {{":d", d}, {":e", etk}, {":f", fok}, {":k", kod}});
    }
    void letszam(const char* etk, int n, bool kiadva, const QDate& d = kNap)
    {
        exec("INSERT INTO \"Raktar_1\\Letszam.DB\" VALUES (:d, :e, :n, :k, :m)",
             {{":d", d}, {":e", etk}, {":n", n}, {":k", kiadva}, {":m", kiadva ? QVariant("07") : QVariant()}});
    }
    // The headcount of a meal as stored; -1 when it has no row.
    int stored(const char* etk)
    {
        const QVariant v = scalar("SELECT Letszam FROM \"Raktar_1\\Letszam.DB\" WHERE Datum = :d AND Etkezesek = :e",
                                  {{":d", kNap}, {":e", etk}});
        return v.isNull() ? -1 : v.toInt();
    }
    std::unique_ptr<TfrmTallozasLetszam> screen(const QDate& d = kNap)
    {
        auto s = std::make_unique<TfrmTallozasLetszam>(ctx());
        s->dtpEtlap->setDate(d);
        return s;
    }
    // The meal list as "name=headcount".
    static QStringList meals(TfrmTallozasLetszam& s)
    {
        QStringList out;
        for (int r = 0; r < s.dsoEtk->rowCount(); ++r)
            out << s.dsoEtk->displayText(r, 0) + '=' + s.dsoEtk->displayText(r, 1);
        return out;
    }
    static void selectMeal(TfrmTallozasLetszam& s, const QString& name)
    {
        for (int r = 0; r < s.dsoEtk->rowCount(); ++r)
            if (s.dsoEtk->displayText(r, 0) == name)
                s.DBGrid2->setCurrentIndex(s.dsoEtk->index(r, 0));
        ASSERT_EQ(s.Meals().FieldByName("EtkTip").AsString(), name);
    }
    // Answers the headcount dialog: types `value` and presses Rögzít (or Mégse), then closes.
    void answer(const QString& value, bool save, QString* shown = nullptr, QString* after = nullptr)
    {
        dialogs.push_back([=](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Létszám módosítása");
            auto* edit = Child<widgets::FlEdit>(d, "fleLetszam");
            if (shown)
                *shown = Child<QLabel>(d, "Label2")->text() + " " + edit->text();
            edit->clear();
            QTest::keyClicks(edit, value);
            Child<QPushButton>(d, save ? "btnRogzit" : "btnMegse")->click();
            if (after)
                *after = edit->text();
            return d->result();
        });
    }
};

}  // namespace

TEST_F(LetszamTest, OnlyMealsWithAMenuAreListedOnceEach)
{
    letszam("03", 25, false);
    letszam("01", 9, false);  // a headcount of a meal without a resolvable menu line is not shown
    auto s = screen();
    EXPECT_EQ(meals(*s), QStringList({"Ebéd óvoda=25", "Ebéd felnőtt="}));
    EXPECT_EQ(s->View().RecordCount(), 3);

    // A day without a menu: no meals, and Módosít does nothing.
    s->dtpEtlap->setDate(kNap.addDays(3));
    EXPECT_TRUE(meals(*s).isEmpty());
    s->btnModosit->click();
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(rows("Letszam.DB"), 2);

    // Every day shown: each meal once, with the headcount of the picker's day.
    s->dtpEtlap->setDate(kNap);
    s->chkDatum->setChecked(true);
    EXPECT_EQ(meals(*s), QStringList({"Ebéd óvoda=25", "Ebéd felnőtt=", "Vacsora="}));
}

TEST_F(LetszamTest, DialogCreatesKeepsOrRemovesTheRow)
{
    struct Case {
        const char* name;
        int before;        // stored before; -1: no row
        const char* typed;
        bool save;
        int after;         // stored after; -1: no row
    };
    const Case cases[] = {
        {"new row saved", -1, "25", true, 25},
        {"new row cancelled", -1, "25", false, -1},
        {"saved 0 removes the row", 30, "0", true, -1},
        {"changed", 30, "31", true, 31},
        // What is stored decides on closing: a cancelled 0 keeps the saved headcount.
        {"cancelled 0 keeps the row", 30, "0", false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty("Letszam.DB");
        if (c.before >= 0)
            letszam("02", c.before, false);
        auto s = screen();
        selectMeal(*s, "Ebéd felnőtt");
        QString shown;
        answer(c.typed, c.save, &shown);
        s->btnModosit->click();
        EXPECT_EQ(shown, QStringLiteral("Étkezés: Ebéd felnőtt %1").arg(c.before < 0 ? 0 : c.before));
        EXPECT_EQ(stored("02"), c.after);
        EXPECT_TRUE(messages.empty());
        // The list shows it at once and stays on the meal.
        EXPECT_EQ(s->Meals().FieldByName("EtkTip").AsString(), "Ebéd felnőtt");
        EXPECT_EQ(s->dsoEtk->displayText(s->DBGrid2->currentIndex().row(), 1),
                  c.after < 0 ? QString() : QString::number(c.after));
    }
}

// A headcount the field cannot hold stays as typed and is refused; the stored one stays.
TEST_F(LetszamTest, TooLargeHeadcountIsRefusedNotCut)
{
    letszam("02", 30, false);
    auto s = screen();
    selectMeal(*s, "Ebéd felnőtt");
    QString after;
    answer("99999999", true, nullptr, &after);
    s->btnModosit->click();
    EXPECT_EQ(after, "99999999");
    EXPECT_EQ(stored("02"), 30);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("Hibás a bevitt adat!\rA szám ")) << messages[0].text.toStdString();  // the range named
}

TEST_F(LetszamTest, IssuedRowIsWarnedAboutAndNeverZero)
{
    letszam("02", 40, true);
    auto s = screen();
    selectMeal(*s, "Ebéd felnőtt");
    QString after;
    answer("0", true, nullptr, &after);
    s->btnModosit->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
    EXPECT_EQ(messages[0].text,
              "A létszám már ki lett adva kiszabattal! A kiszabat nem változik, csak saját felelősségre módosítsa!");
    EXPECT_EQ(messages[1].caption, "HIBA!");
    EXPECT_EQ(messages[1].text, "Kiszabott létszám nem lehet nulla!");
    EXPECT_EQ(after, "1");
    EXPECT_EQ(stored("02"), 40);

    // A change of an issued row is allowed.
    messages.clear();
    answer("42", true);
    s->btnModosit->click();
    EXPECT_EQ(stored("02"), 42);
    EXPECT_EQ(scalar("SELECT Kiadva FROM \"Raktar_1\\Letszam.DB\" WHERE Etkezesek = '02'").toInt(), 1);
}

TEST_F(LetszamTest, ClosedMonthLeavesTheHeadcountAlone)
{
    exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" VALUES ('2024-04-30', 'zárás', 'admin')");
    auto s = screen(QDate(2024, 4, 30));
    s->dtpEtlap->setDate(kNap);
    EXPECT_TRUE(s->btnModosit->isEnabled());
    s->dtpEtlap->setDate(QDate(2024, 4, 29));
    s->dtpEtlap->setDate(QDate(2024, 4, 30));
    EXPECT_FALSE(s->btnModosit->isEnabled());

    // The day is open when chosen and closed before the click: nothing is written.
    s->dtpEtlap->setDate(kNap);
    ASSERT_TRUE(s->btnModosit->isEnabled());
    exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" VALUES ('2024-05-31', 'zárás', 'admin')");
    selectMeal(*s, "Ebéd felnőtt");
    answer("25", true);
    s->btnModosit->click();
    QTest::keyClick(s->DBGrid2, Qt::Key_Return);
    Q_EMIT s->DBGrid2->doubleClicked(s->DBGrid2->currentIndex());
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(rows("Letszam.DB"), 0);
    EXPECT_FALSE(s->btnModosit->isEnabled());

    // Closed while the dialog is open: the save is refused.
    dialogs.clear();
    exec("DELETE FROM \"Raktar_1\\Napizaras.DB\" WHERE Datum = '2024-05-31'");
    letszam("02", 30, false);
    s->dtpEtlap->setDate(kNap.addDays(1));
    s->dtpEtlap->setDate(kNap);
    selectMeal(*s, "Ebéd felnőtt");
    dialogs.push_back([&](QDialog* d) {
        exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" VALUES ('2024-05-31', 'zárás', 'admin')");
        Child<widgets::FlEdit>(d, "fleLetszam")->SetValue(31);
        Child<QPushButton>(d, "btnRogzit")->click();
        return d->result();
    });
    s->btnModosit->click();
    EXPECT_EQ(texts(), QStringList{"Már lezárta ezt a hónapot!\rErre a hónapra étlapot nem módosíthat!"});
    EXPECT_EQ(stored("02"), 30);
}

TEST_F(LetszamTest, EnterAndDoubleClickEnterTheHeadcount)
{
    auto s = screen();
    selectMeal(*s, "Ebéd óvoda");
    answer("12", true);
    QTest::keyClick(s->DBGrid2, Qt::Key_Return);
    EXPECT_EQ(stored("03"), 12);
    selectMeal(*s, "Ebéd óvoda");
    answer("13", true);
    Q_EMIT s->DBGrid2->doubleClicked(s->DBGrid2->currentIndex());
    EXPECT_EQ(stored("03"), 13);
}

TEST_F(LetszamTest, HeadcountListPrintsTheMealsWithTheirHeadcounts)
{
    letszam("03", 25, false);
    letszam("02", 7, true);
    auto s = screen();
    report::PageModel pages;
    dialogs.push_back([&](QDialog* d) {
        if (auto* p = dynamic_cast<widgets::PreviewWindow*>(d))
            pages = p->model();
        return 0;
    });
    s->btnPrint->click();
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_NE(pages.findText(0, "Létszámok - 2024. 05. 06."), nullptr);
    EXPECT_NE(pages.findText(0, "Étkezés"), nullptr);
    const report::PageItem* head = pages.findText(0, "Létszám");
    const report::PageItem* name = pages.findText(0, "Ebéd óvoda");
    const report::PageItem* count = pages.findText(0, "25");
    ASSERT_TRUE(head && name && count);
    // The headcount stands right of the meal name, on its line.
    EXPECT_GT(count->rect.x(), name->rect.x());
    EXPECT_EQ(count->rect.y(), name->rect.y());
    EXPECT_NE(pages.findText(0, "7"), nullptr);
    EXPECT_EQ(pages.findSource(0, "QRExpr1")->text, "2");
    if (qEnvironmentVariableIsSet("GABROLIX_KEEP_PDF"))  // for looking at it by eye
        report::WritePdf(pages, qEnvironmentVariable("GABROLIX_KEEP_PDF"));
}

