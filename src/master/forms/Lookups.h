#pragma once
// The code-table lists of master/Lookups in the boxes of the screens.

#include "master/Lookups.h"

#include <vector>

class QComboBox;

namespace gabrolix::master {

// A lookup box (widgets::FillLookup) with the columns `columns` of each entry (indexes
// into LookupRow::columns), `shown` of them in the box; the entry's extra text rides
// along when `withExtra`.
void FillLookup(QComboBox* box, const LookupList& list, const std::vector<int>& columns, int shown = 0,
                bool withExtra = false);
// A plain box of "key - name" items, the key as the item's data.
void FillKeyNameBox(QComboBox* box, const LookupList& list);

}  // namespace gabrolix::master
