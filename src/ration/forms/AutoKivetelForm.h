#pragma once

#include "shell/core/WorkContext.h"
// The visible part of the automatic issue document: its header, shown once at the
// document's first line. The user may change the document number and the movement
// type; "&Rögzít" posts the first line, any other close posts nothing.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gabrolix::ration {
class TfrmRaktarAutoKivetel;
}

namespace gabrolix::rationforms {

class TfrmAutoKivetelFejlec : public QDialog {
public:
    TfrmAutoKivetelFejlec(shell::WorkContext& ctx, ration::TfrmRaktarAutoKivetel& doc, QWidget* parent = nullptr);

    // Shows the header modally; true when "&Rögzít" closed it.
    bool ShowHeader();

    void edtBizSorszExit();
    void btnRogzitClick();

    QLineEdit* edtBizSorsz = nullptr;
    QDateEdit* dtpBizDatum = nullptr;
    QComboBox* dbcMozgnem = nullptr;
    QComboBox* dbcPartner = nullptr;
    QLabel* lblCim = nullptr;
    QLabel* lblSorszam = nullptr;
    QPushButton* btnRogzit = nullptr;
    QPushButton* btnSugo = nullptr;

private:
    ration::TfrmRaktarAutoKivetel& m_doc;
    bool m_confirmed = false;
};

// The header hook of an automatic issue document driven from `owner`.
bool ShowAutoKivetelFejlec(shell::WorkContext& ctx, ration::TfrmRaktarAutoKivetel& doc, QWidget* owner);

}  // namespace gabrolix::rationforms
