// Draws the main menu's item pictures of resources/Menu: 16 x 16 PNGs with a
// 32 x 32 "@2x" twin for screens at double density, one motif per kind of item
// (code tables, documents in and out, lists, prints, backups, settings ...).
// Not part of the build: run tools/pictures/generate.sh and commit the pictures.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Drawn on a 100 x 100 design grid.
using Motif = std::function<void(QPainter&)>;

// Shared palette for every motif; each helper sets its own pen and brush from these rather than
// relying on what an earlier call left.
const QColor kInk(40, 52, 80);
const QColor kPaper(250, 250, 246);
const QColor kBlue(52, 100, 186);
const QColor kGreen(40, 150, 70);
const QColor kRed(206, 48, 40);
const QColor kYellow(240, 184, 30);
const QColor kGrey(120, 128, 140);
const QColor kBrown(150, 100, 50);

// Round caps and joins make every stroke end in a half-disc, so a line reaches w/2 past its end
// points. Widths are in grid units, so a 6-wide pen becomes 0.96 px at 16 px and 1.92 px at 32 px.
QPen Pen(const QColor& c, double w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The default sheet spans x 18 to 82 and y 6 to 94. The 6-wide outline straddles the rectangle
// edge, reaching 3 units outside it. The paper brush stays set afterwards.
void Sheet(QPainter& p, double x = 18, double y = 6, double w = 64, double h = 88)
{
    p.setPen(Pen(kInk, 6));
    p.setBrush(kPaper);
    p.drawRect(QRectF(x, y, w, h));
}

// Draws n rules at y, y+step, and so on. For example, List's call gives rules at 24, 38, 52, 66
// and 80. The grey 7-wide pen stays set afterwards.
void Lines(QPainter& p, double x, double y, double w, int n, double step = 14, const QColor& c = kGrey)
{
    p.setPen(Pen(c, 7));
    for (int i = 0; i < n; ++i)
        p.drawLine(QPointF(x, y + i * step), QPointF(x + w, y + i * step));
}

// The head's tip is placed 10 units beyond `to` along the shaft direction, and its back corners
// sit 22 units from `to`, at ±2.3 rad from that direction. For (50,4) to (50,44), a is π/2, the
// tip is (50,54) and the corners are about (33.6,29.3) and (66.4,29.3). The brush is left set to
// c.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c)
{
    p.setPen(Pen(c, 12));
    p.drawLine(from, to);
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    QPainterPath head;
    head.moveTo(to + QPointF(std::cos(a) * 10, std::sin(a) * 10));
    head.lineTo(to + QPointF(std::cos(a + 2.3) * 22, std::sin(a + 2.3) * 22));
    head.lineTo(to + QPointF(std::cos(a - 2.3) * 22, std::sin(a - 2.3) * 22));
    head.closeSubpath();
    // A thinner outline rounds the head's corners without swallowing the point.
    p.setPen(Pen(c, 4));
    p.setBrush(c);
    p.drawPath(head);
}

// Occupies only the lower part of the grid, y 52 to 94, so Receipt and Issue have room for an
// arrow above it.
void Box(QPainter& p)
{
    p.setPen(Pen(kInk, 6));
    p.setBrush(QColor(214, 170, 110));
    p.drawRect(QRectF(12, 52, 76, 42));
    p.drawLine(QPointF(12, 66), QPointF(88, 66));
}

// The header is drawn last with no pen and is inset 3 units, half the sheet's pen width, so it
// fills the sheet's inside from y 17 to 35. It covers the top of the column line and ends just
// above the first row line.
void Table(QPainter& p)
{
    Sheet(p, 8, 14, 84, 72);
    p.setPen(Pen(kInk, 5));
    p.drawLine(QPointF(36, 14), QPointF(36, 86));
    for (double y : {38.0, 62.0})
        p.drawLine(QPointF(8, y), QPointF(92, y));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(11, 17, 78, 18));
}

void Percent(QPainter& p)
{
    Table(p);
    p.setPen(Pen(kRed, 9));
    // Table leaves the blue header brush set; without this, the two rings would be filled blue.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(44, 82), QPointF(84, 42));
    p.drawEllipse(QPointF(48, 48), 7, 7);
    p.drawEllipse(QPointF(80, 76), 7, 7);
}

void Scale(QPainter& p)
{
    p.setPen(Pen(kInk, 7));
    p.drawLine(QPointF(50, 12), QPointF(50, 86));
    p.drawLine(QPointF(28, 88), QPointF(72, 88));
    p.drawLine(QPointF(14, 26), QPointF(86, 26));
    p.setBrush(kYellow);
    for (double cx : {22.0, 78.0}) {
        p.drawLine(QPointF(cx, 26), QPointF(cx - 12, 56));
        p.drawLine(QPointF(cx, 26), QPointF(cx + 12, 56));
        // Qt angles are in sixteenths of a degree, counted counterclockwise from three o'clock. A
        // start of 180° with a 180° span draws the lower half of the ellipse, giving a bowl that
        // hangs from y 56 to 70 under each string pair.
        p.drawChord(QRectF(cx - 16, 42, 32, 28), 180 * 16, 180 * 16);
    }
}

void Allergen(QPainter& p)
{
    QPainterPath t;
    t.moveTo(50, 8);
    t.lineTo(94, 88);
    t.lineTo(6, 88);
    t.closeSubpath();
    p.setPen(Pen(QColor(120, 60, 0), 6));
    p.setBrush(kYellow);
    p.drawPath(t);
    // With an 11-wide round-capped pen, the single point at y 76 renders as the exclamation mark's
    // dot.
    p.setPen(Pen(Qt::black, 11));
    p.drawLine(QPointF(50, 36), QPointF(50, 60));
    p.drawPoint(QPointF(50, 76));
}

void Loss(QPainter& p)
{
    Table(p);
    Arrow(p, QPointF(44, 46), QPointF(80, 74), kRed);
}

void Plate(QPainter& p)
{
    p.setPen(Pen(kInk, 6));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(54, 52), 34, 34);
    p.setBrush(QColor(226, 236, 246));
    p.drawEllipse(QPointF(54, 52), 20, 20);
    // The fork: one handle line plus three tines at x 4, 10 and 16, all drawn as grey strokes.
    p.setPen(Pen(kGrey, 7));
    p.drawLine(QPointF(10, 14), QPointF(10, 90));
    for (double x : {4.0, 10.0, 16.0})
        p.drawLine(QPointF(x, 10), QPointF(x, 30));
}

void Sack(QPainter& p)
{
    QPainterPath sack;
    sack.moveTo(36, 24);
    sack.cubicTo(8, 40, 8, 92, 30, 92);
    sack.lineTo(70, 92);
    sack.cubicTo(92, 92, 92, 40, 64, 24);
    sack.closeSubpath();
    p.setPen(Pen(kInk, 6));
    p.setBrush(QColor(226, 200, 150));
    p.drawPath(sack);
    // This line and the brown band use the pen just set, with no fill of their own.
    p.drawLine(QPointF(34, 20), QPointF(66, 20));
    p.setPen(Pen(kBrown, 7));
    p.drawLine(QPointF(38, 62), QPointF(62, 62));
}

void Pot(QPainter& p)
{
    p.setPen(Pen(kInk, 6));
    p.setBrush(kGrey);
    p.drawRect(QRectF(18, 44, 64, 44));
    p.drawLine(QPointF(6, 52), QPointF(18, 52));
    p.drawLine(QPointF(82, 52), QPointF(94, 52));
    p.setBrush(kInk);
    p.drawRect(QRectF(14, 36, 72, 8));
    p.setPen(Pen(QColor(170, 180, 196), 5));
    for (double x : {36.0, 52.0, 68.0}) {
        QPainterPath steam;
        steam.moveTo(x, 30);
        steam.cubicTo(x - 8, 22, x + 8, 16, x, 6);
        // The lid left the ink brush set; clearing it keeps each S-shaped steam curve an open line
        // instead of a filled blob.
        p.setBrush(Qt::NoBrush);
        p.drawPath(steam);
    }
}

void Person(QPainter& p, double cx, double scale, const QColor& c)
{
    p.setPen(Pen(kInk, 5));
    p.setBrush(c);
    // Shrinks the figure toward a fixed baseline. The head centre is 32*s + (1-s)*60, so it is 32
    // at s=1 and 37.6 at s=0.8. The chord draws the upper half of its ellipse as shoulders, ending
    // at y 87 for s=1 and 83.6 for s=0.8.
    p.drawEllipse(QPointF(cx, 32 * scale + (1 - scale) * 60), 15 * scale, 15 * scale);
    p.drawChord(QRectF(cx - 30 * scale, 52 * scale + (1 - scale) * 70, 60 * scale, 70 * scale), 0, 180 * 16);
}

void Partner(QPainter& p)
{
    Person(p, 50, 1.0, kBlue);
}

void People(QPainter& p)
{
    // Drawn back to front, so the full-size yellow figure overlaps the two smaller ones behind it.
    Person(p, 30, 0.8, kGreen);
    Person(p, 70, 0.8, kBlue);
    Person(p, 50, 1.0, kYellow);
}

void Receipt(QPainter& p)
{
    Box(p);
    // Green arrow pointing down into the box. Issue below reverses it with a red arrow leaving the
    // box upward.
    Arrow(p, QPointF(50, 4), QPointF(50, 44), kGreen);
}

void Issue(QPainter& p)
{
    Box(p);
    Arrow(p, QPointF(50, 48), QPointF(50, 10), kRed);
}

void Ration(QPainter& p)
{
    Pot(p);
    // The arrow starts inside the pot's right half and points out past its right handle.
    Arrow(p, QPointF(60, 78), QPointF(92, 78), kRed);
}

void Delete(QPainter& p)
{
    Sheet(p, 10, 6, 60, 80);
    Lines(p, 20, 22, 40, 4);
    // The 14-wide red cross is drawn after the sheet, so it overlaps the sheet's lower-right
    // corner.
    p.setPen(Pen(kRed, 14));
    p.drawLine(QPointF(52, 52), QPointF(88, 88));
    p.drawLine(QPointF(88, 52), QPointF(52, 88));
}

void Calendar(QPainter& p)
{
    p.setPen(Pen(kInk, 6));
    p.setBrush(kPaper);
    p.drawRect(QRectF(10, 16, 80, 74));
    p.setBrush(kRed);
    p.drawRect(QRectF(10, 16, 80, 20));
    p.setPen(Pen(kInk, 7));
    p.drawLine(QPointF(30, 8), QPointF(30, 24));
    p.drawLine(QPointF(70, 8), QPointF(70, 24));
    // A 9-wide round pen turns each point into a dot, giving a 2 by 3 grid of day marks.
    p.setPen(Pen(kGrey, 9));
    for (double y : {52.0, 72.0})
        for (double x : {26.0, 50.0, 74.0})
            p.drawPoint(QPointF(x, y));
}

void Closing(QPainter& p)
{
    Calendar(p);
    p.setPen(Pen(kInk, 6));
    p.setBrush(kYellow);
    p.drawRect(QRectF(52, 58, 40, 34));
    p.setBrush(Qt::NoBrush);
    // The padlock's shackle is the upper half of a 24 by 32 ellipse, from y 40 down to its centre
    // at 56, just above the body's top edge at 58.
    p.drawArc(QRectF(60, 40, 24, 32), 0, 180 * 16);
}

void List(QPainter& p)
{
    Sheet(p);
    Lines(p, 30, 24, 40, 5);
}

void Printer(QPainter& p)
{
    p.setPen(Pen(kInk, 6));
    p.setBrush(kPaper);
    p.drawRect(QRectF(26, 8, 48, 34));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(8, 38, 84, 36), 6, 6);
    p.setBrush(kPaper);
    // The output sheet is painted after the printer body, so it sits in front of the body; drawing
    // it earlier would hide it.
    p.drawRect(QRectF(26, 62, 48, 32));
    Lines(p, 34, 74, 32, 2, 10);
    p.setPen(Pen(kGreen, 8));
    p.drawPoint(QPointF(80, 50));
}

void Chart(QPainter& p)
{
    p.setPen(Pen(kInk, 6));
    p.drawLine(QPointF(10, 8), QPointF(10, 90));
    p.drawLine(QPointF(10, 90), QPointF(94, 90));
    const QColor colours[] = {kBlue, kGreen, kYellow};
    // Bars stand on y 86, at x 22, 46 and 70, each 18 wide. Their tops land at 46, 20 and 58.
    const double heights[] = {40, 66, 28};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Pen(kInk, 4));
        p.setBrush(colours[i]);
        p.drawRect(QRectF(22 + i * 24, 86 - heights[i], 18, heights[i]));
    }
}

void Disk(QPainter& p)
{
    p.setPen(Pen(kInk, 6));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(8, 8, 72, 84), 6, 6);
    p.setBrush(kPaper);
    // The pale label at the top and the lighter block at the bottom are both drawn over the blue
    // body. The body spans x 8 to 80, leaving x 84 free for the arrows in Save and Restore.
    p.drawRect(QRectF(20, 8, 48, 28));
    p.setBrush(QColor(200, 210, 224));
    p.drawRect(QRectF(22, 58, 44, 34));
}

void Save(QPainter& p)
{
    Disk(p);
    Arrow(p, QPointF(84, 20), QPointF(84, 66), kGreen);
}

void Restore(QPainter& p)
{
    Disk(p);
    Arrow(p, QPointF(84, 70), QPointF(84, 22), kRed);
}

void Wrench(QPainter& p)
{
    // The handle comes first so the head drawn next covers its upper end.
    p.setPen(Pen(kGrey.darker(140), 18));
    p.drawLine(QPointF(30, 70), QPointF(64, 36));
    p.setPen(Pen(kInk, 6));
    p.setBrush(kGrey);
    QPainterPath head;
    head.addEllipse(QPointF(70, 30), 22, 22);
    QPainterPath jaw;
    jaw.addRect(QRectF(70, 6, 30, 20));
    // Cutting the rectangle out of the disc leaves the open jaw in the head's upper right.
    p.drawPath(head.subtracted(jaw));
    p.setPen(Pen(kInk, 6));
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(8, 68, 30, 24), 6, 6);
}

void Import(QPainter& p)
{
    Table(p);
    Arrow(p, QPointF(96, 94), QPointF(60, 60), kGreen);
}

void Export(QPainter& p)
{
    Table(p);
    Arrow(p, QPointF(56, 56), QPointF(92, 92), kBlue);
}

void Writing(QPainter& p)
{
    Sheet(p, 8, 6, 62, 86);
    Lines(p, 18, 22, 42, 4);
    // save and restore confine the translate and rotate to the pencil. Later drawing in the same
    // painter keeps the plain grid.
    p.save();
    p.translate(70, 60);
    // Because y points down, a positive angle turns clockwise on screen. The pencil is drawn in
    // local coordinates with its tip along +y, from y 16 to 30.
    p.rotate(40);
    p.setPen(Pen(kInk, 4));
    p.setBrush(kYellow);
    p.drawRect(QRectF(-8, -44, 16, 60));
    QPainterPath tip;
    tip.moveTo(-8, 16);
    tip.lineTo(8, 16);
    tip.lineTo(0, 30);
    tip.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(tip);
    p.restore();
}

void Bug(QPainter& p)
{
    p.setPen(Pen(kInk, 5));
    // The legs are drawn first, so the body painted next hides their inner halves.
    for (double y : {40.0, 58.0, 76.0}) {
        p.drawLine(QPointF(50, y), QPointF(14, y - 8));
        p.drawLine(QPointF(50, y), QPointF(86, y - 8));
    }
    p.setBrush(kRed);
    p.drawEllipse(QPointF(50, 60), 24, 32);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(50, 24), 13, 12);
    p.setPen(Pen(kInk, 4));
    p.drawLine(QPointF(50, 30), QPointF(50, 90));
}

void Globe(QPainter& p)
{
    p.setPen(Pen(kInk, 6));
    p.setBrush(QColor(120, 180, 230));
    p.drawEllipse(QPointF(50, 50), 42, 42);
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kInk, 4));
    p.drawEllipse(QPointF(50, 50), 18, 42);
    p.drawLine(QPointF(8, 50), QPointF(92, 50));
    p.drawLine(QPointF(50, 8), QPointF(50, 92));
    // Two latitude lines: the upper half of the band from y 20 to 40 and the lower half of the
    // band from y 60 to 80.
    p.drawArc(QRectF(14, 20, 72, 20), 0, 180 * 16);
    p.drawArc(QRectF(14, 60, 72, 20), 180 * 16, 180 * 16);
}

void Gear(QPainter& p)
{
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen steps of π/8 alternate between radius 44 (even i, tooth tip) and 34 (odd i, root).
    // Each step adds two points at ±0.18 rad, giving 32 vertices; i=0 yields points at angles
    // -0.18 and 0.18 on radius 44.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = i * M_PI / teeth;
        const double r = i % 2 ? 34 : 44;
        for (double d : {-0.18, 0.18}) {
            const QPointF pt(50 + r * std::cos(a + d), 50 + r * std::sin(a + d));
            // The first vertex must start the path; every later one extends it.
            if (gear.elementCount() == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(50, 50), 13, 13);
    p.setPen(Pen(kInk, 5));
    p.setBrush(kGrey);
    // Subtracting the hole leaves the centre transparent rather than painted over.
    p.drawPath(gear.subtracted(hole));
}

void Key(QPainter& p)
{
    p.setPen(Pen(kInk, 6));
    p.setBrush(kYellow);
    QPainterPath ring;
    ring.addEllipse(QPointF(30, 36), 22, 22);
    QPainterPath hole;
    // The hole is off centre from the ring, and subtracting it lets the background show through.
    hole.addEllipse(QPointF(26, 32), 7, 7);
    p.drawPath(ring.subtracted(hole));
    p.setPen(Pen(kInk, 12));
    p.drawLine(QPointF(46, 52), QPointF(88, 92));
    p.setPen(Pen(kInk, 9));
    p.drawLine(QPointF(70, 76), QPointF(80, 66));
    p.drawLine(QPointF(80, 86), QPointF(88, 78));
}

void Sign(QPainter& p, const QColor& disc, const QString& text)
{
    // darker(140) divides the disc colour's brightness by 1.4 for its rim.
    p.setPen(Pen(disc.darker(140), 5));
    p.setBrush(disc);
    p.drawEllipse(QPointF(50, 50), 44, 44);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // The pixel size is in grid units, so the painter's scale shrinks the glyph along with the
    // rest of the motif.
    f.setPixelSize(66);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 100, 100), Qt::AlignCenter, text);
}

void Help(QPainter& p)
{
    Sign(p, kBlue, QStringLiteral("?"));
}

void About(QPainter& p)
{
    Sign(p, kGreen, QStringLiteral("i"));
}

QImage Draw(const Motif& motif, int size)
{
    // The image is filled transparent, so anything a motif leaves unpainted stays clear. The scale
    // maps the 100-unit grid onto size pixels, for example 0.16 at 16 px.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    motif(p);
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    // Text drawing in Sign needs a GUI application object to exist.
    QGuiApplication app(argc, argv);
    // Without an argument, the relative default resolves against the current working directory.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/Menu");
    QDir().mkpath(dir);
    const struct {
        const char* name;
        Motif motif;
    } pictures[] = {
        {"tabla", Table},     {"afa", Percent},      {"mertekegyseg", Scale}, {"allergen", Allergen},
        {"veszteseg", Loss},  {"etkezes", Plate},    {"anyag", Sack},         {"recept", Pot},
        {"partner", Partner}, {"letszam", People},   {"bevetel", Receipt},    {"kiadas", Issue},
        {"kiszabat", Ration}, {"torles", Delete},    {"naptar", Calendar},    {"zaras", Closing},
        {"lista", List},      {"nyomtatas", Printer}, {"kimutatas", Chart},   {"mentes", Save},
        {"visszatoltes", Restore}, {"javitas", Wrench}, {"import", Import},   {"export", Export},
        {"szoveg", Writing},      {"hiba", Bug},         {"internet", Globe},     {"beallitas", Gear},
        {"jelszo", Key},      {"sugo", Help},        {"nevjegy", About},
    };
    int failures = 0;
    for (const auto& pic : pictures) {
        for (const auto& [size, suffix] : {std::pair{16, ""}, std::pair{32, "@2x"}}) {
            const QString path = QDir(dir).filePath(QString::fromLatin1(pic.name) + QLatin1String(suffix) + ".png");
            // A failed save is reported and counted, but the loop continues, so every other
            // picture is still attempted.
            if (!Draw(pic.motif, size).save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                ++failures;
            }
        }
    }
    // The exit status is 1 if any file could not be written.
    return failures == 0 ? 0 : 1;
}
