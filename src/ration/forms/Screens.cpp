#include "ration/forms/Screens.h"

namespace gabrolix::rationforms {

void RegisterScreens()
{
}

}  // namespace gabrolix::rationforms
