#pragma once
// The VAT history: rows are entered and deleted, never modified.

#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"

class QDateEdit;

namespace gabrolix::master {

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

class TfrmTallozasAfa : public CodeTableOf<TfrmUjAfa, TqrpAfa> {
public:
    explicit TfrmTallozasAfa(shell::WorkContext& ctx, QWidget* parent = nullptr);
    // A wrong row is deleted and entered again, so there is nothing to modify.
    void btnModositClick() override;
};

}  // namespace gabrolix::master
