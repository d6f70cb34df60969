#pragma once
// Movement types: the two-digit types of the stock ledger with their direction.
// The factory types 00 to 08 are permanent; a used type keeps its direction.

#include "master/Codes.h"
#include "master/forms/CodeTable.h"
#include "master/forms/Reports.h"

class QComboBox;

namespace gabrolix::master {

class TfrmUjMozgnem : public KeyNameEdit {
public:
    TfrmUjMozgnem(const shell::WorkContext& ctx, db::Table& torzs, QWidget* parent = nullptr);
    using KeyNameEdit::ShowModify;
    // Locked: the ledger uses the type, so its direction stays.
    void ShowModify(bool locked);

    QLineEdit* edtMozgnem = nullptr;
    QComboBox* comIrany = nullptr;

protected:
    void fillExtra(db::Table& t) override;
    void resetExtra() override;
    void loadExtra() override;

private:
    bool m_locked = false;
};

class TfrmTallozasMozgnem : public CodeTableOf<TfrmUjMozgnem, TqrpMozgnem> {
public:
    explicit TfrmTallozasMozgnem(shell::WorkContext& ctx, QWidget* parent = nullptr);

protected:
    void openModify() override;
};

}  // namespace gabrolix::master
