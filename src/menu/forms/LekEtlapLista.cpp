/*
 * Builds and prints the "Lista étlapnyomtatás" list, which shows the menu of a date range for the
 * chosen meals. The constructor first lets BuildLekKeret create the shared controls, then adds the
 * "Diétás felirat" box and the grid, and lays them out. FormCreate fills the year and the meal
 * list, creates qryTemp and sets up runState. BitBtn1Click fills qryTemp through FillTmpEtlapHeti
 * and binds it to the grid on the first build only. btnNyomtatClick prints that same query, so a
 * print needs at least one build before it.
 */
#include "menu/forms/LekEtlapLista.h"

#include "analysis/Frame.h"
#include "db/DataSet.h"
#include "master/Codes.h"
#include "menu/EtlapHeti.h"
#include "menu/forms/EtlapHetiReports.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/RunState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::menu {

using stockforms::QueryColumn;

TfrmLekEtlapLista::TfrmLekEtlapLista(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmLekEtlapLista"));
    setWindowTitle(QStringLiteral("Lista étlapnyomtatás"));
    setMinimumSize(640, 457);
    resize(960, 640);

    // This must run first: it creates cmbEv, the date boxes, lbxEtkezesek, the four buttons,
    // runState and the two layouts that the lines below use.
    BuildLekKeret(this, {.helpTopic = QStringLiteral("LekEtlapLista.htm")});
    chkDietas = widgets::Named(new QCheckBox(QStringLiteral("Diétás felirat"), this), "chkDietas");

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1", false);
    dsoTemp = widgets::Named(new widgets::DataSetModel(this), "dsoTemp");

    // Rows 0 to 2 of whenLayout hold the year and the two dates, so the checkbox goes in row 3,
    // under "Dátumig:".
    whenLayout->addWidget(chkDietas, 3, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(whenLayout);
    top->addSpacing(12);
    top->addLayout(mealsLayout);
    top->addStretch(1);
    top->addLayout(ButtonGrid());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblNemAktualis);
    layout->addWidget(DBGrid1, 1);

    // This runs after BuildLekKeret because it uses runState and the date boxes, and it must
    // create qryTemp before either button can be clicked.
    FormCreate();

    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmLekEtlapLista::BitBtn1Click));
    connect(btnNyomtat, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmLekEtlapLista::btnNyomtatClick));
    widgets::SetEntryOrder({cmbEv, dtpDatumtol, dtpDatumig, chkDietas, lbxEtkezesek, BitBtn1});
    widgets::ApplyFormConventions(this);
}

TfrmLekEtlapLista::~TfrmLekEtlapLista()
{
    // The grid lets go of its model here, while qryTemp still exists. qryTemp is a member and is
    // destroyed right after this body, but the grid and dsoTemp are Qt children, deleted later by
    // QDialog's destructor.
    DBGrid1->setModel(nullptr);
}

void TfrmLekEtlapLista::FormCreate()
{
    {
        // cmbEv's signals are blocked so that cmbEvChange, connected in BuildLekKeret, does not
        // fire while FillEvCombo sets the year and the dates.
        const QSignalBlocker block(cmbEv);
        stockforms::FillEvCombo(m_ctx, cmbEv, dtpDatumtol, dtpDatumig);
    }
    lbxEtkezesek->addItems(analysis::EtkezesItems(m_ctx.Db(), m_ctx.AktivRaktar));
    // This is the one query that every build rewrites and every print reads. It lives for as long
    // as the screen does.
    qryTemp = std::make_unique<db::Query>(m_ctx.Db());
    // Nothing to print before this screen's own build: the work table may hold another screen's rows.
    btnNyomtat->setEnabled(false);
    runState->ShowsGrid(dsoTemp);
    // The print is of the grid's own build: a changed range or meal shows it overtaken and
    // leaves it printable. "Diétás felirat" only titles the print.
    runState->SetPrintsItsOwnRun(true);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbEv, dtpDatumtol, dtpDatumig, lbxEtkezesek})
        runState->Watch(w);
}

void TfrmLekEtlapLista::BitBtn1Click()
{
    // runState::FieldsTaken can refuse the entered fields, and then nothing is built.
    if (!runState->FieldsTaken(this))
        return;
    // fut lives until the method returns. So the progress box and the disabled "Indít" also cover
    // the column binding and the Ran call, not just the query.
    const Fut fut(*this);
    // The selected meal names, taken in list order, are turned into meal codes. An empty selection
    // passes an empty list on unchanged.
    const QStringList codes = analysis::CollectEtkKodok(SelectedItems());
    {
        // The freeze is scoped so that the grid is held only while FillTmpEtlapHeti rewrites
        // qryTemp. It is released before the columns are bound below.
        const widgets::GridFreeze freeze(dsoTemp);
        FillTmpEtlapHeti(m_ctx.Db(), m_ctx.AktivRaktar, dtpDatumtol->date(), dtpDatumig->date(), codes,
                         EtkezesForras(), qryTemp.get());
    }
    // Columns are bound only on the first build. Later builds refill the same qryTemp, so the
    // model keeps its columns. The format "0.###" shows up to three decimals and "0.##" shows up
    // to two.
    if (!dsoTemp->dataSet())
        dsoTemp->setDataSet(qryTemp.get(), {
            QueryColumn("EtlapAzon", u"EtlapAzon", 80),     QueryColumn("Datum", u"Datum", 100),
            QueryColumn("EtkKod", u"EtkKod", 50),           QueryColumn("EtkTip", u"EtkTip", 110),
            QueryColumn("Megnevezes", u"Megnevezes", 200),  QueryColumn("Mennyiseg", u"Mennyiseg", 80, "0.###"),
            QueryColumn("Mertekegyseg", u"Mertekegyseg", 100), QueryColumn("FokSzam", u"FokSzam", 70),
            QueryColumn("NyilvSzam", u"NyilvSzam", 75),     QueryColumn("Tip", u"Tip", 35),
            QueryColumn("Enorma", u"Enorma", 60),           QueryColumn("Energia", u"Energia", 70, "0.##"),
            QueryColumn("Feherje", u"Feherje", 65, "0.##"), QueryColumn("Zsir", u"Zsir", 60, "0.##"),
            QueryColumn("Szenhidrat", u"Szenhidrat", 70, "0.##"), QueryColumn("HCukor", u"HCukor", 60, "0.##"),
            QueryColumn("HSo", u"HSo", 55, "0.##"),         QueryColumn("ZsirTe", u"ZsirTe", 60, "0.##"),
            QueryColumn("Cukor", u"Cukor", 60, "0.##"),     QueryColumn("So", u"So", 55, "0.##"),
            QueryColumn("Kaloria", u"Kaloria", 65, "0.##"), QueryColumn("Allergen", u"Allergen", 220),
            QueryColumn("Tartalmazhat", u"Tartalmazhat", 220)});
    // The model is attached to DBGrid1 once. Later builds only change the rows behind it.
    if (!dsoTemp->view())
        dsoTemp->attach(DBGrid1);
    // This puts the cursor on the first row before the grid shows it or a print walks it.
    qryTemp->First();
    // Passing true marks this result as printable, unlike the variety index, which reports
    // Ran(false).
    runState->Ran(true);
}

void TfrmLekEtlapLista::btnNyomtatClick()
{
    // Nothing is printed while runState reports the result stale.
    if (runState->Stale())
        return;
    // The report prints the rows of qryTemp as they stand, which are those of the last build.
    TqrpEtlapLista rep(master::PicturesDir(m_ctx.ProgramPath));
    rep.setDataSet(qryTemp.get());
    shell::FillReportHeader(rep, m_ctx);
    // The title is read from chkDietas at print time, so ticking it after a build changes only the
    // title.
    rep.label(QStringLiteral("qrlCim"))->setText(chkDietas->isChecked() ? QStringLiteral("Étlap - DIÉTÁS")
                                                                         : QStringLiteral("Étlap"));
    rep.label(QStringLiteral("qrlFooter"))->setText(m_ctx.GetFooterWeekly());
    shell::ShowReport(rep, m_ctx, this);
}

}  // namespace gabrolix::menu
