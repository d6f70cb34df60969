/*
 * Serves a dataset's rows by position to a QTableView and keeps the view's current row and the
 * dataset's record in step. setDataSet resolves the columns to field indexes and counts the rows
 * known so far. If more rows are pending, knownRows queues readRest on the event loop and hooks
 * the dataset's rest-read callback, and catchUp then appends the new rows or resets when fewer
 * remain. m_enabled gates every sync path, and GridFreeze turns it off for a scope and back on in
 * its destructor. m_syncing stops showCurrent's selection change from moving the dataset in turn.
 */
#include "widgets/DataSetModel.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/Value.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>
#include <QTableView>
#include <exception>

namespace gabrolix::widgets {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(db::DataSet* dataSet, std::vector<GridColumn> columns)
{
    // The reset brackets the swap of dataset and columns, so the view never reads old columns
    // against the new dataset.
    beginResetModel();
    m_ds = dataSet;
    m_columns = std::move(columns);
    resolveColumns();
    m_rows = knownRows();
    endResetModel();
    // The view's header made its columns anew with the reset.
    applyWidths();
    showCurrent();
}

int DataSetModel::knownRows()
{
    if (!m_ds || !m_ds->Active())
        return 0;
    if (m_ds->RowsPending()) {
        // Whoever reads the rest (this model's turn of the event loop, a count, a
        // walk to the end), the grid follows at once.
        m_ds->SetOnRestRead([model = QPointer<DataSetModel>(this), ds = m_ds] {
            if (model && model->m_ds == ds)
                model->catchUp();
        });
        // Only one pending readRest at a time; repeated reloads before the loop turns queue
        // nothing more.
        if (!m_restQueued) {
            m_restQueued = true;
            QTimer::singleShot(0, this, [this] { readRest(); });
        }
    }
    return m_ds->RowsKnown();
}

void DataSetModel::readRest()
{
    // The flag is cleared first, so a knownRows call during this pass can queue again.
    m_restQueued = false;
    // Disabled: the reload that enables it again counts anew.
    if (!m_enabled || !m_ds || !m_ds->Active())
        return;
    // The count is called for its side effect of reading the rest, and catchUp then adds what it
    // read.
    m_ds->RecordCount();
    catchUp();
}

void DataSetModel::catchUp()
{
    if (!m_enabled || !m_ds || !m_ds->Active())
        return;
    const int n = m_ds->RowsKnown();
    if (n == m_rows)
        return;
    // Fewer rows than shown means the dataset was reread smaller, so a full reset replaces an
    // insert.
    if (n < m_rows) {
        reload();
        return;
    }
    // The first rows were read again with the rest: repainted in case they changed.
    if (m_rows > 0 && !m_columns.empty())
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
    if (n > m_rows) {
        // For example, with 50 rows shown and 120 now known, rows 50 to 119 are inserted.
        beginInsertRows(QModelIndex(), m_rows, n - 1);
        m_rows = n;
        endInsertRows();
    }
    showCurrent();
}

void DataSetModel::resolveColumns()
{
    m_fieldIndex.clear();
    if (!m_ds)
        return;
    // With no columns given, one column is built per dataset field, in field order.
    if (m_columns.empty()) {
        for (int i = 0; i < m_ds->FieldCount(); ++i)
            m_columns.push_back({m_ds->FieldDefAt(i).name});
    }
    for (GridColumn& c : m_columns) {
        // A field that is not found gets a negative index, and its cells show empty text.
        m_fieldIndex.push_back(m_ds->FieldIndex(c.field));
        if (c.title.isEmpty())
            c.title = c.field;
    }
}

void DataSetModel::setRowColors(RowColorsFn fn)
{
    m_rowColors = std::move(fn);
    // The visible rows are repainted, so the new colours show at once.
    if (m_rows > 0 && !m_columns.empty())
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

void DataSetModel::reload()
{
    // A reload while disabled is dropped; enabling the model later reloads.
    if (!m_enabled)
        return;
    beginResetModel();
    m_rows = knownRows();
    endResetModel();
    showCurrent();
}

void DataSetModel::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    if (on)
        reload();
}

void DataSetModel::attach(QTableView* view)
{
    m_view = view;
    view->setModel(this);
    applyWidths();
    // A row picked in the view moves the dataset through onCurrentRowChanged.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentRowChanged(current); });
    showCurrent();
}

void DataSetModel::applyWidths()
{
    if (!m_view)
        return;
    // A column is never narrower than its heading (bold, as the current row shows it).
    const QHeaderView* header = m_view->horizontalHeader();
    for (int i = 0; i < int(m_columns.size()); ++i) {
        // For example, with width 0, a view width of 100 and a heading hint of 80, the column is
        // 100; with width 50 it is 80.
        const int width = m_columns[size_t(i)].width > 0 ? m_columns[size_t(i)].width : m_view->columnWidth(i);
        m_view->setColumnWidth(i, std::max(width, header->sectionSizeHint(i)));
    }
}

void DataSetModel::onCurrentRowChanged(const QModelIndex& current)
{
    // m_syncing is true while showCurrent sets the selection, so that change does not echo back
    // into MoveTo.
    if (m_syncing || !m_enabled || !current.isValid() || !m_ds || !m_ds->Active())
        return;
    // A row being edited or inserted stays the current one until it is posted or cancelled.
    if (m_ds->state() != db::DataSet::State::Browse)
        return;
    try {
        m_ds->MoveTo(current.row());
    } catch (const std::exception&) {
        // A row that went away meanwhile: the next reload shows where the dataset stands.
    }
}

void DataSetModel::showCurrent()
{
    if (!m_view || !m_enabled || !m_ds || !m_ds->Active() || m_rows == 0)
        return;
    // RecNo outside the shown rows selects nothing.
    const int row = m_ds->RecNo();
    if (row < 0 || row >= m_rows)
        return;
    m_syncing = true;
    // The current column is kept; when there is none, column 0 is used.
    const QModelIndex cell = index(row, std::max(0, m_view->currentIndex().column()));
    m_view->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(cell);
    m_syncing = false;
}

QString DataSetModel::displayText(int row, int column) const
{
    if (!m_ds || !m_ds->Active() || column < 0 || column >= int(m_columns.size()))
        return QString();
    const int field = m_fieldIndex[size_t(column)];
    if (field < 0)
        return QString();
    QVariant v;
    try {
        v = m_ds->ValueAt(row, field);
    } catch (const std::exception&) {
        return QString();
    }
    if (v.isNull())
        return QString();
    const db::FieldType type = m_ds->FieldDefAt(field).type;
    const GridColumn& c = m_columns[size_t(column)];
    // A mask applies only to numeric field types; other types use the plain-text form.
    if (!c.mask.isEmpty() && (type == db::FieldType::Number || type == db::FieldType::Money || type == db::FieldType::Short
                              || type == db::FieldType::Long || type == db::FieldType::AutoInc))
        return hu::FormatFloat(c.mask, db::VariantToDouble(v));
    return db::VariantToPlainText(v, type);
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table: a valid parent has no rows or columns.
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= int(m_columns.size()))
        return QVariant();
    const GridColumn& c = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(c.alignment);
    case Qt::BackgroundRole:
        if (m_rowColors) {
            // The row-colour function runs once for each painted cell, for each of the two colour
            // roles.
            const RowColors rc = m_rowColors(index.row());
            if (rc.background.isValid())
                return rc.background;
        }
        return c.background.isValid() ? QVariant(c.background) : QVariant();
    case Qt::ForegroundRole:
        if (m_rowColors) {
            const RowColors rc = m_rowColors(index.row());
            if (rc.foreground.isValid())
                return rc.foreground;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < int(m_columns.size()) ? m_columns[size_t(section)].title : QVariant();
    return QVariant();
}

GridFreeze::GridFreeze(DataSetModel* model, std::function<void()> beforeAttach)
    : GridFreeze({model}, std::move(beforeAttach))
{
}

GridFreeze::GridFreeze(std::initializer_list<DataSetModel*> models, std::function<void()> beforeAttach)
    : m_beforeAttach(std::move(beforeAttach))
{
    // Only models enabled at the start are recorded, so a model that was already disabled stays
    // disabled.
    for (DataSetModel* m : models)
        if (m && m->isEnabled()) {
            m->setEnabled(false);
            m_models.push_back(m);
        }
}

GridFreeze::~GridFreeze()
{
    // beforeAttach runs before the models are enabled again, so their reload reads the refreshed
    // data.
    if (m_beforeAttach) {
        try {
            m_beforeAttach();
        } catch (...) {
        }
    }
    for (DataSetModel* m : m_models) {
        // Each model is enabled inside its own try, so a failure in one does not stop the others.
        try {
            m->setEnabled(true);
        } catch (...) {
        }
    }
}

}  // namespace gabrolix::widgets
