#pragma once
// The deletion of a whole hand-entered issue document: all of its items or,
// when any of them is refused, none.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gabrolix::shell {
class WorkContext;
}
namespace gabrolix::widgets {
class EntryDateBox;
}

namespace gabrolix::stockforms {

class TfrmKibizTorles : public QDialog {
public:
    explicit TfrmKibizTorles(shell::WorkContext& ctx, QWidget* parent = nullptr);

    // "&Töröl": asks, deletes the document in one transaction, tells, closes.
    void btnRogzitClick();

    widgets::EntryDateBox* dtpKezdet = nullptr;
    QLineEdit* edtBizSorsz = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

private:
    shell::WorkContext& m_ctx;
};

}  // namespace gabrolix::stockforms
