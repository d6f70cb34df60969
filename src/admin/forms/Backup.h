#pragma once
// The backup window: writes the whole database or the active store room into a
// ZIP archive chosen by the user and loads such an archive back, showing each
// step with its text and a small animation. It refuses to close until the
// operation has ended.

#include "admin/backup/Backup.h"
#include "admin/backup/Restore.h"

#include <QDialog>

class QLabel;
class QTimer;

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::adminforms {

// The three clips: 901 testing an archive, 902 writing or reading one, 903 (floppy) unused.
class TAnimate : public QWidget {
public:
    explicit TAnimate(QWidget* parent = nullptr);
    void Play(int clip);
    void Stop();
    int clip() const { return m_clip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer = nullptr;
    int m_clip = 0;
    int m_frame = 0;
};

class TfrmBackup : public QDialog {
public:
    explicit TfrmBackup(shell::WorkContext& ctx, QWidget* parent = nullptr);

    // False from creation until an operation has ended; closing is refused meanwhile.
    bool Finished = false;
    // After a restore whose rollback failed: the database was not opened again and
    // the program must end, so that the next start undoes the restore before any work.
    bool DatabaseWithheld = false;

    // The whole database or the active store room into a file chosen in the save dialog.
    void BackupToFile(admin::Scope scope);
    // The whole database or the active store room from an archive chosen in the open dialog.
    void RestoreFromFile(admin::Scope scope);
    // The active store room into Backup/DBRaktar_<n>.zip for the error report, silently.
    void ZipActiveRaktar();
    // The database version check of every store room.
    void CheckDbVersion();

    TAnimate* Animate1 = nullptr;
    QLabel* lblStatus = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Esc: refused like closing

private:
    void step(const QString& text, int clip);
    void progress();
    void finish();
    void help();
    void restoreStep(admin::RestoreStep s);

    shell::WorkContext& m_ctx;
};

// At start, before the database is opened: a restore cut off on any
// workstation is finished or undone, and the user is told which; false when
// the database must not be opened (another workstation is at it, or the files
// could not be made whole), after the message.
bool FinishInterruptedRestore(shell::WorkContext& ctx);

}  // namespace gabrolix::adminforms
