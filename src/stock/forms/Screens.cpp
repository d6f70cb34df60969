#include "stock/forms/Screens.h"

#include "stock/forms/BookStockScreens.h"
#include "stock/forms/WorkYearScreens.h"

namespace gabrolix::stockforms {

void RegisterScreens()
{
    RegisterBookStockScreens();
    RegisterWorkYearScreens();
}

}  // namespace gabrolix::stockforms
