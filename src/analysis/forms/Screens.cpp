/*
 * Registers each analysis screen with TFormMain under its own handler-name string, paired with
 * ShowForm instantiated for that screen's form type. It then calls RegisterRationHooks once the
 * screens are in place.
 */
#include "analysis/forms/Screens.h"

#include "analysis/forms/LekAnyagHo.h"
#include "analysis/forms/LekAnyagfelh.h"
#include "analysis/forms/LekBeallas.h"
#include "analysis/forms/LekLetszam.h"
#include "analysis/forms/LekTap.h"
#include "shell/ShowForm.h"

namespace gabrolix::analysisforms {

void RegisterScreens()
{
    using shell::ShowForm;
    using shell::TFormMain;
    // The string is the key the screen is registered under. The template argument picks which form
    // ShowForm opens.
    TFormMain::RegisterScreen(QStringLiteral("Ltszmsszest1Click"), ShowForm<TfrmLekLetszam>);
    TFormMain::RegisterScreen(QStringLiteral("Haviltszm1Click"), ShowForm<TfrmLekLetszHo>);
    TFormMain::RegisterScreen(QStringLiteral("Havianyagfelhasznls1Click"), ShowForm<TfrmLekAnyagHo>);
    TFormMain::RegisterScreen(QStringLiteral("Napirtkeklistja1Click"), ShowForm<TfrmLekNapiErt>);
    TFormMain::RegisterScreen(QStringLiteral("Bellslista1Click"), ShowForm<TfrmLekBeallas>);
    TFormMain::RegisterScreen(QStringLiteral("Bellslistatkezses1Click"), ShowForm<TfrmLekBeallasKisz>);
    TFormMain::RegisterScreen(QStringLiteral("tkezsreanyaglista1Click"), ShowForm<TfrmLekBeallasKiszTab>);
    TFormMain::RegisterScreen(QStringLiteral("nylegestpanyagrszletes1Click"), ShowForm<TfrmLekTapReszl>);
    TFormMain::RegisterScreen(QStringLiteral("nylegestpanyag1Click"), ShowForm<TfrmLekTapCsop>);
    TFormMain::RegisterScreen(QStringLiteral("Anyagfelhasznls1Click"), ShowForm<TfrmLekAnyagfelhReszl>);
    TFormMain::RegisterScreen(QStringLiteral("nylegesanyagfelhasznls1Click"), ShowForm<TfrmLekAnyagfelh>);
    // RegisterRationHooks is called last, after all eleven screens are registered.
    RegisterRationHooks();
}

}  // namespace gabrolix::analysisforms
