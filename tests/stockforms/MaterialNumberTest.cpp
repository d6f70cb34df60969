// The material number typed on the receipt and the issue form ("Nyilvántartási szám"):
// it names the material whenever the box is left, as Enter does, and nothing is posted
// while the box and the material beside it disagree, however "Rögzít" is reached.
#include "DocumentFixture.h"
#include "ShortcutClicks.h"

#include "stock/forms/RaktarBevitel.h"
#include "stock/forms/RaktarKivetel.h"
#include "widgets/Lookup.h"

#include <QApplication>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace gabrolix;
using namespace gabrolix::stockforms;

namespace {

class MaterialNumberTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        material("101", "0003", "Alma", "KG", "01", 2);
        material("101", "0005", "Körte", "KG", "01", 2);
        post("00000001", today, "01", "101", "0003", 10, 100);  // Alma at 10
        post("00000001", today, "01", "101", "0005", 10, 200);  // Körte at 20
    }

    // The two forms in new mode with Alma chosen and an item typed that either can post.
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<DocumentForm>()> open;
        QString lastBeforeSave;  // the box whose Enter moves on to "Rögzít"
    };
    std::vector<Kind> kinds()
    {
        return {{"receipt",
                 [this] {
                     auto f = std::make_unique<TfrmRaktarBevitel>(ctx());
                     prepare(*f);
                     type(f->edtMennyiseg, "2");
                     type(f->edtNeEar, "50");
                     return f;
                 },
                 "edtOAfa"},
                {"issue",
                 [this] {
                     auto f = std::make_unique<TfrmRaktarKivetel>(ctx());
                     prepare(*f);
                     type(f->edtMennyiseg, "1");
                     return f;
                 },
                 "dbcAfa"}};
    }
    static void prepare(DocumentForm& f)
    {
        f.PrepareNew();
        f.show();
        QApplication::setActiveWindow(&f);
        choose(f.dbcAnyag, "0003");
        f.edtAnyagKod->setFocus(Qt::TabFocusReason);
    }

    static void altR(QWidget* w)
    {
        QTest::keyClick(w, Qt::Key_R, Qt::AltModifier);
        EXPECT_TRUE(gabrolix::testing::ShortcutClicksDone(w));
    }

    int itemsOf(const char* nyilv)
    {
        return scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam <> '00000001' AND NyilvSzam = :n",
                      {{":n", nyilv}})
            .toInt();
    }
    int items() { return scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam <> '00000001'").toInt(); }
};

// "0005" typed with Alma chosen: Körte is posted whichever way the box is left and the
// save reached; Alma's stock and average price do not move.
TEST_F(MaterialNumberTest, ATypedNumberNamesTheMaterialHoweverTheSaveIsReached)
{
    const struct {
        const char* way;
        std::function<void(DocumentForm&, QWidget* last)> save;
    } ways[] = {
        {"Tab, then Rögzít clicked",
         [](DocumentForm& f, QWidget*) {
             QTest::keyClick(f.edtAnyagKod, Qt::Key_Tab);
             EXPECT_EQ(f.dbcAnyag->currentText(), "Körte");
             EXPECT_EQ(f.edtAnyagKod->text(), "0005");
             QTest::mouseClick(f.btnRogzit, Qt::LeftButton);
         }},
        {"a click on the quantity, then Alt+R",
         [](DocumentForm& f, QWidget*) {
             QTest::mouseClick(f.edtMennyiseg, Qt::LeftButton);
             EXPECT_EQ(f.dbcAnyag->currentText(), "Körte");
             altR(f.edtMennyiseg);
         }},
        {"a click on the material list, then Rögzít clicked",
         [](DocumentForm& f, QWidget*) {
             QTest::mouseClick(f.dbcAnyag, Qt::LeftButton);
             f.dbcAnyag->hidePopup();
             EXPECT_EQ(f.dbcAnyag->currentText(), "Körte");
             QTest::mouseClick(f.btnRogzit, Qt::LeftButton);
         }},
        {"Rögzít clicked from the box", [](DocumentForm& f, QWidget*) { QTest::mouseClick(f.btnRogzit, Qt::LeftButton); }},
        {"Alt+R in the box", [](DocumentForm& f, QWidget*) { altR(f.edtAnyagKod); }},
        {"Enter on to Rögzít after the window took the focus away",
         [](DocumentForm& f, QWidget* last) {
             last->setFocus(Qt::ActiveWindowFocusReason);
             enter(last);
             ASSERT_EQ(QApplication::focusWidget(), f.btnRogzit);
             enter(f.btnRogzit);
         }},
    };
    for (const Kind& k : kinds())
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(k.name) + ": " + w.way);
            exec("DELETE FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam <> '00000001'");
            exec("UPDATE \"Raktar_1\\Anyag.DB\" SET NyilvAr = 10, KeszletMennyiseg = 10, KeszletErtek = 100 "
                 "WHERE NyilvSzam = '0003'");
            auto f = k.open();
            type(f->edtAnyagKod, "0005");
            messages.clear();
            w.save(*f, f->findChild<QWidget*>(k.lastBeforeSave));
            EXPECT_EQ(texts(), QStringList());
            EXPECT_EQ(itemsOf("0005"), 1);
            EXPECT_EQ(itemsOf("0003"), 0);
            EXPECT_DOUBLE_EQ(anyag("101", "0003", "NyilvAr").toDouble(), 10);
            EXPECT_DOUBLE_EQ(anyag("101", "0003", "KeszletMennyiseg").toDouble(), 10);
        }
}

// A number that names no material of the chosen ledger number, or is no number 0..9999:
// the box's own message once as it is left (the message box taking the focus is no
// leave), the text kept, the focus back in the box and Alma still chosen; "Rögzít",
// clicked or by Alt+R, tells it once more and posts nothing. Toward the material list,
// where a material is chosen instead, the box is left without a word, and the save
// refuses it all the same.
TEST_F(MaterialNumberTest, ARefusedNumberIsToldOnceAndNothingIsPosted)
{
    const QString badNumber("Hibás keresési értékadás!\rEz a mezőfajta csak 0..9999 közötti számot tartalmazhat!");
    const QString notFound("A keresett elem nem található!");
    const struct {
        const char* typed;
        const char* fokszam;
        QString message;
    } cases[] = {
        {"0099", "101", notFound},
        {"0003", "102", notFound},  // Alma, of the other ledger number
        {"abc", "101", badNumber},
        {"10000", "101", badNumber},
    };
    messagesTakeTheFocus();
    for (const Kind& k : kinds())
        for (const auto& c : cases)
            for (const char* leave : {"Tab", "a click on the quantity", "a click on the material list"}) {
                SCOPED_TRACE(std::string(k.name) + ": " + c.typed + ", " + leave);
                const bool toList = std::string(leave).ends_with("list");
                auto f = k.open();
                choose(f->dbcFokszam, QString::fromLatin1(c.fokszam));
                const QString chosen = f->dbcAnyag->currentText();
                f->edtAnyagKod->setFocus(Qt::TabFocusReason);
                type(f->edtAnyagKod, QString::fromLatin1(c.typed));
                messages.clear();
                if (std::string(leave) == "Tab") {
                    QTest::keyClick(f->edtAnyagKod, Qt::Key_Tab);
                } else if (!toList) {
                    QTest::mouseClick(f->edtMennyiseg, Qt::LeftButton);
                } else {
                    QTest::mouseClick(f->dbcAnyag, Qt::LeftButton);
                    f->dbcAnyag->hidePopup();
                }
                EXPECT_EQ(texts(), toList ? QStringList() : QStringList({c.message}));
                EXPECT_EQ(f->edtAnyagKod->text(), QString::fromLatin1(c.typed));
                EXPECT_EQ(QApplication::focusWidget(), toList ? static_cast<QWidget*>(f->dbcAnyag) : f->edtAnyagKod);
                EXPECT_EQ(f->dbcAnyag->currentText(), chosen);

                messages.clear();
                QTest::mouseClick(f->btnRogzit, Qt::LeftButton);
                EXPECT_EQ(QApplication::focusWidget(), f->edtAnyagKod);
                altR(f->edtAnyagKod);
                EXPECT_EQ(texts(), QStringList({c.message, c.message}));
                EXPECT_EQ(QApplication::focusWidget(), f->edtAnyagKod);
                EXPECT_EQ(items(), 0);

                // "Mégse" still closes the form, with its own question only.
                messages.clear();
                answers = {6};
                QTest::mouseClick(f->btnMegse, Qt::LeftButton);
                EXPECT_EQ(texts(), QStringList({"A beírt tétel nincs rögzítve, bezáráskor elvész!\r"
                                                "Valóban bezárja a bizonylatot?"}));
                EXPECT_FALSE(f->isVisible());
            }
}

// The number of the material chosen, written without its zeros, is nothing to look up:
// the VAT code the user chose stays, on leaving the box as in the save.
TEST_F(MaterialNumberTest, TheChosenNumberIsNothingToLookUp)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto f = k.open();
        choose(f->dbcAfa, "02");
        type(f->edtAnyagKod, "3");
        messages.clear();
        QTest::keyClick(f->edtAnyagKod, Qt::Key_Tab);
        EXPECT_EQ(widgets::LookupKey(f->dbcAfa), "02");
        f->edtAnyagKod->setFocus(Qt::TabFocusReason);
        altR(f->edtAnyagKod);
        EXPECT_EQ(texts(), QStringList());
        EXPECT_EQ(scalar("SELECT NyilvSzam || '/' || AfaKod FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam <> '00000001'"),
                  "0003/02");
        exec("DELETE FROM \"Raktar_1\\Raktar.DB\" WHERE BizSzam <> '00000001'");
    }
}

// Modify mode: the number typed and left names the item's new material, with the
// posting's own refusal of a material already on the document.
TEST_F(MaterialNumberTest, ModifyModeTakesTheNumberTyped)
{
    const qint64 liszt = post("00000009", today, "01", "101", "0001", 4, 40);
    const qint64 cukor = post("00000009", today, "01", "101", "0002", 4, 40);
    {
        TfrmRaktarBevitel f(ctx());
        ASSERT_TRUE(f.PrepareModify(cukor));
        f.show();
        QApplication::setActiveWindow(&f);
        f.setResult(-1);
        f.edtAnyagKod->setFocus(Qt::TabFocusReason);
        type(f.edtAnyagKod, "1");
        QTest::keyClick(f.edtAnyagKod, Qt::Key_Tab);
        messages.clear();
        QTest::mouseClick(f.btnRogzit, Qt::LeftButton);
        EXPECT_EQ(texts(),
                  QStringList({"Ezen a bizonylaton már létezik ilyen anyag!\rEgy bizonylaton nem lehetnek azonos anyagok!"}));
        EXPECT_EQ(f.result(), -1);
        EXPECT_EQ(field(cukor, "NyilvSzam"), "0002");
    }
    {
        TfrmRaktarBevitel f(ctx());
        ASSERT_TRUE(f.PrepareModify(cukor));
        f.show();
        QApplication::setActiveWindow(&f);
        f.edtAnyagKod->setFocus(Qt::TabFocusReason);
        type(f.edtAnyagKod, "12");
        QTest::mouseClick(f.edtMennyiseg, Qt::LeftButton);
        EXPECT_EQ(f.dbcAnyag->currentText(), "Tej");
        messages.clear();
        QTest::mouseClick(f.btnRogzit, Qt::LeftButton);
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(field(liszt, "NyilvSzam"), "0001");
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(NyilvSzam) FROM (SELECT NyilvSzam FROM \"Raktar_1\\Raktar.DB\" "
                     "WHERE BizSzam = '00000009' ORDER BY NyilvSzam)"),
              "0001,0012");
}

}  // namespace
