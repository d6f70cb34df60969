#pragma once
// Checks that every window test gets without asking (TestMain installs them):
// each print a test prepares has no two texts over each other and none past the
// paper's edge. A test may also call the check itself on a model it holds.
// With GABROLIX_PRINT_PNG set to a folder, every prepared page is also written
// there as a PNG, to look at.

#include "report/PageModel.h"

namespace gabrolix::testing {

// Fails the running test for each clash of the model's texts.
void ExpectLegible(const report::PageModel& model);

void InstallScreenChecks();

}  // namespace gabrolix::testing
