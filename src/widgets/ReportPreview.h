#pragma once
// The preview window of a prepared print: page turning, zoom, print, save to a
// report file, save as PDF. Always shown modally through widgets::ExecModal.

#include "report/PageModel.h"

#include <QDialog>

class QLabel;
class QPrinter;
class QScrollArea;

namespace gabrolix::widgets {

using report::PageModel;

class PreviewWindow : public QDialog {
public:
    // `printer`, when given, carries the choices of an earlier printer setup (the
    // saved-report print); otherwise the window uses a printer of its own.
    explicit PreviewWindow(const PageModel& model, QWidget* parent = nullptr, QPrinter* printer = nullptr);
    ~PreviewWindow() override;

    const PageModel& model() const { return m_model; }
    int currentPage() const { return m_page; }  // 0-based
    double zoom() const { return m_zoom; }      // 1.0: 100 %

    void showPage(int page);
    void zoomIn();
    void zoomOut();
    void fitWholePage();
    void fitPageWidth();
    // The toolbar's actions; false when the user cancelled.
    bool printPages();
    bool saveReportFile();
    bool saveAsPdf();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Fit { None, WholePage, PageWidth };
    void applyFit();
    void render();

    PageModel m_model;
    QPrinter* m_printer;
    std::unique_ptr<QPrinter> m_ownPrinter;
    int m_page = 0;
    double m_zoom = 1.0;
    Fit m_fit = Fit::WholePage;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
};

// Shows the pages in the preview window, modally; returns when it closes.
int ShowPreview(const PageModel& model, QWidget* parent = nullptr, QPrinter* printer = nullptr);

// The print dialog (through widgets::ExecModal), then the pages chosen in it;
// false when the user cancelled.
bool PrintWithDialog(const PageModel& model, QWidget* parent, QPrinter* printer = nullptr);

// Prints on a printer already chosen: its page range (fromPage/toPage, 0: all)
// and copy count apply. Throws report::ReportError when the printer cannot start.
void PrintPages(const PageModel& model, QPrinter& printer);

}  // namespace gabrolix::widgets
