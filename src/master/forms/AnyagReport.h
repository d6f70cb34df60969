#pragma once
// The list of the raw materials: two lines per material, the stock data on the
// first, the nutrients per 100 g (as they were typed) on the second.

#include "master/forms/Reports.h"

namespace gabrolix::master {

class TqrpAnyag : public ListReport {
public:
    TqrpAnyag();
};

}  // namespace gabrolix::master
