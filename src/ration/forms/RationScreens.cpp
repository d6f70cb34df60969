#include "ration/forms/RationScreens.h"

#include "ration/forms/TallozasKiszabat.h"
#include "shell/MainWindow.h"

namespace gabrolix::rationforms {

void RegisterRationScreens()
{
    shell::TFormMain::RegisterScreen(QStringLiteral("Kiszabat1Click"), [](shell::TFormMain* owner, shell::WorkContext& ctx) {
        TfrmTallozasKiszabat form(ctx, owner);
        form.ShowModal();
    });
}

}  // namespace gabrolix::rationforms
