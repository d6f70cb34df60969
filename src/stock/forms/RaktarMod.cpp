/*
 * Lists the receipt or issue items of the active store room and lets one be modified or deleted,
 * in one of four modes chosen by the Show* entry points. show sets the direction, the visible
 * button, the caption and the help topic, builds the list and runs the dialog modally. The list is
 * a PagedQuery that openList rebuilds whenever the number filter or the order changes. The closing
 * date read in the constructor limits the list, while modify and delete read it again through
 * StockLedger before changing anything. Both set TapValt on every exit and refresh the list
 * afterwards.
 */
#include "stock/forms/RaktarMod.h"

#include "db/PagedQuery.h"
#include "shell/core/WorkContext.h"
#include "stock/Context.h"
#include "stock/StockLedger.h"
#include "stock/forms/EvRange.h"
#include "stock/forms/RaktarBevitel.h"
#include "stock/forms/RaktarKivetel.h"
#include "widgets/Controls.h"
#include "widgets/DataSetModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Messages.h"
#include "widgets/Modal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::stockforms {

using widgets::Button;

namespace {

const QString kMennyMask = QStringLiteral("###,###,##0.000");
const QColor kKek(Qt::blue);
const QColor kZold(0, 128, 0);
// Ask treats the value 6 returned by widgets::Message as the answer "Igen".
constexpr int kIgen = 6;

void Show(const stock::Message& m)
{
    // A single "OK" button, since nothing is asked.
    widgets::Message(m.caption, m.kind, m.text, {QStringLiteral("OK")});
}

bool Ask(const stock::Message& m)
{
    return widgets::Message(m.caption, m.kind, m.text, {QStringLiteral("Igen"), QStringLiteral("Nem")}) == kIgen;
}

}  // namespace

TfrmRaktarMod::TfrmRaktarMod(shell::WorkContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmRaktarMod"));
    resize(1000, 600);

    DBGrid1 = widgets::BrowseGrid(this, "DBGrid1");
    dsoRaktar = widgets::Named(new widgets::DataSetModel(this), "dsoRaktar");

    btnTorol = Button(this, "btnTorol", QStringLiteral("&Töröl"));
    btnModosit = Button(this, "btnModosit", QStringLiteral("&Módosít"));
    btnSugo = Button(this, "btnSugo", QStringLiteral("&Súgó"));
    btnKilep = Button(this, "btnKilep", QStringLiteral("&Bezár"));
    auto* lblBizszam = new QLabel(QStringLiteral("Bizonylatszám:"), this);
    edtBizszam = widgets::Named(new QLineEdit(this), "edtBizszam");
    // The field is as wide as nine zeros in its font, plus a margin of 12.
    edtBizszam->setFixedWidth(edtBizszam->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);
    lblBizszam->setBuddy(edtBizszam);
    auto* lblRendez = new QLabel(QStringLiteral("Rendezés:"), this);
    comRendez = widgets::Named(new QComboBox(this), "comRendez");
    comRendez->addItems({QStringLiteral("Dátum+bizonylat"), QStringLiteral("Bizonylat+dátum")});
    lblRendez->setBuddy(comRendez);
    lblKek = widgets::Named(new QLabel(QStringLiteral("*kék = kiszabatos tétel"), this), "lblKek");
    lblKek->setStyleSheet(QStringLiteral("color: blue"));
    lblZold = widgets::Named(new QLabel(QStringLiteral("*zöld = A la Carte kiszabatos tétel"), this), "lblZold");
    lblZold->setStyleSheet(QStringLiteral("color: green"));

    auto* search = QueryRow({lblBizszam, edtBizszam, 12, lblRendez, comRendez, 12, lblKek, 12, lblZold, kStretch});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(search);
    layout->addLayout(widgets::ButtonRow({btnTorol, btnModosit}, {btnSugo, btnKilep}));

    // FormCreate: the closing as it stands now; the operations read it again.
    m_lastClosed = stock::StockLedger(m_ctx.Db(), stock::ContextFrom(m_ctx)).LastClosedDate();

    connect(btnModosit, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmRaktarMod::btnModositClick));
    connect(btnTorol, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmRaktarMod::btnTorolClick));
    connect(btnSugo, &QPushButton::clicked, this, widgets::GuardedSlot(this, &TfrmRaktarMod::btnSugoClick));
    // "&Bezár" rejects directly, without Guarded.
    connect(btnKilep, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtBizszam, &QLineEdit::textChanged, this, widgets::GuardedSlot(this, &TfrmRaktarMod::edtBizszamChange));
    connect(comRendez, &QComboBox::currentIndexChanged, this,
            widgets::GuardedSlot(this, &TfrmRaktarMod::comRendezChange));
    widgets::ApplyFormConventions(this);
}

TfrmRaktarMod::~TfrmRaktarMod()
{
    // The grid must not read a closed list while it goes.
    DBGrid1->setModel(nullptr);
}

// The four modes: direction, the button shown, caption and help topic.
struct TfrmRaktarMod::ModeDef {
    // "BE" or "KI"; it goes into the list filter as the direction.
    const char* irany;
    // Decides which of "&Töröl" and "&Módosít" is shown.
    Kind kind;
    const char16_t* caption;
    const char* helpTopic;
};

void TfrmRaktarMod::show(const ModeDef& mode)
{
    m_irany = QLatin1String(mode.irany);
    m_helpTopic = QLatin1String(mode.helpTopic);
    setWindowTitle(QString::fromUtf16(mode.caption));
    btnTorol->setVisible(mode.kind == Kind::Delete);
    btnModosit->setVisible(mode.kind == Kind::Modify);
    // The green legend is hidden in the receipt modes.
    lblZold->setVisible(!receipt());
    openList();
    // The list is opened before the modal loop, so the grid is filled when the dialog appears.
    widgets::ExecModal(this);
}

void TfrmRaktarMod::ShowBeModify()
{
    show({"BE", Kind::Modify, u"Bevételi bizonylat módosítása", "RaktarBeMod.htm"});
}

void TfrmRaktarMod::ShowBeDelete()
{
    show({"BE", Kind::Delete, u"Bevételi bizonylat törlése", "RaktarBeTor.htm"});
}

void TfrmRaktarMod::ShowKiModify()
{
    show({"KI", Kind::Modify, u"Kiadási bizonylat módosítása", "RaktarKiMod.htm"});
}

void TfrmRaktarMod::ShowKiDelete()
{
    show({"KI", Kind::Delete, u"Kiadási bizonylat törlése", "RaktarKiTor.htm"});
}

void TfrmRaktarMod::openList()
{
    stock::RaktarModFilter f;
    f.irany = m_irany;
    f.text = edtBizszam->text();
    f.lastClosed = m_lastClosed;
    // Index 1 orders by number then date; any other index, including -1, orders by date then
    // number.
    f.order = comRendez->currentIndex() == 1 ? stock::RaktarModOrder::BizonylatDatum
                                             : stock::RaktarModOrder::DatumBizonylat;
    const int room = m_ctx.AktivRaktar;
    // The grid is held while its query is replaced.
    const widgets::GridFreeze freeze(dsoRaktar);
    auto list = std::make_unique<db::PagedQuery>(m_ctx.Db(), stock::RaktarModIdSql(room, f.order),
                                                 stock::RaktarModPageSql(room), QStringLiteral("RaktAzon"));
    for (const auto& [name, value] : stock::RaktarModParams(f))
        list->SetParam(name, value);
    list->Open();
    // The grid is attached only on the first open; later opens only hand the model the new query.
    const bool first = !Query1;
    // The previous query is destroyed here, while the freeze still holds the grid.
    Query1 = std::move(list);
    dsoRaktar->setDataSet(
        Query1.get(),
        {QueryColumn("Datum", u"Dátum", 92), QueryColumn("BizSzam", u"Bizonylatszám", 108),
         QueryColumn("FokSzla", u"Fők. sz.", 62), QueryColumn("NyilvSzam", u"Anyagkód", 76),
         QueryColumn("Megnevezes", u"Anyagnév", 170), QueryColumn("BK", u"Irány", 46),
         QueryColumn("Megnevezes_1", u"Mozgásnem", 150), QueryColumn("TetelMenny", u"Tétel", 76, kMennyMask),
         QueryColumn("KeszletMenny", u"Készlet", 84, kMennyMask), QueryColumn("Mertekegyseg", u"Mértékegység", 104),
         QueryColumn("Nev", u"Beszállító", 160), QueryColumn("Irszam", u"Ir. szám", 64),
         QueryColumn("Telepules", u"Település", 110), QueryColumn("Utca", u"Cím", 150),
         QueryColumn("User", u"Felhasználó", 90)});
    // The field indices are looked up once per open and captured by the colour function.
    const int fStat = Query1->FieldIndex(QStringLiteral("Stat"));
    const int fMozgnem = Query1->FieldIndex(QStringLiteral("Mozgnem"));
    // Ration-issue items in blue, à la carte ones in green; a selected cell keeps the highlight.
    dsoRaktar->setRowColors([this, fStat, fMozgnem](int row) {
        switch (stock::MarkOf(Query1->ValueAt(row, fStat).toBool(), Query1->ValueAt(row, fMozgnem).toString())) {
        // Only the text colour is set; the background stays empty, so a selected cell keeps the
        // highlight.
        case stock::RaktarModMark::Kiszabat: return widgets::RowColors{{}, kKek};
        case stock::RaktarModMark::ALaCarte: return widgets::RowColors{{}, kZold};
        case stock::RaktarModMark::None: break;
        }
        return widgets::RowColors{};
    });
    if (first)
        dsoRaktar->attach(DBGrid1);
}

void TfrmRaktarMod::edtBizszamChange()
{
    // Before the first openList, Query1 is null, so a change in a control does not open a list
    // early.
    if (Query1)
        openList();
}

void TfrmRaktarMod::comRendezChange()
{
    if (Query1)
        openList();
}

bool TfrmRaktarMod::current(Current& out)
{
    // A negative RecNo means there is no current row.
    if (!Query1 || Query1->IsEmpty() || Query1->RecNo() < 0) {
        widgets::Warning(widgets::msg::NincsKivalasztott);
        return false;
    }
    out.raktAzon = Query1->FieldByName(QStringLiteral("RaktAzon")).AsInteger();
    out.stat = Query1->FieldByName(QStringLiteral("Stat")).AsBoolean();
    out.mozgnem = Query1->FieldByName(QStringLiteral("Mozgnem")).AsString();
    out.datum = Query1->FieldByName(QStringLiteral("Datum")).AsDate();
    // An id of 0 or below counts as no selection, but without the warning.
    return out.raktAzon > 0;
}

bool TfrmRaktarMod::stillOpen(const QDate& datum)
{
    // The list's limit is the closing read at opening; another workstation may have closed the
    // month since. An item dated before the work year is not changed either (its deletion is
    // what mends it).
    stock::StockLedger ledger(m_ctx.Db(), stock::ContextFrom(m_ctx));
    // With no closing yet, an invalid QDate is passed to the refusal check.
    const std::optional<QDate> closed = ledger.LastClosedDate();
    const std::optional<stock::Message> why =
        stock::PostingDateRefusal(datum, closed.value_or(QDate()), ledger.context().munkaEv);
    if (!why)
        return true;
    Show(*why);
    return false;
}

void TfrmRaktarMod::btnModositClick()
{
    // Whatever happens, prices may have moved: the recipes are offered a recalculation.
    const auto tapValt = qScopeGuard([this] { m_ctx.SetTapValt(true); });
    Current c;
    if (!current(c))
        return;
    // An à la carte issue's items go by no deletion: its warning does not send them to one,
    // and one dated before the work year is told that it is corrected here neither.
    const stock::RaktarModMark mark = stock::MarkOf(c.stat, c.mozgnem);
    // Only issue items carry a mark, so receipts skip these questions.
    if (!receipt() && mark != stock::RaktarModMark::None) {
        const stock::Message question = mark == stock::RaktarModMark::ALaCarte
                                            ? stock::CartKiszabatModifyQuestion(c.datum, m_ctx.WorkYear())
                                            : stock::MakeMessage(stock::MessageId::KiszabatModify);
        // For an à la carte item dated before the work year, the question is a plain refusal,
        // shown with "OK" only.
        if (question.id == stock::MessageId::CartKiszabatBeforeWorkYear) {
            Show(question);
            return;
        }
        if (!Ask(question))
            return;
    }
    // The closing is checked after the questions, so it is read as late as possible before the
    // form opens.
    if (!stillOpen(c.datum))
        return;
    {
        // The grid is held for the whole time the modal form is open and during the refresh.
        const widgets::GridFreeze freeze(dsoRaktar);
        if (receipt()) {
            TfrmRaktarBevitel form(m_ctx, this);
            form.ShowModify(c.raktAzon);
        } else {
            TfrmRaktarKivetel form(m_ctx, this);
            form.ShowModify(c.raktAzon);
        }
        // The running stock column shows what the walk has just written; a replaced
        // item has a new id, and the cursor goes to the first row.
        Query1->Refresh();
        // A replaced item has a new id; the bookmark then differs, and the cursor goes to the
        // first row.
        if (Query1->GetBookmark() != c.raktAzon)
            Query1->First();
    }
    // The grid is moved to the current row only after the freeze has ended.
    dsoRaktar->showCurrent();
}

void TfrmRaktarMod::btnTorolClick()
{
    const auto tapValt = qScopeGuard([this] { m_ctx.SetTapValt(true); });
    // The confirmation comes before the selection check; with no row selected, the warning follows
    // a "Igen".
    if (!Ask(stock::MakeMessage(stock::MessageId::DeleteQuestion)))
        return;
    Current c;
    if (!current(c))
        return;
    // A ration issue's items go with their day's ration only; an à la carte issue's are
    // corrected by the modify, where their date allows it.
    const stock::RaktarModMark mark = stock::MarkOf(c.stat, c.mozgnem);
    // Marked issue items are refused here with a message, and nothing is deleted.
    if (!receipt() && mark != stock::RaktarModMark::None) {
        Show(mark == stock::RaktarModMark::ALaCarte ? stock::CartKiszabatDeleteRefusal(c.datum, m_ctx.WorkYear())
                                                    : stock::MakeMessage(stock::MessageId::KiszabatDelete));
        return;
    }
    {
        const widgets::GridFreeze freeze(dsoRaktar);
        // The closed month is read inside the deletion.
        const stock::DeleteResult r = stock::StockLedger(m_ctx.Db(), stock::ContextFrom(m_ctx)).DeleteRaktarTetel(c.raktAzon);
        for (const stock::Message& m : r.messages)
            Show(m);
        // The list is refreshed while the grid is still held.
        Query1->Refresh();
    }
    dsoRaktar->showCurrent();
}

void TfrmRaktarMod::btnSugoClick()
{
    widgets::ShowHelp(this, m_helpTopic);
}

}  // namespace gabrolix::stockforms
