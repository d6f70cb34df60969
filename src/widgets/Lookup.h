#pragma once
// Lookup boxes: a list of several columns dropped down under a box that shows one of
// them; each row's key (and an extra text) ride in the shown column's user data.

#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;
class QWidget;

namespace gabrolix::widgets {

QComboBox* MakeLookup(QWidget* parent, const QString& objectName, int popupWidth = 0);
// One row per entry: its column texts and its key (Qt::UserRole), an extra text
// (Qt::UserRole + 1) where given; the column `shown` is shown. The first row is current.
void FillLookup(QComboBox* box, const std::vector<QStringList>& rows, const QStringList& keys, int shown = 0,
                const QStringList& extra = {});
// The key of the current row; "" without one.
QString LookupKey(const QComboBox* box);
// Makes the row of `key` current without the box's signals; false (nothing current) when absent.
bool SelectLookupKey(QComboBox* box, const QString& key);
// Makes the row of `key` current; a stored key the box does not list becomes a row of its
// own (shown as the key), so that a save writes it back instead of replacing it.
void KeepLookupKey(QComboBox* box, const QString& key);

}  // namespace gabrolix::widgets
