/*
 * Fills the main menu's handler table with the shell's own screens: the text editor, the run-time
 * parameters and the about box, plus the print entries through InstallReportFrame.
 */
#include "shell/Screens.h"

#include "shell/Editbox.h"
#include "shell/ShowForm.h"
#include "shell/Params.h"
#include "shell/ReportFrame.h"

namespace gabrolix::shell {


void RegisterScreens()
{
    TFormMain::RegisterScreen(QStringLiteral("Szvegszerkeszt1Click"), ShowForm<TfrmEditbox>);
    TFormMain::RegisterScreen(QStringLiteral("Futsiparamterek1Click"), ShowForm<TfrmParams>);
    TFormMain::RegisterScreen(QStringLiteral("Nevjegy1Click"), ShowForm<TAboutBox>);
    InstallReportFrame();
}

}  // namespace gabrolix::shell
