#pragma once
// Captioned controls placed on a grid layout: the caption in its cell and the control
// beside it or under it.

#include <QString>
#include <initializer_list>

class QGridLayout;
class QWidget;

namespace gabrolix::widgets {

struct CaptionedCell {
    QString caption;
    QWidget* widget;
    int row, column;
    int columnSpan = 1;  // the control's
};

enum class CaptionSide { Left, Above };

// Each cell's caption at row, column and its control in the next column (Left) or the
// next row (Above).
void AddCaptioned(QGridLayout* grid, std::initializer_list<CaptionedCell> cells, CaptionSide side = CaptionSide::Left);

}  // namespace gabrolix::widgets
