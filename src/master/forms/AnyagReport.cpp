/*
 * Builds the raw-material list report, two lines per material. The heading band holds the wrapped
 * first-line captions from kFirstLine and a row of nutrient captions. The detail band prints the
 * first line through report::AddColumns. Its second line is 13 computed cells, each passing the
 * stored nutrient value and the row's MenySzorzo to Per100g. A summary band closes the list with a
 * row count.
 */
#include "master/forms/AnyagReport.h"

#include "master/Anyag.h"
#include "report/Columns.h"

namespace gabrolix::master {

namespace {

// Every horizontal rule spans this width, and the nutrient line divides what remains of it after
// kSecondX.
constexpr double kWidth = 197;  // A4 portrait within 6.5 mm side margins
constexpr double kHeadingPt = 6.5;
constexpr double kNutrientHeadingPt = 5.5;
constexpr double kValuePt = 7;

// Positions and widths are in millimetres from the left margin. The default empty mask leaves the
// column unmasked.
report::Column Cell(const char16_t* caption, const char* field, double x, double w, const char* mask = "")
{
    return {.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = w,
                 .mask = QLatin1String(mask), .x = x};
}

// The first line: the material and its stock data (a masked column is a right-aligned number).
const std::vector<report::Column> kFirstLine = {
    Cell(u"Főkönyvi szám", "FokonyviSzam", 0, 14),
    Cell(u"Nyilv. szám", "NyilvSzam", 14, 13),
    Cell(u"Anyag megnevezése", "Megnevezes", 27, 58),
    Cell(u"Mérték egys.", "Mertekegyseg", 85, 13),
    Cell(u"Nyilv. ár [Ft]", "NyilvAr", 98, 19, "0.00##"),
    Cell(u"ÁFA kód", "AfaCsoport", 119, 9),
    Cell(u"Kere- kítés", "Kerekites", 128, 10),
    Cell(u"Minimum készlet", "KeszletMin", 138, 17, "0.00"),
    Cell(u"Maximum készlet", "KeszletMax", 155, 17, "0.00"),
    Cell(u"Tápany. csoport", "Csoport", 173, 11),
    Cell(u"Osztó", "MenySzorzo", 184, 13, "0.0##"),
};

// The second line: the nutrients per 100 g.
struct Nutrient {
    const char16_t* caption;
    const char* field;
    const char* mask;
};
// Exactly 13 entries, matching the loop bound and the divisor of kSecondW. Their order gives the
// detail expressions the names QRExpr10 to QRExpr22.
const Nutrient kSecondLine[] = {
    {u"Energia [KJ]", "Energia", "0.00"}, {u"Fehérje", "Feherje", "0.0"},       {u"Feh. állati", "AllatiFeh", "0.0"},
    {u"Zsír", "Zsir", "0.0"},             {u"Szénhidrát", "Szenhidrat", "0.0"}, {u"Cukor", "Cukor", "0.0"},
    {u"Koleszterin", "Koleszterin", "0.000"}, {u"Rost", "Rost", "0.0"},          {u"Hamu", "Hamu", "0.0"},
    {u"Só", "So", "0.00"},                {u"Tel. zsír", "ZsirTe", "0.00"},     {u"Transzzsír", "Transz", "0.00"},
    {u"Kálcium", "Kalcium", "0.00"},
};
constexpr double kSecondX = 20;
// (197 - 20) / 13 = 177 / 13, about 13.6 mm per nutrient cell.
constexpr double kSecondW = (kWidth - kSecondX) / 13;

}  // namespace

TqrpAnyag::TqrpAnyag() : ListReport(QStringLiteral("qrpAnyag"), QStringLiteral("Nyersanyagok listája"))
{
    setMarginsMm(6.5, 10, 6.5, 10);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    auto* titles = head->addChild(QStringLiteral("ChildBand1"), 15);
    auto* detail = addDetail(QStringLiteral("QRBand2"), 8.5);
    // Two-line captions wrap inside their column.
    report::AddColumns(titles, detail, kFirstLine,
                       {.headingTop = 0.5, .headingHeight = 6.5, .textTop = 0.3, .textHeight = 4, .gap = 0.5,
                        .headingPt = kHeadingPt, .textPt = kValuePt, .wrapHeadings = true});
    // Memo names continue after the first-line columns. With 11 columns the label before the
    // nutrients is QRLabel15 and the 13 nutrient captions are QRLabel16 to QRLabel28, each name
    // distinct.
    int n = int(kFirstLine.size());
    const auto caption = [&](const QString& text, double x, double y, double w, double h, bool number,
                             double points = kHeadingPt) {
        // Shrinking the width by 0.5 mm leaves the same gap between neighbouring cells as the .gap
        // of the first line.
        auto* m = titles->addMemo(QStringLiteral("QRLabel%1").arg(4 + n++), {x, y, w - 0.5, h});
        m->setText(text);
        m->setFont({.size = points, .bold = true});
        m->setAlignment(number ? right : Qt::AlignLeft | Qt::AlignTop);
    };
    // This caption fills the 20 mm before the first nutrient cell, on the same 7.5 mm line as the
    // nutrient captions.
    caption(QStringLiteral("100g összetevői [g]:"), 0, 7.5, kSecondX, 6.5, false);
    for (int i = 0; i < 13; ++i) {
        const Nutrient& nu = kSecondLine[i];
        // For example, the third cell (i = 2) starts at 20 + 2 × 13.6, about 47.2 mm.
        const double x = kSecondX + i * kSecondW;
        caption(QString::fromUtf16(nu.caption), x, 7.5, kSecondW, 6.5, true, kNutrientHeadingPt);
        const QString field = QString::fromLatin1(nu.field);
        auto* e = detail->addExpr(
            QStringLiteral("QRExpr%1").arg(10 + i),
            [field](const report::Row& row) -> QVariant {
                // A missing value gives an empty QVariant instead of a number computed from zero.
                const QVariant v = row.value(field);
                if (v.isNull())
                    return {};
                // The divisor is read from each row's own MenySzorzo, the field printed as "Osztó"
                // on the first line.
                return Per100g(v.toDouble(), row.value(QStringLiteral("MenySzorzo")).toDouble());
            },
            {x, 4.2, kSecondW - 0.5, 4}, QString::fromLatin1(nu.mask));
        e->setFontSize(kValuePt);
        e->setAlignment(right);
    }
    // The 15 mm heading band ends with this rule at 14.5 mm, below both caption lines.
    titles->addHLine(QStringLiteral("QRShape1"), {0, 14.5, kWidth, 0});
    auto* rule = detail->addHLine(QStringLiteral("QRShape3"), {0, 8.3, kWidth, 0});
    // A light grey rule near the bottom of the 8.5 mm detail band separates one material from the
    // next.
    rule->setColor(QColor(170, 170, 170));
    rule->setPenWidth(1);

    auto* summary = addSummary(QStringLiteral("QRBand3"), 12);
    summary->addHLine(QStringLiteral("QRShape2"), {0, 0.5, kWidth, 0});
    summary->addLabel(QStringLiteral("QRLabel40"), QStringLiteral("Összesítés:"), {0, 2, 30, 5})->setBold(true);
    summary->addLabel(QStringLiteral("QRLabel41"), QStringLiteral("Sorok száma:"), {35, 2, 30, 5});
    // The row count is the only total. No nutrient or stock figure is summed.
    summary->addCount(QStringLiteral("QRExpr1"), {65, 2, 20, 5});
}

}  // namespace gabrolix::master
