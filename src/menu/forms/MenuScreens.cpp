/*
 * Binds five main-menu handler names to the screens behind them, each opened through ShowForm of
 * its dialog class; RegisterMenuScreens hands the whole table to the shell's screen registry in
 * one call.
 */
#include "menu/forms/MenuScreens.h"

#include "menu/forms/Etlap.h"
#include "menu/forms/EtlapHeti.h"
#include "menu/forms/LekEtlapLista.h"
#include "menu/forms/LekValtozatossagi.h"
#include "menu/forms/Letszam.h"
#include "shell/ScreenTable.h"

namespace gabrolix::menu {

void RegisterMenuScreens()
{
    using shell::ShowForm;
    shell::RegisterScreenTable({{"tlapkszts1Click", ShowForm<TfrmTallozasEtlap>},
                                {"Ltszmfelvitele1Click", ShowForm<TfrmTallozasLetszam>},
                                {"tlaphetinyomtatsa1Click", ShowForm<TfrmEtlapHeti>},
                                {"Hetilistatlapnyomtats1Click", ShowForm<TfrmLekEtlapLista>},
                                {"Vltozatossgimutat1Click", ShowForm<TfrmLekValtozatossagi>}});
}

}  // namespace gabrolix::menu
