#pragma once
// "Napi kiszabatok törlése": a day chosen (no closed day), the meals issued on it
// listed, and on "&Töröl" and a yes the whole day's ration issue undone by
// ration::TorolNapiKiszabat; the form closes afterwards whatever was answered.

#include "widgets/EntryDateBox.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::rationforms {

using widgets::EntryDateBox;

class TfrmKiszabatTorles : public QDialog {
public:
    explicit TfrmKiszabatTorles(shell::WorkContext& ctx, QWidget* parent = nullptr);

    // The meals of the picker's day whose headcount is marked issued; nothing selected.
    void FillEtkezesek();
    void btnRogzitClick();

    QLabel* Label1 = nullptr;
    EntryDateBox* dtpKezdet = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* lstEtkezesek = nullptr;
    QPushButton* btnRogzit = nullptr;
    QPushButton* btnMegse = nullptr;
    QPushButton* btnSugo = nullptr;

private:
    shell::WorkContext& m_ctx;
};

}  // namespace gabrolix::rationforms
