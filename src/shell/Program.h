#pragma once
// The objects that live for the whole run, created in their fixed order
// (the working context, main window, message dialog, settings) and released at the end.

namespace gabrolix::shell {

// Qt's own texts (file and print dialogs, context menus, standard buttons) in
// Hungarian, and Hungarian as the locale of Qt's controls; false when Qt's
// Hungarian translation is not installed.
bool InstallQtTranslations();
// Before the QApplication: the regional formats Qt's dialogs take from the system
// (the dates and sizes of the file dialog) become the Hungarian ones, whatever the
// machine's own locale. InstallQtTranslations keeps the C library's numbers in "C".
void UseHungarianRegionalFormats();

void CreateProgramObjects();
// Handler errors go to the message dialog as "HIBA!" boxes.
void InstallErrorHandler();
void DestroyProgramObjects();  // flushes the settings file

}  // namespace gabrolix::shell
