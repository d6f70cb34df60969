/*
 * Binds main-menu handler names to the à la carte forms they open; most go through the generic
 * ShowForm launcher.
 */
#include "alacarte/forms/Screens.h"

#include "alacarte/forms/CartAr.h"
#include "alacarte/forms/CartCsop.h"
#include "alacarte/forms/CartEtlap.h"
#include "alacarte/forms/CartEtlapHeti.h"
#include "alacarte/forms/CartKiszabat.h"
#include "shell/ScreenTable.h"

namespace gabrolix::alacarte {

void RegisterScreens()
{
    using shell::ShowForm;
    shell::RegisterScreenTable({{"telcsoportok1Click", ShowForm<TfrmTallozasCartCsop>},
                                {"telberazs1Click", ShowForm<TfrmTallozasCartAr>},
                                {"Napitlapmegadsa1Click", ShowForm<TfrmTallozasCartEtlap>},
                                {"Kiszabat2Click",
                                 [](shell::TFormMain* owner, shell::WorkContext& ctx) {
                                     // The issue form is built here and opened through its own
                                     // ShowModal, which runs FormShow first and skips the modal
                                     // display when the parameters dialog is cancelled or gives no
                                     // group.
                                     TfrmTallozasCartKiszabat form(ctx, owner);
                                     form.ShowModal();
                                 }},
                                {"Hetitlapnyomtats1Click", ShowForm<TfrmCartEtlapHeti>}});
}

}  // namespace gabrolix::alacarte
