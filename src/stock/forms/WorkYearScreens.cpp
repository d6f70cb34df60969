#include "stock/forms/WorkYearScreens.h"

#include "shell/MainWindow.h"
#include "shell/Setup.h"
#include "stock/forms/MunkaEv.h"
#include "widgets/Modal.h"

namespace gabrolix::stockforms {

using shell::TFormMain;

void RegisterWorkYearScreens()
{
    TFormMain::RegisterScreen(QStringLiteral("Napizrs1Click"), [](TFormMain* owner) {
        {
            TfrmNapzaras form(owner);
            widgets::ExecModal(&form);
        }
        shell::frmSetup->RefreshMunkaEv();
    });
    TFormMain::EvZaras = [] {
        TfrmMunkaEv form(shell::FormMain);
        return form.EvZaras();
    };
    TFormMain::GetMunkaEv = [](QWidget* owner) {
        TfrmMunkaEv form(owner);
        TFormMain::MunkaEvState state;
        state.munkaEv = form.GetEv();
        state.lezartHo = form.GetHo();
        state.lezartHoDat = form.GetHoDat();
        return state;
    };
}

}  // namespace gabrolix::stockforms
