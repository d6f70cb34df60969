#pragma once
// The VAT history: rows are entered and deleted, never modified.

#include "master/forms/CodeTable.h"

class QDateEdit;

namespace gabrolix::master {

class TfrmTallozasAfa : public CodeTableBrowse {
public:
    explicit TfrmTallozasAfa(shell::WorkContext& ctx, QWidget* parent = nullptr);
    // A wrong row is deleted and entered again, so there is nothing to modify.
    void btnModositClick() override;

protected:
    void openNew() override;
    void openModify() override {}
    std::unique_ptr<report::Report> makeReport() override;
};

class TfrmUjAfa : public CodeTableEdit {
public:
    TfrmUjAfa(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    void btnUjfelvitelClick() override;

    QLineEdit* edtAfa = nullptr;
    QLineEdit* edtCsoport = nullptr;
    QLineEdit* edtMegnev = nullptr;  // the rate
    QDateEdit* dtpErvDat = nullptr;

protected:
    void prepareNew() override;
    void loadCurrent() override {}
    bool saveNew() override;
    bool saveModify() override { return false; }
};

}  // namespace gabrolix::master
