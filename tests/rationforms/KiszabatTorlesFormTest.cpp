// The deletion of a day's ration issue driven by object name: the day and its
// issued meals, "Nem" changing nothing, "Igen" undoing the day.
#include "RationFormsFixture.h"

#include "ration/AutoKivetel.h"
#include "ration/Kiszabat.h"
#include "ration/KiszabatKiadas.h"
#include "ration/forms/KiszabatTorlesForm.h"
#include "stock/Context.h"
#include "widgets/EntryDateBox.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace gabrolix;
using namespace gabrolix::rationforms;

namespace {

class KiszabatTorlesFormTest : public RationFormTest {
protected:
    void SetUp() override
    {
        RationFormTest::SetUp();
        seed();
    }
    // The ration of kNap for both meals, issued.
    void issue()
    {
        // The ration is started the same way the issue tests do it, with today = kNap, so the day
        // has ledger rows of type 07 and two marked headcounts to delete.
        ration::KiszabatContext k;
        k.kiszabatDatum = kNap;
        k.etkKodok = {"01", "02"};
        k.aktivRaktar = 1;
        k.munkaEv = 2024;
        ration::Kiszabat engine(database(), k);
        engine.LoadLeltar();
        engine.BuildTmpEtlap();
        engine.ShowNezet4();
        ration::TfrmRaktarAutoKivetel doc(database(), stock::ContextFrom(ctx()));
        ration::KiadasInput in;
        in.storeRoom = 1;
        in.kiszabatDatum = kNap;
        in.etkKodok = k.etkKodok;
        in.today = kNap;
        ASSERT_TRUE(ration::KiadKiszabat(database(), doc, in).issued);
    }
    // ration07 counts the ration's ledger rows and issuedMeals counts headcounts marked as issued.
    // Together they show whether a delete happened.
    int ration07() { return scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '07'").toInt(); }
    int issuedMeals() { return scalar("SELECT COUNT(*) FROM \"Raktar_1\\Letszam.DB\" WHERE Kiadva = 1").toInt(); }
};

TEST_F(KiszabatTorlesFormTest, DeletesTheChosenDayAfterTheQuestion)
{
    issue();
    ASSERT_GT(ration07(), 0);
    // With February closed, the earliest date the box offers is 1 March.
    ctx().LezartHoDat = QDate(2024, 2, 29);
    // A fresh form has an empty, disabled meal list. Setting the day fills the list with the day's
    // issued meals.
    const auto open = [this] {
        auto f = std::make_unique<TfrmKiszabatTorles>(ctx());
        EXPECT_EQ(f->windowTitle(), "Napi kiszabatok törlése");
        EXPECT_EQ(f->dtpKezdet->earliest(), QDate(2024, 3, 1));
        EXPECT_FALSE(f->lstEtkezesek->isEnabled());
        f->dtpKezdet->setDate(kNap);
        return f;
    };
    {
        auto f = open();
        ASSERT_EQ(f->lstEtkezesek->count(), 2);
        EXPECT_EQ(f->lstEtkezesek->item(0)->text(), "01-Reggeli");
        EXPECT_EQ(f->lstEtkezesek->item(1)->text(), "02-Ebéd");  // by code, the order of the day
        // No meal needs to be selected: the question covers every listed meal.
        EXPECT_TRUE(f->lstEtkezesek->selectedItems().isEmpty());
        messages.clear();
        // Answer 7 is "Nem". The form still closes as accepted, and both meals stay issued.
        answers = {7};
        f->btnRogzit->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "A folyamat törli a felsorolt kiszabatokat, és a hozzájuk tartozó raktári "
                                    "bizonylatokat!\rValóban ezt akarja?");
        EXPECT_EQ(messages[0].buttons, QStringList({"Igen", "Nem", "", ""}));
        EXPECT_EQ(f->result(), QDialog::Accepted);  // closed whatever was answered
        EXPECT_EQ(issuedMeals(), 2);
    }
    auto f = open();
    messages.clear();
    // 6 answers the question with "Igen", and 1 closes the success message.
    answers = {6, 1};
    f->btnRogzit->click();
    ASSERT_EQ(messages.size(), 3u);
    // A non-modal progress message comes between the question and the result.
    EXPECT_TRUE(messages[1].nonModal);
    EXPECT_EQ(messages[1].caption, "Folyamat");
    EXPECT_EQ(messages[2].caption, "Információ");
    EXPECT_EQ(messages[2].text, "A kiszabatok sikeresen törölve lettek.");
    EXPECT_EQ(ration07(), 0);
    EXPECT_EQ(issuedMeals(), 0);
    EXPECT_EQ(rows("Kiszabat.db"), 0);
    // The deleted issue gives its quantities back to the stock.
    EXPECT_NEAR(anyagKeszlet(kMats[0]), 100, 1e-9);
    EXPECT_NEAR(anyagKeszlet(kMats[2]), 2.01, 1e-9);
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

// A closed day typed into the box stays there and is refused with the closed-month
// message: the form deletes nothing, least of all the day the box showed before.
TEST_F(KiszabatTorlesFormTest, TypedClosedDayIsRefusedAndNothingIsDeleted)
{
    issue();
    ctx().LezartHoDat = QDate(2024, 2, 29);
    TfrmKiszabatTorles f(ctx());
    f.dtpKezdet->setDate(kNap);
    // The box is stepped into February, a closed month earlier than the date it allowed before.
    StepMonth(f.dtpKezdet, 2);
    EXPECT_EQ(f.dtpKezdet->date(), QDate(2024, 2, 5));
    messages.clear();
    // Three answers are queued, but only the refusal is asked: no question follows it.
    answers = {6, 6, 1};
    f.btnRogzit->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!");
    EXPECT_EQ(f.dtpKezdet->date(), QDate(2024, 2, 5));
    // The form does not close as accepted, and the issue of kNap is left intact.
    EXPECT_NE(f.result(), int(QDialog::Accepted));
    EXPECT_GT(ration07(), 0);
    EXPECT_EQ(issuedMeals(), 2);
}

}  // namespace
