#include "stock/forms/BookStockScreens.h"

#include "shell/ShowForm.h"
#include "stock/forms/LekAnyag.h"
#include "stock/forms/LekLeltar.h"

namespace gabrolix::stockforms {

void RegisterBookStockScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("Leltr1Click"), shell::ShowForm<TfrmLekLeltar>);
    TFormMain::RegisterScreen(QStringLiteral("resleltrvnyomtatsa1Click"), [](TFormMain* owner, shell::WorkContext& ctx) {
        TfrmLekLeltar form(ctx, owner);
        form.ShowEmptyLeltarIv();
    });
    TFormMain::RegisterScreen(QStringLiteral("Anyagkarton1Click"), shell::ShowForm<TfrmLekAnyag>);
}

}  // namespace gabrolix::stockforms
