#pragma once
// Keys are zero-padded digit strings of a fixed width: 2 for codes, 3 for
// general-ledger numbers, 4 for materials and dishes, 5 for partners,
// 8 for document numbers.

#include <QString>
#include <QStringView>
#include <optional>

namespace gabrolix {

// A typed whole number within 0 .. 10^width - 1 (or the given range), written
// back zero-padded to `width`; anything else gives no value.
std::optional<QString> ZeroPad(QStringView typed, int width);
std::optional<QString> ZeroPad(QStringView typed, int width, qint64 min, qint64 max);

}  // namespace gabrolix
