// The usage planning driven by object name: the range dialog, the three views with
// their captions, titles, shortage and norm line, the prints, and the ration form
// finding no started ration afterwards.
#include "RationFormsFixture.h"

#include "base/IniFile.h"
#include "ration/Kiszabat.h"
#include "ration/forms/LekTallozasKiszabat.h"
#include "ration/forms/TallozasKiszabat.h"
#include "ration/forms/UjKiszabat.h"
#include "widgets/DataSetModel.h"
#include "widgets/EntryDateBox.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

using namespace gabrolix;
using namespace gabrolix::rationforms;

namespace {

// The second day of the planned range; SetUp gives it only an Ebéd (02) menu row and headcount.
const QDate kMasnap = kNap.addDays(1);

// Adds to the seeded kNap a second day on which meal 02 serves Leves x1 to 50 persons, so a
// kNap..kMasnap range has four menu rows and a second norm group for meal 02. Each test queues its
// range answer before FormShow, which opens the dialog.
class LekTallozasKiszabatTest : public RationFormTest {
protected:
    void SetUp() override
    {
        RationFormTest::SetUp();
        seed();
        menu("02", "1000", "0001", 1, kMasnap);
        letszam("02", 50, false, kMasnap);
    }

    // The range dialog: `from`, then `to`; the meals offered are recorded, all stay chosen.
    void answerRange(const QDate& from, const QDate& to, bool accept = true)
    {
        // Dates are captured by value because the handler runs only when the form opens its
        // dialog; a dialog of another type fails the expectation and is rejected so the test goes
        // on.
        dialogs.push_back([=, this](QDialog* d) {
            auto* dlg = dynamic_cast<TfrmLekUjKiszabat*>(d);
            EXPECT_NE(dlg, nullptr) << d->objectName().toStdString();
            if (!dlg)
                return int(QDialog::Rejected);
            EXPECT_EQ(dlg->windowTitle(), "Anyagfelhasználás tervezés");
            EXPECT_EQ(dlg->Label1->text(), "Kezdődátum:");
            EXPECT_EQ(dlg->Label3->text(), "Végdátum:");
            // Both date boxes open on today's date, not on kNap, before the answer sets them.
            EXPECT_EQ(dlg->dtpKezdet->date(), QDate::currentDate());
            EXPECT_EQ(dlg->dtpVeg->date(), QDate::currentDate());
            dlg->dtpKezdet->setDate(from);
            dlg->dtpVeg->setDate(to);
            // Cleared on each answer, so a range that offers no meal leaves `offered` empty for
            // the caller to check.
            offered.clear();
            for (int i = 0; i < dlg->lstEtkezesek->count(); ++i) {
                offered << dlg->lstEtkezesek->item(i)->text();
                EXPECT_TRUE(dlg->lstEtkezesek->item(i)->isSelected());
            }
            // Rejecting leaves the chosen dates unused and makes FormShow return false.
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    // Column titles of the form's grid model, read left to right.
    static QStringList headers(TfrmLekTallozasKiszabat& f)
    {
        QStringList out;
        for (int c = 0; c < f.dsoGrid->columnCount(); ++c)
            out << f.dsoGrid->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Flattens every page of the last captured preview into its text items; items of other kinds
    // are dropped, so `contains` matches whole text items only.
    QStringList printedTexts() const
    {
        QStringList out;
        for (const auto& page : printed.pages)
            for (const auto& item : page.items)
                if (item.kind == report::PageItem::Kind::Text)
                    out << item.text;
        return out;
    }

    // Meal texts of the last range dialog, in list order.
    QStringList offered;
};

TEST_F(LekTallozasKiszabatTest, PlansARangeThroughItsViewsAndPrints)
{
    // Both days with every meal chosen: kNap has 01 and 02, kMasnap only 02.
    answerRange(kNap, kMasnap);
    TfrmLekTallozasKiszabat f(ctx());
    ASSERT_TRUE(f.FormShow());
    EXPECT_EQ(offered, (QStringList{"01-Reggeli", "02-Ebéd"}));  // by code, the order of the day
    EXPECT_EQ(f.KezdDatum, kNap);
    EXPECT_EQ(f.VegDatum, kMasnap);
    EXPECT_EQ(f.lblDatumTart->text(), "Dátumtartomány: 2024. 03. 05.-2024. 03. 06.");
    EXPECT_EQ(f.lblEtkezesek->text(), "Étkezések: 01, 02, ");
    EXPECT_EQ(f.lblNorma->text(), "Norma (3. nézet számítja)");

    // View 1: by date and meal, the date first.
    EXPECT_EQ(f.View, 1);
    EXPECT_EQ(f.windowTitle(), "Kiszabat, kiadás - Étlap részletes nézet");
    EXPECT_EQ(headers(f), (QStringList{"Dátum", "EK", "Étkezések", "Ételnév", "Me./fő", "Létszám", "Össz Me.",
                                       "Mértékegység"}));
    // Four menu rows sorted by date first: kNap's Palacsinta of 01, Leves and Palacsinta of 02,
    // then kMasnap's Leves last.
    ASSERT_EQ(f.dsoGrid->rowCount(), 4);
    EXPECT_EQ(f.dsoGrid->displayText(0, 3), "Palacsinta");
    EXPECT_EQ(f.dsoGrid->displayText(3, 3), "Leves");
    // One captured preview per print: the handler takes the pages and closes the preview.
    capturePreview();
    f.btnPrint->click();
    ASSERT_EQ(printedCount, 1);
    EXPECT_TRUE(printedTexts().contains("Előtervezés"));
    EXPECT_TRUE(printedTexts().contains("Kiszabat, étkezések"));
    EXPECT_TRUE(printedTexts().contains("Dátumtartomány: 2024. 03. 05.-2024. 03. 06."));
    // Each row's day, and every heading whole.
    {
        // Every expected heading and both days must appear as whole text items, and no item may
        // hold the ellipsis character, which is how a shortened text is caught.
        const QStringList t = printedTexts();
        for (const char* s : {"Dátum", "Mértékegység", "Mennyiség/fő", "2024. 03. 05.", "2024. 03. 06."})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
        EXPECT_EQ(t.filter(QString::fromUtf8("…")), QStringList());
    }

    // View 2: the dishes over the range.
    f.btnFelvitel->click();
    EXPECT_EQ(f.View, 2);
    EXPECT_EQ(f.windowTitle(), "Kiszabat, kiadás - Ételek szerinti összesítés");
    ASSERT_EQ(f.dsoGrid->rowCount(), 2);
    EXPECT_EQ(f.dsoGrid->displayText(0, 0), "Leves");
    // Leves is served at meal 02 on both days: 101 + 50 = 151 persons.
    EXPECT_EQ(f.dsoGrid->displayText(0, 1), "151");
    capturePreview();
    f.btnPrint->click();
    EXPECT_TRUE(printedTexts().contains("Előtervezés"));
    EXPECT_TRUE(printedTexts().contains("Kiszabat, receptek"));

    // View 3: totals rounded up; K2 2.0125 -> 2.02 is above its 2.01 in stock.
    messages.clear();
    // Entering view 3 builds the material totals and warns once about the shortage.
    f.btnFelvitel->click();
    EXPECT_EQ(f.View, 3);
    EXPECT_EQ(f.windowTitle(), "Kiszabat, kiadás - Anyagok szerinti összesítés");
    EXPECT_EQ(headers(f), (QStringList{"Fők. sz.", "Anyagkód", "Anyagnév", "Össz. menny.", "Raktárkészlet",
                                       "Mértékegység"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Figyelmeztetés");
    EXPECT_EQ(messages[0].text, "Figyelem! A raktárban nincs elég anyag a kiadáshoz!\rA hiányt a piros sorok mutatják");
    EXPECT_TRUE(f.Shortage);
    EXPECT_EQ(f.lblHiany->text(), "Nincs elég készlet a kiadáshoz!");
    // Frame: meal 01 100 x 30 = 3000, meal 02 300 x 101 = 30300 on kNap and 300 x 50 = 15000 on
    // kMasnap, 48300 in all.
    ration::Norma norma;
    norma.normaKeret = Money::fromDouble(3000 + 30300 + 15000);  // two norm groups of meal 02
    // The real value uses the unrounded totals times each unit price: 31.2 + 163.05 + 2.0125 +
    // 1.61 = 197.8725.
    norma.valosErtek = Money::fromDouble(15.6 * 2 + 54.35 * 3 + 2.0125 * 1 + 0.0805 * 20);
    norma.megtakaritas = norma.normaKeret - norma.valosErtek;
    EXPECT_EQ(f.lblNorma->text(), norma.text());
    ASSERT_EQ(f.dsoGrid->rowCount(), 4);
    QStringList quantities;
    for (int r = 0; r < 4; ++r) {
        quantities << f.dsoGrid->displayText(r, 1) + '=' + f.dsoGrid->displayText(r, 3);
        // Only K2 is short: 16 ≤ 100, 54.4 ≤ 60 and 0.081 ≤ 1, but 2.02 > 2.01; its row gets the
        // red background.
        const bool red = f.dsoGrid->displayText(r, 1) == "0002";
        EXPECT_EQ(f.dsoGrid->data(f.dsoGrid->index(r, 0), Qt::BackgroundRole).value<QColor>() == QColor(Qt::red), red)
            << r;
    }
    // Each total is rounded up to its material's digits: 15.6 → 16, 54.35 → 54.4, 2.0125 → 2.02,
    // 0.0805 → 0.081, shown with decimal commas.
    EXPECT_EQ(quantities, (QStringList{"0000=16", "0001=54,4", "0002=2,02", "0003=0,081"}));
    capturePreview();
    f.btnPrint->click();
    EXPECT_TRUE(printedTexts().contains("Tervezett kiadás"));
    EXPECT_TRUE(printedTexts().contains("Nincs elég készlet a kiadáshoz!"));
    EXPECT_TRUE(printedTexts().contains(norma.text()));

    // Round again: view 3 is computed anew (a headcount changed meanwhile), without a second warning.
    exec("UPDATE \"Raktar_1\\Letszam.DB\" SET Letszam = 100 WHERE Datum = :d", {{":d", kMasnap}});
    // From view 3 the cycle returns to view 1; two more clicks rebuild view 3.
    f.btnFelvitel->click();
    EXPECT_EQ(f.View, 1);
    f.btnFelvitel->click();
    f.btnFelvitel->click();
    EXPECT_EQ(f.View, 3);
    // `messages` has not been cleared since view 3 was first entered, so a count of one proves the
    // rebuild did not warn again.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const auto& m) { return m.text.startsWith("Figyelem! A raktárban"); }),
              1);
    // The norm follows the new headcount, and K0 becomes 13.1 + 100 x 5 / 100 = 18.1, rounded up
    // to 19.
    EXPECT_NE(f.lblNorma->text(), norma.text());
    EXPECT_EQ(f.dsoGrid->displayText(0, 3), "19");  // K0 15.6 + 2.5 more

    // The ration form finds no started ration: it asks for new parameters, not for a resume.
    messages.clear();
    // The parameters dialog is answered with cancel: no message means no resume question, an empty
    // queue means the dialog was shown, and empty work tables with no Kiszabat settings section
    // mean planning left nothing behind.
    answerParams(kNap, {"01"}, false);
    TfrmTallozasKiszabat ration(ctx());
    EXPECT_FALSE(ration.FormShow());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(rows("TmpKiszabat_2.db"), 0);
    EXPECT_EQ(rows("TmpKiszabat.db"), 0);
    EXPECT_FALSE(ctx().IniFile->SectionExists("Kiszabat"));
}

TEST_F(LekTallozasKiszabatTest, CancelledOrEmptyRangeClosesTheForm)
{
    // Cancelling the range dialog makes FormShow return false.
    answerRange(kNap, kMasnap, false);
    TfrmLekTallozasKiszabat cancelled(ctx());
    EXPECT_FALSE(cancelled.FormShow());

    // A start after the end offers no meal; the form never reaches a view, so View stays 0.
    answerRange(kMasnap, kNap);  // reversed: no meal
    TfrmLekTallozasKiszabat reversed(ctx());
    EXPECT_FALSE(reversed.FormShow());
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(reversed.View, 0);
}

// "M&ehet" with nothing to plan says why and keeps the dialog open for other dates.
TEST_F(LekTallozasKiszabatTest, NothingToPlanSaysWhyAndKeepsTheDialog)
{
    // Both kNap headcounts are marked issued, so kNap alone has nothing left to plan.
    exec("UPDATE \"Raktar_1\\Letszam.DB\" SET Kiadva = 1 WHERE Datum = :d", {{":d", kNap}});
    struct Case {
        QDate from, to;
        bool deselect;
        const char* says;
    };
    // Each case has one reason: a day already issued, a range without headcounts, a reversed
    // range, and a day with every meal deselected.
    const Case cases[] = {
        {kNap, kNap, false, "minden létszámára kiadták már a kiszabatot"},  // the day's ration issued
        {kNap.addDays(5), kNap.addDays(6), false, "nincs megadva létszám"},
        {kMasnap, kNap, false, "a végdátum (2024. 03. 05.) korábbi a kezdődátumnál (2024. 03. 06.)"},
        {kMasnap, kMasnap, true, "Jelöljön ki legalább egy étkezést"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        messages.clear();
        bool stayedOpen = false;
        // Captures by reference: it runs within this iteration, while `c` and `stayedOpen` are
        // alive.
        dialogs.push_back([&](QDialog* d) {
            auto* dlg = dynamic_cast<TfrmLekUjKiszabat*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->dtpKezdet->setDate(c.from);
            dlg->dtpVeg->setDate(c.to);
            if (c.deselect)
                dlg->lbldselectClick();
            // Pressing save with nothing to plan must not accept the dialog; the handler then
            // rejects it itself to let FormShow return.
            dlg->btnRogzit->click();
            stayedOpen = dlg->result() != QDialog::Accepted;
            return int(QDialog::Rejected);
        });
        TfrmLekTallozasKiszabat f(ctx());
        EXPECT_FALSE(f.FormShow());
        EXPECT_TRUE(stayedOpen);
        // Exactly one message per case, holding that case's reason.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(texts().front().contains(QString::fromUtf8(c.says))) << texts().front().toStdString();
    }
}

}  // namespace
