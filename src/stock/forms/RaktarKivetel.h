#pragma once
// The issue document form: items taken out of stock by hand, valued by the
// ledger at the running average (or at the typed value with KiadAr), with the
// book stock of the chosen material beside it.

#include "stock/forms/DocumentForm.h"
#include "shell/core/WorkContext.h"

#include <QDate>
#include <QHash>

class QLabel;

namespace gabrolix::stockforms {

class TfrmRaktarKivetel : public DocumentForm {
public:
    // Opening runs the book stock at today under AutoLeltar, else empties Leltar.db.
    explicit TfrmRaktarKivetel(shell::WorkContext& ctx, QWidget* parent = nullptr);

    void PrepareNew() override;
    bool PrepareModify(qint64 raktAzon) override;

    // The book stock at the document date into Leltar.db.
    void RefreshLeltar();
    // spdNew: RefreshLeltar, the stock shown again, the warning off.
    void spdNewClick() override;

    // False silences the success message and the notes of DeleteRaktarTetel (never the refusal).
    bool Verbose = true;

    widgets::FlEdit *fleNEar = nullptr, *fleBrEar = nullptr, *fleKiadAr = nullptr, *fleBroar = nullptr;
    QLabel *lblLeltar = nullptr, *lblMertegys2 = nullptr, *lblFigyelmeztet = nullptr;

protected:
    void done(int result) override;
    void materialChosen() override;
    void materialShown() override { showKeszlet(); }
    void dateChanged() override;
    void fillInput(stock::TetelInput& in) const override;
    void afterNewPost() override;
    QString helpTopic() const override { return QStringLiteral("RaktarKivetel.htm"); }
    bool verbose() const override { return Verbose; }
    bool issueValueStored() const override { return m_kiadAr; }

private:
    void showKeszlet();

    bool m_kiadAr = false;  // KiadAr: the typed net total is the item's value
    // The day Leltar.db was run at here (invalid: emptied), and what this form has issued
    // since at or before that day, per "FokSzla/NyilvSzam": the stock shown follows each posting.
    QDate m_leltarDatum;
    QHash<QString, double> m_issuedSince;
};

}  // namespace gabrolix::stockforms
