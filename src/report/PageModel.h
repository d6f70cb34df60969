#pragma once
// The page model: what a prepared report is, independent of any device.
// Pages hold positioned items (texts, lines, rectangles, images) in units of
// 0.1 mm from the top left corner of the paper. Preview, printer, PDF and the
// saved report file are all views of this one model, and tests assert on it.

#include "db/DbError.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

namespace gabrolix::report {

// Every failure of the report layer (a missing component, a damaged report file,
// a PDF that cannot be written); message() is the text for the message dialog.
class ReportError : public db::DbError {
public:
    using DbError::DbError;
};

// Device-independent length: tenths of a millimetre.
inline constexpr int kUnitsPerMm = 10;
inline constexpr int Units(double mm) { return int(mm * kUnitsPerMm + (mm < 0 ? -0.5 : 0.5)); }
inline constexpr double kUnitsPerPoint = 254.0 / 72.0;  // 1 pt = 1/72 inch

inline constexpr int kA4Width = 2100;
inline constexpr int kA4Height = 2970;
// The largest paper a page may have (either way round).
inline constexpr int kA0Short = 8410;
inline constexpr int kA0Long = 11890;

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

struct PageItem {
    enum class Kind : quint8 { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    // Units. A line runs from (x, y) to (x + width, y + height); width() and
    // height() are used, never QRect::right()/bottom().
    QRect rect;
    QString text;                  // Text
    FontSpec font;                 // Text
    int align = 0x21;              // Text: Qt::Alignment (default left | top)
    QColor color = Qt::black;      // text, line or frame colour
    QColor fill;                   // background of a text or rectangle; invalid: none
    int penWidth = 2;              // Line, Rect: units (0: the thinnest line of the device)
    int penStyle = 1;              // Line, Rect: Qt::PenStyle; 0 draws no frame
    int image = -1;                // Image: index into PageModel::images
    QString source;                // the component that produced it ("" for anonymous ones)
    bool operator==(const PageItem&) const = default;
};

struct Page {
    std::vector<PageItem> items;  // in the order they were laid out: band by band, element by element
    bool operator==(const Page&) const = default;
};

class PageModel {
public:
    QString title;             // the print-job title
    QString heading;           // the list's name, for the preview; empty: the title
    int pageWidth = kA4Width;  // units
    int pageHeight = kA4Height;
    std::vector<Page> pages;
    std::vector<QImage> images;  // shared by the items that show them (ARGB32)

    int pageCount() const { return int(pages.size()); }
    bool landscape() const { return pageWidth > pageHeight; }

    // Adds an image (converted to ARGB32) and returns its index.
    int addImage(const QImage& image);

    // The texts of a page (0-based) in layout order.
    QStringList texts(int page) const;
    // The first text item of the page with exactly this text, or with this component name.
    const PageItem* findText(int page, const QString& text) const;
    const PageItem* findSource(int page, const QString& source) const;
    // Every item of every page made by the named component, with its page.
    std::vector<std::pair<int, const PageItem*>> itemsOf(const QString& source) const;

    bool operator==(const PageModel& other) const;
};

}  // namespace gabrolix::report
