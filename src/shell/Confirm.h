#pragma once
// The warning box that asks before a deletion: "Mégse" first, "OK" second.

#include <QString>

namespace gabrolix::shell {

// True when the user pressed OK.
bool CancelOrOk(const QString& text);

}  // namespace gabrolix::shell
