/*
 * Turns font specs into sizes in 0.1 mm units, measuring with Qt at a fixed 720 dpi with hinting
 * and kerning off. of() builds one font and metrics pair per distinct spec and caches it, and
 * width(), fit() and wrap() all measure through it.
 */
#include "report/Measure.h"

#include <QTextLayout>
#include <cmath>

namespace gabrolix::report {

namespace {

// Text is measured at 720 dpi with hinting off, so that sizes scale linearly to
// whatever device the page is drawn on.
constexpr double kMeasureDpi = 720.0;
// One pixel at 720 dpi is about 0.353 units, so a pixel advance times this gives units.
constexpr double kUnitsPerPx = 254.0 / kMeasureDpi;

QFont MeasureFont(const FontSpec& f)
{
    QFont font(f.family);
    // Ten pixels per point (720/72): 10 pt gives 100 px, and tiny sizes still get at least 1 px.
    font.setPixelSize(std::max(1, int(std::lround(f.size * kMeasureDpi / 72.0))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

}  // namespace

const Measure::Metrics& Measure::of(const FontSpec& f)
{
    const QString key = f.family + u'|' + QString::number(f.size) + u'|' + QChar(u'0' + f.bold) + QChar(u'0' + f.italic)
                        + QChar(u'0' + f.underline);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        QFont font = MeasureFont(f);
        QFontMetricsF fm(font);
        const int lh = int(std::ceil(fm.lineSpacing() * kUnitsPerPx));
        const int ink = int(std::ceil((fm.ascent() + fm.descent()) * kUnitsPerPx));
        // Held by shared pointer so the returned reference survives later inserts that reallocate
        // the hash.
        it = m_cache.insert(key, std::make_shared<Metrics>(Metrics{font, fm, lh, ink}));
    }
    return **it;
}

int Measure::width(const FontSpec& f, const QString& text)
{
    return int(std::ceil(of(f).fm.horizontalAdvance(text) * kUnitsPerPx)) + 1;
}

void Measure::fit(FontSpec& f, QString& text, int widthUnits, double minPoints, bool cut)
{
    // Half-point steps stop at minPoints: 10 pt with minPoints 8 tries 9.5, 9, 8.5 and 8, then
    // gives up even if still too wide.
    while (width(f, text) > widthUnits && f.size - 0.5 >= minPoints - 1e-9)
        f.size -= 0.5;
    if (!cut)
        return;
    const Metrics& m = of(f);
    // width() rounds up and keeps a unit to spare: elide to what is left of that.
    const QString whole = text;
    // Each pass elides the original text again, one unit narrower, until it fits or the pixel
    // budget reaches zero.
    for (double px = (widthUnits - 2) / kUnitsPerPx; width(f, text) > widthUnits && px > 0; px -= 1 / kUnitsPerPx)
        text = m.fm.elidedText(whole, Qt::ElideRight, px);
}

QStringList Measure::wrap(const FontSpec& f, const QStringList& paragraphs, int widthUnits, bool wordWrap)
{
    QStringList out;
    const Metrics& m = of(f);
    const double widthPx = widthUnits / kUnitsPerPx;
    for (const QString& para : paragraphs) {
        // Empty, fitting or unwrapped paragraphs pass through as one line each.
        if (!wordWrap || para.isEmpty() || m.fm.horizontalAdvance(para) <= widthPx) {
            out << para;
            continue;
        }
        QTextLayout layout(para, m.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            QString segment = para.mid(line.textStart(), line.textLength());
            // Trailing spaces left at a break are dropped.
            while (!segment.isEmpty() && segment.back().isSpace())
                segment.chop(1);
            out << segment;
        }
        layout.endLayout();
    }
    return out;
}

}  // namespace gabrolix::report
