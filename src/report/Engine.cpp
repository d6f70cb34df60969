// The engine: one pass over the dataset, bands laid out one after the other on
// the pages, never split unless a band is taller than a whole page.

#include "report/Report.h"

#include "report/Measure.h"
#include "report/PageCheck.h"

#include "db/DataSet.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace gabrolix::report {

namespace {

// A band laid out at y = 0; x already on the page.
struct BandLayout {
    int height = 0;
    bool grown = false;  // taller than designed: a memo stretched it
    std::vector<PageItem> items;
    std::vector<const SysData*> pageData;  // per item: the page number or page count it waits for
};

// Calls fn on the band and then on each child down its chain.
void ForEachBand(Band* b, const std::function<void(Band*)>& fn)
{
    for (; b; b = b->child())
        fn(b);
}

}  // namespace

// Built by each prepare call and run once. Its fields hold the state of that one pass: the page
// being filled, the row, the open groups and the aggregates.
class Engine {
public:
    explicit Engine(Report& r) : m_r(r) {}
    PageModel run();

private:
    struct Aggregate {
        ExprText* expr;
        // -2 is reset only at the start of the run, -1 at every new page, and a group level
        // whenever that group's header is about to print.
        int scope;  // -2 report, -1 page, >= 0 group level
    };

    void collect();
    void reset(int scope);
    QVariant dataValue(DataText* t);
    void accumulate();
    void printChain(Band* band);
    BandLayout layout(Band& band);
    void place(BandLayout& lay);
    void placeSplit(BandLayout lay);
    void startPage();
    void endPage(bool last);
    // Room left on the page between the current position and the page footer's reserved height.
    int avail() const { return m_pageBottom - m_footerReserve - m_y; }
    // True while nothing has been placed below the page furniture. Breaking the page there would
    // gain no room.
    bool atPageTop() const { return m_y <= m_bodyTop; }
    int chainHeight(Band* b) const;
    std::vector<QVariant> keysAt(int position);
    int imageIndex(const QImage& img);

    Report& m_r;
    PageModel m_model;
    Measure m_measure;
    QRect m_content;
    int m_pageBottom = 0;
    int m_footerReserve = 0;
    int m_y = 0;
    int m_bodyTop = 0;
    int m_pageNo = 0;
    bool m_inFurniture = false;
    bool m_reprinting = false;
    QDateTime m_now;
    db::DataSet* m_ds = nullptr;
    // -1: no current row.
    int m_pos = -1;
    std::vector<Aggregate> m_aggregates;         // Sum and Count
    // Counter elements per band; each print of that band counts once.
    QHash<const Band*, std::vector<ExprText*>> m_counters;
    std::vector<DataText*> m_dataTexts;
    std::vector<std::vector<int>> m_groupKeyIndex;  // per group: field indexes
    std::vector<int> m_groupFirst;  // per group: the row its header printed for, -1 outside the group
    struct Fixup {
        int page;
        size_t item;
        const SysData* sys;
    };
    // Page-count texts are written only after the last page exists: page index, item index on that
    // page, and the element that formats it.
    std::vector<Fixup> m_pageCountFixups;
    // One model image per QImage cache key, so an image printed on every page is stored once.
    QHash<qint64, int> m_images;
};

PageModel Report::prepare()
{
    Engine engine(*this);
    PageModel model = engine.run();
    NotifyPrepared(*this, model);
    return model;
}

// Gathers every band of every chain and prepares its elements. Aggregates get the scope of their
// band's root: page header and footer count per page, a group's header or footer per group,
// everything else per report. A reset group, when set, overrides this. Counters ignore the band
// root and default to the whole report.
void Engine::collect()
{
    std::vector<Band*> bands;
    auto addChain = [&](Band* b) { ForEachBand(b, [&](Band* x) { bands.push_back(x); }); };
    addChain(m_r.pageHeader());
    addChain(m_r.titleBand());
    addChain(m_r.columnHeader());
    for (const auto& g : m_r.groups()) {
        addChain(g.get());
        addChain(g->footer());
    }
    addChain(m_r.detail());
    addChain(m_r.summary());
    addChain(m_r.pageFooter());

    auto groupLevel = [&](const GroupBand* g) {
        for (size_t i = 0; i < m_r.groups().size(); ++i)
            if (m_r.groups()[i].get() == g)
                return int(i);
        // A reset group that is not among the report's groups gives report scope.
        return -2;
    };
    for (Band* b : bands) {
        Band* root = b;
        while (root->parent())
            root = root->parent();
        int defaultScope = -2;
        if (root->type() == Band::Type::PageHeader || root->type() == Band::Type::PageFooter)
            defaultScope = -1;
        for (size_t i = 0; i < m_r.groups().size(); ++i)
            if (root == m_r.groups()[i].get() || root == m_r.groups()[i]->footer())
                defaultScope = int(i);
        for (const auto& e : b->elements()) {
            if (auto* t = dynamic_cast<DataText*>(e.get())) {
                m_dataTexts.push_back(t);
            } else if (auto* x = dynamic_cast<ExprText*>(e.get())) {
                // Every expression's running state is cleared, Value ones included, so an earlier
                // prepare leaves nothing behind.
                x->m_sum = x->m_carry = 0;
                x->m_count = 0;
                x->m_row = Row();
                x->m_sumFieldIndex = -1;
                if (x->m_function == ExprText::Function::Value)
                    continue;
                if (x->m_function == ExprText::Function::Counter) {
                    m_counters[b].push_back(x);
                    m_aggregates.push_back({x, x->m_resetGroup ? groupLevel(x->m_resetGroup) : -2});
                    continue;
                }
                m_aggregates.push_back({x, x->m_resetGroup ? groupLevel(x->m_resetGroup) : defaultScope});
                if (x->m_function == ExprText::Function::Sum && !x->m_expression) {
                    // Without a report dataset the index stays -1. The field is checked only when
                    // there is a dataset to check it against.
                    x->m_sumFieldIndex = m_ds ? m_ds->FieldIndex(x->m_sumField) : -1;
                    if (m_ds && x->m_sumFieldIndex < 0)
                        throw ReportError(QStringLiteral("A jelentés mezője nem található: ") + x->name() +
                                          QStringLiteral(" (") + x->m_sumField + u')');
                }
            }
        }
    }
    for (DataText* t : m_dataTexts) {
        // A data text with its own dataset uses that one, opened here if closed; the rest use the
        // report's dataset.
        t->m_resolvedDs = t->m_ds ? t->m_ds : m_ds;
        t->m_fieldIndex = -1;
        if (!t->m_resolvedDs || t->m_field.isEmpty())
            continue;
        if (!t->m_resolvedDs->Active())
            t->m_resolvedDs->Open();
        t->m_fieldIndex = t->m_resolvedDs->FieldIndex(t->m_field);
        if (t->m_fieldIndex < 0)
            throw ReportError(QStringLiteral("A jelentés mezője nem található: ") + t->name() +
                              QStringLiteral(" (") + t->m_field + u')');
    }
    for (const auto& g : m_r.groups()) {
        std::vector<int> idx;
        // Groups with a key function need no field indexes; their list stays empty.
        if (m_ds && !g->m_key)
            for (const QString& f : g->keyFields()) {
                const int i = m_ds->FieldIndex(f);
                if (i < 0)
                    throw ReportError(QStringLiteral("A jelentés mezője nem található: ") + g->name() +
                                      QStringLiteral(" (") + f + u')');
                idx.push_back(i);
            }
        m_groupKeyIndex.push_back(std::move(idx));
    }
}

// Clears the sum, carry and count of every aggregate of exactly that scope.
void Engine::reset(int scope)
{
    for (Aggregate& a : m_aggregates)
        if (a.scope == scope) {
            a.expr->m_sum = a.expr->m_carry = 0;
            a.expr->m_count = 0;
        }
}

// Runs once for each detail row printed, before the detail band's layout, so sums shown in the
// detail band already include the current row. Counters pass through untouched; printChain counts
// them.
void Engine::accumulate()
{
    const Row row(m_ds, m_pos);
    for (Aggregate& a : m_aggregates) {
        ExprText* x = a.expr;
        if (x->m_function == ExprText::Function::Count) {
            ++x->m_count;
        } else if (x->m_function == ExprText::Function::Sum) {
            const QVariant v = x->m_expression ? x->m_expression(row) : row.value(x->m_sumFieldIndex);
            // A null value adds 0 but still counts as a row.
            const double d = v.isNull() ? 0.0 : v.toDouble();
            // Neumaier's compensated sum: thousands of money values add up exactly.
            const double t = x->m_sum + d;
            // For example, sum 1e16 plus 1.0: t rounds back to 1e16, so the carry gains (1e16 −
            // 1e16) + 1 = 1, the part the addition lost.
            if (std::fabs(x->m_sum) >= std::fabs(d))
                x->m_carry += (x->m_sum - t) + d;
            else
                x->m_carry += (d - t) + x->m_sum;
            x->m_sum = t;
            ++x->m_count;
        }
    }
}

// The report's dataset is read by absolute row m_pos, which lets a group header reprinted at a
// page start show the group's first row. Other datasets are read at their current record, or give
// null when closed or not on a record.
QVariant Engine::dataValue(DataText* t)
{
    db::DataSet* ds = t->m_resolvedDs;
    if (!ds || t->m_fieldIndex < 0)
        return {};
    if (ds == m_ds)
        return m_pos >= 0 ? ds->ValueAt(m_pos, t->m_fieldIndex) : QVariant();
    if (!ds->Active() || ds->RecNo() < 0)
        return {};
    return ds->Fields(t->m_fieldIndex).Value();
}

int Engine::imageIndex(const QImage& img)
{
    auto it = m_images.find(img.cacheKey());
    if (it != m_images.end())
        return *it;
    const int index = m_model.addImage(img);
    m_images.insert(img.cacheKey(), index);
    return index;
}

// Lays the band out at y = 0 in two passes. The first pass wraps every memo and finds how much the
// band must grow. The second pass turns each enabled element into page items, with x moved by the
// content's left edge.
BandLayout Engine::layout(Band& band)
{
    BandLayout lay;
    const int left = m_content.left();
    const Row row(m_ds, m_pos);

    // Memos that grow make the band taller by their growth.
    int growth = 0;
    std::vector<QStringList> memoLines(band.elements().size());
    std::vector<FontSpec> memoFonts(band.elements().size());
    for (size_t i = 0; i < band.elements().size(); ++i) {
        auto* m = dynamic_cast<Memo*>(band.elements()[i].get());
        if (!m || !m->isEnabled())
            continue;
        const QRect g = m->geometry();
        // A memo with no width reaches to the content's right edge.
        const int width = g.width() > 0 ? g.width() : m_content.width() - g.x();
        FontSpec& font = memoFonts[i] = m->font();
        memoLines[i] = m_measure.wrap(font, m->lines(), width, m->wordWrap());
        if (m->autoStretch() || g.height() <= 0) {
            // For example, 4 lines of height 40 in a memo 100 high grow the band by 60. The band
            // grows by its largest memo growth, not by the sum.
            growth = std::max(growth, int(memoLines[i].size()) * m_measure.lineHeight(font) - std::max(0, g.height()));
            continue;
        }
        // With a fit, lines that overflow the fixed height print smaller before any is lost.
        while (m->fitMin() > 0 && int(memoLines[i].size()) * m_measure.lineHeight(font) > g.height()
               && font.size - 0.5 >= m->fitMin() - 1e-9) {
            font.size -= 0.5;
            memoLines[i] = m_measure.wrap(font, m->lines(), width, m->wordWrap());
        }
        // Lines that still do not fit are dropped from the end.
        while (!memoLines[i].isEmpty() && int(memoLines[i].size()) * m_measure.lineHeight(font) > g.height())
            memoLines[i].removeLast();
    }
    lay.height = band.height() + growth;
    lay.grown = growth > 0;

    auto push = [&](PageItem&& item, const SysData* waits = nullptr) {
        lay.items.push_back(std::move(item));
        lay.pageData.push_back(waits);
    };
    if (band.background().isValid()) {
        PageItem bg;
        bg.kind = PageItem::Kind::Rect;
        // The background spans the full content width and the grown height.
        bg.rect = QRect(left, 0, m_content.width(), lay.height);
        bg.fill = band.background();
        bg.penStyle = Qt::NoPen;
        bg.source = band.name();
        push(std::move(bg));
    }

    auto textItem = [&](TextElement* e, const QString& text) {
        PageItem item;
        item.kind = PageItem::Kind::Text;
        const QRect g = e->geometry();
        // A zero width is measured from the text, and a zero height from the font's line height.
        item.rect = QRect(left + g.x(), g.y(), g.width() > 0 ? g.width() : m_measure.width(e->font(), text),
                          g.height() > 0 ? g.height() : m_measure.lineHeight(e->font()));
        item.text = text;
        item.font = e->font();
        // Only a fixed width can be fitted to; fitCut decides whether text that still overflows is
        // cut.
        if (e->fitMin() > 0 && g.width() > 0)
            m_measure.fit(item.font, item.text, g.width(), e->fitMin(), e->fitCut());
        item.align = int(e->alignment());
        item.color = e->color();
        item.fill = e->background();
        item.source = e->name();
        return item;
    };

    for (size_t i = 0; i < band.elements().size(); ++i) {
        Element* e = band.elements()[i].get();
        if (!e->isEnabled())
            continue;
        const QRect g = e->geometry();
        switch (e->kind()) {
        case Element::Kind::Label: {
            auto* l = static_cast<Label*>(e);
            // An empty label without a background makes no item.
            if (!l->text().isEmpty() || l->background().isValid())
                push(textItem(l, l->text()));
            break;
        }
        case Element::Kind::DataText: {
            auto* t = static_cast<DataText*>(e);
            const QString text = t->format(dataValue(t));
            if (!text.isEmpty() || t->background().isValid())
                push(textItem(t, text));
            break;
        }
        case Element::Kind::Expr: {
            auto* x = static_cast<ExprText*>(e);
            x->m_row = row;
            const QString text = x->format(x->value());
            if (!text.isEmpty() || x->background().isValid())
                push(textItem(x, text));
            break;
        }
        case Element::Kind::SysData: {
            auto* s = static_cast<SysData*>(e);
            switch (s->dataKind()) {
            case SysData::Kind::PageNumber:
            case SysData::Kind::PageCount: {
                PageItem item = textItem(s, s->format(99));  // sized for a two-digit number when measured
                push(std::move(item), s);
                break;
            }
            case SysData::Kind::Date: push(textItem(s, s->format(m_now.date()))); break;
            case SysData::Kind::Time: push(textItem(s, s->format(m_now.time()))); break;
            case SysData::Kind::DateTime: push(textItem(s, s->format(m_now))); break;
            case SysData::Kind::Title: push(textItem(s, s->format(m_r.title()))); break;
            }
            break;
        }
        case Element::Kind::Memo: {
            auto* m = static_cast<Memo*>(e);
            // The line height uses the memo's font after any shrinking in the first pass, so these
            // lines match what was counted there.
            const int lh = m_measure.lineHeight(memoFonts[i]);
            const int w = g.width() > 0 ? g.width() : m_content.width() - g.x();
            if (m->background().isValid()) {
                PageItem bg;
                bg.kind = PageItem::Kind::Rect;
                bg.rect = QRect(left + g.x(), g.y(), w,
                                std::max(g.height(), int(memoLines[i].size()) * lh));
                bg.fill = m->background();
                bg.penStyle = Qt::NoPen;
                bg.source = m->name();
                push(std::move(bg));
            }
            int y = g.y();
            for (const QString& line : memoLines[i]) {
                // An empty line makes no item but still moves the next line down.
                if (!line.isEmpty()) {
                    PageItem item;
                    item.kind = PageItem::Kind::Text;
                    item.rect = QRect(left + g.x(), y, w, lh);
                    item.text = line;
                    item.font = memoFonts[i];
                    item.align = int(m->alignment());
                    item.color = m->color();
                    item.source = m->name();
                    push(std::move(item));
                }
                y += lh;
            }
            break;
        }
        case Element::Kind::Image: {
            auto* im = static_cast<Image*>(e);
            const QImage& img = im->image();
            if (img.isNull())
                break;
            QRect r(left + g.x(), g.y(), g.width(), g.height());
            if (im->mode() == Image::Mode::Center || g.width() <= 0 || g.height() <= 0) {
                // With no resolution in the image, 3780 dots per metre (96 dpi) is assumed. The
                // natural size is pixels × 10000 / dots per metre, so 378 pixels at 3780 give
                // 1000.
                const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 3780.0;
                const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 3780.0;
                double w = img.width() * 10000.0 / dpmX, h = img.height() * 10000.0 / dpmY;
                // The scale is never above 1, so an image only shrinks to fit its cell, never
                // enlarges. It is then centred in the cell.
                double scale = 1.0;
                if (g.width() > 0)
                    scale = std::min(scale, g.width() / w);
                if (g.height() > 0)
                    scale = std::min(scale, g.height() / h);
                w *= scale;
                h *= scale;
                const int aw = g.width() > 0 ? g.width() : int(w), ah = g.height() > 0 ? g.height() : int(h);
                r = QRect(left + g.x() + int((aw - w) / 2), g.y() + int((ah - h) / 2), std::max(1, int(w)),
                          std::max(1, int(h)));
            }
            PageItem item;
            item.kind = PageItem::Kind::Image;
            item.rect = r;
            item.image = imageIndex(img);
            item.source = im->name();
            push(std::move(item));
            break;
        }
        case Element::Kind::Shape: {
            auto* s = static_cast<Shape*>(e);
            PageItem item;
            item.color = s->color();
            item.penWidth = s->penWidth();
            item.penStyle = int(s->penStyle());
            item.source = s->name();
            // A stretched shape reaches the band's bottom, memo growth included.
            const int h = s->stretchToBand() ? lay.height - g.y() : g.height();
            switch (s->form()) {
            case Shape::Form::HLine:
                item.kind = PageItem::Kind::Line;
                // A horizontal line sits at the middle of its geometry's height; with no width it
                // spans the content.
                item.rect = QRect(left + g.x(), g.y() + g.height() / 2, g.width() > 0 ? g.width() : m_content.width(), 0);
                break;
            case Shape::Form::VLine:
                item.kind = PageItem::Kind::Line;
                item.rect = QRect(left + g.x() + g.width() / 2, g.y(), 0, h);
                break;
            case Shape::Form::Rect:
                item.kind = PageItem::Kind::Rect;
                item.rect = QRect(left + g.x(), g.y(), g.width(), h);
                item.fill = s->background();
                break;
            }
            push(std::move(item));
            break;
        }
        }
    }

    const Qt::Edges edges = band.frame();
    auto rule = [&](int x, int y, int w, int h) {
        PageItem item;
        item.kind = PageItem::Kind::Line;
        item.rect = QRect(x, y, w, h);
        item.source = band.name();
        push(std::move(item));
    };
    if (edges & Qt::TopEdge)
        rule(left, 0, m_content.width(), 0);
    if (edges & Qt::BottomEdge)
        rule(left, lay.height, m_content.width(), 0);
    if (edges & Qt::LeftEdge)
        rule(left, 0, 0, lay.height);
    if (edges & Qt::RightEdge)
        rule(left + m_content.width(), 0, 0, lay.height);
    return lay;
}

// Moves the laid-out items down to the current position and appends them to the last page. A page
// number gets its text now; a page count is left for run's final fixups.
void Engine::place(BandLayout& lay)
{
    Page& page = m_model.pages.back();
    for (size_t i = 0; i < lay.items.size(); ++i) {
        PageItem& item = lay.items[i];
        item.rect.translate(0, m_y);
        if (const SysData* s = lay.pageData[i]) {
            if (s->dataKind() == SysData::Kind::PageNumber)
                item.text = s->format(m_pageNo);
            else
                m_pageCountFixups.push_back({m_model.pageCount() - 1, page.items.size(), s});
        }
        page.items.push_back(std::move(item));
    }
    m_y += lay.height;
}

// A band taller than a whole page: what fits stays here, the rest continues on
// the next pages; no text line is cut in two.
void Engine::placeSplit(BandLayout lay)
{
    // Each round places what fits and continues on a new page. room <= 0 ends the loop by placing
    // the rest as it is, so it cannot loop forever.
    for (;;) {
        const int room = avail();
        if (lay.height <= room || room <= 0) {
            place(lay);
            return;
        }
        // The cut moves up to the top of the first text item crossing the room's bottom. For
        // example, with room 500, a line at y 480 and height 40 moves the cut to 480.
        int cut = room;
        for (const PageItem& item : lay.items)
            if (item.kind == PageItem::Kind::Text && item.rect.y() + item.rect.height() > room)
                cut = std::min(cut, item.rect.y());
        // A text item at the top that is taller than the room gives cut 0; the cut then falls back
        // to the room, since the item could never fit.
        if (cut <= 0)
            cut = room;
        BandLayout first, rest;
        first.height = cut;
        rest.height = lay.height - cut;
        for (size_t i = 0; i < lay.items.size(); ++i) {
            PageItem item = lay.items[i];
            const int top = item.rect.y(), bottom = top + item.rect.height();
            // Rectangles and vertical lines crossing the cut are split in two. Every other item
            // goes whole to the part where its top lies.
            const bool spans = item.kind == PageItem::Kind::Rect ||
                               (item.kind == PageItem::Kind::Line && item.rect.width() == 0);
            if (spans && top < cut && bottom > cut) {
                PageItem lower = item;
                item.rect.setHeight(cut - top);
                lower.rect = QRect(item.rect.x(), 0, item.rect.width(), bottom - cut);
                rest.items.push_back(std::move(lower));
                rest.pageData.push_back(nullptr);
            }
            if (top < cut) {
                first.items.push_back(std::move(item));
                first.pageData.push_back(lay.pageData[i]);
            } else {
                item.rect.translate(0, -cut);
                rest.items.push_back(std::move(item));
                rest.pageData.push_back(lay.pageData[i]);
            }
        }
        place(first);
        endPage(false);
        startPage();
        lay = std::move(rest);
    }
}

// Sums the designed heights of the chain up to its first disabled band; memo growth is not known
// here.
int Engine::chainHeight(Band* b) const
{
    int h = 0;
    for (; b && b->isEnabled(); b = b->child())
        h += b->height();
    return h;
}

// Lays out the band and its children until one is disabled or its hook sets printBand false, which
// also drops every child after it. The layouts are placed as one block when they fit together.
void Engine::printChain(Band* band)
{
    std::vector<BandLayout> lays;
    for (Band* b = band; b; b = b->child()) {
        if (!b->isEnabled())
            break;
        // Each band's hook gets a fresh context, with the row at m_pos and the current page
        // number.
        PrintContext ctx{m_r, m_ds, Row(m_ds, m_pos), m_pageNo};
        if (b->beforePrint()) {
            // A copy: the hook may remove itself while it runs.
            Band::BeforePrint hook = b->beforePrint();
            hook(*b, ctx);
        }
        if (!b->isEnabled() || !ctx.printBand)
            break;
        if (b == m_r.detail())
            accumulate();
        // A group header reprinted at a page start does not count its band again.
        if (auto it = m_counters.find(b); !m_reprinting && it != m_counters.end())
            for (ExprText* x : *it)
                ++x->m_count;
        lays.push_back(layout(*b));
    }
    if (lays.empty())
        return;
    // Headers and footers are placed where they fall, never moving to another page.
    if (m_inFurniture) {
        for (BandLayout& lay : lays)
            place(lay);
        return;
    }
    int total = 0;
    for (const BandLayout& lay : lays)
        total += lay.height;
    // A band keeps its children with it when they fit on a page together.
    if (total > avail() && !atPageTop()) {
        endPage(false);
        startPage();
    }
    for (BandLayout& lay : lays) {
        // A single band that does not fit moves to a new page unless the page is still empty.
        if (lay.height > avail() && !atPageTop()) {
            endPage(false);
            startPage();
        }
        // Only a grown band is cut; one designed taller than the page keeps its design
        // and reaches into the bottom margin.
        if (lay.height > avail() && lay.grown)
            placeSplit(std::move(lay));
        else
            place(lay);
    }
}

void Engine::startPage()
{
    m_model.pages.emplace_back();
    ++m_pageNo;
    m_y = m_content.top();
    reset(-1);
    m_footerReserve = chainHeight(m_r.pageFooter());
    m_inFurniture = true;
    // The page header prints on page 1 only when firstPageHeader is set.
    if (m_r.pageHeader() && (m_pageNo > 1 || m_r.firstPageHeader()))
        printChain(m_r.pageHeader());
    if (m_pageNo == 1 && m_r.titleBand())
        printChain(m_r.titleBand());
    if (m_r.columnHeader())
        printChain(m_r.columnHeader());
    // Groups that go on from the last page show their header again, with their first row.
    for (size_t g = 0; g < m_groupFirst.size(); ++g) {
        // A group whose header printed and whose footer has not is still open.
        if (m_groupFirst[g] < 0 || !m_r.groups()[g]->reprintOnNewPage())
            continue;
        const int pos = m_pos;
        m_pos = m_groupFirst[g];
        m_reprinting = true;  // the same group once more: its counters stay
        printChain(m_r.groups()[g].get());
        m_reprinting = false;
        m_pos = pos;
    }
    m_inFurniture = false;
    m_bodyTop = m_y;
}

// Places the page footer at the page bottom, in the height startPage reserved. The last page gets
// it only when lastPageFooter is set.
void Engine::endPage(bool last)
{
    if (!m_r.pageFooter() || (last && !m_r.lastPageFooter()))
        return;
    m_y = m_pageBottom - m_footerReserve;
    m_inFurniture = true;
    printChain(m_r.pageFooter());
    m_inFurniture = false;
}

// One key per group: its key function's result, or a list of its key fields' values. The keys are
// compared with QVariant equality.
std::vector<QVariant> Engine::keysAt(int position)
{
    std::vector<QVariant> keys;
    const Row row(m_ds, position);
    for (size_t g = 0; g < m_r.groups().size(); ++g) {
        const GroupBand* group = m_r.groups()[g].get();
        if (group->m_key) {
            keys.push_back(group->m_key(row));
        } else {
            QVariantList parts;
            for (int i : m_groupKeyIndex[g])
                parts << row.value(i);
            keys.push_back(parts);
        }
    }
    return keys;
}

PageModel Engine::run()
{
    m_model.title = m_r.title();
    m_model.heading = m_r.heading();
    m_model.pageWidth = m_r.pageWidth();
    m_model.pageHeight = m_r.pageHeight();
    m_content = m_r.contentRect();
    m_pageBottom = m_content.top() + m_content.height();
    // One fixed time for the whole run, so every date and time field agrees.
    m_now = m_r.m_printDateTime.isValid() ? m_r.m_printDateTime : QDateTime::currentDateTime();
    m_ds = m_r.dataSet();

    int rows = 0;
    std::optional<qint64> bookmark;
    if (m_ds) {
        if (!m_ds->Active())
            m_ds->Open();
        rows = m_ds->RecordCount();
        // A bookmark is taken only when the dataset stands on a record, so only then is the
        // position restored.
        if (!m_ds->Eof() && m_ds->RecNo() >= 0)
            bookmark = m_ds->GetBookmark();
    }
    // Put the dataset back where the caller had it, whatever happens.
    struct Restore {
        db::DataSet* ds;
        std::optional<qint64> bookmark;
        ~Restore()
        {
            if (ds && bookmark) {
                try {
                    ds->GotoBookmark(*bookmark);
                } catch (...) {
                }
            }
        }
    } restore{m_ds, bookmark};

    collect();
    // An empty dataset without printIfEmpty gives a model with no pages.
    if (m_ds && rows == 0 && !m_r.printIfEmpty())
        return std::move(m_model);
    reset(-2);

    const int groups = int(m_r.groups().size());
    m_groupFirst.assign(size_t(groups), -1);
    startPage();
    if (m_ds) {
        m_ds->First();
        std::vector<QVariant> keys;
        // For example, with groups customer and date, a row whose date differs from the next row's
        // but whose customer is the same sets changed to 1. The date footer prints, and on the
        // next row only the date header reprints. On the last row changed stays 0, so every footer
        // prints.
        int changed = 0;  // the outermost group that starts at this row
        bool first = true;
        while (!m_ds->Eof()) {
            m_pos = m_ds->RecNo();
            if (first) {
                keys = keysAt(m_pos);
                first = false;
            }
            for (int g = changed; g < groups; ++g) {
                // A group's aggregates are cleared just before its header prints, so its sums
                // cover only its own rows.
                reset(g);
                printChain(m_r.groups()[size_t(g)].get());
                m_groupFirst[size_t(g)] = m_pos;
            }
            if (m_r.detail())
                printChain(m_r.detail());
            // Footers print on the group's last row, so their data texts show that row.
            changed = 0;
            if (m_pos + 1 < rows) {
                std::vector<QVariant> next = keysAt(m_pos + 1);
                changed = groups;
                for (int g = 0; g < groups; ++g)
                    if (!(next[size_t(g)] == keys[size_t(g)])) {
                        changed = g;
                        break;
                    }
                keys = std::move(next);
            }
            for (int g = groups - 1; g >= changed; --g) {
                if (Band* footer = m_r.groups()[size_t(g)]->footer())
                    printChain(footer);
                m_groupFirst[size_t(g)] = -1;
            }
            m_ds->Next();
        }
        // The summary and the last page footer see the last row, as the dataset was left on it.
        m_pos = rows > 0 ? rows - 1 : -1;
    } else if (m_r.detail()) {
        printChain(m_r.detail());
    }
    if (m_r.summary())
        printChain(m_r.summary());
    endPage(true);

    const int count = m_model.pageCount();
    // Every page-count text gets the final number of pages.
    for (const Fixup& f : m_pageCountFixups)
        m_model.pages[size_t(f.page)].items[f.item].text = f.sys->format(count);
    return std::move(m_model);
}

}  // namespace gabrolix::report
