#include "widgets/Modal.h"

#include <QDialog>
#include <QFileDialog>
#include <QStringList>

namespace gabrolix::widgets {

namespace {
ModalHook& Hook()
{
    static ModalHook hook;
    return hook;
}
FileHook& FHook()
{
    static FileHook hook;
    return hook;
}

// "Text|*.CSV|All|*.*" (the program's filter notation) -> "Text (*.CSV);;All (*.*)".
QString QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}
}  // namespace

int ExecModal(QDialog* dialog)
{
    if (Hook())
        return Hook()(dialog);
    return dialog->exec();
}

void SetModalHook(ModalHook hook)
{
    Hook() = std::move(hook);
}

bool HasModalHook()
{
    return bool(Hook());
}

QString AskFileName(QWidget* parent, const FileRequest& r)
{
    if (FHook())
        return FHook()(r);
    QFileDialog dlg(parent, r.caption, r.directory, QtFilter(r.filter));
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.chooseFolder ? QFileDialog::Directory : r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (r.chooseFolder)
        dlg.setOption(QFileDialog::ShowDirsOnly);
    if (!r.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(QString(r.defaultSuffix).remove(u'.'));
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

void SetFileHook(FileHook hook)
{
    FHook() = std::move(hook);
}

}  // namespace gabrolix::widgets
