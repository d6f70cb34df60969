#include "PageOverlaps.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

using namespace gabrolix;

namespace {

// The box a text item covers when drawn: its measured width placed by its
// alignment within its area (texts are not clipped), one line high.
QRectF Ink(const report::PageItem& item)
{
    QFont font(item.font.family);
    font.setPixelSize(std::max(1, int(std::lround(item.font.size * 10.0))));  // 720 dpi
    font.setBold(item.font.bold);
    font.setItalic(item.font.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    const QFontMetricsF fm(font);
    const double unitsPerPx = 254.0 / 720.0;
    const double w = fm.horizontalAdvance(item.text) * unitsPerPx;
    const double h = fm.height() * unitsPerPx;
    const QRectF r(item.rect);
    double x = r.x();
    if (item.align & Qt::AlignRight)
        x = r.x() + r.width() - w;
    else if (item.align & Qt::AlignHCenter)
        x = r.x() + (r.width() - w) / 2;
    double y = r.y();
    if (item.align & Qt::AlignBottom)
        y = r.y() + r.height() - h;
    else if (item.align & Qt::AlignVCenter)
        y = r.y() + (r.height() - h) / 2;
    // A hair of tolerance: glyph boxes of neighbouring lines may touch.
    return QRectF(x, y, w, h).adjusted(0.5, 0.5, -0.5, -0.5);
}

}  // namespace

QStringList Overlaps(const report::PageModel& model, int page)
{
    std::vector<std::pair<QRectF, QString>> boxes;
    for (const report::PageItem& item : model.pages[size_t(page)].items) {
        if (item.kind == report::PageItem::Kind::Text && !item.text.trimmed().isEmpty())
            boxes.emplace_back(Ink(item), item.text);
        else if (item.kind == report::PageItem::Kind::Image)
            boxes.emplace_back(QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5), "[" + item.source + "]");
    }
    QStringList out;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].first.intersects(boxes[j].first))
                out << boxes[i].second + " | " + boxes[j].second;
    return out;
}
