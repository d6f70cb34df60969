#pragma once
// The receipt document form: a supplier's delivery note entered item by item,
// each item posted at once to the stock ledger.

#include "stock/forms/DocumentForm.h"

#include <functional>

namespace gabrolix::stockforms {

class TfrmRaktarBevitel : public DocumentForm {
public:
    explicit TfrmRaktarBevitel(QWidget* parent = nullptr);

    // The material browse behind spdNew (wired by the program; unset: the button does nothing).
    static std::function<void(QWidget* owner)> OpenMaterialBrowse;

    // New mode: a series of items; shown modally.
    void ShowNew();
    // Modify mode on one ledger row; shown modally, closes after the save's verdict.
    void ShowModify(qint64 raktAzon);
    // The preparations of the two modes without showing the form; PrepareModify is
    // false (with the message shown) when the row is gone.
    void PrepareNew();
    bool PrepareModify(qint64 raktAzon);

    // The item fields back to their starting values, for the next item.
    void btnUjfelvitelClick();
    void spdNewClick() override;

    // The price fields under their own names.
    FlEdit *edtNeEar = nullptr, *edtBrEar = nullptr, *edtNeOar = nullptr, *edtBrOar = nullptr, *edtOAfa = nullptr;
    QDateEdit* dtpLejarat = nullptr;

protected:
    void fillInput(stock::TetelInput& in) const override;
    void afterNewPost() override;
    QString helpTopic() const override { return QStringLiteral("raktarbevitel.htm"); }
};

}  // namespace gabrolix::stockforms
