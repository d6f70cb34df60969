// Draws the allergen pictures of the Pictures folder: 32x32 bitmaps, a coloured disc
// with a white sign for each of the 14 allergens that food labels must name, the
// blank picture and the warning sign the menu prints put in the eighth slot.
// Not part of the build: run tools/pictures/generate.sh and commit the bitmaps.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Each bitmap is 32 x 32 pixels; Disc and Warning scale the 100-unit grid to it, so one unit is
// 0.32 pixel.
constexpr int kSize = 32;

using Sign = std::function<void(QPainter&, const QColor& disc)>;

// The signs are drawn on a 100 x 100 design grid.
void Ellipse(QPainter& p, double cx, double cy, double w, double h, double angle = 0)
{
    // The ellipse is centred on (cx, cy) and rotated by angle degrees about that centre; save and
    // restore keep the transform intact for the next shape.
    p.save();
    p.translate(cx, cy);
    p.rotate(angle);
    p.drawEllipse(QRectF(-w / 2, -h / 2, w, h));
    p.restore();
}

// Draws a round-capped stroke, white unless another colour is given; the painter's pen is restored
// afterwards, so the sign's no-pen state continues.
void Line(QPainter& p, double x1, double y1, double x2, double y2, double width, const QColor& c = Qt::white)
{
    p.save();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    p.restore();
}

// Signs paint with the white brush and no pen that Disc sets, and shapes in the disc colour cut
// details back out of the white; here a stalk, three pairs of grains leaning 35 degrees each way,
// and a top grain.
void Gluten(QPainter& p, const QColor&)
{
    Line(p, 50, 90, 50, 24, 5);
    for (double y : {34.0, 50.0, 66.0}) {
        Ellipse(p, 39, y, 12, 24, -35);
        Ellipse(p, 61, y, 12, 24, 35);
    }
    Ellipse(p, 50, 17, 11, 22);
}

void Rakfelek(QPainter& p, const QColor& disc)
{
    // Each side is mirrored through side = -1 and 1: three legs, an arm, and a claw turned by side
    // * 20 degrees.
    for (int side : {-1, 1}) {
        for (int i = 0; i < 3; ++i)
            Line(p, 50 + side * 14, 60 + i * 6, 50 + side * 36, 70 + i * 9, 4);
        Line(p, 50 + side * 16, 50, 50 + side * 26, 34, 5);
        Ellipse(p, 50 + side * 26, 28, 20, 16, side * 20);
        // The open pincer.
        p.save();
        // A triangle in the disc colour laid over the claw opens the pincer.
        p.setBrush(disc);
        QPainterPath notch;
        notch.moveTo(50 + side * 27, 24);
        notch.lineTo(50 + side * 40, 14);
        notch.lineTo(50 + side * 40, 30);
        notch.closeSubpath();
        p.drawPath(notch);
        p.restore();
    }
    // The body is drawn after the legs and arms, so it covers their inner ends; the eyes are
    // disc-coloured dots.
    Ellipse(p, 50, 58, 46, 30);
    p.save();
    p.setBrush(disc);
    Ellipse(p, 43, 52, 5, 5);
    Ellipse(p, 57, 52, 5, 5);
    p.restore();
}

void Tojas(QPainter& p, const QColor&)
{
    // Four cubic curves close the egg, narrower at the top (y 14) than at the bottom (y 86).
    QPainterPath egg;
    egg.moveTo(50, 14);
    egg.cubicTo(70, 14, 80, 50, 78, 62);
    egg.cubicTo(76, 78, 64, 86, 50, 86);
    egg.cubicTo(36, 86, 24, 78, 22, 62);
    egg.cubicTo(20, 50, 30, 14, 50, 14);
    p.drawPath(egg);
}

void Hal(QPainter& p, const QColor& disc)
{
    // Body and tail in white; the eye and the gill line at x 40 are in the disc colour.
    Ellipse(p, 44, 50, 54, 32);
    QPainterPath tail;
    tail.moveTo(64, 50);
    tail.lineTo(88, 32);
    tail.lineTo(84, 50);
    tail.lineTo(88, 68);
    tail.closeSubpath();
    p.drawPath(tail);
    p.save();
    p.setBrush(disc);
    Ellipse(p, 29, 46, 7, 7);
    p.restore();
    Line(p, 40, 38, 40, 62, 3, disc);
}

void Foldimogyoro(QPainter& p, const QColor& disc)
{
    QPainterPath nut;
    nut.addEllipse(QPointF(50, 32), 17, 18);
    nut.addEllipse(QPointF(50, 66), 19, 20);
    nut.addRect(QRectF(38, 34, 24, 30));
    // The two ellipses and the waist rectangle overlap; winding fill and simplified() merge them
    // into one outline that is filled once.
    nut.setFillRule(Qt::WindingFill);
    p.drawPath(nut.simplified());
    p.save();
    p.setBrush(disc);
    // Six disc-coloured dots give the shell its texture.
    for (auto [x, y] : {std::pair{44.0, 26.0}, {56.0, 34.0}, {44.0, 40.0}, {56.0, 60.0}, {44.0, 68.0}, {56.0, 76.0}})
        Ellipse(p, x, y, 5, 5);
    p.restore();
}

void Szoja(QPainter& p, const QColor& disc)
{
    p.save();
    p.translate(50, 50);
    // The pod is drawn in a coordinate system turned 40 degrees, and its three beans are
    // disc-coloured holes along its axis.
    p.rotate(-40);
    p.drawRoundedRect(QRectF(-38, -14, 76, 28), 14, 14);
    p.setBrush(disc);
    for (double x : {-22.0, 0.0, 22.0})
        p.drawEllipse(QPointF(x, 0), 8.5, 8.5);
    p.restore();
}

void Tej(QPainter& p, const QColor& disc)
{
    QPainterPath bottle;
    bottle.moveTo(42, 12);
    bottle.lineTo(58, 12);
    bottle.lineTo(58, 26);
    bottle.cubicTo(58, 32, 70, 34, 70, 44);
    bottle.lineTo(70, 82);
    bottle.cubicTo(70, 87, 67, 90, 62, 90);
    bottle.lineTo(38, 90);
    bottle.cubicTo(33, 90, 30, 87, 30, 82);
    bottle.lineTo(30, 44);
    bottle.cubicTo(30, 34, 42, 32, 42, 26);
    bottle.closeSubpath();
    p.drawPath(bottle);
    p.save();
    p.setBrush(disc);
    // A disc-coloured band from y 52 to 68 across the bottle serves as its label.
    p.drawRect(QRectF(30, 52, 40, 16));
    p.restore();
}

void Diofelek(QPainter& p, const QColor& disc)
{
    QPainterPath nut;
    nut.moveTo(50, 14);
    nut.cubicTo(58, 26, 78, 40, 78, 60);
    nut.cubicTo(78, 76, 66, 88, 50, 88);
    nut.cubicTo(34, 88, 22, 76, 22, 60);
    nut.cubicTo(22, 40, 42, 26, 50, 14);
    p.drawPath(nut);
    // The cap.
    p.save();
    // The cap line is a disc-coloured zigzag: four quadratic arcs, each 12 units wide, running
    // from x 26 to 74 and dipping toward y 56 between points at y 46.
    p.setPen(QPen(disc, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath cap;
    cap.moveTo(26, 46);
    for (int i = 0; i < 4; ++i)
        cap.quadTo(32 + i * 12, 56, 38 + i * 12, 46);
    p.drawPath(cap);
    p.restore();
}

void Zeller(QPainter& p, const QColor&)
{
    Line(p, 44, 90, 30, 34, 6);
    Line(p, 50, 90, 50, 28, 6);
    Line(p, 56, 90, 70, 34, 6);
    // Three leaf pairs; each leaf sits 6 units to one side and is turned 30 degrees from the
    // pair's angle.
    for (auto [x, y, a] : {std::tuple{26.0, 26.0, -30.0}, {50.0, 18.0, 0.0}, {74.0, 26.0, 30.0}}) {
        Ellipse(p, x - 6, y + 2, 12, 18, a - 30);
        Ellipse(p, x + 6, y + 2, 12, 18, a + 30);
    }
}

void Mustar(QPainter& p, const QColor& disc)
{
    QPainterPath bottle;
    bottle.moveTo(47, 10);
    bottle.lineTo(53, 10);
    bottle.lineTo(62, 36);
    bottle.lineTo(68, 40);
    bottle.lineTo(68, 84);
    bottle.cubicTo(68, 88, 65, 90, 61, 90);
    bottle.lineTo(39, 90);
    bottle.cubicTo(35, 90, 32, 88, 32, 84);
    bottle.lineTo(32, 40);
    bottle.lineTo(38, 36);
    bottle.closeSubpath();
    p.drawPath(bottle);
    p.save();
    p.setBrush(disc);
    // A disc-coloured dot sits on the bottle.
    p.drawEllipse(QPointF(50, 64), 10, 10);
    p.restore();
}

void Szezammag(QPainter& p, const QColor&)
{
    // One seed is a pointed oval 26 units long, drawn at (x, y) and turned by angle; five such
    // seeds ring a middle one turned 90 degrees.
    const auto seed = [&](double x, double y, double angle) {
        p.save();
        p.translate(x, y);
        p.rotate(angle);
        QPainterPath s;
        s.moveTo(0, -13);
        s.cubicTo(8, -6, 8, 10, 0, 13);
        s.cubicTo(-8, 10, -8, -6, 0, -13);
        p.drawPath(s);
        p.restore();
    };
    seed(50, 24, 0);
    seed(28, 44, -60);
    seed(72, 44, 60);
    seed(36, 72, -150);
    seed(64, 72, 150);
    seed(50, 50, 90);
}

void Szulfit(QPainter& p, const QColor&)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(40);
    p.setFont(f);
    // The pen is set because Disc leaves the painter without one and text is drawn with the pen;
    // font sizes are in design units, so 40 comes out near 13 pixels.
    p.setPen(Qt::white);
    p.drawText(QRectF(6, 22, 76, 52), Qt::AlignCenter, QStringLiteral("SO"));
    f.setPixelSize(26);
    p.setFont(f);
    // The smaller 2 sits to the right and lower, as a subscript.
    p.drawText(QRectF(70, 48, 24, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("2"));
}

void Csillagfurt(QPainter& p, const QColor&)
{
    Line(p, 50, 92, 50, 20, 4);
    double y = 78, w = 16;
    // Five leaf pairs climb the stalk, each pair 12 units higher and 2 units narrower: widths 16,
    // 14, 12, 10 and 8 from y 78 up to y 30.
    for (int i = 0; i < 5; ++i, y -= 12, w -= 2) {
        Ellipse(p, 50 - w / 2, y, w, w * 0.8);
        Ellipse(p, 50 + w / 2, y - 6, w, w * 0.8);
    }
    Ellipse(p, 50, 16, 9, 12);
}

void Puhatestuek(QPainter& p, const QColor& disc)
{
    // A snail shell: the white disc with the spiral in the disc's colour.
    p.drawEllipse(QPointF(52, 46), 30, 30);
    QPainterPath foot;
    foot.moveTo(14, 84);
    foot.lineTo(86, 84);
    foot.quadTo(86, 76, 76, 74);
    foot.lineTo(20, 74);
    foot.quadTo(12, 76, 14, 84);
    p.drawPath(foot);
    p.save();
    p.setPen(QPen(disc, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath spiral;
    // The spiral has 121 points along r = 2 + 2t, with t up to 4.2π (about 13.2), so it ends near
    // radius 28.4, inside the shell's radius of 30.
    for (int i = 0; i <= 120; ++i) {
        const double t = i / 120.0 * 4.2 * M_PI;
        const double r = 2 + 2.0 * t;
        const QPointF pt(52 + r * std::cos(t), 46 + r * std::sin(t));
        if (i == 0)
            spiral.moveTo(pt);
        else
            spiral.lineTo(pt);
    }
    p.drawPath(spiral);
    p.restore();
}

QImage Disc(const QColor& disc, const Sign& sign)
{
    // A white background keeps the corners outside the disc white; the disc has radius 48 and a
    // darker rim.
    QImage img(kSize, kSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kSize / 100.0, kSize / 100.0);
    p.setPen(QPen(disc.darker(135), 2.5));
    p.setBrush(disc);
    p.drawEllipse(QPointF(50, 50), 48, 48);
    // From here on the sign paints white with no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    sign(p, disc);
    return img;
}

QImage Warning()
{
    // An amber triangle with a dark brown rounded outline, holding a black exclamation mark made
    // of a tapering bar and a dot.
    QImage img(kSize, kSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kSize / 100.0, kSize / 100.0);
    QPainterPath t;
    t.moveTo(50, 6);
    t.lineTo(96, 90);
    t.lineTo(4, 90);
    t.closeSubpath();
    p.setPen(QPen(QColor(120, 60, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 190, 0));
    p.drawPath(t);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPainterPath bar;
    bar.moveTo(44, 32);
    bar.lineTo(56, 32);
    bar.lineTo(53, 66);
    bar.lineTo(47, 66);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(50, 78), 6, 6);
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The output folder is the first argument, or otherwise resources/Pictures relative to the
    // working directory; it is created if missing.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/Pictures");
    QDir().mkpath(dir);
    struct Picture {
        const char* file;
        QColor disc;
        Sign sign;
    };
    // Each allergen's file name, disc colour and sign, written out in this order.
    const Picture pictures[] = {
        {"gluten.bmp", QColor(200, 140, 20), Gluten},
        {"rakfelek.bmp", QColor(226, 88, 52), Rakfelek},
        {"tojas.bmp", QColor(236, 176, 0), Tojas},
        {"hal.bmp", QColor(40, 120, 196), Hal},
        {"foldimogyoro.bmp", QColor(168, 104, 56), Foldimogyoro},
        {"szoja.bmp", QColor(104, 150, 40), Szoja},
        {"tej.bmp", QColor(80, 160, 216), Tej},
        {"diofelek.bmp", QColor(130, 84, 40), Diofelek},
        {"zeller.bmp", QColor(64, 168, 72), Zeller},
        {"mustar.bmp", QColor(196, 160, 0), Mustar},
        {"szezammag.bmp", QColor(176, 132, 80), Szezammag},
        {"szulfit.bmp", QColor(140, 84, 168), Szulfit},
        {"csillagfurt.bmp", QColor(112, 84, 192), Csillagfurt},
        {"puhatestuek.bmp", QColor(32, 150, 136), Puhatestuek},
    };
    int failures = 0;
    // A failed write is reported and counted, but it does not stop the remaining pictures.
    const auto save = [&](const QImage& img, const char* file) {
        const QString path = QDir(dir).filePath(QString::fromLatin1(file));
        if (!img.save(path, "BMP")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    };
    for (const Picture& pic : pictures)
        save(Disc(pic.disc, pic.sign), pic.file);
    // The blank picture is plain white.
    QImage blank(kSize, kSize, QImage::Format_RGB32);
    blank.fill(Qt::white);
    save(blank, "feher.bmp");
    save(Warning(), "figyelem.bmp");
    // Exits with 1 if any file could not be written.
    return failures == 0 ? 0 : 1;
}
