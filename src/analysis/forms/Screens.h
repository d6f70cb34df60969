#pragma once

namespace gabrolix::analysisforms {

// The analysis screens behind their menu items under "Lekérdezés".
void RegisterScreens();

}  // namespace gabrolix::analysisforms
