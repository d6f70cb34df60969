#pragma once
// Checks that every window test gets without asking (TestMain installs them):
// each print a test prepares has no two texts over each other and none past the
// paper's edge; each modal window a test opens fits a 1024 x 768 screen with a task
// bar (the offscreen screen of the tests has that size). A test may also call the check itself on a model it holds.
// With GABROLIX_PRINT_PNG set to a folder, every prepared page is also written
// there as a PNG, to look at; with GABROLIX_WINDOW_PNG, every modal window.

#include "report/PageModel.h"

class QWidget;

namespace gabrolix::testing {

// Fails the running test for each clash of the model's texts.
void ExpectLegible(const report::PageModel& model);

// Fails the running test when the window would not fit that screen.
void ExpectFitsSmallScreen(QWidget* window);

void InstallScreenChecks();

}  // namespace gabrolix::testing
