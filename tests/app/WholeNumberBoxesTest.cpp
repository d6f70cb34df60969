// Every whole-number box of the program, opened from the main menu over the demo kitchen:
// a text with a decimal comma or point ("1.000" is a thousand to the eye, "1,000" may be
// one) is refused whole by the save, the run or the leave that reads the box, saying that
// the box takes a whole number, the text kept, the focus on it and nothing stored; a
// thousand typed with or without its blank is taken as a thousand.
#include "ShellFixture.h"

#include "DemoKitchen.h"
#include "EveryScreen.h"
#include "db/Database.h"
#include "master/Anyag.h"
#include "shell/MainWindow.h"
#include "widgets/FlEdit.h"
#include "widgets/Modal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QTableView>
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

class WholeNumberBoxesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        LogInToEveryScreen(ctx());
        demo::LoadDemoKitchen(ctx().Db(), QStringLiteral(GABROLIX_RESOURCES "/demo"), 1, QDate::currentDate());
        monday = demo::DemoMonday(QDate::currentDate());
    }
    void TearDown() override
    {
        widgets::SetModalHook({});
        ShellTest::TearDown();
    }
    QVariant scalar(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {})
    {
        return ctx().Db().scalar(sql, params);
    }

    QDate monday;
};

// What the user does on a window on the way to the box, and how the window ends.
using Step = std::function<int(QDialog*)>;

QAbstractButton* ButtonOf(QDialog* d, const char* name)
{
    auto* b = d->findChild<QAbstractButton*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

Step Click(const char* button)
{
    return [button](QDialog* d) {
        if (QAbstractButton* b = ButtonOf(d, button))
            b->click();
        return int(QDialog::Rejected);
    };
}

// Makes the row of a grid current whose cell shows `text`, as a click on it does.
void PickRow(QDialog* d, const char* grid, const QString& text)
{
    auto* view = d->findChild<QTableView*>(QLatin1String(grid));
    ASSERT_NE(view, nullptr) << grid;
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == text) {
                view->setCurrentIndex(m->index(r, c));
                return;
            }
    FAIL() << grid << " shows no " << text.toStdString();
}

// Chooses the item of a lookup by its key, as a click in its list does.
void Choose(QDialog* d, const char* combo, const QString& key)
{
    auto* box = d->findChild<QComboBox*>(QLatin1String(combo));
    ASSERT_NE(box, nullptr) << combo;
    const int i = box->findData(key);
    ASSERT_GE(i, 0) << combo << " offers no " << key.toStdString();
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

void SetDate(QDialog* d, const char* name, const QDate& date)
{
    auto* box = d->findChild<QDateEdit*>(QLatin1String(name));
    ASSERT_NE(box, nullptr) << name;
    box->setDate(date);
}

void Type(QLineEdit* e, const QString& text)
{
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClicks(e, text);
}

}  // namespace

TEST_F(WholeNumberBoxesTest, ATextWithADecimalSeparatorIsRefusedWholeAndAThousandIsTaken)
{
    // The meal whose headcount the dialog changes: the first of the demo week.
    const QDate letszamNap = scalar("SELECT MIN(Datum) FROM \"Raktar_1\\Letszam.DB\"").toDate();
    const QString etkezes =
        scalar("SELECT MIN(Etkezesek) FROM \"Raktar_1\\Letszam.DB\" WHERE Datum = :d", {{":d", letszamNap}}).toString();
    const QString etkezesNev =
        scalar("SELECT Megnevezes FROM \"Raktar_1\\Etkezesek.DB\" WHERE EtkTip = :e", {{":e", etkezes}}).toString();
    // The day of the ration: the egg is in a dish of its menu.
    const QDate kiszabatNap =
        scalar("SELECT MIN(Datum) FROM \"Raktar_1\\Etlap.DB\" WHERE FokSzam = '1000' AND Etelkod = '0002'").toDate();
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
    const double kj1000 = std::round(master::KcalToKj(1000));
    const auto lastLine = [this](const char* table) {
        return [this, table] {
            return scalar(QStringLiteral("SELECT Mennyiseg FROM \"Raktar_1\\%1\" ORDER BY EtlapAzon DESC LIMIT 1").arg(table));
        };
    };
    const std::vector<std::pair<const char*, double>> thousand = {{"1 000", 1000}, {"1000", 1000}};

    // A new line of the demo Monday's menu.
    const auto newLine = [&](const char* browse) {
        return std::map<QString, Step>{{QString::fromLatin1(browse), [&](QDialog* d) {
                                            SetDate(d, "dtpEtlap", monday);
                                            return Click("btnFelvitel")(d);
                                        }}};
    };
    const auto material = [](const char* nyilv) {
        return [nyilv](QDialog* d) {
            ButtonOf(d, "rbAnyag")->click();
            Choose(d, "dbcFokszam", "101");
            Choose(d, "dbcAnyag", QString::fromLatin1(nyilv));
        };
    };
    const std::map<QString, Step> egg = {{"frmTallozasAnyag", [](QDialog* d) {
                                              PickRow(d, "DBGrid1", QStringLiteral("Tojás (M)"));
                                              return Click("btnModosit")(d);
                                          }}};
    const std::map<QString, Step> lossCode = {{"frmTallozasVeszteseg", Click("btnModosit")}};
    const auto eggItem = [](QDialog* d) {
        Choose(d, "dbcFokszam", "101");
        auto* code = d->findChild<QLineEdit*>("edtAnyagKod");
        Type(code, "0008");
        QTest::keyClick(code, Qt::Key_Return);
    };
    const auto setBox = [](const char* name, double value) {
        return [name, value](QDialog* d) { d->findChild<FlEdit*>(QLatin1String(name))->SetValue(value); };
    };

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
    };
    const Case cases[] = {
        {"headcount", "Ltszmfelvitele1Click",
         {{"frmTallozasLetszam",
           [&](QDialog* d) {
               SetDate(d, "dtpEtlap", letszamNap);
               PickRow(d, "DBGrid2", etkezesNev);
               return Click("btnModosit")(d);
           }}},
         "frmUjLetszam", "fleLetszam", {}, "btnRogzit",
         [&] {
             return scalar("SELECT Letszam FROM \"Raktar_1\\Letszam.DB\" WHERE Datum = :d AND Etkezesek = :e",
                           {{":d", letszamNap}, {":e", etkezes}});
         },
         thousand},
        {"à la carte persons", "Napitlapmegadsa1Click", newLine("frmTallozasCartEtlap"), "frmUjCartEtlap", "edtFo", {},
         "btnRogzit",
         [&] { return scalar("SELECT Letszam FROM \"Raktar_1\\CartEtlap.DB\" ORDER BY EtlapAzon DESC LIMIT 1"); },
         thousand},
        {"à la carte quantity of a whole-unit material", "Napitlapmegadsa1Click", newLine("frmTallozasCartEtlap"),
         "frmUjCartEtlap", "edtMennyiseg", material("0012"), "btnRogzit", lastLine("CartEtlap.DB"), thousand},
        {"menu quantity of a whole-unit material", "tlapkszts1Click", newLine("frmTallozasEtlap"), "frmUjEtlap",
         "edtMennyiseg", material("0008"), "btnRogzit", lastLine("Etlap.DB"), thousand},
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
         setBox("edtKeszletMax", 100000), "btnRogzit", anyag("KeszletMin"), thousand},
        {"stock maximum of a whole-unit material", "kovra1Click", egg, "frmUjAnyag", "edtKeszletMax",
         setBox("edtKeszletMin", 0), "btnRogzit", anyag("KeszletMax"), thousand},
        {"receipt quantity of a whole-unit material", "Bevtelibizonylat1Click", {}, "frmRaktarBevitel", "edtMennyiseg",
         eggItem, nullptr, {}, thousand},
        {"issue quantity of a whole-unit material", "Anyagkiads1Click", {}, "frmRaktarKivetel", "edtMennyiseg",
         eggItem, nullptr, {}, thousand},
        {"ration quantity of a whole-unit material", "Kiszabat1Click",
         {{"frmUjKiszabat",
           [&](QDialog* d) {
               SetDate(d, "dtpKezdet", kiszabatNap);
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
    };

    shell::TFormMain main(ctx());
    for (const Case& c : cases) {
        std::vector<std::pair<const char*, std::optional<double>>> texts = {
            {"1.000", std::nullopt}, {"12.000", std::nullopt}, {"1,000", std::nullopt}};
        for (const auto& [text, value] : c.taken)
            texts.emplace_back(text, value);
        for (const auto& [text, value] : texts) {
            SCOPED_TRACE(std::string(c.name) + ": " + text);
            bool reached = false;
            widgets::SetModalHook([&](QDialog* d) {
                if (d->objectName() != QLatin1String(c.window)) {
                    const auto step = c.way.find(d->objectName());
                    EXPECT_NE(step, c.way.end()) << "a window off the way: " << d->objectName().toStdString();
                    return step != c.way.end() ? step->second(d) : int(QDialog::Rejected);
                }
                reached = true;
                d->show();
                QApplication::setActiveWindow(d);
                EXPECT_TRUE(QTest::qWaitForWindowActive(d));
                if (c.prepare)
                    c.prepare(d);
                auto* box = d->findChild<FlEdit*>(QLatin1String(c.box));
                EXPECT_NE(box, nullptr);
                if (!box)
                    return int(QDialog::Rejected);
                EXPECT_EQ(box->Digits(), 0) << "a whole-number box";
                const QVariant before = c.stored ? c.stored() : QVariant();
                Type(box, QString::fromUtf8(text));
                messages.clear();
                if (c.reader)
                    QTest::mouseClick(ButtonOf(d, c.reader), Qt::LeftButton);
                else
                    QTest::keyClick(box, Qt::Key_Tab);
                QStringList said;
                for (const auto& m : messages)
                    said << m.text;
                if (!value) {
                    EXPECT_EQ(said.size(), 1) << said.join(" | ").toStdString();
                    if (said.isEmpty())
                        return int(QDialog::Rejected);
                    EXPECT_TRUE(said[0].startsWith(FlEdit::ErrorText + QStringLiteral("\r„") + QString::fromUtf8(text)
                                                   + QStringLiteral("”: a mező ")))
                        << said[0].toStdString();
                    EXPECT_TRUE(said[0].contains(QStringLiteral("egész számot vár"))) << said[0].toStdString();
                    EXPECT_TRUE(d->isVisible()) << "the window stays";
                    EXPECT_EQ(box->text(), QString::fromUtf8(text)) << "the text stays whole";
                    EXPECT_EQ(QApplication::focusWidget(), box) << "the focus on it";
                    EXPECT_EQ(box->Checked(), std::nullopt) << "nothing taken";
                    if (c.stored) {
                        EXPECT_EQ(c.stored(), before) << "nothing stored";
                    }
                } else {
                    for (const QString& s : said)
                        EXPECT_FALSE(s.startsWith(QStringLiteral("Hibás"))) << s.toStdString();
                    if (c.stored)
                        EXPECT_EQ(c.stored().toDouble(), *value);
                    else
                        EXPECT_EQ(box->Checked(), value);
                }
                return int(QDialog::Rejected);
            });
            answers.clear();
            main.action(QLatin1String(c.item))->trigger();
            EXPECT_TRUE(reached) << "the box's window did not open";
        }
    }
}
