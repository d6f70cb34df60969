/*
 * Turns LookupList entries into combo box contents, either through the shared lookup widget or as
 * plain "key - name" items.
 */
#include "master/forms/Lookups.h"

#include "widgets/Lookup.h"

#include <QComboBox>

namespace gabrolix::master {

void FillLookup(QComboBox* box, const LookupList& list, const std::vector<int>& columns, int shown, bool withExtra)
{
    std::vector<QStringList> rows;
    QStringList keys, extra;
    for (const LookupRow& r : list) {
        QStringList row;
        // An index past the entry's columns yields an empty cell, so rows, keys and extras stay
        // aligned entry by entry.
        for (int c : columns)
            row << r.columns.value(c);
        rows.push_back(row);
        keys << r.key;
        extra << r.extra;
    }
    widgets::FillLookup(box, rows, keys, shown, withExtra ? extra : QStringList());
}

void FillKeyNameBox(QComboBox* box, const LookupList& list)
{
    for (const LookupRow& r : list)
        box->addItem(r.key + QStringLiteral(" - ") + r.columns.value(1), r.key);
}

}  // namespace gabrolix::master
