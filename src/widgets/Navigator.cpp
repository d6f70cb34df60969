/*
 * Builds a compact row of fixed-width tool buttons for record navigation and editing. Each button
 * shows a glyph with a tooltip, and each is kept in m_buttons at its table index, so the order of
 * the glyph and hint tables decides which index stands for which action.
 */
#include "widgets/Navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace gabrolix::widgets {

Navigator::Navigator(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    static const char16_t* const glyphs[Count] = {u"|◀", u"◀", u"▶", u"▶|", u"+", u"−", u"▲", u"✓", u"✗", u"↻"};
    static const char* const hints[Count] = {"Első rekord", "Előző record", "Következő record", "Utolsó record",
                                             "Új beszúrása", "Törlés", "Szerkesztés", "Mentés",
                                             "Szerkesztés megszakítása", "Frissítés"};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (int i = 0; i < Count; ++i) {
        auto* b = new QToolButton(this);
        // Each button's name is the navigator's name followed by its index: for a navigator named
        // "nav", the "+" button at i = 4 is "nav_4".
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        b->setText(QString::fromUtf16(glyphs[i]));
        // The hints are UTF-8 source literals, decoded as UTF-8 so their accents survive.
        b->setToolTip(QString::fromUtf8(hints[i]));
        b->setFixedWidth(28);
        row->addWidget(b);
        m_buttons[i] = b;
    }
}

}  // namespace gabrolix::widgets
