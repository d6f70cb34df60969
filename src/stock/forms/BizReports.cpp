/*
 * Builds the receipt and issue print layouts in one shared constructor. Kind only picks the report
 * name, the title, the spacing of the VAT caption, the summary height and the closing line or
 * signature band. The layout is a page header with a child band of column titles, the item detail
 * band, a group on BizSzam;Datum with its own header and footer, and a grand-total summary. The
 * object names given here are how the members find their parts again: for example, SetRangeLine
 * looks up QRLabel1 by name.
 */
#include "stock/forms/BizReports.h"

#include "report/Columns.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "shell/ReportFrame.h"
#include "stock/forms/EvRange.h"

namespace gabrolix::stockforms {

using report::Band;
using report::RectMm;
using report::SysData;

namespace {

// Quantities show up to three decimals with thousands grouping. kDate is the mask of the document
// date in the group header.
const QString kQuantity = QStringLiteral("###,###,##0.###");
const QString kDate = QStringLiteral("yyyy. MM. dd.");

// One column of the item line: its title (none: shares the one before), the data
// text's name and field, x and width (mm), alignment and mask.
report::Column Col(const char16_t* title, const char* name, const char* field, double x, double w,
                   Qt::Alignment align, const QString& mask = {})
{
    return {.caption = title ? QString::fromUtf16(title) : QString(), .field = QLatin1String(field), .width = w,
            .mask = mask, .text = QLatin1String(name), .x = x, .alignment = align};
}

}  // namespace

BizReport::BizReport(Kind kind)
    : Report(kind == Kind::Receipt ? QStringLiteral("qrpBevbiz") : QStringLiteral("qrpKibiz"))
{
    const bool receipt = kind == Kind::Receipt;
    setMarginsMm(10);
    setPrintIfEmpty(true);
    setDefaultFont({.size = 9});
    setHeadingLabel(QStringLiteral("qrlCim"));

    // Page header: logo, title, institution, user, store room, the range line, page and time.
    Band* head = addPageHeader(QStringLiteral("QRBand1"), 33);
    head->addImage(QStringLiteral("QRImage1"), {0, 0, 32, 20});
    head->addLabel(QStringLiteral("qrlCim"),
                   receipt ? QStringLiteral("Bevételi bizonylat") : QStringLiteral("Kiadási bizonylat"), {36, 0, 0, 0})
        ->setFont({.size = 16, .bold = true});
    head->addLabel(QStringLiteral("qrlTulajdonos"), QString(), {36, 11.5, 0, 5});
    head->addLabel(QStringLiteral("qrlFelhasznalo"), QString(), {36, 16.5, 0, 5});
    head->addLabel(QStringLiteral("qrlRaktar"), QString(), {36, 21.5, 0, 5});
    head->addLabel(QStringLiteral("QRLabel1"), QString(), {36, 27, 120, 5})->setBold(true);
    auto* page = head->addLabel(QStringLiteral("QRLabel2"), QStringLiteral("Oldal:"), {150, 0, 27, 5});
    page->setBold(true);
    page->setAlignment(report::kTopRight);
    // The page number sits at x 178, right after the "Oldal:" label, which ends at 177.
    head->addSysData(QStringLiteral("QRSysData1"), SysData::Kind::PageNumber, {178, 0, 12, 5})->setBold(true);
    head->addSysData(QStringLiteral("QRSysData2"), SysData::Kind::DateTime, {130, 6, 60, 5})->setAlignment(report::kTopRight);

    // The column titles under the page header; the item line under them.
    std::vector<report::Column> columns = {
        Col(u"Fksz. Nysz.", "QRDBText11", "FokSzla", 0, 7, report::kTopLeft),
        Col(nullptr, "QRDBText12", "NyilvSzam", 7, 10, report::kTopLeft),
        Col(u"Anyag neve", "QRDBText2", "Megnevezes", 19, 43, report::kTopLeft),
        Col(u"Tétel me.", "QRDBText4", "TetelMenny", 62, 17, report::kTopRight, kQuantity),
        Col(u"Mért.", "QRDBText3", "Megnevezes_2", 80, 15, report::kTopLeft),
        Col(u"Készlet me.", "QRDBText5", "KeszletMenny", 95, 18, report::kTopRight, kQuantity),
        Col(u"Nyilv. ár", "QRDBText1", "KiAr", 113, 16, report::kTopRight, kMoneyMask),
        Col(u"Nettó ár", "QRDBText6", "TetelErtek", 129, 19, report::kTopRight, kMoneyMask),
        Col(nullptr, "QRDBText7", "AfaErtek", 148, 16, report::kTopRight, kMoneyMask),
        Col(u"Bruttó ár", "QRDBText8", "Brutto", 172, 18, report::kTopRight, kMoneyMask),
    };
    // The "Fksz. Nysz." title spans both the FokSzla column (0..7) and the NyilvSzam column
    // (7..17), since NyilvSzam has no title of its own.
    columns[0].headingWidth = 17;  // over the ledger and the material number
    Band* titles = head->addChild(QStringLiteral("ChildBand1"), 7);
    Band* item = addDetail(QStringLiteral("QRBand2"), 5);
    // Each Column gives one caption in the titles band and one data text in the item band, at the
    // same x and width.
    report::AddColumns(titles, item, columns,
                       {.textTop = 0.3, .textHeight = 4.5, .gap = 1, .headingPt = 8, .textPt = 8});
    // "ÁFA érték" and its rate share one title.
    auto* vat =
        titles->addLabel(QStringLiteral("QRLabel12"),
                         receipt ? QStringLiteral("ÁFA érték    %") : QStringLiteral("ÁFA érték   %"), {148, 1, 23.5, 5});
    vat->setBold(true);
    vat->setFontSize(8);
    vat->setAlignment(report::kTopRight);
    // The rate comes from the dataset's AFA field, shown in percent with at most one decimal.
    auto* rate = item->addDataText(QStringLiteral("QRDBText17"), QStringLiteral("AFA"), {164, 0.3, 7.5, 4.5},
                                   QStringLiteral("##0.# %"));
    rate->setFontSize(8);
    rate->setAlignment(report::kTopRight);
    rate->setFit(6, false);
    // The document key rides along outside the printed area.
    item->addDataText(QStringLiteral("QRDBText9"), QStringLiteral("BizSzam"), {0, 0, 0.1, 0.1})->setEnabled(false);
    item->addDataText(QStringLiteral("QRDBText10"), QStringLiteral("Datum"), {0, 0, 0.1, 0.1})->setEnabled(false);
    titles->addHLine(QStringLiteral("QRShape1"), {0, 6, report::kPortraitWidth, 0});

    // Document header: a new document whenever the number or the date changes.
    auto* doc = addGroup(QStringLiteral("QRGroup1"), QStringLiteral("BizSzam;Datum"), 12);
    doc->setFrame(Qt::TopEdge);
    // The counter gives each document of this print its running number, printed with a trailing
    // dot.
    auto* counter = doc->addCounter(QStringLiteral("QRExpr2"), {0, 1, 8, 5});
    counter->setSuffix(QStringLiteral("."));
    counter->setBold(true);
    doc->addLabel(QStringLiteral("QRLabel20"), QStringLiteral("Biz. szám:"), {9, 1, 20, 5})->setBold(true);
    doc->addDataText(QStringLiteral("QRDBText13"), QStringLiteral("BizSzam"), {30, 1, 20, 5})->setBold(true);
    doc->addDataText(QStringLiteral("QRDBText18"), QStringLiteral("Sorszam"), {52, 1, 24, 5});
    doc->addLabel(QStringLiteral("QRLabel21"), QStringLiteral("Dátum:"), {78, 1, 13, 5})->setBold(true);
    doc->addDataText(QStringLiteral("QRDBText14"), QStringLiteral("Datum"), {92, 1, 24, 5}, kDate);
    doc->addLabel(QStringLiteral("QRLabel22"), QStringLiteral("Mozgásnem:"), {118, 1, 22, 5})->setBold(true);
    doc->addDataText(QStringLiteral("QRDBText15"), QStringLiteral("Mozgnem"), {141, 1, 6, 5});
    doc->addDataText(QStringLiteral("QRDBText16"), QStringLiteral("Megnevezes_1"), {148, 1, 42, 5});
    doc->addDataText(QStringLiteral("QRDBText19"), QStringLiteral("Nev"), {9, 6.5, 181, 5});

    // Document footer: its item count and totals.
    Band* docFoot = doc->addFooter(QStringLiteral("QRBand4"), 7);
    docFoot->addLabel(QStringLiteral("QRLabel23"), QStringLiteral("Összesítés:"), {9, 1, 22, 5})->setBold(true);
    auto* docCount = docFoot->addCount(QStringLiteral("QRExpr3"), {32, 1, 16, 5});
    docCount->setSuffix(QStringLiteral(" tétel"));
    // The item count starts again at every document, while the summary's count at QRExpr7 runs
    // over the whole print.
    docCount->setResetGroup(doc);
    AddMoneySums(docFoot,
                 {{"QRExpr4", "TetelErtek", u"Nettó: ", 50, 1, 46},
                  {"QRExpr5", "AfaErtek", u"ÁFA: ", 97, 1, 46},
                  {"QRExpr6", "Brutto", u"Bruttó: ", 144, 1, 46}},
                 false, doc);

    // Grand totals.
    Band* summary = addSummary(QStringLiteral("QRBand3"), receipt ? 34 : 24);
    summary->setFrame(Qt::TopEdge | Qt::BottomEdge);
    summary->addLabel(QStringLiteral("QRLabel24"), QStringLiteral("Összesen:"), {0, 1.5, 20, 5})
        ->setFont({.size = 10, .bold = true});
    summary->addLabel(QStringLiteral("QRLabel25"), QStringLiteral("Tételek száma:"), {0, 7.5, 26, 5});
    summary->addCount(QStringLiteral("QRExpr7"), {26, 7.5, 14, 5});
    AddMoneySums(summary,
                 {{"QRExpr8", "TetelErtek", u"Nettó összes: ", 110, 7.5, 80},
                  {"QRExpr9", "AfaErtek", u"ÁFA összes: ", 110, 12.5, 80},
                  {"QRExpr10", "Brutto", u"Bruttó összes: ", 110, 17.5, 80}},
                 true);
    if (receipt) {
        summary->addLabel(
            QStringLiteral("QRLabel26"),
            QStringLiteral("Az anyagokat bevételezte: ......................................................."),
            {60, 27, 130, 5});
        // The receipt ends here, so only the issue document gets the signature band.
        return;
    }
    // The issue document's signature footer.
    shell::AddSignatureBand(summary, report::kPortraitWidth);
}

void BizReport::BindDataSet(db::DataSet* ds)
{
    bindRows(ds);
}

// The label is found by its object name, so the name given in the constructor must stay QRLabel1.
void BizReport::SetRangeLine(const QString& text)
{
    label(QStringLiteral("QRLabel1"))->setText(text);
}

// Both overloads format the dates with hu::DateToStr; the range form joins them with a single '-'.
QString BizReport::RangeText(const QDate& from, const QDate& to)
{
    return QStringLiteral("Dátumtartomány: ") + hu::DateToStr(from) + u'-' + hu::DateToStr(to);
}

QString BizReport::RangeText(const QDate& day)
{
    return QStringLiteral("Dátumtartomány: ") + hu::DateToStr(day);
}

TqrpBevbiz::TqrpBevbiz() : BizReport(Kind::Receipt)
{
}

TqrpKibiz::TqrpKibiz() : BizReport(Kind::Issue)
{
}

}  // namespace gabrolix::stockforms
