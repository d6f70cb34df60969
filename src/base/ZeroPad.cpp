/*
 * Checks a typed key and writes it back zero-padded. The two-argument form turns the width into
 * the range 0 .. 10^width - 1, and the four-argument form accepts only ASCII digits after
 * trimming.
 */
#include "base/ZeroPad.h"

namespace gabrolix {

std::optional<QString> ZeroPad(QStringView typed, int width)
{
    // Capped at 18 so that 10^width fits in qint64.
    if (width <= 0 || width > 18)
        return std::nullopt;
    qint64 max = 1;
    for (int i = 0; i < width; ++i)
        max *= 10;
    return ZeroPad(typed, width, 0, max - 1);
}

std::optional<QString> ZeroPad(QStringView typed, int width, qint64 min, qint64 max)
{
    const QStringView t = typed.trimmed();
    // At most 18 digits, so the value built below cannot overflow qint64.
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < min || value > max)
        return std::nullopt;
    QString out = QString::number(value);
    // A given max wider than the width could pass here, so it is refused; "7" with width 3 gives
    // "007".
    if (out.size() > width)
        return std::nullopt;
    return out.rightJustified(width, u'0');
}

}  // namespace gabrolix
