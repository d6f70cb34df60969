/*
 * Implements the parts every store query screen shares: the button row under the grid and its
 * wiring, the controls a run watches, and the export of the listed rows. A derived screen must
 * call makeQueryButtons before connectQueryButtons, because the latter connects the buttons the
 * former creates. makeQueryButtons also creates runState, which watchRun and btnExportClick both
 * use. Until setExport is called, the rows pointer is null and "&Export" does nothing. Printing
 * stays with each screen through the pure btnNyomtatClick.
 */
#include "stock/forms/QueryScreen.h"

#include "db/DataSet.h"
#include "shell/CsvExport.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/RunState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gabrolix::stockforms {

QueryScreen::QueryScreen(shell::WorkContext& ctx, const QString& helpTopic, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_helpTopic(helpTopic)
{
}

void QueryScreen::btnSugoClick()
{
    widgets::ShowHelp(this, m_helpTopic);
}

QBoxLayout* QueryScreen::makeQueryButtons()
{
    btnNyomtat = widgets::Button(this, "btnNyomtat", QStringLiteral("&Nyomtat"));
    btnExport = widgets::Button(this, "btnExport", QStringLiteral("&Export"));
    btnSugo = widgets::Button(this, "btnSugo", QStringLiteral("&Súgó"));
    btnKilep = widgets::Button(this, "btnKilep", QStringLiteral("&Bezár"));
    // runState is tied to "&Nyomtat", and through SetExport to "&Export", so a stale result
    // disables both buttons together.
    runState = new widgets::RunState(btnNyomtat, this);
    runState->SetExport(btnExport);
    // "&Bezár" gets no handler in connectQueryButtons; being the cancel button is what closes the
    // screen.
    widgets::SetCancelButton(this, btnKilep);
    auto* below = new QVBoxLayout;
    below->addWidget(runState->MakeNotice(this));
    below->addLayout(widgets::ButtonRow({btnNyomtat, btnExport}, {btnSugo, btnKilep}));
    return below;
}

void QueryScreen::connectQueryButtons()
{
    connect(btnNyomtat, &QPushButton::clicked, this, widgets::GuardedSlot(this, &QueryScreen::btnNyomtatClick));
    connect(btnExport, &QPushButton::clicked, this, widgets::GuardedSlot(this, &QueryScreen::btnExportClick));
    connect(btnSugo, &QPushButton::clicked, this, widgets::GuardedSlot(this, &QueryScreen::btnSugoClick));
}

void QueryScreen::watchRun(std::initializer_list<QWidget*> controls)
{
    // Null entries are skipped, so a screen may list a control it does not create.
    for (QWidget* w : controls)
        if (w)
            runState->Watch(w);
}

void QueryScreen::setExport(db::DataSet* rows, widgets::DataSetModel* grid, const QString& fileName, ExportGrid hold)
{
    m_exportRows = rows;
    m_exportGrid = grid;
    m_exportFile = fileName;
    m_exportHold = hold;
}

void QueryScreen::btnExportClick()
{
    // As the print: the rows were computed with other controls, or their run failed.
    if (!m_exportRows || !m_exportRows->Active() || runState->Stale())
        return;
    // Reselect: the grid stays attached while the rows are written, and is only put back on its
    // current row afterwards.
    if (m_exportHold == ExportGrid::Reselect) {
        shell::ExportWithProgress(this, *m_exportRows, m_exportFile);
        m_exportGrid->showCurrent();
        return;
    }
    // Freeze: the grid is held for this scope only, so it is released when the export returns.
    const widgets::GridFreeze freeze(m_exportGrid);
    shell::ExportWithProgress(this, *m_exportRows, m_exportFile);
}

}  // namespace gabrolix::stockforms
