#pragma once
// Whether a prepared print is legible: no two texts drawn over each other and
// none past the paper's edge. The renderer does not clip a text to its item's
// rectangle, so the check works on where the glyphs land, measured as the
// engine measures them.

#include "report/PageModel.h"

#include <QRect>
#include <QString>
#include <functional>
#include <vector>

namespace gabrolix::report {

class Report;

// The box the text of a text item covers on its page (units): its advance and the
// font's ascent and descent, placed by the item's alignment.
QRect TextInkRect(const PageItem& item);

struct TextClash {
    int page = 0;                   // 0-based
    const PageItem* a = nullptr;
    const PageItem* b = nullptr;    // nullptr: `a` runs past the paper's edge
    QString describe() const;       // for a test's failure message
};
// Every pair of texts whose boxes overlap by more than a hair, and every text
// leaving the paper, page by page.
std::vector<TextClash> FindTextClashes(const PageModel& model);

// Called with every page model Report::prepare() produces (tests check each print).
using PrepareObserver = std::function<void(const Report& report, const PageModel& model)>;
void SetPrepareObserver(PrepareObserver observer);  // empty: none
// Report::prepare() calls it with each model it made.
void NotifyPrepared(const Report& report, const PageModel& model);

}  // namespace gabrolix::report
