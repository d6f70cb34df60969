#include "widgets/Lookup.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

namespace gabrolix::widgets {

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
    box->setModel(new QStandardItemModel(box));
    box->setView(view);
    return box;
}

void FillLookup(QComboBox* box, const std::vector<QStringList>& rows, const QStringList& keys, int shown,
                const QStringList& extra)
{
    auto* model = static_cast<QStandardItemModel*>(box->model());
    const QSignalBlocker block(box);
    model->clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        QList<QStandardItem*> items;
        for (const QString& text : rows[i])
            items << new QStandardItem(text);
        // A row shorter than the shown column still carries its key.
        while (items.size() <= shown)
            items << new QStandardItem();
        items[shown]->setData(keys.value(qsizetype(i)), Qt::UserRole);
        if (!extra.isEmpty())
            items[shown]->setData(extra.value(qsizetype(i)), Qt::UserRole + 1);
        model->appendRow(items);
    }
    box->setModelColumn(shown);
    box->setCurrentIndex(rows.empty() ? -1 : 0);
}

QString LookupKey(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData(Qt::UserRole).toString();
}

bool SelectLookupKey(QComboBox* box, const QString& key)
{
    const QSignalBlocker block(box);
    const int i = key.isEmpty() ? -1 : box->findData(key, Qt::UserRole);
    box->setCurrentIndex(i);
    return i >= 0;
}

void KeepLookupKey(QComboBox* box, const QString& key)
{
    int i = box->findData(key, Qt::UserRole);
    if (i < 0) {
        box->addItem(key, key);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

}  // namespace gabrolix::widgets
