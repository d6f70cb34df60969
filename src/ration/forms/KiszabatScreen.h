#pragma once
// What the ration form, the usage planning and the à la carte issue are made of: the grid on the
// information colour over the panel with the norm line and "Kiszabat információ";
// a view's dataset bound with its titles, and the totals whose stock does not cover
// them painted red.

#include <QStringList>

class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QTableView;
class QVBoxLayout;

namespace gabrolix::db {
class DataSet;
class Table;
}
namespace gabrolix::widgets {
class DataSetModel;
}

namespace gabrolix::rationforms {

// The components both screens have; each screen derives from this beside QDialog.
struct KiszabatLayout {
    QTableView* DBGrid1 = nullptr;
    widgets::DataSetModel* dsoGrid = nullptr;
    QFrame* Panel1 = nullptr;
    QVBoxLayout* panelLayout = nullptr;  // the norm line and the group; the screen adds its buttons
    QLabel* lblNorma = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblDatumTart = nullptr;
    QLabel* lblEtkezesek = nullptr;
    QLabel* lblHiany = nullptr;
};
// Lays the grid and the panel out on `form`, the grid taking the height.
KiszabatLayout BuildKiszabatLayout(QDialog* form, const QString& normaDesignText);

// Every field of `ds` in its order, titled by position from `titles` (the field
// name past them), figures right-aligned, names wide enough to be read; no row colours.
void BindKiszabatGrid(widgets::DataSetModel* model, QTableView* grid, db::DataSet* ds, const QStringList& titles);

// A row of `totals` (the layout of TmpKiszabat_2.db) whose stock, field 4, is below
// its quantity, field 3: red background, white text.
void PaintShortage(widgets::DataSetModel* model, db::DataSet* totals);

// While it lives, the totals table shows only totals above 0 (what the totals list
// prints); afterwards all of them again, from the first.
class PrintedTotals {
public:
    explicit PrintedTotals(db::Table& totals);
    ~PrintedTotals();
    PrintedTotals(const PrintedTotals&) = delete;
    PrintedTotals& operator=(const PrintedTotals&) = delete;

private:
    db::Table& m_totals;
};

}  // namespace gabrolix::rationforms
