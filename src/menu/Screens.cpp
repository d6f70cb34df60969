#include "menu/Screens.h"

#include "menu/ReceptScreens.h"

namespace gabrolix::menu {

void RegisterScreens()
{
    RegisterReceptScreens();
}

}  // namespace gabrolix::menu
