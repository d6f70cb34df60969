/*
 * Lays out the analysis screens' printed reports, in millimetres. LekReport's constructor builds
 * the page header: logo, title, the empty qrlTulajdonos/qrlFelhasznalo/qrlRaktar labels, the page
 * number, the print time and one line of empty parameter labels per ParamRows entry for the
 * screens to fill. addColumns, addSummedColumns and addSummaryBand then add a column-title band,
 * the detail band and a summary with its signature. MonthReport adds the month label and weekend
 * shading, which reads the Ev and Ho stored by SetMonth. TqrpLetszHo keeps a fixed set of meal
 * columns that SetColumns enables and spreads across the width.
 */
#include "analysis/forms/LekReports.h"

#include "analysis/AnyagHo.h"
#include "analysis/Frame.h"
#include "analysis/Letszam.h"
#include "shell/ReportFrame.h"

#include <algorithm>

namespace gabrolix::analysisforms {

using report::Band;
using report::SysData;
using report::kSilver;
using report::kTopCentre;
using report::kTopRight;

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");
// Parameter lines start 25 mm into the header and are kLine tall, with their labels from kParamX,
// right of the 28 mm "Paraméterek:" caption.
constexpr double kParamTop = 25;
constexpr double kLine = 5;
constexpr double kParamX = 30;

// An empty mask leaves the column's values unformatted.
report::Column Col(const char16_t* caption, const char* field, double width, const QString& mask = {})
{
    return {.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = width, .mask = mask};
}

}  // namespace

// ---------------------------------------------------------------- frame

ParamRows LekReport::OnePerLine(const QStringList& params)
{
    // Each parameter name becomes a line of its own holding a single label.
    ParamRows rows;
    for (const QString& p : params)
        rows.push_back({{p}});
    return rows;
}

// The list form is always portrait.
LekReport::LekReport(const QString& name, const QString& title, const QStringList& params, const QString& titleName)
    : LekReport(name, title, OnePerLine(params), false, titleName)
{
}

LekReport::LekReport(const QString& name, const QString& title, const ParamRows& params, bool landscape,
                     const QString& titleName)
    : Report(name)
{
    if (landscape)
        setOrientation(Orientation::Landscape);
    // Landscape prints on 277 mm; portrait on the class's kWidth.
    widthMm = landscape ? 277 : kWidth;
    setMarginsMm(10);
    setFirstPageHeader(true);
    setLastPageFooter(true);
    setPrintIfEmpty(true);
    setHeadingLabel(titleName);
    // For example, two parameter lines give 25 + 5·2 + 1 = 36 and a 37 mm header; no lines give
    // 24.
    paramBottom = params.empty() ? kParamTop - 1 : kParamTop + kLine * double(params.size()) + 1;
    head = addPageHeader(QStringLiteral("QRBand1"), paramBottom + 1);
    head->setFrame(Qt::TopEdge | Qt::BottomEdge);
    head->addImage(QStringLiteral("QRImage1"), {0, 1, 40, 20});
    head->addLabel(titleName, title, {42, 1, 0, 0})->setFont({.size = 14, .bold = true});
    head->addLabel(QStringLiteral("qrlTulajdonos"), QString(), {42, 11, 0, 0})->setFontSize(8);
    head->addLabel(QStringLiteral("qrlFelhasznalo"), QString(), {42, 15, 0, 0})->setFontSize(8);
    head->addLabel(QStringLiteral("qrlRaktar"), QString(), {42, 19, 0, 0})->setFontSize(8);
    // "Oldal:" ends 14 mm before the right edge, and the page number fills the last 13 mm.
    auto* page = head->addLabel(QStringLiteral("QRLabel2"), QStringLiteral("Oldal:"), {widthMm - 40, 1, 26, 5});
    page->setBold(true);
    page->setAlignment(kTopRight);
    head->addSysData(QStringLiteral("QRSysData1"), SysData::Kind::PageNumber, {widthMm - 13, 1, 13, 5})->setBold(true);
    // The print time sits right-aligned under the page number.
    auto* when = head->addSysData(QStringLiteral("QRSysData2"), SysData::Kind::DateTime, {widthMm - 50, 6.5, 50, 4});
    when->setFontSize(8);
    when->setAlignment(kTopRight);
    if (!params.empty()) {
        head->addLabel(QStringLiteral("QRLabel3"), QStringLiteral("Paraméterek:"), {0, kParamTop, 28, kLine})
            ->setBold(true);
        // Line i is at 25 + 5·i mm. Its labels run left to right from 30 mm, each ending 1 mm
        // short of its width; a label without a positive width takes the rest of the line.
        for (size_t i = 0; i < params.size(); ++i) {
            double x = kParamX;
            for (const ParamLabel& p : params[i]) {
                // A label keeps a millimetre free before the next one.
                const double w = p.width > 0 ? p.width - 1 : widthMm - x;
                // A long list of meals prints smaller, then cut.
                head->addLabel(p.name, QString(), {x, kParamTop + kLine * double(i), w, kLine})->setFit(6);
                // Advancing by the full width leaves the 1 mm gap between neighbours.
                x += p.width;
            }
        }
    }
}

Band* LekReport::addColumns(const std::vector<report::Column>& columns, const report::ColumnLayout& layout)
{
    // The title band hangs under the page header, so the column titles repeat on every page.
    titles = head->addChild(QStringLiteral("ChildBand1"), layout.headingTop + layout.headingHeight + 1);
    titles->setFrame(Qt::BottomEdge);
    Band* detail = addDetail(QStringLiteral("QRBand2"), layout.textTop + layout.textHeight + 0.5);
    // AddColumns places each column's caption in the title band and its value in the detail band.
    report::AddColumns(titles, detail, columns, layout);
    return detail;
}

Band* LekReport::addSummaryBand(double heightMm, bool rowCount)
{
    // With rowCount, "Sorok száma:" and the count occupy 27 to 67 mm, right of the caption.
    Band* summary = addSummary(QStringLiteral("QRBand3"), heightMm);
    summary->setFrame(Qt::TopEdge);
    summary->addLabel(QStringLiteral("QRLabel30"), QStringLiteral("Összesítés:"), {0, 1.5, 25, 5})
        ->setFont({.size = 10, .bold = true, .underline = true});
    if (rowCount) {
        summary->addLabel(QStringLiteral("QRLabel31"), QStringLiteral("Sorok száma:"), {27, 1.5, 25, 5});
        summary->addCount(QStringLiteral("QRExpr1"), {52, 1.5, 15, 5});
    }
    shell::AddSignatureBand(summary, widthMm, {.dots = 8, .title = 9});
    return summary;
}

// ---------------------------------------------------------------- headcounts

TqrpLetszam::TqrpLetszam()
    : LekReport(QStringLiteral("qrpLetszam"), QStringLiteral("Létszám összesítő"),
                {QStringLiteral("qrlDatum"), QStringLiteral("qrlEtkezes")})
{
    // The widths add up to 190 mm.
    addColumns({Col(u"Dátum", "Datum", 24), Col(u"Étk. kód", "EtkKod", 18), Col(u"Étkezés megnevezése", "EtkNev", 62),
                Col(u"Létszám", "Letszam", 22, QStringLiteral("###,###,##0")), Col(u"Norma", "Norma", 28, kMoney),
                Col(u"Normakeret", "Normakeret", 36, kMoney)},
               {.gap = 1, .leftPad = 2});
    Band* summary = addSummaryBand(9, true);
    // Sums Normakeret over all rows, ending at 190 mm under the last column.
    auto* sum = summary->addSum(QStringLiteral("QRExpr2"), QStringLiteral("Normakeret"), {100, 1.5, 90, 5},
                                QStringLiteral("###,###,##0.00 Ft"));
    sum->setPrefix(QStringLiteral("Normakeret: "));
    sum->setAlignment(kTopRight);
    sum->setBold(true);
}

MonthReport::MonthReport(const QString& name, const QString& title, const QStringList& params)
    : LekReport(name, title, params)
{
}

// Must be called before printing: the shading set up by shadeDays reads Ev and Ho as each row
// prints.
void MonthReport::SetMonth(const QString& text, int ev, int ho)
{
    label(QStringLiteral("qrlHonap"))->setText(text);
    Ev = ev;
    Ho = ho;
}

void MonthReport::shadeDays(int last, const QString& totalRow, double totalPt, double dayPt)
{
    detail()->setBeforePrint([this, last, totalRow, totalPt, dayPt](Band& band, report::PrintContext& ctx) {
        // A row is the total row when its first field equals the marker the screen writes.
        const QString napok = ctx.row.value(0).toString();
        const bool total = napok == totalRow;
        QColor colour;
        if (!total) {
            // Weekdays on the paper's white: a fill would cover the rule above the row.
            colour = analysis::IsHetvege(napok, Ev, Ho) ? kSilver : QColor();
            band.setBackground(colour);
        }
        // Texts qdbV0..qdbV<last> are restyled per row: the total row bold in totalPt, day rows in
        // dayPt.
        for (int i = 0; i <= last; ++i) {
            auto* t = ctx.report.dataText(QStringLiteral("qdbV%1").arg(i));
            t->setFont({.size = total ? totalPt : dayPt, .bold = total});
            // The total row keeps the colour of the row before it.
            if (!total)
                t->setBackground(colour);
        }
    });
}

TqrpLetszHo::TqrpLetszHo()
    : MonthReport(QStringLiteral("qrpLetszHo"), QStringLiteral("Havi létszámösszesítő"), {QStringLiteral("qrlHonap")})
{
    // The day column is kDayWidth wide, holding "Nap/étk." and qdbV0 bound to Napok.
    constexpr double day = kDayWidth;
    titles = head->addChild(QStringLiteral("ChildBand1"), 12);
    titles->setFrame(Qt::BottomEdge);
    auto* nap = titles->addLabel(QStringLiteral("QRLabel4"), QStringLiteral("Nap/étk."), {0, 1, day - 1, 5});
    nap->setBold(true);
    Band* detail = addDetail(QStringLiteral("QRBand2"), 5);
    detail->setFrame(Qt::BottomEdge, 1);
    detail->addDataText(QStringLiteral("qdbV0"), QStringLiteral("Napok"), {0.5, 0.5, day - 1, 4});
    // The meal columns: placed by SetColumns.
    for (int i = 1; i <= kColumns; ++i) {
        // Meal names wrap inside their column, smaller where a long one needs it.
        auto* title = titles->addMemo(QStringLiteral("qdbC%1").arg(i), {});
        title->setFont({.size = 7, .bold = true});
        title->setAlignment(kTopCentre);
        title->setFit(6);
        auto* v = detail->addDataText(QStringLiteral("qdbV%1").arg(i), QString(), {});
        v->setAlignment(kTopRight);
        // A month's total is made smaller rather than lose a digit or run into its neighbour.
        v->setFit(7, false);
        titles->addVLine(QStringLiteral("qrvC%1").arg(i), {});
        detail->addVLine(QStringLiteral("qrvV%1").arg(i), {});
    }
    // Until FillReport names the count, all kColumns are spread across the page.
    SetColumns(kColumns);
    // The matrix's closing border.
    titles->addVLine(QStringLiteral("qrvCVeg"), {kWidth - 0.2, 0, 0.2, 12.0});
    detail->addVLine(QStringLiteral("qrvVVeg"), {kWidth - 0.2, 0, 0.2, 5.0});
    // Covers the day text and every meal column; days and total both print at 10 pt.
    shadeDays(kColumns, analysis::kLetszHoOssz, 10, 10);
    // No row count: the day rows are not records to count.
    addSummaryBand(8, false);
}

void TqrpLetszHo::SetColumns(int n)
{
    // A count out of range is clamped; max(n, 1) avoids a division by zero when n is 0.
    n = std::clamp(n, 0, kColumns);
    // For example, with 150 mm left after the day column and n = 3, each column is 50 mm, and
    // column 2 starts 50 mm right of the day column.
    const double col = (kWidth - kDayWidth) / std::max(n, 1);
    for (int i = 1; i <= kColumns; ++i) {
        const QString title = QStringLiteral("qdbC%1").arg(i), value = QStringLiteral("qdbV%1").arg(i);
        const QString titleRule = QStringLiteral("qrvC%1").arg(i), valueRule = QStringLiteral("qrvV%1").arg(i);
        for (const QString& name : {title, value, titleRule, valueRule})
            find(name)->setEnabled(i <= n);
        if (i > n)
            continue;
        const double x = kDayWidth + col * (i - 1);
        // Title and value are 1 mm narrower than the column; the rules are centred on its left
        // edge.
        find(title)->setGeometryMm({x + 0.5, 1, col - 1, 10.5});
        find(value)->setGeometryMm({x, 0.5, col - 1, 4});
        find(titleRule)->setGeometryMm({x - 0.1, 0, 0.2, 12.0});
        find(valueRule)->setGeometryMm({x - 0.1, 0, 0.2, 5.0});
    }
}

void TqrpLetszHo::SetLabelCaption(const QString& name, const QString& text)
{
    // The qdbC titles are memos, made that way in the constructor; any other name goes through
    // label().
    if (auto* m = dynamic_cast<report::Memo*>(find(name)))
        m->setText(text);
    else
        label(name)->setText(text);
}

void TqrpLetszHo::SetDBTextField(const QString& name, const QString& field)
{
    // Binds the value text to the work-table field named by a meal code.
    dataText(name)->setField(field);
}

TqrpAnyagHo::TqrpAnyagHo()
    : MonthReport(QStringLiteral("qrpAnyagHo"), QStringLiteral("Havi anyagfelhasználás"),
                  {QStringLiteral("qrlHonap"), QStringLiteral("qrlMozgnem")})
{
    report::ColumnLayout layout{.firstText = 0, .textHeight = 5, .gap = 1, .leftPad = 1};
    std::vector<report::Column> cols{Col(u"Napok", "Napok", 42), Col(u"Anyagfelhasználás", "Anyagfelh", 40, kMoney),
                                     Col(u"Normakeret", "Normakeret", 38, kMoney),
                                     Col(u"Beállás [Ft]", "Beallas", 38, kMoney),
                                     Col(u"Beállás [%]", "BeSzazalek", 32, QStringLiteral("###,##0.00"))};
    // The texts are named qdbV0..qdbV4 so that shadeDays(4, …) finds all five.
    for (size_t i = 0; i < cols.size(); ++i)
        cols[i].text = QStringLiteral("qdbV%1").arg(i);
    addColumns(cols, layout)->setFrame(Qt::BottomEdge, 1);
    // The month's total row prints at 12 pt, the days at 10 pt.
    shadeDays(4, analysis::kAnyagHoOsszesen, 12, 10);
    addSummaryBand(8, false);
}

// ---------------------------------------------------------------- balance

TqrpBeallas::TqrpBeallas()
    // The caller always replaces the title.
    : LekReport(QStringLiteral("qrpBeallas"), QStringLiteral("Beállás lista"),
                {QStringLiteral("qrlHonap"), QStringLiteral("qrlMozgnem")}, QStringLiteral("qrlCim"))
{
    // Four caption/value lines at y = 8, 13.5, 19 and 24.5 mm; the right-aligned values from 90 to
    // 150 mm are named for the screen to fill.
    Band* summary = addSummary(QStringLiteral("QRBand3"), 30);
    summary->addLabel(QStringLiteral("QRLabel30"), QStringLiteral("Összesítés:"), {0, 1.5, 25, 5})
        ->setFont({.size = 10, .bold = true, .underline = true});
    const std::pair<const char16_t*, const char*> lines[] = {{u"Normakeret:", "qrlNorma"},
                                                             {u"Alapanyag felhasználás:", "qrlAnyag"},
                                                             {u"Eltérés", "qrlElteres"},
                                                             {u"Beállás:", "qrlSzazalek"}};
    double y = 8;
    for (const auto& [caption, name] : lines) {
        // The captions are fixed text and get no name.
        summary->addLabel(QString(), QString::fromUtf16(caption), {30, y, 60, 5})->setBold(true);
        auto* v = summary->addLabel(QLatin1String(name), QString(), {90, y, 60, 5});
        v->setBold(true);
        v->setAlignment(kTopRight);
        y += 5.5;
    }
    shell::AddSignatureBand(summary, kWidth, {.dots = 8, .title = 9});
}

// ---------------------------------------------------------------- material lists

AnyaglistaReport::AnyaglistaReport(const QString& name, const QString& title)
    : LekReport(name, title, {QStringLiteral("qrlDatum")})
{
    // Five pairs of meal and headcount labels follow the parameter lines, each 1 mm higher. For
    // example, one parameter line gives paramBottom 31, labels at 30…50 mm and a header 57 mm tall
    // instead of 32.
    double y = paramBottom;
    for (int i = 1; i <= 5; ++i) {
        head->addLabel(QStringLiteral("qrlEtkezes%1").arg(i), QString(), {kParamX, y - 1, 110, kLine});
        auto* l = head->addLabel(QStringLiteral("qrlLetsz%1").arg(i), QString(), {140, y - 1, 40, kLine});
        l->setAlignment(kTopRight);
        y += kLine;
    }
    head->setHeightMm(y + 1);
    Band* summary = addSummary(QStringLiteral("QRBand3"), 14);
    summary->setFrame(Qt::TopEdge);
    // Two by two: a figure in the millions needs more than a quarter of the width.
    const char* names[] = {"qrlNorma", "qrlAnyag", "qrlElteres", "qrlSzazalek"};
    // i % 2 picks the left or right half (0 or 95 mm), and i / 2 picks the row (1.5 or 7.5 mm).
    for (int i = 0; i < 4; ++i)
        summary->addLabel(QLatin1String(names[i]), QString(), {(i % 2) * 95.0, 1.5 + (i / 2) * 6.0, 94, 5})
            ->setBold(true);
    shell::AddSignatureBand(summary, kWidth, {.dots = 8, .title = 9});
}

TqrpRepBeallasKisz::TqrpRepBeallasKisz()
    : AnyaglistaReport(QStringLiteral("qrpRepBeallasKisz"), QStringLiteral("Étkezésre anyaglista részletes"))
{
    // Groups the rows by EtkKod. The 14 mm header holds the meal line, the column titles from 7
    // mm, and a rule at 13 mm.
    report::GroupBand* group = addGroup(QStringLiteral("QRGroup1"), QStringLiteral("EtkKod"), 14);
    group->addLabel(QStringLiteral("QRLabel10"), QStringLiteral("Étkezés:"), {0, 1, 20, 5})->setBold(true);
    group->addDataText(QStringLiteral("QRDBText10"), QStringLiteral("EtkTip"), {21, 1, 120, 5})->setBold(true);
    // The column titles stand under the meal, the lines under them.
    Band* lines = addDetail(QStringLiteral("QRBand2"), 5);
    const std::vector<report::Column> cols{Col(u"Fők sz.", "FokSzam", 16),  Col(u"Nyilvsz.", "Nyilvszam", 18),
                                           Col(u"Megnevezés", "Amegn", 76),  Col(u"Mennyiség", "Menny", 28,
                                                                                 QStringLiteral("### ### ##0.000")),
                                           Col(u"Me.", "Amert", 14),         Col(u"Nettó ár", "Netto", 38, kMoney)};
    report::ColumnLayout layout{.headingTop = 7, .textHeight = 4.5, .gap = 1, .leftPad = 1};
    // The titles go into the group header rather than the page header, so they repeat for each
    // meal.
    report::AddColumns(group, lines, cols, layout);
    group->addHLine(QString(), {0, 13, kWidth, 0.2});
    Band* foot = group->addFooter(QStringLiteral("QRBand4"), 7);
    auto* sum = foot->addSum(QStringLiteral("QRExpr3"), QStringLiteral("Netto"), {100, 1, 90, 5},
                             QStringLiteral("### ### ##0.00 Ft"));
    // The footer's sum restarts with each meal, giving that meal's net total.
    sum->setResetGroup(group);
    sum->setBold(true);
    sum->setAlignment(kTopRight);
}

TqrpLekBeallasKiszTab::TqrpLekBeallasKiszTab()
    : AnyaglistaReport(QStringLiteral("qrpLekBeallasKiszTab"), QStringLiteral("Étkezésre anyaglista"))
{
    // The flat variant puts its titles in the page header through addColumns.
    addColumns({Col(u"Nyilvsz.", "Nyilvszam", 20), Col(u"Megnevezés", "Amegn", 90),
                Col(u"Mennyiség", "Menny", 30, QStringLiteral("### ### ##0.000")), Col(u"Me.", "Amert", 14),
                Col(u"Nettó ár", "Netto", 36, kMoney)},
               {.gap = 1, .leftPad = 1});
}

// ---------------------------------------------------------------- actual usage

namespace {

// Three lines carry two labels: the first is 80 mm wide, and the second starts at 110 mm and runs
// to the edge.
const ParamRows kAnyagFelhParams{{{QStringLiteral("qrlDatum"), 80}, {QStringLiteral("qrlFokszam")}},
                                 {{QStringLiteral("qrlAnyag"), 80}, {QStringLiteral("qrlMozgnem")}},
                                 {{QStringLiteral("qrlPartner"), 80}, {QStringLiteral("qrlAcsop")}},
                                 {{QStringLiteral("qrlAfa")}}};

}  // namespace

void LekReport::addSummedColumns(const std::vector<report::Column>& cols, int summed)
{
    // Eight-point fonts let the many columns fit.
    report::ColumnLayout layout{.textHeight = 4.5, .gap = 1, .leftPad = 1, .headingPt = 8, .textPt = 8};
    titles = head->addChild(QStringLiteral("ChildBand1"), layout.headingTop + layout.headingHeight + 1);
    titles->setFrame(Qt::BottomEdge);
    Band* detail = addDetail(QStringLiteral("QRBand2"), layout.textTop + layout.textHeight + 0.5);
    // xs holds each column's left edge, so the sums line up under their columns.
    const std::vector<double> xs = report::AddColumns(titles, detail, cols, layout);
    Band* summary = addSummaryBand(8, true);
    // The last `summed` columns get totals; names start at QRExpr2 + i, so they never clash with
    // QRExpr1, the row count.
    for (size_t i = cols.size() - size_t(summed); i < cols.size(); ++i) {
        auto* sum = summary->addSum(QStringLiteral("QRExpr%1").arg(i + 2), cols[i].field,
                                    {xs[i], 1.5, cols[i].width - layout.gap, 5}, QStringLiteral("###,###,##0.00 Ft"));
        sum->setAlignment(kTopRight);
        sum->setBold(true);
        // A year of a large kitchen prints smaller rather than into the next sum.
        sum->setFit(5);
    }
}

TqrpAnyagFelhReszl::TqrpAnyagFelhReszl()
    : LekReport(QStringLiteral("qrpAnyagFelhReszl"), QStringLiteral("Anyagfelhasználás"), kAnyagFelhParams, true)
{
    const QString menny = QStringLiteral("###,###,##0.000");
    // The widths add up to 277 mm, the landscape width.
    addSummedColumns({Col(u"Fők. sz.", "Fokszla", 13), Col(u"Anyagkód", "NyilvSzam", 16),
                    Col(u"Megnevezés", "AnyagNev", 62), Col(u"Mért.", "Mertegys", 12),
                    Col(u"Nyilv. ár", "NyilvAr", 22, kMoney), Col(u"Menny. BE", "BeMenny", 22, menny),
                    Col(u"Menny. KI", "KiMenny", 22, menny), Col(u"M. egyenleg", "Menny", 22, menny),
                    Col(u"Érték BE", "BeErt", 28, kMoney), Col(u"Érték KI", "KiErt", 28, kMoney),
                    Col(u"Ért. egyenleg", "Ertek", 30, kMoney)},
                     3);
}

TqrpAnyagFelh::TqrpAnyagFelh()
    : LekReport(QStringLiteral("qrpAnyagFelh"), QStringLiteral("Anyagfelhasználás"), kAnyagFelhParams)
{
    // The widths add up to 190 mm, like the headcount list.
    addSummedColumns({Col(u"Mozgnem", "MozgnemKod", 18), Col(u"Megnevezés", "Mozgasnem", 70),
                    Col(u"Érték BE", "BeErt", 34, kMoney), Col(u"Érték KI", "KiErt", 34, kMoney),
                    Col(u"Ért. egyenleg", "Ertek", 34, kMoney)},
                     3);
}

}  // namespace gabrolix::analysisforms
