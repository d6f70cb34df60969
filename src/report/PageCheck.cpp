/*
 * Checks a prepared page model for legibility. Each text's ink box is placed with Measure, and
 * boxes that leave the paper or overlap beyond small tolerances are reported page by page. One
 * Measure lives for the whole process, so its font cache is reused across checks. The observer
 * hook that prepare() notifies is held and called here too.
 */
#include "report/PageCheck.h"

#include "report/Measure.h"

#include <algorithm>

namespace gabrolix::report {

namespace {

// Glyph boxes include the font's leading room, so touching edges are not a clash.
constexpr int kToleranceX = 2;  // 0.2 mm
constexpr int kToleranceY = 4;  // 0.4 mm

Measure& SharedMeasure()
{
    // Created on first use and shared by every call, so fonts measured once stay cached.
    static Measure m;
    return m;
}

PrepareObserver g_observer;  // set by tests at run time

QString Quote(const PageItem* item)
{
    QString text = item->text;
    // Longer texts are cut to 57 characters plus three dots, 60 in all.
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("...");
    return u'"' + text + QStringLiteral("\" (") + (item->source.isEmpty() ? QStringLiteral("-") : item->source)
           + QStringLiteral(" at ") + QString::number(item->rect.x() / 10.0) + u',' + QString::number(item->rect.y() / 10.0)
           + QStringLiteral(" mm)");
}

}  // namespace

QRect TextInkRect(const PageItem& item)
{
    Measure& m = SharedMeasure();
    const int w = m.width(item.font, item.text);
    const int h = m.of(item.font).inkHeight;
    const QRect& r = item.rect;
    int x = r.x();
    // Right wins when both horizontal bits are set. Centring can put x left of the rectangle when
    // the text is wider: rect x 100, width 200, text 300 gives x 50.
    if (item.align & Qt::AlignRight)
        x = r.x() + r.width() - w;
    else if (item.align & Qt::AlignHCenter)
        x = r.x() + (r.width() - w) / 2;
    int y = r.y();
    if (item.align & Qt::AlignBottom)
        y = r.y() + r.height() - h;
    else if (item.align & Qt::AlignVCenter)
        y = r.y() + (r.height() - h) / 2;
    return QRect(x, y, w, h);
}

QString TextClash::describe() const
{
    QString s = QStringLiteral("page ") + QString::number(page + 1) + QStringLiteral(": ") + Quote(a);
    if (b)
        s += QStringLiteral(" overlaps ") + Quote(b);
    else
        s += QStringLiteral(" runs past the paper's edge");
    return s;
}

std::vector<TextClash> FindTextClashes(const PageModel& model)
{
    std::vector<TextClash> out;
    const QRect paper(0, 0, model.pageWidth, model.pageHeight);
    struct Box {
        QRect ink;
        const PageItem* item;
    };
    for (int p = 0; p < model.pageCount(); ++p) {
        std::vector<Box> boxes;
        for (const PageItem& item : model.pages[size_t(p)].items) {
            if (item.kind != PageItem::Kind::Text || item.text.trimmed().isEmpty())
                continue;
            const QRect ink = TextInkRect(item);
            boxes.push_back({ink, &item});
            if (!paper.contains(ink))
                out.push_back({p, &item, nullptr});
        }
        // Sorted by top edge so the inner loop can stop at the first box starting below a's bottom
        // less the tolerance; boxes with equal tops come in unspecified order.
        std::sort(boxes.begin(), boxes.end(), [](const Box& l, const Box& r) { return l.ink.y() < r.ink.y(); });
        for (size_t i = 0; i < boxes.size(); ++i) {
            const QRect& a = boxes[i].ink;
            // With a at y 100, height 40, a box b at y 137 is not below 136, so the scan stops
            // there; a 3-unit overlap is within tolerance.
            for (size_t j = i + 1; j < boxes.size() && boxes[j].ink.y() < a.y() + a.height() - kToleranceY; ++j) {
                const QRect& b = boxes[j].ink;
                const int dx = std::min(a.x() + a.width(), b.x() + b.width()) - std::max(a.x(), b.x());
                const int dy = std::min(a.y() + a.height(), b.y() + b.height()) - std::max(a.y(), b.y());
                if (dx > kToleranceX && dy > kToleranceY)
                    out.push_back({p, boxes[i].item, boxes[j].item});
            }
        }
    }
    return out;
}

void SetPrepareObserver(PrepareObserver observer)
{
    g_observer = std::move(observer);
}

void NotifyPrepared(const Report& report, const PageModel& model)
{
    if (g_observer)
        g_observer(report, model);
}

}  // namespace gabrolix::report
