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
    // The one-day screens read the day's ration not issued yet.
    bool Day() const { return def().period == PeriodKind::Day; }
    // The issued rations of the period; on a one-day screen the day's ration not
    // issued yet, no movement types.
    analysis::TapParams BaseParams();
    // qrlDatum, qrlEtkezes, qrlMozgnem (blank on a one-day screen), and qrlNap and
    // qrlLetszam with the days and the headcount by `mask`.
    void FillTapLabels(report::Report& rep, const QString& mask);
    void AfterRun() override;
};

// What the two material screens share: TmpTapReszl in the grid, the "-" rows red,
// the print TqrpTapReszl. Over the day's ration not issued yet (TmpKiszabat.db) the
// date is the ration's, the days always 1.
class TapReszlForm : public TapForm {
protected:
    TapReszlForm(shell::WorkContext& ctx, analysis::RationSource source, QWidget* parent);
    void Run() override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
    void FillReport(report::Report& rep) override;

private:
    analysis::TapParams Params();

    db::PrivateTable& m_tmp;
};

// What the two food-group screens share: the age group, the decree line, the two
// grids (rows off the norm red) and the print TqrpTapCsop. Over the day's ration not
// issued yet the date changes only the default headcount and the printed date.
class TapCsopForm : public TapForm {
public:
    QComboBox* dblcTapRend = nullptr;
    QLabel* Label7 = nullptr;
    QTableView* DBGrid2 = nullptr;
    // Under the grids: the materials of the run that have no known food group, and so
    // count in no row; hidden when there are none.
    QLabel* lblKimaradt = nullptr;

protected:
    TapCsopForm(shell::WorkContext& ctx, analysis::RationSource source, QWidget* parent);
    void Run() override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
    widgets::DataSetModel::RowColorsFn GridRowColors(int i) override;
    void FillReport(report::Report& rep) override;
    void AfterRun() override;

private:
    // BaseParams with the chosen age group.
    analysis::TapCsopParams Params();

    QStringList m_noGroup;

    db::PrivateTable& m_csop;
    db::PrivateTable& m_csop2;
};

// A nutrient screen over one source: the issued rations of a period, or the day's
// ration not issued yet (the one-day screens, opened with the ration's date).
template <class Form, analysis::RationSource Source>
class TapScreen final : public Form {
public:
    explicit TapScreen(shell::WorkContext& ctx, QWidget* parent = nullptr) : Form(ctx, Source, parent)
    {
        this->finishFrame();
    }
};

// "Tényleges tápanyagszámítás részletes"
using TfrmLekTapReszl = TapScreen<TapReszlForm, analysis::RationSource::Issued>;
using TfrmLekTapReszlKisz = TapScreen<TapReszlForm, analysis::RationSource::Planned>;
// "Tényleges tápanyagszámítás csoportos"
using TfrmLekTapCsop = TapScreen<TapCsopForm, analysis::RationSource::Issued>;
using TfrmLekTapCsopKisz = TapScreen<TapCsopForm, analysis::RationSource::Planned>;

// The ration form's two nutrient buttons open the one-day screens.
void RegisterRationHooks();

}  // namespace gabrolix::analysisforms
