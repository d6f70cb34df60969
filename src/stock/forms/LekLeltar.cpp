/*
 * Builds the inventory list screen and its print. The constructor lays out the controls, and
 * FormCreate opens a connection-private Leltar.db table, fills the year and main-account boxes and
 * binds the grid columns. CalcLeltar has stock::CalcLeltar compute the book stock, writes the rows
 * into the private table inside a transaction and reopens it. chkNullasClick then filters the
 * table for zero quantities and the chosen account, and sums the visible value, VAT and gross into
 * the status line. btnNyomtatClick prints that same filtered, ordered table through TqrpLeltar,
 * whose Fill switches off the value fields on an empty sheet and the VAT and gross fields without
 * ShowAFA.
 */
#include "stock/forms/LekLeltar.h"
#include "report/Columns.h"
#include "master/forms/Lookups.h"

#include "base/HuFormat.h"
#include "base/Money.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/PrivateTable.h"
#include "master/forms/CodeTable.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/Leltar.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/RunState.h"
#include "widgets/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::stockforms {

using widgets::Button;

namespace {


// The report's columns: title, field, width, mask; the value columns by name.
report::Column Col(const char* heading, const char16_t* caption, const char* text, const char* field, double width,
                   const char* mask = "")
{
    // heading and text name the heading label and the detail field of the column; Fill later finds
    // those elements by exactly these names.
    return {.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = width,
            .mask = QLatin1String(mask), .heading = QLatin1String(heading), .text = QLatin1String(text)};
}
// The element names here (qrdNyilvAr, qrlAfaCim, qrdKeszletAFA and the rest) must stay equal to
// the names Fill lists, because Fill looks each of them up with find.
const std::vector<report::Column> kColumns = {
    Col("QRLabel4", u"Fők sz", "QRDBText1", "FokSzam", 12),
    Col("QRLabel5", u"Azonosító", "QRDBText2", "NyilvSzam", 18),
    Col("QRLabel6", u"Anyag megnevezése", "QRDBText3", "Megnevezes", 44),
    Col("QRLabel7", u"Mért.e.", "QRDBText4", "Mertekegyseg", 12),
    Col("QRLabel8", u"Nyilvánt. ár", "qrdNyilvAr", "NyilvAr", 20, "###,###,##0.00"),
    Col("QRLabel9", u"Készlet", "qrdKeszletMenny", "KeszletMenny", 21, "###,###,##0.000"),
    Col("QRLabel10", u"Készlet érték", "qrdKeszletErtek", "KeszletErtek", 24, "###,###,##0.00"),
    Col("qrlAfaCim", u"ÁFA", "qrdKeszletAFA", "KeszletAFA", 19, "###,###,##0.00"),
    Col("qrlBruttoCim", u"Bruttó", "qrdKeszletBrutto", "KeszletBrutto", 20, "###,###,##0.00"),
};

}  // namespace

// ---------------------------------------------------------------- report

TqrpLeltar::TqrpLeltar() : Report(QStringLiteral("qrpLeltar"))
{
    auto* head = QueryPageHeader(*this, QStringLiteral("Anyagleltár"), 36);
    // Left blank here; Fill puts the inventory date or "Üres ív" into it.
    head->addLabel(QStringLiteral("qrlDatum"), QString(), {45, 27.5, 0, 0})->setFont({.size = 11, .bold = true});

    auto* titles = head->addChild(QStringLiteral("ChildBand1"), 8);
    auto* detail = addDetail(QStringLiteral("QRBand2"), 6);
    report::AddColumns(titles, detail, kColumns, {.gap = 1, .headingPt = 8, .textPt = 8});
    titles->addHLine(QStringLiteral("QRShape1"), {0, 7, report::kPortraitWidth, 0});

    auto* summary = ListSummary(*this, 20, "QRLabel11", "QRLabel12");
    // The three sums are named QRExpr2 to QRExpr4. Fill disables all three on an empty sheet, and
    // the VAT and gross sums when VAT is not shown.
    AddMoneySums(summary,
                 {{"QRExpr2", "KeszletErtek", u"Készlet érték: ", 100, 2, 90},
                  {"QRExpr3", "KeszletAFA", u"ÁFA: ", 100, 7, 90},
                  {"QRExpr4", "KeszletBrutto", u"Bruttó: ", 100, 12, 90}},
                 true);

    // The signature footer.
    shell::AddSignatureBand(summary, report::kPortraitWidth, {.title = 9});
}

// Both loops only disable elements and nothing is enabled again. With emptySheet false and showAfa
// false, the value columns still print while the VAT and gross ones do not.
void TqrpLeltar::Fill(const QString& datum, bool emptySheet, bool showAfa)
{
    label(QStringLiteral("qrlDatum"))->setText(datum);
    for (const char* name : {"qrdNyilvAr", "qrdKeszletMenny", "qrdKeszletErtek", "qrdKeszletAFA", "qrdKeszletBrutto",
                             "QRExpr2", "QRExpr3", "QRExpr4"})
        find(QLatin1String(name))->setEnabled(!emptySheet);
    if (!showAfa)
        for (const char* name : {"qrlAfaCim", "qrlBruttoCim", "qrdKeszletAFA", "qrdKeszletBrutto", "QRExpr3", "QRExpr4"})
            find(QLatin1String(name))->setEnabled(false);
}

// ---------------------------------------------------------------- screen

TfrmLekLeltar::TfrmLekLeltar(shell::WorkContext& ctx, QWidget* parent) : QueryScreen(ctx, QStringLiteral("lekleltar.htm"), parent)
{
    setObjectName(QStringLiteral("frmLekLeltar"));
    setWindowTitle(QStringLiteral("Anyagleltár lista"));
    resize(900, 560);

    auto* lblEv = new QLabel(QStringLiteral("Év:"), this);
    cmbEv = widgets::Named(new QComboBox(this), "cmbEv");
    MakeYearBox(cmbEv);
    lblEv->setBuddy(cmbEv);
    auto* lblDatum = new QLabel(QStringLiteral("Dátum:"), this);
    dtpDatum = QueryDateBox(this, "dtpDatum");
    lblDatum->setBuddy(dtpDatum);
    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("Indít"));
    BitBtn1->setDefault(true);

    chkNullas = widgets::Named(new QCheckBox(QStringLiteral("Nullás tételeket is mutassa"), this), "chkNullas");
    chkFokSzam = widgets::Named(new QCheckBox(QStringLiteral("Főkönyvi számra szűrés"), this), "chkFokSzam");
    dbcFokSzam = widgets::Named(new QComboBox(this), "dbcFokSzam");
    comOrder = widgets::Named(new QComboBox(this), "comOrder");
    comOrder->addItems({QStringLiteral("Fők. szám + nyilv. szám szerint rendez"), QStringLiteral("Megnevezés szerint rendez")});

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1");
    dsoLeltar = widgets::Named(new widgets::DataSetModel(this), "dsoLeltar");

    pnlStatus = StatusPanel(this);

    auto* buttonRow = makeQueryButtons();

    auto* top = QueryRow({lblEv, cmbEv, 12, lblDatum, dtpDatum, 12, BitBtn1, kStretch});
    auto* filters = QueryRow({chkNullas, 12, chkFokSzam, dbcFokSzam, kStretch, comOrder});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(filters);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(pnlStatus);
    layout->addLayout(buttonRow);

    FormCreate();

    // The three filter controls below all lead to chkNullasClick, which filters and sums the
    // stored rows again without a new run.
    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmLekLeltar::CalcLeltar));
    connect(chkNullas, &QCheckBox::clicked, this, widgets::GuardedSlot(this, &TfrmLekLeltar::chkNullasClick));
    connect(chkFokSzam, &QCheckBox::clicked, this, widgets::GuardedSlot(this, &TfrmLekLeltar::chkNullasClick));
    connect(dbcFokSzam, &QComboBox::activated, this, widgets::GuardedSlot(this, &TfrmLekLeltar::chkNullasClick));
    connect(comOrder, &QComboBox::currentIndexChanged, this,
            [this](int entry) { widgets::Guarded(this, [&] { comOrderChange(entry); }); });
    // A new year moves the date box into that year.
    connect(cmbEv, &QComboBox::currentTextChanged, this, widgets::GuardedSlot(this, &TfrmLekLeltar::cmbEvChange));
    connectQueryButtons();
    // The filters and the order act on the shown rows at once; the year and the day are the run's.
    watchRun({cmbEv, dtpDatum});
    runState->ShowsGrid(dsoLeltar);
    runState->ShowsFigures({pnlStatus});
    widgets::ApplyFormConventions(this);
}

TfrmLekLeltar::~TfrmLekLeltar()
{
    // The grid must not read a closed table while it goes.
    DBGrid1->setModel(nullptr);
    if (tblLeltar)
        tblLeltar->Close();
}

void TfrmLekLeltar::FormCreate()
{
    db::Database& db = m_ctx.Db();
    // Empty until "Indít".
    m_result = std::make_unique<db::PrivateTable>(db, QStringLiteral("Leltar.db"));
    tblLeltar = &m_result->dataset();
    // Closed right after creation so nothing is listed before the first run; visibleRows then
    // gives 0 and the print stays off.
    tblLeltar->Close();
    setExport(tblLeltar, dsoLeltar, QStringLiteral("Leltar.csv"), ExportGrid::Reselect);
    tblLeltar->SetIndexFieldNames(QStringLiteral("FokSzam;NyilvSzam"));

    {
        // The blocker keeps filling the combo from firing cmbEvChange. The date is set once here
        // from the returned year, or from the work year when no year came back.
        const QSignalBlocker block(cmbEv);
        const std::optional<int> year = FillEvCombo(m_ctx, cmbEv);
        setDatumForYear(year.value_or(m_ctx.WorkYear()));
    }

    {
        master::FillKeyNameBox(dbcFokSzam, master::FokszamLookup(db, m_ctx.AktivRaktar));
        // The default main account is selected when the lookup holds it; otherwise the first entry
        // is.
        const int wanted = dbcFokSzam->findData(m_ctx.GetDefaultFokszam());
        dbcFokSzam->setCurrentIndex(wanted >= 0 ? wanted : 0);
    }

    const bool showAfa = m_ctx.GetShowAFA();
    dsoLeltar->setDataSet(tblLeltar, {
        QueryColumn("FokSzam", u"Fk. sz.", 50),
        QueryColumn("NyilvSzam", u"Azon.", 50),
        QueryColumn("Megnevezes", u"Anyagnév", 220),
        QueryColumn("KeszletMenny", u"Készlet", 90, kQuantityMask),
        QueryColumn("Mertekegyseg", u"Me.", 45),
        QueryColumn("NyilvAr", u"Nyilv. ár", 80, kMoneyMask),
        QueryColumn("KeszletErtek", u"Készlet érték", 100, kMoneyMask),
        QueryColumn("KeszletAFA", u"ÁFA", 80, kMoneyMask),
        QueryColumn("KeszletBrutto", u"Bruttó", 100, kMoneyMask),
        QueryColumn("Szorzo", u"Szorzó", 60, QStringLiteral("0.###"))
    });
    dsoLeltar->attach(DBGrid1);
    // kColAfa (7) and kColBrutto (8) are zero-based positions in the column list above, KeszletAFA
    // and KeszletBrutto; reordering that list means changing them too.
    DBGrid1->setColumnHidden(kColAfa, !showAfa);
    DBGrid1->setColumnHidden(kColBrutto, !showAfa);

    btnNyomtat->setEnabled(false);
    m_emptySheet = false;
}

void TfrmLekLeltar::setDatumForYear(int year)
{
    const QDate today = QDate::currentDate();
    // The minimum is lowered first because setDate is held to the current minimum, so an earlier
    // year's January 1 would otherwise be raised to the old limit. The current year gets today;
    // any other year gets its January 1, and that day becomes the lowest date that can be chosen.
    dtpDatum->setMinimumDate(QDate(1900, 1, 1));
    dtpDatum->setDate(year == today.year() ? today : QDate(year, 1, 1));
    dtpDatum->setMinimumDate(QDate(year, 1, 1));
}

void TfrmLekLeltar::ShowEmptyLeltarIv()
{
    // The mode lasts for the life of the screen; the print reads it to show "Üres ív" instead of
    // the date.
    m_emptySheet = true;
    m_helpTopic = QStringLiteral("leltariv.htm");
    setWindowTitle(QStringLiteral("Üres leltárív nyomtatása"));
    // Zero-quantity rows are listed too, so the sheet covers every material.
    chkNullas->setChecked(true);
    widgets::ExecModal(this);
}

void TfrmLekLeltar::CalcLeltar()
{
    // Nothing is cleared or run when the year box or the screen's fields are not accepted.
    if (!CheckYearBox(cmbEv) || !runState->FieldsTaken(this))
        return;
    {
        // Running, the progress message and the freeze end at the closing brace, so Ran and
        // chkNullasClick run with the grid attached again.
        const widgets::RunState::Running running(*runState, BitBtn1);
        const shell::ProgressMessage progress;
        // A failed run leaves the grid attached again, over whatever the table holds.
        const widgets::GridFreeze freeze(dsoLeltar, [this] {
            if (!tblLeltar->Active())
                tblLeltar->Open();
        });
        // The filter is dropped and the table closed before its rows are rewritten.
        tblLeltar->SetFiltered(false);
        tblLeltar->SetFilter(QString());
        tblLeltar->Close();

        stock::LeltarParams p;
        p.datum = dtpDatum->date();
        // A year box that reads no year sends 0.
        p.selectedYear = EvOf(cmbEv).value_or(0);
        p.munkaEv = m_ctx.WorkYear();
        p.storeRoom = m_ctx.AktivRaktar;
        const stock::LeltarResult r = stock::CalcLeltar(m_ctx.Db(), p, true);
        {
            db::Transaction tx(m_ctx.Db(), std::vector<int>{});  // writes only the private table
            stock::WriteLeltarRows(m_ctx.Db(), m_result->sql(), r.rows);
            tx.commit();
        }
        // An earlier year is counted to its own end only: the box and the print show that day.
        if (r.end != p.datum)
            dtpDatum->setDate(r.end);

        // Reopening reads the rows just written, and First makes the first of them current.
        tblLeltar->Open();
        tblLeltar->First();
    }
    runState->Ran(false);
    // Applies the current filters to the new rows, sums them and sets whether printing is
    // possible.
    chkNullasClick();
}

int TfrmLekLeltar::visibleRows()
{
    // Before the first run the table is closed, which counts as no rows.
    return tblLeltar->Active() ? tblLeltar->RecordCount() : 0;
}

void TfrmLekLeltar::chkNullasClick()
{
    QStringList parts;
    // With the box unchecked, rows whose quantity is 0 are hidden.
    if (!chkNullas->isChecked())
        parts << QStringLiteral("KeszletMenny<>0");
    if (chkFokSzam->isChecked())
        parts << QStringLiteral("FokSzam = :fok");  // the code bound, never pasted into the text
    // With both conditions set the filter reads "KeszletMenny<>0 and FokSzam = :fok"; with neither
    // set the text is empty and filtering is switched off below.
    tblLeltar->SetFilter(parts.join(QStringLiteral(" and ")),
                         {{QStringLiteral(":fok"), dbcFokSzam->currentData().toString()}});
    tblLeltar->SetFiltered(!parts.isEmpty());

    // Each visible row's value is turned into Money before it is added, so the totals accumulate
    // in Money rather than in doubles.
    Money ertek, afa, brutto;
    if (tblLeltar->Active()) {
        const int n = tblLeltar->RecordCount();
        const int fe = tblLeltar->FieldIndex(QStringLiteral("KeszletErtek"));
        const int fa = tblLeltar->FieldIndex(QStringLiteral("KeszletAFA"));
        const int fb = tblLeltar->FieldIndex(QStringLiteral("KeszletBrutto"));
        for (int i = 0; i < n; ++i) {
            ertek += Money::fromDouble(tblLeltar->ValueAt(i, fe).toDouble());
            afa += Money::fromDouble(tblLeltar->ValueAt(i, fa).toDouble());
            brutto += Money::fromDouble(tblLeltar->ValueAt(i, fb).toDouble());
        }
        // Summing read rows by position; the list is then shown from its first row.
        tblLeltar->First();
    }
    m_ertek = ertek.toDouble();
    m_afa = afa.toDouble();
    m_brutto = brutto.toDouble();
    QString status = QStringLiteral("Napi készletérték: ") + hu::FormatMoney(m_ertek);
    if (m_ctx.GetShowAFA())
        status += QStringLiteral(" ÁFA:") + hu::FormatMoney(m_afa) + QStringLiteral(" Brutto:") + hu::FormatMoney(m_brutto);
    // After a failed run the table's rows are no result to sum.
    pnlStatus->setText(runState->Failed() ? QString() : status);
    dsoLeltar->reload();
    // The print is enabled only while the filters leave at least one row.
    runState->Printable(visibleRows() > 0);
}

void TfrmLekLeltar::comOrderChange(int entry)
{
    // Entry 1 orders by the OrderMegn index (name); any other entry restores the account and
    // number order also set in FormCreate.
    if (entry == 1)
        tblLeltar->SetIndexName(QStringLiteral("OrderMegn"));
    else
        tblLeltar->SetIndexFieldNames(QStringLiteral("FokSzam;NyilvSzam"));
    dsoLeltar->reload();
}

void TfrmLekLeltar::cmbEvChange()
{
    // A year box that reads no year leaves the date as it is.
    if (const std::optional<int> year = EvOf(cmbEv))
        setDatumForYear(*year);
}

void TfrmLekLeltar::btnNyomtatClick()
{
    // Nothing is printed with no visible rows, or when runState, which watches the year and date
    // boxes, reports the list as stale.
    if (visibleRows() == 0 || runState->Stale())
        return;
    TqrpLeltar rep;
    // The report reads the table as the grid shows it, with the same filter and order.
    rep.setDataSet(tblLeltar);
    shell::FillReportHeader(rep, m_ctx);
    rep.Fill(m_emptySheet ? QStringLiteral("Üres ív") : hu::DateToStr(dtpDatum->date()), m_emptySheet,
             m_ctx.GetShowAFA());
    shell::ShowReport(rep, m_ctx, this);
    dsoLeltar->showCurrent();
}

}  // namespace gabrolix::stockforms
