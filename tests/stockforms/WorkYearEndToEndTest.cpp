// A work year from its receipts to the next year's opening: receipts, an issue
// through the issue form, the December closing and the year closing from the
// main menu, another workstation emptying Leltar.db, and the restart that opens
// the new year with the year-end stock as its opening rows.
#include "DocumentFixture.h"

#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "stock/forms/DocumentScreens.h"
#include "stock/forms/RaktarKivetel.h"
#include "stock/forms/WorkYearScreens.h"
#include "widgets/FormConventions.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTableView>

using namespace gabrolix;
using namespace gabrolix::shell;
using namespace gabrolix::stockforms;

namespace {

// The fixture runs the real main window on the base fixture's context; tests drive it through menu
// actions looked up by handler name and read back the messages the base fixture records.
class WorkYearEndToEndTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Both screen sets are registered before any main window exists, since the menu actions
        // this test triggers open the issue, closing and work-year screens.
        RegisterDocumentScreens();
        RegisterWorkYearScreens();
        // Relative paths the program resolves now start from programPath.
        QDir::setCurrent(programPath);
    }
    void TearDown() override
    {
        // The main window goes first, while the context it was built on still exists; the two
        // static hooks are then reset so no later test inherits them.
        closeMainWindow();
        TFormMain::GetMunkaEv = {};
        TFormMain::EvZaras = {};
        DocumentTest::TearDown();
    }
    void openMainWindow()
    {
        FormMain = new TFormMain(ctx());
        // The forced-exit callback reads the FormMain global when it fires, so it reaches
        // whichever main window is current at that moment.
        frmSetup->OnForcedExit = [] { FormMain->ForceClose(); };
        InstallErrorHandler();
        FormMain->show();
    }
    void closeMainWindow()
    {
        if (!FormMain)
            return;
        // With AskExit cleared, the deletion closes the window without the exit question; the
        // error handler that openMainWindow installed is removed last.
        FormMain->AskExit = false;
        delete FormMain;
        FormMain = nullptr;
        widgets::SetErrorHandler({});
    }
    // An ASSERT failure here returns from trigger only; the calling test goes on, so a missing or
    // disabled action shows as this failure followed by later ones.
    void trigger(const char* handler)
    {
        QAction* a = FormMain->action(handler);
        ASSERT_NE(a, nullptr) << handler;
        ASSERT_TRUE(a->isEnabled()) << handler;
        a->trigger();
    }
    // Keeps the recorded messages whose caption matches exactly, in the order they were shown.
    QStringList texts(const char* caption) const
    {
        QStringList out;
        for (const auto& m : messages)
            if (m.caption == caption)
                out << m.text;
        return out;
    }
};

TEST_F(WorkYearEndToEndTest, ReceiptsIssueClosingsAndTheNextYearsOpening)
{
    const int y = today.year();
    const QString year = QString::number(y), next = QString::number(y + 1);
    // One work-year row for the clock's year, marked active.
    exec("INSERT INTO \"Raktar_1\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES (:y, 1)", {{":y", year}});
    addUser("kati", "titok", 5);

    // Receipts on January 1: Liszt 10 for 1000, Cukor 5 for 100.
    post("00000001", QDate(y, 1, 1), "01", "101", "0001", 10, 1000);
    // Liszt's average is 1000 / 10 = 100 and Cukor's is 100 / 5 = 20; the issue and the openings
    // below are checked against these.
    post("00000001", QDate(y, 1, 1), "01", "101", "0002", 5, 100);

    openMainWindow();
    // An issue of 4 Liszt through the form, valued at the running average.
    dialogs.push_back([this](QDialog* d) {
        auto* form = dynamic_cast<TfrmRaktarKivetel*>(d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        choose(form->dbcFokszam, "101");
        choose(form->dbcAnyag, "0001");
        type(form->edtMennyiseg, "4");
        form->btnRogzit->click();
        return int(QDialog::Rejected);
    });
    trigger("Anyagkiads1Click");
    EXPECT_EQ(dialogsShown, 1);
    // 4 pieces at the average of 100 give 400; on failure, any "HIBA!" texts are printed with the
    // failure.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Raktar_1\\Raktar.DB\" WHERE BK = 'KI' AND TetelMenny = 4 AND "
                     "TetelErtek = 400")
                  .toInt(),
              1)
        << texts("HIBA!").join(" / ").toStdString();

    // December closes the whole year.
    dialogs.push_back([](QDialog* d) {
        // Index 11 of the month combo is December.
        Child<QComboBox>(d, "cmbHonap")->setCurrentIndex(11);
        Child<QPushButton>(d, "BitBtn1")->click();
        return d->result();
    });
    trigger("Napizrs1Click");
    EXPECT_EQ(ctx().LezartHo, year + ". december");
    EXPECT_EQ(ctx().LezartHoDat, QDate(y, 12, 31));

    // The year closing ends the program without the exit question.
    messages.clear();
    trigger("Munkavlezrsa1Click");
    EXPECT_EQ(texts("Információ"),
              QStringList{"Az évzárás befejeződött. A program kilép!\rÚjraindításkor automatikus évnyitás lesz."});
    EXPECT_TRUE(texts("Figyelmeztetés").isEmpty());
    EXPECT_FALSE(FormMain->AskExit);
    EXPECT_FALSE(FormMain->isVisible());
    // After the year closing Leltar.db holds two rows, one per material posted.
    EXPECT_EQ(rows("Leltar.db"), 2);

    // Before the next start an issue form opens (its earliest date lies after the
    // closed December) and empties Leltar.db.
    { TfrmRaktarKivetel elsewhere(ctx()); }
    EXPECT_EQ(rows("Leltar.db"), 0);

    // The restart: login, no active year, the year opening.
    closeMainWindow();
    // A fresh WorkContext replaces the old one and a new setup form is built on it, so nothing
    // from the first run's context carries over.
    delete frmSetup;
    context = std::make_unique<WorkContext>();
    frmSetup = new TfrmSetup(*context);
    openMainWindow();
    messages.clear();
    dialogs.push_back([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Azonosítás");
        Child<QLineEdit>(d, "edtUserName")->setText("kati");
        Child<QLineEdit>(d, "edtPassword")->setText("titok");
        Child<QPushButton>(d, "btnOK")->click();
        return d->result();
    });
    // The first attempt with the closed year must be refused (result 0, plus the "HIBA!" message
    // checked below); the following year is then accepted.
    dialogs.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Aktív munkaév beállítása");
        QLineEdit* edt = Child<QLineEdit>(d, "edtDatum");
        EXPECT_EQ(edt->text(), year);  // the clock's year, already closed
        Child<QPushButton>(d, "BitBtn1")->click();
        EXPECT_EQ(d->result(), 0);
        edt->setText(next);
        Child<QPushButton>(d, "BitBtn1")->click();
        return d->result();
    });
    // The init timer's slot is called directly; the login and year dialogs bring the count to
    // four, together with the issue and closing dialogs.
    FormMain->tmrInitTimer();
    EXPECT_EQ(dialogsShown, 4);
    EXPECT_TRUE(FormMain->isVisible());
    EXPECT_EQ(ctx().LoginUser, "kati");
    EXPECT_EQ(ctx().MunkaEv, next);
    EXPECT_EQ(ctx().LezartHo, year + ". december");
    EXPECT_EQ(texts("HIBA!"), QStringList{"A beírt dátum hibás! Régebbi, vagy azonos a már lezárt évvel, vagy a "
                                          "formátuma hibás!"});
    EXPECT_EQ(texts("Információ"), QStringList{"Az aktív év sikeresen be lett állítva, és elkészültek az új "
                                               "nyitótételek. Dolgozhat a programban."});
    // The closed year is left inactive and the new one is active.
    EXPECT_EQ(scalar("SELECT group_concat(MunkaEv || ':' || AktivEv, ' ') FROM (SELECT * FROM "
                     "\"Raktar_1\\Munkaev.DB\" ORDER BY MunkaEv)")
                  .toString(),
              year + ":0 " + next + ":1");
    EXPECT_EQ(scalar("SELECT Megjegyzes FROM \"Raktar_1\\Napizaras.DB\" WHERE Datum = :d", {{":d", QDate(y, 12, 31)}})
                  .toString(),
              "Éves zárás");

    // One opening row per material with ledger rows: the stock of December 31.
    struct Opening {
        const char* nyilv;
        double menny, ertek, ar;
    } expected[] = {{"0001", 6, 600, 100}, {"0002", 5, 100, 20}};
    db::Statement st(database(), "SELECT NyilvSzam, TetelMenny, TetelErtek, KiAr, BeAr, KeszletMenny, KeszletErtek, "
                                 "Datum, BizSzam, BK, PartAzon, AfaKod, \"User\", Sorszam, AfaErtek, Brutto "
                                 "FROM \"Raktar_1\\Raktar.DB\" WHERE Mozgnem = '00' ORDER BY RaktAzon");
    for (const Opening& e : expected) {
        SCOPED_TRACE(e.nyilv);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0).toString(), e.nyilv);
        EXPECT_DOUBLE_EQ(st.real(1), e.menny);
        EXPECT_DOUBLE_EQ(st.real(2), e.ertek);
        EXPECT_DOUBLE_EQ(st.real(3), e.ar);
        EXPECT_DOUBLE_EQ(st.real(4), e.ar);
        EXPECT_DOUBLE_EQ(st.real(5), e.menny);
        EXPECT_DOUBLE_EQ(st.real(6), e.ertek);
        EXPECT_EQ(st.value(7).toDate(), QDate(y + 1, 1, 1));
        EXPECT_EQ(st.value(8).toString(), "00000000");
        EXPECT_EQ(st.value(9).toString(), "BE");
        EXPECT_EQ(st.value(10).toString(), "00001");
        EXPECT_EQ(st.value(11).toString(), "01");
        EXPECT_EQ(st.value(12).toString(), "kati");
        EXPECT_EQ(st.value(13).toString(), next + "/00000");
        // VAT is 27% of the opening value: for Liszt 600 * 0.27 = 162, with a gross of 600 * 1.27
        // = 762.
        EXPECT_NEAR(st.real(14), e.ertek * 0.27, 1e-9);
        EXPECT_NEAR(st.real(15), e.ertek * 1.27, 1e-9);
    }
    // There is no third opening row.
    EXPECT_FALSE(st.step());
}

}  // namespace
