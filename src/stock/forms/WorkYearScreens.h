#pragma once

namespace gabrolix::stockforms {
// Puts the month closing into the main menu and gives the main window the year
// closing and the work-year read of the start-up.
void RegisterWorkYearScreens();
}
