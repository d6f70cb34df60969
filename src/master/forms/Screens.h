#pragma once
// The master-data screens behind the main menu, and the start-up refresh of the
// institution's partner row. Called once before the main window is built.

namespace gabrolix::master {

void RegisterScreens();

}  // namespace gabrolix::master
