#pragma once
// Lookup boxes of the ration screens: a list of several columns dropped down under
// a box that shows one of them; the key rides in the shown column's user data.

#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;
class QWidget;

namespace gabrolix::rationforms {

QComboBox* MakeLookup(QWidget* parent, const QString& objectName, int popupWidth = 0);
// One row per entry: its column texts and its key; the first column is shown.
void FillLookup(QComboBox* box, const std::vector<QStringList>& rows, const QStringList& keys);
// The key of the current entry; empty with none.
QString LookupKey(const QComboBox* box);
// Makes the entry with this key current (none when there is no such key); false when missing.
bool SelectLookupKey(QComboBox* box, const QString& key);

}  // namespace gabrolix::rationforms
