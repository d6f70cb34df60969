#pragma once
// "Havi anyagfelhasználás": the value the ration issues took from stock against the
// norm budget of the issued headcounts, day by day over a month.

#include "analysis/forms/LekFrame.h"

namespace gabrolix::analysisforms {

class TfrmLekAnyagHo : public OneTableLek {
public:
    explicit TfrmLekAnyagHo(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    void Run() override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
    void FillReport(report::Report& rep) override;
};

}  // namespace gabrolix::analysisforms
