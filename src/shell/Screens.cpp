#include "shell/Screens.h"

#include "shell/Editbox.h"
#include "shell/MainWindow.h"
#include "shell/Params.h"
#include "shell/ReportFrame.h"
#include "widgets/Modal.h"

namespace gabrolix::shell {

namespace {
// Create the form with the main window as owner, show it modally, free it.
template <typename Form>
void ShowForm(TFormMain* owner)
{
    Form form(owner);
    widgets::ExecModal(&form);
}
}  // namespace

void RegisterScreens()
{
    TFormMain::RegisterScreen(QStringLiteral("Szvegszerkeszt1Click"), ShowForm<TfrmEditbox>);
    TFormMain::RegisterScreen(QStringLiteral("Futsiparamterek1Click"), ShowForm<TfrmParams>);
    TFormMain::RegisterScreen(QStringLiteral("Nevjegy1Click"), ShowForm<TAboutBox>);
    InstallReportFrame();
}

}  // namespace gabrolix::shell
