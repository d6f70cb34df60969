#include "stock/forms/LekBiz.h"
#include "master/forms/Lookups.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/PagedQuery.h"
#include "db/Database.h"
#include "master/forms/CodeTable.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/BizReports.h"
#include "widgets/CaptionGrid.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Lookup.h"
#include "widgets/RunState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::stockforms {

using shell::frmDialog;

namespace {

using widgets::Button;

QDateEdit* DateBox(QWidget* parent, const char* name, const QDate& date)
{
    QDateEdit* d = widgets::DateBox(parent, name);
    d->setDate(date);
    return d;
}

// A typed text as the literal part of a LIKE pattern.
QString LikeLiteral(const QString& text)
{
    QString s = text;
    s.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return s;
}

}  // namespace

LekBiz::LekBiz(shell::WorkContext& ctx, Kind kind, QWidget* parent) : QueryScreen(ctx, kind == Kind::Receipt ? QStringLiteral("lekbevbiz.htm") : QStringLiteral("lekkibiz.htm"), parent), m_kind(kind)
{
    const bool receipt = kind == Kind::Receipt;
    setObjectName(receipt ? QStringLiteral("frmLekBevbiz") : QStringLiteral("frmLekKibiz"));
    setWindowTitle(receipt ? QStringLiteral("Bevételi bizonylatok listája")
                           : QStringLiteral("Kiadási bizonylatok listája"));
    resize(980, 620);

    const int munkaEv = m_ctx.WorkYear();
    const QDate today = QDate::currentDate();
    dtpDatumtol = DateBox(this, "dtpDatumtol", munkaEv > 0 ? QDate(munkaEv, 1, 1) : QDate(today.year(), 1, 1));
    dtpDatumig = DateBox(this, "dtpDatumig", today);
    dblcMozgnemtol = widgets::MakeLookup(this, "dblcMozgnemtol", 260);
    dblcMozgnemig = widgets::MakeLookup(this, "dblcMozgnemig", 260);
    edtSzures = widgets::Named(new QLineEdit(this), "edtSzures");
    chkFokSzam = widgets::Named(new QCheckBox(QStringLiteral("Fők. számra szűrés"), this), "chkFokSzam");
    dbcFokSzam = widgets::MakeLookup(this, "dbcFokSzam", 300);
    comRendez = widgets::Named(new QComboBox(this), "comRendez");
    comRendez->addItems({QStringLiteral("Dátum+bizonylat"), QStringLiteral("Bizonylat+dátum")});
    chkBizlista = widgets::Named(new QCheckBox(QStringLiteral("Minden bizonylat nyomtatása"), this), "chkBizlista");
    if (receipt) {
        chkSzallito = widgets::Named(new QCheckBox(QStringLiteral("Beszállítóra szűrés"), this), "chkSzallito");
        dbcPartner = widgets::MakeLookup(this, "dbcPartner", 440);
    }

    // The lookups of the active store room.
    db::Database& db = m_ctx.Db();
    const int room = m_ctx.AktivRaktar;
    {
        const master::LookupList types = master::MozgnemLookup(db, room, bk());
        master::FillLookup(dblcMozgnemtol, types, {0, 1});
        master::FillLookup(dblcMozgnemig, types, {0, 1});
        if (!types.empty())
            widgets::SelectLookupKey(dblcMozgnemig, types.back().key);
    }
    {
        const master::LookupList numbers = master::FokszamLookup(db, room);
        master::FillLookup(dbcFokSzam, numbers, {0, 1});
        widgets::SelectLookupKey(dbcFokSzam, m_ctx.GetDefaultFokszam())
            || widgets::SelectLookupKey(dbcFokSzam, numbers.empty() ? QString() : numbers.front().key);
    }
    if (dbcPartner) {
        const master::LookupList partners = master::PartnerLookup(db, room);
        master::FillLookup(dbcPartner, partners, {0, 1, 2});
        widgets::SelectLookupKey(dbcPartner, m_ctx.GetDefaultPartner())
            || widgets::SelectLookupKey(dbcPartner, partners.empty() ? QString() : partners.front().key);
    }

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1", false);
    dsLista = widgets::Named(new widgets::DataSetModel(this), "dsLista");
    pnlStatus = widgets::Named(new QLabel(this), "pnlStatus");
    pnlStatus->setFrameShape(QFrame::StyledPanel);

    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("Indít"));
    auto* buttons = makeQueryButtons();
    btnNyomtat->setEnabled(false);  // until a query has rows

    auto* filters = new QGridLayout;
    widgets::AddCaptioned(filters,
                          {{QStringLiteral("Dátumtól"), dtpDatumtol, 0, 0},
                           {QStringLiteral("Dátumig"), dtpDatumig, 0, 1},
                           {QStringLiteral("Mozgnemtől"), dblcMozgnemtol, 0, 2},
                           {QStringLiteral("Mozgnemig"), dblcMozgnemig, 0, 3},
                           {QStringLiteral("Bizonylatszámra szűrés"), edtSzures, 0, 4},
                           {QStringLiteral("Rendezés"), comRendez, 0, 5}},
                          widgets::CaptionSide::Above);
    filters->addWidget(chkFokSzam, 2, 0);
    filters->addWidget(dbcFokSzam, 2, 1, 1, 2);
    if (receipt) {
        filters->addWidget(chkSzallito, 3, 0);
        filters->addWidget(dbcPartner, 3, 1, 1, 2);
    }
    filters->addWidget(chkBizlista, 2, 3, 1, 2);
    filters->addWidget(BitBtn1, 2, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(pnlStatus);
    layout->addLayout(buttons);

    qryLista = std::make_unique<db::PagedQuery>(db);
    setExport(qryLista.get(), dsLista, receipt ? QStringLiteral("BevBiz.csv") : QStringLiteral("KiadasiBiz.csv"));
    connect(BitBtn1, &QPushButton::clicked, this, widgets::GuardedSlot(this, &LekBiz::BitBtn1Click));
    connectQueryButtons();
    runState->ShowsGrid(dsLista);
    runState->ShowsFigures({pnlStatus});
    // The print and the export are of the shown run's own selection: a changed filter
    // shows the list overtaken and leaves them be. "Minden bizonylat" only shapes the print.
    runState->SetPrintsItsOwnRun(true);
    watchRun({dtpDatumtol, dtpDatumig, dblcMozgnemtol, dblcMozgnemig, edtSzures, comRendez, chkFokSzam, dbcFokSzam,
              chkSzallito, dbcPartner});
    connect(dtpDatumtol, &QDateEdit::dateChanged, this, widgets::GuardedSlot(this, &LekBiz::dtpDatumtolChange));
    connect(dtpDatumig, &QDateEdit::dateChanged, this, widgets::GuardedSlot(this, &LekBiz::dtpDatumtolChange));
    widgets::ApplyFormConventions(this);
}

LekBiz::~LekBiz()
{
    DBGrid1->setModel(nullptr);
}

QString LekBiz::bk() const
{
    return m_kind == Kind::Receipt ? QStringLiteral("BE") : QStringLiteral("KI");
}

LekBiz::Selection LekBiz::selection() const
{
    Selection s;
    s.datumtol = dtpDatumtol->date();
    s.datumig = dtpDatumig->date();
    s.szuro = u'%' + LikeLiteral(edtSzures->text().trimmed()) + u'%';
    s.szuro2 = chkSzallito && chkSzallito->isChecked() ? widgets::LookupKey(dbcPartner) : QStringLiteral("%");
    s.szuro3 = chkFokSzam->isChecked() ? widgets::LookupKey(dbcFokSzam) : QStringLiteral("%");
    s.moztol = widgets::LookupKey(dblcMozgnemtol);
    s.mozig = widgets::LookupKey(dblcMozgnemig);
    s.bizszamFirst = comRendez->currentIndex() == 1;
    return s;
}

void LekBiz::prepare(db::PagedQuery& q, const Selection& sel, const QString& bizSzam, const QDate& datum) const
{
    const auto t = [this](const char* file) { return m_ctx.RoomTable(QLatin1String(file)); };
    db::ListSql sql;
    sql.columns = QStringLiteral(
        "r.BizSzam, r.Datum, r.FokSzla, r.NyilvSzam, r.BK, r.Mozgnem, r.KiAr, r.TetelErtek, r.AfaErtek, "
        "r.Brutto, r.TetelMenny, r.KeszletMenny, r.\"User\" AS \"User\", r.Sorszam, r.Lejarat, "
        "a.Megnevezes AS Megnevezes, m.Megnevezes AS Megnevezes_1, u.MertKod AS Megnevezes_2, "
        "p.PartAzon AS PartAzon, p.Nev AS Nev, p.Irszam AS Irszam, p.Telepules AS Telepules, p.Utca AS utca, "
        "f.AfaErtek AS AFA");
    sql.from = QStringLiteral(
                   "\"%1\" r "
                   "JOIN \"%2\" a ON a.FokonyviSzam = r.FokSzla AND a.NyilvSzam = r.NyilvSzam "
                   "JOIN \"%3\" p ON p.PartAzon = r.PartAzon "
                   "JOIN \"%4\" m ON m.MozgnemKod = r.Mozgnem "
                   "JOIN \"%5\" u ON u.MertKod = a.Mertekegyseg "
                   "LEFT JOIN \"%6\" f ON f.AfaKod = r.AfaKod")
                   .arg(t("Raktar.DB"), t("Anyag.DB"), t("Partner.DB"), t("Mozgnem.DB"), t("Mertegys.DB"), t("Afa.DB"));
    // The joins only check that the master rows exist: the ids are read from the
    // ledger's date index alone and the keys looked up in memory. The VAT row may be
    // missing (an item stored with an empty or unknown code): it is listed and summed.
    sql.driving = QStringLiteral("\"%1\" r").arg(t("Raktar.DB"));
    sql.lookups = {
        {{QStringLiteral("r.FokSzla"), QStringLiteral("r.NyilvSzam")},
         QStringLiteral("SELECT a.FokonyviSzam, a.NyilvSzam FROM \"%1\" a JOIN \"%2\" u ON u.MertKod = a.Mertekegyseg")
             .arg(t("Anyag.DB"), t("Mertegys.DB"))},
        {{QStringLiteral("r.PartAzon")}, QStringLiteral("SELECT PartAzon FROM \"%1\"").arg(t("Partner.DB"))},
        {{QStringLiteral("r.Mozgnem")}, QStringLiteral("SELECT MozgnemKod FROM \"%1\"").arg(t("Mozgnem.DB"))},
    };
    sql.sums = {QStringLiteral("r.TetelErtek"), QStringLiteral("r.AfaErtek"), QStringLiteral("r.Brutto")};
    // An empty pattern matches every number ("%" + "" + "%"), and a ticked-off filter
    // every code: no LIKE per row then (a blank code is not listed anyway, by its join).
    // The terms the number index holds (number, date, direction) come first.
    QString indexed = QStringLiteral("r.BK = :bk AND r.Datum >= :datumtol AND r.Datum <= :datumig");
    if (sel.szuro != QStringLiteral("%%"))
        indexed += QStringLiteral(" AND r.BizSzam LIKE :szuro ESCAPE '\\'");
    else
        indexed += QStringLiteral(" AND r.BizSzam IS NOT NULL");
    sql.where = indexed + QStringLiteral(" AND r.Mozgnem >= :moztol AND r.Mozgnem <= :mozig");
    if (sel.szuro2 != QStringLiteral("%"))
        sql.where += QStringLiteral(" AND r.PartAzon LIKE :szuro2");
    if (sel.szuro3 != QStringLiteral("%"))
        sql.where += QStringLiteral(" AND r.FokSzla LIKE :szuro3");
    const bool one = datum.isValid();
    if (one)
        sql.where += QStringLiteral(" AND r.BizSzam = :bizszam AND r.Datum = :datum");
    // The date order is the date index's own: no sort. By number, the first screen's
    // ids are looked for along the number index, else they are the smallest SQLite
    // keeps while reading the period's range of the date index; the rest, read in
    // date order, are ordered by number in memory, instead of SQLite sorting a
    // year of rows.
    // OrderLista's whole order after the direction: rows equal in the first four
    // come as the index holds them, whichever way the ids are read.
    sql.orderBy = QStringLiteral("r.Datum, r.BizSzam, r.FokSzla, r.NyilvSzam, r.Mozgnem, r.PartAzon, r.AfaKod, "
                                 "r.TetelMenny, r.TetelErtek, r.AfaErtek, r.Brutto");
    if (sel.bizszamFirst) {
        sql.sortKey = QStringLiteral("r.BizSzam");
        // OrderBizSzam in number order: where numbers of this period come first
        // (a numbering begun anew each year), the first screen is found in its
        // first entries.
        sql.keyWalk = QStringLiteral("SELECT r.rowid, r.BizSzam, %1 FROM %2 ORDER BY r.BizSzam").arg(indexed, sql.driving);
    }
    sql.rowId = QStringLiteral("r.rowid");
    q.SetSQL(sql);
    q.SetParam(QStringLiteral(":bk"), bk());
    q.SetParam(QStringLiteral(":datumtol"), sel.datumtol);
    q.SetParam(QStringLiteral(":datumig"), sel.datumig);
    if (sel.szuro != QStringLiteral("%%"))
        q.SetParam(QStringLiteral(":szuro"), sel.szuro);
    if (sel.szuro2 != QStringLiteral("%"))
        q.SetParam(QStringLiteral(":szuro2"), sel.szuro2);
    if (sel.szuro3 != QStringLiteral("%"))
        q.SetParam(QStringLiteral(":szuro3"), sel.szuro3);
    q.SetParam(QStringLiteral(":moztol"), sel.moztol);
    q.SetParam(QStringLiteral(":mozig"), sel.mozig);
    if (one) {
        q.SetParam(QStringLiteral(":bizszam"), bizSzam);
        q.SetParam(QStringLiteral(":datum"), datum);
    }
}

void LekBiz::BitBtn1Click()
{
    if (!runState->FieldsTaken(this))
        return;
    const widgets::RunState::Running running(*runState, BitBtn1);
    const shell::ProgressMessage progress;

    dsLista->setEnabled(false);
    m_shown = selection();
    prepare(*qryLista, m_shown);
    qryLista->Open();
    const bool any = !qryLista->IsEmpty();
    pnlStatus->clear();
    if (any) {
        // Summed as the ids were read, shown once all are (a long list reads the rest
        // after its first screen); the rows themselves are read as they are shown.
        qryLista->WhenAllRead([this] {
            const std::vector<double>& sums = qryLista->Totals();
            pnlStatus->setText(QStringLiteral("Összesítés: Nettó: ") + hu::FormatMoney(sums[0])
                               + QStringLiteral("  Áfa: ") + hu::FormatMoney(sums[1]) + QStringLiteral("  Bruttó: ")
                               + hu::FormatMoney(sums[2]));
        });
    }
    qryLista->First();
    const bool receipt = m_kind == Kind::Receipt;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const QString money = QStringLiteral("###,###,##0.00");
    std::vector<widgets::GridColumn> cols{
        {QStringLiteral("Sorszam"), QStringLiteral("Sorszam")},
        {QStringLiteral("Datum"), QStringLiteral("Kiállítási dátum")},
        {QStringLiteral("BizSzam"), QStringLiteral("Bizonylatszám")},
        {QStringLiteral("FokSzla"), QStringLiteral("Fők. sz.")},
        {QStringLiteral("NyilvSzam"), QStringLiteral("Anyagkód")},
        {QStringLiteral("Megnevezes"), QStringLiteral("Anyag neve"), Qt::AlignLeft | Qt::AlignVCenter, {}, {}, 200},
        {QStringLiteral("BK"), QStringLiteral("B/K")},
        {QStringLiteral("Mozgnem"), QStringLiteral("MN kód")},
        {QStringLiteral("Megnevezes_1"), QStringLiteral("Mozgásnem")},
        {QStringLiteral("KiAr"), QStringLiteral("Nyilv. ár"), right, {}, money},
        {QStringLiteral("TetelErtek"), QStringLiteral("Nettó ár"), right, {}, money},
        {QStringLiteral("AfaErtek"), QStringLiteral("Áfa érték"), right, {}, money},
        {QStringLiteral("AFA"), QStringLiteral("Áfa %"), right, {}, QStringLiteral("##0.#")},
        {QStringLiteral("Brutto"), QStringLiteral("Bruttó ár"), right, {}, money},
        {QStringLiteral("TetelMenny"), QStringLiteral("Tétel mennyiség"), right},
        {QStringLiteral("KeszletMenny"), QStringLiteral("Készlet mennyiség"), right},
        {QStringLiteral("Megnevezes_2"), QStringLiteral("Mértékegység")},
    };
    if (receipt)
        cols.push_back({QStringLiteral("Lejarat"), QStringLiteral("Lejarat")});
    cols.push_back({QStringLiteral("PartAzon"), QStringLiteral("Parnerkód")});
    cols.push_back({QStringLiteral("Nev"), QStringLiteral("Név")});
    cols.push_back({QStringLiteral("Irszam"), QStringLiteral("Irsz.")});
    cols.push_back({QStringLiteral("Telepules"), QStringLiteral("Település")});
    cols.push_back({QStringLiteral("utca"), QStringLiteral("Cím")});
    cols.push_back({QStringLiteral("User"), QStringLiteral("Felhasználó")});
    if (!dsLista->dataSet())
        dsLista->setDataSet(qryLista.get(), cols);
    if (!dsLista->view())
        dsLista->attach(DBGrid1);
    dsLista->setEnabled(true);
    runState->Ran(any);
}

void LekBiz::dtpDatumtolChange()
{
    const QDate from = dtpDatumtol->date();
    const QDate to = dtpDatumig->date();
    if (from.year() == to.year())
        return;
    QDate moved(from.year(), to.month(), to.day());
    if (!moved.isValid())
        moved = QDate(from.year(), to.month(), 28);  // February 29 in a year without it
    dtpDatumig->setDate(moved);
}

std::unique_ptr<BizReport> LekBiz::makeReport() const
{
    if (m_kind == Kind::Receipt)
        return std::make_unique<TqrpBevbiz>();
    return std::make_unique<TqrpKibiz>();
}

void LekBiz::btnNyomtatClick()
{
    if (!qryLista->Active() || qryLista->IsEmpty() || runState->Stale())
        return;
    // Printed from a query of its own, read now: an item another workstation deleted
    // since the list was shown is no blank document in the print. One document: the
    // rows of the current row's number and date.
    auto rows = std::make_unique<db::PagedQuery>(m_ctx.Db());
    if (chkBizlista->isChecked()) {
        prepare(*rows, m_shown);
    } else {
        const QDate datum = qryLista->FieldByName(QStringLiteral("Datum")).AsDate();
        if (!datum.isValid())
            return;  // the current row itself is gone
        prepare(*rows, m_shown, qryLista->FieldByName(QStringLiteral("BizSzam")).AsString(), datum);
    }
    rows->Open();
    if (rows->IsEmpty())
        return;
    std::unique_ptr<BizReport> rep = makeReport();
    shell::FillReportHeader(*rep, m_ctx);
    rep->SetRangeLine(BizReport::RangeText(m_shown.datumtol, m_shown.datumig));
    dsLista->setEnabled(false);
    const auto reattach = qScopeGuard([this] { dsLista->setEnabled(true); });
    rep->BindDataSet(rows.get());
    shell::ShowReport(*rep, m_ctx, this);
}

TfrmLekBevbiz::TfrmLekBevbiz(shell::WorkContext& ctx, QWidget* parent) : LekBiz(ctx, Kind::Receipt, parent)
{
}

TfrmLekKibiz::TfrmLekKibiz(shell::WorkContext& ctx, QWidget* parent) : LekBiz(ctx, Kind::Issue, parent)
{
}

}  // namespace gabrolix::stockforms
