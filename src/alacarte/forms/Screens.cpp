#include "alacarte/forms/Screens.h"

#include "alacarte/forms/CartAr.h"
#include "alacarte/forms/CartCsop.h"
#include "alacarte/forms/CartEtlap.h"
#include "alacarte/forms/CartEtlapHeti.h"
#include "alacarte/forms/CartKiszabat.h"
#include "shell/ShowForm.h"

namespace gabrolix::alacarte {

void RegisterScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("telcsoportok1Click"), shell::ShowForm<TfrmTallozasCartCsop>);
    TFormMain::RegisterScreen(QStringLiteral("telberazs1Click"), shell::ShowForm<TfrmTallozasCartAr>);
    TFormMain::RegisterScreen(QStringLiteral("Napitlapmegadsa1Click"), shell::ShowForm<TfrmTallozasCartEtlap>);
    TFormMain::RegisterScreen(QStringLiteral("Kiszabat2Click"), [](TFormMain* owner, shell::WorkContext& ctx) {
        TfrmTallozasCartKiszabat form(ctx, owner);
        form.ShowModal();
    });
    TFormMain::RegisterScreen(QStringLiteral("Hetitlapnyomtats1Click"), shell::ShowForm<TfrmCartEtlapHeti>);
}

}  // namespace gabrolix::alacarte
