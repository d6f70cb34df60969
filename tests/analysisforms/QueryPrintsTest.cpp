// Every query screen's print and export against its last run: after a run, each
// control the user can change is changed in turn; the print is then refused as stale
// and the result greyed under its notice until "Indít" runs again, unless the control
// only chooses how the shown rows are printed or filtered (those leave the print as it
// was). A run that fails leaves the result stale as well, and none of its rows in
// sight; a box the run reads that holds a text it cannot take refuses the run.
// Over the March fixture (LekFixture.h).

#include "ControlChanges.h"
#include "FailingReads.h"
#include "LekFixture.h"
#include "ShortcutClicks.h"

#include "analysis/forms/LekAnyagHo.h"
#include "analysis/forms/LekAnyagfelh.h"
#include "analysis/forms/LekBeallas.h"
#include "analysis/forms/LekLetszam.h"
#include "analysis/forms/LekTap.h"
#include "stock/forms/LekAnyag.h"
#include "stock/forms/LekBiz.h"
#include "stock/forms/LekLeltar.h"
#include "stock/forms/LekLeltarHason.h"
#include "stock/forms/LekMozgOssz.h"
#include "widgets/EntryDateBox.h"
#include "widgets/FlEdit.h"
#include "widgets/RunState.h"

#include <QComboBox>
#include <QScopeGuard>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace gabrolix;

namespace {

struct QueryScreen {
    const char* name;
    std::function<std::unique_ptr<QDialog>(shell::WorkContext&)> make;
    QStringList printOnly = {};  // controls that choose how the shown rows print, not what was run
};

template <class Form>
QueryScreen Screen(const char* name, QStringList printOnly = {})
{
    return {name, [](shell::WorkContext& c) { return std::unique_ptr<QDialog>(std::make_unique<Form>(c)); },
            std::move(printOnly)};
}

// The run state, "Indít", "&Nyomtat" and "&Export" (nullptr: none) of a screen of either frame.
struct Frame {
    widgets::RunState* state = nullptr;
    QPushButton *run = nullptr, *print = nullptr, *exporter = nullptr;
    std::function<void()> printClick, exportClick;
};

Frame FrameOf(QDialog* d)
{
    if (auto* lek = dynamic_cast<analysisforms::TfrmLek*>(d))
        return {lek->runState, lek->BitBtn1, lek->btnNyomtat, lek->btnExport, [lek] { lek->btnNyomtatClick(); },
                [lek] { lek->btnExportClick(); }};
    auto* q = dynamic_cast<stockforms::QueryScreen*>(d);
    return {q->runState, q->findChild<QPushButton*>("BitBtn1"), q->btnNyomtat, q->btnExport,
            [q] { q->btnNyomtatClick(); }, [q] { q->btnExportClick(); }};
}

const QString kNotice = QString::fromUtf8("A paraméterek megváltoztak: az új eredményt az „Indít” számolja ki.");

// The screen's grids (a lookup's list is no grid of the screen's).
std::vector<const QTableView*> Grids(QWidget* form)
{
    std::vector<const QTableView*> out;
    for (const QTableView* grid : form->findChildren<QTableView*>())
        if (grid->window() == form)
            out.push_back(grid);
    return out;
}

// The rows the screen's grids show.
int ShownRows(QWidget* form)
{
    int n = 0;
    for (const QTableView* grid : Grids(form))
        n += grid->model() ? grid->model()->rowCount() : 0;
    return n;
}

// The result shown as overtaken: its notice in sight and every grid greyed, still
// enabled to be scrolled and a row of it chosen.
bool ShownAsOvertaken(QWidget* form)
{
    const auto* notice = form->findChild<QLabel*>("lblNemAktualis");
    if (!notice || !notice->isVisibleTo(form) || notice->text() != kNotice)
        return false;
    for (const QTableView* grid : Grids(form))
        if (!widgets::RunState::Greyed(grid) || !grid->isEnabled())
            return false;
    return true;
}

// Neither the notice nor a greyed grid.
bool ShownAsCurrent(QWidget* form)
{
    const auto* notice = form->findChild<QLabel*>("lblNemAktualis");
    if (!notice || notice->isVisibleTo(form))
        return false;
    for (const QTableView* grid : Grids(form))
        if (widgets::RunState::Greyed(grid) || !grid->isEnabled())
            return false;
    return true;
}

class QueryPrintsTest : public LekTest {
protected:
    // The error messages shown since message `from`.
    QStringList refusals(size_t from = 0) const
    {
        QStringList out;
        for (size_t i = from; i < messages.size(); ++i)
            if (messages[i].caption == u"HIBA!")
                out << messages[i].text;
        return out;
    }
    // March with every meal, so that the runs have rows to print.
    static void chooseMarch(QDialog* form)
    {
        if (form->findChild<QLabel*>("lblSelect"))
            static_cast<analysisforms::TfrmLek*>(form)->lblSelectClick();
        if (auto* honap = form->findChild<QComboBox*>("cmbHonap"))
            honap->setCurrentIndex(2);
        for (const char* last : {"dtpDatumig", "dtpDatum"})
            if (auto* ig = form->findChild<QDateEdit*>(last); ig && ig->isEnabled())
                ig->setDate(QDate(2024, 3, 31));
    }
    // The screen shown and active, March chosen and run: whether its result is current.
    static bool shownAndRun(QDialog* form, const Frame& f)
    {
        form->show();
        QApplication::setActiveWindow(form);
        if (!QTest::qWaitForWindowActive(form, gabrolix::testing::kStateCapMs))
            return false;
        chooseMarch(form);
        f.run->click();
        return f.state->Current();
    }
    // Whether the screen's export handler, called as it is, writes a file.
    bool exportWrites(const Frame& f)
    {
        const QString file = tmp.filePath(QStringLiteral("refused.csv"));
        QFile::remove(file);
        widgets::SetFileHook([&](const widgets::FileRequest&) { return file; });
        f.exportClick();
        widgets::SetFileHook({});
        return QFile::exists(file);
    }

    void SetUp() override
    {
        LekTest::SetUp();
        seedMarch();
        seedNutrients();
        for (auto [f, n] : {std::pair{"101", "Élelmiszer"}, std::pair{"102", "Tisztítószer"}})
            exec("INSERT INTO \"Raktar_1\\Fokszam.DB\" (FokonyviSzam, Megnevezes) VALUES (:f, :n)",
                 {{":f", f}, {":n", QString::fromUtf8(n)}});
        // The ledger's rows with a partner and units, as the stock screens join them.
        exec("INSERT OR IGNORE INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev) VALUES ('00001', 'Alfa Kft.')");
        exec("UPDATE \"Raktar_1\\Raktar.DB\" SET PartAzon = '00001', AfaKod = '01', KeszletMenny = 1");
        for (const char* me : {"kg", "l"})
            exec("INSERT OR IGNORE INTO \"Raktar_1\\Mertegys.DB\" (MertKod, Megnevezes) VALUES (:k, :k)", {{":k", me}});
        exec("INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, AfaKod, "
             "TetelMenny, TetelErtek, KeszletMenny) VALUES ('00000002', '2024-03-04', 'BE', '01', '101', '0002', '00001', "
             "'01', 2, 500, 2)");
    }
};

// Every screen whose print states the parameters of its run.
std::vector<QueryScreen> PrintingScreens()
{
    return {
        Screen<analysisforms::TfrmLekTapReszl>("frmLekTapReszl"),
        Screen<analysisforms::TfrmLekTapReszlKisz>("frmLekTapReszlKisz"),
        Screen<analysisforms::TfrmLekTapCsop>("frmLekTapCsop"),
        Screen<analysisforms::TfrmLekTapCsopKisz>("frmLekTapCsopKisz"),
        Screen<analysisforms::TfrmLekLetszam>("frmLekLetszam"),
        Screen<analysisforms::TfrmLekLetszHo>("frmLekLetszHo"),
        Screen<analysisforms::TfrmLekAnyagHo>("frmLekAnyagHo"),
        Screen<analysisforms::TfrmLekAnyagfelhReszl>("frmLekAnyagfelhReszl"),
        Screen<analysisforms::TfrmLekAnyagfelh>("frmLekAnyagfelh"),
        Screen<analysisforms::TfrmLekNapiErt>("frmLekNapiErt"),
        Screen<analysisforms::TfrmLekBeallas>("frmLekBeallas"),
        Screen<analysisforms::TfrmLekBeallasKisz>("frmLekBeallasKisz"),
        Screen<analysisforms::TfrmLekBeallasKiszTab>("frmLekBeallasKiszTab"),
        Screen<stockforms::TfrmLekMozgOssz>("frmLekMozgOssz"),
        Screen<stockforms::TfrmLekAnyag>("frmLekAnyag", {"edtAnyagKod"}),
        Screen<stockforms::TfrmLekLeltar>("frmLekLeltar", {"chkNullas", "chkFokSzam", "dbcFokSzam", "comOrder"}),
        // The worksheet's print is dated by the sheet itself: no control stales it.
        Screen<stockforms::TfrmLekLeltarHason>("frmLekLeltarHason", {"comOrder", "chkErrorPrint", "dtpDatum"}),
    };
}

// Those, and the document lists, which print from the selection of their own run.
std::vector<QueryScreen> ScreensAndLists()
{
    std::vector<QueryScreen> screens = PrintingScreens();
    screens.push_back(Screen<stockforms::TfrmLekBevbiz>("frmLekBevbiz"));
    screens.push_back(Screen<stockforms::TfrmLekKibiz>("frmLekKibiz"));
    return screens;
}

TEST_F(QueryPrintsTest, AChangedParameterRefusesThePrintUntilTheNextRun)
{
    for (const QueryScreen& s : PrintingScreens()) {
        SCOPED_TRACE(s.name);
        const std::unique_ptr<QDialog> form = s.make(ctx());
        const Frame f = FrameOf(form.get());
        ASSERT_TRUE(f.state && f.run && f.print);
        chooseMarch(form.get());
        f.run->click();
        ASSERT_TRUE(f.state->Current());
        EXPECT_TRUE(ShownAsCurrent(form.get()));
        int changed = 0, watched = 0, refused = 0;  // refused: a print offered before the change
        for (QWidget* w : gabrolix::testing::InputControls(form.get())) {
            const QString name = w->objectName();
            SCOPED_TRACE(name.toStdString());
            const bool printable = f.print->isEnabled();
            if (!gabrolix::testing::ChangeControl(w))
                continue;
            ++changed;
            if (s.printOnly.contains(name)) {
                EXPECT_FALSE(f.state->Stale());
                EXPECT_TRUE(ShownAsCurrent(form.get()));
                continue;
            }
            ++watched;
            EXPECT_TRUE(f.state->Stale());
            EXPECT_FALSE(f.print->isEnabled());
            // The rows stay, greyed under the line that "Indít" computes the new ones; the
            // line fits the screen.
            EXPECT_TRUE(ShownAsOvertaken(form.get()));
            if (watched == 1)
                gabrolix::testing::ExpectTextsWhole(form.get());
            const int shown = dialogsShown;
            f.printClick();
            EXPECT_EQ(dialogsShown, shown);  // no preview
            // Nor are the old rows written out under the new parameters.
            if (f.exporter) {
                EXPECT_FALSE(f.exporter->isEnabled());
                EXPECT_FALSE(exportWrites(f));
            }
            refused += printable ? 1 : 0;
            f.run->click();
            EXPECT_TRUE(f.state->Current());
            EXPECT_TRUE(ShownAsCurrent(form.get()));
        }
        EXPECT_GT(changed, 0);
        if (watched > 0)
            EXPECT_GT(refused, 0);
        else
            EXPECT_EQ(std::string(s.name), "frmLekLeltarHason");
    }
}

// A run that fails (here every read of the store room refused) leaves the result
// stale: neither printed nor exported, whatever the screen's print otherwise allows
// (the balance screens print before any run), and no row of the run before it in
// sight, until a run ends well.
TEST_F(QueryPrintsTest, AFailedRunRefusesThePrintAndTheExportUntilARunEndsWell)
{
    std::vector<QueryScreen> screens = PrintingScreens();
    // The document lists print from the selection of their run.
    screens.push_back(Screen<stockforms::TfrmLekBevbiz>("frmLekBevbiz"));
    for (const QueryScreen& s : screens) {
        SCOPED_TRACE(s.name);
        // A failed "Új" leaves the stored worksheet as it was, printable (LekLeltarHasonTest).
        if (std::string(s.name) == "frmLekLeltarHason")
            continue;
        const std::unique_ptr<QDialog> form = s.make(ctx());
        const Frame f = FrameOf(form.get());
        ASSERT_TRUE(f.state && f.run && f.print);
        chooseMarch(form.get());
        int rows = -1;  // those of the first run
        for (const bool fails : {false, true, false}) {
            SCOPED_TRACE(fails ? "failing" : "ending well");
            const qsizetype before = errors.size();
            {
                std::optional<gabrolix::testing::FailingReads> failing;
                if (fails)
                    failing.emplace(database());
                f.run->click();
            }
            EXPECT_EQ(errors.size() > before, fails);
            EXPECT_TRUE(f.run->isEnabled());
            EXPECT_EQ(f.state->Current(), !fails);
            EXPECT_EQ(f.state->Stale(), fails);
            // Nothing is left to copy off the screen, nor is it shown as an old result.
            EXPECT_TRUE(ShownAsCurrent(form.get()));
            if (fails)
                EXPECT_EQ(ShownRows(form.get()), 0);
            else if (rows < 0)
                rows = ShownRows(form.get());
            else
                EXPECT_EQ(ShownRows(form.get()), rows);
            if (f.exporter) {
                EXPECT_EQ(f.exporter->isEnabled(), !fails);
                EXPECT_EQ(exportWrites(f), !fails);
            }
            if (!fails) {
                EXPECT_TRUE(f.print->isEnabled());
                continue;
            }
            EXPECT_FALSE(f.print->isEnabled());
            const int shown = dialogsShown;
            f.printClick();
            EXPECT_EQ(dialogsShown, shown);  // no preview
        }
    }
}

// Another workstation holds the store room's file past the wait: the balance's run
// for April fails, and March's figures are not printed under April's dates; once the
// lock is gone the run and the print are April's.
TEST_F(QueryPrintsTest, ABalanceRunThatMeetsALockLeavesNothingToPrint)
{
    analysisforms::TfrmLekBeallas form(ctx());
    form.dtpDatumtol->setDate(QDate(2024, 3, 1));
    form.dtpDatumig->setDate(QDate(2024, 3, 31));
    form.BitBtn1->click();
    const QString march = form.lblAnyag->text();
    form.dtpDatumtol->setDate(QDate(2024, 4, 1));
    form.dtpDatumig->setDate(QDate(2024, 4, 30));
    database().setLockWaitLimit(0);
    {
        const gabrolix::testing::LockedByAnother other(dbPath);
        ASSERT_TRUE(other.locked());
        form.BitBtn1->click();
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8("zárolja"))) << errors[0].toStdString();
    // March's figures are not left under April's dates.
    for (const QLabel* figure : {form.lblNormakeret, form.lblAnyag, form.lblElteres, form.lblSzazalek})
        EXPECT_TRUE(figure->text().isEmpty()) << figure->text().toStdString();
    EXPECT_TRUE(ShownAsCurrent(&form));
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    EXPECT_FALSE(form.btnNyomtat->isEnabled());
    const int shown = dialogsShown;
    form.btnNyomtatClick();
    EXPECT_EQ(dialogsShown, shown);

    // A change after a good run greys the figures under the notice.
    form.BitBtn1->click();
    form.dtpDatumig->setDate(QDate(2024, 4, 29));
    EXPECT_TRUE(widgets::RunState::Greyed(form.lblAnyag));
    EXPECT_TRUE(ShownAsOvertaken(&form));
    form.dtpDatumig->setDate(QDate(2024, 4, 30));
    form.BitBtn1->click();
    EXPECT_FALSE(widgets::RunState::Greyed(form.lblAnyag));
    EXPECT_TRUE(ShownAsCurrent(&form));
    EXPECT_NE(form.lblAnyag->text(), march);
    const auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qrlHonap"), QStringList{analysisforms::DatumText({QDate(2024, 4, 1), QDate(2024, 4, 30)})});
    EXPECT_EQ(textsOf(*pages, "qrlAnyag"), QStringList{form.lblAnyag->text()});
}

// A date typed into a box the run reads, not yet left, then "&Nyomtat" by its Alt
// shortcut: the date is read first, as a click on the button reads it. The box shows the
// date taken, and the last result is shown overtaken by it: not printed, or (the lists
// that print their own run) printed under the notice that tells so. A box that only
// shapes the print leaves the result current and printed.
TEST_F(QueryPrintsTest, ThePrintsShortcutReadsADateTypedInTheBoxFirst)
{
    const std::vector<QueryScreen> screens = ScreensAndLists();
    int tried = 0;
    for (const QueryScreen& s : screens) {
        QStringList boxes;  // the date boxes, by name
        {
            const std::unique_ptr<QDialog> form = s.make(ctx());
            for (QWidget* w : gabrolix::testing::InputControls(form.get()))
                if (dynamic_cast<widgets::DateEdit*>(w) && w->isEnabled())
                    boxes << w->objectName();
        }
        for (const QString& name : boxes) {
            SCOPED_TRACE(std::string(s.name) + "." + name.toStdString());
            const std::unique_ptr<QDialog> form = s.make(ctx());
            const Frame f = FrameOf(form.get());
            ASSERT_TRUE(shownAndRun(form.get(), f));
            ASSERT_TRUE(f.print->isEnabled());
            auto* box = form->findChild<widgets::DateEdit*>(name);
            ASSERT_TRUE(box);
            const QDate typed = box->date().addDays(box->date() > box->minimumDate() ? -1 : 1);
            box->setFocus(Qt::TabFocusReason);
            box->selectAll();
            QTest::keyClicks(box, typed.toString("yyyy.MM.dd"));
            ASSERT_TRUE(box->typing());
            const int previews = dialogsShown;
            const size_t said = messages.size();
            QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
            ASSERT_TRUE(gabrolix::testing::ShortcutClicksDone(form.get()));
            ++tried;
            EXPECT_EQ(refusals(said), QStringList());
            EXPECT_FALSE(box->typing());
            EXPECT_EQ(box->date(), typed);
            if (s.printOnly.contains(name)) {
                EXPECT_TRUE(ShownAsCurrent(form.get()));
                EXPECT_EQ(dialogsShown, previews + 1);
            } else {
                EXPECT_TRUE(ShownAsOvertaken(form.get()));
                const bool ownRun = std::string(s.name) == "frmLekBevbiz" || std::string(s.name) == "frmLekKibiz";
                EXPECT_EQ(dialogsShown, previews + (ownRun ? 1 : 0));
            }
            form->hide();
        }
    }
    EXPECT_GE(tried, 20);
}

// Another workstation holding the store room's file, from a thread with a connection of
// its own: taken at once, let go on letGo(), or after two seconds at most (well within the
// wait of a statement inside a transaction, Database::kBusyTimeoutMs).
class HeldMeanwhile {
public:
    using Clock = std::chrono::steady_clock;
    explicit HeldMeanwhile(const QString& rootDir)
    {
        std::promise<bool> taken;
        std::future<bool> locked = taken.get_future();
        m_thread = std::thread([this, rootDir, &taken] {
            const gabrolix::testing::LockedByAnother other(rootDir);
            taken.set_value(other.locked());
            std::unique_lock lock(m_mutex);
            while (Clock::now() < m_until)
                m_told.wait_until(lock, m_until);
        });
        m_locked = locked.get();
    }
    ~HeldMeanwhile()
    {
        letGo();
        m_thread.join();
    }
    HeldMeanwhile(const HeldMeanwhile&) = delete;
    HeldMeanwhile& operator=(const HeldMeanwhile&) = delete;
    bool locked() const { return m_locked; }
    void letGo()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_until = std::min(m_until, Clock::now());
        }
        m_told.notify_all();
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_told;
    Clock::time_point m_until = Clock::now() + std::chrono::seconds(2);
    bool m_locked = false;
};

// A run that waits for the store room another workstation holds leaves the last result
// on screen meanwhile: shown overtaken from the start of the run when a control had
// changed since it was made, shown current when none had; current once the run is
// through. Seen as the run's progress box comes up, and as the lock wait tells its own
// box (the runs that wait inside their transaction wait without one).
TEST_F(QueryPrintsTest, WhileARunWaitsForALockTheLastResultShowsWhetherItIsOvertaken)
{
    const std::vector<QueryScreen> screens = ScreensAndLists();
    const auto restore = qScopeGuard([this] {
        db::Database::setLockWaitHook({});
        whileShown = {};
    });
    int toldByTheWait = 0;
    for (const QueryScreen& s : screens)
        for (const bool change : {true, false}) {
            SCOPED_TRACE(std::string(s.name) + (change ? ", a control changed" : ", nothing changed"));
            // The worksheet's run is no query of the stored sheet's controls.
            if (std::string(s.name) == "frmLekLeltarHason")
                continue;
            const std::unique_ptr<QDialog> form = s.make(ctx());
            const Frame f = FrameOf(form.get());
            chooseMarch(form.get());
            f.run->click();
            ASSERT_TRUE(f.state->Current());
            if (change) {
                bool overtaken = false;
                for (QWidget* w : gabrolix::testing::InputControls(form.get()))
                    if (!s.printOnly.contains(w->objectName()) && gabrolix::testing::ChangeControl(w)) {
                        overtaken = true;
                        break;
                    }
                ASSERT_TRUE(overtaken);
                ASSERT_TRUE(ShownAsOvertaken(form.get()));
            }
            HeldMeanwhile other(dbPath);
            ASSERT_TRUE(other.locked());
            // What the screen shows while the run is under way: at each sight, overtaken and current.
            // The lock is let go once the wait has told its box; a run that waits inside its
            // transaction, telling nothing, meets the holder's own end.
            std::vector<std::pair<bool, bool>> seen;
            const auto look = [&] { seen.emplace_back(ShownAsOvertaken(form.get()), ShownAsCurrent(form.get())); };
            whileShown = [&](const shell::TfrmDialog::Record& r) {
                if (r.nonModal)
                    look();
            };
            bool told = false;
            db::Database::setLockWaitHook([&](int waited) {
                if (waited >= 0 && !told) {
                    told = true;
                    look();
                    other.letGo();
                }
            });
            const qsizetype failures = errors.size();
            f.run->click();
            db::Database::setLockWaitHook({});
            whileShown = {};
            toldByTheWait += told ? 1 : 0;
            ASSERT_FALSE(seen.empty());
            for (const auto& [overtaken, current] : seen) {
                EXPECT_EQ(overtaken, change);
                EXPECT_EQ(current, !change);
            }
            EXPECT_EQ(errors.size(), failures);
            EXPECT_TRUE(f.state->Current());
            EXPECT_TRUE(ShownAsCurrent(form.get()));
        }
    EXPECT_GT(toldByTheWait, 0);
}

// "Indít" clicked with the mouse while the focus is in a box the run reads that holds a
// text it cannot take (a click is no leave the box refuses): the run refuses it as the
// box would, the whole text stays and the focus goes back to it; nothing runs, and the
// last result is neither printed nor shown as current.
TEST_F(QueryPrintsTest, AClickOnIndítRefusesABoxItCannotTake)
{
    const std::vector<QueryScreen> screens = ScreensAndLists();
    int boxes = 0;
    for (const QueryScreen& s : screens) {
        SCOPED_TRACE(s.name);
        // The boxes of the screen the run reads, by their names.
        // A whole-number box gets a thousand written with a point too.
        std::vector<std::pair<QString, bool>> names;
        {
            const std::unique_ptr<QDialog> form = s.make(ctx());
            for (QWidget* w : gabrolix::testing::InputControls(form.get())) {
                if (auto* number = dynamic_cast<widgets::FlEdit*>(w))
                    names.emplace_back(w->objectName(), number->Digits() == 0);
                else if (dynamic_cast<widgets::DateEdit*>(w))
                    names.emplace_back(w->objectName(), false);
            }
        }
        for (const auto& [name, whole] : names)
            for (const char* typed : {"abc", "-5", "1.000"}) {
                if (std::string(typed) == "1.000" && !whole)
                    continue;
                SCOPED_TRACE(name.toStdString() + ": " + typed);
                const std::unique_ptr<QDialog> form = s.make(ctx());
                const Frame f = FrameOf(form.get());
                ASSERT_TRUE(shownAndRun(form.get(), f));
                auto* box = form->findChild<QWidget*>(name);
                ASSERT_TRUE(box);
                box->setFocus(Qt::TabFocusReason);
                if (auto* date = dynamic_cast<widgets::DateEdit*>(box))
                    date->selectAll();
                else
                    static_cast<QLineEdit*>(box)->selectAll();
                QTest::keyClicks(box, QString::fromUtf8(typed));
                const QString text = box->property("text").toString();
                ASSERT_EQ(text, QString::fromUtf8(typed));
                const size_t shown = messages.size();
                QTest::mouseClick(f.run, Qt::LeftButton);
                ++boxes;
                // The box's own refusal (a date box tells it as it is left, too).
                const QStringList said = refusals(shown);
                ASSERT_FALSE(said.isEmpty());
                for (const QString& e : said)
                    EXPECT_EQ(e, said.front());
                EXPECT_TRUE(said.front().startsWith(widgets::FlEdit::ErrorText)
                            || said.front() == widgets::DateEdit::BadDateText)
                    << said.front().toStdString();
                EXPECT_EQ(box->property("text").toString(), text);
                EXPECT_TRUE(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
                // Nothing ran: no progress box, the result not current, its print refused
                // (the worksheet's print is of the stored sheet, whatever the date box says).
                for (size_t i = shown; i < messages.size(); ++i)
                    EXPECT_FALSE(messages[i].nonModal) << messages[i].text.toStdString();
                if (std::string(s.name) == "frmLekLeltarHason")
                    continue;
                EXPECT_FALSE(f.state->Current());
                const int previews = dialogsShown;
                f.printClick();
                EXPECT_EQ(dialogsShown, previews);
            }
    }
    EXPECT_GE(boxes, 2 * int(screens.size()));
}

// The material lists print the headcount their run read, as a number: a text the box
// cannot take reaches neither the run nor the print, before a run or after one.
TEST_F(QueryPrintsTest, TheMaterialListPrintsTheHeadcountOfItsRun)
{
    analysisforms::TfrmLekBeallasKisz form(ctx());
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, gabrolix::testing::kStateCapMs));
    chooseMarch(&form);
    const auto type = [&](const char* text) {
        form.fleLetszam->setFocus(Qt::TabFocusReason);
        form.fleLetszam->selectAll();
        QTest::keyClicks(form.fleLetszam, QString::fromUtf8(text));
    };
    // Before a run the print states the box, and refuses it as the box does.
    type("abc");
    size_t shown = messages.size();
    EXPECT_FALSE(print(form.btnNyomtat));
    EXPECT_EQ(refusals(shown), QStringList{form.fleLetszam->RefusalText()});
    EXPECT_EQ(form.fleLetszam->text(), "abc");
    EXPECT_TRUE(form.fleLetszam->hasFocus());

    type("12");
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(form.runState->Current());
    auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qrlFelhasznalo"), QStringList{QString::fromUtf8("Összlétszám: 12 fő")});

    for (const char* typed : {"abc", "-5"}) {
        SCOPED_TRACE(typed);
        type(typed);
        shown = messages.size();
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(refusals(shown), QStringList{form.fleLetszam->RefusalText()});
        EXPECT_EQ(form.fleLetszam->text(), QString::fromUtf8(typed));
        EXPECT_TRUE(form.fleLetszam->hasFocus());
        EXPECT_FALSE(form.runState->Current());
        EXPECT_FALSE(print(form.btnNyomtat));
    }
}

}  // namespace
