/*
 * Builds the controls that the menu list screen and the variety index screen share, placing them
 * on the host dialog, and supplies their handlers. BuildLekKeret must run before anything else
 * here, because ButtonGrid, SelectedItems, cmbEvChange and Fut all use the pointers it sets. Year
 * changes flow from cmbEv through cmbEvChange into the date range. Fut ties a RunState::Running
 * and a progress message to the scope of one build.
 */
#include "menu/forms/LekKeret.h"

#include "shell/Dialog.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/RunState.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace gabrolix::menu {

void LekKeret::BuildLekKeret(QDialog* form, const Options& o)
{
    auto* lblEv = new QLabel(QStringLiteral("Év:"), form);
    cmbEv = widgets::Named(new QComboBox(form), "cmbEv");
    stockforms::MakeYearBox(cmbEv);
    lblEv->setBuddy(cmbEv);
    whenLayout = new QGridLayout;
    whenLayout->addWidget(lblEv, 0, 0);
    whenLayout->addWidget(cmbEv, 0, 1);
    // Without dates, dtpDatumtol and dtpDatumig stay nullptr, and cmbEvChange still passes them on
    // to SetEvRange.
    if (o.dates) {
        auto* lblTol = new QLabel(QStringLiteral("Dátumtól:"), form);
        dtpDatumtol = stockforms::QueryDateBox(form, "dtpDatumtol");
        lblTol->setBuddy(dtpDatumtol);
        auto* lblIg = new QLabel(QStringLiteral("Dátumig:"), form);
        dtpDatumig = stockforms::QueryDateBox(form, "dtpDatumig");
        lblIg->setBuddy(dtpDatumig);
        whenLayout->addWidget(lblTol, 1, 0);
        whenLayout->addWidget(dtpDatumtol, 1, 1);
        whenLayout->addWidget(lblIg, 2, 0);
        whenLayout->addWidget(dtpDatumig, 2, 1);
    }

    auto* caption = new QLabel(QStringLiteral("Étkezések:"), form);
    lbxEtkezesek = widgets::Named(new QListWidget(form), "lbxEtkezesek");
    // The default is MultiSelection; the variety index passes SingleSelection.
    lbxEtkezesek->setSelectionMode(o.mode);
    lbxEtkezesek->setFixedSize(230, 76);
    caption->setBuddy(lbxEtkezesek);
    lblSelect = widgets::ClickLabel(form, "lblSelect", QStringLiteral(" Összes kijelölése "), [this] { lblSelectClick(); });
    lbldselect = widgets::ClickLabel(form, "lbldselect", QStringLiteral("Kijelölés törlése"), [this] { lbldselectClick(); });
    mealsLayout = new QGridLayout;
    mealsLayout->addWidget(caption, 0, 0, 1, 2);
    mealsLayout->addWidget(lbxEtkezesek, 1, 0, 1, 2);
    mealsLayout->addWidget(lblSelect, 2, 0);
    mealsLayout->addWidget(lbldselect, 2, 1, Qt::AlignRight);

    BitBtn1 = widgets::Button(form, "BitBtn1", QStringLiteral("Indít"));
    BitBtn1->setDefault(true);
    btnNyomtat = widgets::Button(form, "btnNyomtat", QStringLiteral("&Nyomtat"));
    btnSugo = widgets::Button(form, "btnSugo", QStringLiteral("&Súgó"));
    btnKilep = widgets::Button(form, "btnKilep", QStringLiteral("&Bezár"));
    // runState is given btnNyomtat, so it must be created after the buttons.
    runState = new widgets::RunState(btnNyomtat, form);
    // The notice label is created here but not placed; each screen puts it into its own layout.
    lblNemAktualis = runState->MakeNotice(form);
    widgets::SetCancelButton(form, btnKilep);
    widgets::ConnectHelpButton(btnSugo, o.helpTopic);
    // The year box is connected after the date boxes exist. cmbEvChange is virtual, so a screen's
    // override is the one called.
    QObject::connect(cmbEv, &QComboBox::currentTextChanged, form,
                     [this, form] { widgets::Guarded(form, [this] { cmbEvChange(); }); });
}

// Each call returns a new layout that nothing owns yet. A widget sits in only one layout, so a
// screen should call this once.
QGridLayout* LekKeret::ButtonGrid() const
{
    auto* g = new QGridLayout;
    g->addWidget(BitBtn1, 0, 0);
    g->addWidget(btnNyomtat, 1, 0);
    g->addWidget(btnSugo, 0, 1);
    g->addWidget(btnKilep, 1, 1);
    return g;
}

void LekKeret::lblSelectClick()
{
    const QSignalBlocker block(lbxEtkezesek);  // the weekly print's limit is for clicks only
    lbxEtkezesek->selectAll();
}

void LekKeret::lbldselectClick()
{
    // Blocked for the same reason as in lblSelectClick: a selection change made by a label is not
    // a click.
    const QSignalBlocker block(lbxEtkezesek);
    lbxEtkezesek->clearSelection();
}

void LekKeret::cmbEvChange()
{
    // The date boxes may be nullptr when the screen was built without dates.
    stockforms::SetEvRange(cmbEv, dtpDatumtol, dtpDatumig);
}

// m_running is built first and destroyed last. So when a build ends, the progress box closes
// before "Indít" is enabled again.
LekKeret::Fut::Fut(const LekKeret& keret)
    : m_running(*keret.runState, keret.BitBtn1), m_progress(std::make_unique<shell::ProgressMessage>())
{
}

LekKeret::Fut::~Fut() = default;

QStringList LekKeret::SelectedItems() const
{
    QStringList out;
    // The rows are walked by index, so the names come out in list order whatever order they were
    // clicked in.
    for (int i = 0; i < lbxEtkezesek->count(); ++i)
        if (lbxEtkezesek->item(i)->isSelected())
            out << lbxEtkezesek->item(i)->text();
    return out;
}

}  // namespace gabrolix::menu
