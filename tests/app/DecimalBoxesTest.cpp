// Every box of the program that takes decimals, opened from the main menu over the demo
// kitchen: written the Hungarian way a point before three digits groups thousands, so "1.500"
// is refused whole by the save, the key or the leave that reads the box, saying how a decimal
// ("1,5") and a thousand ("1 500") are written, the text kept, the focus on it and nothing
// stored; "1,5" and "1.5" are one and a half, "1 500" is fifteen hundred (or beyond the
// box's limit, refused naming it), and "0.500" is a half: no thousand has a zero whole part.
#include "NumberBoxesFixture.h"

#include "admin/forms/TableEdit.h"
#include "db/Database.h"
#include "master/Anyag.h"
#include "shell/MainWindow.h"
#include "widgets/FlEdit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace gabrolix;
using widgets::FlEdit;

namespace {

using DecimalBoxesTest = NumberBoxesTest;

const QString kPointGroup = QStringLiteral(
    "három számjegy előtt a pont az ezreseket választja el, ezért nem olvasható tizedesjelként. A tizedesjel "
    "vessző (például 1,5), az ezreseket szóköz választja el (például 1\u00A0500).");

bool Near(const QVariant& stored, double value)
{
    return !stored.isNull() && std::fabs(stored.toDouble() - value) < 1e-9;
}

}  // namespace

TEST_F(DecimalBoxesTest, APointBeforeThreeDigitsIsRefusedWholeAndACommaOrABlankReadAsWritten)
{
    // The day of the ration: the potatoes are in a dish of its menu.
    const QDate kiszabatNap =
        scalar("SELECT MIN(Datum) FROM \"Raktar_1\\Etlap.DB\" WHERE FokSzam = '1000' AND Etelkod = '0002'").toDate();
    // The issue form's prices are typed too.
    ctx().IniFile->WriteBool("Szamitas", "KiadAr", true);
    // A rate the VAT search finds.
    ctx().Db().exec("INSERT INTO \"Raktar_1\\Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('08', '08', '2012-01-01', 1.5)");

    // The potatoes (0001) are rounded to two decimals: their quantities take decimals.
    const auto anyag = [this](const char* field) {
        return [this, field](QDialog*) {
            return scalar(QStringLiteral("SELECT %1 FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0001'").arg(field));
        };
    };
    // A nutrient is shown per 100 g and stored per unit.
    const auto nutrient = [&](const char* field) {
        return [anyag, field](QDialog* d) {
            const QVariant v = anyag(field)(d);
            return v.isNull() ? v : QVariant(master::Per100g(v.toDouble(), anyag("MenySzorzo")(d).toDouble()));
        };
    };
    const auto lastLine = [this](const char* table) {
        return [this, table](QDialog*) {
            return scalar(QStringLiteral("SELECT Mennyiseg FROM \"Raktar_1\\%1\" ORDER BY EtlapAzon DESC LIMIT 1").arg(table));
        };
    };
    const auto cartBear = [this](const char* field) {
        return [this, field](QDialog*) {
            return scalar(QStringLiteral("SELECT %1 FROM \"Raktar_1\\CartBear.DB\" WHERE FokSzam = '1000' AND Etelkod = '0001'")
                              .arg(field));
        };
    };

    const auto material = MenuMaterial("0001");
    // The soup's portions: a dish's quantity takes two decimals.
    const auto dish = [](QDialog* d) {
        ButtonOf(d, "rbRecept")->click();
        Choose(d, "dbcAnyag", "0001");
    };
    const std::map<QString, Step> potatoes = {{"frmTallozasAnyag", [](QDialog* d) {
                                                   PickRow(d, "DBGrid1", QStringLiteral("Burgonya"));
                                                   return Click("btnModosit")(d);
                                               }}};
    // Two of the potatoes at 100: every price follows what is typed.
    const auto potatoItem = [](const char* netUnit) {
        return [netUnit](QDialog* d) {
            DocumentItem("0001")(d);
            SetBox("edtMennyiseg", 2)(d);
            SetBox(netUnit, 100)(d);
        };
    };
    const std::map<QString, Step> ration = {
        {"frmUjKiszabat",
         [&](QDialog* d) {
             SetDate(d, "dtpKezdet", kiszabatNap);
             return int(QDialog::Accepted);
         }},
        {"frmTallozasKiszabat", [](QDialog* d) {
             ButtonOf(d, "btnTorol")->click();  // "Kiszabat": the ration of the day's menu
             PickRow(d, "DBGrid1", QStringLiteral("0001"));
             return Click("btnModosit")(d);
         }}};
    const std::map<QString, Step> dishPrice = {{"frmTallozasCartAr", [](QDialog* d) {
                                                    PickRow(d, "DBGrid1", QStringLiteral("Zöldborsóleves"));
                                                    return Click("btnModosit")(d);
                                                }}};
    // A new VAT row 09 of group 09: gone before each opening.
    const auto newRate = [this](QDialog* d) {
        ctx().Db().exec("DELETE FROM \"Raktar_1\\Afa.DB\" WHERE AfaKod = '09'");
        d->findChild<QLineEdit*>("edtAfa")->setText("09");
        d->findChild<QLineEdit*>("edtCsoport")->setText("09");
    };
    // The rate of the row the VAT browse stands on.
    const auto currentRate = [this](QDialog* d) {
        auto* grid = d->findChild<QTableView*>("DBGrid1");
        const QModelIndex at = grid->currentIndex();
        if (!at.isValid())
            return QVariant();
        return scalar("SELECT AfaErtek FROM \"Raktar_1\\Afa.DB\" WHERE AfaKod = :k",
                      {{":k", grid->model()->index(at.row(), 0).data().toString()}});
    };
    // The inventory count of the potatoes, on a new worksheet.
    const auto countCell = [](QDialog* d) {
        ButtonOf(d, "BitBtn1")->click();
        return OpenCell(d, "DBGrid1", QStringLiteral("0001"), QStringLiteral("Valós készlet"));
    };
    const auto counted = [](QDialog* d) {
        return CellNumber(d, "DBGrid1", QStringLiteral("0001"), QStringLiteral("Valós készlet"));
    };
    // The table editor on the materials: a cell of the potatoes.
    const auto materialCell = [this](const char* field) {
        return [this, field](QDialog* d) {
            dynamic_cast<adminforms::TfrmTableEdit&>(*d).OpenFile(QDir(dbPath).filePath("Raktar_1/gabrolix.sqlite"), "Anyag");
            return OpenCell(d, "DBGrid1", QStringLiteral("Burgonya"), QString::fromLatin1(field));
        };
    };

    struct Case {
        const char* name;
        BoxWay way;
        std::function<QVariant(QDialog*)> stored;  // what is stored of it; none: the box's own value counts
        std::optional<double> thousand;            // "1 500" read; none: beyond the box's limit
        std::vector<const char*> figures = {};      // what the window computes from the box as it is typed
    };
    const auto box = [](const char* item, std::map<QString, Step> way, const char* window, const char* name,
                        std::function<void(QDialog*)> prepare, const char* reader) {
        return BoxWay{item, std::move(way), window, name, std::move(prepare), {}, reader};
    };
    std::vector<Case> cases = {
        {"meal norm",
         box("tkezsek1Click",
             {{"frmTallozasEtk",
               [](QDialog* d) {
                   PickRow(d, "DBGrid1", QStringLiteral("Tízórai óvoda"));
                   return Click("btnModosit")(d);
               }}},
             "frmUjEtk", "fleNorma", {}, "btnRogzit"),
         [this](QDialog*) { return scalar("SELECT Norma FROM \"Raktar_1\\Etkezesek.DB\" WHERE EtkTip = '01'"); }, 1500},
        {"quantity multiplier", box("kovra1Click", potatoes, "frmUjAnyag", "edtSzorzo", {}, "btnRogzit"),
         anyag("MenySzorzo"), std::nullopt},
        {"stock minimum", box("kovra1Click", potatoes, "frmUjAnyag", "edtKeszletMin", SetBox("edtKeszletMax", 100000), "btnRogzit"),
         anyag("KeszletMin"), 1500},
        {"stock maximum", box("kovra1Click", potatoes, "frmUjAnyag", "edtKeszletMax", SetBox("edtKeszletMin", 0), "btnRogzit"),
         anyag("KeszletMax"), 1500},
        {"registered price", box("kovra1Click", potatoes, "frmUjAnyag", "edtNyar", {}, "btnRogzit"), anyag("NyilvAr"), 1500},
        {"menu quantity", box("tlapkszts1Click", NewMenuLine("frmTallozasEtlap"), "frmUjEtlap", "edtMennyiseg", material, "btnRogzit"),
         lastLine("Etlap.DB"), std::nullopt},
        {"à la carte quantity",
         box("Napitlapmegadsa1Click", NewMenuLine("frmTallozasCartEtlap"), "frmUjCartEtlap", "edtMennyiseg", dish, "btnRogzit"),
         lastLine("CartEtlap.DB"), std::nullopt},
        {"à la carte margin", box("telberazs1Click", dishPrice, "frmUjCartAr", "fleHaszon", {}, "btnRogzit"),
         cartBear("Haszonkulcs"), 1500, {"fleFixar", "lblENetto", "lblHaszon"}},
        {"à la carte price", box("telberazs1Click", dishPrice, "frmUjCartAr", "fleFixar", {}, "btnRogzit"), cartBear("Fixar"),
         1500, {"fleHaszon", "lblENetto", "lblHaszon"}},
        {"recipe quantity",
         box("Receptek1Click",
             {{"frmTallozasRecept",
               [](QDialog* d) {
                   PickRow(d, "DBGrid1", QStringLiteral("Rakott burgonya sertéshússal"));
                   PickRow(d, "DBGrid2", QStringLiteral("Burgonya"));
                   return Click("btnModositA")(d);
               }}},
             "frmUjReceptA", "edtMennyiseg", {}, "btnRogzit"),
         [this](QDialog*) {
             return scalar("SELECT Mennyiseg FROM \"Raktar_1\\Recept.DB\" WHERE EtelKod = '0002' AND NyilvSzam = '0001'");
         },
         1500},
        {"ration quantity", box("Kiszabat1Click", ration, "frmUjKiszabat_mod", "edtMennyiseg", {}, "btnRogzit"),
         [this](QDialog*) { return scalar("SELECT Mennyiseg FROM \"Raktar_1\\TmpKiszabat_2.db\" WHERE NyilvSzam = '0001'"); },
         1500},
        {"VAT rate", box("FAkdtr1Click", {{"frmTallozasAfa", Click("btnFelvitel")}}, "frmUjAfa", "edtMegnev", newRate, "btnRogzit"),
         [this](QDialog*) { return scalar("SELECT AfaErtek FROM \"Raktar_1\\Afa.DB\" WHERE AfaKod = '09'"); }, std::nullopt},
        {"VAT search by rate",
         box("FAkdtr1Click", {}, "frmTallozasAfa", "edtSearch",
             [](QDialog* d) { d->findChild<QComboBox*>("comSearch")->setCurrentIndex(2); }, kEnter),
         currentRate, std::nullopt},
        {"inventory count", {"Leltrklmbzet1Click", {}, "frmLekLeltarHason", "edtValosKeszlet", {}, countCell, kEnter},
         counted, 1500},
        {"table editor's number cell", {"blaszerkeszt1Click", {}, "frmTableEdit", "edtCella", {}, materialCell("Feherje"), kEnter},
         anyag("Feherje"), 1500},
        {"table editor's money cell", {"blaszerkeszt1Click", {}, "frmTableEdit", "edtCella", {}, materialCell("NyilvAr"), kEnter},
         anyag("NyilvAr"), 1500},
    };
    // The nutrients, per 100 g.
    for (const master::NutrientField& n : master::kNutrients)
        cases.push_back({n.field, box("kovra1Click", potatoes, "frmUjAnyag", n.edit, {}, "btnRogzit"), nutrient(n.field), 1500});
    // The receipt's and the quantity and prices, read as they are left.
    // Their other prices follow the one typed (and the quantity), the net unit price staying for the quantity.
    const auto followers = [](std::vector<const char*> prices, const char* typed) {
        prices.erase(std::remove_if(prices.begin(), prices.end(),
                                    [&](const char* p) { return QLatin1String(p) == QLatin1String(typed); }),
                     prices.end());
        return prices;
    };
    for (const char* name : {"edtMennyiseg", "edtNeEar", "edtBrEar", "edtNeOar", "edtBrOar"})
        cases.push_back({name, box("Bevtelibizonylat1Click", {}, "frmRaktarBevitel", name, potatoItem("edtNeEar"), nullptr), {}, 1500,
                         followers({"edtBrEar", "edtNeOar", "edtBrOar", "edtOAfa", *name == 'e' && name[3] == 'M' ? "" : "edtNeEar"},
                                   name)});
    for (const char* name : {"edtMennyiseg", "fleNEar", "fleBrEar", "fleKiadAr", "fleBroar"})
        cases.push_back({name, box("Anyagkiads1Click", {}, "frmRaktarKivetel", name, potatoItem("fleNEar"), nullptr), {}, 1500,
                         followers({"fleBrEar", "fleKiadAr", "fleBroar", *name == 'e' ? "" : "fleNEar"}, name)});

    shell::TFormMain main(ctx());
    for (const Case& c : cases) {
        const std::vector<std::pair<const char*, std::optional<double>>> texts = {
            {"1.500", std::nullopt}, {"1,5", 1.5}, {"1.5", 1.5}, {"1 500", c.thousand}, {"0.500", 0.5}};
        for (const auto& [text, value] : texts) {
            SCOPED_TRACE(std::string(c.name) + " (" + c.way.window + "): " + text);
            const QString typed = QString::fromUtf8(text);
            const bool point = typed == u"1.500";
            QVariant before;
            const bool reached = typeInto(
                main, c.way, typed,
                [&](QDialog* d, QLineEdit* e) {
                    if (auto* number = dynamic_cast<FlEdit*>(e)) {
                        EXPECT_GT(number->Digits(), 0) << "a box with decimals";
                    }
                    before = c.stored ? c.stored(d) : QVariant();
                },
                [&](const Read& r) {
                    auto* number = c.way.open ? nullptr : dynamic_cast<FlEdit*>(r.box);
                    if (!value) {
                        // Nothing is computed from a text the box refuses, 0 included: a figure that
                        // followed it is blank, also where the leave passed through it.
                        for (const char* figure : c.figures) {
                            if (!*figure)
                                continue;
                            QObject* shown = r.window->findChild<QObject*>(QLatin1String(figure));
                            ASSERT_NE(shown, nullptr) << figure;
                            const QString text = shown->property("text").toString();
                            EXPECT_TRUE(text.isEmpty()) << figure << ": " << text.toStdString();
                        }
                        EXPECT_EQ(r.said.size(), 1) << r.said.join(" | ").toStdString();
                        if (r.said.isEmpty())
                            return;
                        if (point) {
                            // How a decimal and a thousand are written.
                            EXPECT_EQ(r.said[0], FlEdit::ErrorText + QStringLiteral("\r„1.500”: ") + kPointGroup)
                                << r.said[0].toStdString();
                        } else {
                            // Read as fifteen hundred: beyond the limit, not "no number".
                            EXPECT_TRUE(r.said[0].contains(QStringLiteral("közötti"))) << r.said[0].toStdString();
                            EXPECT_FALSE(r.said[0].contains(QStringLiteral("nem szám"))) << r.said[0].toStdString();
                        }
                        EXPECT_TRUE(r.window->isVisible()) << "the window stays";
                        ASSERT_NE(r.focus, nullptr) << "the focus on the box";
                        EXPECT_EQ(r.focus->objectName(), QLatin1String(c.way.box)) << "the focus on it";
                        EXPECT_EQ(r.focus->text(), typed) << "the text stays whole";
                        if (number) {
                            EXPECT_EQ(number->Checked(), std::nullopt) << "nothing taken";
                        }
                        if (c.stored) {
                            EXPECT_EQ(c.stored(r.window), before) << "nothing stored";
                        }
                    } else {
                        for (const QString& s : r.said)
                            EXPECT_FALSE(s.startsWith(QStringLiteral("Hibás"))) << s.toStdString();
                        if (c.stored) {
                            EXPECT_TRUE(Near(c.stored(r.window), *value)) << c.stored(r.window).toString().toStdString();
                        } else if (number) {
                            EXPECT_EQ(number->Checked(), value);
                        }
                    }
                });
            EXPECT_TRUE(reached) << "the box's window did not open";
        }
    }
}
