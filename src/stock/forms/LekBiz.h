#pragma once

#include "shell/core/WorkContext.h"
// The document lists: the receipt or issue items of a period with their
// material, movement type, partner, unit and VAT rate, their totals, the print
// of the current document or of all listed ones, and the CSV export.

#include <QDate>
#include <QString>
#include <memory>

#include "stock/forms/QueryScreen.h"

namespace gabrolix::stockforms {

class BizReport;

class LekBiz : public QueryScreen {
public:
    ~LekBiz() override;

    // "Indít": the list with its totals.
    void BitBtn1Click();
    // Either date changed: the range stays within the "from" date's year.
    void dtpDatumtolChange();
    void btnNyomtatClick() override;

    QDateEdit *dtpDatumtol = nullptr, *dtpDatumig = nullptr;
    QComboBox *dblcMozgnemtol = nullptr, *dblcMozgnemig = nullptr;
    QLineEdit* edtSzures = nullptr;
    QCheckBox* chkSzallito = nullptr;  // receipt list only
    QComboBox* dbcPartner = nullptr;   // receipt list only
    QCheckBox* chkFokSzam = nullptr;
    QComboBox* dbcFokSzam = nullptr;
    QComboBox* comRendez = nullptr;
    QCheckBox* chkBizlista = nullptr;
    QLabel* pnlStatus = nullptr;

    // The list of the last query, read page by page as it is shown.
    std::unique_ptr<db::PagedQuery> qryLista;

protected:
    enum class Kind { Receipt, Issue };
    LekBiz(shell::WorkContext& ctx, Kind kind, QWidget* parent);

private:
    // The screen's values a query runs with.
    struct Selection {
        QDate datumtol, datumig;
        QString szuro, szuro2, szuro3, moztol, mozig;
        bool bizszamFirst = false;
    };
    QString bk() const;
    Selection selection() const;
    // The list query of `sel`; `bizSzam` and `datum` narrow it to one document.
    void prepare(db::PagedQuery& q, const Selection& sel, const QString& bizSzam = QString(),
                 const QDate& datum = QDate()) const;
    std::unique_ptr<BizReport> makeReport() const;

    Kind m_kind;
    // What the shown list was queried with: the print narrows that list, whatever
    // the controls were changed to since.
    Selection m_shown;
    widgets::DataSetModel* dsLista = nullptr;
};

// "Bevételi bizonylatok listája"
class TfrmLekBevbiz : public LekBiz {
public:
    explicit TfrmLekBevbiz(shell::WorkContext& ctx, QWidget* parent = nullptr);
};

// "Kiadási bizonylatok listája"
class TfrmLekKibiz : public LekBiz {
public:
    explicit TfrmLekKibiz(shell::WorkContext& ctx, QWidget* parent = nullptr);
};

}  // namespace gabrolix::stockforms
