#pragma once

namespace gabrolix::rationforms {
// Puts the ration issue screens into the main menu.
void RegisterScreens();
}
