/*
 * Adds a new label for each captioned cell to a grid layout and places the cell's control beside
 * or below that label.
 */
#include "widgets/CaptionGrid.h"

#include <QGridLayout>
#include <QLabel>

namespace gabrolix::widgets {

void AddCaptioned(QGridLayout* grid, std::initializer_list<CaptionedCell> cells, CaptionSide side)
{
    const bool left = side == CaptionSide::Left;
    for (const CaptionedCell& c : cells) {
        grid->addWidget(new QLabel(c.caption, grid->parentWidget()), c.row, c.column);
        // For example, a cell at row 2, column 0 puts its control at 2,1 with Left or at 3,0 with
        // Above; the span widens only the control.
        grid->addWidget(c.widget, c.row + (left ? 0 : 1), c.column + (left ? 1 : 0), 1, c.columnSpan);
    }
}

}  // namespace gabrolix::widgets
