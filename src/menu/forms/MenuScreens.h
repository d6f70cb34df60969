#pragma once
// The daily menu and the daily headcount behind their main-menu items.

namespace gabrolix::menu {

// "Napi étlap megadása" (tlapkszts1Click) and "Napi étkezési létszám" (Ltszmfelvitele1Click).
void RegisterMenuScreens();

}  // namespace gabrolix::menu
