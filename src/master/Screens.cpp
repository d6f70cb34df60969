/*
 * Binds the master-data menu actions to their browse screens. Each key is paired with the ShowForm
 * instantiation of one browse class. The main form's partner hook is set to the partner screen's
 * static refresh. The meal screens register through their own function at the end.
 */
#include "master/Screens.h"

#include "master/AfaForms.h"
#include "master/Allergen.h"
#include "master/AnyagForms.h"
#include "master/Etkezes.h"
#include "master/Fokszam.h"
#include "master/Mertegys.h"
#include "master/Mozgnem.h"
#include "master/Partner.h"
#include "master/Veszteseg.h"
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
    // Assigns the static overload that takes a WorkContext, not the database-level
    // UpdateCegPartner of the same name.
    TFormMain::UpdateCegPartner = TfrmTallozasPartner::UpdateCegPartner;
    RegisterEtkezesScreens();
}

}  // namespace gabrolix::master
