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
#include "shell/MainWindow.h"
#include "widgets/Modal.h"

namespace gabrolix::master {

namespace {
// The menu handler pattern: the form with the main window as owner, modal, freed.
template <typename Form>
void ShowForm(shell::TFormMain* owner)
{
    Form form(owner);
    widgets::ExecModal(&form);
}
}  // namespace

void RegisterScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("Fknyviszmok1Click"), ShowForm<TfrmTallozasFokszam>);
    TFormMain::RegisterScreen(QStringLiteral("Mozgsnemek1Click"), ShowForm<TfrmTallozasMozgnem>);
    TFormMain::RegisterScreen(QStringLiteral("FAkdtr1Click"), ShowForm<TfrmTallozasAfa>);
    TFormMain::RegisterScreen(QStringLiteral("Mrtkegysgkdtr1Click"), ShowForm<TfrmTallozasMertegys>);
    TFormMain::RegisterScreen(QStringLiteral("Allergnanyagok1Click"), ShowForm<TfrmTallozasAllergen>);
    TFormMain::RegisterScreen(QStringLiteral("Vesztesgikdok1Click"), ShowForm<TfrmTallozasVeszteseg>);
    TFormMain::RegisterScreen(QStringLiteral("kovra1Click"), ShowForm<TfrmTallozasAnyag>);
    TFormMain::RegisterScreen(QStringLiteral("Partnerek1Click"), ShowForm<TfrmTallozasPartner>);
    TFormMain::RegisterScreen(QStringLiteral("zemekkarbantartsa1Click"), ShowForm<TfrmTallozasRaktar>);
    TFormMain::UpdateCegPartner = [] { TfrmTallozasPartner::UpdateCegPartner(); };
    RegisterEtkezesScreens();
}

}  // namespace gabrolix::master
