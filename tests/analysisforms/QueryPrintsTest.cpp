// Every query screen's print and export against its last run: after a run, each
// control the user can change is changed in turn; the print is then refused as stale
// until "Indít" runs again, unless the control only chooses how the shown rows are
// printed or filtered (those leave the print as it was). A run that fails leaves the
// result stale as well. Over the March fixture (LekFixture.h).

#include "ControlChanges.h"
#include "FailingReads.h"
#include "LekFixture.h"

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
#include "widgets/RunState.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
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

class QueryPrintsTest : public LekTest {
protected:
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
                continue;
            }
            ++watched;
            EXPECT_TRUE(f.state->Stale());
            EXPECT_FALSE(f.print->isEnabled());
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
// (the balance screens print before any run), until a run ends well.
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
    EXPECT_EQ(form.lblAnyag->text(), march);
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    EXPECT_FALSE(form.btnNyomtat->isEnabled());
    const int shown = dialogsShown;
    form.btnNyomtatClick();
    EXPECT_EQ(dialogsShown, shown);

    form.BitBtn1->click();
    EXPECT_NE(form.lblAnyag->text(), march);
    const auto pages = print(form.btnNyomtat);
    ASSERT_TRUE(pages);
    EXPECT_EQ(textsOf(*pages, "qrlHonap"), QStringList{analysisforms::DatumText({QDate(2024, 4, 1), QDate(2024, 4, 30)})});
    EXPECT_EQ(textsOf(*pages, "qrlAnyag"), QStringList{form.lblAnyag->text()});
}

}  // namespace
