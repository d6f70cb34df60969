// main() of the test binaries that need Qt's event loop: a QCoreApplication, or
// for the screens (GABROLIX_TEST_WINDOWS) a QApplication on the offscreen
// platform, so that fonts, previews and dialogs work without a display.
#include <gtest/gtest.h>
#ifdef GABROLIX_TEST_WINDOWS
#include "ScreenChecks.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
#ifdef GABROLIX_TEST_WINDOWS
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef GABROLIX_TEST_WINDOWS
    gabrolix::testing::InstallScreenChecks();
#endif
    return RUN_ALL_TESTS();
}
