/*
 * Registers the correction screens by menu-handler name. Four handlers open TfrmRaktarMod through
 * ShowVia, each with its own Show member for modifying or deleting receipt or issue items. The
 * function also installs TFormMain::KeszletCheck, a hook that builds a TfrmLekLeltarHason set up
 * for the stored-against-real stock check.
 */
#include "stock/forms/CorrectionScreens.h"

#include "shell/ScreenTable.h"
#include "stock/forms/KibizTorles.h"
#include "stock/forms/LekLeltarHason.h"
#include "stock/forms/LekMozgOssz.h"
#include "stock/forms/RaktarMod.h"
#include "stock/forms/ShowVia.h"

namespace gabrolix::stockforms {

void RegisterCorrectionScreens()
{
    using shell::TFormMain;
    shell::RegisterScreenTable({
        {"Bevtelibizonylatmdosts1Click", ShowVia<TfrmRaktarMod, &TfrmRaktarMod::ShowBeModify>},
        {"Bevtelibizonylattrls1Click", ShowVia<TfrmRaktarMod, &TfrmRaktarMod::ShowBeDelete>},
        {"Kiadsibizonylatmdosts1Click", ShowVia<TfrmRaktarMod, &TfrmRaktarMod::ShowKiModify>},
        {"Kiadsibizonylattrls1Click", ShowVia<TfrmRaktarMod, &TfrmRaktarMod::ShowKiDelete>},
        {"Kiadsibizonylattrls2Click", shell::ShowForm<TfrmKibizTorles>},
        {"Leltrklmbzet1Click", shell::ShowForm<TfrmLekLeltarHason>},
        {"Mozgssszest1Click", shell::ShowForm<TfrmLekMozgOssz>},
    });
    // The database repair offers the stored-against-real stock check.
    TFormMain::KeszletCheck = [](QWidget* owner, shell::WorkContext& ctx) {
        // The form is a local of the hook, so it lives only for this one call.
        TfrmLekLeltarHason form(ctx, owner);
        form.PrepareKeszletCheck();
        widgets::ExecModal(&form);
    };
}

}  // namespace gabrolix::stockforms
