/*
 * Holds the admin menu actions and registers them. RegisterScreens maps menu-handler names to
 * functions and installs the TFormMain hooks for the database-version check, an interrupted
 * restore, write guarding and the update check. Backup and restore go through TfrmBackup, and
 * after a restore the store-room count, the active room's name, the rights and the work year are
 * read again. The repair runs under owner->tmrDB as a watchdog: if it fires, the next progress
 * callback throws WatchdogFired to leave the repair, and the program is force-closed. A physical
 * closing passes several confirmations and a date check, then ends with a stock check.
 */
#include "admin/forms/Screens.h"

#include "admin/DbVersion.h"
#include "admin/Repair.h"
#include "admin/forms/Backup.h"
#include "admin/forms/Convert.h"
#include "admin/forms/Hibariport.h"
#include "admin/forms/Inet.h"
#include "admin/forms/TableEdit.h"
#include "admin/forms/ZAQexport.h"
#include "db/Database.h"
#include "shell/Datum.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/Setup.h"
#include "shell/ScreenTable.h"
#include "shell/core/WorkContext.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace gabrolix::adminforms {

using shell::frmDialog;
using shell::TFormMain;
using shell::WorkContext;

namespace {

// Set by the watchdog: the repair under way stops at its next table.
bool g_watchdogFired = false;
// Thrown only from the repair's progress callback and caught in Indexjavt1Click.
struct WatchdogFired {};

void Tell(const QString& caption, int kind, const QString& text)
{
    frmDialog->ShowMessage(caption, kind, text, QStringLiteral("OK"));
}

void Progress(const QString& text)
{
    // NonModal is set before every call so the box stays up while the work goes on; it is taken
    // down later with frmDialog->close().
    frmDialog->NonModal = true;
    frmDialog->ShowMessage(QStringLiteral("Folyamat"), 9, text);
}

using widgets::LetEventsRun;

// The stored-against-real stock check through the inventory-difference screen
// when it is there, else as the ledger's own recomputation.
void StockCheck(TFormMain* owner, WorkContext& ctx)
{
    // A registered inventory-difference hook takes over entirely.
    if (TFormMain::KeszletCheck) {
        TFormMain::KeszletCheck(owner, ctx);
        return;
    }
    const auto differences = admin::CheckStoredStock(ctx.Db(), ctx.AktivRaktar, ctx.WorkYear());
    // The text comes from the same builder either way; only the caption and kind depend on whether
    // differences were found.
    if (differences.empty())
        Tell(QStringLiteral("Információ"), 3, admin::StockCheckText(differences));
    else
        Tell(QStringLiteral("Figyelmeztetés"), 1, admin::StockCheckText(differences));
}

}  // namespace

void BackupToFile(TFormMain* owner, WorkContext& ctx, admin::Scope scope)
{
    // The backup form lives for this call only.
    TfrmBackup form(ctx, owner);
    form.BackupToFile(scope);
}

void RestoreFromFile(TFormMain* owner, WorkContext& ctx, admin::Scope scope)
{
    {
        TfrmBackup form(ctx, owner);
        form.RestoreFromFile(scope);
        // Checked while the form still exists; the refresh below is skipped, because the program
        // is ending.
        if (form.DatabaseWithheld) {
            // As at a start whose recovery failed: nothing opens the half-way files.
            owner->ForceClose();
            return;
        }
    }
    // What the restored files may hold otherwise: the store rooms and the work year.
    db::Database& db = ctx.Db();
    // The store-room count is the number of rows in raktarak.db after the restore.
    ctx.MaxRaktar = int(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"raktarak.db\"")).toLongLong());
    const QVariant name = db.scalar(QStringLiteral("SELECT RaktarNev FROM \"raktarak.db\" WHERE RaktarKod = :n"),
                                    {{QStringLiteral(":n"), ctx.AktivRaktar}});
    // When the active room is no longer listed, its old name is kept.
    if (!name.isNull())
        ctx.AktivRaktarNev = name.toString();
    owner->ApplyRights();
    shell::RefreshMunkaEv(ctx, owner);
}

void tmrDBTimer(TFormMain* owner)
{
    // Stops itself first so it fires once. The flag then makes the repair throw at its next table,
    // after the program has been told to close.
    owner->tmrDB->stop();
    g_watchdogFired = true;
    frmDialog->close();
    Tell(QStringLiteral("SÚLYOS HIBA"), 2,
         QStringLiteral("Végzetes hiba történt! Az adatbázis nem javítható, kérem ne dolgozzon tovább! Küldjön a "
                        "hibariport varázslóból csatolt adatbázist, és a hiba leírását!"));
    owner->ForceClose();
}

void Indexjavt1Click(TFormMain* owner, WorkContext& ctx)
{
    const int answer = frmDialog->ShowMessage(
        QStringLiteral("Információ"), 3,
        QStringLiteral("Az adatbázis javító megkísérli kijavítani az aktuális raktár tábláit. Adatmennyiségtől függően "
                       "ez több percet is igénybevehet!"),
        QStringLiteral("OK"), QStringLiteral("Mégse"), QStringLiteral("Súgó"));
    // After the help topic is shown the repair still does not start, since only an answer of 1
    // continues.
    if (answer == 8)
        widgets::ShowHelp(owner, QStringLiteral("AdatbJav.htm"));
    if (answer != 1)
        return;

    admin::RepairResult result;
    {
        // Cleared first so a firing from an earlier run does not stop this one.
        g_watchdogFired = false;
        // Every way out of the repair, an error too, disarms the watchdog and
        // closes the progress box before anything else is shown.
        struct Disarm {
            TFormMain* owner;
            QMetaObject::Connection watchdog;
            ~Disarm()
            {
                owner->tmrDB->stop();
                QObject::disconnect(watchdog);
                frmDialog->close();
            }
        } disarm{owner, QObject::connect(owner->tmrDB, &QTimer::timeout, owner, [owner] { tmrDBTimer(owner); })};
        owner->tmrDB->start();
        const QString text = QStringLiteral("Kérem várjon, javítás folyamatban...\rEz több percet is igénybevehet!");
        Progress(text);
        try {
            // The callback runs per table, keeps the progress box naming the current file, lets
            // events run so the watchdog can fire, and then checks the flag.
            result = admin::RepairStoreRoom(ctx.Db(), ctx.AktivRaktar, [&](const QString& file) {
                Progress(text + u'\r' + file);
                LetEventsRun();
                if (g_watchdogFired)
                    throw WatchdogFired{};
            });
        } catch (const WatchdogFired&) {
            return;  // the program is ending
        }
    }
    // failedTable is shown through RoomTable, which turns it into the active room's table name.
    if (!result.ok) {
        Tell(QStringLiteral("SÚLYOS HIBA!"), 2,
             QStringLiteral("A táblát nem sikerült javítani:\r") + ctx.RoomTable(result.failedTable)
                 + QStringLiteral("\rKérem ne dolgozzon tovább! Küldjön a hibariport varázslóból csatolt adatbázist, "
                                  "és a hiba leírását!"));
        return;
    }
    frmDialog->ShowMessage(QStringLiteral("Információ"), 4,
                           QStringLiteral("Az aktív raktár táblái javítva lettek, és a hibás raktárbejegyzések törlésre "
                                          "kerültek."),
                           QStringLiteral("OK"));
    // The stock check is offered, not forced, after a successful repair.
    if (frmDialog->ShowMessage(QStringLiteral("Kérdés"), 4,
                               QStringLiteral("Kívánja ellenőrizni a tárolt és valós raktári készleteket? Ezek "
                                              "egyezősége a jó működés feltétele!"),
                               QStringLiteral("Igen"), QStringLiteral("Nem"))
        == 6)
        StockCheck(owner, ctx);
}

void Fizikaizrs1Click(TFormMain* owner, WorkContext& ctx)
{
    db::Database& db = ctx.Db();
    const int room = ctx.AktivRaktar;
    // The rights check comes before any question, with the refusal text for
    // ClosingRefusal::Rights.
    if (!admin::MayCloseFizikai(ctx.SecurLevel)) {
        Tell(QStringLiteral("Figyelmeztetés"), 1, admin::ClosingRefusalText(admin::ClosingRefusal::Rights, db, room));
        return;
    }
    const QString topic = QStringLiteral("FizikaiZar.htm");
    // Adds a Súgó button to each question, shows the help when the answer is 8, and returns the
    // answer unchanged so callers also see 8.
    auto ask = [&](const QString& caption, int kind, const QString& text, const QString& yes, const QString& no) {
        const int a = frmDialog->ShowMessage(caption, kind, text, yes, no, QStringLiteral("Súgó"));
        if (a == 8)
            widgets::ShowHelp(owner, topic);
        return a;
    };
    if (ask(QStringLiteral("Figyelmeztetés"), 1,
            QStringLiteral("F I G Y E L E M !\rFizikai zárásnál a kiválasztott dátumig MINDEN adat visszavonhatatlanul "
                           "törlődik! Valóban akarja a zárást?"),
            QStringLiteral("Igen"), QStringLiteral("Nem"))
        != 6)
        return;
    const int backup = ask(QStringLiteral("Figyelmeztetés"), 1,
                           QStringLiteral("A fizikai zárást választotta!\rA biztonsági mentés az egyetlen lehetőség az "
                                          "adatok visszaállítására! Készít most biztonsági mentést?"),
                           QStringLiteral("Igen"), QStringLiteral("Nem"));
    // Súgó on the backup question shows the help and then abandons the closing.
    if (backup == 8)
        return;
    // The status text names the backup while it runs and is put back afterwards.
    if (backup == 6) {
        // The store room's backup, whatever its outcome.
        owner->SetStatusText(QStringLiteral("Egyebek -> Raktár mentése tetszőleges helyre"));
        BackupToFile(owner, ctx, admin::Scope::StoreRoom);
        owner->SetStatusText(QStringLiteral("Egyebek -> Fizikai zárás"));
    }
    if (ask(QStringLiteral("Információ"), 3,
            QStringLiteral("A fizikai zárást elkezdheti. Ez az utolsó figyelmeztetés! Valóban akarja a zárást?"),
            QStringLiteral("OK"), QStringLiteral("Mégse"))
        != 1)
        return;

    // A date inside the open period would delete live documents: asked again until it fits.
    QDate datum;
    // A new date prompt is built on each pass; only a date CheckFizikaiZaras accepts leaves the
    // loop.
    for (;;) {
        shell::TfrmDatum prompt(owner);
        prompt.Label1->setText(QStringLiteral("Zárási dátum:"));
        datum = prompt.GetDatum();
        // kNoDate means the prompt was cancelled, which ends the closing.
        if (datum == shell::kNoDate)
            return;
        const admin::ClosingRefusal refusal = admin::CheckFizikaiZaras(db, room, ctx.SecurLevel, datum);
        if (refusal == admin::ClosingRefusal::None)
            break;
        Tell(QStringLiteral("Figyelmeztetés"), 1, admin::ClosingRefusalText(refusal, db, room));
    }

    admin::ClosingResult result;
    {
        // Closes the progress box on every way out of the block, exceptions included.
        struct CloseBox {
            ~CloseBox() { frmDialog->close(); }
        } closeBox;
        Progress(QStringLiteral("Kérem várjon, fizikai zárás folyamatban...\rEz több percet is igénybevehet!"));
        // The closing receives the same room, level and date, and can still refuse them.
        result = admin::FizikaiZaras(db, room, ctx.SecurLevel, datum, [](const QString&) { LetEventsRun(); });
    }
    // A refusal here deletes nothing and skips the stock check.
    if (result.refusal != admin::ClosingRefusal::None) {
        Tell(QStringLiteral("Figyelmeztetés"), 1, admin::ClosingRefusalText(result.refusal, db, room));
        return;
    }
    if (!result.ok)
        Tell(QStringLiteral("HIBA!"), 2,
             QStringLiteral("A táblát nem sikerült tömöríteni:\r") + ctx.RoomTable(result.failedTable)
                 + QStringLiteral("\rKérem ne dolgozzon tovább, keresse munkatársunkat!"));
    else
        frmDialog->ShowMessage(QStringLiteral("Információ"), 4,
                               QStringLiteral("A fizikai zárás sikeresen befejeződött. A következő adatok lettek törölve "
                                              "a megadott dátumig:\rbizonylat, étlap, létszám, kiszabat."),
                               QStringLiteral("OK"));
    // The deletions must have left the stored stock as the ledger has it.
    StockCheck(owner, ctx);
}

void blaszerkeszt1Click(TFormMain* owner, WorkContext& ctx)
{
    // The menu gives "Szervíz" to Superusers only; the window itself holds to that too.
    if (ctx.SecurLevel != 5) {
        Tell(QStringLiteral("Figyelmeztetés"), 1,
             QStringLiteral("A táblaszerkesztőt csak Superuser jogosultsággal lehet használni!"));
        return;
    }
    shell::ShowForm<TfrmTableEdit>(owner, ctx);
}

void RegisterScreens()
{
    using admin::Scope;
    using shell::ShowForm;
    // Each menu-handler name maps to a function taking the main window and the context; the two
    // backup and two restore entries differ only in their scope.
    shell::RegisterScreenTable({
        {"Biztonsgimentsadotthelyre1Click", [](TFormMain* o, WorkContext& c) { BackupToFile(o, c, Scope::Database); }},
        {"Visszatltsadotthelyrl1Click", [](TFormMain* o, WorkContext& c) { RestoreFromFile(o, c, Scope::Database); }},
        {"Raktrmentstetszlegeshelyre1Click",
         [](TFormMain* o, WorkContext& c) { BackupToFile(o, c, Scope::StoreRoom); }},
        {"Raktrvisszatltstetszlegeshelyrl1Click",
         [](TFormMain* o, WorkContext& c) { RestoreFromFile(o, c, Scope::StoreRoom); }},
        {"Indexjavt1Click", Indexjavt1Click},
        {"Fizikaizrs1Click", Fizikaizrs1Click},
        {"Programhibavarzsl1Click", ShowForm<TfrmHibariport>},
        {"blaszerkeszt1Click", blaszerkeszt1Click},
        {"Adatbziskonverter2Click", ShowForm<TfrmConvert>},
        {"ZAQadatexportls1Click", ShowForm<TfrmZAQexport>},
        // The update check from the menu, and silent at start-up step 14.
        {"Frisstsellenrzseazinterneten1Click", [](TFormMain* o, WorkContext& c) { TfrmInet(c, o, o).CheckUpdate(true); }},
    });
    // Hooks the main window calls; they are set here, so they are empty until RegisterScreens
    // runs.
    TFormMain::CheckDbVersion = [](const WorkContext& c) {
        return admin::CheckDbVersionText(c.DbPath, c.RaktarDirCount, c.DbMinVer);
    };
    TFormMain::FinishRestore = [](WorkContext& c) { return FinishInterruptedRestore(c); };
    // Runs once here, at registration, not at each restore.
    admin::GuardWritesAgainstCutOffRestores();
    // Silent at start-up, it runs beside the main window instead of holding it.
    TFormMain::CheckUpdate = [](WorkContext& c, bool verbose) {
        // Verbose waits in the window with its Mégse; silent returns at once and the form deletes
        // itself.
        if (verbose)
            TfrmInet(c, shell::FormMain, shell::FormMain).CheckUpdate(true);
        else
            TfrmInet::CheckUpdateInBackground(c, shell::FormMain);
    };
}

}  // namespace gabrolix::adminforms
