#pragma once
// Units of measure (two to four capital letters) and the store rooms, whose names
// alone change here.

#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"

namespace gabrolix::master {

class TfrmUjMertegys : public KeyNameEdit {
public:
    TfrmUjMertegys(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    QLineEdit* edtMertegys = nullptr;

protected:
    std::optional<QString> newKey() override;
};

class TfrmTallozasMertegys : public CodeTableOf<TfrmUjMertegys, TqrpMertegys> {
public:
    explicit TfrmTallozasMertegys(shell::WorkContext& ctx, QWidget* parent = nullptr);

};

class TfrmUjRaktar : public KeyNameEdit {
public:
    TfrmUjRaktar(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    QLineEdit* edtRaktar = nullptr;
};

class TfrmTallozasRaktar : public CodeTableOf<TfrmUjRaktar> {
public:
    explicit TfrmTallozasRaktar(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    void openNew() override {}  // the store rooms are made with their files
};

}  // namespace gabrolix::master
