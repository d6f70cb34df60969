#include "stock/forms/DocumentScreens.h"

#include "shell/MainWindow.h"
#include "stock/forms/LekBiz.h"
#include "stock/forms/RaktarBevitel.h"
#include "stock/forms/RaktarKivetel.h"
#include "widgets/Modal.h"

namespace gabrolix::stockforms {

void RegisterDocumentScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("Bevtelibizonylat1Click"), [](TFormMain* owner) {
        TfrmRaktarBevitel form(owner);
        form.ShowNew();
    });
    TFormMain::RegisterScreen(QStringLiteral("Anyagkiads1Click"), [](TFormMain* owner) {
        TfrmRaktarKivetel form(owner);
        form.ShowNew();
    });
    TFormMain::RegisterScreen(QStringLiteral("Bevtelibizonylatoklistja1Click"), [](TFormMain* owner) {
        TfrmLekBevbiz form(owner);
        widgets::ExecModal(&form);
    });
    TFormMain::RegisterScreen(QStringLiteral("Kiadsibizonylatoklistja1Click"), [](TFormMain* owner) {
        TfrmLekKibiz form(owner);
        widgets::ExecModal(&form);
    });
}

}  // namespace gabrolix::stockforms
