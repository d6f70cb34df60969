/*
 * A dialog for entering receipt or issue items into Raktar.DB, one item at a time, with the
 * current document's rows shown below. The constructor builds the widgets, limits the date box,
 * opens the VAT table, fills the lookups and opens qryBizonylat on the document key. Choices
 * cascade: ledger number, then material list, then material, then VAT code, then a recomputation
 * of the prices. The typed price field drives the other three through the stock::From* functions
 * and applyPrices. btnRogzitClick gathers a TetelInput, posts it through StockLedger and acts on
 * the PostResult. RefreshBizonylat re-reads the totals, the rows and the next item number whenever
 * the date, the number or the posted rows change. Kind-specific steps enter through fillInput,
 * materialChosen, materialShown, afterNewPost, dateChanged and issueValueStored.
 */
#include "stock/forms/DocumentForm.h"
#include "master/forms/Lookups.h"

#include "base/HuFormat.h"
#include "base/ZeroPad.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "master/Afa.h"
#include "master/forms/CodeTable.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/Context.h"
#include "stock/forms/BizReports.h"
#include "widgets/CaptionGrid.h"
#include "widgets/Controls.h"
#include "widgets/EntryDateBox.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Lookup.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace gabrolix::stockforms {

using shell::frmDialog;

// ---------------------------------------------------------------- item numbers

widgets::FlEdit* ItemNumberEdit(QWidget* parent, const QString& objectName, int digits)
{
    // The single factory for every item figure, so all of them keep the same decimals and report
    // refusals through ErrorMessage.
    auto* e = new widgets::FlEdit(parent, objectName, digits);
    e->SetKeptDecimals(4);
    e->OnRefuse = widgets::ErrorMessage;
    return e;
}

void LimitLedgerDate(widgets::EntryDateBox* box, const QDate& lezart, int munkaEv, const QDate& latest)
{
    // For example, with munkaEv 2024 the constructor passes 2025-12-31 as the latest day; with no
    // work year it passes an invalid QDate.
    box->setLimits(stock::FirstPostingDate(lezart, munkaEv), latest);
    // The handler captures lezart and munkaEv by value, so a later closing only reaches the box
    // when LimitLedgerDate runs again.
    box->OnRefuse = [box, lezart, munkaEv](bool below) {
        if (below) {
            // The posting's own refusal of the day: before the work year, or in a closed month.
            const stock::Message m = stock::PostingDateRefusal(box->date(), lezart, munkaEv)
                                         .value_or(stock::MakeMessage(stock::MessageId::ClosedMonth));
            frmDialog->ShowMessage(m.caption, m.kind, m.text, QStringLiteral("OK"));
        } else {
            widgets::ErrorMessage(widgets::FlEdit::ErrorText + QStringLiteral("\rA dátum legkésőbb %1 lehet.")
                                                                   .arg(box->latest().toString(QStringLiteral("yyyy. MM. dd."))));
        }
    };
}

namespace {

const QString kCaptionInfo = QStringLiteral("Információ");

// An object name is set only when one is given, so that focusOn's findChild can reach the label
// (for example, "lblKiadAr").
QLabel* Caption(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

using widgets::Button;

}  // namespace

// ---------------------------------------------------------------- the form

DocumentForm::DocumentForm(shell::WorkContext& ctx, Kind kind, const PriceNames& names, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_kind(kind)
{
    // Widgets must exist first. The signal blocker keeps the limit and date set-up from running
    // dtpBizDatumChange, which needs tblAfa and qryBizonylat, neither of which is created yet.
    build(names);
    const QSignalBlocker block(dtpBizDatum);
    const QDate lezart = m_ctx.LezartHoDat;
    const int munkaEv = m_ctx.WorkYear();
    LimitLedgerDate(dtpBizDatum, lezart, munkaEv, munkaEv > 0 ? QDate(munkaEv + 1, 12, 31) : QDate());
    setDate(QDate::currentDate());

    // GetAfaKod reads this table through master::AfaCalc, so it must be open before any material
    // is chosen.
    tblAfa = std::make_unique<db::Table>(database(), table(QStringLiteral("Afa.DB")));
    tblAfa->SetIndexName(QStringLiteral("OrderCsopDate"));
    tblAfa->Open();
    loadLists();

    // LEFT JOINs keep a ledger row visible when its material, partner or code has no match. The
    // aliases (Megnevezes_1 for the movement type, Megnevezes_2 for the unit, AFA for the rate)
    // are the field names the document prints read, since btnPrintClick binds this same query to
    // the report.
    const QString sql =
        QStringLiteral(
            "SELECT r.*, a.Megnevezes AS Megnevezes, a.Mertekegyseg AS Mertekegyseg, p.Nev AS Nev, "
            "p.Irszam AS Irszam, p.Telepules AS Telepules, p.Utca AS Utca, m.Megnevezes AS Megnevezes_1, "
            "u.Megnevezes AS Megnevezes_2, f.AfaErtek AS AFA "
            "FROM \"%1\" r "
            "LEFT JOIN \"%2\" a ON a.FokonyviSzam = r.FokSzla AND a.NyilvSzam = r.NyilvSzam "
            "LEFT JOIN \"%3\" p ON p.PartAzon = r.PartAzon "
            "LEFT JOIN \"%4\" m ON m.MozgnemKod = r.Mozgnem "
            "LEFT JOIN \"%5\" u ON u.MertKod = a.Mertekegyseg "
            "LEFT JOIN \"%6\" f ON f.AfaKod = r.AfaKod "
            "WHERE r.BizSzam = :bszam AND r.Datum = :bdat AND r.BK = :bk ORDER BY r.RaktAzon")
            .arg(table(QStringLiteral("Raktar.DB")), table(QStringLiteral("Anyag.DB")),
                 table(QStringLiteral("Partner.DB")), table(QStringLiteral("Mozgnem.DB")),
                 table(QStringLiteral("Mertegys.DB")), table(QStringLiteral("Afa.DB")));
    qryBizonylat = std::make_unique<db::Query>(database(), sql);
    // Placeholder key values: RefreshBizonylat sets the real number, date and kind before the rows
    // matter.
    qryBizonylat->SetParam(QStringLiteral(":bszam"), QString());
    qryBizonylat->SetParam(QStringLiteral(":bdat"), QDate::currentDate());
    qryBizonylat->SetParam(QStringLiteral(":bk"), bk());
    qryBizonylat->Open();
    dsBizonylat->setDataSet(
        qryBizonylat.get(),
        {{QStringLiteral("FokSzla"), QStringLiteral("Fők. szám")},
         {QStringLiteral("NyilvSzam"), QStringLiteral("Azonosító")},
         {QStringLiteral("Megnevezes"), QStringLiteral("Megnevezés"), Qt::AlignLeft | Qt::AlignVCenter, {}, {}, 220},
         {QStringLiteral("TetelMenny"), QStringLiteral("Mennyiség"), Qt::AlignRight | Qt::AlignVCenter},
         {QStringLiteral("Mertekegyseg"), QStringLiteral("Mértegys.")},
         {QStringLiteral("TetelErtek"),
          QStringLiteral("Nettó ár"),
          Qt::AlignRight | Qt::AlignVCenter,
          {},
          QStringLiteral("###,###,##0.00")}});
    dsBizonylat->attach(DBGrid1);
    widgets::ApplyFormConventions(this);
}

// Signals are blocked on every child before the grid lets go of the model.
DocumentForm::~DocumentForm()
{
    // Hiding the dialog as it goes moves the focus: no handler may run on a half-gone form.
    for (QWidget* w : findChildren<QWidget*>())
        w->blockSignals(true);
    // The grid must not read the closed query while it goes.
    DBGrid1->setModel(nullptr);
}

void DocumentForm::build(const PriceNames& names)
{
    const bool receipt = m_kind == Kind::Receipt;
    resize(760, 640);

    grpFejlec = new QGroupBox(
        receipt ? QStringLiteral("Bevételi bizonylat fejléc") : QStringLiteral("Kiadási bizonylat fejléc"), this);
    grpFejlec->setObjectName(QStringLiteral("grpFejlec"));
    edtBizSorsz = widgets::Named(new QLineEdit(grpFejlec), "edtBizSorsz");
    dtpBizDatum = new widgets::EntryDateBox(grpFejlec, "dtpBizDatum");
    dbcMozgnem = widgets::MakeLookup(grpFejlec, "dbcMozgnem");
    dbcPartner = widgets::MakeLookup(grpFejlec, "dbcPartner", 440);
    lblCim = Caption(grpFejlec, QString(), "lblCim");
    lblSorszam = Caption(grpFejlec, QString(), "lblSorszam");
    lblSorszam->setStyleSheet(QStringLiteral("font-weight: bold"));
    lblNetto = Caption(grpFejlec, QString(), "lblNetto");
    lblAfa = Caption(grpFejlec, QString(), "lblAfa");
    lblBrutto = Caption(grpFejlec, QString(), "lblBrutto");
    for (QLabel* l : {lblNetto, lblAfa, lblBrutto})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* head = new QGridLayout(grpFejlec);
    widgets::AddCaptioned(head, {{QStringLiteral("Bizonylat sorszáma:"), edtBizSorsz, 0, 0},
                                 {QStringLiteral("Bizonylat kiállítási dátuma:"), dtpBizDatum, 1, 0},
                                 {QStringLiteral("Mozgásnem:"), dbcMozgnem, 2, 0},
                                 {QStringLiteral("Szállító adatai:"), dbcPartner, 3, 0},
                                 {QStringLiteral("Azonosító:"), lblSorszam, 0, 3},
                                 {QStringLiteral("Nettó:"), lblNetto, 2, 3},
                                 {QStringLiteral("ÁFA:"), lblAfa, 3, 3},
                                 {QStringLiteral("Bruttó:"), lblBrutto, 4, 3}});
    head->addWidget(lblCim, 4, 1);
    head->addWidget(Caption(grpFejlec, QStringLiteral("Bizonylat összesítés:")), 1, 3, 1, 2);
    head->setColumnStretch(1, 2);
    head->setColumnMinimumWidth(2, 20);
    head->setColumnStretch(4, 1);

    grpTetel = widgets::Named(new QGroupBox(QStringLiteral("Tétel"), this), "grpTetel");
    dbcFokszam = widgets::MakeLookup(grpTetel, "dbcFokszam", 300);
    edtAnyagKod = new widgets::CodeBox(grpTetel, "edtAnyagKod");
    // Tells whether the typed text already names the chosen material. For example, "12" is padded
    // to "0012" and compared with NyilvSzam. A text that is not a number matches only when both it
    // and NyilvSzam are empty.
    edtAnyagKod->Names = [this](const QString& text) {
        const std::optional<QString> kod = ZeroPad(text.trimmed(), 4);
        return kod ? *kod == NyilvSzam() : text.trimmed().isEmpty() && NyilvSzam().isEmpty();
    };
    edtAnyagKod->LookUp = [this](bool speak) { return lookUpAnyagKod(speak); };
    spdNew = widgets::Named(new QToolButton(grpTetel), "spdNew");
    spdNew->setText(receipt ? QStringLiteral("+") : QStringLiteral("↻"));
    spdNew->setToolTip(receipt ? QStringLiteral("Új anyag felvitele") : QStringLiteral("Leltár újrakalkuláció"));
    dbcAnyag = widgets::Named(new QComboBox(grpTetel), "dbcAnyag");
    edtAnyagKod->List = dbcAnyag;
    edtMennyiseg = ItemNumberEdit(grpTetel, QStringLiteral("edtMennyiseg"));
    lblMertegys = Caption(grpTetel, QString(), "lblMertegys");
    dbcAfa = widgets::MakeLookup(grpTetel, "dbcAfa", 240);
    // The four price fields take their object names from PriceNames, so each kind of document
    // names them in its own way.
    m_netUnit = ItemNumberEdit(grpTetel, QLatin1String(names.netUnit));
    m_grossUnit = ItemNumberEdit(grpTetel, QLatin1String(names.grossUnit));
    m_netTotal = ItemNumberEdit(grpTetel, QLatin1String(names.netTotal));
    m_grossTotal = ItemNumberEdit(grpTetel, QLatin1String(names.grossTotal));
    for (widgets::FlEdit* amount : {m_netUnit, m_grossUnit, m_netTotal, m_grossTotal})
        amount->SetGrouped(true);
    // The VAT field exists only when PriceNames gives it a name. It is read-only, and
    // Qt::ClickFocus keeps it out of the Tab order.
    if (names.vat) {
        m_vat = ItemNumberEdit(grpTetel, QLatin1String(names.vat));
        m_vat->SetGrouped(true);
        m_vat->setReadOnly(true);
        m_vat->setFocusPolicy(Qt::ClickFocus);
    }

    m_itemGrid = new QGridLayout(grpTetel);
    auto* g = m_itemGrid;
    widgets::AddCaptioned(g, {{QStringLiteral("Főkönyvi szám:"), dbcFokszam, 0, 0, 2},
                              {QStringLiteral("Anyag megnevezése:"), dbcAnyag, 2, 0, 4},
                              {QStringLiteral("Mennyiség:"), edtMennyiseg, 3, 0},
                              {QStringLiteral("ÁFA %:"), dbcAfa, 4, 0},
                              {QStringLiteral("Nettó egységár:"), m_netUnit, 5, 0},
                              {QStringLiteral("Bruttó egységár:"), m_grossUnit, 6, 0},
                              {QStringLiteral("Bruttó összár:"), m_grossTotal, 6, 3}});
    g->addWidget(Caption(grpTetel, QStringLiteral("Nyilvántartási szám:")), 1, 0);
    auto* kod = new QHBoxLayout;
    kod->addWidget(edtAnyagKod);
    if (receipt)
        kod->addWidget(spdNew);  // the issue form puts it beside the stock
    kod->addStretch(1);
    g->addLayout(kod, 1, 1, 1, 2);
    g->addWidget(lblMertegys, 3, 2);
    // Only the issue form names this caption, so that only there can it be looked up by
    // "lblKiadAr".
    g->addWidget(Caption(grpTetel, QStringLiteral("Nettó összár:"), receipt ? nullptr : "lblKiadAr"), 5, 3);
    g->addWidget(m_netTotal, 5, 4);
    if (m_vat)
        widgets::AddCaptioned(g, {{QStringLiteral("Összár ÁFA:"), m_vat, 7, 3}});
    g->setColumnStretch(1, 1);
    g->setColumnMinimumWidth(2, 60);
    g->setColumnStretch(4, 1);

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1");
    DBGrid1->setFocusPolicy(Qt::ClickFocus);
    dsBizonylat = widgets::Named(new widgets::DataSetModel(this), "dsBizonylat");

    btnRogzit = Button(this, "btnRogzit", QStringLiteral("&Rögzít"));
    btnMegse = Button(this, "btnMegse", QStringLiteral("&Mégse"));
    btnSugo = Button(this, "btnSugo", QStringLiteral("&Súgó"));
    btnPrint = Button(this, "btnPrint", QStringLiteral("&Nyomtat"));
    auto* buttons = widgets::ButtonRow({btnRogzit, btnPrint}, {btnSugo, btnMegse});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpFejlec);
    layout->addWidget(grpTetel);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    // Handlers: each behind Guarded, so no exception reaches Qt.
    auto guard = [this](void (DocumentForm::*fn)()) { return widgets::GuardedSlot(this, fn); };
    connect(btnRogzit, &QPushButton::clicked, this, guard(&DocumentForm::btnRogzitClick));
    connect(btnPrint, &QPushButton::clicked, this, guard(&DocumentForm::btnPrintClick));
    widgets::SetCancelButton(this, btnMegse);
    connect(spdNew, &QToolButton::clicked, this, guard(&DocumentForm::spdNewClick));
    connect(dbcPartner, &QComboBox::activated, this, guard(&DocumentForm::dbcPartnerClick));
    connect(dbcFokszam, &QComboBox::activated, this, guard(&DocumentForm::dbcFokszamClick));
    connect(dbcAnyag, &QComboBox::activated, this, guard(&DocumentForm::dbcAnyagClick));
    connect(dbcAfa, &QComboBox::activated, this, guard(&DocumentForm::dbcAfaClick));
    connect(dtpBizDatum, &QDateEdit::dateChanged, this, guard(&DocumentForm::dtpBizDatumChange));
    connect(edtBizSorsz, &QLineEdit::editingFinished, this, guard(&DocumentForm::edtBizSorszExit));
    // textEdited fires on typing but not on setText, so m_bizSzamTyped marks only numbers the user
    // typed.
    connect(edtBizSorsz, &QLineEdit::textEdited, this, [this] { m_bizSzamTyped = true; });
    edtMennyiseg->OnChange = guard(&DocumentForm::edtMennyisegChange);
    m_netUnit->OnChange = guard(&DocumentForm::netUnitChange);
    m_grossUnit->OnChange = guard(&DocumentForm::grossUnitChange);
    m_netTotal->OnChange = guard(&DocumentForm::netTotalChange);
    m_grossTotal->OnChange = guard(&DocumentForm::grossTotalChange);
    // m_itemTyped is likewise set only by typing, and reject uses it to warn about an item that is
    // not saved.
    for (widgets::FlEdit* f : {edtMennyiseg, m_netUnit, m_grossUnit, m_netTotal, m_grossTotal})
        connect(f, &QLineEdit::textEdited, this, [this, f] {
            m_itemTyped = true;
            // After the field's own judgement: a text it cannot take leaves no figure of a part of it.
            if (!f->Checked())
                clearPricesFrom(f == edtMennyiseg ? m_netUnit : f);
        });
}

void DocumentForm::reject()
{
    constexpr int kIgen = 6;
    // A hidden form closes without asking. Any answer other than kIgen keeps the dialog open and
    // puts the focus back on the quantity.
    if (m_itemTyped && isVisible()
        && widgets::Message(QStringLiteral("Figyelmeztetés"), 1,
                            QStringLiteral("A beírt tétel nincs rögzítve, bezáráskor elvész!\r"
                                           "Valóban bezárja a bizonylatot?"),
                            {QStringLiteral("Igen"), QStringLiteral("Nem")})
               != kIgen) {
        edtMennyiseg->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::reject();
}

void DocumentForm::setEntryOrder(const std::vector<QWidget*>& beforeSearch, const std::vector<QWidget*>& afterSearch)
{
    // The two chains are set separately, so the Enter order breaks at the material search field,
    // which edtAnyagKodKeyPress then handles.
    widgets::SetEntryOrder(beforeSearch);
    widgets::SetEntryOrder(afterSearch);
    // The search's Enter handler comes last, so it runs before the order's.
    widgets::OnEnter(edtAnyagKod, widgets::GuardedSlot(this, &DocumentForm::edtAnyagKodKeyPress));
}

QString DocumentForm::bk() const
{
    // The BK values of Raktar.DB rows, used in every query of the current document.
    return m_kind == Kind::Receipt ? QStringLiteral("BE") : QStringLiteral("KI");
}

db::Database& DocumentForm::database() const
{
    return m_ctx.Db();
}

QString DocumentForm::table(const QString& file) const
{
    return m_ctx.RoomTable(file);
}

stock::StockLedger DocumentForm::ledger() const
{
    // A new ledger is built from the context on every call, so each call sees the context's
    // current values.
    return stock::StockLedger(database(), stock::ContextFrom(m_ctx));
}

void DocumentForm::loadLists()
{
    db::Database& db = database();
    const int room = m_ctx.AktivRaktar;
    master::FillLookup(dbcMozgnem, master::MozgnemLookup(db, room, bk()), {1, 0});
    master::FillLookup(dbcPartner, master::PartnerLookup(db, room), {0, 1, 2}, 0, true);
    master::FillLookup(dbcFokszam, master::FokszamLookup(db, room), {0, 1});
    // The VAT lookup shows the group, the date and the rate, keyed by code. m_afaRows keeps code
    // and rate in step for AfaRate.
    std::vector<QStringList> rows;
    QStringList keys;
    m_afaRows.clear();
    for (const master::AfaSor& a : master::AfaLookup(db, room, master::AfaOrder::GroupAndDate)) {
        rows.push_back({a.csoport, hu::DateToStr(a.datum), hu::FormatFloat(u"0.##", a.ertek)});
        keys << a.kod;
        m_afaRows.push_back({a.kod, a.ertek});
    }
    widgets::FillLookup(dbcAfa, rows, keys, 2);
}

// ---------------------------------------------------------------- choosing

const DocumentForm::AnyagRow* DocumentForm::anyag() const
{
    const int i = dbcAnyag->currentIndex();
    // Null when the list has no selection or its index is outside m_anyagok.
    return i >= 0 && i < int(m_anyagok.size()) ? &m_anyagok[size_t(i)] : nullptr;
}

QString DocumentForm::FokSzla() const
{
    // Empty when no material is chosen, even with a ledger selected, so a posting gets FokSzla and
    // NyilvSzam empty together.
    return anyag() ? widgets::LookupKey(dbcFokszam) : QString();
}

QString DocumentForm::NyilvSzam() const
{
    const AnyagRow* a = anyag();
    return a ? a->nyilvSzam : QString();
}

double DocumentForm::AfaRate() const
{
    // The rate is 0 when the selected code is not in m_afaRows or none is selected, so prices then
    // carry no VAT.
    const QString kod = widgets::LookupKey(dbcAfa);
    for (const AfaRow& r : m_afaRows)
        if (r.kod == kod)
            return r.rate;
    return 0;
}

void DocumentForm::setDate(QDate date)
{
    // Signals are blocked, so callers that need the document view refreshed must call
    // RefreshBizonylat themselves, as prepareNew does.
    const QSignalBlocker block(dtpBizDatum);
    dtpBizDatum->setDateWithin(date);
}

bool DocumentForm::selectMozgnem(const QString& kod)
{
    return widgets::SelectLookupKey(dbcMozgnem, kod);
}

void DocumentForm::choosePartner(const QString& partAzon)
{
    // An unknown partner falls back to the first entry only when nothing is selected; otherwise
    // the current choice stays.
    if (!widgets::SelectLookupKey(dbcPartner, partAzon) && dbcPartner->count() > 0 && dbcPartner->currentIndex() < 0) {
        const QSignalBlocker block(dbcPartner);
        dbcPartner->setCurrentIndex(0);
    }
    // Runs even when the selection did not change, to bring the address label up to date.
    dbcPartnerClick();
}

void DocumentForm::dbcPartnerClick()
{
    // The address shown is the current entry's Qt::UserRole + 1 data.
    lblCim->setText(dbcPartner->currentIndex() < 0 ? QString() : dbcPartner->currentData(Qt::UserRole + 1).toString());
}

void DocumentForm::chooseDefaultFokszam()
{
    const QString def = m_ctx.GetDefaultFokszam();
    // The context's default ledger number is used, or the first entry when that number is not in
    // the list.
    if (!widgets::SelectLookupKey(dbcFokszam, def) && dbcFokszam->count() > 0) {
        const QSignalBlocker block(dbcFokszam);
        dbcFokszam->setCurrentIndex(0);
    }
    chooseFokszam(widgets::LookupKey(dbcFokszam));
}

// The material list is reloaded for the ledger number as passed, ordered by name, with the first
// material chosen. dbcAnyagClick runs even when the list is empty, clearing the code, unit and VAT
// fields.
void DocumentForm::chooseFokszam(const QString& fokszam)
{
    widgets::SelectLookupKey(dbcFokszam, fokszam);
    m_anyagok.clear();
    {
        db::Statement st(database(),
                         QStringLiteral("SELECT NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, Kerekites, NyilvAr "
                                        "FROM \"%1\" WHERE FokonyviSzam = :f ORDER BY Megnevezes")
                             .arg(table(QStringLiteral("Anyag.DB"))));
        st.bind(QStringLiteral(":f"), fokszam);
        while (st.step())
            m_anyagok.push_back({st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                                 st.value(3).toString(), int(st.int64(4)), st.real(5)});
    }
    {
        const QSignalBlocker block(dbcAnyag);
        dbcAnyag->clear();
        for (const AnyagRow& a : m_anyagok)
            dbcAnyag->addItem(a.megnevezes, a.nyilvSzam);
        dbcAnyag->setCurrentIndex(m_anyagok.empty() ? -1 : 0);
    }
    dbcAnyagClick();
}

// Only moves the selection, with signals blocked; callers run dbcAnyagClick when the dependent
// fields should follow.
bool DocumentForm::chooseAnyag(const QString& nyilvSzam)
{
    for (size_t i = 0; i < m_anyagok.size(); ++i)
        if (m_anyagok[i].nyilvSzam == nyilvSzam) {
            const QSignalBlocker block(dbcAnyag);
            dbcAnyag->setCurrentIndex(int(i));
            return true;
        }
    return false;
}

// The chosen material's number, unit, VAT code and quantity decimals.
void DocumentForm::dbcAnyagClick()
{
    const AnyagRow* a = anyag();
    edtAnyagKod->setText(a ? a->nyilvSzam : QString());
    lblMertegys->setText(a ? a->mertekegyseg : QString());
    GetAfaKod();
    // Without a material the quantity takes two decimals; otherwise it takes the material's
    // Kerekites.
    edtMennyiseg->SetDigits(a ? a->kerekites : 2);
    materialChosen();
    recomputeFromNetUnit();
}

void DocumentForm::dbcFokszamClick()
{
    chooseFokszam(widgets::LookupKey(dbcFokszam));
}

// A new rate recomputes the prices from the net unit price.
void DocumentForm::dbcAfaClick()
{
    recomputeFromNetUnit();
    const AnyagRow* a = anyag();
    edtMennyiseg->SetDigits(a ? a->kerekites : 2);
}

// The code depends on the material's VAT group and on the document date, which is why a date
// change calls this again. Without a material the empty code is selected.
QString DocumentForm::GetAfaKod()
{
    const AnyagRow* a = anyag();
    const QString kod = a ? master::AfaCalc(*tblAfa, a->afaCsoport, dtpBizDatum->date()) : QString();
    widgets::SelectLookupKey(dbcAfa, kod);
    return kod;
}

// speak decides whether failures are reported. A text that is not a number of 0..9999 and a number
// with no material in the current list both return false.
bool DocumentForm::lookUpAnyagKod(bool speak)
{
    const std::optional<QString> kod = ZeroPad(edtAnyagKod->text().trimmed(), 4);
    if (!kod) {
        if (speak)
            widgets::ErrorMessage(
                QStringLiteral("Hibás keresési értékadás!\rEz a mezőfajta csak 0..9999 közötti számot tartalmazhat!"));
        return false;
    }
    if (!chooseAnyag(*kod)) {
        if (speak)
            widgets::Warning(widgets::msg::NemTalalhato);
        return false;
    }
    dbcAnyagClick();
    return true;
}

void DocumentForm::edtAnyagKodKeyPress()
{
    const bool issue = m_kind == Kind::Issue;
    // Judged before the lookup, which may reset the text.
    const bool number = ZeroPad(edtAnyagKod->text().trimmed(), 4).has_value();
    if (lookUpAnyagKod(true)) {
        (issue ? static_cast<QWidget*>(edtMennyiseg) : dbcAnyag)->setFocus();
        return;
    }
    // The receipt keeps the text and the focus for mending; the issue form goes on with
    // the material the list stands on.
    if (!issue)
        return;
    if (number) {
        // A number with no material makes dbcAnyagClick put the listed material's number back in
        // the box. Any other text is replaced directly.
        dbcAnyagClick();
    } else {
        edtAnyagKod->setText(NyilvSzam());
        materialShown();
    }
    edtMennyiseg->setFocus();
}

void DocumentForm::dtpBizDatumChange()
{
    // The VAT code comes first because the date chooses it; the prices then use its rate.
    GetAfaKod();
    recomputeFromNetUnit();
    RefreshBizonylat();
    dateChanged();
}

void DocumentForm::edtBizSorszExit()
{
    // The lowest accepted number is 0 for receipts and 1 for issues.
    const int lowest = m_kind == Kind::Receipt ? 0 : 1;
    const QString typed = edtBizSorsz->text().trimmed();
    const QString checked = stock::StockLedger::CheckBizSzam(typed, lowest, Proposal);
    // With an empty fallback, CheckBizSzam gives an empty result when the typed number is not
    // accepted on its own. The proposal then took its place, so the number no longer counts as
    // typed.
    if (stock::StockLedger::CheckBizSzam(typed, lowest, QString()).isEmpty())
        m_bizSzamTyped = false;  // what was typed gave way to the proposal
    if (checked != edtBizSorsz->text())
        edtBizSorsz->setText(checked);
    RefreshBizonylat();
}

// ---------------------------------------------------------------- prices

void DocumentForm::applyPrices(const stock::PriceFields& p, const widgets::FlEdit* typed)
{
    // Every price field except the typed one is updated, so the text being typed is not
    // overwritten. m_afa is kept even when the form has no VAT field.
    const std::pair<widgets::FlEdit*, double> fields[] = {{m_netUnit, p.nettoEgysegar},
                                                          {m_grossUnit, p.bruttoEgysegar},
                                                          {m_netTotal, p.nettoOsszar},
                                                          {m_grossTotal, p.bruttoOsszar}};
    for (const auto& [field, value] : fields)
        if (field != typed)
            field->SetValue(value);
    m_afa = p.afa;
    if (m_vat)
        m_vat->SetValue(p.afa);
}

void DocumentForm::clearPricesFrom(const widgets::FlEdit* typed)
{
    for (widgets::FlEdit* f : {m_netUnit, m_grossUnit, m_netTotal, m_grossTotal})
        if (f != typed)
            f->Blank();
    m_afa = 0;
    if (m_vat)
        m_vat->Blank();
}

bool DocumentForm::pricesTaken(const widgets::FlEdit* typed)
{
    // Both the quantity and the driving field must pass their own check; otherwise every dependent
    // figure is blanked.
    if (edtMennyiseg->Checked() && typed->Checked())
        return true;
    clearPricesFrom(typed);
    return false;
}

void DocumentForm::recomputeFromNetUnit()
{
    if (!pricesTaken(m_netUnit))
        return;
    // The net unit price drives the others after any change of quantity, material, rate or date.
    const double m = edtMennyiseg->Value(), unit = m_netUnit->Value(), rate = AfaRate();
    // An issue shows the figures its ledger row will hold; a receipt stores what the form shows.
    applyPrices(m_kind == Kind::Issue ? stock::IssueFromNettoEgysegar(m, unit, rate, issueValueStored())
                                      : stock::FromNettoEgysegar(m, unit, rate),
                m_netUnit);
}

void DocumentForm::edtMennyisegChange()
{
    recomputeFromNetUnit();
}

void DocumentForm::netUnitChange()
{
    recomputeFromNetUnit();
}

void DocumentForm::grossUnitChange()
{
    if (!pricesTaken(m_grossUnit))
        return;
    // The gross unit price uses the same function for both kinds.
    applyPrices(stock::FromBruttoEgysegar(edtMennyiseg->Value(), m_grossUnit->Value(), AfaRate()), m_grossUnit);
}

void DocumentForm::netTotalChange()
{
    if (!pricesTaken(m_netTotal))
        return;
    // Both functions share one signature, so the pointer picks the issue variant at run time.
    const auto from = m_kind == Kind::Issue ? stock::IssueFromNettoOsszar : stock::FromNettoOsszar;
    applyPrices(from(edtMennyiseg->Value(), m_netTotal->Value(), AfaRate()), m_netTotal);
}

void DocumentForm::grossTotalChange()
{
    if (!pricesTaken(m_grossTotal))
        return;
    applyPrices(stock::FromBruttoOsszar(edtMennyiseg->Value(), m_grossTotal->Value(), AfaRate()), m_grossTotal);
}

void DocumentForm::clearPrices()
{
    // Unlike clearPricesFrom, the quantity is reset too, and the fields get 0 instead of a blank.
    for (widgets::FlEdit* f : {edtMennyiseg, m_netUnit, m_grossUnit, m_netTotal, m_grossTotal})
        f->SetValue(0);
    m_afa = 0;
    if (m_vat)
        m_vat->SetValue(0);
}

// ---------------------------------------------------------------- document view

void DocumentForm::RefreshBizonylat()
{
    // The header follows the dates the form takes: a refused one names no identifier and
    // opens no counter of its year.
    if (!dtpBizDatum->inLimits())
        return;
    const QString bszam = edtBizSorsz->text();
    const QDate bdat = dtpBizDatum->date();
    {
        db::Statement st(database(), QStringLiteral("SELECT SUM(AfaErtek), SUM(Brutto), SUM(TetelErtek) FROM \"%1\" "
                                                    "WHERE BizSzam = :bszam AND Datum = :bdat AND BK = :bk")
                                         .arg(table(QStringLiteral("Raktar.DB"))));
        st.bind(QStringLiteral(":bszam"), bszam).bind(QStringLiteral(":bdat"), bdat).bind(QStringLiteral(":bk"), bk());
        // SUM over no rows gives NULL, so a document with no rows yet shows zero totals.
        const bool any = st.step() && !st.isNull(2);
        lblAfa->setText(hu::FormatMoney(any ? st.real(0) : 0));
        lblBrutto->setText(hu::FormatMoney(any ? st.real(1) : 0));
        lblNetto->setText(hu::FormatMoney(any ? st.real(2) : 0));
    }
    // The grid is detached while the query is closed and reopened, so it never reads it closed.
    dsBizonylat->setEnabled(false);
    qryBizonylat->Close();
    qryBizonylat->SetParam(QStringLiteral(":bszam"), bszam);
    qryBizonylat->SetParam(QStringLiteral(":bdat"), bdat);
    qryBizonylat->SetParam(QStringLiteral(":bk"), bk());
    qryBizonylat->Open();
    dsBizonylat->setEnabled(true);

    // The next item number of this document. UjBizonylat tells whether the key names a document
    // that has no rows yet.
    const stock::SorszamInfo s = ledger().NextSorszam(bszam, bdat, bk());
    lblSorszam->setText(s.sorszam);
    UjBizonylat = s.newDocument;
}

bool DocumentForm::loadRow(qint64 raktAzon)
{
    db::Statement st(database(), QStringLiteral("SELECT BizSzam, Datum, Mozgnem, PartAzon, FokSzla, NyilvSzam, AfaKod, "
                                                "TetelMenny, Sorszam FROM \"%1\" WHERE RaktAzon = :id")
                                     .arg(table(QStringLiteral("Raktar.DB"))));
    st.bind(QStringLiteral(":id"), raktAzon);
    if (!st.step())
        return false;
    // Order matters: the ledger number comes before the material because chooseFokszam reloads the
    // material list. The VAT code comes after dbcAnyagClick, whose GetAfaKod would otherwise
    // replace the row's code with the one for the date.
    edtBizSorsz->setText(st.value(0).toString());
    setDate(st.value(1).toDate());
    selectMozgnem(st.value(2).toString());
    choosePartner(st.value(3).toString());
    chooseFokszam(st.value(4).toString());
    if (chooseAnyag(st.value(5).toString()))
        dbcAnyagClick();
    widgets::SelectLookupKey(dbcAfa, st.value(6).toString());  // the row's own code, not recomputed
    edtMennyiseg->SetValue(st.real(7));
    // The row's own item number replaces whatever the loaded fields showed. Since setDate is
    // signal-blocked, the document view is not refreshed here.
    lblSorszam->setText(st.value(8).toString());
    return true;
}

void DocumentForm::prepareNew(const QString& caption, const QString& mozgnem, const QString& partAzon)
{
    Mode = kNew;
    m_itemTyped = false;
    setWindowTitle(caption);
    // A fresh proposal with no dates posted under it yet, so the first item saved under it counts
    // as proposed.
    Proposal = ledger().ProposeBizSzam();
    edtBizSorsz->setText(Proposal);
    m_bizSzamTyped = false;
    m_proposalDates.clear();
    setDate(QDate::currentDate());
    selectMozgnem(mozgnem);
    choosePartner(partAzon);
    chooseDefaultFokszam();
    // Needed because setDate does not trigger the date handler.
    RefreshBizonylat();
}

bool DocumentForm::prepareModify(const QString& caption, qint64 raktAzon)
{
    Mode = kModify;
    m_itemTyped = false;
    setWindowTitle(caption);
    // The proposal is cleared in modify mode, where no posting counts as proposed.
    Proposal.clear();
    m_raktAzon = raktAzon;
    // A row that is no longer found gives a warning and leaves the dialog unopened.
    if (!loadRow(raktAzon)) {
        widgets::Warning(widgets::msg::NincsKivalasztott);
        return false;
    }
    return true;
}

void DocumentForm::ShowNew()
{
    PrepareNew();
    widgets::ExecModal(this);
}

void DocumentForm::ShowModify(qint64 raktAzon)
{
    if (PrepareModify(raktAzon))
        widgets::ExecModal(this);
}

// ---------------------------------------------------------------- save

void DocumentForm::btnRogzitClick()
{
    // What a field cannot hold, and a date outside the box's limits, are refused before anything is posted.
    if (!dtpBizDatum->checkLimits() || !widgets::CheckFields(this))
        return;
    // The button stays disabled for the whole posting against a double press; the scope guard
    // enables it again on every return, thrown exceptions included.
    btnRogzit->setEnabled(false);
    const auto enable = qScopeGuard([this] { btnRogzit->setEnabled(true); });
    // On the receipt form every press in new mode flags the recipes for a recalculation.
    const auto tapValt = qScopeGuard([this] {
        if (m_kind == Kind::Receipt && Mode == kNew)
            m_ctx.SetTapValt(true);
    });

    stock::TetelInput in;
    in.mode = Mode == kModify ? stock::Mode::Modify : stock::Mode::New;
    in.raktAzon = m_raktAzon;
    in.bizSzam = edtBizSorsz->text();
    in.datum = dtpBizDatum->date();
    in.mozgnem = widgets::LookupKey(dbcMozgnem);
    in.partAzon = widgets::LookupKey(dbcPartner);
    in.fokSzla = FokSzla();
    in.nyilvSzam = NyilvSzam();
    in.tetelMenny = edtMennyiseg->Value();
    in.afaKod = widgets::LookupKey(dbcAfa);
    // The first item of a document under the proposal, not typed: should another workstation
    // have taken the number meanwhile (whatever the view shows now), the next free one.
    in.proposedNumber =
        Mode == kNew && !m_bizSzamTyped && in.bizSzam == Proposal && !m_proposalDates.contains(in.datum);
    fillInput(in);

    const stock::PostResult r = ledger().PostRaktarTetel(in);
    if (r.posted && in.proposedNumber) {
        // When the ledger gave another number, the form adopts it, and the date set starts again
        // for the new number.
        if (r.bizSzam != Proposal) {
            Proposal = r.bizSzam;
            m_proposalDates.clear();
            edtBizSorsz->setText(r.bizSzam);
        }
        m_proposalDates.insert(in.datum);
    }
    // The document already has another partner, so the form switches to it.
    if (r.refusal == stock::Refusal::PartnerDiffers)
        choosePartner(r.partAzon);
    // A refused number is replaced with the proposal, which then counts as untyped.
    if (r.refusal == stock::Refusal::BadBizSzam) {
        edtBizSorsz->setText(Proposal);
        m_bizSzamTyped = false;
    }
    showMessages(r.messages);
    warnUnknownAfaKod(r.unknownAfaKod);
    focusOn(r.focus);

    if (Mode == kModify) {
        // A modification closes the dialog only when the result says so. m_raktAzon takes the
        // posted row's id, which may differ from the one loaded.
        if (r.closesForm()) {
            if (r.posted)
                m_raktAzon = r.raktAzon;
            RefreshBizonylat();
            accept();
        }
        return;
    }
    // The new-item form stays open for the next item, with its typed item counted as saved.
    if (r.posted) {
        m_itemTyped = false;
        afterNewPost();
    }
}

void DocumentForm::showMessages(const std::vector<stock::Message>& messages)
{
    for (const stock::Message& m : messages)
        frmDialog->ShowMessage(m.caption, m.kind, m.text, QStringLiteral("OK"));
}

void DocumentForm::warnUnknownAfaKod(const QStringList& codes)
{
    // Once a code for as long as the form is open: the walk meets it again at every later posting.
    QStringList fresh;
    for (const QString& c : codes)
        if (!m_warnedAfaKod.contains(c)) {
            m_warnedAfaKod.insert(c);
            fresh << c;
        }
    if (!fresh.isEmpty())
        showMessages({stock::UnknownAfaKodMessage(fresh)});
}

void DocumentForm::focusOn(stock::Focus focus)
{
    // Nothing happens when the focus maps to no name, or when no child widget carries that name.
    const QString name = stock::FocusObjectName(focus);
    if (name.isEmpty())
        return;
    if (auto* w = findChild<QWidget*>(name))
        w->setFocus();
}

stock::DeleteResult DocumentForm::DeleteRaktarTetel(qint64 raktAzon)
{
    stock::DeleteOptions options;
    options.verbose = verbose();
    // Messages and unknown VAT codes are shown as for a posting, and the document view is
    // refreshed afterwards.
    stock::DeleteResult r = ledger().DeleteRaktarTetel(raktAzon, options);
    showMessages(r.messages);
    warnUnknownAfaKod(r.unknownAfaKod);
    RefreshBizonylat();
    return r;
}

// ---------------------------------------------------------------- print

void DocumentForm::btnPrintClick()
{
    std::unique_ptr<BizReport> rep;
    if (m_kind == Kind::Receipt)
        rep = std::make_unique<TqrpBevbiz>();
    else
        rep = std::make_unique<TqrpKibiz>();
    shell::FillReportHeader(*rep, m_ctx);
    // The range line shows the single document date.
    rep->SetRangeLine(BizReport::RangeText(dtpBizDatum->date()));
    // The grid stands still while the report walks the rows.
    dsBizonylat->setEnabled(false);
    const auto reattach = qScopeGuard([this] { dsBizonylat->setEnabled(true); });
    // The report walks the same query as the grid, so it prints exactly the current document's
    // rows with the field names its data texts expect.
    rep->BindDataSet(qryBizonylat.get());
    shell::ShowReport(*rep, m_ctx, this);
}

}  // namespace gabrolix::stockforms
