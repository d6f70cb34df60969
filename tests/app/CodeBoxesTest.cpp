// Every box of the program in which a code is typed to name a row of the list beside it,
// opened from the main menu over the demo kitchen: a code left with Tab names its row, as
// Enter does, and the save or the run acts on it; a code that names nothing is refused
// with the box's own message as it is left, the text kept and the focus on it, and the
// save or the run, clicked or by its Alt shortcut, refuses it again and does nothing.
#include "ShellFixture.h"
#include "ShortcutClicks.h"

#include "DemoKitchen.h"
#include "EveryScreen.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "shell/MainWindow.h"
#include "stock/forms/LekAnyag.h"
#include "widgets/Modal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <functional>
#include <map>
#include <string>

using namespace gabrolix;

namespace {

class CodeBoxesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        LogInToEveryScreen(ctx());
        demo::LoadDemoKitchen(ctx().Db(), QStringLiteral(GABROLIX_RESOURCES "/demo"), 1, QDate::currentDate());
        monday = demo::DemoMonday(QDate::currentDate());
        for (const char* key : {"DisplayNew", "DisplayModify", "DisplayTetelWarning"})
            ctx().IniFile->WriteBool(QStringLiteral("DialogSettings"), QLatin1String(key), false);
    }
    void TearDown() override
    {
        widgets::SetModalHook({});
        ShellTest::TearDown();
    }
    QString scalar(const QString& sql) { return ctx().Db().scalar(sql).toString(); }

    QDate monday;
};

using Step = std::function<int(QDialog*)>;

template <class T>
T* ChildOf(QDialog* d, const char* name)
{
    auto* w = d->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void Choose(QDialog* d, const char* combo, const QString& key)
{
    auto* box = ChildOf<QComboBox>(d, combo);
    const int i = box ? box->findData(key) : -1;
    ASSERT_GE(i, 0) << combo << " offers no " << key.toStdString();
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

void Type(QLineEdit* e, const QString& text)
{
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClicks(e, text);
}

}  // namespace

TEST_F(CodeBoxesTest, ACodeNamesItsRowWheneverItsBoxIsLeftAndNothingActsOnOneThatNamesNothing)
{
    const QString badNumber("Hibás keresési értékadás!\rEz a mezőfajta csak 0..9999 közötti számot tartalmazhat!");
    const QString notFound("A keresett elem nem található!");
    const QString noDish("A megadott azonosítón nem létezik tétel!");
    // The last posted item of a direction: how many there are and the last one's material.
    const auto lastItem = [this](const char* bk) {
        return [this, bk](QDialog*) {
            return scalar(QStringLiteral("SELECT COUNT(*) || '/' || (SELECT NyilvSzam FROM \"Raktar_1\\Raktar.DB\" "
                                         "WHERE BK = '%1' ORDER BY RaktAzon DESC LIMIT 1) FROM \"Raktar_1\\Raktar.DB\" "
                                         "WHERE BK = '%1'")
                              .arg(QLatin1String(bk)));
        };
    };
    const auto almaItem = [](const char* quantity, const char* price) {
        return [quantity, price](QDialog* d) {
            Choose(d, "dbcFokszam", "101");
            Choose(d, "dbcAnyag", "0011");  // Alma
            Type(ChildOf<QLineEdit>(d, "edtMennyiseg"), QString::fromLatin1(quantity));
            if (*price)
                Type(ChildOf<QLineEdit>(d, "edtNeEar"), QString::fromLatin1(price));
        };
    };
    struct Case {
        const char* name;
        const char* item;             // the main menu's
        std::map<QString, Step> way;  // the windows on the way, by object name
        const char* window;
        const char* box;
        std::function<void(QDialog*)> prepare;
        const char* list;    // the lookup the box names a row of
        const char* reader;  // the button that acts on it
        bool shortcut;       // the reader has an Alt shortcut ("&Rögzít")
        const char* other;   // a code of another row
        std::vector<std::pair<const char*, QString>> refused;  // codes that name nothing, and the message
        std::function<QString(QDialog*)> acted;               // what the reader did
        QString actedOnOther;                                  // ... acting on `other`, from the state at the start
        bool blanksList = false;  // beside a refused code the list names no row (else it stays on its own)
    };
    const QString be = lastItem("BE")(nullptr), ki = lastItem("KI")(nullptr);
    const QString almaPrice = scalar("SELECT NyilvAr FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0011'");
    const int etlapLines = scalar("SELECT COUNT(*) FROM \"Raktar_1\\Etlap.DB\"").toInt();
    const auto count = [](const QString& summary) { return summary.section(u'/', 0, 0).toInt(); };
    const Case cases[] = {
        {"receipt", "Bevtelibizonylat1Click", {}, "frmRaktarBevitel", "edtAnyagKod", almaItem("2", "500"), "dbcAnyag",
         "btnRogzit", true, "0005", {{"0099", notFound}, {"5x", badNumber}}, lastItem("BE"),
         QString::number(count(be) + 1) + "/0005"},
        {"issue", "Anyagkiads1Click", {}, "frmRaktarKivetel", "edtAnyagKod", almaItem("1", ""), "dbcAnyag", "btnRogzit",
         true, "0005", {{"0099", notFound}, {"5x", badNumber}}, lastItem("KI"), QString::number(count(ki) + 1) + "/0005"},
        {"material card", "Anyagkarton1Click", {}, "frmLekAnyag", "edtAnyagKod",
         [](QDialog* d) { Choose(d, "dbcAnyag", "0011"); }, "dbcAnyag", "BitBtn1", false, "0005",
         {{"0099", notFound}, {"5", notFound}},
         [](QDialog* d) {
             // The materials of the card's rows; nothing while it has not run.
             auto* card = dynamic_cast<stockforms::TfrmLekAnyag*>(d);
             if (!card || !card->qryKarton->Active())
                 return QString();
             QSet<QString> seen;
             for (int r = 0; r < card->qryKarton->RecordCount(); ++r)
                 seen << card->qryKarton->ValueAt(r, card->qryKarton->FieldIndex(QStringLiteral("NyilvSzam"))).toString();
             return QStringList(seen.begin(), seen.end()).join(u',');
         },
         "0005", true},
        {"menu line", "tlapkszts1Click",
         {{"frmTallozasEtlap",
           [this](QDialog* d) {
               ChildOf<QDateEdit>(d, "dtpEtlap")->setDate(monday);
               ChildOf<QAbstractButton>(d, "btnFelvitel")->click();
               return int(QDialog::Rejected);
           }}},
         "frmUjEtlap", "edtAzon", {}, "dbcAnyag", "btnRogzit", true, "0003", {{"0099", noDish}, {"3", noDish}},
         [this](QDialog*) {
             return scalar("SELECT COUNT(*) || '/' || (SELECT Etelkod FROM \"Raktar_1\\Etlap.DB\" ORDER BY EtlapAzon "
                           "DESC LIMIT 1) FROM \"Raktar_1\\Etlap.DB\"");
         },
         QString::number(etlapLines + 1) + "/0003"},
    };
    shell::TFormMain main(ctx());
    for (const Case& c : cases) {
        // The other row's code, then each refused one.
        std::vector<std::pair<const char*, QString>> codes{{c.other, QString()}};
        codes.insert(codes.end(), c.refused.begin(), c.refused.end());
        for (const auto& [code, message] : codes) {
            SCOPED_TRACE(std::string(c.name) + ": " + code);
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
                EXPECT_TRUE(QTest::qWaitForWindowActive(d, gabrolix::testing::kStateCapMs));
                if (c.prepare)
                    c.prepare(d);
                auto* box = ChildOf<QLineEdit>(d, c.box);
                auto* list = ChildOf<QComboBox>(d, c.list);
                auto* reader = ChildOf<QAbstractButton>(d, c.reader);
                if (!box || !list || !reader)
                    return int(QDialog::Rejected);
                const QString chosen = list->currentData().toString();
                const QString before = c.acted(d);
                Type(box, QString::fromLatin1(code));
                messages.clear();
                QTest::keyClick(box, Qt::Key_Tab);
                if (message.isEmpty()) {
                    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
                    EXPECT_EQ(list->currentData().toString(), QString::fromLatin1(code));
                    QTest::mouseClick(reader, Qt::LeftButton);
                    EXPECT_EQ(c.acted(d), c.actedOnOther);
                    return int(QDialog::Rejected);
                }
                QStringList said;
                for (const auto& m : messages)
                    said << m.text;
                EXPECT_EQ(said, QStringList{message});
                EXPECT_EQ(box->text(), QString::fromLatin1(code)) << "the text stays";
                EXPECT_EQ(QApplication::focusWidget(), box) << "the focus on it";
                EXPECT_EQ(list->currentData().toString(), c.blanksList ? QString() : chosen);
                messages.clear();
                QTest::mouseClick(reader, Qt::LeftButton);
                if (c.shortcut) {
                    QTest::keyClick(box, Qt::Key_R, Qt::AltModifier);
                    EXPECT_TRUE(gabrolix::testing::ShortcutClicksDone(box));
                }
                said.clear();
                for (const auto& m : messages)
                    said << m.text;
                EXPECT_EQ(said, QStringList(c.shortcut ? 2 : 1, message));
                EXPECT_EQ(QApplication::focusWidget(), box);
                EXPECT_EQ(c.acted(d), before) << "nothing done";
                return int(QDialog::Rejected);
            });
            answers.clear();
            main.action(QLatin1String(c.item))->trigger();
            EXPECT_TRUE(reached) << "the box's window did not open";
        }
    }
    // Alma's average price never moved: nothing was posted in Búzadara's place.
    EXPECT_EQ(scalar("SELECT NyilvAr FROM \"Raktar_1\\Anyag.DB\" WHERE NyilvSzam = '0011'"), almaPrice);
}
