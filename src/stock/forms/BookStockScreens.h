#pragma once

namespace gabrolix::stockforms {
// The book-stock screens in the main menu: the inventory list, the empty
// inventory sheet and the material card.
void RegisterBookStockScreens();
}
