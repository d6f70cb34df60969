/*
 * Registers the daily menu browser and the headcount browser with the main form under their menu
 * click names.
 */
#include "menu/MenuScreens.h"

#include "menu/Etlap.h"
#include "menu/Letszam.h"
#include "shell/ShowForm.h"

namespace gabrolix::menu {


void RegisterMenuScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("tlapkszts1Click"), shell::ShowForm<TfrmTallozasEtlap>);
    TFormMain::RegisterScreen(QStringLiteral("Ltszmfelvitele1Click"), shell::ShowForm<TfrmTallozasLetszam>);
}

}  // namespace gabrolix::menu
