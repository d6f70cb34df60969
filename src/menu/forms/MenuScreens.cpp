#include "menu/forms/MenuScreens.h"

#include "menu/forms/Etlap.h"
#include "menu/forms/EtlapHeti.h"
#include "menu/forms/LekEtlapLista.h"
#include "menu/forms/LekValtozatossagi.h"
#include "menu/forms/Letszam.h"
#include "shell/ShowForm.h"

namespace gabrolix::menu {


void RegisterMenuScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("tlapkszts1Click"), shell::ShowForm<TfrmTallozasEtlap>);
    TFormMain::RegisterScreen(QStringLiteral("Ltszmfelvitele1Click"), shell::ShowForm<TfrmTallozasLetszam>);
    TFormMain::RegisterScreen(QStringLiteral("tlaphetinyomtatsa1Click"), shell::ShowForm<TfrmEtlapHeti>);
    TFormMain::RegisterScreen(QStringLiteral("Hetilistatlapnyomtats1Click"), shell::ShowForm<TfrmLekEtlapLista>);
    TFormMain::RegisterScreen(QStringLiteral("Vltozatossgimutat1Click"), shell::ShowForm<TfrmLekValtozatossagi>);
}

}  // namespace gabrolix::menu
