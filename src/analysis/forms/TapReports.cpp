/*
 * Builds the page layouts of the two nutrient-calculation prints. TqrpTapReszl hangs a heading
 * band under the page header. Its detail band holds two lines per row: the material columns, then
 * fourteen nutrient columns. A before-print hook bolds the total and average rows. TqrpTapCsop
 * lays out the food-group rows under a decree title. Its summary block holds kNutrients lines of
 * empty labels named from LabelPrefixes plus a 1-based index. Those labels get their texts later,
 * by name, through SetLabelCaption, and a signature band closes the block.
 */
#include "analysis/forms/TapReports.h"

#include "analysis/Tap.h"
#include "shell/ReportFrame.h"

#include <QSet>

namespace gabrolix::analysisforms {

using report::Band;
using report::kTopCentre;
using report::kTopRight;

namespace {

// Grouping commas with one fixed decimal place, shared by the quantity and nutrient columns of
// both prints.
const QString kOneDecimal = QStringLiteral("###,###,##0.0");
const QString kDecree = QStringLiteral("Összehasonlító adatok a 37/2014 (IV.30) EMMI rendelet alapján");

// Makes a report column from a UTF-16 caption literal and a Latin-1 field name. The mask stays
// empty unless one is given.
report::Column Col(const char16_t* caption, const char* field, double width, const QString& mask = {})
{
    return {.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = width, .mask = mask};
}

}  // namespace

// ---------------------------------------------------------------- materials

TqrpTapReszl::TqrpTapReszl()
    : LekReport(QStringLiteral("qrpTapReszl"), QStringLiteral("Tápanyagszámítás részletes"),
                ParamRows{{{QStringLiteral("qrlDatum"), 62}, {QStringLiteral("qrlMozgnem"), 50}, {QStringLiteral("qrlNap")}},
                          {{QStringLiteral("qrlLetszam"), 62}, {QStringLiteral("qrlEtkezes")}}})
{
    // titles is the inherited band that AddColumns fills with headings. It is a child of head, so
    // it prints under the page header.
    titles = head->addChild(QStringLiteral("ChildBand1"), 14);
    titles->setFrame(Qt::BottomEdge);
    Band* detail = addDetail(QStringLiteral("QRBand2"), 9);
    detail->setFrame(Qt::BottomEdge, 1);
    const QString money = QStringLiteral("###,###,##0.00");
    // The material columns sit on the first line of each row: their text spans 0.5 to 4.5 of the
    // 9-high detail band. Their headings span 1 to 5.5 of the 14-high titles band.
    report::ColumnLayout first{.firstHeading = 4, .firstText = 1, .headingTop = 1, .headingHeight = 4.5,
                               .textTop = 0.5, .textHeight = 4, .gap = 1, .leftPad = 1, .headingPt = 8, .textPt = 8};
    report::AddColumns(titles, detail,
                       {Col(u"Fők.sz.", "FokSzam", 14), Col(u"Azon.", "NyilvSzam", 13), Col(u"Megnevezés", "Megnevezes", 85),
                        Col(u"Csop.", "Csoport", 11), Col(u"Mennyiség", "Mennyiseg", 24, kOneDecimal),
                        Col(u"ME.", "Mertegys", 11), Col(u"Ár [Ft]", "Netto", 32, money)},
                       first);
    // The energies run to the most digits.
    constexpr double energy = 16, other = (kWidth - 2 * energy) / 12;
    std::vector<report::Column> nutrients{
        Col(u"Energia [KJ]", "Energia", energy),     Col(u"Kalória[Kcal]", "Kaloria", energy),
        Col(u"Fehérje [g]", "Feherje", other),       Col(u"Állati feh. [g]", "AllatiFeh", other),
        Col(u"Zsír [g]", "Zsir", other),             Col(u"Szénhidrát [g]", "Szenhidrat", other),
        Col(u"Cukor [g]", "Cukor", other),           Col(u"Hamu [g]", "Hamu", other),
        Col(u"Rost [g]", "Rost", other),             Col(u"Koleszt. [g]", "Koleszterin", other),
        Col(u"Tel. zsír [g]", "ZsirTe", other),      Col(u"Trn. zsír [g]", "Transz", other),
        Col(u"Kálcium [g]", "Kalcium", other),       Col(u"Só [g]", "So", other)};
    // Every nutrient, the energies included, prints with one decimal.
    for (report::Column& c : nutrients)
        c.mask = kOneDecimal;
    // The nutrient line starts where the first line ends: text 4.5 + 4 = 8.5, inside the 9-high
    // detail band. Headings run 6 + 7.5 = 13.5, inside the 14-high titles band. These headings are
    // smaller, regular and wrapped.
    report::ColumnLayout second{.firstHeading = 11, .firstText = 8, .headingTop = 6, .headingHeight = 7.5,
                                .textTop = 4.5, .textHeight = 4, .gap = 0.5, .headingPt = 6.5, .textPt = 7,
                                .boldHeadings = false, .wrapHeadings = true};
    report::AddColumns(titles, detail, nutrients, second);

    // The total and the average row bold; the last five nutrients stay regular.
    detail->setBeforePrint([](Band&, report::PrintContext& ctx) {
        // The listed fields are left regular even on summary rows.
        static const QSet<QString> regular{QStringLiteral("Kaloria"), QStringLiteral("ZsirTe"),
                                           QStringLiteral("Transz"), QStringLiteral("Kalcium"), QStringLiteral("So")};
        // A row counts as a total or average only when its FokSzam value equals
        // analysis::kTapOsszesKulcs.
        const bool summary = ctx.row.value(QStringLiteral("FokSzam")).toString() == analysis::kTapOsszesKulcs;
        // The bound of 21 is the 7 material columns plus the 14 nutrient columns. Bold is set
        // either way on every row, so a bold summary row does not leave the next rows bold.
        for (int i = 1; i <= 21; ++i) {
            auto* t = ctx.report.dataText(QStringLiteral("QRDBText%1").arg(i));
            t->setBold(summary && !regular.contains(t->field()));
        }
    });
    addSummaryBand(8, false);
}

// ---------------------------------------------------------------- food groups

const QStringList& TqrpTapCsop::LabelPrefixes()
{
    // Indexes 0 to 5 name the six labels placed at xs[c] on each line, and index 6 names the
    // seventh label at x = 177.
    static const QStringList prefixes{QStringLiteral("qrlNev"),  QStringLiteral("qrlOMenny"), QStringLiteral("qrlMenny"),
                                      QStringLiteral("qrlEMin"), QStringLiteral("qrlEMax"),   QStringLiteral("qrlElt"),
                                      QStringLiteral("qrlEltM")};
    return prefixes;
}

TqrpTapCsop::TqrpTapCsop()
    : LekReport(QStringLiteral("qrpTapCsop"), QStringLiteral("Tápanyagszámítás csoportos"),
                ParamRows{{{QStringLiteral("qrlDatum"), 62}, {QStringLiteral("qrlNap"), 28}, {QStringLiteral("qrlEtkezes")}},
                          {{QStringLiteral("qrlMozgnem"), 62}, {QStringLiteral("qrlLetszam"), 28}, {QStringLiteral("qrlKorcs")}}})
{
    // The 18.5 height fits the decree title (1 to 6), the rule at 7 and the two-line headings (8.5
    // + 9 = 17.5).
    titles = head->addChild(QStringLiteral("ChildBand1"), 18.5);
    titles->setFrame(Qt::BottomEdge);
    auto* decree = titles->addLabel(QStringLiteral("QRLabel20"), kDecree, {0, 1, kWidth, 5});
    decree->setFont({.size = 10, .bold = true});
    decree->setAlignment(kTopCentre);
    titles->addHLine(QString(), {0, 7, kWidth, 0.2});
    Band* detail = addDetail(QStringLiteral("QRBand2"), 5);
    // The figures' headings on two lines.
    report::ColumnLayout layout{.headingTop = 8.5, .headingHeight = 9, .textTop = 0.5, .textHeight = 4.5, .gap = 1,
                                .leftPad = 1, .wrapHeadings = true};
    std::vector<report::Column> cols{Col(u"No.", "Csoport", 12),
                                     Col(u"Megnevezés", "Megnevezes", 73),
                                     Col(u"Össz menny. [g]", "OsszMenny", 21, kOneDecimal),
                                     Col(u"Napi menny. [g]", "NapiMenny", 21, kOneDecimal),
                                     Col(u"Előírás min. [g]", "EloirasMin", 21, kOneDecimal),
                                     Col(u"Előírás max. [g]", "EloirasMax", 21, kOneDecimal),
                                     Col(u"Eltérés [g]", "Elteres", 21, kOneDecimal)};
    // The text names are assigned in this order to the columns, so each figure keeps a fixed name
    // whatever its position. The array needs one entry per column in cols: seven each.
    const char* texts[] = {"QRDBText1", "QRDBText3", "QRDBText2", "QRDBText6", "QRDBText7", "QRDBText8", "QRDBText4"};
    for (size_t i = 0; i < cols.size(); ++i)
        cols[i].text = QLatin1String(texts[i]);
    report::AddColumns(titles, detail, cols, layout);

    // The summary band prints after the group rows, with a centred heading over the nutrient
    // block.
    Band* summary = addSummary(QStringLiteral("QRBand3"), 8);
    summary->setFrame(Qt::TopEdge);
    auto* heading = summary->addLabel(QStringLiteral("QRLabel30"),
                                      QStringLiteral("Napi energia- és tápanyagbeviteli ajánláshoz viszonyítva"),
                                      {0, 1.5, kWidth, 5});
    heading->setFont({.size = 10, .bold = true});
    heading->setAlignment(kTopCentre);

    // Each nutrient line is 4.6 high and starts under a 7-high heading strip. The block is 7 + 4.6
    // × 14 + 1 = 72.4 high.
    constexpr double line = 4.6, top = 7;
    Band* block = summary->addChild(QStringLiteral("ChildBand3"), top + line * kNutrients + 1);
    // The six columns end at 156 + 20 = 176. The seventh label follows at 177 with width 13.
    const double xs[] = {0, 52, 78, 104, 130, 156};
    const double ws[] = {51, 25, 25, 25, 25, 20};
    const char16_t* heads[] = {u"Megnevezés", u"Össz menny.", u"Napi menny.", u"Előírás min.", u"Előírás max.", u"Eltérés"};
    for (int c = 0; c < 6; ++c) {
        auto* h = block->addLabel(QStringLiteral("QRLabel%1").arg(31 + c), QString::fromUtf16(heads[c]),
                                  {xs[c], 0.5, ws[c], 5});
        h->setBold(true);
        h->setFit(6);
        if (c > 0)
            h->setAlignment(kTopRight);
    }
    block->addHLine(QString(), {0, 6, kWidth, 0.2});
    for (int i = 1; i <= kNutrients; ++i) {
        const double y = top + line * (i - 1);
        for (int c = 0; c < 6; ++c) {
            // Each label name is a prefix followed by the line number, such as qrlNev1 through
            // qrlNev14.
            auto* l = block->addLabel(LabelPrefixes()[c] + QString::number(i), QString(), {xs[c], y, ws[c], line});
            l->setFontSize(9);
            l->setFit(6, c == 0);
            if (c > 0)
                l->setAlignment(kTopRight);
        }
        block->addLabel(LabelPrefixes()[6] + QString::number(i), QString(), {177, y, 13, line})->setFontSize(9);
    }
    shell::AddSignatureBand(block, kWidth, {.dots = 8, .title = 9});
}

void TqrpTapCsop::SetLabelCaption(const QString& name, const QString& caption)
{
    // The name is looked up among the report's labels. The summary-block labels have names like
    // qrlElt3, built from LabelPrefixes and 1..kNutrients.
    label(name)->setText(caption);
}

}  // namespace gabrolix::analysisforms
