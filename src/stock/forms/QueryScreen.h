#pragma once
// What the store query screens share: the run button "Indít", the grid, the buttons
// under it ("&Nyomtat", "&Export", "&Súgó", "&Bezár") wired to their handlers, the
// export of the listed rows, the help page and the working context.

#include <QDialog>
#include <QString>
#include <initializer_list>

#include "stock/forms/ScreenFwd.h"

class QBoxLayout;

namespace gabrolix::db {
class DataSet;
}
namespace gabrolix::widgets {
class RunState;
}

namespace gabrolix::stockforms {

class QueryScreen : public QDialog {
public:
    virtual void btnNyomtatClick() = 0;
    // The listed rows into the screen's file; nothing before the first run (the grid
    // shows nothing then), nor while the result is stale.
    void btnExportClick();
    void btnSugoClick();

    QPushButton *BitBtn1 = nullptr, *btnNyomtat = nullptr, *btnExport = nullptr, *btnSugo = nullptr,
                *btnKilep = nullptr;
    QTableView* DBGrid1 = nullptr;
    // Whether the shown result still answers the controls its run read (made with the
    // buttons): a change of one, or a run that fails, disables "&Nyomtat" and "&Export"
    // until a run ends well. Each screen tells it what shows its result.
    widgets::RunState* runState = nullptr;

protected:
    QueryScreen(shell::WorkContext& ctx, const QString& helpTopic, QWidget* parent);

    // The four buttons under the grid, in their row, over it the line that tells a result
    // overtaken; "&Bezár" closes the screen.
    QBoxLayout* makeQueryButtons();
    // Print, export and help to their handlers, each behind Guarded.
    void connectQueryButtons();
    // The controls a run reads, watched by runState.
    void watchRun(std::initializer_list<QWidget*> controls);
    // While "&Export" writes, the grid is either held still (and read again after) or left
    // attached and only put back on the current row after, in the column it was in.
    enum class ExportGrid { Freeze, Reselect };
    // What "&Export" writes: `rows`, shown through `grid`, into `fileName`.
    void setExport(db::DataSet* rows, widgets::DataSetModel* grid, const QString& fileName,
                   ExportGrid hold = ExportGrid::Freeze);

    shell::WorkContext& m_ctx;
    QString m_helpTopic;

private:
    db::DataSet* m_exportRows = nullptr;
    widgets::DataSetModel* m_exportGrid = nullptr;
    QString m_exportFile;
    ExportGrid m_exportHold = ExportGrid::Freeze;
};

}  // namespace gabrolix::stockforms
