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

// The few texts of Qt's file dialog that its Hungarian translation lacks.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> texts{{"Folder", QStringLiteral("Mappa")},
                                                      {"Drive", QStringLiteral("Meghajtó")},
                                                      {"Shortcut", QStringLiteral("Parancsikon")},
                                                      {"Unknown", QStringLiteral("Ismeretlen")}};
        return texts.value(source);
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

void UseHungarianRegionalFormats()
{
    // LC_ALL would outrank the two below: its value stays for the character set only.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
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
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    QCoreApplication::installTranslator(new MissingQtTexts(qApp));
    auto* qt = new QTranslator(qApp);
    if (!qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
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
    FormMain = new TFormMain(*g_context);
    frmDialog = new TfrmDialog(FormMain);
    frmSetup = new TfrmSetup(*g_context, FormMain);
    frmSetup->Icon = DrawIcon();
    QApplication::setWindowIcon(frmSetup->Icon);
    frmSetup->OnForcedExit = [] { FormMain->ForceClose(); };
    InstallErrorHandler();
    InstallMessageHandler();
    InstallHelpHandler(*g_context);
    InstallLockWaitNotice(FormMain);
}

void InstallErrorHandler()
{
    widgets::SetErrorHandler([](QWidget*, const QString& message) {
        if (frmDialog)
            frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2, message, QStringLiteral("OK"));
    });
}

void DestroyProgramObjects()
{
    widgets::SetErrorHandler({});
    widgets::SetMessageHandler({});
    widgets::SetHelpHandler({});
    RemoveLockWaitNotice();
    delete FormMain;  // owns the dialog and the settings
    FormMain = nullptr;
    frmDialog = nullptr;
    frmSetup = nullptr;
    g_context.reset();  // flushes the INI file
}

}  // namespace gabrolix::shell
