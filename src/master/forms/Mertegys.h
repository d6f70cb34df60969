#pragma once
// Units of measure (two to four capital letters) and the store rooms, whose names
// alone change here.

#include "master/forms/CodeTable.h"

namespace gabrolix::master {

class TfrmTallozasMertegys : public CodeTableBrowse {
public:
    explicit TfrmTallozasMertegys(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    void openNew() override;
    void openModify() override;
    std::unique_ptr<report::Report> makeReport() override;
};

class TfrmUjMertegys : public KeyNameEdit {
public:
    TfrmUjMertegys(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    QLineEdit* edtMertegys = nullptr;

protected:
    std::optional<QString> newKey() override;
};

class TfrmTallozasRaktar : public CodeTableBrowse {
public:
    explicit TfrmTallozasRaktar(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    void openNew() override {}
    void openModify() override;
};

class TfrmUjRaktar : public KeyNameEdit {
public:
    TfrmUjRaktar(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    QLineEdit* edtRaktar = nullptr;
};

}  // namespace gabrolix::master
