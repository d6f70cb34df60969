/*
 * Tests the ration-parameters dialog TfrmUjKiszabat against a seeded database: the fixture inserts
 * four meal types and headcount rows for a fixed day and the day after, some marked issued. Each
 * test builds the dialog from ctx() and sets its date box. The tests check the meal list that the
 * date-change handler fills, the select and deselect labels, the closed-month and work-year limits
 * on the date, and how the buttons end a modal run. Messages and modal runs are captured by the
 * MasterTest fixture: shown texts collect in messages, and each modal dialog is answered by a
 * callback queued in dialogs.
 */
#include "MasterFixture.h"

#include "ration/forms/UjKiszabat.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"
#include "widgets/EntryDateBox.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace gabrolix;
using gabrolix::rationforms::TfrmUjKiszabat;

namespace {

// A fixed day keeps results independent of today; the first test checks that the box starts at
// today and only then moves to this day.
const QDate kNap(2024, 3, 5);

class UjKiszabatTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // Seeds meal codes 01 to 04; the list sorts by these names, so Ebéd comes before Reggeli
        // and Vacsora.
        exec("INSERT INTO \"Raktar_1\\Etkezesek.DB\" (EtkTip, Megnevezes, Norma) VALUES ('01', 'Reggeli', 100), "
             "('02', :e, 300), ('03', 'Vacsora', 200), ('04', 'Uzsonna', 50)",
             {{":e", QString::fromUtf8("Ebéd")}});
        // On kNap codes 01, 02 and 03 are open and 04 is issued; on the next day only 04 is open;
        // the day after has no rows at all.
        letszam(kNap, "03", 12);
        letszam(kNap, "01", 30);
        letszam(kNap, "02", 0);         // a headcount of 0 still offers its meal
        letszam(kNap, "04", 50, true);  // issued
        letszam(kNap.addDays(1), "04", 20);
    }
    // Inserts one headcount row for a date and meal code; kiadva marks the row issued, which keeps
    // that meal out of the list.
    void letszam(QDate d, const QString& etk, int n, bool kiadva = false)
    {
        exec("INSERT INTO \"Raktar_1\\Letszam.DB\" (Datum, Etkezesek, Letszam, Kiadva) VALUES (:d, :e, :n, :k)",
             {{":d", d}, {":e", etk}, {":n", n}, {":k", kiadva}});
    }
    // Reads the list texts in display order, in the "code-name" form the assertions compare
    // against.
    static QStringList items(const TfrmUjKiszabat& f)
    {
        QStringList out;
        for (int i = 0; i < f.lstEtkezesek->count(); ++i)
            out << f.lstEtkezesek->item(i)->text();
        return out;
    }
};

TEST_F(UjKiszabatTest, OffersTheOpenMealsOfTheDate)
{
    TfrmUjKiszabat f(ctx());
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Kiszabat paraméterek"));
    EXPECT_EQ(f.dtpKezdet->date(), QDate::currentDate());
    f.dtpKezdet->setDate(kNap);  // refills through the change handler
    // By name, then code; the issued meal is not offered; everything selected.
    EXPECT_EQ(items(f), (QStringList{QString::fromUtf8("02-Ebéd"), "01-Reggeli", "03-Vacsora"}));
    // Codes come back in list order, not code order.
    EXPECT_EQ(f.SelectedEtkKodok(), (QStringList{"02", "01", "03"}));

    // lbldselect clears every selection, and lblSelect below selects all three rows again.
    QTest::mouseClick(f.lbldselect, Qt::LeftButton);
    EXPECT_TRUE(f.SelectedEtkKodok().isEmpty());
    // Row 2 of the sorted list is 03-Vacsora, so only "03" is selected.
    f.lstEtkezesek->item(2)->setSelected(true);
    EXPECT_EQ(f.SelectedEtkKodok(), QStringList{"03"});
    QTest::mouseClick(f.lblSelect, Qt::LeftButton);
    EXPECT_EQ(f.SelectedEtkKodok().size(), 3);

    // The next day has only its open 04 row, so the issued 04 on kNap has no effect here.
    f.dtpKezdet->setDate(kNap.addDays(1));
    EXPECT_EQ(items(f), QStringList{"04-Uzsonna"});
    f.dtpKezdet->setDate(kNap.addDays(2));  // no open headcount: an empty list
    EXPECT_TRUE(items(f).isEmpty());
    // None of these steps shows a message, not even the one that empties the list.
    EXPECT_TRUE(messages.empty());
}

// The calendar offers no closed day; one typed stays as typed and is refused on leaving
// the box and again on "M&ehet", which then keeps the dialog open.
TEST_F(UjKiszabatTest, ClosedDayTypedStaysAndIsRefused)
{
    // Closing February 2024 moves the box's earliest date to the first day of the next month.
    ctx().LezartHoDat = QDate(2024, 2, 29);
    TfrmUjKiszabat f(ctx());
    EXPECT_EQ(f.dtpKezdet->earliest(), QDate(2024, 3, 1));
    f.dtpKezdet->setDate(kNap);
    // From March 5 the step lands on February 5, a closed day, and Datum reports it as is.
    StepMonth(f.dtpKezdet, 2);
    EXPECT_EQ(f.Datum(), QDate(2024, 2, 5));
    const QString closed = QString::fromUtf8("Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!");
    // Moving focus out of the date box raises the first refusal.
    f.lstEtkezesek->setFocus();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, closed);
    EXPECT_EQ(f.Datum(), QDate(2024, 2, 5));
    // The same check runs on Mehet, adding a second message and leaving the result short of
    // Accepted.
    f.btnRogzit->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, closed);
    EXPECT_NE(f.result(), int(QDialog::Accepted));
}

// Nothing closed yet: the work year's first day bounds the ration's date all the same.
TEST_F(UjKiszabatTest, DayBeforeTheWorkYearIsRefused)
{
    // Work year 2024 with no closed month makes 2024-01-01 the earliest date.
    ctx().MunkaEv = QStringLiteral("2024");
    TfrmUjKiszabat f(ctx());
    EXPECT_EQ(f.dtpKezdet->earliest(), QDate(2024, 1, 1));
    f.dtpKezdet->setDate(QDate(2023, 11, 20));  // as typed: the box's own limits put nothing back
    // Drops any message raised before the click, so the count covers Mehet alone.
    messages.clear();
    f.btnRogzit->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QString::fromUtf8("A munkaév első napja előtti dátumra nem vihet fel anyagmozgást!\r"
                                                  "A legkorábbi megengedett dátum: 2024. 01. 01."));
    EXPECT_NE(f.result(), int(QDialog::Accepted));
}

TEST_F(UjKiszabatTest, MehetAndMegseCloseTheDialog)
{
    TfrmUjKiszabat f(ctx());
    f.dtpKezdet->setDate(kNap);
    // The queued callback runs when ExecModal shows the dialog: it deselects row 0 (02-Ebéd),
    // presses Mehet and returns the dialog's result.
    dialogs.push_back([](QDialog* d) {
        auto* list = Child<QListWidget>(d, "lstEtkezesek");
        list->item(0)->setSelected(false);
        Child<QPushButton>(d, "btnRogzit")->click();
        return d->result();
    });
    EXPECT_EQ(widgets::ExecModal(&f), QDialog::Accepted);
    EXPECT_EQ(f.Datum(), kNap);
    // The selection outlives the close, leaving 01 and 03 in list order.
    EXPECT_EQ(f.SelectedEtkKodok(), (QStringList{"01", "03"}));
    // A second modal run of the same dialog; Mégse ends it with Rejected.
    dialogs.push_back([](QDialog* d) {
        Child<QPushButton>(d, "btnMegse")->click();
        return d->result();
    });
    EXPECT_EQ(widgets::ExecModal(&f), QDialog::Rejected);
}

TEST_F(UjKiszabatTest, HelpButtonShowsItsTopic)
{
    QStringList topics;
    // Records requested topics instead of showing help; the handler is cleared right after so
    // later tests are unaffected.
    widgets::SetHelpHandler([&](QWidget*, const QString& topic) { topics << topic; });
    TfrmUjKiszabat f(ctx());
    f.btnSugo->click();
    widgets::SetHelpHandler({});
    EXPECT_EQ(topics, QStringList{"UjKiszabat.htm"});
    // The topic must also exist as a file among the help resources.
    EXPECT_TRUE(QFile::exists(QStringLiteral(GABROLIX_RESOURCES "/HtmlHelp/UjKiszabat.htm")));
}

}  // namespace
