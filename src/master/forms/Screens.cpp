#include "master/forms/Screens.h"

#include "master/forms/AfaForms.h"
#include "master/forms/Allergen.h"
#include "master/forms/AnyagForms.h"
#include "master/forms/Etkezes.h"
#include "master/forms/Fokszam.h"
#include "master/forms/Mertegys.h"
#include "master/forms/Mozgnem.h"
#include "master/forms/Partner.h"
#include "master/forms/Veszteseg.h"
#include "shell/ShowForm.h"

namespace gabrolix::master {


void RegisterScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("Fknyviszmok1Click"), shell::ShowForm<TfrmTallozasFokszam>);
    TFormMain::RegisterScreen(QStringLiteral("Mozgsnemek1Click"), shell::ShowForm<TfrmTallozasMozgnem>);
    TFormMain::RegisterScreen(QStringLiteral("FAkdtr1Click"), shell::ShowForm<TfrmTallozasAfa>);
    TFormMain::RegisterScreen(QStringLiteral("Mrtkegysgkdtr1Click"), shell::ShowForm<TfrmTallozasMertegys>);
    TFormMain::RegisterScreen(QStringLiteral("Allergnanyagok1Click"), shell::ShowForm<TfrmTallozasAllergen>);
    TFormMain::RegisterScreen(QStringLiteral("Vesztesgikdok1Click"), shell::ShowForm<TfrmTallozasVeszteseg>);
    TFormMain::RegisterScreen(QStringLiteral("kovra1Click"), shell::ShowForm<TfrmTallozasAnyag>);
    TFormMain::RegisterScreen(QStringLiteral("Partnerek1Click"), shell::ShowForm<TfrmTallozasPartner>);
    TFormMain::RegisterScreen(QStringLiteral("zemekkarbantartsa1Click"), shell::ShowForm<TfrmTallozasRaktar>);
    TFormMain::UpdateCegPartner = TfrmTallozasPartner::UpdateCegPartner;
    RegisterEtkezesScreens();
}

}  // namespace gabrolix::master
