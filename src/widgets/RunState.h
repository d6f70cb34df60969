#pragma once
// Whether the result a query screen shows still answers its parameter controls. A run
// tells what it found (Ran); a change of any watched control after it makes the result
// stale, and so does a run that began and did not end well (Running): the print and the
// export go disabled until the next run, so neither ever states other parameters than
// the ones its rows were computed with.

#include <QObject>
#include <initializer_list>

class QAbstractButton;
class QWidget;

namespace gabrolix::widgets {

class RunState : public QObject {
public:
    // `print` (may be nullptr) follows the state; `parent` owns the watcher.
    RunState(QAbstractButton* print, QObject* parent);

    // The export button (may be nullptr): enabled exactly while the result is not stale.
    void SetExport(QAbstractButton* exportButton);

    // Every input control under `root`: combo, date and spin boxes, line edits, checkable
    // buttons, list boxes; a control inside another (a combo's edit) counts as that one.
    // Those in `except` and what lies in them are left alone.
    void WatchControls(QWidget* root, std::initializer_list<const QWidget*> except = {});
    void Watch(QWidget* control);

    // A run under way: its button disabled and the result stale from the start, since the
    // run may already have replaced part of it; only Ran makes it current again, so a run
    // that throws or gives up leaves it stale. The button comes back however the run ends.
    class Running {
    public:
        Running(RunState& state, QAbstractButton* runButton);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        QAbstractButton* m_button;
    };

    // A run ended well: the print enabled when `printable`, the export enabled.
    void Ran(bool printable);
    // Whether the result may be printed now (a filter of the shown rows changed): the
    // print enabled when `printable`, unless the result is stale.
    void Printable(bool printable);
    // A result that a change of a control or a failed run has overtaken.
    bool Stale() const { return m_ran && m_changed; }
    // A run's result that nothing has overtaken.
    bool Current() const { return m_ran && !m_changed; }

private:
    void changed();
    void setStale();

    QAbstractButton* m_print;
    QAbstractButton* m_export = nullptr;
    bool m_ran = false;
    bool m_changed = false;
};

}  // namespace gabrolix::widgets
