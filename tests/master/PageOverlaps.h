#pragma once
// Whether the texts of a printed page keep clear of each other.

#include "report/PageModel.h"

#include <QStringList>

// Texts of one page whose boxes (as printed, measured) intersect: "a | b" pairs.
QStringList Overlaps(const gabrolix::report::PageModel& model, int page);
