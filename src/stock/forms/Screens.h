#pragma once

namespace gabrolix::stockforms {
// Puts the stock-keeping screens into the main menu.
void RegisterScreens();
}
