#pragma once
// The actual material usage: per material (TfrmLekAnyagfelhReszl) and per movement
// type (TfrmLekAnyagfelh). Both carry one filter panel: the year and the dates, a
// ledger number whose materials the material range offers, the movement-type and
// partner ranges, an optional food group and an optional VAT code.

#include "analysis/AnyagFelh.h"
#include "analysis/forms/LekFrame.h"

namespace gabrolix::analysisforms {

// The filter panel, its defaults and handlers, the print's parameter labels and the
// totals line the two screens share.
class AnyagfelhForm : public OneTableLek {
public:
    QComboBox* dblcFokszam = nullptr;
    QComboBox *dblcAnyagtol = nullptr, *dblcAnyagig = nullptr;
    QComboBox *dblcPartnertol = nullptr, *dblcPartnerig = nullptr;
    QCheckBox* chkAcsop = nullptr;
    QComboBox* dblcAcsop = nullptr;
    QCheckBox* chkAFA = nullptr;
    QComboBox* dblcAFA = nullptr;

    // A new ledger number: its materials, the range from the first to the last.
    void dblcFokszamClick();
    // The box enabled exactly while its check box is ticked.
    void chkAcsopClick();
    void chkAFAClick();
    // The filter as the controls show it.
    analysis::AnyagFelhParams Params() const;

protected:
    // The one per material (reszl) or the one per movement type.
    AnyagfelhForm(shell::WorkContext& ctx, bool reszl, QWidget* parent);
    void FillReport(report::Report& rep) override;
    void AfterRun() override;
    // The run of the screen: the work table refilled, the totals returned.
    virtual analysis::AnyagFelhOsszesen RunInto(db::PrivateTable& tmp) = 0;

private:
    void Run() override;

    analysis::AnyagFelhOsszesen m_totals;
};

// "Részletes anyagfelhasználás": receipts, issues and balances per material.
class TfrmLekAnyagfelhReszl : public AnyagfelhForm {
public:
    explicit TfrmLekAnyagfelhReszl(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    analysis::AnyagFelhOsszesen RunInto(db::PrivateTable& tmp) override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
};

// "Tényleges anyagfelhasználás": receipt and issue values per movement type. The run
// leaves its query in Debug.sql.txt in the program's folder.
class TfrmLekAnyagfelh : public AnyagfelhForm {
public:
    explicit TfrmLekAnyagfelh(shell::WorkContext& ctx, QWidget* parent = nullptr);
    // Where Debug.sql.txt goes; the program's folder unless set.
    QString DebugDir;

protected:
    analysis::AnyagFelhOsszesen RunInto(db::PrivateTable& tmp) override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
};

}  // namespace gabrolix::analysisforms
