// main() of the test binaries that need Qt's event loop: a QCoreApplication, or
// for the screens (GABROLIX_TEST_WINDOWS) a QApplication on the offscreen
// platform, so that fonts, previews and dialogs work without a display.
#include <gtest/gtest.h>
#ifdef GABROLIX_TEST_WINDOWS
#include "ScreenChecks.h"

#include <QApplication>
#include <QTemporaryFile>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
#ifdef GABROLIX_TEST_WINDOWS
    // The smallest screen the program must fit: windows that size themselves by the
    // screen do so here as on such a machine.
    QTemporaryFile screen;
    if (screen.open()) {
        screen.write(R"({"screens": [{"name": "Small", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screen.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toLocal8Bit());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef GABROLIX_TEST_WINDOWS
    gabrolix::testing::InstallScreenChecks();
#endif
    return RUN_ALL_TESTS();
}
