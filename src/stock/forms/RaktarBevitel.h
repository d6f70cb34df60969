#pragma once
// The receipt document form: a supplier's delivery note entered item by item,
// each item posted at once to the stock ledger.

#include "stock/forms/DocumentForm.h"
#include "shell/core/WorkContext.h"

#include <functional>

namespace gabrolix::stockforms {

class TfrmRaktarBevitel : public DocumentForm {
public:
    explicit TfrmRaktarBevitel(shell::WorkContext& ctx, QWidget* parent = nullptr);

    // The material browse behind spdNew (wired by the program; unset: the button does nothing).
    static std::function<void(QWidget* owner, shell::WorkContext& ctx)> OpenMaterialBrowse;

    void PrepareNew() override;
    bool PrepareModify(qint64 raktAzon) override;

    // The item fields back to their starting values, for the next item.
    void btnUjfelvitelClick();
    void spdNewClick() override;

    // The price fields under their own names.
    widgets::FlEdit *edtNeEar = nullptr, *edtBrEar = nullptr, *edtNeOar = nullptr, *edtBrOar = nullptr, *edtOAfa = nullptr;
    QDateEdit* dtpLejarat = nullptr;

protected:
    void fillInput(stock::TetelInput& in) const override;
    void afterNewPost() override;
    QString helpTopic() const override { return QStringLiteral("raktarbevitel.htm"); }
};

}  // namespace gabrolix::stockforms
