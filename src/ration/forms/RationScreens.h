#pragma once

namespace gabrolix::rationforms {
// Puts the ration screens of this library into the main menu:
// "Kiszabat-kiadás étlap szerint" (Kiszabat1Click), "Anyagfelhasználás tervezés"
// (Anyagfelhasznlstervezs1Click), "Napi kiszabat törlés" (Napikiszabattrls1Click).
void RegisterRationScreens();
}
