/*
 * Lays the columns of a list report side by side. Each column's left edge is its own x, or the
 * previous column's right edge. A heading (label or wrapping memo) goes into the headings band and
 * a data text into the values band, both with the same left edge, padding and alignment. Unnamed
 * components get consecutive QRLabel/QRDBText numbers from the layout's start values.
 */
#include "report/Columns.h"

#include <algorithm>

namespace gabrolix::report {

namespace {
// A name is cut before it gets hard to read; a number shrinks further, never cut.
double FitMin(double points, bool number)
{
    // For example, a 10 pt name may shrink to max(6, 8.5) = 8.5 pt and a 10 pt number to max(5, 7)
    // = 7 pt. A 6 pt number stops at 5 pt.
    return number ? std::max(5.0, points * 0.7) : std::max(6.0, points * 0.85);
}
}  // namespace

std::vector<double> AddColumns(Band* headings, Band* values, const std::vector<Column>& columns,
                               const ColumnLayout& layout)
{
    std::vector<double> lefts;
    double next = 0;
    int heading = layout.firstHeading;
    int text = layout.firstText;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        // For example, widths 20 and 30 with no x give left edges 0 and 20. A column with x = 100
        // restarts the run, and the next unplaced column follows at 100 plus that column's width.
        const double x = c.x.value_or(next);
        next = x + c.width;
        lefts.push_back(x);
        const Qt::Alignment align =
            c.alignment.value_or(c.mask.isEmpty() ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignRight | Qt::AlignTop);
        // The pad moves the cell's left edge right and narrows it by the same amount, so the right
        // edge stays put. The first column never gets a pad.
        const double pad = (align & Qt::AlignLeft) && i > 0 ? layout.leftPad : 0;
        // Only a null caption skips the heading. An empty but non-null caption still adds one and
        // uses up a QRLabel number.
        if (!c.caption.isNull()) {
            const QString name = c.heading.isEmpty() ? QStringLiteral("QRLabel%1").arg(heading++) : c.heading;
            const RectMm cell{x + pad, layout.headingTop, c.headingWidth.value_or(c.width) - layout.gap - pad,
                              layout.headingHeight};
            TextElement* h = nullptr;
            if (layout.wrapHeadings) {
                auto* m = headings->addMemo(name, cell);
                m->setText(c.caption);
                h = m;
            } else {
                h = headings->addLabel(name, c.caption, cell);
            }
            h->setBold(layout.boldHeadings);
            if (layout.headingPt > 0)
                h->setFontSize(layout.headingPt);
            h->setAlignment(align);
            if (!layout.wrapHeadings)
                h->setFit(FitMin(h->font().size, false));
        }
        const QString name = c.text.isEmpty() ? QStringLiteral("QRDBText%1").arg(text++) : c.text;
        auto* v = values->addDataText(name, c.field,
                                      {x + pad, layout.textTop, c.width - layout.gap - pad, layout.textHeight}, c.mask);
        if (layout.textPt > 0)
            v->setFontSize(layout.textPt);
        v->setAlignment(align);
        // A value keeps to its cell: a long name is cut, a number only made smaller.
        v->setFit(FitMin(v->font().size, !c.mask.isEmpty()), c.mask.isEmpty());
    }
    return lefts;
}

}  // namespace gabrolix::report
