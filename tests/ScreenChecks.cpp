#include "ScreenChecks.h"

#include "report/PageCheck.h"
#include "report/Render.h"
#include "report/Report.h"
#include "widgets/Modal.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <functional>
#include <gtest/gtest.h>

namespace gabrolix::testing {

namespace {

void WritePng(const report::Report& rep, const report::PageModel& model)
{
    const QString dir = qEnvironmentVariable("GABROLIX_PRINT_PNG");
    if (dir.isEmpty())
        return;
    static int serial = 0;
    ++serial;
    QDir().mkpath(dir);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString stem = QString::fromLatin1(test ? test->name() : "print") + u'-' + rep.name() + u'-'
                         + QString::number(serial);
    for (int p = 0; p < model.pageCount(); ++p)
        report::RenderPageImage(model, p, 100).save(dir + u'/' + stem + u'-' + QString::number(p + 1) + ".png");
}

// ---- texts shown whole

std::string Where(const QWidget* window, const QWidget* w)
{
    std::string s = window->objectName().toStdString();
    if (w != window)
        s += '.' + (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString());
    return s;
}

// Lays the window out at the size it opens with, its hidden children too, as a
// grab would; a shown window keeps its size.
void LayOut(QWidget* window)
{
    if (!window->isVisible())
        window->resize(widgets::OpeningSize(window, widgets::ClientRoom(QSize(1024, 768 - 40))));
    QPixmap dot(1, 1);
    window->render(&dot, QPoint(), QRegion(0, 0, 1, 1));
}

// The widgets the window shows: not hidden, not in a window of their own.
QList<QWidget*> Shown(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisibleTo(window) && !w->size().isEmpty())
            out << w;
    return out;
}

bool PlainText(const QLabel* l)
{
    return l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()));
}

// The glyphs of `lines` (the accents of capitals, the descenders), drawn as Qt draws
// them in `area` with the vertical alignment `v`, within the rows of `inside` (a
// frame drawn around the text covers what reaches into it).
void CheckGlyphs(const QWidget* window, const QWidget* w, const QStringList& lines, const QRect& area, Qt::Alignment v,
                 const QRect& inside)
{
    const QFontMetrics fm(w->font());
    const int block = fm.height() + (lines.size() - 1) * fm.lineSpacing();
    int top = v == Qt::AlignTop ? area.top() : v == Qt::AlignBottom ? area.bottom() + 1 - block : area.top() + (area.height() - block) / 2;
    for (const QString& line : lines) {
        const QRect glyphs = fm.tightBoundingRect(QString(line).remove(u'&')).translated(0, top + fm.ascent());
        if (!line.trimmed().isEmpty() && (glyphs.top() < inside.top() || glyphs.bottom() > inside.bottom()))
            ADD_FAILURE() << Where(window, w) << ": the glyphs of \"" << line.toStdString() << "\" reach rows "
                          << glyphs.top() << " to " << glyphs.bottom() << ", it shows " << inside.top() << " to "
                          << inside.bottom();
        top += fm.lineSpacing();
    }
}

// A plain label without word wrap: its text within its size and its glyphs within it.
void CheckLabel(const QWidget* window, const QLabel* l)
{
    if (l->text().isEmpty() || !PlainText(l) || l->wordWrap())
        return;
    const QSize need = l->sizeHint();
    if (l->width() < need.width() || l->height() < need.height()) {
        ADD_FAILURE() << Where(window, l) << ": \"" << l->text().toStdString() << "\" needs " << need.width() << " x "
                      << need.height() << ", shown in " << l->width() << " x " << l->height();
        return;
    }
    const int m = l->margin();
    // A frame is drawn over what reaches into it; a style sheet's padding is no frame.
    const int frame = l->frameShape() == QFrame::NoFrame ? 0 : l->frameWidth();
    CheckGlyphs(window, l, l->text().split(u'\n'), l->contentsRect().adjusted(m, m, -m, -m),
                l->alignment() & Qt::AlignVertical_Mask, l->rect().marginsRemoved(QMargins() + frame));
}

// A label in a scrolled view, seen there in part: at the window's opening no text is
// cut by the side of the view it scrolls in (one scrolled out of sight whole is not).
void CheckScrolledLabel(const QWidget* window, const QLabel* l)
{
    if (l->text().isEmpty() || !PlainText(l))
        return;
    const QWidget* view = nullptr;
    for (const QWidget* p = l->parentWidget(); p && p != window && !view; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
            view = p;
    if (!view)
        return;
    // A wrapped text fills the label's width.
    const QSize text = QFontMetrics(l->font()).size(Qt::TextShowMnemonic, l->text());
    const QRect drawn = l->wordWrap() ? l->contentsRect()
                                      : QStyle::alignedRect(l->layoutDirection(), l->alignment(), text, l->contentsRect());
    const QRect shown(l->mapTo(view, drawn.topLeft()), drawn.size());
    const QRect seen = shown & view->rect();
    if (!seen.isEmpty() && seen.width() < shown.width())
        ADD_FAILURE() << Where(window, l) << ": \"" << l->text().toStdString() << "\" shows " << seen.width() << " of "
                      << shown.width() << " wide, cut by the side of its scrolled view";
}

// A button's text within its frame; a check box's or radio button's within its size hint.
void CheckButton(const QWidget* window, const QAbstractButton* b)
{
    if (b->text().isEmpty())
        return;
    int need = b->sizeHint().width();
    if (qobject_cast<const QPushButton*>(b)) {
        // A push button's hint has a least width; what counts is its text within its frame.
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        need = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text()).width() + 2 * frame
               + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
    } else if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
        CheckGlyphs(window, b, {b->text()}, b->rect(), Qt::AlignVCenter, b->rect());
    } else {
        return;
    }
    if (b->width() < need)
        ADD_FAILURE() << Where(window, b) << ": \"" << b->text().toStdString() << "\" needs " << need << " wide, shown in "
                      << b->width();
}

void CheckGroup(const QWidget* window, const QGroupBox* g)
{
    if (g->title().isEmpty())
        return;
    const int need = QFontMetrics(g->font()).size(Qt::TextShowMnemonic, g->title()).width() + 16
                     + (g->isCheckable() ? g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g) + 6 : 0);
    if (g->width() < need)
        ADD_FAILURE() << Where(window, g) << ": the title \"" << g->title().toStdString() << "\" needs " << need
                      << " wide, the group is " << g->width();
}

// Every heading of the grid within its column; the cells of a column cut while the
// window has the room to show every column whole.
void CheckGrid(const QWidget* window, QTableView* grid)
{
    const QHeaderView* header = grid->horizontalHeader();
    const QAbstractItemModel* model = grid->model();
    if (!model || header->isHidden())
        return;
    const int columns = model->columnCount();
    int last = -1;
    for (int c = 0; c < columns; ++c)
        if (!grid->isColumnHidden(c) && (last < 0 || header->visualIndex(c) > header->visualIndex(last)))
            last = c;
    const bool stretched = header->stretchLastSection();
    const QAbstractItemView* view = grid;  // the cells' width is public here
    const auto cellNeed = [&](int c) { return model->rowCount() > 0 ? view->sizeHintForColumn(c) : 0; };
    int needAll = 0;
    QList<int> cut;
    for (int c = 0; c < columns; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const int width = header->sectionSize(c);
        const int titleNeed = header->sectionSizeHint(c);
        if (!title.isEmpty() && width < titleNeed)
            ADD_FAILURE() << Where(window, grid) << ": the heading \"" << title.toStdString() << "\" needs " << titleNeed
                          << " wide, its column is " << width;
        const int cells = cellNeed(c);
        if (c == last && stretched) {
            needAll += std::max(cells, titleNeed);
            continue;
        }
        needAll += std::max(width, cells);
        if (cells > width)
            cut << c;
    }
    // The room: the grid's own, and what the screen still gives the window.
    const int room = grid->viewport()->width() + std::max(0, widgets::ClientRoom(QSize(1024, 768)).width() - window->width());
    if (needAll > room)
        return;
    for (int c : cut)
        ADD_FAILURE() << Where(window, grid) << ": the cells of \"" << model->headerData(c, Qt::Horizontal).toString().toStdString()
                      << "\" need " << cellNeed(c) << " wide, its column is " << header->sectionSize(c)
                      << ", and " << needAll << " would show every column whole in the room of " << room;
}

// A text wrapped in a window takes more lines as the window narrows: at the size it
// opens with, and at the least the user can make it, its contents must still fit.
void CheckWrappedFit(QWidget* window)
{
    QLayout* layout = window->layout();
    if (!layout || !layout->hasHeightForWidth())
        return;
    const auto check = [&](const char* what, int width, int height) {
        const int need = layout->totalHeightForWidth(width);
        if (height < need)
            ADD_FAILURE() << Where(window, window) << ": " << what << " " << width << " x " << height
                          << ", its contents need " << need << " high at that width";
    };
    check("opens at", window->width(), window->height());
    if (window->minimumSize() != window->maximumSize())
        check("can be made", std::max(window->minimumWidth(), layout->totalMinimumSize().width()), window->minimumHeight());
}

// ---- accents

QString Unaccented(const QString& word)
{
    QString out;
    for (QChar c : word.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// The program's accented words by their letters without accents.
const QHash<QString, QSet<QString>>& AccentedWords()
{
    static const QHash<QString, QSet<QString>> words = [] {
        QHash<QString, QSet<QString>> out;
        QFile f(QStringLiteral(GABROLIX_ACCENTED_WORDS));
        if (!f.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << GABROLIX_ACCENTED_WORDS;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QString w = line.trimmed();
            if (!w.isEmpty() && !w.startsWith(u'#'))
                out[Unaccented(w)].insert(w);
        }
        return out;
    }();
    return words;
}

void CheckAccents(const QWidget* window, const QWidget* w, const QString& text)
{
    static const QRegularExpression wordRe(QStringLiteral("\\p{L}+"));
    const auto& words = AccentedWords();
    for (const QRegularExpressionMatch& m : wordRe.globalMatch(QString(text).remove(u'&'))) {
        const QString word = m.captured().toLower();
        const auto it = words.find(Unaccented(word));
        if (it != words.end() && !it->contains(word))
            ADD_FAILURE() << Where(window, w) << ": \"" << text.toStdString() << "\" writes \"" << m.captured().toStdString()
                          << "\", the program's texts write \"" << it->values().join(u'/').toStdString() << '"';
    }
}

void CheckAccents(const QWidget* window, const QWidget* w)
{
    auto check = [&](const QString& t) { CheckAccents(window, w, t); };
    if (w == window)
        check(w->windowTitle());
    if (auto* l = qobject_cast<const QLabel*>(w))
        check(PlainText(l) ? l->text() : QTextDocumentFragment::fromHtml(l->text()).toPlainText());
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        check(b->text());
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        check(g->title());
    else if (auto* c = qobject_cast<const QComboBox*>(w); c && !c->isEditable())
        for (int i = 0; i < c->count(); ++i)
            check(c->itemText(i));
    else if (auto* t = qobject_cast<const QTabBar*>(w))
        for (int i = 0; i < t->count(); ++i)
            check(t->tabText(i));
    else if (auto* v = qobject_cast<const QTableView*>(w); v && v->model())
        for (int c = 0; c < v->model()->columnCount(); ++c)
            check(v->model()->headerData(c, Qt::Horizontal).toString());
    // Menus, down to their last item.
    std::function<void(const QList<QAction*>&)> items = [&](const QList<QAction*>& actions) {
        for (const QAction* a : actions) {
            check(a->text());
            if (a->menu())
                items(a->menu()->actions());
        }
    };
    if (qobject_cast<const QMenuBar*>(w))
        items(w->actions());
}

}  // namespace

void ExpectTextsWhole(QWidget* window)
{
    LayOut(window);
    CheckWrappedFit(window);
    CheckAccents(window, window);
    for (QWidget* w : Shown(window)) {
        CheckAccents(window, w);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            CheckLabel(window, l);
            CheckScrolledLabel(window, l);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w))
            CheckButton(window, b);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            CheckGroup(window, g);
        else if (auto* t = qobject_cast<QTableView*>(w))
            CheckGrid(window, t);
    }
}

void ExpectLegible(const report::PageModel& model)
{
    for (const report::TextClash& c : report::FindTextClashes(model))
        ADD_FAILURE() << "print \"" << model.title.toStdString() << "\": " << c.describe().toStdString();
}

void ExpectFitsSmallScreen(QWidget* window)
{
    const QSize room = widgets::ClientRoom(QSize(1024, 768 - 40));
    const QSize size = widgets::OpeningSize(window, room);
    if (size.width() > room.width() || size.height() > room.height())
        ADD_FAILURE() << "window " << window->objectName().toStdString() << " (" << window->windowTitle().toStdString()
                      << ") opens at " << size.width() << " x " << size.height() << ", a 1024 x 768 screen holds "
                      << room.width() << " x " << room.height();
}

// With GABROLIX_WINDOW_PNG set, each window at its opening size, as a PNG.
void GrabWindow(QWidget* window)
{
    const QString dir = qEnvironmentVariable("GABROLIX_WINDOW_PNG");
    if (dir.isEmpty())
        return;
    static int serial = 0;
    QDir().mkpath(dir);
    window->resize(widgets::OpeningSize(window, widgets::ClientRoom(QSize(1024, 768 - 40))));
    window->grab().save(dir + u'/' + window->objectName() + u'-' + QString::number(++serial) + ".png");
}

void InstallScreenChecks()
{
    widgets::SetModalObserver([](QDialog* d) {
        ExpectFitsSmallScreen(d);
        ExpectTextsWhole(d);
        GrabWindow(d);
    });
    report::SetPrepareObserver([](const report::Report& rep, const report::PageModel& model) {
        WritePng(rep, model);
        for (const report::TextClash& c : report::FindTextClashes(model))
            ADD_FAILURE() << "print " << rep.name().toStdString() << ": " << c.describe().toStdString();
    });
}

}  // namespace gabrolix::testing
