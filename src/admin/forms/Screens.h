#pragma once
// Registers the administration items of the main menu: the backup and restore
// of the database and of the active store room, the database repair with its
// watchdog, the physical closing, the error report and the update check, the
// table editor, the importer and the accounting export.

#include "admin/backup/Backup.h"

namespace gabrolix::shell {
class TFormMain;
class WorkContext;
}

namespace gabrolix::adminforms {

void RegisterScreens();

// The menu handlers, for the menu and for each other.
void BackupToFile(shell::TFormMain* owner, shell::WorkContext& ctx, admin::Scope scope);
void RestoreFromFile(shell::TFormMain* owner, shell::WorkContext& ctx, admin::Scope scope);
void Indexjavt1Click(shell::TFormMain* owner, shell::WorkContext& ctx);
void Fizikaizrs1Click(shell::TFormMain* owner, shell::WorkContext& ctx);
// The table editor, for Superusers only.
void blaszerkeszt1Click(shell::TFormMain* owner, shell::WorkContext& ctx);
// The repair's watchdog: the repair did not end in five minutes.
void tmrDBTimer(shell::TFormMain* owner);

}  // namespace gabrolix::adminforms
