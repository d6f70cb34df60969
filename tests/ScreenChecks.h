#pragma once
// Checks that every window test gets without asking (TestMain installs them):
// each print a test prepares has no two texts over each other and none past the
// paper's edge; each modal window a test opens fits a 1024 x 768 screen with a task
// bar (the offscreen screen of the tests has that size) and shows its texts whole and
// spelt with their accents. A test may also call the checks itself on what it holds.
// With GABROLIX_PRINT_PNG set to a folder, every prepared page is also written
// there as a PNG, to look at; with GABROLIX_WINDOW_PNG, every modal window.

#include "report/PageModel.h"

class QWidget;

namespace gabrolix::testing {

// Fails the running test for each clash of the model's texts.
void ExpectLegible(const report::PageModel& model);

// Fails the running test when the window would not fit that screen.
void ExpectFitsSmallScreen(QWidget* window);

// Fails the running test for each text of the window (laid out at its opening size
// when it is not shown) that is cut or misspelt: a label, button or group title
// narrower than its text, a label whose accents or descenders fall outside it or
// into the frame drawn around it, a label cut by the side of the view it scrolls in
// (shown in part), a grid heading narrower than its text, grid cells
// cut while the window has room to show every column whole, wrapped texts that do
// not fit the window at its opening size or at the least size the user can give it,
// and a word written without the accents the program's texts give it. A window's
// texts written by a run (totals, status lines) are checked by a test that calls it
// after the run.
void ExpectTextsWhole(QWidget* window);

void InstallScreenChecks();

}  // namespace gabrolix::testing
