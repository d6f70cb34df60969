/*
 * Registers one screen under "Receptek1Click": its callback builds the recipe browse on the owner
 * window and runs it modally.
 */
#include "menu/ReceptScreens.h"

#include "menu/Recept.h"
#include "shell/MainWindow.h"
#include "widgets/Modal.h"

namespace gabrolix::menu {

void RegisterReceptScreens()
{
    shell::TFormMain::RegisterScreen(QStringLiteral("Receptek1Click"), [](shell::TFormMain* owner) {
        TfrmTallozasRecept form(owner);
        widgets::ExecModal(&form);
    });
}

}  // namespace gabrolix::menu
