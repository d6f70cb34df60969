#pragma once
// The model behind the browse grids: the rows of a dataset by position, read
// through DataSet::ValueAt, so the grid asks only for the rows it paints and the
// dataset pages them in itself. A bound view and the dataset's current row follow
// each other: clicking a row moves the dataset, a search or a save moves the grid.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QTableView;

namespace gabrolix::db {
class DataSet;
}

namespace gabrolix::widgets {

struct GridColumn {
    QString field = {};
    QString title = {};  // empty: the field name
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor background = {};  // invalid: the grid's own
    QString mask = {};       // numbers: a hu::FormatFloat mask; empty: the plain-text form
    int width = 0;      // pixels; 0: the grid's default
};

// The colours of a whole row (a shortage painted red); invalid: the column's or the grid's own.
struct RowColors {
    QColor background = {};
    QColor foreground = {};
};

class DataSetModel : public QAbstractTableModel {
public:
    using RowColorsFn = std::function<RowColors(int row)>;

    explicit DataSetModel(QObject* parent = nullptr);

    // No columns: every field of the dataset in its own order, titled by its name.
    void setDataSet(db::DataSet* dataSet, std::vector<GridColumn> columns = {});
    db::DataSet* dataSet() const { return m_ds; }
    const std::vector<GridColumn>& columns() const { return m_columns; }

    // Colours per row, asked for every painted cell; an empty function: none.
    // A selected cell keeps the view's highlight colours.
    void setRowColors(RowColorsFn fn);

    // Reads the row count again and repaints (after a refresh, an order, an edit),
    // then shows the dataset's current row in the bound view. A list that holds
    // only its first rows shows them at once; the rest are read when the event
    // loop comes back, and added below them.
    void reload();

    // A disabled model neither follows nor moves the dataset (the grid stands still
    // while a dialog works on the dataset); enabling it again reloads.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    // Binds a view: sets the model, the widths, and the two-way current row.
    void attach(QTableView* view);
    QTableView* view() const { return m_view; }
    // Selects the dataset's current row in the bound view.
    void showCurrent();

    // The text a cell shows.
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void resolveColumns();
    void applyWidths();
    void onCurrentRowChanged(const QModelIndex& current);
    // The rows the dataset holds now; the rest read later when more follow.
    int knownRows();
    void readRest();
    // Follows the dataset's rows read since the count: the new ones added below.
    void catchUp();

    db::DataSet* m_ds = nullptr;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_fieldIndex;  // of each column
    int m_rows = 0;
    bool m_enabled = true;
    bool m_syncing = false;
    bool m_restQueued = false;
    QTableView* m_view = nullptr;
    RowColorsFn m_rowColors;
};

// Keeps grids still while work runs: their models are detached for the scope and
// attached (read again) however it ends, an exception included. `beforeAttach`, when
// given, runs first (the data read again); an exception there is swallowed, the grids
// come back anyway. A model already detached when the freeze began stays detached.
class GridFreeze {
public:
    explicit GridFreeze(DataSetModel* model, std::function<void()> beforeAttach = {});
    GridFreeze(std::initializer_list<DataSetModel*> models, std::function<void()> beforeAttach = {});
    ~GridFreeze();
    GridFreeze(const GridFreeze&) = delete;
    GridFreeze& operator=(const GridFreeze&) = delete;

private:
    std::vector<DataSetModel*> m_models;  // those this freeze detached
    std::function<void()> m_beforeAttach;
};

}  // namespace gabrolix::widgets
