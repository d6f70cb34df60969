/*
 * Builds and drives combo boxes whose drop-down is a table of several columns with no headers and
 * no grid lines, over a QStandardItemModel. Each row keeps its key in the user role of its first
 * item, and column 0 is the text the closed box shows. Filling the box and selecting by key both
 * block the box's signals, so neither step starts the owner's change handlers.
 */
#include "ration/forms/Lookup.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

namespace gabrolix::rationforms {

QComboBox* MakeLookup(QWidget* parent, const QString& objectName, int popupWidth)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    auto* view = new QTableView(box);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    if (popupWidth > 0)
        view->setMinimumWidth(popupWidth);
    // The model is set before the view, so the table view shows this model.
    box->setModel(new QStandardItemModel(box));
    box->setView(view);
    return box;
}

void FillLookup(QComboBox* box, const std::vector<QStringList>& rows, const QStringList& keys)
{
    auto* model = static_cast<QStandardItemModel*>(box->model());
    const QSignalBlocker block(box);
    model->clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        QList<QStandardItem*> items;
        for (const QString& text : rows[i])
            items << new QStandardItem(text);
        // A row with no texts still gets one empty item to carry its key.
        if (items.isEmpty())
            items << new QStandardItem();
        // keys.value gives an empty key for each row past the end of `keys`.
        items[0]->setData(keys.value(qsizetype(i)), Qt::UserRole);
        model->appendRow(items);
    }
    box->setModelColumn(0);
    box->setCurrentIndex(rows.empty() ? -1 : 0);
}

QString LookupKey(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData(Qt::UserRole).toString();
}

bool SelectLookupKey(QComboBox* box, const QString& key)
{
    const QSignalBlocker block(box);
    // An empty key selects nothing, even when some entry has an empty key.
    const int i = key.isEmpty() ? -1 : box->findData(key, Qt::UserRole);
    box->setCurrentIndex(i);
    return i >= 0;
}

}  // namespace gabrolix::rationforms
