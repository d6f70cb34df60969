#pragma once
// The whole program as main() builds it: every subsystem's screens registered with the
// main window, an administrator logged in to store room 1 in this year.

#include "admin/forms/Screens.h"
#include "alacarte/forms/Screens.h"
#include "analysis/forms/Screens.h"
#include "master/forms/Screens.h"
#include "menu/forms/Screens.h"
#include "ration/forms/Screens.h"
#include "shell/Screens.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/Screens.h"

#include <QDate>

inline void RegisterEveryScreen()
{
    using namespace gabrolix;
    shell::RegisterScreens();
    master::RegisterScreens();
    stockforms::RegisterScreens();
    menu::RegisterScreens();
    rationforms::RegisterScreens();
    analysisforms::RegisterScreens();
    alacarte::RegisterScreens();
    adminforms::RegisterScreens();
}

inline void LogInToEveryScreen(gabrolix::shell::WorkContext& ctx)
{
    RegisterEveryScreen();
    ctx.AktivRaktar = 1;
    ctx.MaxRaktar = 1;
    ctx.LoginUser = "admin";
    ctx.SecurLevel = 5;
    ctx.MunkaEv = QString::number(QDate::currentDate().year());
}
