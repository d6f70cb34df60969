/*
 * Tracks whether the result on a query screen still matches its parameter controls, and drives the
 * print and export buttons and the greying of that result. Watch connects each control's change
 * signal to changed(), which either makes the result stale or, for a screen that prints its own
 * run, only marks it overtaken. A run is bracketed by a Running object and confirmed by Ran. If
 * the Running object is destroyed by an exception, failed() takes the rows out of the registered
 * grids into m_taken and clears the figures, and the next good Ran gives those rows back.
 * display() brings the screen into line with the flags. It greys widgets through grey(), which
 * records their former looks in m_greyed, and it restores those looks when the result is no longer
 * overtaken.
 */
#include "widgets/RunState.h"

#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <exception>

namespace gabrolix::widgets {

namespace {

// The dynamic property that marks a widget greyed here. grey() checks it so a widget is never
// recorded twice, which would otherwise save the greyed palette as its own.
const char* const kGreyed = "gabrolixGreyed";

// The widgets that hold other input widgets of their own.
bool IsCompound(const QWidget* w)
{
    // The children of these widgets, such as a combo's or spin box's line edit or a list's
    // viewport, are skipped by WatchControls. The outer control is watched instead.
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QListWidget*>(w);
}

void ClearFigure(QWidget* w)
{
    // Only these four kinds are cleared, and any other figure keeps its content. A table keeps its
    // headers and size and loses only its cell contents.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->clear();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->clear();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(w))
        text->clear();
    else if (auto* table = qobject_cast<QTableWidget*>(w))
        table->clearContents();
}

}  // namespace

RunState::RunState(QAbstractButton* print, QObject* parent) : QObject(parent), m_print(print) {}

void RunState::SetExport(QAbstractButton* exportButton)
{
    m_export = exportButton;
    if (m_export)
        m_export->setEnabled(!Stale());
}

void RunState::WatchControls(QWidget* root, std::initializer_list<const QWidget*> except)
{
    const auto left = [&](const QWidget* w) {
        // Walks from w up to root without testing root itself. It is true if w or any ancestor is
        // listed in except, or if an ancestor other than w is compound. A combo's line edit is
        // left out, while the combo itself is watched.
        for (const QWidget* p = w; p && p != root; p = p->parentWidget()) {
            for (const QWidget* e : except)
                if (p == e)
                    return true;
            if (p != w && IsCompound(p))
                return true;
        }
        return false;
    };
    for (QWidget* w : root->findChildren<QWidget*>())
        if (!left(w))
            Watch(w);
}

void RunState::Watch(QWidget* w)
{
    // Each widget gets the one branch that fits it first. Non-checkable buttons and any other
    // widgets get no connection.
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        connect(combo, &QComboBox::currentIndexChanged, this, &RunState::changed);
        connect(combo, &QComboBox::editTextChanged, this, &RunState::changed);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
        connect(date, &QDateTimeEdit::dateTimeChanged, this, &RunState::changed);
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        connect(spin, &QSpinBox::valueChanged, this, &RunState::changed);
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        connect(dspin, &QDoubleSpinBox::valueChanged, this, &RunState::changed);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        connect(edit, &QLineEdit::textChanged, this, &RunState::changed);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        // The selection's own signal: a change made with the list's signals blocked (to
        // keep its handlers out) still overtakes the result.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RunState::changed);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
        connect(button, &QAbstractButton::toggled, this, &RunState::changed);
    }
}

void RunState::ShowsGrid(DataSetModel* grid)
{
    if (grid)
        m_grids.emplace_back(grid);
}

void RunState::ShowsFigures(std::initializer_list<QWidget*> figures)
{
    for (QWidget* w : figures)
        if (w)
            m_figures.emplace_back(w);
}

QLabel* RunState::MakeNotice(QWidget* parent)
{
    m_notice = new QLabel(NoticeText, parent);
    m_notice->setObjectName(QStringLiteral("lblNemAktualis"));
    QFont f = m_notice->font();
    f.setBold(true);
    m_notice->setFont(f);
    m_notice->setStyleSheet(QStringLiteral("color: maroon;"));
    m_notice->setContentsMargins(0, 2, 0, 1);  // room for the accents of capitals
    m_notice->hide();
    display();
    return m_notice;
}

bool RunState::FieldsTaken(QWidget* form)
{
    // If the check passes, nothing changes. A refusal before any run, or after the result is
    // already stale, changes nothing either.
    if (CheckFields(form))
        return true;
    // A run asked for and refused leaves nothing printable, whichever way the screen prints.
    if (m_ran && !m_changed)
        setStale();
    return false;
}

bool RunState::Greyed(const QWidget* w)
{
    return w && w->property(kGreyed).toBool();
}

RunState::Running::Running(RunState& state, QAbstractButton* runButton)
    : m_state(state), m_button(runButton), m_exceptions(std::uncaught_exceptions())
{
    if (m_button)
        m_button->setEnabled(false);
    // The result in sight stays shown as it is until the run replaces it: overtaken
    // when the controls had changed since it was made.
    m_state.m_runOvertaken = m_state.m_ran && (m_state.m_changed || m_state.m_overtaken) && !m_state.m_failed;
    m_state.m_running = true;
    m_state.setStale();
}

RunState::Running::~Running()
{
    // m_running is cleared before display, so the non-running formula decides. After a throw,
    // m_failed hides the notice and restores any greyed widgets.
    m_state.m_running = false;
    if (std::uncaught_exceptions() > m_exceptions) {
        try {
            // An exception thrown by failed() during unwinding would terminate the program, so it
            // is swallowed here.
            m_state.failed();
        } catch (...) {
        }
    }
    m_state.display();
    if (m_button)
        m_button->setEnabled(true);
}

void RunState::Ran(bool printable)
{
    m_ran = true;
    m_changed = false;
    m_overtaken = false;
    m_failed = false;
    // The grids a failed run emptied show their rows again, unless the run has given them others.
    for (auto& [grid, rows] : m_taken)
        if (grid && !grid->dataSet())
            grid->setDataSet(rows, grid->columns());
    m_taken.clear();
    if (m_print)
        m_print->setEnabled(printable);
    if (m_export)
        m_export->setEnabled(true);
    display();
}

void RunState::Printable(bool printable)
{
    if (m_print)
        m_print->setEnabled(printable && !Stale());
}

void RunState::changed()
{
    // Before any run, and once the result is already changed, a change does nothing. With
    // m_ownRun, a current result is only marked overtaken and stays printable.
    if (m_ownRun && m_ran && !m_changed) {
        m_overtaken = true;
        display();
    } else if (m_ran && !m_changed) {
        setStale();
    }
}

void RunState::setStale()
{
    // m_ran is set too, so a first run that fails still leaves a stale state that disables print
    // and export.
    m_ran = true;
    m_changed = true;
    for (QAbstractButton* b : {m_print, m_export})
        if (b)
            b->setEnabled(false);
    display();
}

void RunState::failed()
{
    m_failed = true;
    // The grid keeps its columns: what is gone is the rows.
    for (const QPointer<DataSetModel>& grid : m_grids)
        if (grid && grid->dataSet()) {
            // The dataset pointer is kept, not released, so Ran can put it back into the same
            // grid.
            m_taken.emplace_back(grid, grid->dataSet());
            grid->setDataSet(nullptr, grid->columns());
        }
    for (const QPointer<QWidget>& w : m_figures)
        if (w)
            ClearFigure(w);
}

void RunState::display()
{
    const bool overtaken =
        m_running ? m_runOvertaken && !m_failed : m_ran && (m_changed || m_overtaken) && !m_failed;
    if (m_notice)
        m_notice->setVisible(overtaken);
    if (!overtaken) {
        for (const Greying& g : m_greyed) {
            if (!g.widget)
                continue;
            g.widget->setProperty(kGreyed, false);
            // A widget without a palette of its own gets an empty QPalette back, so it again
            // follows its parent's palette.
            g.widget->setPalette(g.ownPalette ? g.palette : QPalette());
            if (g.madeReadOnly) {
                if (auto* edit = qobject_cast<QLineEdit*>(g.widget))
                    edit->setReadOnly(false);
                else if (auto* text = qobject_cast<QPlainTextEdit*>(g.widget))
                    text->setReadOnly(false);
            }
            if (g.view)
                static_cast<QAbstractItemView*>(g.widget.data())->setEditTriggers(g.triggers);
        }
        m_greyed.clear();
        return;
    }
    for (const QPointer<DataSetModel>& grid : m_grids)
        if (grid && grid->view())
            grey(grid->view());
    for (const QPointer<QWidget>& w : m_figures)
        if (w)
            grey(w);
}

void RunState::grey(QWidget* w)
{
    if (Greyed(w))
        return;
    Greying g;
    g.widget = w;
    // Records whether the palette was set on the widget itself, so display() can tell whether to
    // restore it or go back to the inherited one.
    g.ownPalette = w->testAttribute(Qt::WA_SetPalette);
    g.palette = w->palette();
    // The colours of a disabled widget, the highlight of a chosen row kept: the user may
    // still scroll the grid and choose a row, for a print of the result's own run.
    QPalette p = w->palette();
    // Highlight is not among these roles, so a chosen row keeps its highlight colour.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Base,
                                           QPalette::Button, QPalette::PlaceholderText})
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            p.setBrush(group, role, p.brush(QPalette::Disabled, role));
    w->setPalette(p);
    // Nothing is typed into a result the controls no longer answer.
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->isReadOnly()) {
        edit->setReadOnly(true);
        g.madeReadOnly = true;
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w); text && !text->isReadOnly()) {
        text->setReadOnly(true);
        g.madeReadOnly = true;
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        g.view = true;
        g.triggers = view->editTriggers();
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    w->setProperty(kGreyed, true);
    m_greyed.push_back(std::move(g));
}

}  // namespace gabrolix::widgets
