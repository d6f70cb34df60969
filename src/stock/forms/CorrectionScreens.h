#pragma once

namespace gabrolix::stockforms {
// The correction screens in the main menu: the item correction browser in its
// four modes, the issue-document deletion, the inventory difference (also as the
// stock check after a repair) and the movement summary.
void RegisterCorrectionScreens();
}
