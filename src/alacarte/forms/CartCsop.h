#pragma once
// The dish groups of the à la carte offer: a two-digit code that never changes and
// a name; a group a menu line of any date uses is not deleted.

#include "master/forms/CodeTable.h"

namespace gabrolix::alacarte {

class TfrmUjCartCsop : public master::KeyNameEdit {
public:
    TfrmUjCartCsop(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    QLineEdit* edtFokszam = nullptr;
};

class TfrmTallozasCartCsop : public master::CodeTableOf<TfrmUjCartCsop> {
public:
    explicit TfrmTallozasCartCsop(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    // The ledger-number list, retitled.
    std::unique_ptr<report::Report> makeReport() override;
};

}  // namespace gabrolix::alacarte
