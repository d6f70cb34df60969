#pragma once
// General-ledger numbers: three-digit codes that classify the raw materials.

#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"

namespace gabrolix::master {

class TfrmUjFokszam : public KeyNameEdit {
public:
    TfrmUjFokszam(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    QLineEdit* edtFokszam = nullptr;
};

class TfrmTallozasFokszam : public CodeTableOf<TfrmUjFokszam, TqrpFokszam> {
public:
    explicit TfrmTallozasFokszam(shell::WorkContext& ctx, QWidget* parent = nullptr);
};

}  // namespace gabrolix::master
