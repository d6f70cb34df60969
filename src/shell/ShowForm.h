#pragma once
// The menu handler of most screens: the form with the main window as owner and
// the working context, shown modally, freed.

#include "shell/MainWindow.h"
#include "widgets/Modal.h"

namespace gabrolix::shell {

template <typename Form>
void ShowForm(TFormMain* owner, WorkContext& ctx)
{
    Form form(ctx, owner);
    widgets::ExecModal(&form);
}

}  // namespace gabrolix::shell
