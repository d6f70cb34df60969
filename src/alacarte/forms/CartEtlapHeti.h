#pragma once
// The à la carte weekly menu print: the weekly menu's screen over the à la carte
// menu and its dish groups (rows by group code), whose cells print their nutrient
// labels and their allergen marks as text.

#include "menu/forms/EtlapHeti.h"

namespace gabrolix::alacarte {

class TfrmCartEtlapHeti : public menu::TfrmEtlapHeti {
public:
    explicit TfrmCartEtlapHeti(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    // Every dish group in code order: "05 - Levesek".
    QStringList ListItems() override;
    // The cell labels "0KCal", "0g" ... and "Allergén:" / "Tartalmazhat:" with the marks.
    void FillCells(menu::EtlapHetiReport& rep) override;
};

}  // namespace gabrolix::alacarte
