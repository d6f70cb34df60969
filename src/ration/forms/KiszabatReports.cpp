/*
 * Builds the four printed ration lists on one shared frame. The KiszabatReport constructor lays
 * out the page header. Each subclass constructor then calls addColumns, which hangs the column
 * titles off the header and creates the detail band, and then addSummaryBand for the summary and
 * signature bands. Components are looked up later by name (label, dataText), so names such as
 * QRLabel5, QRLabel6 and the QRDBText ones are what callers and the print hooks rely on. Fill and
 * BindDataSet attach the rows; TqrpKisz04 overrides BindDataSet to blank the heading fields its
 * data lacks.
 */
#include "ration/forms/KiszabatReports.h"

#include <algorithm>
#include <tuple>

#include "db/DataSet.h"
#include "db/Value.h"
#include "shell/ReportFrame.h"

namespace gabrolix::rationforms {

using report::Band;
using report::RectMm;
using report::SysData;
using report::kPortraitWidth;
using report::kSilver;
using report::kTopCentre;
using report::kTopLeft;
using report::kTopRight;

namespace {


}  // namespace

KiszabatReport::KiszabatReport(const QString& name, const QString& title, const QString& subtitle) : Report(name)
{
    setMarginsMm(10);
    setFirstPageHeader(true);
    setLastPageFooter(true);
    setPrintIfEmpty(true);
    setHeadingLabel(QStringLiteral("QRLabel1"));

    // The header band is 40 high; its lowest components start at 34.5 and are 4.5 high, so they
    // end at 39, inside it.
    head = addPageHeader(QStringLiteral("QRBand1"), 40);
    head->setFrame(Qt::TopEdge | Qt::BottomEdge);
    head->addImage(QStringLiteral("QRImage1"), {0, 1, 40, 20});
    head->addLabel(QStringLiteral("QRLabel1"), title, {42, 1, 0, 0})->setFont({.size = 18, .bold = true});
    // Here subtitle is the component's name, not its text. The line starts as two spaces, and
    // callers set the text by that name.
    head->addLabel(subtitle, QStringLiteral("  "), {42, 10, 60, 3.5})->setFontSize(7);
    head->addLabel(QStringLiteral("qrlTulajdonos"), QString(), {42, 14, 0, 0})->setFontSize(8);
    head->addLabel(QStringLiteral("qrlFelhasznalo"), QString(), {42, 18.5, 0, 0})->setFontSize(8);

    // The caption ends at 176 and the page number runs from 177 to 190. That is the same right
    // edge as QRSysData2 (145 + 45) and the row count (178 + 12).
    auto* page = head->addLabel(QStringLiteral("QRLabel2"), QStringLiteral("Oldal:"), {150, 1, 26, 6});
    page->setFont({.size = 12, .bold = true});
    page->setAlignment(kTopRight);
    head->addSysData(QStringLiteral("QRSysData1"), SysData::Kind::PageNumber, {177, 1, 13, 6})
        ->setFont({.size = 12, .bold = true});

    // The two caller-filled information lines are centred over 20..170 and stacked 5 apart.
    auto* line1 = head->addLabel(QStringLiteral("QRLabel5"), QString(), {20, 24, 150, 5});
    line1->setAlignment(kTopCentre);
    line1->setBold(true);
    auto* line2 = head->addLabel(QStringLiteral("QRLabel6"), QString(), {20, 29, 150, 5});
    line2->setAlignment(kTopCentre);
    line2->setBold(true);
    head->addLabel(QStringLiteral("qrlRaktar"), QString(), {95, 34.5, 50, 4.5})->setFontSize(8);
    auto* when = head->addSysData(QStringLiteral("QRSysData2"), SysData::Kind::DateTime, {145, 34.5, 45, 4.5});
    when->setFontSize(8);
    when->setAlignment(kTopRight);
}

// Designated initializers must follow the declaration order of report::Column. The component name
// goes into .text.
report::Column KiszabatReport::Col(const QString& caption, const QString& field, const QString& component,
                                   double width, Qt::Alignment alignment, const QString& mask)
{
    return {.caption = caption, .field = field, .width = width, .mask = mask, .text = component, .alignment = alignment};
}

void KiszabatReport::addColumns(const std::vector<Column>& columns, double fontSize, bool titlesLine,
                                bool detailRuled)
{
    // Needs head, which the constructor sets, so it must run after construction. A second call
    // would replace titles with a new band.
    titles = head->addChild(QStringLiteral("ChildBand1"), 8);
    // The title band is ruled in one of two ways: a line shape at 7.5 inside its height of 8, or a
    // frame on its bottom edge.
    if (!titlesLine)
        titles->setFrame(Qt::BottomEdge);
    // The detail is 6 high for text above 9 pt, else 5. TqrpKiszabat and TqrpKisz04 (10 pt) get 6;
    // TqrpKisz01 and TqrpKisz02 (8 pt) get 5.
    Band* detail = addDetail(QStringLiteral("QRBand2"), fontSize > 9 ? 6 : 5);
    if (detailRuled)
        detail->setFrame(Qt::BottomEdge, 1);
    // A left-aligned column keeps a gap to the column before it.
    report::AddColumns(titles, detail, columns,
                       {.firstHeading = 20, .headingTop = 1.5, .textHeight = fontSize > 9 ? 5.0 : 4.0, .gap = 1,
                        .leftPad = 2, .headingPt = std::min(9.0, fontSize), .textPt = fontSize});
    if (titlesLine)
        titles->addHLine(QStringLiteral("QRShape1"), {0, 7.5, kPortraitWidth, 0});
}

void KiszabatReport::addSummaryBand(bool normLines)
{
    // With norm lines the band holds two rows (tops 1.5 and 7, height 5, the count 6 high from 7
    // to 13), so it is 13 high; else 9.
    Band* summary = addSummary(QStringLiteral("QRBand3"), normLines ? 13 : 9);
    summary->setFrame(Qt::TopEdge | Qt::BottomEdge);
    summary->addLabel(QStringLiteral("QRLabel3"), QStringLiteral("Összesítés:"), {0, 1.5, 25, 5})
        ->setFont({.size = 10, .bold = true, .underline = true});
    // The row count stands at the right of the last line, its caption in a box that holds it.
    const double countTop = normLines ? 7.0 : 1.5;
    if (normLines) {
        // The screen's information lines: their figures have any length, so they print smaller
        // when they must, never cut. The norm line has the band's whole width: its three
        // amounts fit it at any sum a day's money can make.
        for (const auto& [name, y, w] : {std::tuple{"QRLabel14", 1.5, 164.0}, std::tuple{"QRLabel13", 7.0, 126.0}}) {
            auto* line = summary->addLabel(QLatin1String(name), QString(), {26, y, w, 5});
            line->setFontSize(9);
            line->setFit(6, false);
        }
    }
    auto* rowsCaption =
        summary->addLabel(QStringLiteral("QRLabel4"), QStringLiteral("Sorok száma:"), {153, countTop, 25, 6});
    rowsCaption->setFontSize(10);
    rowsCaption->setAlignment(kTopRight);
    // The count of printed detail rows.
    auto* count = summary->addCount(QStringLiteral("QRExpr1"), {178, countTop, 12, 6});
    count->setFontSize(10);
    count->setAlignment(kTopRight);

    // The signature band is ruled on top to part it from the summary.
    shell::AddSignatureBand(summary, kPortraitWidth, {.dots = 8, .title = 9})->setFrame(Qt::TopEdge);
}

// Virtual, and Fill calls it, so a subclass override such as TqrpKisz04's also runs through Fill.
void KiszabatReport::BindDataSet(db::DataSet* ds)
{
    bindRows(ds);
}

void KiszabatReport::Fill(shell::WorkContext& ctx, db::DataSet* ds, const QString& datum, const QString& etkezesek)
{
    // The header comes first, then the rows, then the two information lines looked up by name.
    shell::FillReportHeader(*this, ctx);
    BindDataSet(ds);
    label(QStringLiteral("QRLabel6"))->setText(datum);
    label(QStringLiteral("QRLabel5"))->setText(etkezesek);
}

TqrpKiszabat::TqrpKiszabat()
    : KiszabatReport(QStringLiteral("qrpKiszabat"), QStringLiteral("Kiszabat, kiadás"), QStringLiteral("QRLabel15"))
{
    // The column widths add up to 190 (17 + 19 + 72 + 24 + 29 + 29), the same right edge as the
    // header.
    addColumns({Col(QStringLiteral("Fők. sz."), QStringLiteral("FokSzam"), QStringLiteral("QRDBText1"), 17, kTopCentre),
                Col(QStringLiteral("Anyagkód"), QStringLiteral("Nyilvszam"), QStringLiteral("QRDBText2"), 19, kTopCentre),
                Col(QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes"), QStringLiteral("QRDBText3"), 72, kTopLeft),
                Col(QStringLiteral("Mennyiség"), QStringLiteral("Mennyiseg"), QStringLiteral("QRDBText4"), 24, kTopRight),
                Col(QStringLiteral("Raktárkészlet"), QStringLiteral("KeszletMennyiseg"), QStringLiteral("QRDBText5"), 29,
                 kTopRight),
                Col(QStringLiteral("Mértékegység"), QStringLiteral("Mertekegyseg"), QStringLiteral("QRDBText6"), 29,
                 kTopLeft)},
               10, true, true);
    // True adds QRLabel14 and QRLabel13, which callers of this report fill.
    addSummaryBand(true);

    // A total its stock does not cover prints on silver; by position, as in TmpKiszabat_2.db.
    detail()->setBeforePrint([](Band& band, report::PrintContext& ctx) {
        // Reads fields 3 and 4 by position, not by name, so the row layout must keep quantity at 3
        // and stock at 4. Example: quantity 3, stock 2.5 gives silver; stock 3 gives white.
        const double menny = db::VariantToDouble(ctx.row.value(3));
        const double keszlet = db::VariantToDouble(ctx.row.value(4));
        const QColor colour = keszlet < menny ? kSilver : QColor(Qt::white);
        band.setBackground(colour);
        // Each text has its own background, so all six texts created above get the band's colour
        // too; white is set explicitly so that each row is decided afresh.
        for (int i = 1; i <= 6; ++i)
            ctx.report.dataText(QStringLiteral("QRDBText%1").arg(i))->setBackground(colour);
    });
}

TqrpKisz01::TqrpKisz01(bool withDate)
    : KiszabatReport(QStringLiteral("qrpKisz01"), QStringLiteral("Kiszabat, étkezések"), QStringLiteral("QRLabel13"))
{
    // A range's rows of one dish differ only by their day: then the date leads, and
    // the names give it room. "Mértékegység" keeps room for its whole heading.
    std::vector<Column> columns;
    // Both layouts sum to 190: with the date 20+14+26+47+15+22+20+26, without it
    // 14+34+58+15+22+21+26.
    if (withDate)
        columns.push_back(Col(QStringLiteral("Dátum"), QStringLiteral("Datum"), QStringLiteral("QRDBText8"), 20, kTopLeft));
    columns.insert(columns.end(),
                   {Col(QStringLiteral("Étk. kód"), QStringLiteral("EtkKod"), QStringLiteral("QRDBText1"), 14, kTopCentre),
                    Col(QStringLiteral("Étkezés név"), QStringLiteral("EtkTip"), QStringLiteral("QRDBText2"),
                        withDate ? 26 : 34, kTopLeft),
                    Col(QStringLiteral("Ételnév"), QStringLiteral("Megnevezes"), QStringLiteral("QRDBText3"),
                        withDate ? 47 : 58, kTopLeft),
                    Col(QStringLiteral("Létszám"), QStringLiteral("Letszam"), QStringLiteral("QRDBText7"), 15, kTopRight),
                    Col(QStringLiteral("Mennyiség/fő"), QStringLiteral("Mennyiseg"), QStringLiteral("QRDBText4"), 22,
                        kTopRight),
                    Col(QStringLiteral("Össz me."), QStringLiteral("Osszes"), QStringLiteral("QRDBText5"),
                        withDate ? 20 : 21, kTopRight),
                    Col(QStringLiteral("Mértékegység"), QStringLiteral("Mertekegyseg"), QStringLiteral("QRDBText6"), 26,
                        kTopLeft)});
    addColumns(columns, 8, true, true);
    addSummaryBand(false);
}

TqrpKisz02::TqrpKisz02()
    : KiszabatReport(QStringLiteral("qrpKisz02"), QStringLiteral("Kiszabat, receptek"), QStringLiteral("QRLabel13"))
{
    // 100 + 26 + 30 + 34 = 190.
    addColumns({Col(QStringLiteral("Ételnév"), QStringLiteral("Megnevezes"), QStringLiteral("QRDBText3"), 100, kTopLeft),
                Col(QStringLiteral("Létszám"), QStringLiteral("Letsz"), QStringLiteral("QRDBText7"), 26, kTopRight),
                Col(QStringLiteral("Össz me."), QStringLiteral("Osszes"), QStringLiteral("QRDBText5"), 30, kTopRight),
                Col(QStringLiteral("Mértékegység"), QStringLiteral("Mertekegyseg"), QStringLiteral("QRDBText6"), 34,
                 kTopLeft)},
               8, true, true);
    addSummaryBand(false);
}

TqrpKisz04::TqrpKisz04()
    : KiszabatReport(QStringLiteral("qrpKisz04"), QStringLiteral("Kiszabat, anyagok"), QStringLiteral("QRLabel15"))
{
    // 17 + 19 + 72 + 24 + 29 + 29 = 190; only the price column has a display mask.
    const std::vector<Column> columns{
        Col(QStringLiteral("Fők. sz."), QStringLiteral("FokonyviSzam"), QStringLiteral("QRDBText1"), 17, kTopCentre),
        Col(QStringLiteral("Anyagkód"), QStringLiteral("Nyilvszam"), QStringLiteral("QRDBText2"), 19, kTopCentre),
        Col(QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes_1"), QStringLiteral("QRDBText3"), 72, kTopLeft),
        Col(QStringLiteral("Mennyiség"), QStringLiteral("Mennyiseg"), QStringLiteral("QRDBText4"), 24, kTopRight),
        Col(QStringLiteral("Mértékegység"), QStringLiteral("Megnevezes_2"), QStringLiteral("QRDBText6"), 29, kTopLeft),
        Col(QStringLiteral("Anyagár"), QStringLiteral("Anyagar"), QStringLiteral("QRDBText5"), 29, kTopRight,
         QStringLiteral("###,###,##0.00"))};
    // The group band stands between the column titles and the detail band: made
    // before the columns so that the detail follows it.
    auto* group = addGroup(QStringLiteral("QRGroup1"), QStringLiteral("Print"), 11);
    // The band is 11 high: two text rows, at 1 and at 5.5, each 5 high, end at 10.5.
    group->setFrame(Qt::TopEdge);
    const report::FontSpec bold{.size = 10, .bold = true};
    group->addDataText(QStringLiteral("QRDBText7"), QStringLiteral("Datum"), {0, 1, 30, 5})->setFont(bold);
    group->addDataText(QStringLiteral("QRDBText8"), QStringLiteral("Etktip"), {32, 1, 90, 5})->setFont(bold);
    auto* letszam = group->addDataText(QStringLiteral("QRDBText9"), QStringLiteral("Letszam"), {125, 1, 65, 5});
    letszam->setFont(bold);
    letszam->setPrefix(QStringLiteral("Létszám: "));
    group->addDataText(QStringLiteral("QRDBText10"), QStringLiteral("Megnevezes"), {32, 5.5, 158, 5})->setFont(bold);
    // Titles ruled below the band instead of by a line, and no rule under each detail row, so the
    // group frames mark the blocks.
    addColumns(columns, 10, false, false);
    addSummaryBand(false);
}

void TqrpKisz04::BindDataSet(db::DataSet* ds)
{
    // The base binding runs first so that the texts look up fields in this dataset.
    KiszabatReport::BindDataSet(ds);
    // The key field Print must be there; the heading's fields need not.
    for (const char* name : {"QRDBText7", "QRDBText8", "QRDBText9", "QRDBText10"}) {
        report::DataText* t = dataText(QLatin1String(name));
        // The field is cleared only when ds is non-null, has fields and lacks that name. A null or
        // field-less ds keeps every field. Example: data with no Datum field blanks QRDBText7
        // only.
        if (ds && ds->FieldCount() > 0 && ds->FieldIndex(t->field()) < 0)
            t->setField(QString());
    }
}

}  // namespace gabrolix::rationforms
