#pragma once
// Partners: suppliers and receivers of the stock documents. "00000" is the other
// partner, "00001" the institution itself, refreshed from the settings at start-up.

#include "master/PartnerOps.h"
#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"

namespace gabrolix::master {

class TfrmUjPartner : public KeyedFieldsEdit {
public:
    TfrmUjPartner(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    void btnUjfelvitelClick() override;

    QLineEdit *edtPartAzon = nullptr, *edtNev = nullptr, *edtIrszam = nullptr, *edtTelepules = nullptr,
              *edtUtca = nullptr, *edtTelefon = nullptr, *edtMobil = nullptr, *edtFAX = nullptr, *edtEmail = nullptr,
              *edtAdoszam = nullptr, *edtSzamlaszam = nullptr;

protected:
    void prepareNew() override;
    void loadCurrent() override;
    KeyedInsert newRowKey() override;
    void fill(db::Table& t) override;
    bool checkFields() override;
};

class TfrmTallozasPartner : public CodeTableOf<TfrmUjPartner, TqrpPartner> {
public:
    explicit TfrmTallozasPartner(shell::WorkContext& ctx, QWidget* parent = nullptr);
    // Start-up: partner "00001" of the active store room from the working context.
    static void UpdateCegPartner(shell::WorkContext& ctx);
};

}  // namespace gabrolix::master
