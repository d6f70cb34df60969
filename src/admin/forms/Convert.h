#pragma once
// The importer window: the predecessor's folder, the steps to run, the progress
// of the file being read; the steps themselves are admin::Import*.

#include "admin/Convert.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::adminforms {

class TfrmConvert : public QDialog {
public:
    explicit TfrmConvert(shell::WorkContext& ctx, QWidget* parent = nullptr);

    void SpeedButton1Click();
    void btnStartClick();

    QLabel *Label1 = nullptr, *lblTablename = nullptr, *Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton *btnStart = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;

private:
    enum class Outcome { Done, Failed, Cancelled };
    // One step with its messages; a failure's error is shown.
    Outcome run(admin::ImportStep step);
    admin::ImportContext context();

    shell::WorkContext& m_ctx;
};

}  // namespace gabrolix::adminforms
