#pragma once
// Whether the result a query screen shows still answers its parameter controls. A run
// tells what it found (Ran); a change of any watched control after it makes the result
// stale, and so does a run that began and did not end well (Running): the print and the
// export go disabled until the next run, so neither ever states other parameters than
// the ones its rows were computed with. On screen a result overtaken by a change is
// greyed under the notice that "Indít" computes the new one, from the change on, also
// while a run is under way; greyed, its grids still scroll and their rows can be chosen,
// and only what the user could type into is shut. A run that fails leaves nothing of the
// old result in sight.

#include <QAbstractItemView>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <initializer_list>
#include <utility>
#include <vector>

class QAbstractButton;
class QLabel;
class QWidget;

namespace gabrolix::db {
class DataSet;
}

namespace gabrolix::widgets {

class DataSetModel;

class RunState : public QObject {
public:
    // `print` (may be nullptr) follows the state; `parent` owns the watcher.
    RunState(QAbstractButton* print, QObject* parent);

    static inline const QString NoticeText =
        QStringLiteral("A paraméterek megváltoztak: az új eredményt az „Indít” számolja ki.");

    // The export button (may be nullptr): enabled exactly while the result is not stale.
    void SetExport(QAbstractButton* exportButton);

    // For a screen whose print and export state its run's own parameters (kept by the
    // screen, not read from the controls again): a change of a control only shows the
    // result overtaken, and it stays printable; a run refused or failed still refuses both.
    void SetPrintsItsOwnRun(bool on) { m_ownRun = on; }

    // Every input control under `root`: combo, date and spin boxes, line edits, checkable
    // buttons, list boxes; a control inside another (a combo's edit) counts as that one.
    // Those in `except` and what lies in them are left alone.
    void WatchControls(QWidget* root, std::initializer_list<const QWidget*> except = {});
    void Watch(QWidget* control);

    // What shows the result: grids, whose rows a failed run takes away (the grid keeps
    // its columns, and its rows are back with the next run), and figures (labels, edits,
    // text boxes, tables), whose texts it clears. Both are greyed while overtaken: drawn
    // in the colours of a disabled widget but left enabled, the edits read-only.
    void ShowsGrid(DataSetModel* grid);
    void ShowsFigures(std::initializer_list<QWidget*> figures);
    // Whether `w` is greyed as an overtaken result.
    static bool Greyed(const QWidget* w);
    // The line that tells an overtaken result, for the screen to place (hidden until then).
    QLabel* MakeNotice(QWidget* parent);

    // Before a run: the fields of `form` as a save reads them (CheckFields: a date typed
    // and not read yet, a number box's text it cannot take). A refusal leaves its message,
    // the focus on the field and the result overtaken; false then, and nothing may run.
    bool FieldsTaken(QWidget* form);

    // A run under way: its button disabled and the result stale from the start, since the
    // run may already have replaced part of it; only Ran makes it current again, so a run
    // that throws or gives up leaves it stale. The button comes back however the run ends;
    // a run that throws leaves nothing of the old result shown. While it runs (waiting
    // for another workstation's lock, say) a result the controls had overtaken stays
    // shown so.
    class Running {
    public:
        Running(RunState& state, QAbstractButton* runButton);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        RunState& m_state;
        QAbstractButton* m_button;
        int m_exceptions;
    };

    // A run ended well: the print enabled when `printable`, the export enabled.
    void Ran(bool printable);
    // Whether the result may be printed now (a filter of the shown rows changed): the
    // print enabled when `printable`, unless the result is stale.
    void Printable(bool printable);
    // A result that may not be printed: a change of a control or a failed run has overtaken it.
    bool Stale() const { return m_ran && m_changed; }
    // A run's result that nothing has overtaken.
    bool Current() const { return m_ran && !m_changed && !m_overtaken; }
    // The last run failed: nothing of a result is shown.
    bool Failed() const { return m_failed; }

private:
    void changed();
    void setStale();
    void failed();
    // Greyed with the notice while a result is in sight that a change has overtaken.
    void display();
    void grey(QWidget* w);

    // A widget greyed here, and what it had before.
    struct Greying {
        QPointer<QWidget> widget;
        bool ownPalette = false;
        QPalette palette;
        bool madeReadOnly = false;
        bool view = false;
        QAbstractItemView::EditTriggers triggers;
    };

    QAbstractButton* m_print;
    QAbstractButton* m_export = nullptr;
    bool m_ran = false;
    bool m_changed = false;
    bool m_failed = false;
    bool m_running = false;
    bool m_ownRun = false;
    bool m_overtaken = false;  // by a change of a control, with m_ownRun: shown, still printable
    bool m_runOvertaken = false;  // while a run is under way: the result shown is overtaken
    std::vector<QPointer<DataSetModel>> m_grids;
    std::vector<QPointer<QWidget>> m_figures;
    QPointer<QLabel> m_notice;
    std::vector<Greying> m_greyed;  // greyed here, given back their looks here
    // The rows a failed run took from each grid, given back by the next run that ends well.
    std::vector<std::pair<QPointer<DataSetModel>, db::DataSet*>> m_taken;
};

}  // namespace gabrolix::widgets
