#pragma once
// Whether the result a query screen shows still answers its parameter controls. A run
// tells what it found (Ran); a change of any watched control after it makes the result
// stale: the print goes disabled until the next run, so a print never states other
// parameters than the ones its rows were computed with.

#include <QObject>
#include <initializer_list>

class QAbstractButton;
class QWidget;

namespace gabrolix::widgets {

class RunState : public QObject {
public:
    // `print` (may be nullptr) follows the state; `parent` owns the watcher.
    RunState(QAbstractButton* print, QObject* parent);

    // Every input control under `root`: combo, date and spin boxes, line edits, checkable
    // buttons, list boxes; a control inside another (a combo's edit) counts as that one.
    // Those in `except` and what lies in them are left alone.
    void WatchControls(QWidget* root, std::initializer_list<const QWidget*> except = {});
    void Watch(QWidget* control);

    // A run ended: the print enabled when `printable`.
    void Ran(bool printable);
    // Whether the result may be printed now (a filter of the shown rows changed): the
    // print enabled when `printable`, unless the result is stale.
    void Printable(bool printable);
    // A run's result that a change of a control has overtaken.
    bool Stale() const { return m_ran && m_changed; }
    // A run's result that no change has overtaken.
    bool Current() const { return m_ran && !m_changed; }

private:
    void changed();

    QAbstractButton* m_print;
    bool m_ran = false;
    bool m_changed = false;
};

}  // namespace gabrolix::widgets
