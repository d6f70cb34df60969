#pragma once
// The daily menu, the daily headcount and the menu prints behind their main-menu items.

namespace gabrolix::menu {

// "Napi étlap megadása" (tlapkszts1Click), "Napi étkezési létszám" (Ltszmfelvitele1Click),
// "Heti étlapnyomtatás" (tlaphetinyomtatsa1Click), "Lista étlapnyomtatás" (Hetilistatlapnyomtats1Click)
// and "Változatossági mutató" (Vltozatossgimutat1Click).
void RegisterMenuScreens();

}  // namespace gabrolix::menu
