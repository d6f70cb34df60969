// The catering management program.
#include "admin/forms/Screens.h"
#include "analysis/forms/Screens.h"
#include "master/forms/Screens.h"
#include "menu/forms/Screens.h"
#include "ration/forms/Screens.h"
#include "alacarte/forms/Screens.h"
#include "stock/forms/Screens.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

using namespace gabrolix::shell;

int main(int argc, char** argv)
{
    UseHungarianRegionalFormats();
    QApplication app(argc, argv);
    InstallQtTranslations();

    // Only one copy runs at a time. A second copy hands over to the first and exits with 0 before
    // any screen is registered.
    SingleInstance instance(qEnvironmentVariable("GABROLIX_RUNTIME_DIR"));
    if (!instance.isPrimary()) {
        instance.yieldToPrimary([](const QString& text) {
            // With GABROLIX_NONINTERACTIVE set, the message goes to standard error instead of a
            // dialog box.
            if (qEnvironmentVariableIsSet("GABROLIX_NONINTERACTIVE"))
                std::fprintf(stderr, "%s\n", text.toUtf8().constData());
            else
                QMessageBox::information(nullptr, QStringLiteral("Gabrolix"), text);
        });
        return 0;
    }

    // All screen groups are registered before CreateProgramObjects, whose FormMain is used from
    // here on.
    gabrolix::master::RegisterScreens();
    gabrolix::stockforms::RegisterScreens();
    gabrolix::menu::RegisterScreens();
    gabrolix::rationforms::RegisterScreens();
    gabrolix::analysisforms::RegisterScreens();
    gabrolix::alacarte::RegisterScreens();
    gabrolix::adminforms::RegisterScreens();
    CreateProgramObjects();
    // Set only after FormMain exists. It shows, raises and focuses the main window.
    instance.onActivate = [] {
        FormMain->showMaximized();
        FormMain->raise();
        FormMain->activateWindow();
    };
    // Without a window manager "maximized" means nothing: take the whole screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        FormMain->setGeometry(screen->availableGeometry());
    FormMain->showMaximized();
    const int rc = app.exec();
    // Program objects are destroyed only after the event loop ends. The loop's exit code is
    // returned.
    DestroyProgramObjects();
    return rc;
}
