#pragma once

namespace gabrolix::alacarte {
// Puts the à la carte screens into the main menu.
void RegisterScreens();
}
