/*
 * Registers both screen groups in turn: the recipe screens first, then the menu screens.
 */
#include "menu/forms/Screens.h"

#include "menu/forms/MenuScreens.h"
#include "menu/forms/ReceptScreens.h"

namespace gabrolix::menu {

void RegisterScreens()
{
    RegisterReceptScreens();
    RegisterMenuScreens();
}

}  // namespace gabrolix::menu
