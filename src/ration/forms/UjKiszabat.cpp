/*
 * A dialog that asks for a date, or for a planning variant a start and end date, and for the meals
 * to cover, listing the open meals of the date with all of them selected. Changing a date refills
 * the list. Two clickable labels select all or clear the selection. Kerdez runs the dialog modally
 * and hands back the date and the chosen codes. Valaszt reuses the same dialog with a fixed date
 * to pick among given codes, and returns the items' full texts.
 */
#include "ration/forms/UjKiszabat.h"

#include "ration/Kiszabat.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/DocumentForm.h"
#include "widgets/Controls.h"
#include "widgets/EntryDateBox.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace gabrolix::rationforms {


// The ration parameters dialog: one date box, limited to days after the last closed one.
TfrmUjKiszabat::TfrmUjKiszabat(shell::WorkContext& ctx, QWidget* parent)
    : TfrmUjKiszabat(ctx, parent,
                     {"frmUjKiszabat", QStringLiteral("Kiszabat paraméterek"), QStringLiteral("Dátum:"),
                      QStringLiteral("UjKiszabat.htm"), false, true})
{
}

// The planning variant: it adds an end date box and does not limit the start date to open days.
TfrmLekUjKiszabat::TfrmLekUjKiszabat(shell::WorkContext& ctx, QWidget* parent)
    : TfrmUjKiszabat(ctx, parent,
                     {"frmLekUjKiszabat", QStringLiteral("Anyagfelhasználás tervezés"), QStringLiteral("Kezdődátum:"),
                      QStringLiteral("LekUjKiszabat.htm"), true, false})
{
}

// dtpVeg is created only when the setup asks for a range, so this is only valid on the planning
// variant.
QDate TfrmLekUjKiszabat::VegDatum() const
{
    return dtpVeg->date();
}

TfrmUjKiszabat::TfrmUjKiszabat(shell::WorkContext& ctx, QWidget* parent, const Setup& setup)
    : QDialog(parent), m_ctx(ctx), m_kinalat(setup.kinalat)
{
    setObjectName(QLatin1String(setup.objectName));
    setWindowTitle(setup.caption);

    Label1 = widgets::Named(new QLabel(setup.dateLabel, this), "Label1");
    dtpKezdet = new widgets::EntryDateBox(this, "dtpKezdet");
    Label1->setBuddy(dtpKezdet);
    // Without a range dtpVeg stays null, and the later code tests it to tell the two variants
    // apart.
    if (setup.range) {
        Label3 = widgets::Named(new QLabel(QStringLiteral("Végdátum:"), this), "Label3");
        dtpVeg = widgets::DateBox(this, "dtpVeg");
        Label3->setBuddy(dtpVeg);
    }
    Label2 = widgets::Named(new QLabel(QStringLiteral("Étkezések:"), this), "Label2");
    lstEtkezesek = widgets::Named(new QListWidget(this), "lstEtkezesek");
    lstEtkezesek->setSelectionMode(QAbstractItemView::MultiSelection);  // a click toggles
    lstEtkezesek->setMinimumSize(260, 180);
    Label2->setBuddy(lstEtkezesek);

    lblSelect = widgets::Named(new QLabel(QStringLiteral(" Összes kijelölése "), this), "lblSelect");
    lblSelect->setStyleSheet(QStringLiteral("QLabel { color: white; background: grey; padding: 2px 4px; }"));
    lbldselect = widgets::Named(new QLabel(QStringLiteral("Kijelölés törlése"), this), "lbldselect");
    lbldselect->setStyleSheet(QStringLiteral("QLabel { color: black; background: white; }"));
    // The two labels act as links: the event filter below turns their left clicks into select-all
    // and clear.
    for (QLabel* l : {lblSelect, lbldselect}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }

    btnRogzit = widgets::Named(new QPushButton(QStringLiteral("M&ehet"), this), "btnRogzit");
    btnRogzit->setDefault(true);
    btnMegse = widgets::Named(new QPushButton(QStringLiteral("&Mégse"), this), "btnMegse");
    btnSugo = widgets::Named(new QPushButton(QStringLiteral("&Súgó"), this), "btnSugo");

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(Label1, row, 0);
    grid->addWidget(dtpKezdet, row++, 1);
    if (dtpVeg) {
        grid->addWidget(Label3, row, 0);
        grid->addWidget(dtpVeg, row++, 1);
    }
    grid->addWidget(Label2, row, 0, Qt::AlignTop);
    grid->addWidget(lstEtkezesek, row++, 1);
    auto* marks = new QHBoxLayout;
    marks->addWidget(lblSelect);
    marks->addStretch(1);
    marks->addWidget(lbldselect);
    grid->addLayout(marks, row, 1);
    QHBoxLayout* buttons = widgets::ButtonRow({}, {btnRogzit, btnMegse, btnSugo});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog

    connect(btnRogzit, &QPushButton::clicked, this, [this] {
        // An out-of-range date keeps the dialog open.
        if (!dtpKezdet->checkLimits())
            return;
        // The planning says why it has nothing to plan instead of closing without a word.
        if (dtpVeg && lstEtkezesek->count() == 0) {
            widgets::Warning(ration::NincsTervezhetoEtkezes(m_ctx.Db(), m_ctx.AktivRaktar, dtpKezdet->date(),
                                                            dtpVeg->date()));
            return;
        }
        // The planning dialog refuses an empty choice here. For the ration dialog Kerdez reports
        // it by returning false.
        if (dtpVeg && lstEtkezesek->selectedItems().isEmpty()) {
            widgets::Warning(QStringLiteral("Jelöljön ki legalább egy étkezést a tervezéshez!"));
            return;
        }
        accept();
    });
    widgets::SetCancelButton(this, btnMegse);
    widgets::ConnectHelpButton(btnSugo, setup.helpTopic);
    widgets::ApplyFormConventions(this);

    // FormCreate: today (no date up to the last closed day for a ration), the meals of the date.
    if (setup.openDaysOnly)
        stockforms::LimitLedgerDate(dtpKezdet, m_ctx.LezartHoDat, m_ctx.WorkYear());
    dtpKezdet->setDateWithin(QDate::currentDate());
    connect(dtpKezdet, &QDateEdit::dateChanged, this, [this] { widgets::Guarded(this, [this] { dtpKezdetChange(); }); });
    // The open meals depend on both ends of the range, so a change of either date refills the
    // list.
    if (dtpVeg) {
        dtpVeg->setDate(QDate::currentDate());
        connect(dtpVeg, &QDateEdit::dateChanged, this, [this] { widgets::Guarded(this, [this] { dtpKezdetChange(); }); });
    }
    // The first fill runs only after the dates are set, since it reads them.
    widgets::Guarded(this, [this] { FillEtkezesek(); });
}

bool TfrmUjKiszabat::eventFilter(QObject* watched, QEvent* event)
{
    // Only left-button releases on the two labels are consumed; every other event goes on to
    // QDialog.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblSelect) {
            lblSelectClick();
            return true;
        }
        if (watched == lbldselect) {
            lbldselectClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmUjKiszabat::FillEtkezesek()
{
    lstEtkezesek->clear();
    // A supplied m_kinalat gets only the start date. Otherwise the query gets the end date, or an
    // invalid QDate when there is no end box.
    const std::vector<ration::NyitottEtkezes> items =
        m_kinalat ? m_kinalat(dtpKezdet->date())
                  : ration::NyitottEtkezesek(m_ctx.Db(), m_ctx.AktivRaktar, dtpKezdet->date(),
                                             dtpVeg ? dtpVeg->date() : QDate());
    for (const ration::NyitottEtkezes& e : items)
        lstEtkezesek->addItem(e.etkTip + u'-' + e.megnevezes);
    // Every listed meal starts out selected.
    lstEtkezesek->selectAll();
}

void TfrmUjKiszabat::dtpKezdetChange()
{
    FillEtkezesek();
}

void TfrmUjKiszabat::lblSelectClick()
{
    lstEtkezesek->selectAll();
}

void TfrmUjKiszabat::lbldselectClick()
{
    lstEtkezesek->clearSelection();
}

bool TfrmUjKiszabat::Kerdez(QDate& datum, QStringList& codes)
{
    if (widgets::ExecModal(this) != QDialog::Accepted)
        return false;
    datum = Datum();
    codes = SelectedEtkKodok();
    // An accepted dialog with nothing selected also yields false, and the date and codes are
    // overwritten either way once it was accepted.
    return !codes.isEmpty();
}

QStringList TfrmUjKiszabat::Valaszt(const QDate& datum, const QStringList& codes, bool single)
{
    // When a lower limit exists, it is moved down to `datum` so that an earlier ration date can
    // still be set.
    if (dtpKezdet->earliest().isValid())
        dtpKezdet->setLimits(std::min(dtpKezdet->earliest(), datum), dtpKezdet->latest());
    dtpKezdet->setDate(datum);
    // The date is fixed, and the list is refilled for it before being narrowed.
    dtpKezdet->setEnabled(false);
    dtpKezdetChange();
    setWindowTitle(QStringLiteral("Étkezések kiválasztása"));
    // Removing from the end keeps the indices of the items still to be checked unchanged.
    for (int i = lstEtkezesek->count() - 1; i >= 0; --i)
        if (!codes.contains(lstEtkezesek->item(i)->text().left(2)))
            delete lstEtkezesek->takeItem(i);
    // Nothing is preselected here, unlike in FillEtkezesek.
    lstEtkezesek->clearSelection();
    if (single)
        lstEtkezesek->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList chosen;
    if (widgets::ExecModal(this) != QDialog::Accepted)
        return chosen;
    // The full item texts are collected, not just their codes.
    for (int i = 0; i < lstEtkezesek->count(); ++i)
        if (lstEtkezesek->item(i)->isSelected())
            chosen << lstEtkezesek->item(i)->text();
    // With `single`, at most the first chosen item is returned.
    if (single && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    return chosen;
}

QDate TfrmUjKiszabat::Datum() const
{
    return dtpKezdet->date();
}

QStringList TfrmUjKiszabat::SelectedEtkKodok() const
{
    return widgets::SelectedCodes(lstEtkezesek);
}

}  // namespace gabrolix::rationforms
