#pragma once
// The frame of an entry dialog whose buttons are its btnRogzit, btnMegse and btnSugo
// members and whose save runs its btnRogzitClick.

#include "widgets/Controls.h"

namespace gabrolix::widgets {

template <class Dialog>
void EntryFrame(Dialog* dialog, QLayout* body, const QString& helpTopic, const std::vector<QWidget*>& below = {})
{
    const EntryButtons b = EntryDialogFrame(dialog, body, helpTopic, [dialog] { dialog->btnRogzitClick(); }, below);
    dialog->btnRogzit = b.save;
    dialog->btnMegse = b.cancel;
    dialog->btnSugo = b.help;
}

}  // namespace gabrolix::widgets
