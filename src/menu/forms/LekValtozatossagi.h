#pragma once
// "Változatossági mutató": the variety index of the menu of one meal over a period,
// with the food days, the dish lines per group, the indexes and the repeated dishes.

#include "menu/forms/LekKeret.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::menu {

class TfrmLekValtozatossagi : public QDialog, public LekKeret {
public:
    explicit TfrmLekValtozatossagi(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmLekValtozatossagi() override;

    void BitBtn1Click();  // "Indít": the evaluation

    QLabel *lblNapokszama = nullptr, *lblMutato = nullptr, *lblElofordulas = nullptr;
    QLabel *lblLevese = nullptr, *lblHuse = nullptr, *lblFozeleke = nullptr, *lblKorete = nullptr;
    QLabel *lblVmLeves = nullptr, *lblVmHus = nullptr, *lblVmFozelek = nullptr, *lblVmKoret = nullptr;
    QTableWidget* StringGrid1 = nullptr;

private:
    void FormCreate();
    void clearGrid();

    shell::WorkContext& m_ctx;
};

}  // namespace gabrolix::menu
