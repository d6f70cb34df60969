/*
 * Puts the recipe browse into the main menu under the "Receptek1Click" action, opened through
 * ShowForm.
 */
#include "menu/forms/ReceptScreens.h"

#include "menu/forms/Recept.h"
#include "shell/ShowForm.h"

namespace gabrolix::menu {

void RegisterReceptScreens()
{
    shell::TFormMain::RegisterScreen(QStringLiteral("Receptek1Click"), shell::ShowForm<TfrmTallozasRecept>);
}

}  // namespace gabrolix::menu
