/*
 * Builds the printed layouts of the code-table lists and the helpers that retitle and show them.
 * The ListReport constructor lays out the page header band and keeps it in `head`. Each subclass
 * then calls addColumns, which hangs a column-title band under that header and adds one detail
 * band, and usually addSummaryBand, which closes the report with a row count. RetitleList relabels
 * a report that is already built by looking up its component names. ShowListReport binds a data
 * set, fills the header from the work context and hands the report to the shell for display.
 */
#include "master/forms/Reports.h"

#include "db/DataSet.h"
#include "shell/ReportFrame.h"

namespace gabrolix::master {

using report::RectMm;
using report::SysData;

namespace {
constexpr double kContentWidth = 190;  // A4 portrait within 10 mm margins
// Top-right alignment, used by the numeric month and average columns of TqrpVeszteseg.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;
}  // namespace

ListReport::ListReport(const QString& name, const QString& title) : Report(name)
{
    setMarginsMm(10);
    setPrintIfEmpty(true);
    // Names the title label before it exists. The label is created under this name a few lines
    // below, and RetitleList also finds it under this name.
    setHeadingLabel(QStringLiteral("QRLabel1"));
    // The header band is 30 mm high. The 20 mm logo and the labels at 1, 12, 17 and 22 mm all fit
    // inside it. addColumns and TqrpPartner hang their title bands under this band.
    head = addPageHeader(QStringLiteral("QRBand1"), 30);
    head->addImage(QStringLiteral("QRImage1"), {0, 0, 40, 20});
    head->addLabel(QStringLiteral("QRLabel1"), title, {45, 1, 0, 0})->setFont({.size = 16, .bold = true});
    // These three labels start out empty. The report frame fills their text later, by name.
    head->addLabel(QStringLiteral("qrlTulajdonos"), QString(), {45, 12, 0, 0});
    head->addLabel(QStringLiteral("qrlFelhasznalo"), QString(), {45, 17, 0, 0});
    head->addLabel(QStringLiteral("qrlRaktar"), QString(), {45, 22, 0, 0});
    // Runs from 150 to 177 mm and is right-aligned, so "Oldal:" ends 1 mm before the page number,
    // which runs from 178 to 190 mm.
    auto* pageCaption = head->addLabel(QStringLiteral("QRLabel2"), QStringLiteral("Oldal:"), {150, 1, 27, 5});
    pageCaption->setBold(true);
    pageCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    head->addSysData(QStringLiteral("QRSysData1"), SysData::Kind::PageNumber, {178, 1, 12, 5})->setBold(true);
    // Spans 130 to 190 mm on the second line. Right alignment makes it end flush with the page
    // number above it.
    auto* when = head->addSysData(QStringLiteral("QRSysData2"), SysData::Kind::DateTime, {130, 7, 60, 5});
    when->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

// Adds an 8 mm title band under the header and a 6 mm detail band. report::AddColumns then places
// each column's caption and data field side by side with a 2 mm gap. A `points` value of 0 keeps
// the report's own font size.
void ListReport::addColumns(const std::vector<Column>& columns, double points)
{
    auto* titles = head->addChild(QStringLiteral("ChildBand1"), 8);
    auto* detail = addDetail(QStringLiteral("QRBand2"), 6);
    report::AddColumns(titles, detail, columns, {.gap = 2, .headingPt = points, .textPt = points});
    // The rule sits at 7 mm in the 8 mm band, under the captions. It is as wide as the content,
    // whatever the columns add up to.
    titles->addHLine(QStringLiteral("QRShape1"), {0, 7, kContentWidth, 0});
}

void ListReport::addSummaryBand()
{
    // A 12 mm band with a rule at 0.5 mm. Below the rule come the caption, the label and the row
    // count between 65 and 85 mm.
    auto* summary = addSummary(QStringLiteral("QRBand3"), 12);
    summary->addHLine(QStringLiteral("QRShape2"), {0, 0.5, kContentWidth, 0});
    summary->addLabel(QStringLiteral("QRLabel40"), QStringLiteral("Összesítés:"), {0, 2, 30, 5})->setBold(true);
    summary->addLabel(QStringLiteral("QRLabel41"), QStringLiteral("Sorok száma:"), {35, 2, 30, 5});
    summary->addCount(QStringLiteral("QRExpr1"), {65, 2, 20, 5});
}

// Finds each component by name. It assumes that `rep` already holds QRLabel1, QRLabel4, QRDBText1
// and the component named by `r.nameText`.
void RetitleList(report::Report& rep, const ListRetitle& r)
{
    rep.label(QStringLiteral("QRLabel1"))->setText(r.title);
    rep.label(QStringLiteral("QRLabel4"))->setText(r.codeTitle);
    rep.dataText(QStringLiteral("QRDBText1"))->setField(r.codeField);
    rep.dataText(r.nameText)->setField(r.nameField);
}

TqrpFokszam::TqrpFokszam() : ListReport(QStringLiteral("qrpFokszam"), QStringLiteral("Főkönyvi számok listája"))
{
    // 35 + 155 = 190 mm, the full content width.
    addColumns({{QStringLiteral("Főkönyvi szám"), QStringLiteral("FokonyviSzam"), 35},
                {QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes"), 155}});
    addSummaryBand();
}

TqrpMozgnem::TqrpMozgnem() : ListReport(QStringLiteral("qrpMozgnem"), QStringLiteral("Mozgásnemek listája"))
{
    // 35 + 35 + 120 = 190 mm.
    addColumns({{QStringLiteral("Mozgásnem kód"), QStringLiteral("MozgnemKod"), 35},
                {QStringLiteral("Mozgás iránya"), QStringLiteral("Irany"), 35},
                {QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes"), 120}});
    addSummaryBand();
}

TqrpAfa::TqrpAfa() : ListReport(QStringLiteral("qrpAfa"), QStringLiteral("ÁFA kódok listája"))
{
    // The last column prints the rate with the format "0.##".
    addColumns({{QStringLiteral("ÁFA kód"), QStringLiteral("AfaKod"), 30},
                {QStringLiteral("Csoportkód"), QStringLiteral("AfaCsoport"), 30},
                {QStringLiteral("Érvényességi dátum"), QStringLiteral("Datum"), 50},
                {QStringLiteral("ÁFA értéke [%]"), QStringLiteral("AfaErtek"), 40, QStringLiteral("0.##")}});
    addSummaryBand();
}

TqrpMertegys::TqrpMertegys() : ListReport(QStringLiteral("qrpMertegys"), QStringLiteral("Mértékegység kódok listája"))
{
    // 40 + 150 = 190 mm.
    addColumns({{QStringLiteral("Mértékegység kód"), QStringLiteral("MertKod"), 40},
                {QStringLiteral("Megnevezés"), QStringLiteral("Megnevezes"), 150}});
    addSummaryBand();
}

TqrpPartner::TqrpPartner() : ListReport(QStringLiteral("qrpPartner"), QStringLiteral("Partnerek listája"))
{
    // Builds its own bands instead of calling addColumns, because each partner takes two printed
    // lines: a 13 mm title band and an 11 mm detail band.
    auto* titles = head->addChild(QStringLiteral("ChildBand1"), 13);
    auto* detail = addDetail(QStringLiteral("QRBand2"), 11);
    // First line: identifier, name and the numbers.
    const auto at = [](const char16_t* caption, const char* field, double x, double w) {
        // Gives an explicit x for each column, leaving 1 mm between columns. For example, "Név"
        // runs from 14 to 56 mm and "Telefon" starts at 57 mm. The last column ends at 142 + 48 =
        // 190 mm.
        return Column{.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = w, .x = x};
    };
    report::AddColumns(titles, detail,
                       {at(u"Part. az.", "PartAzon", 0, 13), at(u"Név", "Nev", 14, 42), at(u"Telefon", "Telefon", 57, 19),
                        at(u"Mobil", "Mobil", 77, 19), at(u"FAX", "FAX", 97, 19), at(u"Adószám", "Adoszam", 117, 24),
                        at(u"Számlaszám", "Szamlaszam", 142, 48)},
                       {.headingPt = 8, .textPt = 8});  // at the report's size "Part. az." is cut in its 13 mm
    // Second line: the address under the name, the e-mail address under the tax number.
    for (report::Label* l : {titles->addLabel(QStringLiteral("QRLabel20"), QStringLiteral("Teljes cím"), {14, 6.5, 102, 5}),
                             titles->addLabel(QStringLiteral("QRLabel21"), QStringLiteral("e-mail cím"), {117, 6.5, 73, 5})}) {
        l->setBold(true);
        l->setFontSize(8);
    }
    // The rule sits at 12 mm, under both caption lines of the 13 mm band.
    titles->addHLine(QStringLiteral("QRShape1"), {0, 12, kContentWidth, 0});
    // The address is computed for each row: postcode, a space, the settlement, a comma and space,
    // then the street. It sits under the name column at x 14.
    detail->addExpr(
              QStringLiteral("QRExpr2"),
              [](const report::Row& row) -> QVariant {
                  return QString(row.value(QStringLiteral("Irszam")).toString() + u' '
                                 + row.value(QStringLiteral("Telepules")).toString() + QStringLiteral(", ")
                                 + row.value(QStringLiteral("Utca")).toString());
              },
              {14, 5.5, 102, 5})
        ->setFontSize(8);
    // The e-mail field starts at 117 mm, the same x as the tax number above it.
    detail->addDataText(QStringLiteral("QRDBText20"), QStringLiteral("E-mail"), {117, 5.5, 73, 5})->setFontSize(8);
    addSummaryBand();
}

TqrpVeszteseg::TqrpVeszteseg() : ListReport(QStringLiteral("qrpVeszteseg"), QStringLiteral("Veszteségi kódok listája"))
{
    setTitle(QString());
    // 12 + 44 + 12 × 10 + 14 = 190 mm, the full content width.
    std::vector<Column> cols{{QStringLiteral("V kód"), QStringLiteral("Vkod"), 12},
                             {QStringLiteral("Megnevezés"), QStringLiteral("ElelmiAnyag"), 44}};
    const char16_t* months[] = {u"jan.", u"feb.", u"már.", u"ápr.", u"máj.", u"jún.",
                                u"júl.", u"aug.", u"szep.", u"okt.", u"nov.", u"dec."};
    // The month fields are zero-padded: m = 0 gives "V01" and m = 11 gives "V12".
    for (int m = 0; m < 12; ++m)
        cols.push_back({.caption = QString::fromUtf16(months[m]),
                        .field = QStringLiteral("V%1").arg(m + 1, 2, 10, QChar(u'0')), .width = 10, .alignment = kRight});
    cols.push_back({.caption = QStringLiteral("Átlag"), .field = QStringLiteral("Vatl"), .width = 14, .alignment = kRight});
    addColumns(cols, 8);  // set before the fit, so that "szep." may shrink rather than be cut
    addSummaryBand();
}

void ShowListReport(report::Report& rep, db::DataSet& ds, const shell::WorkContext& ctx, QWidget* owner)
{
    // The data set is bound first, then the header is filled, then the report is shown.
    rep.setDataSet(&ds);
    shell::FillReportHeader(rep, ctx);
    shell::ShowReport(rep, ctx, owner);
}

}  // namespace gabrolix::master
