#pragma once
// The columns of a list: for each one a heading over it and the data text of its
// field in the detail band, side by side. One description serves every list of the
// program; the reports differ only in names, widths and type sizes.

#include "report/Report.h"

#include <optional>
#include <vector>

namespace gabrolix::report {

struct Column {
    QString caption = {};  // the heading; null: the column has no heading of its own
    QString field = {};
    double width = 0;      // mm
    QString mask = {};     // a hu::FormatFloat mask; a masked column is right-aligned
    QString heading = {};  // the heading's component name; empty: QRLabel<n>, numbered
    QString text = {};     // the data text's component name; empty: QRDBText<n>, numbered
    std::optional<double> x = {};               // mm; unset: right after the previous column
    std::optional<Qt::Alignment> alignment = {};  // unset: right when masked, else left
    std::optional<double> headingWidth = {};    // unset: the column's width
};

struct ColumnLayout {
    int firstHeading = 4;  // QRLabel4, QRLabel5, ... (only columns with a heading count)
    int firstText = 1;     // QRDBText1, QRDBText2, ...
    double headingTop = 1, headingHeight = 5;
    double textTop = 0.5, textHeight = 5;
    double gap = 0;        // mm kept free at the right of every cell
    double leftPad = 0;    // mm before a left-aligned column that follows another
    double headingPt = 0, textPt = 0;  // 0: the report's own size
    bool boldHeadings = true;
    bool wrapHeadings = false;  // headings as memos that wrap inside the column
};

// Adds the headings to `headings` and the data texts to `values`; returns each
// column's left edge (mm).
std::vector<double> AddColumns(Band* headings, Band* values, const std::vector<Column>& columns,
                               const ColumnLayout& layout = {});

}  // namespace gabrolix::report
