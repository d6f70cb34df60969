/*
 * Tests the work-year prompt, the month closing and the year closing against a test database.
 * TfrmMunkaEv reads or opens the active year, TfrmNapzaras writes month closings, and the main
 * window's menu actions drive both closings. Each test seeds Munkaev.DB, Napizaras.DB and
 * Raktar.DB rows through the fixture helpers. Any modal dialog is answered by a handler pushed on
 * the fixture's dialogs list. The tests then check the messages, the stored rows and the context
 * fields. TearDown deletes any main window made by makeMainWindow and resets TFormMain's static
 * GetMunkaEv and EvZaras members, so no test sees another's window or hooks.
 */
#include "MasterFixture.h"
#include "WaitFor.h"

#include "db/Database.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "stock/forms/MunkaEv.h"
#include "stock/forms/WorkYearScreens.h"
#include "widgets/FormConventions.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <cstring>
#include <sqlite3.h>

using namespace gabrolix;
using namespace gabrolix::shell;
using namespace gabrolix::stockforms;

namespace {

// The machine clock's year, read once when the test binary starts; the prompt proposes it, and the
// active-year checks compare against it.
const int kClock = QDate::currentDate().year();

// An authorizer that refuses every write to store room 1, as a file the system no longer
// lets this user write does.
int DenyWritesToStoreRoom1(void*, int action, const char*, const char*, const char* schema, const char*)
{
    // An SQLite authorizer callback: the fifth argument is the database name, which can be null
    // for actions that touch no database, hence the null check before strcmp.
    const bool write = action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
    // Only inserts, updates and deletes on the database named "r1" are denied; every read and
    // every other database passes.
    return write && schema && std::strcmp(schema, "r1") == 0 ? SQLITE_DENY : SQLITE_OK;
}
// Defined after kClock in the same file, so it is initialized from the year already read.
const QString kClockText = QString::number(kClock);

class MunkaEvTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // The helpers write the "Raktar_1\" tables, and the forms under test read store room 1, so
        // the default is set before any form is built.
        ctx().Db().setDefaultStoreRoom(1);
        RegisterWorkYearScreens();
    }
    void TearDown() override
    {
        // Only tests that called makeMainWindow have a FormMain to delete; AskExit is cleared
        // first so the deletion does not take the asking path.
        if (FormMain) {
            FormMain->AskExit = false;
            delete FormMain;
            FormMain = nullptr;
            // The error handler installed with the window is removed with it, so a later test
            // starts with the default handler.
            widgets::SetErrorHandler({});
        }
        TFormMain::GetMunkaEv = {};
        TFormMain::EvZaras = {};
        MasterTest::TearDown();
    }

    void addYear(int year, bool active)
    {
        // One work-year row; the active flag is bound as a bool.
        exec("INSERT INTO \"Raktar_1\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES (:y, :a)",
             {{":y", QString::number(year)}, {":a", active}});
    }
    void addClosing(QDate d)
    {
        exec("INSERT INTO \"Raktar_1\\Napizaras.DB\" (Datum, Megjegyzes, \"User\") VALUES (:d, 'Havi zárás', 'anna')",
             {{":d", d}});
    }
    // A receipt of 4 units worth 100 on the material 001/0001.
    void addReceipt(QDate d)
    {
        // The material row comes first, so the receipt names a material that exists.
        addMaterial("001", "0001");
        exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelMenny, "
             "TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, KeszletErtek, Stat) VALUES ('00000001', :d, 'BE', "
             "'01', '001', '0001', '00001', 4, 100, 27, 127, 25, 25, 4, 100, 0)",
             {{":d", d}});
    }
    void makeMainWindow()
    {
        FormMain = new TFormMain(ctx());
        // The error handler is installed only after the window exists; TearDown undoes both.
        InstallErrorHandler();
        FormMain->show();
    }
    // Esc or the window's close button would end the dialog.
    static bool Closes(QDialog* d)
    {
        // 42 is a sentinel: if reject() is ignored, the result stays 42.
        d->setResult(42);
        d->reject();
        QCloseEvent close;
        QCoreApplication::sendEvent(d, &close);
        // True if either reject() changed the result or the close event was accepted. A dialog
        // that ignores both returns false, so only its own buttons end it.
        return d->result() != 42 || close.isAccepted();
    }
    // The message label shows each "\r" of a stored text as a line break, so expected texts are
    // converted the same way.
    static QString Shown(const QString& text) { return QString(text).replace('\r', '\n'); }

    // The one text shown for every year the opening prompt refuses, whatever the reason.
    const QString kRefusal =
        "A beírt dátum hibás! Régebbi, vagy azonos a már lezárt évvel, vagy a formátuma hibás!";
};

// An active year equal to the clock's is returned without a dialog or a message.
TEST_F(MunkaEvTest, ActiveClockYearIsReturnedWithoutADialog)
{
    addYear(kClock - 1, false);
    addYear(kClock, true);
    TfrmMunkaEv form(ctx());
    EXPECT_EQ(form.GetEv(), kClockText);
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_TRUE(messages.empty());
}

// A different active year is shown in a disabled box with the warning. The dialog survives Esc and
// close, so only BitBtn1 ends it, and no year row is added.
TEST_F(MunkaEvTest, AnotherActiveYearIsShownLockedAndKept)
{
    addYear(kClock - 1, true);
    TfrmMunkaEv form(ctx());
    dialogs.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Aktív munkaév beállítása");
        EXPECT_FALSE(form.edtDatum->isEnabled());
        EXPECT_EQ(form.edtDatum->text(), QString::number(kClock - 1));
        EXPECT_EQ(form.lblUzenet->text(),
                  Shown("Figyelem! Az aktív év nem egyezik a gép órájával!\rHa rosszul jár a gép órája kérem állítsa be!"
                        "\rHa nem zárta még le a a tavalyi évet, kérem tegye meg!"));
        EXPECT_FALSE(Closes(d));
        Child<QPushButton>(d, "BitBtn1")->click();
        return d->result();
    });
    EXPECT_EQ(form.GetEv(), QString::number(kClock - 1));
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Munkaev.DB\"").toInt(), 1);
}

// With no active year, the box proposes the clock year. Each bad year is refused with one message
// while the dialog stays open, and the clock year then opens with the previous year's stock
// carried in.
TEST_F(MunkaEvTest, OpeningRefusesBadYearsThenOpensWithTheOpeningRows)
{
    addYear(kClock - 1, false);
    addReceipt(QDate(kClock - 1, 5, 1));
    TfrmMunkaEv form(ctx());
    dialogs.push_back([&](QDialog* d) -> int {
        QLineEdit* edt = Child<QLineEdit>(d, "edtDatum");
        EXPECT_TRUE(edt->isEnabled());
        EXPECT_EQ(edt->text(), kClockText);
        EXPECT_EQ(form.lblUzenet->text(),
                  Shown("Figyelem! Nincs beállítva aktív év. \rKérem írja be az aktuális évet az alábbi mezőbe!\r"
                        "Ha eltérő a benne lévőtől, kérem állítsa be a gép óráját is!"));
        // Too early, too late, the last year already present, letters, empty and five digits: each
        // is refused the same way.
        for (const QString& bad : {QString("2000"), QString("2099"), QString::number(kClock - 1), QString("év"),
                                   QString(""), QString(QString::number(kClock) + "1")}) {
            SCOPED_TRACE(bad.toStdString());
            messages.clear();
            edt->setText(bad);
            form.BitBtn1->click();
            // Guards messages[0] below when a refusal shows no message or more than one.
            if (messages.size() != 1u) {
                ADD_FAILURE() << "messages: " << messages.size();
                continue;
            }
            EXPECT_EQ(messages[0].caption, "HIBA!");
            EXPECT_EQ(messages[0].kind, 2);
            EXPECT_EQ(messages[0].text, kRefusal);
            // A result of 0 means the dialog was not ended by the refusal.
            EXPECT_EQ(d->result(), 0);
            EXPECT_TRUE(edt->isEnabled());
        }
        EXPECT_FALSE(Closes(d));
        messages.clear();
        edt->setText(kClockText);
        form.BitBtn1->click();
        EXPECT_FALSE(edt->isEnabled());
        EXPECT_EQ(form.lblUzenet->text(), Shown("A " + kClockText + ". év nyitása megtörtént.\r" +
                                                QString::number(kClock - 1) +
                                                ". évi készletből a nyitótétel átfordítása folyamatban..."));
        return d->result();
    });
    EXPECT_EQ(form.GetEv(), kClockText);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Információ");
    EXPECT_EQ(messages[0].kind, 3);
    EXPECT_EQ(messages[0].text,
              "Az aktív év sikeresen be lett állítva, és elkészültek az új nyitótételek. Dolgozhat a programban.");
    EXPECT_EQ(scalar("SELECT MunkaEv FROM \"Raktar_1\\Munkaev.DB\" WHERE AktivEv = 1").toString(), kClockText);
    // The receipt of 4 units worth 100 from the year before becomes one opening row ("00") dated 1
    // January, with the sequence number suffix 00000 and the user admin.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '00' AND Datum = :d AND "
                     "TetelMenny = 4 AND TetelErtek = 100 AND \"User\" = 'admin' AND Sorszam = :s",
                     {{":d", QDate(kClock, 1, 1)}, {":s", QString(kClockText + "/00000")}})
                  .toInt(),
              1);
}

// Typed as a user types: after a refused year, and after an opening that failed (here
// every write to the store room refused), the keys go on into the year box, so the
// mended year is what Return judges. The box is the only way on: the prompt has no
// close button.
TEST_F(MunkaEvTest, RefusedYearOrFailedOpeningKeepsTheFocusInTheYearBox)
{
    const struct {
        const char* what;
        QString typed;    // over the proposed year, selected at the opening
        bool failWrites;  // the opening fails
    } cases[] = {{"refused", "20x6", false}, {"failed", kClockText, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM \"Raktar_1\\Munkaev.DB\"");
        addYear(kClock - 1, false);
        messages.clear();
        TfrmMunkaEv form(ctx());
        QStringList errors;
        widgets::SetErrorHandler([&](QWidget*, const QString& m) { errors << m; });
        dialogs.push_back([&](QDialog* d) -> int {
            d->show();
            if (!QTest::qWaitForWindowActive(d, gabrolix::testing::kStateCapMs))
                ADD_FAILURE() << "the prompt is not active";
            const auto type = [](const QString& keys) { QTest::keyClicks(QApplication::focusWidget(), keys); };
            const auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
            // Installed only after the prompt is active, so only the opening's writes are denied,
            // not the reads before it.
            if (c.failWrites)
                sqlite3_set_authorizer(database().handle(), &DenyWritesToStoreRoom1, nullptr);
            type(c.typed);
            // The first Return moves from the year box to OK; the second presses OK.
            enter();  // on to "OK"
            enter();  // "OK"
            // Removed before the second try, so the mended year opens normally.
            sqlite3_set_authorizer(database().handle(), nullptr, nullptr);
            EXPECT_EQ(texts(), c.failWrites ? QStringList() : QStringList{kRefusal});
            // A failed opening reaches the error handler, not a message box.
            EXPECT_EQ(errors.size(), c.failWrites ? 1 : 0);
            EXPECT_EQ(QApplication::focusWidget(), form.edtDatum);
            EXPECT_EQ(form.edtDatum->text(), c.typed);
            // The whole text is selected, so the next keys replace it instead of appending to it.
            EXPECT_EQ(form.edtDatum->selectedText(), c.typed);
            messages.clear();
            type(kClockText);
            EXPECT_EQ(form.edtDatum->text(), kClockText);
            enter();
            enter();
            EXPECT_EQ(texts(), QStringList{"Az aktív év sikeresen be lett állítva, és elkészültek az új nyitótételek. "
                                           "Dolgozhat a programban."});
            return d->result();
        });
        EXPECT_EQ(form.GetEv(), kClockText);
        EXPECT_EQ(scalar("SELECT MunkaEv FROM \"Raktar_1\\Munkaev.DB\" WHERE AktivEv = 1").toString(), kClockText);
        widgets::SetErrorHandler({});
    }
}

// With no closings, the closed month is empty and its date invalid. Two closings give the later
// one, shown as the year and the month's Hungarian name.
TEST_F(MunkaEvTest, RefreshMunkaEvReadsTheYearAndTheLastClosedMonth)
{
    addYear(kClock, true);
    frmSetup->RefreshMunkaEv();
    EXPECT_EQ(ctx().MunkaEv, kClockText);
    EXPECT_EQ(ctx().LezartHo, "");
    EXPECT_FALSE(ctx().LezartHoDat.isValid());

    addClosing(QDate(kClock - 1, 12, 31));
    addClosing(QDate(kClock, 3, 31));
    frmSetup->RefreshMunkaEv();
    EXPECT_EQ(ctx().LezartHo, kClockText + ". március");
    EXPECT_EQ(ctx().LezartHoDat, QDate(kClock, 3, 31));
    EXPECT_EQ(dialogsShown, 0);
}

TEST_F(MunkaEvTest, MonthClosingDialog)
{
    ctx().MunkaEv = "2024";
    {
        TfrmNapzaras form(ctx());
        EXPECT_EQ(form.windowTitle(), "Havi zárás");
        ASSERT_EQ(form.cmbHonap->count(), 12);
        EXPECT_EQ(form.cmbHonap->itemText(0), "1   - január");
        EXPECT_EQ(form.cmbHonap->itemText(8), "9   - szeptember");
        EXPECT_EQ(form.cmbHonap->itemText(9), "10 - október");
        EXPECT_EQ(form.cmbHonap->itemText(11), "12 - december");
        EXPECT_FALSE(form.cmbHonap->isEditable());
        const int month = QDate::currentDate().month();
        // The proposal is the month before the current one; in January it stays January.
        EXPECT_EQ(form.cmbHonap->currentIndex() + 1, month == 1 ? 1 : month - 1);
        EXPECT_EQ(form.Label3->text(), "2024.");
        EXPECT_EQ(form.Label2->text(), "A havi zárás lezárja a munkaévben a kiválasztott, és az az előtti hónapokat. "
                                       "A lezárt hónapokon anyagmozgás nem lehetséges!");
        form.cmbHonap->setCurrentIndex(1);
        form.BitBtn2->click();  // Mégse
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(rows("Napizaras.DB"), 0);

    struct Step {
        int month;
        bool closes;
    } steps[] = {{1, true}, {3, true}, {2, false}, {3, false}, {2 + 10, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.month);
        messages.clear();
        TfrmNapzaras form(ctx());
        form.cmbHonap->setCurrentIndex(s.month - 1);
        form.BitBtn1->click();
        // The dialog is accepted whether the month closed or was refused.
        EXPECT_EQ(form.result(), QDialog::Accepted);  // closes in both cases
        ASSERT_EQ(messages.size(), 1u);
        if (s.closes) {
            EXPECT_EQ(messages[0].caption, "Információ");
            EXPECT_EQ(messages[0].kind, 3);
            EXPECT_EQ(messages[0].text, "A havi zárás sikeresen végre lett hajtva");
        } else {
            EXPECT_EQ(messages[0].caption, "Figyelmeztetés!");
            EXPECT_EQ(messages[0].kind, 1);
            EXPECT_EQ(messages[0].text, "A megadott hóban már zárt egyszer!\rEgy hóban csak egyszer lehet zárni! Nincs zárás.");
        }
    }
    EXPECT_EQ(rows("Napizaras.DB"), 3);
    EXPECT_EQ(scalar("SELECT MAX(Datum) FROM \"Raktar_1\\Napizaras.DB\"").toString(), "2024-12-31");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Napizaras.DB\" WHERE \"User\" = 'admin' AND "
                     "Megjegyzes = 'Havi zárás'")
                  .toInt(),
              3);
}

TEST_F(MunkaEvTest, MenuMonthClosingRefreshesTheContext)
{
    addYear(kClock, true);
    frmSetup->RefreshMunkaEv();
    makeMainWindow();
    QAction* item = FormMain->action("Napizrs1Click");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    dialogs.push_back([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Havi zárás");
        Child<QComboBox>(d, "cmbHonap")->setCurrentIndex(1);
        Child<QPushButton>(d, "BitBtn1")->click();
        return d->result();
    });
    item->trigger();
    EXPECT_EQ(dialogsShown, 1);
    // The context is refreshed to February's last day; daysInMonth gives 29 in a leap year.
    EXPECT_EQ(ctx().LezartHoDat, QDate(kClock, 2, QDate(kClock, 2, 1).daysInMonth()));
    EXPECT_EQ(ctx().LezartHo, kClockText + ". február");
    EXPECT_EQ(FormMain->statusText(4), "Főmenü       ");
}

TEST_F(MunkaEvTest, YearClosingComputesTheYearEndStockOnceBehindTheProgressBox)
{
    addYear(2024, true);
    ctx().MunkaEv = "2024";
    addReceipt(QDate(2024, 5, 1));
    addClosing(QDate(2024, 12, 31));
    // One material: one Leltar.db row per book-stock run.
    exec("CREATE TEMP TABLE runs (n INTEGER)");
    // With one material, each year-end stock computation inserts one Leltar.db row, so the
    // temporary table counts the computations.
    exec("CREATE TEMP TRIGGER counted AFTER INSERT ON \"Raktar_1\\Leltar.db\" BEGIN INSERT INTO runs VALUES (1); END");
    {
        TfrmMunkaEv form(ctx());
        // The progress box is shown once without a modal wait and is hidden again afterwards.
        EXPECT_FALSE(form.EvZaras());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM runs").toInt(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Folyamat");
    EXPECT_TRUE(messages[0].nonModal);
    EXPECT_FALSE(frmDialog->progressShowing());
    EXPECT_DOUBLE_EQ(scalar("SELECT KeszletMenny FROM \"Raktar_1\\Leltar.db\"").toDouble(), 4);
}

TEST_F(MunkaEvTest, MenuYearClosingRefusedBeforeDecemberThenEndsTheProgram)
{
    addYear(2024, true);
    ctx().MunkaEv = "2024";
    addReceipt(QDate(2024, 5, 1));
    addClosing(QDate(2024, 11, 30));
    makeMainWindow();
    QAction* item = FormMain->action("Munkavlezrsa1Click");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());

    // 7 answers "Nem" to the confirmation, so nothing is computed.
    answers = {7};  // "Nem": nothing happens
    item->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Megerősítés!");
    EXPECT_EQ(rows("Leltar.db"), 0);

    messages.clear();
    // With no answer queued, the confirmation takes "Igen"; only November is closed, so the
    // closing stops after the stock is computed and leaves the program running.
    item->trigger();  // "Igen" by default
    QStringList captions;
    for (const auto& m : messages)
        captions << m.caption;
    EXPECT_EQ(captions, QStringList({"Megerősítés!", "Folyamat", "Figyelmeztetés"}));
    EXPECT_EQ(messages.back().text, "Az aktív évet nem lehet lezárni!\rElőször zárja le a december hónapot!");
    EXPECT_EQ(rows("Leltar.db"), 1);  // the year-end stock was computed all the same
    EXPECT_TRUE(FormMain->AskExit);
    EXPECT_TRUE(FormMain->isVisible());

    addClosing(QDate(2024, 12, 31));
    messages.clear();
    // With December closed, the closing finishes: AskExit is cleared, the window hides, no active
    // year remains, and the December closing is relabelled as a year-end closing.
    item->trigger();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().caption, "Információ");
    EXPECT_EQ(messages.back().kind, 3);
    EXPECT_EQ(messages.back().text, "Az évzárás befejeződött. A program kilép!\rÚjraindításkor automatikus évnyitás lesz.");
    EXPECT_FALSE(FormMain->AskExit);
    EXPECT_FALSE(FormMain->isVisible());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Munkaev.DB\" WHERE AktivEv = 1").toInt(), 0);
    EXPECT_EQ(scalar("SELECT Megjegyzes FROM \"Raktar_1\\Napizaras.DB\" WHERE Datum = '2024-12-31'").toString(),
              "Éves zárás");
}

}  // namespace
