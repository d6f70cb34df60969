/*
 * The monthly material-usage screen. It is a one-table analysis frame set for a month period with
 * a visible movement-type range. Run fills TmpAnyagHo.DB through RunLekAnyagHo from the active
 * store room, year, month and range. The grid shows day, usage, norm budget, their difference and
 * its percentage, and the print gets the month and the movement range.
 */
#include "analysis/forms/LekAnyagHo.h"

#include "analysis/AnyagHo.h"
#include "analysis/forms/LekReports.h"
#include "db/PrivateTable.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"

#include <QComboBox>

namespace gabrolix::analysisforms {

using stockforms::QueryColumn;

TfrmLekAnyagHo::TfrmLekAnyagHo(shell::WorkContext& ctx, QWidget* parent)
    : OneTableLek(ctx,
                  {.objectName = "frmLekAnyagHo",
                   .caption = QStringLiteral("Havi anyagfelhasználás"),
                   .csvFile = QStringLiteral("AnyagfelhHavi.csv"),
                   .period = PeriodKind::Month,
                   .mozgnem = MozgnemKind::Shown,
                   .marker = analysis::kAnyagHoOsszesen,
                   .report = &MakeReport<TqrpAnyagHo>},
                  QStringLiteral("TmpAnyagHo.DB"), parent)
{
    addGrid("DBGrid1");
    finishFrame();
}

void TfrmLekAnyagHo::Run()
{
    // The parameters are taken from the controls at each run, so changing the month or range takes
    // effect on the next run.
    analysis::RunLekAnyagHo(ctx().Db(), {ctx().AktivRaktar, Ev(), Ho(), mozgnem()}, m_tmp);
}

std::vector<widgets::GridColumn> TfrmLekAnyagHo::GridColumns(int)
{
    const QString money = QStringLiteral("###,###,##0.00");
    return {QueryColumn("Napok", u"Napok", 140), QueryColumn("Anyagfelh", u"Anyagfelhasználás", 150, money),
            QueryColumn("Normakeret", u"Normakeret", 150, money), QueryColumn("Beallas", u"Beállás", 150, money),
            QueryColumn("BeSzazalek", u"Beállás %", 110, QStringLiteral("###,##0.00"))};
}

void TfrmLekAnyagHo::FillReport(report::Report& r)
{
    auto& rep = static_cast<TqrpAnyagHo&>(r);
    // The print's labels come from the controls as they stand.
    rep.SetMonth(MonthText(), Ev(), Ho());
    rep.label(QStringLiteral("qrlMozgnem"))->setText(MozgnemText(mozgnem()));
}

}  // namespace gabrolix::analysisforms
