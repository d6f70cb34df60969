#include "shell/Program.h"

#include "shell/Dialog.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "shell/Screens.h"
#include "shell/Setup.h"
#include "widgets/FormConventions.h"

#include <QApplication>
#include <QPainter>

namespace gabrolix::shell {

namespace {
QIcon DrawIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(70, 101, 176));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("G"));
    return QIcon(pm);
}
}  // namespace

void CreateProgramObjects()
{
    QApplication::setApplicationName(QStringLiteral("Gabrolix"));
    RegisterScreens();  // before the menu is built: it enables the items served
    FormMain = new TFormMain();
    frmDialog = new TfrmDialog(FormMain);
    frmSetup = new TfrmSetup(FormMain);
    frmSetup->Icon = DrawIcon();
    QApplication::setWindowIcon(frmSetup->Icon);
    frmSetup->OnForcedExit = [] { FormMain->ForceClose(); };
    InstallErrorHandler();
    InstallHelpHandler();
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
    delete FormMain;  // owns the dialog and the settings, which flush the INI file
    FormMain = nullptr;
    frmDialog = nullptr;
    frmSetup = nullptr;
}

}  // namespace gabrolix::shell
