#pragma once
// Loss codes: a kind of material with its loss rate for each month and their average.

#include "master/Codes.h"
#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"

#include <array>

namespace gabrolix::widgets {
class FlEdit;
}

namespace gabrolix::master {

class TfrmUjVeszteseg : public KeyedFieldsEdit {
public:
    TfrmUjVeszteseg(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    void btnUjfelvitelClick() override;
    // The change handler of the twelve months: the average again.
    void flo01Change();

    QLineEdit* edtVesztKod = nullptr;
    QLineEdit* edtFajta = nullptr;
    std::array<widgets::FlEdit*, 12> flo{};  // flo01 .. flo12
    widgets::FlEdit* floAVG = nullptr;

protected:
    void prepareNew() override;
    void loadCurrent() override;
    KeyedInsert newRowKey() override;
    void fill(db::Table& t) override;
    bool checkFields() override;
    // One new row per opening.
    bool staysOpenAfterNew() const override { return false; }
};

class TfrmTallozasVeszteseg : public CodeTableOf<TfrmUjVeszteseg, TqrpVeszteseg> {
public:
    explicit TfrmTallozasVeszteseg(shell::WorkContext& ctx, QWidget* parent = nullptr);

};

}  // namespace gabrolix::master
