#pragma once
// The grid of the ration form and of the usage planning: a view's dataset bound
// with its titles, and the totals whose stock does not cover them painted red.

#include <QStringList>

class QTableView;

namespace gabrolix::db {
class DataSet;
}
namespace gabrolix::widgets {
class DataSetModel;
}

namespace gabrolix::rationforms {

// Every field of `ds` in its order, titled by position from `titles` (the field
// name past them), figures right-aligned, names wide enough to be read; no row colours.
void BindKiszabatGrid(widgets::DataSetModel* model, QTableView* grid, db::DataSet* ds, const QStringList& titles);

// A row of `totals` (the layout of TmpKiszabat_2.db) whose stock, field 4, is below
// its quantity, field 3: red background, white text.
void PaintShortage(widgets::DataSetModel* model, db::DataSet* totals);

}  // namespace gabrolix::rationforms
