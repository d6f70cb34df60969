#pragma once
// General-ledger numbers: three-digit codes that classify the raw materials.

#include "master/forms/CodeTable.h"

namespace gabrolix::master {

class TfrmTallozasFokszam : public CodeTableBrowse {
public:
    explicit TfrmTallozasFokszam(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    void openNew() override;
    void openModify() override;
    std::unique_ptr<report::Report> makeReport() override;
};

class TfrmUjFokszam : public KeyNameEdit {
public:
    TfrmUjFokszam(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    QLineEdit* edtFokszam = nullptr;
};

}  // namespace gabrolix::master
