#include "menu/forms/MenuScreens.h"

#include "menu/forms/Etlap.h"
#include "menu/forms/Letszam.h"
#include "shell/ShowForm.h"

namespace gabrolix::menu {


void RegisterMenuScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("tlapkszts1Click"), shell::ShowForm<TfrmTallozasEtlap>);
    TFormMain::RegisterScreen(QStringLiteral("Ltszmfelvitele1Click"), shell::ShowForm<TfrmTallozasLetszam>);
}

}  // namespace gabrolix::menu
