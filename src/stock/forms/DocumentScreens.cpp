#include "stock/forms/DocumentScreens.h"

#include "shell/ShowForm.h"
#include "stock/forms/LekBiz.h"
#include "stock/forms/RaktarBevitel.h"
#include "stock/forms/RaktarKivetel.h"

namespace gabrolix::stockforms {

void RegisterDocumentScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("Bevtelibizonylat1Click"), [](TFormMain* owner, shell::WorkContext& ctx) {
        TfrmRaktarBevitel form(ctx, owner);
        form.ShowNew();
    });
    TFormMain::RegisterScreen(QStringLiteral("Anyagkiads1Click"), [](TFormMain* owner, shell::WorkContext& ctx) {
        TfrmRaktarKivetel form(ctx, owner);
        form.ShowNew();
    });
    TFormMain::RegisterScreen(QStringLiteral("Bevtelibizonylatoklistja1Click"), shell::ShowForm<TfrmLekBevbiz>);
    TFormMain::RegisterScreen(QStringLiteral("Kiadsibizonylatoklistja1Click"), shell::ShowForm<TfrmLekKibiz>);
}

}  // namespace gabrolix::stockforms
