/*
 * Shows a prepared print's pages in a modal dialog, with page turning, zoom, printing, saving to a
 * report file and saving as PDF. The constructor builds the toolbar and then calls applyFit, which
 * works out m_zoom from the fit mode and hands over to render. render draws the current page at
 * that zoom and sets the labels and the enabling of the page and print buttons, finding each
 * button by its object name. Printing goes through PrintWithDialog and then PrintPages, which the
 * window also exposes as free functions beside ShowPreview.
 */
#include "widgets/ReportPreview.h"

#include "report/Render.h"
#include "report/ReportFile.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace gabrolix::widgets {

using report::kReportFileFilter;
using report::kReportFileSuffix;
using report::PageModel;
using report::RenderPage;
using report::RenderPageImage;
using report::ReportError;
using report::SaveReportFile;
using report::WritePdf;

namespace {
// Each zoom step multiplies or divides by 1.25, clamped to 0.1–4.0: from 1.0, three zoomIn calls
// give 1.25, 1.5625 and about 1.95 (label "195%").
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 4.0;
constexpr double kZoomStep = 1.25;

// Appends the suffix only when the chosen name has none: "havi" becomes "havi.pdf", "havi.txt"
// stays as it is. An empty name, which means the file dialog was cancelled, stays empty, so the
// callers can return false.
QString WithSuffix(QString name, const QString& suffix)
{
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u'.' + suffix;
    return name;
}
}  // namespace

PreviewWindow::PreviewWindow(const PageModel& model, QWidget* parent, QPrinter* printer)
    : QDialog(parent), m_model(model), m_printer(printer)
{
    setObjectName(QStringLiteral("frmPreview"));
    // The caption prefers the model's heading to its title and shows no name when both are empty.
    const QString name = model.heading.isEmpty() ? model.title : model.heading;
    setWindowTitle(name.isEmpty() ? QStringLiteral("Nyomtatási kép") : QStringLiteral("Nyomtatási kép - ") + name);
    setMinimumSize(640, 457);
    resize(QSize(900, 1000).boundedTo(ScreenRoom(this)));

    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, const QString& tip,
                      const QKeySequence& key, auto&& fn) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
        b->setAutoRaise(false);
        b->setObjectName(QString::fromLatin1(name));
        // SP_CustomBase serves as "no icon" here; the text buttons pass it as `none`.
        if (icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        if (!key.isEmpty())
            b->setShortcut(key);
        // fn is copied into the slot, and each click runs it through widgets::Guarded with this
        // window.
        connect(b, &QToolButton::clicked, this, [this, fn] { widgets::Guarded(this, fn); });
        bar->addWidget(b);
        return b;
    };
    const auto none = QStyle::SP_CustomBase;
    button("btnFirst", QString(), QStyle::SP_MediaSkipBackward, QStringLiteral("Első oldal"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    button("btnPrior", QString(), QStyle::SP_MediaSeekBackward, QStringLiteral("Előző oldal"), QKeySequence(Qt::Key_PageUp), [this] { showPage(m_page - 1); });
    // The page label sits between Prior and Next in the bar, so it is created between those
    // buttons.
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(90);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    button("btnNext", QString(), QStyle::SP_MediaSeekForward, QStringLiteral("Következő oldal"), QKeySequence(Qt::Key_PageDown), [this] { showPage(m_page + 1); });
    // With no pages this asks for page -1, which showPage clamps to 0.
    button("btnLast", QString(), QStyle::SP_MediaSkipForward, QStringLiteral("Utolsó oldal"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(m_model.pageCount() - 1); });
    bar->addSpacing(12);
    button("btnZoomOut", QStringLiteral("−"), none, QStringLiteral("Kicsinyítés"), QKeySequence(Qt::Key_Minus), [this] { zoomOut(); });
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    m_zoomLabel->setMinimumWidth(48);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_zoomLabel);
    button("btnZoomIn", QStringLiteral("+"), none, QStringLiteral("Nagyítás"), QKeySequence(Qt::Key_Plus), [this] { zoomIn(); });
    button("btnWholePage", QStringLiteral("Teljes oldal"), none, QStringLiteral("A teljes oldal látszik"), QKeySequence(), [this] { fitWholePage(); });
    button("btnPageWidth", QStringLiteral("Oldalszélesség"), none, QStringLiteral("Az oldal szélessége kitölti az ablakot"), QKeySequence(), [this] { fitPageWidth(); });
    bar->addStretch();
    // render finds this button and the four page buttons by their object names, so a rename here
    // has to be made there too.
    button("btnPrint", QStringLiteral("&Nyomtat"), none, QStringLiteral("Nyomtatás"), QKeySequence(), [this] { printPages(); });
    button("btnSave", QStringLiteral("&Ment"), none, QStringLiteral("Mentés nyomtatási fájlba (*.QRP)"), QKeySequence(), [this] { saveReportFile(); });
    button("btnPdf", QStringLiteral("&PDF"), none, QStringLiteral("Mentés PDF fájlba"), QKeySequence(), [this] { saveAsPdf(); });
    button("btnClose", QStringLiteral("&Bezár"), none, QStringLiteral("Bezárás"), QKeySequence(), [this] { reject(); });

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("lblImage"));
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_image);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    // Comes last because render dereferences the labels and looks up the buttons made above.
    applyFit();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::showPage(int page)
{
    // The clamp keeps any request in range: with 5 pages, showPage(7) shows page index 4 and
    // showPage(-1) shows 0. With no pages, last is 0 and so is m_page.
    const int last = std::max(0, m_model.pageCount() - 1);
    m_page = std::clamp(page, 0, last);
    render();
}

void PreviewWindow::zoomIn()
{
    // A manual zoom drops the fit mode, so later resizes and shows keep this zoom instead of
    // refitting.
    m_fit = Fit::None;
    m_zoom = std::min(kMaxZoom, m_zoom * kZoomStep);
    render();
}

void PreviewWindow::zoomOut()
{
    m_fit = Fit::None;
    m_zoom = std::max(kMinZoom, m_zoom / kZoomStep);
    render();
}

void PreviewWindow::fitWholePage()
{
    m_fit = Fit::WholePage;
    applyFit();
}

void PreviewWindow::fitPageWidth()
{
    m_fit = Fit::PageWidth;
    applyFit();
}

// The viewport gets its real size only once the window is shown, so a fit computed in the
// constructor from an estimate is redone here.
void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_fit != Fit::None)
        applyFit();
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_fit != Fit::None)
        applyFit();
}

void PreviewWindow::applyFit()
{
    // The model's page sizes are divided by 254 per inch to give screen pixels at the widget's
    // logical dpi, with 96 used when none is reported.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const double pageW = m_model.pageWidth * dpi / 254.0, pageH = m_model.pageHeight * dpi / 254.0;
    // Before the window is shown its viewport has no size yet: estimate it from the window.
    const QSize view = (m_scroll->isVisible() ? m_scroll->viewport()->size() : size() - QSize(30, 80)) - QSize(24, 24);
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    if (m_fit == Fit::WholePage)
        m_zoom = std::min(view.width() / pageW, view.height() / pageH);
    else if (m_fit == Fit::PageWidth)
        m_zoom = (view.width() - scrollBar) / pageW;
    // With Fit::None this only clamps the zoom that is already set.
    m_zoom = std::clamp(m_zoom, kMinZoom, kMaxZoom);
    render();
}

void PreviewWindow::render()
{
    const int count = m_model.pageCount();
    // Pages are shown 1-based, so the first of 12 pages reads "1 / 12".
    m_pageLabel->setText(count ? QStringLiteral("%1 / %2").arg(m_page + 1).arg(count) : QStringLiteral("0 / 0"));
    m_zoomLabel->setText(QString::number(qRound(m_zoom * 100)) + u'%');
    for (const char* name : {"btnFirst", "btnPrior"})
        findChild<QToolButton*>(QString::fromLatin1(name))->setEnabled(m_page > 0);
    for (const char* name : {"btnNext", "btnLast"})
        findChild<QToolButton*>(QString::fromLatin1(name))->setEnabled(m_page + 1 < count);
    findChild<QToolButton*>(QStringLiteral("btnPrint"))->setEnabled(count > 0);
    if (!count) {
        m_image->clear();
        return;
    }
    const double ratio = devicePixelRatioF();
    const double dpi = (logicalDpiX() > 0 ? logicalDpiX() : 96.0) * m_zoom * ratio;
    // At a high zoom the image is rendered at a bounded resolution and shown enlarged.
    QImage image = RenderPageImage(m_model, m_page, dpi);
    // The pixel ratio is scaled by BoundedDpi over dpi, so an image that comes back at the bounded
    // resolution is laid out at the size the requested dpi would give. With a ratio of 2, a
    // request of 384 and a bound of 192, it gets ratio 1 and the same logical size. When nothing
    // is bounded, it is just the screen ratio.
    image.setDevicePixelRatio(ratio * BoundedDpi(m_model, dpi) / dpi);
    m_image->setPixmap(QPixmap::fromImage(image));
    m_image->resize(m_image->sizeHint());
}

bool PreviewWindow::printPages()
{
    // The printer is made on first print and kept, so settings chosen in the print dialog carry
    // over to later prints from this window. A printer given by the caller stays the caller's.
    if (!m_printer) {
        m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer = m_ownPrinter.get();
    }
    return PrintWithDialog(m_model, this, m_printer);
}

bool PreviewWindow::saveReportFile()
{
    const QString suffix = QString::fromLatin1(kReportFileSuffix);
    const QString name = WithSuffix(widgets::AskFileName(this, {.save = true,
                                                                .caption = QStringLiteral("Nyomtatás mentése"),
                                                                .filter = QString::fromUtf8(kReportFileFilter),
                                                                .defaultSuffix = suffix}),
                                    suffix);
    if (name.isEmpty())
        return false;
    // SaveReportFile and WritePdf are called without a local catch, so their failures reach the
    // click's Guarded call.
    SaveReportFile(m_model, name);
    return true;
}

bool PreviewWindow::saveAsPdf()
{
    const QString name = WithSuffix(widgets::AskFileName(this, {.save = true,
                                                                .caption = QStringLiteral("Mentés PDF fájlba"),
                                                                .filter = QStringLiteral("PDF dokumentum (*.pdf)|*.pdf"),
                                                                .defaultSuffix = QStringLiteral("pdf")}),
                                    QStringLiteral("pdf"));
    if (name.isEmpty())
        return false;
    WritePdf(m_model, name);
    return true;
}

int ShowPreview(const PageModel& model, QWidget* parent, QPrinter* printer)
{
    // The window lives on the stack for the modal run and is gone once ShowPreview returns.
    PreviewWindow window(model, parent, printer);
    return widgets::ExecModal(&window);
}

bool PrintWithDialog(const PageModel& model, QWidget* parent, QPrinter* printer)
{
    // A printer made here lasts only for this call, so its dialog choices are not kept.
    std::unique_ptr<QPrinter> own;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
    }
    printer->setDocName(model.title);
    QPrintDialog dialog(printer, parent);
    // The upper bound is at least 1, so a model with no pages still gets a valid range. PrintPages
    // then prints nothing.
    dialog.setMinMax(1, std::max(1, model.pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (widgets::ExecModal(&dialog) != QDialog::Accepted)
        return false;
    PrintPages(model, *printer);
    return true;
}


void PrintPages(const PageModel& model, QPrinter& printer)
{
    printer.setDocName(model.title);
    printer.setFullPage(true);
    printer.setPageLayout(report::A4Layout(model));
    // A range of 0 means the whole document. A set range is clamped to the model: with 3 pages,
    // 2–9 prints pages 2–3. With no pages, `to` becomes 0 and the function returns before the
    // painter starts.
    int from = printer.fromPage(), to = printer.toPage();
    if (from <= 0 || to <= 0) {
        from = 1;
        to = model.pageCount();
    }
    from = std::max(1, from);
    to = std::min(model.pageCount(), to);
    if (from > to)
        return;
    // Copies the driver does not make itself are printed one after the other.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("A nyomtatás nem indítható el."));
    // The page is drawn over the whole paper in device pixels, which setFullPage(true) makes the
    // painter's coordinate space.
    const QRectF target(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size());
    bool first = true;
    for (int c = 0; c < copies; ++c)
        for (int p = from; p <= to; ++p) {
            // newPage comes between pages and never before the first, so no blank sheet starts the
            // print. Each copy repeats the whole range in order.
            if (!first)
                printer.newPage();
            first = false;
            RenderPage(painter, model, p - 1, target);
        }
    painter.end();
}

}  // namespace gabrolix::widgets
