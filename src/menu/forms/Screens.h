#pragma once

namespace gabrolix::menu {
// Puts the recipe, menu and headcount screens into the main menu.
void RegisterScreens();
}
