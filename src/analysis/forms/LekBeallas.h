#pragma once
// The norm balance: TfrmLekNapiErt (from the issued ration lines of chosen meals)
// and TfrmLekBeallas (from the issued headcounts and the ration issues' ledger rows
// of a movement-type range), four figures and their print TqrpBeallas; and the
// per-meal material lists TfrmLekBeallasKisz (per meal) and TfrmLekBeallasKiszTab
// (summed over the meals) with the balance under the list and the issued headcount.

#include "analysis/Beallas.h"
#include "analysis/forms/LekFrame.h"

namespace gabrolix::analysisforms {

// The four figures of a balance: caption and value labels side by side.
struct BeallasLabels {
    QLabel *lblNormakeret = nullptr, *lblAnyag = nullptr, *lblElteres = nullptr, *lblSzazalek = nullptr;
    QStringList captions;
    void Show(const analysis::BeallasTexts& t) const;
};

class BeallasForm : public TfrmLek {
public:
    QLabel *lblNormakeret = nullptr, *lblAnyag = nullptr, *lblElteres = nullptr, *lblSzazalek = nullptr;

protected:
    // From the ration lines of chosen meals (napiErt), or from the movement-type range.
    BeallasForm(shell::WorkContext& ctx, bool napiErt, QWidget* parent);
    void Run() override;
    // qrlCim, qrlHonap, the four figures as the labels show them, and in qrlMozgnem
    // the chosen meals or the movement-type range.
    void FillReport(report::Report& rep) override;
    bool HasRows() override { return true; }

private:
    bool m_napiErt;
};

template <bool NapiErt>
class BeallasScreen : public BeallasForm {
public:
    explicit BeallasScreen(shell::WorkContext& ctx, QWidget* parent = nullptr) : BeallasForm(ctx, NapiErt, parent)
    {
    }
};
// "Beállás kiszabatos étkezésre"
using TfrmLekNapiErt = BeallasScreen<true>;
// "Beállás mozgásnemre"
using TfrmLekBeallas = BeallasScreen<false>;

// The per-meal material lists.
class AnyaglistaForm : public TfrmLek {
public:
    // The headcount refresh: the issued headcount of the chosen meals into "Összlétszám:".
    void dtpDatumtolChange() override;

    BeallasLabels balance;
    db::Query& Query2;  // the material list
    db::Query& Query3;  // the issued headcount per chosen meal

protected:
    AnyaglistaForm(shell::WorkContext& ctx, bool perMeal, QWidget* parent);
    void Run() override;
    db::DataSet* GridData(int i) override;
    std::vector<widgets::GridColumn> GridColumns(int i) override;
    void FillReport(report::Report& rep) override;

private:
    bool m_perMeal;
    double m_letszam = 0;  // "Összlétszám:" as the last run read it
};

template <bool PerMeal>
class AnyaglistaScreen : public AnyaglistaForm {
public:
    explicit AnyaglistaScreen(shell::WorkContext& ctx, QWidget* parent = nullptr)
        : AnyaglistaForm(ctx, PerMeal, parent)
    {
    }
};
// "Étkezésre anyaglista részletes (kiszabatos)"
using TfrmLekBeallasKisz = AnyaglistaScreen<true>;
// "Étkezésre anyaglista (kiszabatos)"
using TfrmLekBeallasKiszTab = AnyaglistaScreen<false>;

}  // namespace gabrolix::analysisforms
