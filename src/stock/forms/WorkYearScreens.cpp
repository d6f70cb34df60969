/*
 * Puts the month closing into the main menu and fills two main-window hooks, the year closing and
 * the work-year read. Each hook builds a TfrmMunkaEv for one call and drops it when that call
 * returns.
 */
#include "stock/forms/WorkYearScreens.h"

#include "shell/MainWindow.h"
#include "shell/Setup.h"
#include "stock/forms/MunkaEv.h"
#include "widgets/Modal.h"

namespace gabrolix::stockforms {

using shell::TFormMain;

void RegisterWorkYearScreens()
{
    TFormMain::RegisterScreen(QStringLiteral("Napizrs1Click"), [](TFormMain* owner, shell::WorkContext& ctx) {
        {
            TfrmNapzaras form(ctx, owner);
            widgets::ExecModal(&form);
        }
        shell::RefreshMunkaEv(ctx, owner);
    });
    TFormMain::EvZaras = [](shell::WorkContext& ctx) {
        TfrmMunkaEv form(ctx, shell::FormMain);
        return form.EvZaras();
    };
    TFormMain::GetMunkaEv = [](QWidget* owner, shell::WorkContext& ctx) {
        TfrmMunkaEv form(ctx, owner);
        // The year, the closed month and that month's date all come from the same form.
        TFormMain::MunkaEvState state;
        state.munkaEv = form.GetEv();
        state.lezartHo = form.GetHo();
        state.lezartHoDat = form.GetHoDat();
        return state;
    };
}

}  // namespace gabrolix::stockforms
