#pragma once
// The headcount summaries: TfrmLekLetszam (the issued headcounts of a period with
// their norm budget, row by row or merged per meal) and TfrmLekLetszHo (the monthly
// matrix of days and chosen meals).

#include "analysis/forms/LekFrame.h"
#include "base/Money.h"

namespace gabrolix::analysisforms {

// "Létszámösszesítő (kiszabott létszámok)"
class TfrmLekLetszam : public OneTableLek {
public:
    explicit TfrmLekLetszam(shell::WorkContext& ctx, QWidget* parent = nullptr);

    QCheckBox* chkOsszevonas = nullptr;
    // The total norm budget of the last run.
    Money Osszesen;

protected:
    void Run() override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
    void FillReport(report::Report& rep) override;
};

// "Havi létszámösszesítő"
class TfrmLekLetszHo : public OneTableLek {
public:
    explicit TfrmLekLetszHo(shell::WorkContext& ctx, QWidget* parent = nullptr);

    QCheckBox* chkKiszabott = nullptr;

protected:
    void Run() override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
    void FillReport(report::Report& rep) override;

private:
    QStringList m_codes;  // of the last run: its columns, what the print shows
};

}  // namespace gabrolix::analysisforms
