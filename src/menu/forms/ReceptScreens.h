#pragma once

namespace gabrolix::menu {
// Puts the dish screen ("Étel törzs") into the main menu.
void RegisterReceptScreens();
}
