#pragma once
// The menu handler of the store screens opened through one of their own show methods
// (a new document, a modify or delete mode, the empty sheet) rather than plainly.

#include "shell/MainWindow.h"

namespace gabrolix::stockforms {

template <class Form, auto Show>
void ShowVia(shell::TFormMain* owner, shell::WorkContext& ctx)
{
    Form form(ctx, owner);
    (form.*Show)();
}

}  // namespace gabrolix::stockforms
