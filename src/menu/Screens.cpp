/*
 * Registers the menu module's recipe screens first, then its menu screens.
 */
#include "menu/Screens.h"

#include "menu/MenuScreens.h"
#include "menu/ReceptScreens.h"

namespace gabrolix::menu {

void RegisterScreens()
{
    RegisterReceptScreens();
    RegisterMenuScreens();
}

}  // namespace gabrolix::menu
