#pragma once
// Text measurement of the report layer: the engine sizes texts with it and the
// page check finds where a text's glyphs land with the same figures.

#include "report/PageModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <memory>

namespace gabrolix::report {

class Measure {
public:
    struct Metrics {
        QFont font;
        QFontMetricsF fm;
        int lineHeight;  // units
        int inkHeight;   // units: ascent + descent
    };
    const Metrics& of(const FontSpec& f);
    int lineHeight(const FontSpec& f) { return of(f).lineHeight; }
    // The advance of the text, units (rounded up, one unit to spare).
    int width(const FontSpec& f, const QString& text);
    // Makes the text fit the width: the font in half points down to minPoints, then
    // (with cut) the text shortened with "…".
    void fit(FontSpec& f, QString& text, int widthUnits, double minPoints, bool cut);
    // The lines of a memo as printed: every paragraph broken to the width.
    QStringList wrap(const FontSpec& f, const QStringList& paragraphs, int widthUnits, bool wordWrap);

private:
    QHash<QString, std::shared_ptr<Metrics>> m_cache;
};

}  // namespace gabrolix::report
