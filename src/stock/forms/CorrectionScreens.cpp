#include "stock/forms/CorrectionScreens.h"

#include "shell/ShowForm.h"
#include "stock/forms/KibizTorles.h"
#include "stock/forms/LekLeltarHason.h"
#include "stock/forms/LekMozgOssz.h"
#include "stock/forms/RaktarMod.h"

namespace gabrolix::stockforms {

namespace {

template <void (TfrmRaktarMod::*Show)()>
void ShowRaktarMod(shell::TFormMain* owner, shell::WorkContext& ctx)
{
    TfrmRaktarMod form(ctx, owner);
    (form.*Show)();
}

}  // namespace

void RegisterCorrectionScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("Bevtelibizonylatmdosts1Click"), ShowRaktarMod<&TfrmRaktarMod::ShowBeModify>);
    TFormMain::RegisterScreen(QStringLiteral("Bevtelibizonylattrls1Click"), ShowRaktarMod<&TfrmRaktarMod::ShowBeDelete>);
    TFormMain::RegisterScreen(QStringLiteral("Kiadsibizonylatmdosts1Click"), ShowRaktarMod<&TfrmRaktarMod::ShowKiModify>);
    TFormMain::RegisterScreen(QStringLiteral("Kiadsibizonylattrls1Click"), ShowRaktarMod<&TfrmRaktarMod::ShowKiDelete>);
    TFormMain::RegisterScreen(QStringLiteral("Kiadsibizonylattrls2Click"), shell::ShowForm<TfrmKibizTorles>);
    TFormMain::RegisterScreen(QStringLiteral("Leltrklmbzet1Click"), shell::ShowForm<TfrmLekLeltarHason>);
    TFormMain::RegisterScreen(QStringLiteral("Mozgssszest1Click"), shell::ShowForm<TfrmLekMozgOssz>);
    // The database repair offers the stored-against-real stock check.
    TFormMain::KeszletCheck = [](QWidget* owner, shell::WorkContext& ctx) {
        TfrmLekLeltarHason form(ctx, owner);
        form.PrepareKeszletCheck();
        widgets::ExecModal(&form);
    };
}

}  // namespace gabrolix::stockforms
