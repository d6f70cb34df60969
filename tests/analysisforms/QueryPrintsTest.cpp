// Every query screen's print against its last run: after a run, each control the
// user can change is changed in turn; the print is then refused as stale until "Indít"
// runs again, unless the control only chooses how the shown rows are printed or
// filtered (those leave the print as it was). Over the March fixture (LekFixture.h).

#include "ControlChanges.h"
#include "LekFixture.h"

#include "analysis/forms/LekAnyagHo.h"
#include "analysis/forms/LekAnyagfelh.h"
#include "analysis/forms/LekBeallas.h"
#include "analysis/forms/LekLetszam.h"
#include "analysis/forms/LekTap.h"
#include "stock/forms/LekAnyag.h"
#include "stock/forms/LekLeltar.h"
#include "stock/forms/LekLeltarHason.h"
#include "stock/forms/LekMozgOssz.h"
#include "widgets/RunState.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <functional>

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

// The run state, "Indít" and "&Nyomtat" of a screen of either frame.
struct Frame {
    widgets::RunState* state = nullptr;
    QPushButton *run = nullptr, *print = nullptr;
    std::function<void()> printClick;
};

Frame FrameOf(QDialog* d)
{
    if (auto* lek = dynamic_cast<analysisforms::TfrmLek*>(d))
        return {lek->runState, lek->BitBtn1, lek->btnNyomtat, [lek] { lek->btnNyomtatClick(); }};
    auto* q = dynamic_cast<stockforms::QueryScreen*>(d);
    return {q->runState, q->findChild<QPushButton*>("BitBtn1"), q->btnNyomtat, [q] { q->btnNyomtatClick(); }};
}

class QueryPrintsTest : public LekTest {
protected:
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

TEST_F(QueryPrintsTest, AChangedParameterRefusesThePrintUntilTheNextRun)
{
    const QueryScreen screens[] = {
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
        Screen<stockforms::TfrmLekLeltarHason>("frmLekLeltarHason", {"comOrder", "chkErrorPrint"}),
    };
    for (const QueryScreen& s : screens) {
        SCOPED_TRACE(s.name);
        const std::unique_ptr<QDialog> form = s.make(ctx());
        const Frame f = FrameOf(form.get());
        ASSERT_TRUE(f.state && f.run && f.print);
        // March with every meal, so that the runs have rows to print.
        if (form->findChild<QLabel*>("lblSelect"))
            static_cast<analysisforms::TfrmLek*>(form.get())->lblSelectClick();
        if (auto* honap = form->findChild<QComboBox*>("cmbHonap"))
            honap->setCurrentIndex(2);
        for (const char* last : {"dtpDatumig", "dtpDatum"})
            if (auto* ig = form->findChild<QDateEdit*>(last); ig && ig->isEnabled())
                ig->setDate(QDate(2024, 3, 31));
        f.run->click();
        ASSERT_TRUE(f.state->Current());
        int changed = 0, refused = 0;  // refused: a print offered before the change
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
            EXPECT_TRUE(f.state->Stale());
            EXPECT_FALSE(f.print->isEnabled());
            const int shown = dialogsShown;
            f.printClick();
            EXPECT_EQ(dialogsShown, shown);  // no preview
            refused += printable ? 1 : 0;
            f.run->click();
            EXPECT_TRUE(f.state->Current());
        }
        EXPECT_GT(changed, 0);
        EXPECT_GT(refused, 0);
    }
}

}  // namespace
