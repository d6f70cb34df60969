#include "shell/Screens.h"

#include "shell/MainWindow.h"

namespace gabrolix::shell {

void RegisterScreens()
{
    // Each subsystem adds its screens here as they are built, e.g.
    // TFormMain::RegisterScreen("Fknyviszmok1Click", [](TFormMain* owner) { ... });
}

}  // namespace gabrolix::shell
