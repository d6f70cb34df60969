#pragma once
// Registers the screens behind the main menu: the one place that says which
// menu items are served. Items not registered stay in the menu, disabled.

namespace gabrolix::shell {

void RegisterScreens();

}  // namespace gabrolix::shell
