/*
 * Shows frmDialog's warning box with Mégse and OK; true only when ShowMessage returns 1.
 */
#include "shell/Confirm.h"

#include "shell/Dialog.h"

namespace gabrolix::shell {

bool CancelOrOk(const QString& text)
{
    return frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1, text, QStringLiteral("Mégse"), QStringLiteral("OK"))
        == 1;
}

}  // namespace gabrolix::shell
