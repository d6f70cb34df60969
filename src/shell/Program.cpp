/*
 * Sets up and tears down the program-wide objects. UseHungarianRegionalFormats adjusts the locale
 * environment variables. InstallQtTranslations sets the C and Qt locales and installs Qt's
 * Hungarian translation beside a small fallback table. CreateProgramObjects registers the screens,
 * then creates the working context, the main window and its dialog and settings children, and
 * installs the error, message, help and lock-wait handlers. DestroyProgramObjects clears those
 * handlers first and releases the context last.
 */
#include "shell/Program.h"

#include "shell/Dialog.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "shell/Screens.h"
#include "shell/Setup.h"
#include "shell/Symbols.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QIcon>
#include <QTranslator>
#include <clocale>
#include <memory>

namespace gabrolix::shell {

namespace {
QIcon DrawIcon()
{
    return QIcon(
        DrawTile({QSize(32, 32), 6, QColor(70, 101, 176), QPen(Qt::NoPen), Qt::white, 16, QStringLiteral("G")}));
}
// The working context of the run: outlives every window, which it is passed to.
std::unique_ptr<WorkContext> g_context;

// The texts of Qt's file and print dialogs that its Hungarian translation lacks.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Looks up the context and source joined with '|', ignoring the disambiguation and the plural
    // count. An unknown text gives an empty string, which leaves it to the other installed
    // translators.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const QHash<QByteArray, QString> texts{
            {"QAbstractFileIconProvider|Folder", QStringLiteral("Mappa")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("Meghajtó")},
            {"QAbstractFileIconProvider|Shortcut", QStringLiteral("Parancsikon")},
            {"QAbstractFileIconProvider|Unknown", QStringLiteral("Ismeretlen")},
            {"QPrintSettingsOutput|Pages", QStringLiteral("Oldalak")},
            {"QPrintSettingsOutput|Specify pages or ranges separated by commas. Ranges are specified by two numbers "
             "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
             QStringLiteral("Az oldalakat és tartományokat vessző válassza el; a tartomány két, kötőjellel elválasztott "
                            "szám. Például a 3,5-7,9 a 3., 5., 6., 7. és 9. oldalt nyomtatja.")},
            {"QPrintSettingsOutput|Double Sided Printing", QStringLiteral("Kétoldalas nyomtatás")},
            {"QPrintSettingsOutput|Off", QStringLiteral("Ki")},
            {"QPrintSettingsOutput|Long side binding", QStringLiteral("Kötés a hosszabb oldalon")},
            {"QPrintSettingsOutput|Short side binding", QStringLiteral("Kötés a rövidebb oldalon")},
            {"QPrintPropertiesWidget|Advanced", QStringLiteral("Speciális")},
            {"QPrintPropertiesWidget|There are conflicts in some options. Please fix them.",
             QStringLiteral("Néhány beállítás ütközik egymással. Kérem, javítsa ki őket.")},
            {"QPrintDialog|Invalid Pages Definition", QStringLiteral("Hibás oldalmegadás")},
            {"QPrintDialog|%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to "
             "define ranges and make sure ranges do not intersect with each other.",
             QStringLiteral("A(z) %1 megadás hibás. Az oldalakat és tartományokat vessző válassza el, a tartomány "
                            "két számát kötőjel, és a tartományok ne fedjék egymást.")},
            {"QPrintDialog|Duplex Settings Conflicts", QStringLiteral("Ütköző kétoldalas beállítások")},
            {"QPrintDialog|There are conflicts in duplex settings. Do you want to fix them?",
             QStringLiteral("A kétoldalas nyomtatás beállításai ütköznek. Kijavítja őket?")},
            {"QPrintDialog|Advanced Option Conflicts", QStringLiteral("Ütköző speciális beállítások")},
            {"QPrintDialog|There are conflicts in some advanced options. Do you want to fix them?",
             QStringLiteral("Néhány speciális beállítás ütközik egymással. Kijavítja őket?")}};
        return texts.value(QByteArray(context) + '|' + source);
    }
    // A QTranslator with nothing loaded would count as empty; this one answers from its table
    // instead.
    bool isEmpty() const override { return false; }
};

}  // namespace

void UseHungarianRegionalFormats()
{
    // LC_ALL would outrank the two below: its value stays for the character set only.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        // An LC_CTYPE that is already set wins over the value of LC_ALL.
        if (qgetenv("LC_CTYPE").isEmpty())
            qputenv("LC_CTYPE", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "hu_HU.UTF-8");
    qputenv("LC_NUMERIC", "hu_HU.UTF-8");
}

bool InstallQtTranslations()
{
    // The C library keeps the environment's character set and "C" numbers, also
    // where no Hungarian locale is installed.
    std::setlocale(LC_CTYPE, "");
    // C functions keep printing and reading numbers with a decimal point, while Qt formats numbers
    // the Hungarian way through QLocale.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // Qt asks the translator installed last first, so qtbase is consulted before this table, which
    // only fills its gaps. Both translators are parented to qApp, so an application object must
    // already exist.
    QCoreApplication::installTranslator(new MissingQtTexts(qApp));
    auto* qt = new QTranslator(qApp);
    if (!qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        // When qtbase cannot be loaded the function returns false, but the fallback table stays
        // installed.
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

void CreateProgramObjects()
{
    QApplication::setApplicationName(QStringLiteral("Gabrolix"));
    RegisterScreens();  // before the menu is built: it enables the items served
    g_context = std::make_unique<WorkContext>();
    // The dialog and settings are created as the window's children, so deleting the window deletes
    // them too.
    FormMain = new TFormMain(*g_context);
    frmDialog = new TfrmDialog(FormMain);
    frmSetup = new TfrmSetup(*g_context, FormMain);
    frmSetup->Icon = DrawIcon();
    QApplication::setWindowIcon(frmSetup->Icon);
    // Settings code uses this to end the program without the exit question.
    frmSetup->OnForcedExit = [] { FormMain->ForceClose(); };
    InstallErrorHandler();
    InstallMessageHandler();
    InstallHelpHandler(*g_context);
    InstallLockWaitNotice(FormMain);
}

void InstallErrorHandler()
{
    widgets::SetErrorHandler([](QWidget*, const QString& message) {
        // Messages are dropped while no dialog exists.
        if (frmDialog)
            frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2, message, QStringLiteral("OK"));
    });
}

void DestroyProgramObjects()
{
    // The handlers are cleared first, so no callback can reach the dialog that is about to be
    // deleted.
    widgets::SetErrorHandler({});
    widgets::SetMessageHandler({});
    widgets::SetHelpHandler({});
    RemoveLockWaitNotice();
    delete FormMain;  // owns the dialog and the settings
    FormMain = nullptr;
    // Nulled because deleting the window already deleted these children, so no pointer to them
    // remains.
    frmDialog = nullptr;
    frmSetup = nullptr;
    g_context.reset();  // flushes the INI file
}

}  // namespace gabrolix::shell
