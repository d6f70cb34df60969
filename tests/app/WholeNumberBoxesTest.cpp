// Every whole-number box of the program, opened from the main menu over the demo kitchen:
// a text with a decimal comma or point ("1.000" is a thousand to the eye, "1,000" may be
// one) is refused whole by the save, the run or the leave that reads the box, saying that
// the box takes a whole number, the text kept, the focus on it and nothing stored; a
// thousand typed with or without its blank is taken as a thousand.
#include "NumberBoxesFixture.h"

#include "admin/forms/TableEdit.h"
#include "base/HuFormat.h"
#include "master/Anyag.h"
#include "shell/MainWindow.h"
#include "widgets/FlEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace gabrolix;
using widgets::FlEdit;

namespace {

using WholeNumberBoxesTest = NumberBoxesTest;

}  // namespace

TEST_F(WholeNumberBoxesTest, ATextWithADecimalSeparatorIsRefusedWholeAndAThousandIsTaken)
{
    // The meal whose headcount the dialog changes: the first of the demo week.
    const QDate letszamNap = scalar("SELECT MIN(Datum) FROM \"Raktar_1\\Letszam.DB\"").toDate();
    // The smallest meal code of that day; its name is looked up next, and the browse's grid is
    // picked by that name.
    const QString etkezes =
        scalar("SELECT MIN(Etkezesek) FROM \"Raktar_1\\Letszam.DB\" WHERE Datum = :d", {{":d", letszamNap}}).toString();
    const QString etkezesNev =
        scalar("SELECT Megnevezes FROM \"Raktar_1\\Etkezesek.DB\" WHERE EtkTip = :e", {{":e", etkezes}}).toString();
    // The day of the ration: the egg is in a dish of its menu.
    const QDate kiszabatNap =
        scalar("SELECT MIN(Datum) FROM \"Raktar_1\\Etlap.DB\" WHERE FokSzam = '1000' AND Etelkod = '0002'").toDate();
    // Adds loss code '07' once, before the loop, so both loss-percentage cases have a row to open
    // and read back by Vkod. Every text of those cases saves into this same row.
    ctx().Db().exec("INSERT INTO \"Raktar_1\\Veszteseg.db\" (Vkod, ElelmiAnyag) VALUES ('07', 'Zöldség')");

    // The egg (0008) and the yoghurt (0012) are counted in whole pieces: their quantities take no decimals.
    const auto anyag = [this](const char* field) {
        return [this, field] {
            return scalar(QStringLiteral("SELECT %1 FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0008'").arg(field));
        };
    };
    // The energy is stored in kJ per unit: a thousand kcal as its kJ.
    const auto energy = [&] {
        return QVariant(std::round(master::Per100g(anyag("Energia")().toDouble(), anyag("MenySzorzo")().toDouble())));
    };
    // What a thousand typed in the kcal box must store, rounded the same way as energy so the two
    // sides match.
    const double kj1000 = std::round(master::KcalToKj(1000));
    const auto lastLine = [this](const char* table) {
        // Reads the quantity of the table's newest line by EtlapAzon, which is the line a
        // new-menu-line case has just saved.
        return [this, table] {
            return scalar(QStringLiteral("SELECT Mennyiseg FROM \"Raktar_1\\%1\" ORDER BY EtlapAzon DESC LIMIT 1").arg(table));
        };
    };
    const std::vector<std::pair<const char*, double>> thousand = {{"1 000", 1000}, {"1000", 1000}};

    // Opens the material browse, picks the egg's row by name and presses modify, returning what
    // that click gives.
    const std::map<QString, Step> egg = {{"frmTallozasAnyag", [](QDialog* d) {
                                              PickRow(d, "DBGrid1", QStringLiteral("Tojás (M)"));
                                              return Click("btnModosit")(d);
                                          }}};
    const std::map<QString, Step> lossCode = {{"frmTallozasVeszteseg", Click("btnModosit")}};
    const auto eggItem = DocumentItem("0008");

    // One box to try. The fields up to open become the BoxWay the fixture follows. taken lists the
    // texts the box must accept and the value each must give; these are tried after the four
    // refused texts.
    struct Case {
        const char* name;
        const char* item;                  // the main menu's
        std::map<QString, Step> way;       // the windows on the way, by object name
        const char* window;                // the box's
        const char* box;
        std::function<void(QDialog*)> prepare;  // in the box's window, before the typing
        const char* reader;                // the button that reads the box; nullptr: leaving it
        std::function<QVariant()> stored;  // what is stored of it; none: the box's own value counts
        std::vector<std::pair<const char*, double>> taken;
        std::function<QLineEdit*(QDialog*)> open = {};  // a grid's cell: opens its editor
    };
    // The table editor's whole-number cell: the headcount of the first row of the headcounts.
    const auto headcountCell = [&](QDialog* d) {
        dynamic_cast<adminforms::TfrmTableEdit&>(*d).OpenFile(QDir(dbPath).filePath("Raktar_1/gabrolix.sqlite"), "Letszam");
        return OpenCell(d, "DBGrid1", hu::DateToStr(letszamNap), "Letszam");
    };
    // The loss-percentage cases are tried with 100 and 12 in place of a thousand. Cases without a
    // stored reader fall back to the FlEdit's own checked value.
    const Case cases[] = {
        {"headcount", "Ltszmfelvitele1Click",
         {{"frmTallozasLetszam",
           [&](QDialog* d) {
               SetDate(d, "dtpEtlap", letszamNap);
               // Picks the meal by the name looked up above, on the day set just before.
               PickRow(d, "DBGrid2", etkezesNev);
               return Click("btnModosit")(d);
           }}},
         "frmUjLetszam", "fleLetszam", {}, "btnRogzit",
         [&] {
             // Reads back the headcount of exactly the day and meal that the way picked.
             return scalar("SELECT Letszam FROM \"Raktar_1\\Letszam.DB\" WHERE Datum = :d AND Etkezesek = :e",
                           {{":d", letszamNap}, {":e", etkezes}});
         },
         thousand},
        {"à la carte persons", "Napitlapmegadsa1Click", NewMenuLine("frmTallozasCartEtlap"), "frmUjCartEtlap", "edtFo", {},
         "btnRogzit",
         [&] { return scalar("SELECT Letszam FROM \"Raktar_1\\CartEtlap.DB\" ORDER BY EtlapAzon DESC LIMIT 1"); },
         thousand},
        {"à la carte quantity of a whole-unit material", "Napitlapmegadsa1Click", NewMenuLine("frmTallozasCartEtlap"),
         "frmUjCartEtlap", "edtMennyiseg", MenuMaterial("0012"), "btnRogzit", lastLine("CartEtlap.DB"), thousand},
        {"menu quantity of a whole-unit material", "tlapkszts1Click", NewMenuLine("frmTallozasEtlap"), "frmUjEtlap",
         "edtMennyiseg", MenuMaterial("0008"), "btnRogzit", lastLine("Etlap.DB"), thousand},
        {"loss percentage of January", "Vesztesgikdok1Click", lossCode, "frmUjVeszteseg", "flo01", {}, "btnRogzit",
         [&] { return scalar("SELECT V01 FROM \"Raktar_1\\Veszteseg.db\" WHERE Vkod = '07'"); },
         {{"100", 100}, {"12", 12}}},
        {"loss percentage of December", "Vesztesgikdok1Click", lossCode, "frmUjVeszteseg", "flo12", {}, "btnRogzit",
         [&] { return scalar("SELECT V12 FROM \"Raktar_1\\Veszteseg.db\" WHERE Vkod = '07'"); },
         {{"100", 100}, {"12", 12}}},
        {"recipe quantity of a whole-unit material", "Receptek1Click",
         {{"frmTallozasRecept",
           [](QDialog* d) {
               PickRow(d, "DBGrid1", QStringLiteral("Rakott burgonya sertéshússal"));
               PickRow(d, "DBGrid2", QStringLiteral("Tojás (M)"));
               return Click("btnModositA")(d);
           }}},
         "frmUjReceptA", "edtMennyiseg", {}, "btnRogzit",
         [&] {
             return scalar("SELECT Mennyiseg FROM \"Raktar_1\\Recept.DB\" WHERE EtelKod = '0002' AND NyilvSzam = '0008'");
         },
         thousand},
        {"recipe persons", "Szmtsok1Click", {}, "frmSetup", "fleRecept", {}, "btnBezar3",
         [&] { return QVariant(ctx().GetReceptFo()); }, thousand},
        {"energy in kJ", "kovra1Click", egg, "frmUjAnyag", "edtEnergiaKJ", {}, "btnRogzit", energy, thousand},
        {"energy in kcal", "kovra1Click", egg, "frmUjAnyag", "edtEnergiaCal", {}, "btnRogzit", energy,
         {{"1 000", kj1000}, {"1000", kj1000}}},
        {"stock minimum of a whole-unit material", "kovra1Click", egg, "frmUjAnyag", "edtKeszletMin",
         SetBox("edtKeszletMax", 100000), "btnRogzit", anyag("KeszletMin"), thousand},
        {"stock maximum of a whole-unit material", "kovra1Click", egg, "frmUjAnyag", "edtKeszletMax",
         SetBox("edtKeszletMin", 0), "btnRogzit", anyag("KeszletMax"), thousand},
        {"receipt quantity of a whole-unit material", "Bevtelibizonylat1Click", {}, "frmRaktarBevitel", "edtMennyiseg",
         eggItem, nullptr, {}, thousand},
        {"issue quantity of a whole-unit material", "Anyagkiads1Click", {}, "frmRaktarKivetel", "edtMennyiseg",
         eggItem, nullptr, {}, thousand},
        {"ration quantity of a whole-unit material", "Kiszabat1Click",
         {{"frmUjKiszabat",
           [&](QDialog* d) {
               SetDate(d, "dtpKezdet", kiszabatNap);
               // Sets the start day and reports the dialog as accepted itself, without pressing a
               // button.
               return int(QDialog::Accepted);
           }},
          {"frmTallozasKiszabat",
           [](QDialog* d) {
               ButtonOf(d, "btnTorol")->click();  // "Kiszabat": the ration of the day's menu
               PickRow(d, "DBGrid1", QStringLiteral("0008"));
               return Click("btnModosit")(d);
           }}},
         "frmUjKiszabat_mod", "edtMennyiseg", {}, "btnRogzit",
         [&] { return scalar("SELECT Mennyiseg FROM \"Raktar_1\\TmpKiszabat_2.db\" WHERE NyilvSzam = '0008'"); },
         thousand},
        {"nutrients' average headcount", "nylegestpanyagrszletes1Click", {}, "frmLekTapReszl", "fleLetszam", {},
         "BitBtn1", {}, thousand},
        {"nutrients' days", "nylegestpanyagrszletes1Click", {}, "frmLekTapReszl", "fleNapszam", {}, "BitBtn1", {},
         thousand},
        {"grouped nutrients' average headcount", "nylegestpanyag1Click", {}, "frmLekTapCsop", "fleLetszam", {},
         "BitBtn1", {}, thousand},
        {"grouped nutrients' days", "nylegestpanyag1Click", {}, "frmLekTapCsop", "fleNapszam", {}, "BitBtn1", {},
         thousand},
        {"material list's total headcount", "tkezsreanyaglista1Click", {}, "frmLekBeallasKiszTab", "fleLetszam", {},
         nullptr, {}, thousand},
        {"material list per meal's total headcount", "Bellslistatkezses1Click", {}, "frmLekBeallasKisz", "fleLetszam",
         {}, nullptr, {}, thousand},
        {"table editor's whole-number cell", "blaszerkeszt1Click", {}, "frmTableEdit", "edtCella", {}, kEnter,
         [&] {
             return scalar("SELECT Letszam FROM \"Raktar_1\\Letszam.DB\" WHERE Datum = :d AND Etkezesek = :e",
                           {{":d", letszamNap}, {":e", etkezes}});
         },
         thousand, headcountCell},
    };

    // One main window serves every case and every text.
    shell::TFormMain main(ctx());
    for (const Case& c : cases) {
        // The refused texts. "1.000" and "12.000" have a point before three digits. "1,000" has a
        // decimal comma, even though its value would be the whole number 1. "0.500" reads as 0,5.
        // A whole-number box may take none of them.
        std::vector<std::pair<const char*, std::optional<double>>> texts = {
            {"1.000", std::nullopt}, {"12.000", std::nullopt}, {"1,000", std::nullopt}, {"0.500", std::nullopt}};
        for (const auto& [text, value] : c.taken)
            texts.emplace_back(text, value);
        for (const auto& [text, value] : texts) {
            SCOPED_TRACE(std::string(c.name) + ": " + text);
            // Filled by the first callback once the box is reached and before the text is typed,
            // so a refusal can prove nothing was stored.
            QVariant before;
            const BoxWay way{c.item, c.way, c.window, c.box, c.prepare, c.open, c.reader};
            const bool reached = typeInto(
                main, way, QString::fromUtf8(text),
                [&](QDialog*, QLineEdit* box) {
                    // Only an FlEdit has a digit count; a plain QLineEdit, such as a grid cell's
                    // editor, is skipped here.
                    if (auto* number = dynamic_cast<FlEdit*>(box)) {
                        EXPECT_EQ(number->Digits(), 0) << "a whole-number box";
                    }
                    before = c.stored ? c.stored() : QVariant();
                },
                [&](const Read& r) {
                    // For grid cells, number stays null; their texts are judged only by the
                    // messages, the focus and the stored value.
                    auto* number = c.open ? nullptr : dynamic_cast<FlEdit*>(r.box);
                    if (!value) {
                        // A refusal shows exactly one message. With none, the checks below would
                        // index an empty list, so they are skipped.
                        EXPECT_EQ(r.said.size(), 1) << r.said.join(" | ").toStdString();
                        if (r.said.isEmpty())
                            return;
                        // The message starts with FlEdit::ErrorText, a carriage return, the typed
                        // text between „ and ”, and ": a mező ". It must also say that the box
                        // expects a whole number.
                        EXPECT_TRUE(r.said[0].startsWith(FlEdit::ErrorText + QStringLiteral("\r„") + QString::fromUtf8(text)
                                                         + QStringLiteral("”: a mező ")))
                            << r.said[0].toStdString();
                        EXPECT_TRUE(r.said[0].contains(QStringLiteral("egész számot vár"))) << r.said[0].toStdString();
                        EXPECT_TRUE(r.window->isVisible()) << "the window stays";
                        // ASSERT ends this callback when the focus is null, since the next lines
                        // dereference it.
                        ASSERT_NE(r.focus, nullptr) << "the focus on the box";
                        EXPECT_EQ(r.focus->objectName(), QLatin1String(c.box)) << "the focus on it";
                        EXPECT_EQ(r.focus->text(), QString::fromUtf8(text)) << "the text stays whole";
                        if (number) {
                            // An FlEdit that refused keeps no checked value.
                            EXPECT_EQ(number->Checked(), std::nullopt) << "nothing taken";
                        }
                        if (c.stored) {
                            EXPECT_EQ(c.stored(), before) << "nothing stored";
                        }
                    } else {
                        // An accepted text may show other messages, but none starting with
                        // "Hibás".
                        for (const QString& s : r.said)
                            EXPECT_FALSE(s.startsWith(QStringLiteral("Hibás"))) << s.toStdString();
                        if (c.stored) {
                            // With a stored reader, the saved value decides; for "1 000" in the
                            // kcal box that value is kj1000, not 1000.
                            EXPECT_EQ(c.stored().toDouble(), *value);
                        } else if (number) {
                            // Without a reader, the FlEdit's checked value must equal the expected
                            // one, compared as std::optional<double>.
                            EXPECT_EQ(number->Checked(), value);
                        }
                    }
                });
            // typeInto returns false when the box's window never opened.
            EXPECT_TRUE(reached) << "the box's window did not open";
        }
    }
}
