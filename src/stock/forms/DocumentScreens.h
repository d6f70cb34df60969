#pragma once
// The menu items of the document forms and document lists.

namespace gabrolix::stockforms {

// "Bevételi bizonylat felvitel", "Kiadási bizonylat felvitel",
// "Bevételi bizonylatok listája", "Kiadási bizonylatok listája".
void RegisterDocumentScreens();

}  // namespace gabrolix::stockforms
