#include "stock/forms/KibizTorles.h"

#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "stock/Context.h"
#include "stock/StockLedger.h"
#include "stock/forms/DocumentForm.h"
#include "widgets/Controls.h"
#include "widgets/EntryDateBox.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace gabrolix::stockforms {

TfrmKibizTorles::TfrmKibizTorles(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmKibizTorles"));
    setWindowTitle(QStringLiteral("Kiadási bizonylat törlése"));

    // A closed day typed stays in the box and is refused, rather than Qt's minimum
    // silently putting another day back. No work-year bound: a document dated before
    // the work year can still be taken back.
    dtpKezdet = new widgets::EntryDateBox(this, "dtpKezdet");
    LimitLedgerDate(dtpKezdet, m_ctx.LezartHoDat, 0);
    dtpKezdet->setDateWithin(QDate::currentDate());
    edtBizSorsz = widgets::Named(new QLineEdit(this), "edtBizSorsz");
    Label3 = new QLabel(QStringLiteral("A kézi kiadási bizonylatokat lehet csak törölni! Kiszabatot törölni a kiszabat "
                                       "törlés menüponttal lehet. A bizonylat sorszámát pontosan kell beírni vezető "
                                       "nullákkal."),
                        this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    btnRogzit = widgets::Button(this, "btnRogzit", QStringLiteral("&Töröl"));
    btnMegse = widgets::Button(this, "btnMegse", QStringLiteral("&Bezár"));
    btnSugo = widgets::Button(this, "btnSugo", QStringLiteral("&Súgó"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Dátum:"), dtpKezdet);
    form->addRow(QStringLiteral("Kiadási bizonylat sorszáma:"), edtBizSorsz);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Label3);
    layout->addLayout(widgets::ButtonRow({btnRogzit}, {btnSugo, btnMegse}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Label3->setFixedWidth(380);

    connect(btnRogzit, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmKibizTorles::btnRogzitClick));
    widgets::SetCancelButton(this, btnMegse);
    connect(btnSugo, &QPushButton::clicked, this, [this] { widgets::ShowHelp(this, QStringLiteral("KibizTorles.htm")); });
    widgets::ApplyFormConventions(this);
}

void TfrmKibizTorles::btnRogzitClick()
{
    // A refused day keeps the form open for another one.
    if (!dtpKezdet->checkLimits())
        return;
    // Nothing to delete under that number and date: told before the question, and the
    // form stays open for the number to be mended.
    const auto missing = [this](const stock::Message& m) {
        widgets::Message(m.caption, m.kind, m.text, {QStringLiteral("OK")});
        edtBizSorsz->setFocus(Qt::OtherFocusReason);
        edtBizSorsz->selectAll();
    };
    stock::StockLedger ledger(m_ctx.Db(), stock::ContextFrom(m_ctx));
    if (const std::optional<stock::Message> m = ledger.KiadasiBizonylatMissing(edtBizSorsz->text(), dtpKezdet->date()))
        return missing(*m);
    constexpr int kIgen = 6;
    const int answer = widgets::Message(QStringLiteral("Figyelmeztetés"), 1,
                                        QStringLiteral("A kiválasztott bizonylat minden tételével törlődni fog!\r"
                                                       "Valóban ezt akarja?"),
                                        {QStringLiteral("Igen"), QStringLiteral("Nem")});
    if (answer == kIgen) {
        std::optional<stock::DocumentDeleteResult> r;
        {
            const shell::ProgressMessage progress(
                QStringLiteral("Kérem várjon, törlés folyamatban...\rEz több percet is igénybevehet!"));
            // The number exactly as typed, the closed month read inside the deletion.
            r = ledger.DeleteKiadasiBizonylat(edtBizSorsz->text(), dtpKezdet->date());
        }
        // Gone meanwhile on another workstation: the same as not found before the question.
        if (r->items == 0 && !r->messages.empty())
            return missing(r->messages.front());
        for (const stock::Message& m : r->messages)
            widgets::Message(m.caption, m.kind, m.text, {QStringLiteral("OK")});
    }
    accept();
}

}  // namespace gabrolix::stockforms
