/*
 * Builds the dialog that deletes one day's ration issue. The date box cannot go back to a closed
 * day, and the meal list is filled again on every date change from ration::KiadottEtkezesek. The
 * delete button first checks the date against its limits. After a yes it hands the date, the
 * ledger context, the auto inventory setting and today's date to ration::TorolNapiKiszabat under a
 * progress message, then shows the notices it returned. Filling the list and deleting both run
 * inside widgets::Guarded.
 */
#include "ration/forms/KiszabatTorlesForm.h"

#include "ration/KiszabatTorles.h"
#include "shell/Dialog.h"
#include "shell/core/WorkContext.h"
#include "stock/Context.h"
#include "stock/forms/DocumentForm.h"
#include "widgets/Controls.h"
#include "widgets/EntryDateBox.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gabrolix::rationforms {

TfrmKiszabatTorles::TfrmKiszabatTorles(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmKiszabatTorles"));
    setWindowTitle(QStringLiteral("Napi kiszabatok törlése"));
    // Title bar, system menu and minimise only; with the fixed size constraint below, the dialog
    // cannot be resized either.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);

    Label1 = widgets::Named(new QLabel(QStringLiteral("Dátum:"), this), "Label1");
    dtpKezdet = new widgets::EntryDateBox(this, "dtpKezdet");
    Label1->setBuddy(dtpKezdet);
    Label2 = widgets::Named(new QLabel(QStringLiteral("Étkezések, amik"), this), "Label2");
    Label3 = widgets::Named(new QLabel(QStringLiteral("törölve lesznek:"), this), "Label3");
    lstEtkezesek = widgets::Named(new QListWidget(this), "lstEtkezesek");
    lstEtkezesek->setEnabled(false);  // shows what goes, chooses nothing
    lstEtkezesek->setMinimumSize(260, 160);

    btnRogzit = widgets::Button(this, "btnRogzit", QStringLiteral("&Töröl"));
    btnMegse = widgets::Button(this, "btnMegse", QStringLiteral("&Bezár"));
    btnSugo = widgets::Button(this, "btnSugo", QStringLiteral("&Súgó"));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(dtpKezdet, 0, 1);
    auto* listLabel = new QVBoxLayout;
    listLabel->addWidget(Label2);
    listLabel->addWidget(Label3);
    listLabel->addStretch(1);
    grid->addLayout(listLabel, 1, 0);
    grid->addWidget(lstEtkezesek, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(widgets::ButtonRow({btnRogzit, btnMegse}, {btnSugo}));
    // The dialog takes its layout's size, so the list's minimum size of 260 by 160 sets most of
    // the dialog's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnRogzit, &QPushButton::clicked, this, [this] {
        // A refused day keeps the form open for another one.
        if (!dtpKezdet->checkLimits())
            return;
        widgets::Guarded(this, [this] { btnRogzitClick(); });
        accept();  // whatever was answered
    });
    widgets::SetCancelButton(this, btnMegse);
    widgets::ConnectHelpButton(btnSugo, QStringLiteral("KiszabatTorles.htm"));
    widgets::ApplyFormConventions(this);

    // FormCreate: today, no day up to the last closed one, the meals issued on it. No
    // work-year bound: a day issued before the work year can still be taken back.
    stockforms::LimitLedgerDate(dtpKezdet, m_ctx.LezartHoDat, 0);
    // The limit is set first, so the opening date is placed within it.
    dtpKezdet->setDateWithin(QDate::currentDate());
    // The dialog connects to dateChanged only after the first date is set, so the list is filled
    // once by the explicit call below and again on each later change.
    connect(dtpKezdet, &QDateEdit::dateChanged, this, [this] { widgets::Guarded(this, [this] { FillEtkezesek(); }); });
    widgets::Guarded(this, [this] { FillEtkezesek(); });
}

// Clears the list and adds one entry per issued meal, as the meal type, a hyphen and its name. For
// example, type "1" with name "Ebéd" shows as "1-Ebéd". A day with no issued meal leaves the list
// empty.
void TfrmKiszabatTorles::FillEtkezesek()
{
    lstEtkezesek->clear();
    for (const ration::NyitottEtkezes& e : ration::KiadottEtkezesek(m_ctx.Db(), m_ctx.AktivRaktar, dtpKezdet->date()))
        lstEtkezesek->addItem(e.etkTip + u'-' + e.megnevezes);
}

void TfrmKiszabatTorles::btnRogzitClick()
{
    // The question's caption, kind and text come from ration::TorlesKerdes. Any answer that does
    // not return 6 leaves before anything is read or deleted.
    const ration::Notice question = ration::TorlesKerdes();
    if (widgets::Message(question.caption, question.kind, question.text, {QStringLiteral("Igen"), QStringLiteral("Nem")})
        != 6)
        return;
    ration::TorlesInput in;
    in.datum = dtpKezdet->date();
    in.ledger = stock::ContextFrom(m_ctx);
    in.autoLeltar = m_ctx.GetAutoLeltar();
    in.today = QDate::currentDate();
    ration::TorlesResult r;
    {
        const shell::ProgressMessage progress(ration::TorlesFolyamat().text);
        r = ration::TorolNapiKiszabat(m_ctx.Db(), in);
    }
    // When the day was deleted, the success notice goes in front of the notices the deletion
    // returned. Otherwise only the returned notices appear, each with a single OK button.
    std::vector<ration::Notice> shown = r.notices;
    if (r.deleted)
        shown.insert(shown.begin(), ration::TorlesSikeres());
    for (const ration::Notice& n : shown)
        widgets::Message(n.caption, n.kind, n.text, {QStringLiteral("OK")});
}

}  // namespace gabrolix::rationforms
