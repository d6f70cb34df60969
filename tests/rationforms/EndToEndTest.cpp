// A day's ration from an empty store room: materials, receipts through the stock
// ledger, two dishes, the day's menu and headcounts; then the main-menu item,
// ration mode, the issue and its document print; then the stock, the ledger rows,
// the archive and the headcount marks.
#include "RationFormsFixture.h"

#include "db/Database.h"
#include "ration/forms/RationScreens.h"
#include "ration/forms/TallozasKiszabat.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QPushButton>

using namespace gabrolix;
using namespace gabrolix::rationforms;

namespace {

const QDate kDay(2024, 4, 4);
// The third value is the digit count written into Kerekites in Anyag.DB by the insert loop below:
// Burgonya rounds to 1 decimal, Tej to 2 and Tojás to whole pieces.
const RationMat kBurgonya{"0001", "Burgonya", 1, 0, 0};
const RationMat kTej{"0002", "Tej", 2, 0, 0};
const RationMat kTojas{"0003", "Tojás", 0, 0, 0};

class RationEndToEndTest : public RationFormTest {};

TEST_F(RationEndToEndTest, DaysRationIsIssuedFromTheMainMenu)
{
    // The materials inserted below all use ledger account '201' and one of these three unit codes,
    // so these rows go in first.
    exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" VALUES ('201', 'Élelmiszer')");
    exec("INSERT INTO \"Raktar_1\\Mertegys.DB\" VALUES ('kg', 'kilogramm'), ('l', 'liter'), ('db', 'darab')");
    // Each entry refers to a material constant, so its code, name and rounding digits come from
    // that one place, and adds its unit code.
    const struct {
        const RationMat& m;
        const char* unit;
    } mats[] = {{kBurgonya, "kg"}, {kTej, "l"}, {kTojas, "db"}};
    // Every material gets VAT group '01', which the ledger rows later carry as AfaKod '01' at 27
    // %.
    for (const auto& m : mats)
        exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, "
             "Kerekites) VALUES ('201', :n, :m, :u, '01', :k)",
             {{":n", m.m.nyilv}, {":m", QString::fromUtf8(m.m.name)}, {":u", m.unit}, {":k", m.m.kerekites}});
    receipt(kBurgonya, 50, 120, QDate(2024, 4, 2));
    receipt(kTej, 20, 300, QDate(2024, 4, 2));
    receipt(kTojas, 100, 60, QDate(2024, 4, 2));
    // The average follows from the two Burgonya receipts: (50 × 120 + 30 × 140) / 80 = 10200 / 80
    // = 127.5, the price the issue later posts.
    receipt(kBurgonya, 30, 140, QDate(2024, 4, 3));  // average 127.5

    meal("02", QString::fromUtf8("Ebéd"), 650);
    meal("04", "Uzsonna", 180);
    // The recipe amounts scaled by headcount / 100 give the expected outflow: 25 × 80 / 100 = 20
    // kg Burgonya, 50 × 80 / 100 = 40 db Tojás, 3 × 80 / 100 = 2.4 l and 20 × 40 / 100 = 8 l Tej.
    dish("0001", "Rakott krumpli", {{&kBurgonya, 25}, {&kTojas, 50}, {&kTej, 3}});
    dish("0002", QString::fromUtf8("Tejbegríz"), {{&kTej, 20}});
    menu("02", "1000", "0001", 1, kDay);
    menu("04", "1000", "0002", 1, kDay);
    letszam("02", 80, false, kDay);
    letszam("04", 40, false, kDay);

    // The screens are registered before the main window is built, so that the Kiszabat1Click item
    // finds the ration form to open.
    RegisterRationScreens();
    shell::TFormMain main(ctx());
    QAction* item = main.action("Kiszabat1Click");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());

    answerParams(kDay, {"02", "04"});
    QString caption;
    // The handler is queued for the ration form. It first clicks btnTorol, then reads the caption,
    // then clicks btnKiadas to start the issue, and finally rejects to close the form. A dialog of
    // any other type fails the test and is closed unhandled.
    dialogs.push_back([&](QDialog* d) {
        auto* form = dynamic_cast<TfrmTallozasKiszabat*>(d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        form->btnTorol->click();
        caption = form->windowTitle();
        form->btnKiadas->click();
        return int(QDialog::Rejected);
    });
    // answerHeader fills in the document header dialog the issue opens, and capturePreview keeps
    // the print instead of showing it.
    answerHeader();
    capturePreview();
    answers = {6, 1, 6};  // issue it; OK; print it
    item->trigger();
    // Each queued dialog handler has been used.
    EXPECT_EQ(dialogs.size(), 0u);
    EXPECT_EQ(caption, "Kiszabat, kiadás - Anyagok szerinti összesítés (4. nézet) <Kiszabat mód>");
    // After the form closes, panel 4 of the status bar shows the main-menu text again, trailing
    // spaces included.
    EXPECT_EQ(main.statusText(4), "Főmenü       ");
    // The question, the success, the print question and the print's own footer question.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1].text, "A kiszabat sikeresen ki lett adva a raktárból.");
    EXPECT_EQ(messages[2].text, "Kívánja a kiadási bizonylatot kinyomtatni?");
    EXPECT_EQ(messages[3].text, "Szeretné a láblécet is rányomtatni?");

    // Stock: 20 kg, 40 db and 2.4 + 8 l went out.
    EXPECT_NEAR(anyagKeszlet(kBurgonya), 60, 1e-9);
    // 20 l received minus 10.4 l issued leaves 9.6 l. Burgonya and Tojás are both down to 60.
    EXPECT_NEAR(anyagKeszlet(kTej), 9.6, 1e-9);
    EXPECT_NEAR(anyagKeszlet(kTojas), 60, 1e-9);
    // The remaining 60 kg of Burgonya keep the average price: 60 × 127.5 = 7650.
    EXPECT_NEAR(scalar("SELECT KeszletErtek FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0001'").toDouble(), 7650, 1e-9);

    // The ledger: one document of three rows at the average prices, with 27 % VAT.
    db::Statement st(database(), "SELECT NyilvSzam, TetelMenny, KiAr, TetelErtek, AfaErtek, Brutto, KeszletMenny, "
                                 "BizSzam, Sorszam, Stat, AfaKod FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '07' "
                                 "ORDER BY NyilvSzam");
    const struct {
        const char* nyilv;
        double menny, ar, ertek, keszlet;
    } expected[] = {{"0001", 20, 127.5, 2550, 60}, {"0002", 10.4, 300, 3120, 9.6}, {"0003", 40, 60, 2400, 60}};
    QString bizSzam;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.nyilv);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0).toString(), e.nyilv);
        EXPECT_NEAR(st.real(1), e.menny, 1e-9);
        EXPECT_NEAR(st.real(2), e.ar, 1e-9);
        EXPECT_NEAR(st.real(3), e.ertek, 1e-9);
        EXPECT_NEAR(st.real(4), e.ertek * 0.27, 1e-9);
        EXPECT_NEAR(st.real(5), e.ertek * 1.27, 1e-9);
        EXPECT_NEAR(st.real(6), e.keszlet, 1e-9);
        // The first row's document number is taken as the reference, and all three rows must carry
        // it.
        if (bizSzam.isEmpty())
            bizSzam = st.value(7).toString();
        EXPECT_EQ(st.value(7).toString(), bizSzam);
        EXPECT_EQ(st.value(8).toString(), "2024/00005");
        EXPECT_EQ(st.int64(9), 1);
        EXPECT_EQ(st.value(10).toString(), "01");
    }
    // Exactly three rows of movement type 07 exist, one per material.
    EXPECT_FALSE(st.step());

    // The archive: the four lines with the document number; the meals issued.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Kiszabat.db\" WHERE BizSzam = :b AND Datum = :d",
                     {{":b", bizSzam}, {":d", kDay}})
                  .toInt(),
              4);
    // Tej appears in both meals, and its archived lines add up to 2.4 + 8 = 10.4.
    EXPECT_NEAR(scalar("SELECT SUM(Mennyiseg) FROM \"Raktar_1\\Kiszabat.db\" WHERE NyilvSzam = '0002'").toDouble(), 10.4,
                1e-9);
    EXPECT_NEAR(scalar("SELECT SUM(Anyagar) FROM \"Raktar_1\\Kiszabat.db\"").toDouble(), 2550 + 3120 + 2400, 1e-9);
    // Both headcounts of the day are marked as issued, with the movement type of the issue.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Letszam.DB\" WHERE Datum = :d AND Kiadva = 1 AND Mozgnem = '07'",
                     {{":d", kDay}})
                  .toInt(),
              2);
    // The totals work table is emptied once the issue is done.
    EXPECT_EQ(rows("TmpKiszabat_2.db"), 0);

    // The issue document as printed.
    ASSERT_EQ(printedCount, 1);
    const QStringList texts = printed.texts(0);
    EXPECT_TRUE(texts.contains("Kiadási bizonylat"));
    // Amounts print with a non-breaking space as the thousands separator and a decimal comma. The
    // gross total is (2550 + 3120 + 2400) × 1.27 = 8070 × 1.27 = 10248.90.
    for (const char* name : {"Burgonya", "Tej", "Tojás", "2\u00A0550,00", "Bruttó összes: 10\u00A0248,90 Ft"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(name))) << name;
    // The VAT rate of each row.
    EXPECT_EQ(texts.count("27 %"), 3);
}

}  // namespace
