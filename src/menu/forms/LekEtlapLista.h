#pragma once
// "Lista étlapnyomtatás": the menu of a date range for chosen meals, one line per
// dish or material with the nutrients of one portion, shown in a grid and printed
// through TqrpEtlapLista grouped by day.

#include "menu/forms/LekKeret.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace gabrolix::db {
class Query;
}
namespace gabrolix::widgets {
class DataSetModel;
}
namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::menu {

class TfrmLekEtlapLista : public QDialog, public LekKeret {
public:
    explicit TfrmLekEtlapLista(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmLekEtlapLista() override;

    void BitBtn1Click();  // "Indít": the build
    void btnNyomtatClick();

    // The rows of this screen's last build, in date, meal name, item name order.
    db::Query& Temp() const { return *qryTemp; }

    QCheckBox* chkDietas = nullptr;
    QTableView* DBGrid1 = nullptr;
    widgets::DataSetModel* dsoTemp = nullptr;

private:
    void FormCreate();

    shell::WorkContext& m_ctx;
    std::unique_ptr<db::Query> qryTemp;
};

}  // namespace gabrolix::menu
