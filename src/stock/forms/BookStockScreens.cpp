#include "stock/forms/BookStockScreens.h"

#include "shell/MainWindow.h"
#include "stock/forms/LekAnyag.h"
#include "stock/forms/LekLeltar.h"
#include "widgets/Modal.h"

namespace gabrolix::stockforms {

void RegisterBookStockScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("Leltr1Click"), [](TFormMain* owner) {
        TfrmLekLeltar form(owner);
        widgets::ExecModal(&form);
    });
    TFormMain::RegisterScreen(QStringLiteral("resleltrvnyomtatsa1Click"), [](TFormMain* owner) {
        TfrmLekLeltar form(owner);
        form.ShowEmptyLeltarIv();
    });
    TFormMain::RegisterScreen(QStringLiteral("Anyagkarton1Click"), [](TFormMain* owner) {
        TfrmLekAnyag form(owner);
        widgets::ExecModal(&form);
    });
}

}  // namespace gabrolix::stockforms
