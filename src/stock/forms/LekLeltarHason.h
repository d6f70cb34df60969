#pragma once
// The inventory difference ("Leltár külömbözet kidolgozása"): a worksheet of the
// book stock at a closing date with the counted quantities typed beside it, the
// differences per material and in total, its print and export; and the check
// mode that compares the book stock with the stock kept in Anyag.DB.

#include "report/Report.h"

#include <memory>
#include <optional>

#include "stock/forms/QueryScreen.h"

namespace gabrolix::db {
class PrivateTable;
}

namespace gabrolix::stockforms {

class LeltarHasonModel;

// The printed worksheet; rows with a difference on silver.
class TqrpLeltarKul : public report::Report {
public:
    TqrpLeltarKul();
    void Fill(const QString& datum);  // qrlDatum
};

class TfrmLekLeltarHason : public QueryScreen {
public:
    explicit TfrmLekLeltarHason(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmLekLeltarHason() override;

    // The stored-against-real check (after a database repair): set before showing.
    // It works on a table private to the connection; the worksheet keeps its counts.
    void PrepareKeszletCheck();
    bool checkMode() const { return m_check; }

    // Handlers.
    void BitBtn1Click();  // "Új" ("Indít" in the check mode)
    void chkErrorPrintClick();
    void comOrderChange(int entry);
    void btnNyomtatClick() override;
    // The count of a row's "Valós készlet" (none: nothing counted); false, with the
    // message shown, when another workstation has started a new worksheet.
    bool PostValosKeszlet(int row, std::optional<double> valos);

    // The totals over the whole worksheet, as pnlStatus shows them.
    double osszErtek() const { return m_ertek; }
    double osszElteres() const { return m_elteres; }

    QDateEdit* dtpDatum = nullptr;
    QComboBox* comOrder = nullptr;
    QCheckBox* chkErrorPrint = nullptr;
    LeltarHasonModel* dsoLeltar = nullptr;
    QLabel* pnlStatus = nullptr;
    std::unique_ptr<db::Table> tblLeltar;  // TmpLeltarHason.db; in the check mode its private copy

    // Grid columns.
    static constexpr int kColProgramKeszlet = 5;
    static constexpr int kColValos = 6;

private:
    void refreshTotals();
    QString sheetSql() const;  // the table filled: empty for the worksheet

    bool m_check = false;
    std::unique_ptr<db::PrivateTable> m_checkSheet;
    double m_ertek = 0, m_elteres = 0;
};

}  // namespace gabrolix::stockforms
