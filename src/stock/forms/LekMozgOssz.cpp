/*
 * Builds the movement-summary screen and its printed report. The constructor lays out the date
 * range, the saved-period combo, the opening-item checkbox and a grid bound to qryMozgOssz, then
 * proposes a new period. BitBtn1Click reruns the query for the chosen dates and sums it into
 * m_sums, and showSums writes the nine totals into the status labels. btnNyomtatClick passes those
 * label texts, in kTotalNames order, to TqrpMozgOssz::Fill. The combo and m_tablok share one
 * indexing: entry 0 is "Új tabló" and entry i is m_tablok[i-1], so fillTablo must rebuild both
 * together.
 */
#include "stock/forms/LekMozgOssz.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "report/Columns.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/RunState.h"
#include "widgets/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace gabrolix::stockforms {

using widgets::Button;

namespace {

// Always entry 0 of cmbTablo, meaning a period not yet saved, so saved periods start at entry 1.
const QString kUjTablo = QStringLiteral("Új tabló");
// The floor used while moving the date limits, and the lower limit when a proposal has none.
const QDate kNoLimit(1900, 1, 1);

// An empty mask prints the field as plain text; the money columns pass a grouped two-decimal mask.
report::Column Col(const char16_t* caption, const char* field, double width, const char* mask = "")
{
    return {.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = width,
            .mask = QLatin1String(mask)};
}

// The nine totals in the order of the print's rows: receipts, issues, balance; net, VAT, gross.
std::vector<widgets::GridColumn> GridColumns()
{
    return {QueryColumn("Datum", u"Dátum", 90),           QueryColumn("BizSzam", u"Bizonylatszám", 100),
            QueryColumn("Mozgnem", u"Biz. tip.", 60),     QueryColumn("PartAzon", u"Partner kód", 80),
            QueryColumn("BK", u"Irány", 50),              QueryColumn("Netto", u"Nettó érték", 120, kMoneyMask),
            QueryColumn("Afa", u"ÁFA érték", 110, kMoneyMask), QueryColumn("Brutto", u"Bruttó érték", 120, kMoneyMask)};
}

// Row-major as r * 3 + c, with rows receipts, issues and balance and columns net, VAT and gross:
// index 4 is row 1, column 1, "qrlAki". The constructor and Fill both index it, and
// btnNyomtatClick must pass its totals in this same order.
const char* const kTotalNames[] = {"qrlNbe", "qrlAbe", "qrlBbe", "qrlNki", "qrlAki", "qrlBki", "qrlNegy", "qrlAegy", "qrlBegy"};

}  // namespace

// ---------------------------------------------------------------- report

TqrpMozgOssz::TqrpMozgOssz() : Report(QStringLiteral("qrpMozgOssz"))
{
    // The page header with the title; the parameter block and the column titles hang below it as
    // child bands.
    auto* head = QueryPageHeader(*this, QStringLiteral("Mozgás összesítő"), 32);

    // The framed parameter block.
    auto* params = head->addChild(QStringLiteral("ChildBand3"), 16);
    params->addRect(QStringLiteral("QRShape3"), {0, 1, report::kPortraitWidth, 14});
    params->addLabel(QStringLiteral("QRLabel3"), QStringLiteral("Paraméterek:"), {2, 2, 40, 5})->setBold(true);
    // Left empty here; Fill writes the period and the saved-period number into these two labels.
    params->addLabel(QStringLiteral("qrlDatum"), QString(), {2, 8, 90, 5});
    params->addLabel(QStringLiteral("qrlPartner"), QString(), {100, 8, 88, 5});

    auto* titles = params->addChild(QStringLiteral("ChildBand1"), 8);
    auto* detail = addDetail(QStringLiteral("QRBand2"), 5);
    // Each column puts its caption in the titles band and its field in the detail band, at the
    // same x.
    report::AddColumns(titles, detail,
                       {Col(u"Biz. szám", "BizSzam", 22), Col(u"Dátum", "Datum", 24), Col(u"Mozg. tip.", "Mozgnem", 18),
                        Col(u"Partnerkód", "PartAzon", 22), Col(u"B/K", "BK", 12),
                        Col(u"Nettó érték", "Netto", 32, "###,###,##0.00"), Col(u"ÁFA", "Afa", 28, "###,###,##0.00"),
                        Col(u"Bruttó érték", "Brutto", 32, "###,###,##0.00")},
                       {.gap = 1, .headingPt = 8, .textPt = 8});
    titles->addHLine(QStringLiteral("QRShape1"), {0, 7, report::kPortraitWidth, 0});

    auto* summary = ListSummary(*this, 34, "QRLabel31", "QRLabel32");
    // The x of the net, VAT and gross columns, shared by the headings and by every value row below
    // them.
    const double xs[] = {84, 120, 156};
    const char16_t* heads[] = {u"Nettó", u"ÁFA", u"Bruttó"};
    for (int c = 0; c < 3; ++c)
        summary->addLabel(QStringLiteral("QRLabel%1").arg(36 + c), QString::fromUtf16(heads[c]), {xs[c], 8, 34, 5})
            ->setAlignment(report::kTopRight);
    const char16_t* rows[] = {u"Terhelés (be) összesen:", u"Jóváírás (ki) összesen:", u"Mindösszesen:"};
    for (int r = 0; r < 3; ++r) {
        // The three rows sit 6 apart, at y 14, 20 and 26, below the headings at y 8.
        const double y = 14 + r * 6;
        auto* caption = summary->addLabel(QStringLiteral("QRLabel%1").arg(33 + r), QString::fromUtf16(rows[r]),
                                          {0, y, 60, 5});
        caption->setBold(r == 2);
        for (int c = 0; c < 3; ++c) {
            // For r = 2, c = 0 this is kTotalNames[6], "qrlNegy", the net balance on the bold last
            // row.
            auto* v = summary->addLabel(QLatin1String(kTotalNames[r * 3 + c]), QString(), {xs[c], y, 34, 5});
            v->setAlignment(report::kTopRight);
            v->setBold(r == 2);
            // A year of a large kitchen runs to ten digits: smaller, never cut or over its neighbour.
            v->setFit(7, false);
        }
    }
    shell::AddSignatureBand(summary, report::kPortraitWidth, {.title = 9});
}

void TqrpMozgOssz::Fill(const QString& datum, const QString& tablo, const QStringList& totals)
{
    label(QStringLiteral("qrlDatum"))->setText(datum);
    label(QStringLiteral("qrlPartner"))->setText(tablo);
    // A shorter list leaves the remaining totals empty, and a longer one has its extra entries
    // ignored.
    for (int i = 0; i < 9 && i < totals.size(); ++i)
        label(QLatin1String(kTotalNames[i]))->setText(totals[i]);
}

// ---------------------------------------------------------------- screen

TfrmLekMozgOssz::TfrmLekMozgOssz(shell::WorkContext& ctx, QWidget* parent) : QueryScreen(ctx, QStringLiteral("LekMozgOssz.htm"), parent)
{
    setObjectName(QStringLiteral("frmLekMozgOssz"));
    setWindowTitle(QStringLiteral("Mozgás összesítő"));
    resize(900, 600);

    dtpDatumtol = QueryDateBox(this, "dtpDatumtol");
    dtpDatumig = QueryDateBox(this, "dtpDatumig");
    auto* lblTol = new QLabel(QStringLiteral("Dátumtól"), this);
    lblTol->setBuddy(dtpDatumtol);
    auto* lblIg = new QLabel(QStringLiteral("Dátumig"), this);
    lblIg->setBuddy(dtpDatumig);
    cmbTablo = widgets::Named(new QComboBox(this), "cmbTablo");
    auto* lblTablo = new QLabel(QStringLiteral("Tablószám:"), this);
    lblTablo->setBuddy(cmbTablo);
    SpeedButton2 = widgets::Named(new QToolButton(this), "SpeedButton2");
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton2->setToolTip(QStringLiteral("Tabló mentése"));
    chkNyito = widgets::Named(new QCheckBox(QStringLiteral("Nyitó tétel beszámítása"), this), "chkNyito");
    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("Indít"));

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1");
    dsoMozgOssz = widgets::Named(new widgets::DataSetModel(this), "dsoMozgOssz");

    // The status panel: receipts, issues, balance; net, VAT, gross.
    auto* status = new QGridLayout;
    // The status grid is laid out transposed from the print: its rows are net, VAT and gross, and
    // its columns are receipts, issues and balance.
    const struct {
        const char16_t* caption;
        QLabel** label;
        const char* name;
    } totals[] = {{u"Nettó (BE):", &lblNbe, "lblNbe"},   {u"Nettó (KI):", &lblNki, "lblNki"},
                  {u"Nettó össz:", &lblNegy, "lblNegy"}, {u"Áfa (BE): ", &lblAbe, "lblAbe"},
                  {u"Áfa (KI):", &lblAki, "lblAki"},     {u"Áfa össz:", &lblAegy, "lblAegy"},
                  {u"Bruttó (BE): ", &lblBbe, "lblBbe"}, {u"Bruttó (KI):", &lblBki, "lblBki"},
                  {u"Bruttó össz:", &lblBegy, "lblBegy"}};
    for (int i = 0; i < 9; ++i) {
        // Each caption goes in an even grid column and its value in the next one: i = 5 gives row
        // 1, col 2, "Áfa össz:" in column 4 and lblAegy in column 5.
        const int row = i / 3, col = i % 3;
        status->addWidget(new QLabel(QString::fromUtf16(totals[i].caption), this), row, col * 2);
        *totals[i].label = new QLabel(hu::FormatMoney(0), this);
        (*totals[i].label)->setObjectName(QLatin1String(totals[i].name));
        (*totals[i].label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*totals[i].label)->setMinimumWidth(130);
        status->addWidget(*totals[i].label, row, col * 2 + 1);
    }
    status->setHorizontalSpacing(16);
    // The empty seventh column takes the spare width, so the six figure columns stay packed to the
    // left.
    status->setColumnStretch(6, 1);

    auto* buttons = makeQueryButtons();

    auto* top = QueryRow({lblTol, dtpDatumtol, 8, lblIg, dtpDatumig, SpeedButton2, 16, lblTablo, cmbTablo, 16, chkNyito,
                          kStretch, BitBtn1});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);

    // FormCreate.
    qryMozgOssz = std::make_unique<db::Query>(m_ctx.Db(), stock::MozgOsszSql(m_ctx.AktivRaktar, false));
    setExport(qryMozgOssz.get(), dsoMozgOssz, QStringLiteral("MozgOssz.csv"));
    dsoMozgOssz->setDataSet(qryMozgOssz.get(), GridColumns());
    dsoMozgOssz->attach(DBGrid1);
    // Nothing is printable before a run; btnNyomtatClick checks the result again on its own.
    btnNyomtat->setEnabled(false);
    // Selects "Új tabló", so propose then sets the dates of a new period.
    fillTablo(kUjTablo);
    propose();

    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmLekMozgOssz::BitBtn1Click));
    // QComboBox emits activated only on a user's choice, so fillTablo's refilling does not reach
    // cmbTabloChange, and SpeedButton2Click calls it directly.
    connect(cmbTablo, &QComboBox::activated, this,
            [this](int entry) { widgets::Guarded(this, [&] { cmbTabloChange(entry); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, widgets::GuardedSlot(this, &TfrmLekMozgOssz::SpeedButton2Click));
    connectQueryButtons();
    watchRun({dtpDatumtol, dtpDatumig, cmbTablo, chkNyito});
    runState->ShowsGrid(dsoMozgOssz);
    runState->ShowsFigures({lblNbe, lblNki, lblNegy, lblAbe, lblAki, lblAegy, lblBbe, lblBki, lblBegy});
    widgets::ApplyFormConventions(this);
}

TfrmLekMozgOssz::~TfrmLekMozgOssz()
{
    // The grid is detached from its model here, before the members, qryMozgOssz among them, are
    // destroyed.
    DBGrid1->setModel(nullptr);
}

void TfrmLekMozgOssz::fillTablo(const QString& select)
{
    // Read again from the database on each call, so periods saved on another workstation appear
    // too.
    m_tablok = stock::TabloList(m_ctx.Db(), m_ctx.AktivRaktar);
    // Keeps the clearing and refilling from emitting index changes.
    const QSignalBlocker block(cmbTablo);
    cmbTablo->clear();
    cmbTablo->addItem(kUjTablo);
    for (const stock::Tablo& t : m_tablok)
        cmbTablo->addItem(t.tabloszam);
    // findText gives -1 for a number that is not in the list, which falls back to entry 0, "Új
    // tabló".
    cmbTablo->setCurrentIndex(std::max(0, cmbTablo->findText(select)));
}

void TfrmLekMozgOssz::setPeriod(const QDate& lowest, const QDate& from, const QDate& to)
{
    // The limit first opened wide, so neither date is pulled to an old limit on its way.
    for (QDateEdit* box : {dtpDatumtol, dtpDatumig})
        box->setMinimumDate(kNoLimit);
    dtpDatumtol->setDate(from);
    dtpDatumig->setDate(to);
    // Only now the real limit: with a limit of 2024-01-01 still set, a new start of 2023-07-01
    // would have been raised to the limit.
    for (QDateEdit* box : {dtpDatumtol, dtpDatumig})
        box->setMinimumDate(lowest);
}

void TfrmLekMozgOssz::propose()
{
    const stock::TabloProposal p =
        stock::ProposeTablo(m_ctx.Db(), m_ctx.AktivRaktar, m_ctx.WorkYear(), QDate::currentDate());
    // Without a lower limit in the proposal, the dates can go back to 1900.
    setPeriod(p.lowerLimit.value_or(kNoLimit), p.from, p.to);
}

void TfrmLekMozgOssz::cmbTabloChange(int entry)
{
    // For example, with three saved periods, entries 1 to 3 are saved and entry 2 reads
    // m_tablok[1]; entry 0 or -1 means a new period.
    const bool saved = entry > 0 && entry <= int(m_tablok.size());
    // A saved period's dates are fixed: they cannot be edited or saved again until "Új tabló" is
    // chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{dtpDatumtol, dtpDatumig, SpeedButton2})
        w->setEnabled(!saved);
    if (!saved) {
        propose();
        return;
    }
    const stock::Tablo& t = m_tablok[size_t(entry - 1)];
    // The saved opening date is also the lower limit, so the start cannot fall before it.
    setPeriod(t.nyitoDatum, t.nyitoDatum, t.zaroDatum);
}

void TfrmLekMozgOssz::SpeedButton2Click()
{
    const stock::TabloSave s =
        stock::SaveTablo(m_ctx.Db(), m_ctx.AktivRaktar, dtpDatumtol->date(), dtpDatumig->date());
    if (!s.saved) {
        widgets::Message(s.refusal->caption, s.refusal->kind, s.refusal->text, {QStringLiteral("OK")});
        // Only an overlap refusal reloads the list and proposes a fresh period; any other refusal
        // leaves the dates for correction.
        if (s.refusal->id == stock::MessageId::TabloOverlap) {
            // Another workstation saved a period meanwhile: its number is offered, and the next start.
            fillTablo(kUjTablo);
            propose();
        } else {
            dtpDatumig->setFocus();
        }
        return;
    }
    // Selects the number that was just saved; cmbTabloChange then locks the dates, because a
    // programmatic index change does not fire activated.
    fillTablo(s.tabloszam);
    cmbTabloChange(cmbTablo->currentIndex());
}

void TfrmLekMozgOssz::BitBtn1Click()
{
    if (!runState->FieldsTaken(this))
        return;
    {
        // The guards live in this block, so the running state, the progress message and the grid
        // freeze end before the totals are shown and the run is recorded.
        const widgets::RunState::Running running(*runState, BitBtn1);
        const shell::ProgressMessage progress;
        const widgets::GridFreeze freeze(dsoMozgOssz);
        // Closed before its SQL changes, because the checkbox decides which SQL text is used.
        qryMozgOssz->Close();
        qryMozgOssz->SetSQL(stock::MozgOsszSql(m_ctx.AktivRaktar, chkNyito->isChecked()));
        qryMozgOssz->SetParam(QStringLiteral(":datumtol"), dtpDatumtol->date());
        qryMozgOssz->SetParam(QStringLiteral(":datumig"), dtpDatumig->date());
        qryMozgOssz->Open();
        // The query's fields are known once it has run.
        dsoMozgOssz->setDataSet(qryMozgOssz.get(), GridColumns());
        m_sums = stock::SumMozgOssz(*qryMozgOssz);
        // Back to the first record after the summing, where the grid starts.
        qryMozgOssz->First();
    }
    showSums();
    // An empty result is reported to runState as such.
    runState->Ran(qryMozgOssz->RecordCount() > 0);
}

void TfrmLekMozgOssz::showSums()
{
    const stock::MozgOsszSums& s = m_sums;
    // The balances come from the sums' nettoEgy, afaEgy and bruttoEgy; this method computes none
    // of them.
    lblNbe->setText(hu::FormatMoney(s.nettoBe));
    lblNki->setText(hu::FormatMoney(s.nettoKi));
    lblNegy->setText(hu::FormatMoney(s.nettoEgy()));
    lblAbe->setText(hu::FormatMoney(s.afaBe));
    lblAki->setText(hu::FormatMoney(s.afaKi));
    lblAegy->setText(hu::FormatMoney(s.afaEgy()));
    lblBbe->setText(hu::FormatMoney(s.bruttoBe));
    lblBki->setText(hu::FormatMoney(s.bruttoKi));
    lblBegy->setText(hu::FormatMoney(s.bruttoEgy()));
}

void TfrmLekMozgOssz::btnNyomtatClick()
{
    // A closed, empty or stale result prints nothing, so the print always matches the grid and the
    // totals.
    if (!qryMozgOssz->Active() || qryMozgOssz->RecordCount() == 0 || runState->Stale())
        return;
    TqrpMozgOssz rep;
    rep.setDataSet(qryMozgOssz.get());
    shell::FillReportHeader(rep, m_ctx);
    // The totals are read from the status labels, so the print shows the same formatted text as
    // the screen, reordered from the labels' grid into kTotalNames order.
    rep.Fill(QStringLiteral("Dátum: ") + hu::DateToStr(dtpDatumtol->date()) + QStringLiteral(" - ")
                 + hu::DateToStr(dtpDatumig->date()),
             QStringLiteral("Tablószám: ") + cmbTablo->currentText(),
             {lblNbe->text(), lblAbe->text(), lblBbe->text(), lblNki->text(), lblAki->text(), lblBki->text(),
              lblNegy->text(), lblAegy->text(), lblBegy->text()});
    // The grid stays frozen while the report is shown from the same query.
    const widgets::GridFreeze freeze(dsoMozgOssz);
    shell::ShowReport(rep, m_ctx, this);
}

}  // namespace gabrolix::stockforms
