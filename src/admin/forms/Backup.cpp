/*
 * Runs the backup window's work on the GUI thread: a backup into a user-chosen ZIP with an
 * optional test, a restore from a ZIP with a rollback, and the silent zip of the active store
 * room. Each phase calls step, which sets the label, starts a clip and pumps non-input events so
 * the window repaints while the blocking admin calls run. The admin calls report progress back
 * through the progress callback. Every public operation ends in finish, which sets Finished before
 * close(), because closeEvent and reject refuse to close until then. At start,
 * FinishInterruptedRestore and TellRecovery turn the outcome of a cut restore into a message and a
 * yes-or-no for opening the database.
 */
#include "admin/forms/Backup.h"

#include "admin/backup/BackupWork.h"
#include "admin/DbVersion.h"
#include "admin/backup/LeftJournals.h"
#include "db/Database.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace gabrolix::adminforms {

using shell::frmDialog;

namespace {

const QString kHelp = QStringLiteral("backup.htm");

// Returns whatever ShowMessage returns for the pressed button, so callers compare it with the
// codes of the buttons they passed. Empty b2 and b3 are the defaults when only one button is
// wanted.
int Ask(const QString& caption, int kind, const QString& text, const QString& b1, const QString& b2 = {},
        const QString& b3 = {})
{
    return frmDialog->ShowMessage(caption, kind, text, b1, b2, b3);
}

// Like Ask with a single OK button, but the answer is discarded.
void Tell(const QString& caption, int kind, const QString& text)
{
    frmDialog->ShowMessage(caption, kind, text, QStringLiteral("OK"));
}

// Where the state before a restore is kept, on a line of its own.
QString SafetyCopyLine(const QString& safetyCopy)
{
    // An empty path gives an empty string, so callers can append the result unconditionally.
    return safetyCopy.isEmpty() ? QString()
                                : QStringLiteral("\rA biztonsági másolat: ") + QDir::toNativeSeparators(safetyCopy);
}

// The live files a restore found damaged, by their paths: `then` says what became of them.
QString DamagedLines(const QString& dbPath, const QStringList& damaged, const QString& then)
{
    QString text;
    // Each relative path is joined to the database folder and shown with native separators. For
    // example, dbPath "/d" and damaged {"a.db"} give "\r" + then + "\r/d/a.db".
    for (const QString& rel : damaged)
        text += u'\r' + QDir::toNativeSeparators(QDir(dbPath).filePath(rel));
    // An empty list yields nothing at all, not even the `then` heading.
    return damaged.isEmpty() ? QString() : u'\r' + then + text;
}

// Of a restore done: the damaged files it replaced, kept in the safety copy.
QString Replaced(const QString& dbPath, const QStringList& damaged, const QString& safetyCopy)
{
    // With nothing damaged, the safety copy line is left out as well, so a clean restore names no
    // safety copy.
    return damaged.isEmpty() ? QString()
                             : DamagedLines(dbPath, damaged,
                                            QStringLiteral("A visszatöltés sérült fájlt cserélt le, a sérült fájl a "
                                                           "biztonsági másolatban megmaradt:"))
                                   + SafetyCopyLine(safetyCopy);
}

// Of a restore turned back: the damaged files it put back.
QString StillDamaged(const QString& dbPath, const QStringList& damaged)
{
    return DamagedLines(dbPath, damaged, QStringLiteral("Ez a fájl sérült volt, és most is sérült:"));
}

// The end of the message of files left half-way.
QString HalfWayEnd(const QString& safetyCopy)
{
    // The contact line is always added, even when there is no safety copy path.
    return SafetyCopyLine(safetyCopy) + QStringLiteral("\rLépjen kapcsolatba a program eladójával!");
}

}  // namespace

// ---------------------------------------------------------------- animation

TAnimate::TAnimate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Animate1"));
    setFixedSize(272, 50);
    m_timer = new QTimer(this);
    // 120 ms per frame over 12 frames gives one loop of about 1.44 s.
    m_timer->setInterval(120);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Frames run 0..11 and wrap, and both clips are drawn from this one counter.
        m_frame = (m_frame + 1) % 12;
        update();
    });
}

void TAnimate::Play(int clip)
{
    m_clip = clip;
    // Restarting from frame 0 means a new step always begins its clip from the start, even if the
    // same clip was already playing.
    m_frame = 0;
    m_timer->start();
    update();
}

void TAnimate::Stop()
{
    m_timer->stop();
    // Clip 0 makes paintEvent draw nothing, which blanks the widget.
    m_clip = 0;
    update();
}

void TAnimate::paintEvent(QPaintEvent*)
{
    if (m_clip == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor folder(222, 180, 70), paper(250, 250, 250), ink(70, 90, 140);
    auto drawFolder = [&](int x) {
        p.setPen(QPen(ink.darker(130), 1));
        p.setBrush(folder);
        p.drawRect(x, 14, 44, 30);
        p.drawRect(x, 10, 18, 6);
    };
    auto drawSheet = [&](int x, int y) {
        p.setPen(QPen(ink, 1));
        p.setBrush(paper);
        p.drawRect(x, y, 18, 22);
        for (int i = 0; i < 3; ++i)
            p.drawLine(x + 3, y + 6 + 5 * i, x + 15, y + 6 + 5 * i);
    };
    if (m_clip == 901) {
        // A lens going over the lines of a sheet.
        drawSheet(126, 12);
        // The offset goes 0,1,..,5 and then 6,5,..,1 for frames 6..11, so the lens moves right by
        // 5 px a frame and back. For example, frame 8 gives 12-8=4, so x=138.
        const int x = 118 + (m_frame < 6 ? m_frame : 12 - m_frame) * 5;
        p.setPen(QPen(ink.darker(150), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPoint(x + 10, 22), 9, 9);
        p.drawLine(x + 17, 29, x + 24, 36);
        return;
    }
    // A sheet going from one folder into the other.
    drawFolder(20);
    // The second folder sits 64 px in from the right edge, so with the fixed width of 272 it
    // starts at x=208.
    drawFolder(width() - 64);
    const int span = width() - 64 - 40;
    // With width 272, span is 168, so x runs from 42 at frame 0 to 42+168*11/11=210 at frame 11. y
    // goes 10,9,..,5 for frames 0..5, then 4 at frame 6 and back up to 9 at frame 11, so the sheet
    // arcs up between the folders.
    drawSheet(42 + span * m_frame / 11, 10 + (m_frame < 6 ? -m_frame : m_frame - 12));
}

// ---------------------------------------------------------------- window

TfrmBackup::TfrmBackup(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Biztonsági mentés"));
    // A tool window with a title but no close controls in its hint set, kept above the main window
    // while work runs.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    Animate1 = new TAnimate(this);
    lblStatus = widgets::Named(new QLabel(this), "lblStatus");
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->addWidget(Animate1, 0, Qt::AlignHCenter);
    layout->addWidget(lblStatus);
    setFixedSize(300, 100);
    widgets::CentreOver(this, parent);
    widgets::ApplyFormConventions(this);
}

void TfrmBackup::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open mid-operation. finish sets Finished before calling
    // close so that this check passes.
    if (!Finished)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfrmBackup::reject()
{
    // Esc goes through reject, so it is refused in the same way as closing.
    if (Finished)
        QDialog::reject();
}

void TfrmBackup::step(const QString& text, int clip)
{
    lblStatus->setText(text);
    Animate1->Play(clip);
    // show() is repeated because the operations hide the window around each modal message.
    show();
    progress();
}

void TfrmBackup::progress()
{
    // User input is excluded, so clicks and keys cannot start another operation or act on the
    // window while a blocking admin call is under way. Paints and the animation timer still run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmBackup::finish()
{
    Animate1->Stop();
    lblStatus->clear();
    // This must come before close(), otherwise closeEvent would ignore the close.
    Finished = true;
    close();
}

void TfrmBackup::help()
{
    widgets::ShowHelp(this, kHelp);
}

void TfrmBackup::BackupToFile(admin::Scope scope)
{
    // The window is shown first so the message boxes appear over it.
    show();
    const int answer = Ask(QStringLiteral("Információ"), 3,
                           QStringLiteral("A következő ablakban kiválaszthatja hová akar menteni"), QStringLiteral("OK"),
                           QStringLiteral("Mégse"), QStringLiteral("Súgó"));
    if (answer == 1) {
        const QString file = widgets::AskFileName(this, {.save = true,
                                                         .caption = QStringLiteral("Gabrolix mentés készítése"),
                                                         .directory = QDir::homePath(),
                                                         .filter = QStringLiteral("ZIP csomagolt fájl (*.zip) |*.zip"),
                                                         .defaultSuffix = QStringLiteral("zip")});
        // An empty name means the file dialog was cancelled, and the operation goes straight to
        // finish with no message.
        if (!file.isEmpty()) {
            step(QStringLiteral("Mentés készítése folyamatban..."), 902);
            bool made = true;
            try {
                // The backup folder is derived from both the program and the database paths. The
                // callback lets the window repaint between chunks of work.
                admin::MakeBackup({m_ctx.DbPath, scope, m_ctx.AktivRaktar}, file,
                                  admin::BackupFolder(m_ctx.ProgramPath, m_ctx.DbPath), [this] { progress(); });
            } catch (const admin::Error& e) {
                made = false;
                hide();
                Animate1->Stop();
                // On failure only this error is told: the check question is skipped because made
                // stays false.
                Tell(QStringLiteral("HIBA!"), 2,
                     QStringLiteral("Hiba történt a mentés során!\rA mentést nem sikerült létrehozni.\r") + e.message());
            }
            if (made) {
                hide();
                Animate1->Stop();
                // Only the answer code compared here runs the test. Any other answer, including
                // closing the box, leaves the backup marked as unchecked.
                if (Ask(QStringLiteral("Kérdés"), 4,
                        QStringLiteral("Elvégezzem a mentés ellenőrzését?\rAz ellenőrzés elvégzése erősen ajánlott!"),
                        QStringLiteral("Igen"), QStringLiteral("Nem"))
                    != 6) {
                    Tell(QStringLiteral("Információ"), 3, QStringLiteral("A mentés sikerült, de nem ellenőrzött"));
                } else {
                    step(QStringLiteral("Ellenőrzés folyamatban..."), 901);
                    // TestZip returns counts rather than throwing, and the result is judged only
                    // through ok().
                    const admin::ZipCounts counts = admin::TestZip(file, [this] { progress(); });
                    hide();
                    Animate1->Stop();
                    if (counts.ok())
                        Tell(QStringLiteral("Információ"), 3, QStringLiteral("Az ellenőrzés hibátlan, a mentés sikerült!"));
                    else
                        Tell(QStringLiteral("HIBA!"), 2,
                             QStringLiteral("A mentés hibákat tartalmaz!\rA hibát valószínűleg rossz lemez okozza.\r"
                                            "Kérem ismételje meg a mentést!"));
                }
            }
            // The window is shown once more before finish closes it.
            show();
        }
    } else if (answer == 8) {
        help();
    } else {
        // Every answer other than the two handled, including a closed box, is reported as stopped
        // by the user.
        Tell(QStringLiteral("Figyelmeztetés"), 1, QStringLiteral("A mentés sikertelen!\rA felhasználó által leállítva"));
    }
    finish();
}

void TfrmBackup::restoreStep(admin::RestoreStep s)
{
    switch (s) {
    case admin::RestoreStep::Checking: step(QStringLiteral("Ellenőrzés folyamatban..."), 901); break;
    case admin::RestoreStep::SafetyCopy: step(QStringLiteral("Jelenlegi állapot metése..."), 902); break;
    case admin::RestoreStep::SafetyTest: step(QStringLiteral("Ellenőrzés folyamatban..."), 901); break;
    case admin::RestoreStep::Restoring: step(QStringLiteral("Visszatöltés folyamatban..."), 902); break;
    // The error is told while the window is hidden, because the message box is modal. The step
    // shown afterwards keeps the rollback visible until RestoreArchive returns.
    case admin::RestoreStep::RollingBack:
        hide();
        Animate1->Stop();
        Tell(QStringLiteral("HIBA!"), 2,
             QStringLiteral("A mentés hibás, nem tölthető vissza!\rA rendszer az eredeti állapotába lesz visszaállítva."));
        step(QStringLiteral("Visszaállítás folyamatban..."), 902);
        break;
    }
}

void TfrmBackup::RestoreFromFile(admin::Scope scope)
{
    show();
    const int answer =
        Ask(QStringLiteral("Információ"), 3,
            QStringLiteral("A következő ablakban válassza ki a mentési fájlt!\r"
                           "Figyelem! Ez a művelet nem vonható vissza! Folytatja?"),
            QStringLiteral("Igen"), QStringLiteral("Nem"), QStringLiteral("Súgó"));
    // Only the answer code compared here goes on. The help and cancel branches below do not touch
    // the database.
    if (answer == 6) {
        const QString file = widgets::AskFileName(
            this, {.caption = QStringLiteral("Gabrolix mentés visszatöltése"),
                   .directory = QDir::homePath(),
                   .filter = QStringLiteral("ZIP csomagolt fájl (*.zip) |*.ZIP|Minden fájl (*.*)|*.*"),
                   .defaultSuffix = QStringLiteral("zip")});
        if (!file.isEmpty()) {
            admin::RestoreRequest r;
            r.target = {m_ctx.DbPath, scope, m_ctx.AktivRaktar};
            r.archive = file;
            // The safety copy path is kept in the request, so the messages below can name it after
            // the restore.
            r.safetyCopy = admin::SafetyCopyPath(m_ctx.ProgramPath);
            r.onStep = [this](admin::RestoreStep s) { restoreStep(s); };
            r.progress = [this] { progress(); };
            // Our own connection goes first and is opened again, unless the files are left half-way.
            m_ctx.CloseDb();
            // The flag is reset on each restore, and Reopen reads it through a reference, so
            // setting it in a case below is seen when Reopen is destroyed.
            DatabaseWithheld = false;
            struct Reopen {
                shell::WorkContext& ctx;
                const bool& withheld;
                // Runs when the enclosing block ends, including while an exception other than
                // RestoreError unwinds through it. That is after CheckDbVersion has run.
                ~Reopen()
                {
                    if (withheld)
                        return;
                    try {
                        // ctx.Db() reopens the connection, and the active store room is set again
                        // on it.
                        ctx.Db().setDefaultStoreRoom(ctx.AktivRaktar);
                    } catch (...) {  // the next use reports it
                    }
                }
            } reopen{m_ctx, DatabaseWithheld};
            // Added only to the refusal, lock and in-the-way messages. A failed safety copy does
            // not get it.
            const QString unchanged = QStringLiteral("\rAz adatbázis nem változott.");
            try {
                const admin::RestoreResult result = admin::RestoreArchive(r);
                hide();
                Animate1->Stop();
                switch (result.outcome) {
                case admin::RestoreOutcome::Restored:
                    Tell(QStringLiteral("Információ"), 3,
                         QStringLiteral("A visszatöltés sikeres!") + Replaced(m_ctx.DbPath, result.damaged, r.safetyCopy));
                    break;
                case admin::RestoreOutcome::RolledBack:
                    Tell(QStringLiteral("Információ"), 3,
                         QStringLiteral("A rendszer vissza lett állítva az eredeti állapotára,\r"
                                        "mert a mentés visszatöltése nem sikerült")
                             + StillDamaged(m_ctx.DbPath, result.damaged));
                    break;
                case admin::RestoreOutcome::RollbackFailed:
                    // The record points the next start at the undo: work done meanwhile would be lost by it.
                    DatabaseWithheld = true;
                    // The help answer opens help after the message. The database stays closed
                    // either way.
                    if (Ask(QStringLiteral("HIBA!"), 2,
                            QStringLiteral("Súlyos hiba!!!\rA rendszer visszaállítása sikertelen!\r") + result.detail
                                + QStringLiteral("\rA program kilép, induláskor újra megkísérli a visszaállítást.")
                                + HalfWayEnd(r.safetyCopy),
                            QStringLiteral("OK"), QStringLiteral("Súgó"))
                        == 8)
                        help();
                    break;
                case admin::RestoreOutcome::Stopped:
                    // Left as a kill leaves it: the next start goes on with it, before anyone works on.
                    DatabaseWithheld = true;
                    Tell(QStringLiteral("Figyelmeztetés"), 1,
                         QStringLiteral("A visszatöltést leállította, mielőtt befejeződött volna: az adatbázis fájljai "
                                        "félúton vannak.\rA program kilép. A következő induláskor %1, amint a másik "
                                        "munkaállomás elengedte a fájlt.")
                                 .arg(result.detail.isEmpty() ? QStringLiteral("befejezi a visszatöltést")
                                                              : QStringLiteral("visszaállítja az eredeti állapotot"))
                             + SafetyCopyLine(r.safetyCopy));
                    break;
                }
            } catch (const admin::RestoreError& e) {
                hide();
                Animate1->Stop();
                switch (e.kind()) {
                case admin::RestoreError::Kind::Refused:
                    Tell(QStringLiteral("HIBA!"), 2,
                         QStringLiteral("A mentés nem tölthető vissza!\r") + e.message() + unchanged);
                    break;
                case admin::RestoreError::Kind::Locked:
                case admin::RestoreError::Kind::InTheWay:
                    Tell(QStringLiteral("Figyelmeztetés"), 1, e.message() + unchanged);
                    break;
                case admin::RestoreError::Kind::SafetyCopy:
                    Tell(QStringLiteral("HIBA!"), 2,
                         QStringLiteral("A jelenlegi állapot mentése sikertelen!\rA visszatöltés nem lehetséges!\r")
                             + e.message());
                    break;
                }
            }
            show();
            // While the database is withheld, the version check is skipped because the files are
            // in an unfinished state.
            if (!DatabaseWithheld)
                CheckDbVersion();
        }
    } else if (answer == 8) {
        help();
    } else {
        Tell(QStringLiteral("Figyelmeztetés"), 1,
             QStringLiteral("A visszatöltés sikertelen!\rA felhasználó által leállítva"));
    }
    finish();
}

void TfrmBackup::ZipActiveRaktar()
{
    step(QStringLiteral("Aktív raktár metése..."), 902);
    // There is no try block here, so a throw skips finish and leaves Finished false.
    admin::ZipActiveRaktar(m_ctx.ProgramPath, m_ctx.DbPath, m_ctx.AktivRaktar);
    finish();
}

namespace {

// What the start tells of a cut restore's recovery; false when the database must not be opened now.
bool TellRecovery(const QString& dbPath, const admin::Recovery& r)
{
    const QString cut = QStringLiteral("Az előző adatbázis-visszatöltés a fájlok cseréje közben megszakadt.\r");
    switch (r.outcome) {
    // No cut restore was found, so nothing is told and the database may open.
    case admin::RecoveryOutcome::None: return true;
    case admin::RecoveryOutcome::Finished:
        Tell(QStringLiteral("Információ"), 3,
             cut + QStringLiteral("A program most befejezte: az adatbázis a visszatöltött mentés állapotában van.")
                 + Replaced(dbPath, r.damaged, r.safetyCopy));
        return true;
    case admin::RecoveryOutcome::Undone:
        Tell(QStringLiteral("Információ"), 3,
             cut + QStringLiteral("A rendszer vissza lett állítva a visszatöltés előtti állapotára.")
                 + StillDamaged(dbPath, r.damaged));
        return true;
    // Busy, Blocked and Failed all return false, so the caller must not open the database.
    case admin::RecoveryOutcome::Busy:
        Tell(QStringLiteral("Figyelmeztetés"), 1,
             QStringLiteral("Egy másik munkaállomáson adatbázis-visszatöltés folyik,\r"
                            "vagy egy megszakadt visszatöltés befejezésére vár az adatbázis.\r"
                            "A program kilép. Indítsa újra, amikor a másik munkaállomáson befejeződött!"));
        return false;
    case admin::RecoveryOutcome::Blocked:
        Tell(QStringLiteral("Figyelmeztetés"), 1,
             cut + QStringLiteral("A program most nem tudja folytatni:\r") + r.detail
                 + QStringLiteral("\rA program kilép. %1 Addig az adatbázis nem használható.").arg(r.until)
                 + SafetyCopyLine(r.safetyCopy));
        return false;
    case admin::RecoveryOutcome::Failed:
        Tell(QStringLiteral("HIBA!"), 2,
             cut + QStringLiteral("Súlyos hiba!!!\rA visszatöltés nem fejezhető be, és az eredeti állapot sem állítható "
                                  "vissza!\r")
                 + r.detail + HalfWayEnd(r.safetyCopy));
        return false;
    }
    // Reached only by an outcome value that none of the cases covers, which is treated as allowing
    // the open.
    return true;
}

}  // namespace

bool FinishInterruptedRestore(shell::WorkContext& ctx)
{
    // What a backup killed before left in the Backup folder takes room on the disk.
    admin::RemoveDeadBackups(QDir(ctx.ProgramPath).filePath(QStringLiteral("Backup")));
    // The database root is resolved from the alias, because the work context's database is not
    // open yet.
    const QString root = ctx.GetAliasPath(ctx.BDEalias);
    // Recovery must come before any journal clearing. If it refuses, the function returns before
    // ClearLeftJournals and the files are left as recovery found them.
    if (!TellRecovery(root, admin::RecoverRestore(root)))
        return false;
    // A journal a kill of this user's left would keep the other users from that file.
    admin::ClearLeftJournals(root);
    // The caller may now open the database.
    return true;
}

void TfrmBackup::CheckDbVersion()
{
    const QString text = admin::CheckDbVersionText(m_ctx.DbPath, m_ctx.RaktarDirCount, m_ctx.DbMinVer);
    // An empty text means every store room passed, and nothing is shown.
    if (!text.isEmpty())
        Tell(QStringLiteral("Figyelmeztetés"), 1, text);
}

}  // namespace gabrolix::adminforms
