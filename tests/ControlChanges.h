#pragma once
// Changes a screen's input controls one at a time, as a user would: the tests of the
// query screens' prints change each parameter after a run and look at what the print does.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QWidget>
#include <vector>

namespace gabrolix::testing {

// The controls of `screen` a user can change now: shown and enabled combo, date and spin
// boxes, line edits, checkable buttons and list boxes (a combo's own edit is the combo).
inline std::vector<QWidget*> InputControls(QWidget* screen)
{
    const auto inner = [screen](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p && p != screen; p = p->parentWidget())
            if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
                || qobject_cast<const QListWidget*>(p))
                return true;
        return false;
    };
    std::vector<QWidget*> out;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        const bool input = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                           || qobject_cast<QLineEdit*>(w) || qobject_cast<QListWidget*>(w)
                           || (button && button->isCheckable());
        if (input && !inner(w) && w->isVisibleTo(screen) && w->isEnabled())
            out.push_back(w);
    }
    return out;
}

// Gives `w` another value than it has; false when it offers no other.
inline bool ChangeControl(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->count() > 1) {
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
            return true;
        }
        return false;
    }
    if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
        const QDate d = date->date();
        const QDate other = d < date->maximumDate() ? d.addDays(1) : d.addDays(-1);
        if (other < date->minimumDate() || other > date->maximumDate())
            return false;
        date->setDate(other);
        return true;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->value() - 1);
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(edit->text() == u"2" ? QStringLiteral("3") : QStringLiteral("2"));
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        if (list->count() == 0)
            return false;
        list->item(0)->setSelected(!list->item(0)->isSelected());
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // A ticked radio button is left by choosing another.
        if (button->autoExclusive() && button->isChecked())
            return false;
        button->setChecked(!button->isChecked());
        return true;
    }
    return false;
}

}  // namespace gabrolix::testing
