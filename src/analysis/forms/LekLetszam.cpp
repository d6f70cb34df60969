/*
 * Builds the two headcount screens on the analysis frame. Each constructor fills in its definition
 * (caption, export file, meal list, report factory), adds its own checkbox row and grid, and ends
 * with finishFrame(). Run() hands the active store, the period or month, the meal codes last
 * collected in EtkKodok and the checkbox state to the analysis routine that fills the screen's
 * work table. GridColumns() then names what the grid shows, and FillReport() sets the print's
 * labels. On the monthly screen both read m_codes, the codes captured by the last run, so columns
 * and print follow that run rather than the list's current state.
 */
#include "analysis/forms/LekLetszam.h"

#include "analysis/Letszam.h"
#include "analysis/forms/LekReports.h"
#include "base/HuFormat.h"
#include "db/PrivateTable.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <algorithm>

namespace gabrolix::analysisforms {

namespace {

const QString kMoneyMask = QStringLiteral("###,###,##0.00");
// Shown by the monthly print when more meal codes were chosen than it has columns.
const QString kTiz = QStringLiteral("Ennél a lekérdezésnél maximum 10 kategória lesz nyomtatva terjedelmi okok miatt!");

using stockforms::QueryColumn;

}  // namespace

// ---------------------------------------------------------------- TfrmLekLetszam

TfrmLekLetszam::TfrmLekLetszam(shell::WorkContext& ctx, QWidget* parent)
    : OneTableLek(ctx,
                  {.objectName = "frmLekLetszam",
                   .caption = QStringLiteral("Létszámösszesítő (kiszabott létszámok)"),
                   .csvFile = QStringLiteral("Letszam.csv"),
                   .meals = true,
                   .report = &MakeReport<TqrpLetszam>},
                  QStringLiteral("TmpLetszam.db"), parent)
{
    chkOsszevonas = widgets::Named(new QCheckBox(QStringLiteral("Létszám összevonás"), this), "chkOsszevonas");
    addParamRow(chkOsszevonas);
    addGrid("DBGrid1");
    addStatusPanel(QStringLiteral("Összesítés:"));
    finishFrame();
}

void TfrmLekLetszam::Run()
{
    // EtkKodok holds the codes as the last CollectEtkKodok found them; the checkbox asks the
    // routine to merge the rows per meal.
    const analysis::LekLetszamParams p{ctx().AktivRaktar, *period(), EtkKodok, chkOsszevonas->isChecked()};
    // The returned total is kept in Osszesen as well as shown, so it stays available after the
    // run.
    Osszesen = analysis::RunLekLetszam(ctx().Db(), p, m_tmp);
    pnlStatus->setText(QStringLiteral("Normakeret összesítés: ") + hu::FormatMoney(Osszesen.toDouble()));
}

std::vector<widgets::GridColumn> TfrmLekLetszam::GridColumns(int)
{
    // Only the date column is centred; the others keep QueryColumn's alignment.
    widgets::GridColumn datum = QueryColumn("Datum", u"Dátum", 100);
    datum.alignment = Qt::AlignCenter;
    return {datum,
            QueryColumn("EtkKod", u"Étk. kód", 70),
            QueryColumn("EtkNev", u"Étkezés megnevezés", 240),
            QueryColumn("Letszam", u"Létszám", 80, QStringLiteral("###,###,##0")),
            QueryColumn("Norma", u"Norma", 110, kMoneyMask),
            QueryColumn("Normakeret", u"Normakeret", 130, kMoneyMask)};
}

void TfrmLekLetszam::FillReport(report::Report& rep)
{
    rep.label(QStringLiteral("qrlDatum"))->setText(DatumText(*period()));
    rep.label(QStringLiteral("qrlEtkezes"))->setText(EtkezesText(EtkKodok));
}

// ---------------------------------------------------------------- TfrmLekLetszHo

TfrmLekLetszHo::TfrmLekLetszHo(shell::WorkContext& ctx, QWidget* parent)
    : OneTableLek(ctx,
                  {.objectName = "frmLekLetszHo",
                   .caption = QStringLiteral("Havi létszámösszesítő"),
                   .csvFile = QStringLiteral("LetszamHavi.csv"),
                   .period = PeriodKind::Month,
                   .meals = true,
                   .mealLimit = TqrpLetszHo::kColumns,
                   .marker = analysis::kLetszHoOssz,
                   .report = &MakeReport<TqrpLetszHo>},
                  QStringLiteral("TmpLetszHo.DB"), parent)
{
    chkKiszabott = widgets::Named(new QCheckBox(QStringLiteral("Kiszabott létszámokat"), this), "chkKiszabott");
    chkKiszabott->setChecked(true);
    addParamRow(chkKiszabott);
    addGrid("DBGrid1");
    finishFrame();
}

void TfrmLekLetszHo::Run()
{
    // The month comes from Ev() and Ho(); chkKiszabott, checked by default, selects the issued
    // headcounts.
    analysis::RunLekLetszHo(ctx().Db(), {ctx().AktivRaktar, Ev(), Ho(), EtkKodok, chkKiszabott->isChecked()}, m_tmp);
    // Copied only after the routine returns, so a run that throws leaves the previous columns and
    // print labels unchanged.
    m_codes = EtkKodok;
}

std::vector<widgets::GridColumn> TfrmLekLetszHo::GridColumns(int)
{
    // The day column comes first; each code of the last run then adds one column whose field is
    // named by the code itself.
    std::vector<widgets::GridColumn> cols{QueryColumn("Napok", u"Napok", 130)};
    // Headings are measured in the grid header's font when the grid exists, otherwise in the
    // dialog's font.
    const QFontMetrics heading = DBGrid1 ? DBGrid1->horizontalHeader()->fontMetrics() : fontMetrics();
    for (const QString& code : m_codes) {
        widgets::GridColumn c = QueryColumn("", u"", 90, QStringLiteral("###,###,##0"));
        c.field = code;
        c.title = analysis::EtkezesNev(ctx().Db(), ctx().AktivRaktar, code);
        // An empty name lookup falls back to the bare code as the heading.
        if (c.title.isEmpty())
            c.title = code;
        // A meal's name shows whole in its heading.
        c.width = std::max(c.width, heading.horizontalAdvance(c.title) + 24);
        // For example, a heading 100 px wide gives 124 px, so it replaces the 90 px default; a 40
        // px heading keeps 90.
        cols.push_back(c);
    }
    return cols;
}

void TfrmLekLetszHo::FillReport(report::Report& r)
{
    // CreateReport makes the definition's report, MakeReport<TqrpLetszHo>, so the cast holds for
    // the print this frame makes.
    auto& rep = static_cast<TqrpLetszHo&>(r);
    rep.SetMonth(MonthText(), Ev(), Ho());
    // The print still goes ahead with the first kColumns codes after the warning.
    if (m_codes.size() > TqrpLetszHo::kColumns)
        widgets::Warning(kTiz);
    // With three codes, three columns are spread across the page and the rest are disabled by
    // SetColumns.
    const qsizetype n = std::min<qsizetype>(m_codes.size(), TqrpLetszHo::kColumns);
    rep.SetColumns(int(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QString& code = m_codes[i];
        // Numbering starts at 1 because qdbV0 is the report's day column; each caption gets the
        // meal's name and each value reads the field named by the code.
        rep.SetLabelCaption(QStringLiteral("qdbC%1").arg(i + 1),
                            analysis::EtkezesNev(ctx().Db(), ctx().AktivRaktar, code));
        rep.SetDBTextField(QStringLiteral("qdbV%1").arg(i + 1), code);
    }
}

}  // namespace gabrolix::analysisforms
