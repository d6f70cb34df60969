#include "shell/Program.h"

#include "shell/Dialog.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "shell/Screens.h"
#include "shell/Setup.h"
#include "shell/Symbols.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QIcon>
#include <QTranslator>
#include <memory>

namespace gabrolix::shell {

namespace {
QIcon DrawIcon()
{
    return QIcon(
        DrawTile({QSize(32, 32), 6, QColor(70, 101, 176), QPen(Qt::NoPen), Qt::white, 16, QStringLiteral("G")}));
}
// The working context of the run: outlives every window, which it is passed to.
std::unique_ptr<WorkContext> g_context;

}  // namespace

bool InstallQtTranslations()
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    auto* qt = new QTranslator(qApp);
    if (!qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

void CreateProgramObjects()
{
    QApplication::setApplicationName(QStringLiteral("Gabrolix"));
    RegisterScreens();  // before the menu is built: it enables the items served
    g_context = std::make_unique<WorkContext>();
    FormMain = new TFormMain(*g_context);
    frmDialog = new TfrmDialog(FormMain);
    frmSetup = new TfrmSetup(*g_context, FormMain);
    frmSetup->Icon = DrawIcon();
    QApplication::setWindowIcon(frmSetup->Icon);
    frmSetup->OnForcedExit = [] { FormMain->ForceClose(); };
    InstallErrorHandler();
    InstallMessageHandler();
    InstallHelpHandler(*g_context);
    InstallLockWaitNotice(FormMain);
}

void InstallErrorHandler()
{
    widgets::SetErrorHandler([](QWidget*, const QString& message) {
        if (frmDialog)
            frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2, message, QStringLiteral("OK"));
    });
}

void DestroyProgramObjects()
{
    widgets::SetErrorHandler({});
    widgets::SetMessageHandler({});
    widgets::SetHelpHandler({});
    RemoveLockWaitNotice();
    delete FormMain;  // owns the dialog and the settings
    FormMain = nullptr;
    frmDialog = nullptr;
    frmSetup = nullptr;
    g_context.reset();  // flushes the INI file
}

}  // namespace gabrolix::shell
