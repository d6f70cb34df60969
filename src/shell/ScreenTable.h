#pragma once
// A subsystem's screens registered from one table: the main menu's handler name and
// the screen it opens.

#include "shell/ShowForm.h"

#include <initializer_list>

namespace gabrolix::shell {

struct ScreenEntry {
    const char* handler;
    TFormMain::Screen screen;
};

inline void RegisterScreenTable(std::initializer_list<ScreenEntry> entries)
{
    for (const ScreenEntry& e : entries)
        TFormMain::RegisterScreen(QLatin1String(e.handler), e.screen);
}

}  // namespace gabrolix::shell
