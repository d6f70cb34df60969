#include "stock/forms/Screens.h"

namespace gabrolix::stockforms {

void RegisterScreens()
{
}

}  // namespace gabrolix::stockforms
