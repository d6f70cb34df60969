/*
 * Registers three menu handlers with the main window under their menu item names. Each handler
 * builds its form on the stack, with the main window as parent, and shows it modally. The form is
 * destroyed when the handler returns.
 */
#include "ration/forms/RationScreens.h"

#include "ration/forms/KiszabatTorlesForm.h"
#include "ration/forms/LekTallozasKiszabat.h"
#include "ration/forms/TallozasKiszabat.h"
#include "shell/MainWindow.h"
#include "widgets/Modal.h"

namespace gabrolix::rationforms {

void RegisterRationScreens()
{
    shell::TFormMain::RegisterScreen(QStringLiteral("Kiszabat1Click"), [](shell::TFormMain* owner, shell::WorkContext& ctx) {
        TfrmTallozasKiszabat form(ctx, owner);
        // ShowModal runs FormShow first, so a cancelled opening never shows the form.
        form.ShowModal();
    });
    shell::TFormMain::RegisterScreen(QStringLiteral("Anyagfelhasznlstervezs1Click"),
                                     [](shell::TFormMain* owner, shell::WorkContext& ctx) {
                                         TfrmLekTallozasKiszabat form(ctx, owner);
                                         form.ShowModal();
                                     });
    shell::TFormMain::RegisterScreen(QStringLiteral("Napikiszabattrls1Click"),
                                     [](shell::TFormMain* owner, shell::WorkContext& ctx) {
                                         TfrmKiszabatTorles form(ctx, owner);
                                         // The deletion form has no opening step and is executed
                                         // directly.
                                         widgets::ExecModal(&form);
                                     });
}

}  // namespace gabrolix::rationforms
