#pragma once
// Drawing a page model: one function paints a page onto any QPainter; the
// preview, the printer (widgets/ReportPreview) and PDF all go through it.

#include "report/PageModel.h"

#include <QImage>
#include <QRectF>

class QPageLayout;
class QPainter;

namespace gabrolix::report {

// Paints page `page` (0-based) so that the whole paper fills `target` (device pixels).
void RenderPage(QPainter& painter, const PageModel& model, int page, const QRectF& target);

// A page image holds at most this many pixels (64 MB), whatever the zoom.
inline constexpr qint64 kMaxPageImagePixels = qint64(16) * 1024 * 1024;
// `dpi`, lowered where the page would need more pixels than that.
double BoundedDpi(const PageModel& model, double dpi);

// The page as a white image at BoundedDpi(model, dpi) dots per inch (the preview).
QImage RenderPageImage(const PageModel& model, int page, double dpi);

// Writes every page to a PDF file (a model without pages gives one blank page).
// Throws ReportError when the file cannot be written.
void WritePdf(const PageModel& model, const QString& fileName);

// The A4 paper of the model, portrait or landscape, without margins.
QPageLayout A4Layout(const PageModel& model);

}  // namespace gabrolix::report
