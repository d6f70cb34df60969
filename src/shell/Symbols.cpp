/*
 * Draws the message-box symbols into transparent 32 x 32 ARGB images when they are first asked
 * for, and caches each one by its number. Artist wraps the painter with a flat-or-3-D switch, so
 * each symbol function draws the same shapes. The 3-D set adds gradients, a drop shadow and gloss;
 * the flat set uses solid palette colours and black outlines. SymbolImage checks the name, and
 * Draw picks the set and the shape from the number. DrawTile is separate: it paints a rounded,
 * text-labelled pixmap described by a Tile.
 */
#include "shell/Symbols.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace gabrolix::shell {

namespace {

// Edge length in pixels of every symbol image; all shape coordinates below assume a 32-unit square
// centred on (16, 16).
constexpr int Size = 32;

// The flat set keeps to the classic 16-colour palette; the 3-D set shades the same shapes.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Navy(0, 0, 128);
const QColor Olive(128, 128, 0);
const QColor Gray(128, 128, 128);

// Holds the painter and the 3-D flag; every helper returns or draws the flat variant when d3 is
// false.
class Artist {
public:
    Artist(QPainter& p, bool threeD) : p(p), d3(threeD) {}

    // A body filled with its colour: flat, or lit from the upper left.
    QBrush body(const QColor& base, const QRectF& r) const
    {
        if (!d3)
            return base;
        // The light centre sits at 35% and 30% of the rect. For the 28-pixel disc at (2, 2), that
        // gives a centre of (11.8, 10.4) and a radius of 23.8.
        QRadialGradient g(r.left() + r.width() * 0.35, r.top() + r.height() * 0.3, r.width() * 0.85);
        g.setColorAt(0.0, base.lighter(165));
        g.setColorAt(0.55, base);
        g.setColorAt(1.0, base.darker(170));
        return g;
    }

    QPen outline(const QColor& base, qreal width = 1.0) const
    {
        // Flat outlines are always black; 3-D outlines are a darker shade of the fill colour.
        QPen pen(d3 ? base.darker(230) : Black, width);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }

    // Fills a shape; the 3-D set lays a soft shadow under it first.
    void shape(const QPainterPath& path, const QColor& base, bool outlined = true)
    {
        if (d3) {
            // save/restore keeps the shadow's 1.5, 2 offset and its pen and brush from affecting
            // the real fill drawn next.
            p.save();
            p.translate(1.5, 2.0);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 80));
            p.drawPath(path);
            p.restore();
        }
        p.setPen(outlined ? outline(base) : QPen(Qt::NoPen));
        // The gradient is fitted to this path's own bounding box, so the light falls the same way
        // on any shape size.
        p.setBrush(body(base, path.boundingRect()));
        p.drawPath(path);
    }

    // The glassy highlight over the top of a round body.
    void gloss(const QRectF& r)
    {
        if (!d3)
            return;
        // The gradient fades from 170-alpha white at the top to transparent at half height. For
        // the disc (2, 2, 28, 28), the highlight ellipse is about (7.04, 3.5, 17.92, 12.6).
        QLinearGradient g(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.5));
        g.setColorAt(0.0, QColor(255, 255, 255, 170));
        g.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(r.left() + r.width() * 0.18, r.top() + 1.5, r.width() * 0.64, r.height() * 0.45));
    }

    // A glyph colour: flat, or a slight top-to-bottom shading.
    QBrush ink(const QColor& base, const QRectF& r) const
    {
        if (!d3)
            return base;
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0.0, base.lighter(150));
        g.setColorAt(1.0, base.darker(130));
        return g;
    }

    void strokes(const QPainterPath& path, const QColor& color, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
    {
        // The gradient box is widened by the pen width so the shading spans the whole stroke. For
        // the error cross at width 3.5, the box is 7 to 25 instead of 10.5 to 21.5.
        QPen pen(ink(color, path.boundingRect().adjusted(-width, -width, width, width)), width);
        pen.setCapStyle(cap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }

    void dot(const QPointF& c, qreal r, const QColor& color)
    {
        const QRectF rect(c.x() - r, c.y() - r, 2 * r, 2 * r);
        p.setPen(Qt::NoPen);
        p.setBrush(ink(color, rect));
        p.drawEllipse(rect);
    }

    QPainter& p;
    bool d3;
};

QPainterPath Bubble()
{
    QPainterPath bubble;
    // The tail overlaps the rounded box. united merges them into one outline, so the outline pen
    // does not draw a seam across the joint.
    bubble.addRoundedRect(QRectF(2.5, 2.5, 27, 20), 7, 7);
    QPainterPath tail;
    tail.moveTo(8, 20);
    tail.lineTo(5.5, 29.5);
    tail.lineTo(16, 21);
    tail.closeSubpath();
    return bubble.united(tail);
}

QPainterPath Octagon(qreal radius)
{
    QPainterPath path;
    for (int i = 0; i < 8; ++i) {
        // Vertices start at 22.5 degrees in 45-degree steps, so the octagon has flat top, bottom
        // and side edges around (16, 16).
        const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
        const QPointF pt(16 + radius * qCos(a), 16 + radius * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

void Warning(Artist& a)
{
    QPainterPath tri;
    tri.moveTo(16, 2);
    tri.lineTo(30.5, 28.5);
    tri.lineTo(1.5, 28.5);
    tri.closeSubpath();
    a.shape(tri, a.d3 ? QColor(255, 204, 0) : Yellow);
    QPainterPath bar;
    bar.moveTo(14.3, 9.5);
    bar.lineTo(17.7, 9.5);
    bar.lineTo(16.8, 20.5);
    bar.lineTo(15.2, 20.5);
    bar.closeSubpath();
    // The exclamation bar is filled without an outline, unlike the triangle drawn through shape.
    a.p.setPen(Qt::NoPen);
    a.p.setBrush(a.ink(Black, bar.boundingRect()));
    a.p.drawPath(bar);
    a.dot(QPointF(16, 24.3), 1.8, Black);
}

void Error(Artist& a)
{
    const QRectF disc(2, 2, 28, 28);
    QPainterPath path;
    path.addEllipse(disc);
    a.shape(path, a.d3 ? QColor(220, 20, 20) : Red);
    a.gloss(disc);
    QPainterPath cross;
    cross.moveTo(10.5, 10.5);
    cross.lineTo(21.5, 21.5);
    cross.moveTo(21.5, 10.5);
    cross.lineTo(10.5, 21.5);
    a.strokes(cross, White, 3.5, Qt::SquareCap);
}

void Information(Artist& a)
{
    a.shape(Bubble(), a.d3 ? QColor(235, 240, 255) : White);
    a.dot(QPointF(16, 7.3), 2.0, a.d3 ? QColor(20, 60, 200) : Blue);
    QPainterPath stem;
    stem.addRect(QRectF(14.6, 10.5, 2.8, 8.5));
    stem.addRect(QRectF(12.5, 17.5, 7, 1.8));
    stem.addRect(QRectF(13, 10.5, 1.8, 1.5));
    a.p.setPen(Qt::NoPen);
    a.p.setBrush(a.ink(a.d3 ? QColor(20, 60, 200) : Blue, stem.boundingRect()));
    a.p.drawPath(stem);
}

void Question(Artist& a)
{
    a.shape(Bubble(), a.d3 ? QColor(235, 255, 235) : White);
    const QColor c = a.d3 ? QColor(0, 120, 40) : Navy;
    QPainterPath hook;
    const QRectF arc(11.5, 5, 9, 8);
    hook.arcMoveTo(arc, 160);
    // Sweeping -250 degrees from 160 ends at the bottom of the arc box, (16, 13). The quad then
    // carries the hook straight down to (16, 16), above the dot at 19.3.
    hook.arcTo(arc, 160, -250);
    hook.quadTo(16, 13.5, 16, 16);
    a.strokes(hook, c, 2.8, Qt::FlatCap);
    a.dot(QPointF(16, 19.3), 1.7, c);
}

void Face(Artist& a, bool smiling)
{
    const QRectF disc(2, 2, 28, 28);
    QPainterPath path;
    path.addEllipse(disc);
    a.shape(path, a.d3 ? QColor(255, 210, 40) : Yellow);
    a.gloss(disc);
    a.dot(QPointF(11.5, 12.5), 2.0, Black);
    a.dot(QPointF(20.5, 12.5), 2.0, Black);
    QPainterPath mouth;
    if (smiling) {
        const QRectF r(9, 11, 14, 12);
        // Qt angles run counter-clockwise from three o'clock. 200 to 340 degrees is the lower part
        // of the ellipse, a smile. The other branch's 25 to 155 degrees is an upper arc set low on
        // the face, a frown.
        mouth.arcMoveTo(r, 200);
        mouth.arcTo(r, 200, 140);
    } else {
        const QRectF r(9.5, 19.5, 13, 10);
        mouth.arcMoveTo(r, 25);
        mouth.arcTo(r, 25, 130);
    }
    a.strokes(mouth, Black, 2.0);
}

void CrossedKey(Artist& a)
{
    const QColor gold = a.d3 ? QColor(230, 180, 40) : Olive;
    QPainterPath key;
    key.addEllipse(QRectF(2.5, 9.5, 12, 12));
    key.addRect(QRectF(13.5, 14, 16, 3));
    key.addRect(QRectF(22, 16.5, 2.5, 4.5));
    key.addRect(QRectF(26.5, 16.5, 2.5, 5.5));
    // simplified merges the overlapping ring, shaft and teeth into one outline before the hole is
    // cut, so the key is drawn as a single body.
    key = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QRectF(5.5, 12.5, 6, 6));
    a.shape(key.subtracted(hole), gold);
    QPainterPath cross;
    cross.moveTo(4, 4);
    cross.lineTo(28, 28);
    cross.moveTo(28, 4);
    cross.lineTo(4, 28);
    a.strokes(cross, a.d3 ? QColor(220, 20, 20) : Red, 3.0);
}

void Stop(Artist& a)
{
    a.shape(Octagon(15.2), a.d3 ? QColor(210, 15, 15) : Red);
    a.p.setPen(QPen(White, 1.3));
    a.p.setBrush(Qt::NoBrush);
    a.p.drawPath(Octagon(13.0));
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setPixelSize(10);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("STOP"));
    const QRectF b = text.boundingRect();
    // An empty path, for example when the font yields no glyphs, would make the scale below divide
    // by zero; nothing is drawn then.
    if (b.width() > 0 && b.height() > 0) {
        // Fitted into the middle whatever the font's own metrics.
        const QRectF target(6.5, 12.5, 19, 7);
        // Read right to left: move the text's top-left to the origin, stretch it to 19 x 7, then
        // place it at the target. This fits any font metrics.
        QTransform t;
        t.translate(target.left(), target.top());
        t.scale(target.width() / b.width(), target.height() / b.height());
        t.translate(-b.left(), -b.top());
        text = t.map(text);
        a.p.setPen(Qt::NoPen);
        a.p.setBrush(a.ink(White, target));
        a.p.drawPath(text);
    }
}

void Watch(Artist& a)
{
    const QColor gold = a.d3 ? QColor(225, 175, 35) : Yellow;
    QPainterPath bow;
    bow.addEllipse(QRectF(13, 0.8, 6, 5));
    a.p.setPen(QPen(a.d3 ? gold.darker(140) : Olive, 1.5));
    a.p.setBrush(Qt::NoBrush);
    a.p.drawPath(bow);
    QPainterPath crown;
    crown.addRect(QRectF(14, 4.5, 4, 3.5));
    a.shape(crown, gold);
    const QRectF caseRect(3.5, 7, 25, 24);
    QPainterPath body;
    body.addEllipse(caseRect);
    a.shape(body, gold);
    a.gloss(caseRect);
    const QRectF faceRect(6.5, 10, 19, 18);
    a.p.setPen(a.outline(Gray));
    a.p.setBrush(a.d3 ? a.body(QColor(250, 250, 245), faceRect) : QBrush(White));
    a.p.drawEllipse(faceRect);
    const QPointF c = faceRect.center();
    a.p.setPen(QPen(Black, 1.0));
    for (int i = 0; i < 12; ++i) {
        const qreal ang = qDegreesToRadians(30.0 * i);
        // Ticks every 30 degrees run out to radius 8.2. Those at 0, 90, 180 and 270 degrees start
        // at 6, so they are 2.2 long; the others are 1.2.
        const qreal r1 = (i % 3 == 0) ? 6.0 : 7.0;
        a.p.drawLine(QPointF(c.x() + r1 * qCos(ang), c.y() + r1 * qSin(ang)),
                     QPointF(c.x() + 8.2 * qCos(ang), c.y() + 8.2 * qSin(ang)));
    }
    QPainterPath hands;
    hands.moveTo(c);
    hands.lineTo(c.x(), c.y() - 6.5);
    hands.moveTo(c);
    hands.lineTo(c.x() + 4.5, c.y() + 1.5);
    a.strokes(hands, a.d3 ? Navy : Black, 1.5);
    a.dot(c, 1.2, Red);
}

QImage Draw(int number)
{
    // Numbers above 10 select the 3-D set with the same shape. "D13" gives kind 3, the information
    // bubble, shaded. A kind with no case below leaves the image transparent.
    const bool d3 = number > 10;
    const int kind = d3 ? number - 10 : number;
    QImage img(Size, Size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Artist a(p, d3);
    switch (kind) {
    case 1: Warning(a); break;
    case 2: Error(a); break;
    case 3: Information(a); break;
    case 4: Question(a); break;
    case 5: Face(a, true); break;
    case 6: Face(a, false); break;
    case 7: CrossedKey(a); break;
    case 8: Stop(a); break;
    case 9: Watch(a); break;
    }
    // The painter is ended before the image is returned, so all drawing is finished in the
    // returned copy.
    p.end();
    return img;
}

}  // namespace

QImage SymbolImage(const QString& name)
{
    if (!name.startsWith(u'D'))
        return QImage();
    bool ok = false;
    // mid(1) drops the leading 'D', so "D7" parses "7".
    const int number = name.mid(1).toInt(&ok);
    // Only the plain decimal form names a picture ("D01" and "D+1" do not).
    if (!ok || QString::number(number) != name.mid(1))
        return QImage();
    // Only 1..9 and 11..19 are accepted. "D10" and "D20" return a null image.
    if (!((number >= 1 && number <= 9) || (number >= 11 && number <= 19)))
        return QImage();
    // A function-local cache: each number is drawn on its first request only, and later calls
    // return the stored image.
    static QHash<int, QImage> cache;
    auto it = cache.find(number);
    if (it == cache.end())
        it = cache.insert(number, Draw(number));
    return *it;
}

QPixmap DrawTile(const Tile& tile)
{
    QPixmap pm(tile.size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(tile.fill);
    p.setPen(tile.border);
    const QRectF whole(QPointF(0, 0), QSizeF(tile.size));
    // The one-pixel inset keeps the border pen from being clipped at the pixmap edge. The text is
    // still centred on the full rectangle.
    p.drawRoundedRect(whole.adjusted(1, 1, -1, -1), tile.radius, tile.radius);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), tile.pointSize, QFont::Bold));
    p.setPen(tile.ink);
    p.drawText(whole, Qt::AlignCenter, tile.text);
    return pm;
}

}  // namespace gabrolix::shell
