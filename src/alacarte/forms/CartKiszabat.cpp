/*
 * Runs the à la carte issue: choose a date and groups, step through views of the menu and of the
 * computed quantities, adjust totals, then issue from the store. The form holds the lookup tables,
 * the store room's work table TmpCartKiszabat_2.db, and a CartKiszabat object that does the
 * computing. View (1 to 4) records what the grid shows and decides what editing, printing and
 * export do. FormShow either starts a new issue or resumes the one the work tables already hold.
 * editingOn, reached by calculating or by resuming, enables editing and issuing. Issuing closes
 * the form.
 */
#include "alacarte/forms/CartKiszabat.h"

#include "alacarte/CartKiszabat.h"
#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "ration/AutoKivetel.h"
#include "ration/forms/AutoKivetelForm.h"
#include "ration/forms/KiszabatReports.h"
#include "shell/CsvExport.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "widgets/ClickTable.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::alacarte {

using shell::frmDialog;

namespace {

// The ini section in which writeIni keeps the date and groups.
const QString kSection = QStringLiteral("CartKiszabat");
const QString kOk = QStringLiteral("OK");
const QString kCaption = QStringLiteral("A la Carte kiszabat, kiadás");

QString F(const char* name)
{
    return QString::fromLatin1(name);
}

// Shows a notice from the computation in the shared dialog with an OK button.
void Show(const ration::Notice& n)
{
    frmDialog->ShowMessage(n.caption, n.kind, n.text, kOk);
}

}  // namespace

// The lambda is called with a date and asks NyitottCsoportok for the store room's groups on that
// day. ctx is captured by reference, so it must outlive the dialog.
TfrmUjCartKiszabat::TfrmUjCartKiszabat(shell::WorkContext& ctx, QWidget* parent)
    : TfrmUjKiszabat(ctx, parent,
                     {"frmUjCartKiszabat", QStringLiteral("A la Carte kiszabat paraméterek"), QStringLiteral("Dátum:"),
                      QStringLiteral("UjCartKiszabat.htm"), false, true,
                      [&ctx](const QDate& d) { return NyitottCsoportok(ctx.Db(), ctx.AktivRaktar, d); }})
{
}

TfrmUjCartKiszabat_mod::TfrmUjCartKiszabat_mod(const shell::WorkContext& ctx, const rationforms::KiszabatOpener& opener,
                                               QWidget* parent)
    : TfrmUjKiszabat_mod(ctx, opener, parent, QStringLiteral("UjCartKiszabat_mod.htm"))
{
    setObjectName(F("frmUjCartKiszabat_mod"));
}

// ---------------------------------------------------------------- the form

TfrmTallozasCartKiszabat::TfrmTallozasCartKiszabat(shell::WorkContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(F("frmTallozasCartKiszabat"));
    setWindowTitle(kCaption);
    setMinimumSize(640, 457);
    resize(820, 560);

    // The KiszabatLayout part of this form is overwritten with the built layout. This must come
    // before the buttons, which go into its panelLayout.
    static_cast<rationforms::KiszabatLayout&>(*this) =
        rationforms::BuildKiszabatLayout(this, QStringLiteral("Norma (3. nézet számítja)"));

    using widgets::Button;
    // btnFelvitel steps through the views and btnTorol calculates the quantities, as the
    // connections below show.
    btnFelvitel = Button(this, "btnFelvitel", QStringLiteral("Né&zet"));
    btnTorol = Button(this, "btnTorol", QStringLiteral("&Kiszabat"));
    btnModosit = Button(this, "btnModosit", QStringLiteral("&Módosít"));
    btnUj = Button(this, "btnUj", QStringLiteral("Új an&yag"));
    btnKiadas = Button(this, "btnKiadas", QStringLiteral("Ki&adás"));
    btnPrint = Button(this, "btnPrint", QStringLiteral("&Nyomtat"));
    btnExport = Button(this, "btnExport", QStringLiteral("&Export"));
    btnSugo = Button(this, "btnSugo", QStringLiteral("&Súgó"));
    btnKilep = Button(this, "btnKilep", QStringLiteral("&Bezár"));

    panelLayout->addLayout(widgets::ButtonRow({btnFelvitel, btnTorol, btnModosit, btnUj, btnKiadas, btnPrint, btnExport},
                                              {btnSugo, btnKilep}));

    widgets::ConnectClicks(this, {{btnFelvitel, &TfrmTallozasCartKiszabat::btnFelvitelClick},
                                  {btnTorol, &TfrmTallozasCartKiszabat::btnTorolClick},
                                  {btnModosit, &TfrmTallozasCartKiszabat::btnModositClick},
                                  {btnUj, &TfrmTallozasCartKiszabat::btnUjClick},
                                  {btnKiadas, &TfrmTallozasCartKiszabat::btnKiadasClick},
                                  {btnPrint, &TfrmTallozasCartKiszabat::btnPrintClick},
                                  {btnExport, &TfrmTallozasCartKiszabat::btnExportClick}});
    connect(btnKilep, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a grid row acts as a click on btnModosit.
    widgets::ClickOnActivate(DBGrid1, btnModosit);
    widgets::ConnectHelpButton(btnSugo, QStringLiteral("TallozasCartKiszabat.htm"));
    widgets::ApplyFormConventions(this);

    // FormCreate: the tables of the store room, nothing to edit or issue yet.
    db::Database& db = m_ctx.Db();
    // The work table is one of the active store room's own tables, sorted by OrderMegnevezes.
    tblTmpKisz2 = std::make_unique<db::Table>(db, m_ctx.RoomTable(QStringLiteral("TmpCartKiszabat_2.db")));
    tblTmpKisz2->SetIndexName(F("OrderMegnevezes"));
    rationforms::OpenLookupTables(m_ctx, tblAnyag, tblMertegys, tblFokszam, tblLeltar);
    // The issue object starts with no date and no groups; applyContext supplies them once they are
    // chosen or read back.
    m_issue = std::make_unique<CartKiszabat>(db, CartKiszabatContext{{}, {}, m_ctx.AktivRaktar, m_ctx.WorkYear()});
    // Editing, adding and issuing stay off until editingOn.
    btnModosit->setEnabled(false);
    btnUj->setEnabled(false);
    btnKiadas->setEnabled(false);
}

TfrmTallozasCartKiszabat::~TfrmTallozasCartKiszabat()
{
    // The grid lets go of its dataset before the tables close.
    dsoGrid->setDataSet(nullptr);
}

int TfrmTallozasCartKiszabat::ShowModal()
{
    return rationforms::ShowUnlessClosed(this, [this] { return FormShow(); });
}

rationforms::KiszabatOpener TfrmTallozasCartKiszabat::opener()
{
    // Added is passed by address; the add dialog sets it, and btnUjClick reads it after the dialog
    // closes.
    return {tblFokszam.get(), tblAnyag.get(), tblMertegys.get(), tblLeltar.get(), tblTmpKisz2.get(), &Added};
}

// ---------------------------------------------------------------- opening

bool TfrmTallozasCartKiszabat::FormShow()
{
    // OpenIssue gets whether an issue is under way and three actions: start a new issue, resume
    // the started one, and empty the work table.
    return rationforms::OpenIssue(
        m_issue->HasStarted(), QStringLiteral("A la Carte kiszabatot"), [this] { return newIssue(); },
        [this] { resume(); },
        [this] {
            // The started issue is dropped, also when no new one follows.
            m_ctx.Db().exec(
                QStringLiteral("DELETE FROM \"%1\"").arg(m_ctx.RoomTable(QStringLiteral("TmpCartKiszabat_2.db"))));
        });
}

bool TfrmTallozasCartKiszabat::newIssue()
{
    QDate datum;
    QStringList codes;
    // A cancelled chooser returns false and leaves the form's date and groups as they were.
    if (!TfrmUjCartKiszabat(m_ctx, this).Kerdez(datum, codes))
        return false;
    KiszabatDatum = datum;
    Csoportok = codes;
    setInfoLabels();
    writeIni();
    // applyContext comes before reopenLeltar and BuildTmpCartEtlap, so the issue object works with
    // the date and groups just chosen.
    applyContext();
    reopenLeltar();
    m_issue->BuildTmpCartEtlap();
    ShowNezet1();
    return true;
}

void TfrmTallozasCartKiszabat::resume()
{
    // The date and groups as the store room's work tables hold them, whichever workstation started it.
    const CartPending p = ReadCartPending(m_ctx.Db(), m_ctx.AktivRaktar);
    // An invalid stored date falls back to today.
    KiszabatDatum = p.datum.isValid() ? p.datum : QDate::currentDate();
    Csoportok = p.csoportok;
    setInfoLabels();
    applyContext();
    reopenLeltar();
    // Stock is refreshed before the shortage is checked again.
    m_issue->RefreshKeszlet();
    Shortage = m_issue->CheckShortage();
    showTotals(CartNezetTitlesResumed(), kCaption + QStringLiteral(" - Anyagok szerinti összesítés"));
    rationforms::ShowShortage(*this, Shortage, true, ShortageWarned);
    editingOn();
}

void TfrmTallozasCartKiszabat::applyContext()
{
    // The work year is passed along with the date, groups and store room each time.
    m_issue->setContext({KiszabatDatum, Csoportok, m_ctx.AktivRaktar, m_ctx.WorkYear()});
}

void TfrmTallozasCartKiszabat::reopenLeltar()
{
    // tblLeltar is closed around LoadLeltar and reopened afterwards, so it reads what LoadLeltar
    // left.
    tblLeltar->Close();
    m_issue->LoadLeltar();
    tblLeltar->Open();
}

void TfrmTallozasCartKiszabat::setInfoLabels()
{
    rationforms::ShowKiszabatInfo(*this, KiszabatDatum, Csoportok);
}

void TfrmTallozasCartKiszabat::writeIni()
{
    // The groups are written with the key prefix Csop-, and the file is flushed at once.
    rationforms::WriteKiszabatIni(*m_ctx.IniFile, kSection, QStringLiteral("Csop-"), KiszabatDatum, Csoportok);
    m_ctx.FlushIniFile();
}

// ---------------------------------------------------------------- views

void TfrmTallozasCartKiszabat::showQuery(int view, std::unique_ptr<db::DataSet> ds)
{
    View = view;
    // The grid is unbound first, so it lets go of the old query before Query1 replaces and
    // destroys it.
    rationforms::BindKiszabatGrid(dsoGrid, DBGrid1, nullptr, {});
    Query1 = std::move(ds);
    rationforms::BindKiszabatGrid(dsoGrid, DBGrid1, Query1.get(), CartNezetTitles(view));
    setWindowTitle(CartNezetCaption(view));
}

void TfrmTallozasCartKiszabat::ShowNezet1()
{
    showQuery(1, m_issue->Nezet1DataSet());
}

void TfrmTallozasCartKiszabat::ShowNezet2()
{
    showQuery(2, m_issue->Nezet2DataSet());
}

void TfrmTallozasCartKiszabat::ShowNezet4()
{
    showQuery(4, m_issue->Nezet4DataSet());
}

void TfrmTallozasCartKiszabat::CalcKiszabat()
{
    View = 3;
    // The grid is unbound and the work table closed before CalcKiszabat refills that table.
    rationforms::BindKiszabatGrid(dsoGrid, DBGrid1, nullptr, {});
    tblTmpKisz2->Close();
    const CartCalcResult r = m_issue->CalcKiszabat();
    // Each notice from redistributing the quantities is shown before the totals appear.
    for (const ration::Notice& n : r.redistribute.notices)
        Show(n);
    Shortage = r.shortage;
    showTotals(CartNezetTitles(3), CartNezetCaption(3));
    rationforms::ShowShortage(*this, Shortage, true, ShortageWarned);
}

void TfrmTallozasCartKiszabat::showTotals(const QStringList& titles, const QString& caption)
{
    // Totals are always shown from the work table, so View becomes 3 whether they were calculated
    // or resumed.
    View = 3;
    rationforms::ShowTotalsGrid(*this, *tblTmpKisz2, titles);
    setWindowTitle(caption);
}

void TfrmTallozasCartKiszabat::editingOn()
{
    btnFelvitel->setEnabled(false);
    btnTorol->setEnabled(false);
    btnModosit->setEnabled(true);
    btnUj->setEnabled(true);
    btnKiadas->setEnabled(true);
    btnPrint->setEnabled(true);
}

void TfrmTallozasCartKiszabat::btnFelvitelClick()
{
    // Steps 1 to 2 to 3 to 4. From 4, or from any other value, it goes back to 1. Step 3
    // calculates rather than running a query.
    switch (View) {
    case 1: ShowNezet2(); break;
    case 2: CalcKiszabat(); break;
    case 3: ShowNezet4(); break;
    default: ShowNezet1(); break;
    }
}

void TfrmTallozasCartKiszabat::btnTorolClick()
{
    // Calculates at once and enables editing, without passing through views 1 and 2.
    CalcKiszabat();
    editingOn();
}

// ---------------------------------------------------------------- edits

void TfrmTallozasCartKiszabat::backTo(const QString& fokSzam, const QString& nyilvSzam)
{
    // Rereads the work table and puts the cursor back on the edited row by FokSzam and NyilvSzam.
    // It then redraws the grid and checks the shortage again.
    tblTmpKisz2->Refresh();
    tblTmpKisz2->Locate(QStringList{F("FokSzam"), F("NyilvSzam")}, QVariantList{fokSzam, nyilvSzam});
    dsoGrid->reload();
    dsoGrid->showCurrent();
    DBGrid1->setFocus();
    Shortage = m_issue->CheckShortage();
    rationforms::ShowShortage(*this, Shortage, false, ShortageWarned);
}

void TfrmTallozasCartKiszabat::btnModositClick()
{
    // Totals can be edited only in view 3. The enabled test also stops a grid activation from
    // getting through before editingOn.
    if (View != 3 || !btnModosit->isEnabled())
        return;
    QString fok, nyilv;
    if (!rationforms::EditCurrentTotal(dsoGrid, *tblTmpKisz2, fok, nyilv, [this] {
            TfrmUjCartKiszabat_mod dialog(m_ctx, opener(), this);
            dialog.ShowModify();
        }))
        return;
    // After an edit the quantities are spread again and their notices shown, before the form
    // returns to the row.
    for (const ration::Notice& n : m_issue->RedistributeKiszabat().notices)
        Show(n);
    backTo(fok, nyilv);
}

void TfrmTallozasCartKiszabat::btnUjClick()
{
    if (View != 3 || !btnUj->isEnabled())
        return;
    QStringList groups;
    {
        // The chooser lives in its own scope, so it is destroyed before the add dialog opens.
        TfrmUjCartKiszabat chooser(m_ctx, this);
        groups = chooser.Valaszt(KiszabatDatum, Csoportok, false);
    }
    // No groups chosen: nothing is added.
    if (groups.isEmpty())
        return;
    Added = false;
    {
        const widgets::GridFreeze freeze(dsoGrid);
        TfrmUjCartKiszabat_mod dialog(m_ctx, opener(), this);
        dialog.ShowNew();
    }
    // Nothing added: the grid only reloads, after the freeze has ended.
    if (!Added) {
        dsoGrid->reload();
        return;
    }
    // The new total is the current row.
    const ration::UjTetel total = rationforms::CurrentTotal(*tblTmpKisz2);
    // The new total is split across the items of the chosen groups.
    m_issue->SplitNewTotal(total, rationforms::EtkezesItems(groups));
    backTo(total.fokSzam, total.nyilvSzam);
}

// ---------------------------------------------------------------- issue

void TfrmTallozasCartKiszabat::btnKiadasClick()
{
    if (!btnKiadas->isEnabled())
        return;
    if (!rationforms::KiadasMehet(Shortage))
        return;

    CartKiadasInput in;
    in.storeRoom = m_ctx.AktivRaktar;
    in.kiszabatDatum = KiszabatDatum;
    in.csoportok = Csoportok;
    in.today = QDate::currentDate();
    ration::KiadasResult r;
    {
        // The grid stands still while the work tables change under it.
        const widgets::GridFreeze freeze(dsoGrid);
        r = rationforms::RunAutoKivetel(m_ctx, this,
                                        [&](ration::TfrmRaktarAutoKivetel& doc, const std::function<void()>& afterLine) {
                                            return KiadCartKiszabat(m_ctx.Db(), doc, in, afterLine);
                                        });
        tblTmpKisz2->Close();
    }
    // The issue button is disabled whatever the outcome.
    btnKiadas->setEnabled(false);
    // refused means the menu changed since the calculation and nothing was issued. A result that
    // is not issued gets the general error. Otherwise the success message is shown, and the
    // document is printed when KiadasSikeres returns true.
    if (r.refused) {
        frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2,
                               QStringLiteral("Az A la Carte étlap megváltozott a kiszabat kiszámítása óta!\r"
                                              "Nem lett kivételezve semmi. Készítsen új kiszabatot!"),
                               kOk);
    } else if (!r.issued) {
        rationforms::KiadasHiba();
    } else if (rationforms::KiadasSikeres(QStringLiteral("Az A la Carte kiszabat sikeresen ki lett adva a raktárból."),
                                          r.unknownAfaKod)) {
        rationforms::PrintAutoKivetel(m_ctx, this, KiszabatDatum, r.bizSzam);
    }
    // After the issue the form closes, whatever came of it.
    done(QDialog::Accepted);
}

// ---------------------------------------------------------------- print and export

void TfrmTallozasCartKiszabat::btnPrintClick()
{
    // The header shared by every view's report: the store header, the dataset, the subtitle label
    // set to A la Carte, and the date and group texts copied from the form. The subtitle label's
    // name differs per report.
    const auto frame = [this](rationforms::KiszabatReport& rep, db::DataSet* ds, const char* subtitle) {
        shell::FillReportHeader(rep, m_ctx);
        rep.BindDataSet(ds);
        rep.label(QLatin1String(subtitle))->setText(QStringLiteral("A la Carte"));
        rep.label(F("QRLabel6"))->setText(lblDatumTart->text());
        rep.label(F("QRLabel5"))->setText(lblEtkezesek->text());
    };
    const widgets::GridFreeze freeze(dsoGrid);
    switch (View) {
    case 1: {
        rationforms::TqrpKisz01 rep;
        frame(rep, Query1.get(), "QRLabel13");
        // Binds the seven text items in order: QRDBText1 to Csoport through QRDBText7 to Letszam.
        const char* const fields[] = {"Csoport", "Megnev", "Megnevezes", "Mennyiseg", "Osszes", "Mertekegyseg", "Letszam"};
        for (int i = 0; i < 7; ++i)
            rep.dataText(QStringLiteral("QRDBText%1").arg(i + 1))->setField(QLatin1String(fields[i]));
        shell::ShowReport(rep, m_ctx, this);
        break;
    }
    case 2: {
        rationforms::TqrpKisz02 rep;
        frame(rep, Query1.get(), "QRLabel13");
        shell::ShowReport(rep, m_ctx, this);
        break;
    }
    case 3: {
        // Totals of 0 are not printed.
        const rationforms::PrintedTotals positive(*tblTmpKisz2);
        rationforms::TqrpKiszabat rep;
        frame(rep, tblTmpKisz2.get(), "QRLabel15");
        // View 3 also prints the shortage and norm labels shown on the form.
        rep.label(F("QRLabel13"))->setText(lblHiany->text());
        rep.label(F("QRLabel14"))->setText(lblNorma->text());
        shell::ShowReport(rep, m_ctx, this);
        break;
    }
    case 4: {
        rationforms::TqrpKisz04 rep;
        frame(rep, Query1.get(), "QRLabel15");
        // A block per group and dish: its name, persons and the dish head it.
        rep.groups().front()->setKey([](const report::Row& row) {
            // Joining with \x1f keeps distinct values apart. For example, code A with dish BC does
            // not match code AB with dish C, so a new block starts whenever any of the three
            // changes.
            return QVariant(row.value(QStringLiteral("EtkKod")).toString() + u'\x1f'
                            + row.value(QStringLiteral("Megnevezes")).toString() + u'\x1f'
                            + row.value(QStringLiteral("Letszam")).toString());
        });
        shell::ShowReport(rep, m_ctx, this);
        break;
    }
    default: break;
    }
    // The grid reloads after any print, the freeze still holding.
    dsoGrid->reload();
}

void TfrmTallozasCartKiszabat::btnExportClick()
{
    // The export follows the view the grid shows.
    rationforms::ExportView(this, dsoGrid, View, QStringLiteral("CartKiszabat"));
}

}  // namespace gabrolix::alacarte
