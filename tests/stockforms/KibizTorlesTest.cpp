// The issue-document deletion through its widgets: the question, the number as
// typed, the whole document or nothing, and the form closing afterwards.
#include "DocumentFixture.h"

#include "stock/forms/KibizTorles.h"
#include "widgets/EntryDateBox.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <optional>

using namespace gabrolix;
using namespace gabrolix::stockforms;

namespace {

class KibizTorlesTest : public DocumentTest {
protected:
    const QDate day = QDate(today.year(), 1, 5);

    // Liszt and Cukor received, document 00000007 issuing both.
    void fill()
    {
        post("00000001", day.addDays(-2), "01", "101", "0001", 10, 1000);
        post("00000001", day.addDays(-2), "01", "101", "0002", 10, 500);
        post("00000007", day, "03", "101", "0001", 4, 0, "00001");
        post("00000007", day, "03", "101", "0002", 3, 0, "00001");
    }
    int documentRows() { return scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = '00000007'").toInt(); }
    // Fills the form, presses "Töröl" with `answer` to the question; the messages after the progress box.
    // `closes`: whether the form is to close afterwards.
    QStringList run(const QString& number, int answer, bool closes = true, std::optional<QDate> on = {})
    {
        TfrmKibizTorles f(ctx());
        f.dtpKezdet->setDate(on.value_or(day));
        type(f.edtBizSorsz, number);
        messages.clear();
        answers = {answer};
        f.setResult(-1);
        f.btnRogzit->click();
        EXPECT_EQ(f.result() == QDialog::Accepted, closes) << number.toStdString();
        QStringList out;
        for (const auto& m : messages)
            if (!m.nonModal)
                out << m.text;
        return out;
    }
};

const QString kNotFound = QStringLiteral("A megadott paraméterekkel nem található kiadási bizonylat!");
const QString kQuestion = QStringLiteral("A kiválasztott bizonylat minden tételével törlődni fog!\rValóban ezt akarja?");

}  // namespace

TEST_F(KibizTorlesTest, TheWholeDocumentOrNothing)
{
    fill();
    {
        TfrmKibizTorles f(ctx());
        EXPECT_EQ(f.windowTitle(), "Kiadási bizonylat törlése");
        EXPECT_EQ(f.dtpKezdet->date(), QDate::currentDate());
        EXPECT_TRUE(f.Label3->text().startsWith("A kézi kiadási bizonylatokat lehet csak törölni!"));
        EXPECT_LE(f.sizeHint().width(), 1024);
    }
    EXPECT_EQ(run("00000007", 7), QStringList({kQuestion})) << "Nem";
    EXPECT_EQ(documentRows(), 2);
    EXPECT_EQ(run("7", 6, false), QStringList({kNotFound})) << "typed without its leading zeros: told before any question";
    EXPECT_EQ(documentRows(), 2);

    // A later issue written behind the engine's back: Cukor's item cannot go, so neither does Liszt's.
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, TetelErtek, "
         "KeszletMenny, KeszletErtek) VALUES ('00000099', :d, 'KI', '03', '101', '0002', 12, 0, 0, 0)",
         {{":d", day.addDays(3)}});
    const QStringList refused = run("00000007", 6);
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[1].startsWith("A bizonylat nem lett törölve")) << refused[1].toStdString();
    EXPECT_TRUE(refused[1].endsWith("101/0002 Cukor"));
    EXPECT_EQ(documentRows(), 2);
    EXPECT_DOUBLE_EQ(anyag("101", "0001", "KeszletMennyiseg").toDouble(), 6);

    exec("DELETE FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam = '00000099'");
    EXPECT_EQ(run("00000007", 6), QStringList({kQuestion, "A bizonylat sikeresen törölve lett."}));
    EXPECT_EQ(documentRows(), 0);
    EXPECT_DOUBLE_EQ(anyag("101", "0001", "KeszletMennyiseg").toDouble(), 10);
    EXPECT_DOUBLE_EQ(anyag("101", "0002", "KeszletMennyiseg").toDouble(), 10);
}

// A closed day typed into the date stays there and is refused with the closed-month
// message before anything is asked: the form stays open and deletes nothing.
TEST_F(KibizTorlesTest, TypedClosedDayIsRefusedAndTheFormStaysOpen)
{
    fill();
    ctx().LezartHoDat = QDate(today.year(), 1, 31);
    TfrmKibizTorles f(ctx());
    f.dtpKezdet->setDate(QDate(today.year(), 2, 5));
    StepMonth(f.dtpKezdet, 1);
    EXPECT_EQ(f.dtpKezdet->date(), day);
    type(f.edtBizSorsz, "00000007");
    messages.clear();
    answers = {6};
    f.setResult(-1);
    f.btnRogzit->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!");
    EXPECT_EQ(f.dtpKezdet->date(), day);
    EXPECT_NE(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(documentRows(), 2);
}

// A number that is no hand-entered issue document is told before the question and the
// form stays open with the number selected; a ration issue's number says where it is deleted.
TEST_F(KibizTorlesTest, MissingDocumentIsToldFirstAndTheFormStaysOpen)
{
    fill();
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, Stat, FokSzla, NyilvSzam, TetelMenny, "
         "TetelErtek, KeszletMenny, KeszletErtek) VALUES ('00000050', :d, 'KI', '03', 1, '101', '0001', 1, 0, 0, 0)",
         {{":d", day}});
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, Stat, FokSzla, NyilvSzam, TetelMenny, "
         "TetelErtek, KeszletMenny, KeszletErtek) VALUES ('00000060', :d, 'KI', '08', 0, '101', '0001', 1, 0, 0, 0)",
         {{":d", day}});
    const QStringList kiszabat = run("00000050", 6, false);
    ASSERT_EQ(kiszabat.size(), 1);
    EXPECT_TRUE(kiszabat[0].contains("napi kiszabat")) << kiszabat[0].toStdString();
    EXPECT_TRUE(kiszabat[0].contains("Napi kiszabat törlés menüpont")) << "named as the main menu names it";
    EXPECT_EQ(run("00000060", 6, false), QStringList({kNotFound})) << "an a la carte issue is not deleted here";
    // An à la carte issue before the work year: its items are not corrected either, so no
    // path is named.
    const QDate before(today.year() - 1, 12, 20);
    exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, Stat, FokSzla, NyilvSzam, TetelMenny, "
         "TetelErtek, KeszletMenny, KeszletErtek) VALUES ('00000070', :d, 'KI', '08', 1, '101', '0001', 1, 0, 0, 0)",
         {{":d", before}});
    EXPECT_EQ(run("00000070", 6, false, before),
              QStringList({QString("Ez a bizonylat az A la Carte kiszabat kiadása, itt nem törölhető!\r"
                                   "Tételeit javítani sem lehet: dátuma a munkaév első napja (%1. 01. 01.) előtti.")
                               .arg(today.year())}));
    EXPECT_EQ(run("00000099", 6, false), QStringList({kNotFound}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam IN ('00000050', '00000060')").toInt(), 2);

    TfrmKibizTorles f(ctx());
    f.show();
    f.dtpKezdet->setDate(day);
    type(f.edtBizSorsz, "00000099");
    answers = {6};
    f.btnRogzit->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.edtBizSorsz->text(), "00000099") << "kept for mending";
    EXPECT_EQ(f.edtBizSorsz->selectedText(), "00000099");
}
