/*
 * Maps the names of main-menu click handlers to functions that open the matching master-data
 * screens, and registers that table with the shell. It also points the main window's partner hook
 * at the partner screen and registers the meal screens, which are kept in a separate table.
 */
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
#include "shell/ScreenTable.h"

namespace gabrolix::master {

void RegisterScreens()
{
    using shell::ShowForm;
    // Each key is a menu item's click-handler name. ShowForm<T> is instantiated once for each
    // browse form type.
    shell::RegisterScreenTable({{"Fknyviszmok1Click", ShowForm<TfrmTallozasFokszam>},
                                {"Mozgsnemek1Click", ShowForm<TfrmTallozasMozgnem>},
                                {"FAkdtr1Click", ShowForm<TfrmTallozasAfa>},
                                {"Mrtkegysgkdtr1Click", ShowForm<TfrmTallozasMertegys>},
                                {"Allergnanyagok1Click", ShowForm<TfrmTallozasAllergen>},
                                {"Vesztesgikdok1Click", ShowForm<TfrmTallozasVeszteseg>},
                                {"kovra1Click", ShowForm<TfrmTallozasAnyag>},
                                {"Partnerek1Click", ShowForm<TfrmTallozasPartner>},
                                {"zemekkarbantartsa1Click", ShowForm<TfrmTallozasRaktar>}});
    // Sets a static hook on the main window, so the shell can refresh the institution's partner
    // row through the partner screen.
    shell::TFormMain::UpdateCegPartner = TfrmTallozasPartner::UpdateCegPartner;
    RegisterEtkezesScreens();
}

}  // namespace gabrolix::master
