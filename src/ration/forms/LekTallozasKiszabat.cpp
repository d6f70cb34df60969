/*
 * Runs the usage planning screen. FormShow takes a date range and meals from TfrmLekUjKiszabat,
 * builds a ration::KiszabatTerv on them, fills the information labels, builds the temporary menu
 * and shows view 1. The view button steps through 1, 2, 3 and back to 1. Views 1 and 2 bind a
 * query kept in Query1. View 3 computes the totals again into Table1, sets the norm line and
 * paints the rows whose stock falls short. Every bind retitles the window for its view, and
 * printing picks the report of the view on show.
 */
#include "ration/forms/LekTallozasKiszabat.h"

#include "db/DataSet.h"
#include "ration/KiszabatTerv.h"
#include "ration/forms/KiszabatScreen.h"
#include "ration/forms/KiszabatReports.h"
#include "ration/forms/UjKiszabat.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTableView>

namespace gabrolix::rationforms {

namespace {

// Field and object names are plain Latin-1 text.
QString F(const char* name)
{
    return QString::fromLatin1(name);
}

}  // namespace

TfrmLekTallozasKiszabat::TfrmLekTallozasKiszabat(shell::WorkContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(F("frmLekTallozasKiszabat"));
    setWindowTitle(ration::TervCaption(0));
    setMinimumSize(640, 457);
    resize(780, 560);

    // Copies the built layout's pointers into the KiszabatLayout base, so Panel1, panelLayout, the
    // labels and the grid members are usable from here on.
    static_cast<KiszabatLayout&>(*this) = BuildKiszabatLayout(this, ration::TervNormaDesignText());

    btnFelvitel = widgets::Button(Panel1, "btnFelvitel", QStringLiteral("Né&zet"));
    btnPrint = widgets::Button(Panel1, "btnPrint", QStringLiteral("&Nyomtat"));
    btnSugo = widgets::Button(Panel1, "btnSugo", QStringLiteral("&Súgó"));
    btnKilep = widgets::Button(Panel1, "btnKilep", QStringLiteral("&Bezár"));

    // The buttons go under the norm line and the information group that the layout already placed
    // on the panel.
    panelLayout->addLayout(widgets::ButtonRow({btnFelvitel, btnPrint, btnSugo}, {btnKilep}));

    connect(btnFelvitel, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { btnFelvitelClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { widgets::Guarded(this, [this] { btnPrintClick(); }); });
    connect(btnKilep, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ConnectHelpButton(btnSugo, QStringLiteral("LekTallozasKiszabat.htm"));
    widgets::ApplyFormConventions(this);
}

TfrmLekTallozasKiszabat::~TfrmLekTallozasKiszabat()
{
    // The grid lets go of its dataset before the datasets close.
    dsoGrid->setDataSet(nullptr);
}

int TfrmLekTallozasKiszabat::ShowModal()
{
    // A false FormShow means the form is never shown and ShowModal returns at once.
    return ShowUnlessClosed(this, [this] { return FormShow(); });
}

bool TfrmLekTallozasKiszabat::FormShow()
{
    QStringList codes;
    {
        // The range dialog lives only in this scope and is destroyed before the plan is built.
        TfrmLekUjKiszabat dialog(m_ctx, this);
        if (widgets::ExecModal(&dialog) != QDialog::Accepted)
            return false;
        codes = dialog.SelectedEtkKodok();
        KezdDatum = dialog.Datum();
        VegDatum = dialog.VegDatum();
    }
    // An accepted dialog with no meal ends the screen as well. KezdDatum and VegDatum were already
    // taken from the dialog, but EtkKodok and m_terv keep their earlier values.
    if (codes.isEmpty())
        return false;
    EtkKodok = codes;
    ration::TervContext c;
    c.kezdDatum = KezdDatum;
    c.vegDatum = VegDatum;
    c.etkKodok = EtkKodok;
    c.aktivRaktar = m_ctx.AktivRaktar;
    // m_terv is made only here, and btnFelvitelClick does nothing while it is still null.
    m_terv = std::make_unique<ration::KiszabatTerv>(m_ctx.Db(), c);
    lblDatumTart->setText(m_terv->DatumTartText());
    lblEtkezesek->setText(ration::EtkezesekText(EtkKodok));
    m_terv->BuildTmpEtlap();
    ShowNezet1();
    return true;
}

void TfrmLekTallozasKiszabat::btnFelvitelClick()
{
    if (!m_terv)
        return;
    // View 0, before any view was shown, and view 3 both go to view 1 through the default branch.
    switch (View) {
    case 1: ShowNezet2(); break;
    case 2: ShowNezet3(); break;
    default: ShowNezet1(); break;
    }
}

void TfrmLekTallozasKiszabat::bindGrid(db::DataSet* ds)
{
    BindKiszabatGrid(dsoGrid, DBGrid1, ds, ration::TervTitles(View));
    setWindowTitle(ration::TervCaption(View));
}

void TfrmLekTallozasKiszabat::ShowNezet1()
{
    View = 1;
    // The model lets go of the old dataset before the assignment below destroys it.
    dsoGrid->setDataSet(nullptr);
    Query1 = m_terv->Nezet1DataSet();
    bindGrid(Query1.get());
}

void TfrmLekTallozasKiszabat::ShowNezet2()
{
    View = 2;
    dsoGrid->setDataSet(nullptr);
    Query1 = m_terv->Nezet2DataSet();
    bindGrid(Query1.get());
}

void TfrmLekTallozasKiszabat::ShowNezet3()
{
    View = 3;
    // The totals are computed again: the grid lets go of them first.
    dsoGrid->setDataSet(nullptr);
    // The old totals dataset is freed before KiszabatTerv computes the totals again.
    Table1.reset();
    const ration::Terv3Result r = m_terv->ShowNezet3();
    lblNorma->setText(r.norma.text());
    Shortage = r.shortage;
    Table1 = m_terv->Nezet3DataSet();
    bindGrid(Table1.get());
    // The shortage is painted on the rows just bound, so painting must follow bindGrid.
    PaintShortage(dsoGrid, Table1.get());
    // The warning is allowed here, and ShortageWarned keeps it to one showing in the screen's
    // life.
    ShowShortage(*this, Shortage, true, ShortageWarned);
}

void TfrmLekTallozasKiszabat::btnPrintClick()
{
    // The grid is frozen for the whole print, so its view does not follow the report as it reads
    // the dataset.
    const widgets::GridFreeze freeze(dsoGrid);
    switch (View) {
    case 1:
    case 2: {
        std::unique_ptr<KiszabatReport> rep;
        if (View == 1)
            rep = std::make_unique<TqrpKisz01>(true);  // a range: the rows of each day
        else
            rep = std::make_unique<TqrpKisz02>();
        rep->Fill(m_ctx, Query1.get(), lblDatumTart->text(), lblEtkezesek->text());
        // The report's heading label is overwritten to mark this as a plan, not an issue.
        rep->label(F("QRLabel13"))->setText(QStringLiteral("Előtervezés"));
        shell::ShowReport(*rep, m_ctx, this);
        break;
    }
    case 3: {
        TqrpKiszabat rep;
        rep.Fill(m_ctx, Table1.get(), lblDatumTart->text(), lblEtkezesek->text());
        rep.label(F("QRLabel1"))->setText(QStringLiteral("Tervezett kiadás"));
        // The shortage and norm texts printed are the ones the labels show at this moment.
        rep.label(F("QRLabel13"))->setText(lblHiany->text());
        rep.label(F("QRLabel14"))->setText(lblNorma->text());
        shell::ShowReport(rep, m_ctx, this);
        // Table1 is put back on its first row after the report.
        Table1->First();
        break;
    }
    // View 0 means nothing has been shown yet, so there is nothing to print.
    default: break;
    }
}

}  // namespace gabrolix::rationforms
