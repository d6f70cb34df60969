#include "menu/MenuScreens.h"

#include "menu/Etlap.h"
#include "menu/Letszam.h"
#include "shell/MainWindow.h"
#include "widgets/Modal.h"

namespace gabrolix::menu {

namespace {
template <typename Form>
void ShowForm(shell::TFormMain* owner)
{
    Form form(owner);
    widgets::ExecModal(&form);
}
}  // namespace

void RegisterMenuScreens()
{
    using shell::TFormMain;
    TFormMain::RegisterScreen(QStringLiteral("tlapkszts1Click"), ShowForm<TfrmTallozasEtlap>);
    TFormMain::RegisterScreen(QStringLiteral("Ltszmfelvitele1Click"), ShowForm<TfrmTallozasLetszam>);
}

}  // namespace gabrolix::menu
