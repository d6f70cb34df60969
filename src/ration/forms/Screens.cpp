/*
 * One entry point that registers every ration screen with the main menu.
 */
#include "ration/forms/Screens.h"

#include "ration/forms/RationScreens.h"

namespace gabrolix::rationforms {

void RegisterScreens()
{
    RegisterRationScreens();
}

}  // namespace gabrolix::rationforms
