#include "widgets/RunState.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

namespace gabrolix::widgets {

namespace {

// The widgets that hold other input widgets of their own.
bool IsCompound(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QListWidget*>(w);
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

RunState::Running::Running(RunState& state, QAbstractButton* runButton) : m_button(runButton)
{
    if (m_button)
        m_button->setEnabled(false);
    state.setStale();
}

RunState::Running::~Running()
{
    if (m_button)
        m_button->setEnabled(true);
}

void RunState::Ran(bool printable)
{
    m_ran = true;
    m_changed = false;
    if (m_print)
        m_print->setEnabled(printable);
    if (m_export)
        m_export->setEnabled(true);
}

void RunState::Printable(bool printable)
{
    if (m_print)
        m_print->setEnabled(printable && !Stale());
}

void RunState::changed()
{
    if (m_ran && !m_changed)
        setStale();
}

void RunState::setStale()
{
    m_ran = true;
    m_changed = true;
    for (QAbstractButton* b : {m_print, m_export})
        if (b)
            b->setEnabled(false);
}

}  // namespace gabrolix::widgets
