#pragma once
// The daily headcount (Letszam.DB): how many persons eat a meal on a day. Only the
// meals that have a menu on the day are offered; a row is born with 0 when its
// dialog first opens and goes again when the dialog closes on 0 unless the meal
// has been issued.

#include "menu/LetszamOps.h"
#include "shell/core/WorkContext.h"

#include <QDate>
#include <QDialog>
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace gabrolix::db {
class Database;
class Query;
class Table;
}  // namespace gabrolix::db
namespace gabrolix::widgets {
class DataSetModel;
class FlEdit;
}
namespace gabrolix::master {
class TQrpEnorm;
}

namespace gabrolix::menu {

// The headcount list: TQrpEnorm with the meal name and the headcount beside it.
std::unique_ptr<master::TQrpEnorm> MakeLetszamReport(const QDate& datum);

class TfrmTallozasLetszam : public QDialog {
public:
    explicit TfrmTallozasLetszam(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmTallozasLetszam() override;

    // The view and the meal list again.
    void Refill();
    void dtpEtlapChange();
    void chkDatumClick();
    void btnModositClick();
    void btnPrintClick();

    db::Table& View() const { return *tblTmpEtlap; }
    db::Query& Meals() const { return *qryEtk; }
    int StoreRoom() const;

    QDateEdit* dtpEtlap = nullptr;
    QCheckBox* chkDatum = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    widgets::DataSetModel* dsoTmpEtlap = nullptr;
    widgets::DataSetModel* dsoEtk = nullptr;
    QPushButton *btnModosit = nullptr, *btnPrint = nullptr, *btnKilep = nullptr, *btnSugo = nullptr;

private:
    void FormCreate();

    std::unique_ptr<db::Table> tblTmpEtlap;
    std::unique_ptr<db::Query> qryEtk;
    shell::WorkContext& m_ctx;
};

class TfrmUjLetszam : public QDialog {
public:
    TfrmUjLetszam(const shell::WorkContext& ctx, db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod, const QString& etkNev,
                  QWidget* parent = nullptr);

    // Shows the row's headcount; when the dialog closes on 0 (however it closes) and
    // the row is not issued, the row goes.
    void ShowModify();
    void btnRogzitClick();

    QLabel* Label2 = nullptr;
    widgets::FlEdit* fleLetszam = nullptr;
    QPushButton *btnRogzit = nullptr, *btnMegse = nullptr, *btnSugo = nullptr;

private:
    void FormClose();

    db::Database& m_db;
    int m_room;
    QDate m_datum;
    QString m_kod;
    const shell::WorkContext& m_ctx;
};

}  // namespace gabrolix::menu
