#pragma once
// The nutrient analyses: the materials of the rations with their nutrients
// (TfrmLekTapReszl over the issued rations of a period, TfrmLekTapReszlKisz over the
// day's ration not issued yet) and the food groups and nutrients against an age
// group's norms (TfrmLekTapCsop, TfrmLekTapCsopKisz). The one-day screens are opened
// from the ration form with the ration's date.

#include "analysis/Tap.h"
#include "analysis/forms/LekFrame.h"

class QLabel;

namespace gabrolix::analysisforms {

// What the four screens share: the run's parameters, the print's parameter labels,
// the focus on the first grid after a run.
class TapForm : public TfrmLek {
protected:
    using TfrmLek::TfrmLek;
    // The issued rations of the period; on a one-day screen the day's ration not
    // issued yet, no movement types.
    analysis::TapParams BaseParams();
    // qrlDatum, qrlEtkezes, qrlMozgnem (blank on a one-day screen), and qrlNap and
    // qrlLetszam with the days and the headcount by `mask`.
    void FillTapLabels(report::Report& rep, const QString& mask);
    void AfterRun() override;
};

// What the two material screens share: TmpTapReszl in the grid, the "-" rows red,
// the print TqrpTapReszl.
class TapReszlForm : public TapForm {
protected:
    TapReszlForm(shell::WorkContext& ctx, LekDef def, QWidget* parent);
    void Run() override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
    void FillReport(report::Report& rep) override;
    virtual analysis::TapParams Params() = 0;

private:
    db::PrivateTable& m_tmp;
};

// "Tényleges tápanyagszámítás részletes": the issued rations of a period.
class TfrmLekTapReszl : public TapReszlForm {
public:
    explicit TfrmLekTapReszl(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    analysis::TapParams Params() override;
};

// The same over the day's ration not issued yet (TmpKiszabat.db); the date is the
// ration's, the days always 1.
class TfrmLekTapReszlKisz : public TapReszlForm {
public:
    explicit TfrmLekTapReszlKisz(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    analysis::TapParams Params() override;
    void FillReport(report::Report& rep) override;
};

// What the two food-group screens share: the age group, the decree line, the two
// grids (rows off the norm red) and the print TqrpTapCsop.
class TapCsopForm : public TapForm {
public:
    QComboBox* dblcTapRend = nullptr;
    QLabel* Label7 = nullptr;
    QTableView* DBGrid2 = nullptr;

protected:
    TapCsopForm(shell::WorkContext& ctx, LekDef def, QWidget* parent);
    void Run() override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
    widgets::DataSetModel::RowColorsFn GridRowColors(int i) override;
    void FillReport(report::Report& rep) override;
    virtual analysis::TapCsopParams Params() = 0;
    // BaseParams with the chosen age group.
    analysis::TapCsopParams CsopParams();

private:
    db::PrivateTable& m_csop;
    db::PrivateTable& m_csop2;
};

// "Tényleges tápanyagszámítás csoportos": the issued rations of a period.
class TfrmLekTapCsop : public TapCsopForm {
public:
    explicit TfrmLekTapCsop(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    analysis::TapCsopParams Params() override;
};

// The same over the day's ration not issued yet; the date changes only the default
// headcount and the printed date, the headcount is not typed.
class TfrmLekTapCsopKisz : public TapCsopForm {
public:
    explicit TfrmLekTapCsopKisz(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    analysis::TapCsopParams Params() override;
};

// The ration form's two nutrient buttons open the one-day screens.
void RegisterRationHooks();

}  // namespace gabrolix::analysisforms
