/*
 * Paints a PageModel, whose coordinates are in units where 254 make an inch (tenths of a
 * millimetre), onto any QPainter. RenderPage maps each item's rectangle from units onto a target
 * rectangle and scales fonts and pen widths to match. RenderPageImage and WritePdf both size that
 * target from the page size and a resolution, then call RenderPage once per page. BoundedDpi caps
 * the image resolution by pixel count, and A4Layout supplies the marginless paper that the PDF
 * writer uses.
 */
#include "report/Render.h"

#include <QDir>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace gabrolix::report {

QPageLayout A4Layout(const PageModel& model)
{
    // Zero margins put the writer's painting origin at the paper's corner, matching a target
    // rectangle that starts at (0, 0).
    return QPageLayout(QPageSize(QPageSize::A4),
                       model.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void RenderPage(QPainter& painter, const PageModel& model, int page, const QRectF& target)
{
    // Out-of-range pages draw nothing, and a non-positive page size returns before the scale
    // factors below would divide by zero.
    if (page < 0 || page >= model.pageCount() || model.pageWidth <= 0 || model.pageHeight <= 0)
        return;
    // sx and sy are device pixels per unit; for example, a 600 dpi target gives 600 / 254 ≈ 2.36.
    const double sx = target.width() / model.pageWidth;
    const double sy = target.height() / model.pageHeight;
    auto map = [&](const QRect& r) {
        return QRectF(target.x() + r.x() * sx, target.y() + r.y() * sy, r.width() * sx, r.height() * sy);
    };
    // Font sizes follow the scale of the target, whatever the device's own resolution.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    // sy * 254 is the target's pixels per inch, and dividing by the device's dpi gives 1 when they
    // agree (the image and PDF paths set them equal), so point sizes grow or shrink only when the
    // target is drawn at another scale.
    const double pointScale = sy * 254.0 / dpi;

    // save/restore keeps the hints, font, pen and brush set below from leaking back into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PageItem& item : model.pages[size_t(page)].items) {
        switch (item.kind) {
        case PageItem::Kind::Text: {
            const QRectF r = map(item.rect);
            if (item.fill.isValid())
                painter.fillRect(r, item.fill);
            QFont font(item.font.family);
            // The 0.1-point floor keeps a tiny scale or a zero size from handing Qt a non-positive
            // point size.
            font.setPointSizeF(std::max(0.1, item.font.size * pointScale));
            font.setBold(item.font.bold);
            font.setItalic(item.font.italic);
            font.setUnderline(item.font.underline);
            font.setHintingPreference(QFont::PreferNoHinting);
            font.setKerning(false);
            painter.setFont(font);
            painter.setPen(item.color);
            // Single-line and unclipped, so text wider than its rectangle is drawn past it rather
            // than wrapped or cut.
            painter.drawText(r, item.align | Qt::TextSingleLine | Qt::TextDontClip, item.text);
            break;
        }
        case PageItem::Kind::Line:
        case PageItem::Kind::Rect: {
            QPen pen(item.color);
            pen.setWidthF(item.penWidth * sx);
            pen.setStyle(Qt::PenStyle(item.penStyle));
            pen.setCapStyle(Qt::FlatCap);
            // A pen style of 0 is Qt::NoPen, so the shape draws no outline; a filled rectangle
            // then shows only its brush.
            painter.setPen(item.penStyle == 0 ? QPen(Qt::NoPen) : pen);
            if (item.kind == PageItem::Kind::Line) {
                const QRectF r = map(item.rect);
                // The line runs from corner to corner of its rectangle, so a zero-height rectangle
                // gives a horizontal line and a zero-width one a vertical line.
                painter.drawLine(r.topLeft(), QPointF(r.x() + r.width(), r.y() + r.height()));
            } else {
                painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
                painter.drawRect(map(item.rect));
                // The brush is reset so later rectangles without a fill don't inherit this one.
                painter.setBrush(Qt::NoBrush);
            }
            break;
        }
        case PageItem::Kind::Image:
            // An image index outside model.images is skipped rather than read.
            if (item.image >= 0 && item.image < int(model.images.size()))
                painter.drawImage(map(item.rect), model.images[size_t(item.image)]);
            break;
        }
    }
    painter.restore();
}

double BoundedDpi(const PageModel& model, double dpi)
{
    // This is the page area in square inches; max(1, …) keeps a zero size from dividing by zero
    // below.
    const double inches = std::max(1, model.pageWidth) / 254.0 * (std::max(1, model.pageHeight) / 254.0);
    // sqrt(pixels / area) is the dpi at which the image holds exactly the limit; for A4 (about
    // 96.7 sq in) that is roughly 416 dpi, so a request for 600 dpi drops to about 416.
    return std::min(dpi, std::sqrt(double(kMaxPageImagePixels) / inches));
}

QImage RenderPageImage(const PageModel& model, int page, double dpi)
{
    dpi = BoundedDpi(model, dpi);
    // Truncated to whole pixels, with at least 1 pixel per side.
    const QSize size(std::max(1, int(model.pageWidth * dpi / 254.0)), std::max(1, int(model.pageHeight * dpi / 254.0)));
    QImage image(size, QImage::Format_RGB32);
    // A new RGB32 image has undefined contents, so it is painted white first.
    image.fill(Qt::white);
    // Dots per metre set to this dpi make the image's logicalDpiY report it back, so RenderPage's
    // point scale comes out at about 1.
    const int dpm = int(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter painter(&image);
    RenderPage(painter, model, page, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void WritePdf(const PageModel& model, const QString& fileName)
{
    constexpr int kResolution = 600;
    QPdfWriter writer(fileName);
    writer.setResolution(kResolution);
    writer.setPageLayout(A4Layout(model));
    writer.setTitle(model.title);
    writer.setCreator(QStringLiteral("Gabrolix"));
    QPainter painter;
    // begin() opens the first page itself.
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("A PDF fájl nem írható: ") + QDir::toNativeSeparators(fileName));
    // The target is the model's page at 600 dpi, in the writer's device pixels.
    const QRectF target(0, 0, model.pageWidth * kResolution / 254.0, model.pageHeight * kResolution / 254.0);
    for (int i = 0; i < model.pageCount(); ++i) {
        // newPage only goes between pages, so a model with no pages still leaves the one page that
        // begin() opened, blank.
        if (i > 0)
            writer.newPage();
        RenderPage(painter, model, i, target);
    }
    // end() finishes the file; its failure is reported like a failed begin().
    if (!painter.end())
        throw ReportError(QStringLiteral("A PDF fájl nem írható: ") + QDir::toNativeSeparators(fileName));
}

}  // namespace gabrolix::report
