/*
 * Runs the ration issue screen. FormShow either resumes a started ration found in the store room's
 * TmpKiszabat_2 table or starts a new one from TfrmUjKiszabat. ration::Kiszabat does the
 * computing, and the form binds its datasets to the grid. Outside ration mode the view button
 * steps through views 1 to 4. The Kiszabat button enters ration mode on view 4; after that the
 * view button switches between views 3 and 4, and the modify and new material buttons edit totals
 * on view 4 or lines on view 3. Every write goes through writeHeld, and a TablesTaken exception
 * from any handler clears the screen before it passes on.
 */
#include "ration/forms/TallozasKiszabat.h"

#include "analysis/NutrientScreens.h"
#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/Value.h"
#include "master/forms/CodeTable.h"
#include "ration/AutoKivetel.h"
#include "ration/Kiszabat.h"
#include "ration/KiszabatGazda.h"
#include "ration/KiszabatKiadas.h"
#include "ration/forms/AutoKivetelForm.h"
#include "ration/forms/KiszabatScreen.h"
#include "ration/forms/KiszabatReports.h"
#include "ration/forms/UjKiszabat.h"
#include "ration/forms/UjKiszabatMod.h"
#include "shell/CsvExport.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/BizReports.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace gabrolix::rationforms {

using shell::frmDialog;

// Points at the live screen. It is set at the end of the constructor and cleared by the destructor
// only while it still points at this instance.
TfrmTallozasKiszabat* frmTallozasKiszabat = nullptr;

namespace {

// The ini section that writeIni puts the day and meal keys in.
const QString kSection = QStringLiteral("Kiszabat");
// Suffixes that setCaption adds to the window title; ModeText holds one of them.
const QString kNormalMode = QStringLiteral(" <Normál mód>");
const QString kRationMode = QStringLiteral(" <Kiszabat mód>");
const QString kOk = QStringLiteral("OK");

QString F(const char* name)
{
    return QString::fromLatin1(name);
}

using widgets::Button;

// Every notice from ration::Kiszabat goes through the shared dialog with a single OK button.
void Show(const ration::Notice& n)
{
    frmDialog->ShowMessage(n.caption, n.kind, n.text, kOk);
}

}  // namespace

// The panel background set when the screen enters ration mode.
QColor TfrmTallozasKiszabat::RationModeColour()
{
    return QColor(192, 220, 192);
}

TfrmTallozasKiszabat::TfrmTallozasKiszabat(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(F("frmTallozasKiszabat"));
    setWindowTitle(QStringLiteral("Kiszabat, kiadás"));
    setMinimumSize(640, 457);
    resize(780, 560);

    static_cast<KiszabatLayout&>(*this) = BuildKiszabatLayout(this, ration::NormaDesignText());

    btnFelvitel = Button(Panel1, "btnFelvitel", QStringLiteral("Né&zet"));
    btnTorol = Button(Panel1, "btnTorol", QStringLiteral("&Kiszabat"));
    btnModosit = Button(Panel1, "btnModosit", QStringLiteral("&Módosít"));
    btnKiadas = Button(Panel1, "btnKiadas", QStringLiteral("Ki&adás"));
    // The tooltip explains the rule that ShowNezet4 and ShowNezet3 enforce by enabling and
    // disabling the button.
    btnKiadas->setToolTip(QStringLiteral("Kiadni csak 4. nézetben lehet!"));
    btnUj = Button(Panel1, "btnUj", QStringLiteral("Új an&yag"));
    btnPrint = Button(Panel1, "btnPrint", QStringLiteral("&Nyomtat"));
    btnExport = Button(Panel1, "btnExport", QStringLiteral("&Export"));
    btnTap = Button(Panel1, "btnTap", QStringLiteral("Tá&p. részl"));
    btnTapCs = Button(Panel1, "btnTapCs", QStringLiteral("Tá&p. csop"));
    btnSugo = Button(Panel1, "btnSugo", QStringLiteral("&Súgó"));
    btnKilep = Button(Panel1, "btnKilep", QStringLiteral("&Bezár"));
    // The nutrient buttons start disabled, and setTapButtons enables them on views 3 and 4 only.
    btnTap->setEnabled(false);
    btnTapCs->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnFelvitel, btnTorol, btnModosit, btnKiadas, btnUj, btnPrint, btnExport, btnTap, btnTapCs,
                           btnSugo, btnKilep})
        buttons->addWidget(b);
    panelLayout->addLayout(buttons);

    // Each handler runs inside Guarded. A ration::TablesTaken exception first makes the screen
    // drop its data and edit buttons through tablesTaken, then is thrown on so the guard still
    // deals with it.
    const auto bind = [this](QPushButton* b, void (TfrmTallozasKiszabat::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] {
            widgets::Guarded(this, [this, handler] {
                try {
                    (this->*handler)();
                } catch (const ration::TablesTaken&) {
                    tablesTaken();
                    throw;
                }
            });
        });
    };
    bind(btnFelvitel, &TfrmTallozasKiszabat::btnFelvitelClick);
    bind(btnTorol, &TfrmTallozasKiszabat::btnTorolClick);
    bind(btnModosit, &TfrmTallozasKiszabat::btnModositClick);
    bind(btnKiadas, &TfrmTallozasKiszabat::btnKiadasClick);
    bind(btnUj, &TfrmTallozasKiszabat::btnUjClick);
    bind(btnPrint, &TfrmTallozasKiszabat::btnPrintClick);
    bind(btnExport, &TfrmTallozasKiszabat::btnExportClick);
    bind(btnTap, &TfrmTallozasKiszabat::btnTapClick);
    bind(btnTapCs, &TfrmTallozasKiszabat::btnTapCsClick);
    // Closing only rejects the dialog. A started ration stays in the work tables, and FormShow can
    // resume it next time.
    connect(btnKilep, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a grid row clicks the modify button, which applies only in ration mode on views 3
    // and 4.
    widgets::ClickOnActivate(DBGrid1, btnModosit);
    widgets::ConnectHelpButton(btnSugo, QStringLiteral("TallozasKiszabat.htm"));
    widgets::ApplyFormConventions(this);

    // FormCreate: the tables of the active store room.
    db::Database& db = database();
    // Each table is opened on the active store room's copy of the named file.
    const auto table = [this, &db](const char* file) {
        return std::make_unique<db::Table>(db, m_ctx.RoomTable(QLatin1String(file)));
    };
    tblTmpKisz = table("TmpKiszabat.db");
    tblTmpKisz2 = table("TmpKiszabat_2.db");
    // The index is set before FormShow opens the totals.
    tblTmpKisz2->SetIndexName(F("OrderMegnevezes"));
    OpenLookupTables(m_ctx, tblAnyag, tblMertegys, tblFokszam, tblLeltar);
    tblKiszabat = table("Kiszabat.db");
    // Only Kiszabat.db is opened here. The work tables are opened in FormShow, and the stock list
    // after its stock is loaded.
    tblKiszabat->Open();

    ration::KiszabatContext kctx;
    kctx.aktivRaktar = m_ctx.AktivRaktar;
    kctx.munkaEv = m_ctx.WorkYear();
    kctx.loginUser = m_ctx.LoginUser;
    m_kiszabat = std::make_unique<ration::Kiszabat>(db, kctx);

    // View 0 means nothing is shown yet; the first press of the view button goes to view 1.
    View = 0;
    btnModosit->setEnabled(false);
    btnUj->setEnabled(false);
    btnKiadas->setEnabled(false);
    ModeText = kNormalMode;
    lblHiany->clear();
    frmTallozasKiszabat = this;
}

TfrmTallozasKiszabat::~TfrmTallozasKiszabat()
{
    // FormClose: the grid lets go of its dataset before the tables close.
    dsoGrid->setDataSet(nullptr);
    // When another screen has taken the pointer since, it is left alone.
    if (frmTallozasKiszabat == this)
        frmTallozasKiszabat = nullptr;
}

db::Database& TfrmTallozasKiszabat::database() const
{
    return m_ctx.Db();
}

bool TfrmTallozasKiszabat::LinesReady() const
{
    return m_kiszabat->linesReady();
}

int TfrmTallozasKiszabat::ShowModal()
{
    return ShowUnlessClosed(this, [this] { return FormShow(); });
}

// ---------------------------------------------------------------- opening

bool TfrmTallozasKiszabat::FormShow()
{
    // Closing and opening again rereads the totals, so `started` reflects what the table holds
    // right now; any total row at all counts as a started ration.
    tblTmpKisz2->Close();
    tblTmpKisz2->Open();
    const bool started = !tblTmpKisz2->IsEmpty();
    // The table is closed before DropStarted clears the started ration.
    const auto drop = [this] {
        tblTmpKisz2->Close();
        m_kiszabat->DropStarted();
    };
    // The work tables are the store room's: whose the started ration is, from when, and
    // its day and meals, which are the ration's own wherever it is resumed.
    const std::optional<ration::KiszabatGazda> gazda =
        started ? ration::ReadKiszabatGazda(database(), m_ctx.AktivRaktar) : std::nullopt;
    // This branch is also reached when the owner record cannot be read at all (gazda empty). The
    // user is warned, the started ration is dropped, and a new one begins without the resume
    // question.
    if (started && !(gazda && gazda->nap)) {
        // Its day is not known: issued on a guessed one it would take another day's stock.
        frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1, ration::KiszabatNincsNap(gazda), kOk);
        drop();
        return newRation();
    }
    // Whether its screen is open elsewhere is told now, just before the question.
    return OpenIssue(
        started, QStringLiteral("kiszabatot"), [this] { return newRation(); },
        [this, &gazda] { resume(gazda->valtozat); }, drop,
        started ? ration::KiszabatKerdes(database(), m_ctx.AktivRaktar, *gazda) : QString());
}

void TfrmTallozasKiszabat::warnIfUnseen()
{
    // The warning appears only when heldUnseen gives a reason, and that reason follows the fixed
    // text.
    if (const QString why = m_kiszabat->heldUnseen(); !why.isEmpty())
        frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1,
                               QStringLiteral("A többi munkaállomás nem fogja látni, hogy ennek a kiszabatnak a "
                                              "képernyője itt nyitva van:\r")
                                   + why,
                               kOk);
}

bool TfrmTallozasKiszabat::newRation()
{
    QDate datum;
    QStringList codes;
    // A false Kerdez means the user stopped. FormShow then returns false and the screen closes
    // without being shown.
    if (!TfrmUjKiszabat(m_ctx, this).Kerdez(datum, codes))
        return false;
    EtkKodok = codes;
    KiszabatDatum = datum;
    setInfoLabels();
    // A failed ini write throws db::DbError, so newRation leaves before stock is loaded and before
    // StartNew.
    writeIni();
    applyContext();
    m_kiszabat->LoadLeltar();
    // The stock list is reopened only after LoadLeltar, so the total dialogs look up the stock
    // just loaded.
    tblLeltar->Close();
    tblLeltar->Open();
    // StartNew follows applyContext, so the new ration is made with this day and these meals.
    m_kiszabat->StartNew();
    warnIfUnseen();
    ShowNezet1();
    return true;
}

void TfrmTallozasKiszabat::resume(qint64 valtozat)
{
    // From now on this screen holds the tables; one that held them before is refused. The
    // day and meals are the ration's, kept with the record, not this workstation's last.
    const ration::KiszabatNap nap = m_kiszabat->Resume(valtozat);
    warnIfUnseen();
    KiszabatDatum = nap.datum;
    EtkKodok = nap.etkKodok;
    setInfoLabels();
    enterRationMode();
    m_kiszabat->LoadLeltar();
    tblLeltar->Close();
    tblLeltar->Open();
    // Stock is refreshed before the shortage is checked, and the totals then show with the resumed
    // titles.
    m_kiszabat->RefreshKeszlet();
    Shortage = m_kiszabat->CheckShortage();
    showTotals(true);
    // The stored lines are taken as they are.
    m_kiszabat->setLinesReady(true);
    // The norm is computed only after the stored lines are marked ready.
    CalcNorma();
}

void TfrmTallozasKiszabat::setInfoLabels()
{
    ShowKiszabatInfo(*this, KiszabatDatum, EtkKodok);
}

void TfrmTallozasKiszabat::writeIni()
{
    IniFile& ini = *m_ctx.IniFile;
    // The date and each meal code go under keys made from "Etk-" and the code's index, with their
    // count. The file is flushed here, and a failed flush throws.
    WriteKiszabatIni(ini, kSection, QStringLiteral("Etk-"), KiszabatDatum, EtkKodok);
    QString error;
    if (!ini.UpdateFile(&error))
        throw db::DbError(error);
}

void TfrmTallozasKiszabat::applyContext()
{
    // The context is read, changed and set back whole, so the store room, work year and login user
    // set in the constructor are kept.
    ration::KiszabatContext ctx = m_kiszabat->context();
    ctx.kiszabatDatum = KiszabatDatum;
    ctx.etkKodok = EtkKodok;
    m_kiszabat->setContext(ctx);
}

// ---------------------------------------------------------------- modes and views

void TfrmTallozasKiszabat::enterRationMode()
{
    KiszabatMode = true;
    // Nothing in this screen enables the Kiszabat button again once ration mode is entered.
    btnTorol->setEnabled(false);
    btnModosit->setEnabled(true);
    btnUj->setEnabled(true);
    btnKiadas->setEnabled(true);
    // The panel's palette is recoloured so the mode can be seen.
    btnPrint->setEnabled(true);
    ModeText = kRationMode;
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, RationModeColour());
    Panel1->setPalette(p);
}

void TfrmTallozasKiszabat::btnTorolClick()
{
    enterRationMode();
    ShowNezet4();
}

void TfrmTallozasKiszabat::btnFelvitelClick()
{
    // CheckHeld may throw ration::TablesTaken before the view changes.
    m_kiszabat->CheckHeld();
    int next = View;
    // Outside ration mode: 0 goes to 1, 1 to 2, 2 to 3, 3 to 4 and 4 back to 1. In ration mode
    // only 3 and 4 switch to each other; on views 1 and 2 `next` equals View.
    if (!KiszabatMode)
        next = View == 0 || View == 4 ? 1 : View + 1;
    else if (View == 3)
        next = 4;
    else if (View == 4)
        next = 3;
    // In ration mode, a view that did not change is not drawn again.
    if (next != View || !KiszabatMode)
        showView(next);
}

void TfrmTallozasKiszabat::showView(int view)
{
    switch (view) {
    case 1: ShowNezet1(); break;
    case 2: ShowNezet2(); break;
    case 3: ShowNezet3(); break;
    case 4: ShowNezet4(); break;
    default: break;
    }
}

void TfrmTallozasKiszabat::setCaption()
{
    // The view's caption followed by the mode suffix, for example the view 4 caption followed by "
    // <Kiszabat mód>".
    setWindowTitle(ration::NezetCaption(View) + ModeText);
}

void TfrmTallozasKiszabat::setTapButtons(bool enabled)
{
    // A button is enabled only when its nutrient screen is registered as well.
    btnTap->setEnabled(enabled && bool(analysis::NutrientScreens::reszletes));
    btnTapCs->setEnabled(enabled && bool(analysis::NutrientScreens::csoportos));
}

void TfrmTallozasKiszabat::bindGrid(db::DataSet* ds, QStringList titles)
{
    BindKiszabatGrid(dsoGrid, DBGrid1, ds, titles);
}

void TfrmTallozasKiszabat::showQuery(int view, std::unique_ptr<db::DataSet> ds)
{
    View = view;
    // The grid is unbound before Query1 is replaced, so the model never holds the dataset that the
    // assignment destroys.
    bindGrid(nullptr, {});
    Query1 = std::move(ds);
    bindGrid(Query1.get(), ration::NezetTitles(view));
    setCaption();
    // Views 1 and 2 turn the nutrient buttons off.
    setTapButtons(false);
}

void TfrmTallozasKiszabat::ShowNezet1()
{
    showQuery(1, m_kiszabat->Nezet1DataSet());
}

void TfrmTallozasKiszabat::ShowNezet2()
{
    showQuery(2, m_kiszabat->Nezet2DataSet());
}

void TfrmTallozasKiszabat::ShowNezet3()
{
    View = 3;
    // The print table is dropped and created again: the grid lets go of it first.
    bindGrid(nullptr, {});
    Table1.reset();
    m_kiszabat->ShowNezet3();
    Table1 = m_kiszabat->Nezet3DataSet();
    bindGrid(Table1.get(), ration::NezetTitles(3));
    setCaption();
    setTapButtons(true);
    // Issuing is left to view 4 only.
    btnKiadas->setEnabled(false);
}

void TfrmTallozasKiszabat::ShowNezet4()
{
    View = 4;
    bindGrid(nullptr, {});
    const ration::Nezet4Result r = m_kiszabat->ShowNezet4();
    // The redistribution notices are shown before the totals are bound.
    for (const ration::Notice& n : r.redistribute.notices)
        Show(n);
    lblNorma->setText(r.norma.text());
    Shortage = r.shortage;
    showTotals(false);
    setTapButtons(true);
    // Only in ration mode, and never again after a successful issue.
    btnKiadas->setEnabled(KiszabatMode && !m_issued);
}

void TfrmTallozasKiszabat::showTotals(bool resumed)
{
    // View is set here as well, because resume reaches showTotals without going through
    // ShowNezet4.
    View = 4;
    QStringList titles = ration::NezetTitles(4);
    // A resumed ration's last column is titled "Mértékegység".
    if (resumed)
        titles.last() = QStringLiteral("Mértékegység");
    ShowTotalsGrid(*this, *tblTmpKisz2, titles);
    setCaption();
    // The warning is allowed here, and ShortageWarned keeps it to one showing.
    ShowShortage(*this, Shortage, true, ShortageWarned);
}

void TfrmTallozasKiszabat::updateShortageLabel()
{
    Shortage = m_kiszabat->CheckShortage();
    // After an edit only the label follows the shortage; the warning is not shown again.
    ShowShortage(*this, Shortage, false, ShortageWarned);
}

void TfrmTallozasKiszabat::CalcNorma()
{
    lblNorma->setText(m_kiszabat->CalcNorma().text());
}

void TfrmTallozasKiszabat::redistribute()
{
    for (const ration::Notice& n : m_kiszabat->RedistributeKiszabat().notices)
        Show(n);
}

void TfrmTallozasKiszabat::reloadTotals(const QString& fokSzam, const QString& nyilvSzam)
{
    // After Refresh the cursor goes back to the edited total by FokSzam and NyilvSzam. When both
    // are empty it stays where Refresh left it.
    tblTmpKisz2->Refresh();
    if (!fokSzam.isEmpty() || !nyilvSzam.isEmpty())
        tblTmpKisz2->Locate(QStringList{F("FokSzam"), F("NyilvSzam")}, QVariantList{fokSzam, nyilvSzam});
    dsoGrid->reload();
    DBGrid1->setFocus();
}

void TfrmTallozasKiszabat::reopenLines()
{
    tblTmpKisz->Close();
    tblTmpKisz->Open();
}

// ---------------------------------------------------------------- edits

void TfrmTallozasKiszabat::onTotalsOrLines(void (TfrmTallozasKiszabat::*totals)(), void (TfrmTallozasKiszabat::*lines)())
{
    // Outside ration mode, and on views 1 and 2, the edit buttons do nothing.
    if (!KiszabatMode)
        return;
    if (View == 4)
        (this->*totals)();
    else if (View == 3)
        (this->*lines)();
}

void TfrmTallozasKiszabat::btnModositClick()
{
    m_kiszabat->CheckHeld();
    onTotalsOrLines(&TfrmTallozasKiszabat::modifyTotal, &TfrmTallozasKiszabat::modifyLine);
}

void TfrmTallozasKiszabat::modifyTotal()
{
    QString fok, nyilv;
    // EditCurrentTotal returns false when there is no current row. Then nothing is redistributed
    // or reloaded.
    if (!EditCurrentTotal(dsoGrid, *tblTmpKisz2, fok, nyilv, [this] {
            TfrmUjKiszabat_mod dialog(m_ctx, opener(tblTmpKisz2.get()), this);
            dialog.ShowModify();
        }))
        return;
    // The order is redistribute, norm, shortage label, and last the reload onto the edited total.
    redistribute();
    CalcNorma();
    updateShortageLabel();
    reloadTotals(fok, nyilv);
}

void TfrmTallozasKiszabat::modifyLine()
{
    if (!Table1 || Table1->IsEmpty()) {
        widgets::Warning(widgets::msg::NincsKivalasztott);
        return;
    }
    // The line's Azon is read from the view 3 table, a separate dataset. The lines table is then
    // reopened and moved onto the same line.
    const qint64 azon = Table1->FieldByName(F("Azon")).AsInteger();
    reopenLines();
    if (!tblTmpKisz->Locate(F("Azon"), azon)) {
        widgets::Warning(widgets::msg::NincsKivalasztott);
        return;
    }
    {
        TfrmUjKiszabat_Mod3 dialog(m_ctx, opener(tblTmpKisz.get()), this);
        dialog.ShowModify();
    }
    // The repricing runs inside writeHeld. ShowNezet3 then replaces Table1, and the line is found
    // again by Azon so the grid returns to it.
    writeHeld([&] { ration::RepriceLine(database(), m_ctx.AktivRaktar, azon); });
    tblTmpKisz->Close();
    ShowNezet3();
    CalcNorma();
    if (Table1->Locate(F("Azon"), azon))
        dsoGrid->showCurrent();
    DBGrid1->setFocus();
}

KiszabatOpener TfrmTallozasKiszabat::opener(db::Table* target)
{
    // The dialogs get the lookup tables, the table they write, the Added flag they set on a save,
    // and a check that the work tables are still held.
    return {tblFokszam.get(), tblAnyag.get(), tblMertegys.get(), tblLeltar.get(), target, &Added,
            [this] { m_kiszabat->CheckHeld(); }};
}

void TfrmTallozasKiszabat::writeHeld(const std::function<void()>& write)
{
    // CheckHeld runs inside the transaction and before the write; if it throws, commit is never
    // reached.
    db::Transaction tx(database(), {m_ctx.AktivRaktar});
    m_kiszabat->CheckHeld();
    write();
    tx.commit();
}

QStringList TfrmTallozasKiszabat::chooseMeals(bool single)
{
    TfrmUjKiszabat dialog(m_ctx, this);
    // `single` asks for one meal; addLine uses that meal for the new line.
    return dialog.Valaszt(KiszabatDatum, EtkKodok, single);
}

void TfrmTallozasKiszabat::btnUjClick()
{
    m_kiszabat->CheckHeld();
    onTotalsOrLines(&TfrmTallozasKiszabat::addTotal, &TfrmTallozasKiszabat::addLine);
}

void TfrmTallozasKiszabat::addTotal()
{
    // No meal chosen means no dialog and no write.
    const QStringList meals = chooseMeals(false);
    if (meals.isEmpty())
        return;
    // Added is reset, so only a save in the dialog below counts.
    Added = false;
    {
        const widgets::GridFreeze freeze(dsoGrid);
        TfrmUjKiszabat_mod dialog(m_ctx, opener(tblTmpKisz2.get()), this);
        dialog.ShowNew();
    }
    // When nothing was added, the grid reloads once the freeze has ended, and nothing is written.
    if (!Added) {
        dsoGrid->reload();
        return;
    }
    // The new total is the current row.
    const ration::UjTetel total = CurrentTotal(*tblTmpKisz2);
    // The new total is split over the chosen meals of the ration's day, inside writeHeld.
    writeHeld([&] { ration::SplitNewTotal(database(), m_ctx.AktivRaktar, KiszabatDatum, total, EtkezesItems(meals)); });
    CalcNorma();
    updateShortageLabel();
    reloadTotals(total.fokSzam, total.nyilvSzam);
}

void TfrmTallozasKiszabat::addLine()
{
    const QStringList meals = chooseMeals(true);
    if (meals.isEmpty())
        return;
    reopenLines();
    Added = false;
    {
        TfrmUjKiszabat_Mod3 dialog(m_ctx, opener(tblTmpKisz.get()), this);
        dialog.ShowNew();
    }
    if (!Added)
        return;
    // The new line's Azon is read before the lines table closes.
    const qint64 azon = tblTmpKisz->FieldByName(F("Azon")).AsInteger();
    tblTmpKisz->Close();
    writeHeld([&] {
        ration::FillAddedLine(database(), m_ctx.AktivRaktar, azon, KiszabatDatum,
                              ration::EtkezesItem::FromText(meals.first()));
    });
    ShowNezet3();
    CalcNorma();
    Table1->First();
    dsoGrid->showCurrent();
    DBGrid1->setFocus();
}

// ---------------------------------------------------------------- issue

void TfrmTallozasKiszabat::btnKiadasClick()
{
    // KiadasMehet decides, with the shortage known, whether the issue goes ahead.
    if (!KiadasMehet(Shortage))
        return;

    ration::KiadasInput in;
    in.storeRoom = m_ctx.AktivRaktar;
    in.kiszabatDatum = KiszabatDatum;
    in.etkKodok = EtkKodok;
    in.today = QDate::currentDate();
    // The held version goes with the input, so the issue can refuse when another screen holds the
    // tables.
    in.valtozat = m_kiszabat->held();

    ration::KiadasResult r;
    {
        // The grid stands still while the work tables change under it.
        const widgets::GridFreeze freeze(dsoGrid);
        r = RunAutoKivetel(m_ctx, this, [&](ration::TfrmRaktarAutoKivetel& doc, const std::function<void()>& afterLine) {
            return ration::KiadKiszabat(database(), doc, in, afterLine);
        });
        // The totals are refreshed while the grid is still frozen.
        tblTmpKisz2->Refresh();
    }

    // A refusal means the tables were taken. The screen drops its data first and then shows why.
    if (r.refused) {
        tablesTaken();
        frmDialog->ShowMessage(QStringLiteral("HIBA!"), 2, r.refusal, kOk);
        return;
    }
    // When the issue neither was refused nor went through, KiadasHiba handles it, and the buttons
    // stay as they were.
    if (!r.issued) {
        KiadasHiba();
        return;
    }
    // Issued: nothing is left to change or to issue again, also after a change of view.
    m_issued = true;
    btnKiadas->setEnabled(false);
    btnModosit->setEnabled(false);
    btnUj->setEnabled(false);
    Shortage = false;
    lblHiany->clear();
    // The issue document is printed only when KiadasSikeres returns true; it is also given the
    // unknown VAT code flag.
    if (KiadasSikeres(QStringLiteral("A kiszabat sikeresen ki lett adva a raktárból."), r.unknownAfaKod))
        printIssueDocument(r.bizSzam);
}

void TfrmTallozasKiszabat::tablesTaken()
{
    // The tables hold another screen's ration now: nothing of it is shown under this
    // screen's date, meals and norm, and nothing here is left to issue or change.
    bindGrid(nullptr, {});
    Query1.reset();
    Table1.reset();
    btnKiadas->setEnabled(false);
    btnModosit->setEnabled(false);
    btnUj->setEnabled(false);
    // The Kiszabat and print buttons keep their state.
    setTapButtons(false);
}

void TfrmTallozasKiszabat::printIssueDocument(const QString& bizSzam)
{
    PrintAutoKivetel(m_ctx, this, KiszabatDatum, bizSzam);
}

// ---------------------------------------------------------------- print, export, nutrients

void TfrmTallozasKiszabat::btnPrintClick()
{
    // CheckHeld runs before any report is built.
    m_kiszabat->CheckHeld();
    const auto frame = [this](KiszabatReport& rep, db::DataSet* ds) {
        rep.Fill(m_ctx, ds, lblDatumTart->text(), lblEtkezesek->text());
    };
    // Builds a report of the given type on the stack, fills its frame and shows it.
    const auto show = [&]<class Report>(db::DataSet* ds) {
        Report rep;
        frame(rep, ds);
        shell::ShowReport(rep, m_ctx, this);
    };
    switch (View) {
    case 1: show.operator()<TqrpKisz01>(Query1.get()); break;
    case 2: show.operator()<TqrpKisz02>(Query1.get()); break;
    case 3: show.operator()<TqrpKisz04>(Table1.get()); break;
    case 4: {
        // Totals of 0 or less are not printed.
        const widgets::GridFreeze freeze(dsoGrid);
        // The restriction is made after the freeze, so it is undone first: all totals and the
        // first row come back while the grid is still frozen.
        const PrintedTotals restriction(*tblTmpKisz2);
        TqrpKiszabat rep;
        frame(rep, tblTmpKisz2.get());
        rep.label(F("QRLabel13"))->setText(lblHiany->text());
        rep.label(F("QRLabel14"))->setText(lblNorma->text());
        shell::ShowReport(rep, m_ctx, this);
        break;
    }
    // View 0 prints nothing.
    default: break;
    }
}

void TfrmTallozasKiszabat::btnExportClick()
{
    m_kiszabat->CheckHeld();
    // The file is "Kiszabat" followed by the view number and ".csv"; before any view is shown
    // nothing is written.
    ExportView(this, dsoGrid, View, QStringLiteral("Kiszabat"));
}

void TfrmTallozasKiszabat::btnTapClick()
{
    // The screen opens only when it is registered, for the ration's day.
    if (const auto& open = analysis::NutrientScreens::reszletes)
        open(this, m_ctx, KiszabatDatum);
}

void TfrmTallozasKiszabat::btnTapCsClick()
{
    if (const auto& open = analysis::NutrientScreens::csoportos)
        open(this, m_ctx, KiszabatDatum);
}

}  // namespace gabrolix::rationforms
