#pragma once
// Every modal window of the program opens through these, so that tests can
// answer them (fill the fields, press a button) instead of waiting on a window.

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace gabrolix::widgets {

// Shows the dialog modally and returns its result (QDialog::Accepted / Rejected or done(n)).
int ExecModal(QDialog* dialog);

// Test hook: called instead of exec(); it gets the dialog (already laid out, not shown)
// and returns the result the dialog would have returned.
using ModalHook = std::function<int(QDialog*)>;
void SetModalHook(ModalHook hook);  // an empty hook switches back to real windows
bool HasModalHook();

// File dialogs; the hook answers with a file name (empty: cancelled).
struct FileRequest {
    bool save = false;
    QString caption;
    QString directory;
    QString fileName;   // preset
    QString filter;     // "Vesszővel tagolt szöveg (.csv)|*.CSV|Minden fájl|*.*"
    QString defaultSuffix;
    bool chooseFolder = false;  // a folder is chosen (the filter does not apply)
};
QString AskFileName(QWidget* parent, const FileRequest& request);
using FileHook = std::function<QString(const FileRequest&)>;
void SetFileHook(FileHook hook);

}  // namespace gabrolix::widgets
