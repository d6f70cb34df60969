#include "menu/Screens.h"

namespace gabrolix::menu {

void RegisterScreens()
{
}

}  // namespace gabrolix::menu
