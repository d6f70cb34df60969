/*
 * Holds the à la carte dish pricing screens: a printed price list, a browse over a work table, and
 * an entry dialog for one priced item. The browse rebuilds the store room's TmpBear.db for today
 * through BuildTmpBear and shows it; new, modify and delete go through UjCartAr, ModositCartAr,
 * TorolCartAr and CartArHasznalt, which report refusals as ArRefusal values. The dialog keeps
 * margin and gross sale price linked: editing one recomputes the other from the chosen item's net
 * cost and the VAT rate in force today, and shows the sold net and the profit. A save needs an
 * item, both numbers accepted and a VAT row in force today; after a successful save the browse
 * rebuilds its table through onSaved.
 */
#include "alacarte/forms/CartAr.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/RoomTable.h"
#include "master/Lookups.h"
#include "master/forms/Etkezes.h"
#include "master/forms/Lookups.h"
#include "menu/EtlapOps.h"
#include "widgets/Controls.h"
#include "widgets/FlEdit.h"
#include "widgets/EntryFrame.h"
#include "widgets/FormConventions.h"
#include "widgets/Lookup.h"
#include "widgets/Modal.h"
#include "shell/ReportFrame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace gabrolix::alacarte {

using widgets::ErrorMessage;
using widgets::Information;
using widgets::OnEnter;
using widgets::Warning;
namespace msg = widgets::msg;

namespace {

// Used by Money for the dialog's figure labels; the currency symbol is appended separately, not
// put in the mask.
const QString kMoneyMask = QStringLiteral("### ### ##0.00");
const QString kNoItem = QStringLiteral("Hibás értékadás!\rNem adott meg anyagnevet!");
const QString kNoAfa = QStringLiteral("Hibás értékadás!\rNem adott meg ÁFA csoportot!");

QString Money(double v)
{
    // Formats with the mask, then adds a space and the currency symbol, e.g. 1234.5 becomes the
    // masked number followed by " " and the symbol.
    return hu::FormatFloat(kMoneyMask, v) + u' ' + QString::fromUtf16(hu::kCurrencySymbol);
}

using widgets::LookupKey;

// ---------------------------------------------------------------- the list

report::Column Col(const char16_t* caption, const char* field, double w, const char* mask = "")
{
    // Builds one report column from a caption, a field name and a width; the mask defaults to an
    // empty string.
    return {.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = w,
            .mask = QLatin1String(mask)};
}

}  // namespace

// The columns print name, unit, net cost, margin, gross sale price and VAT rate; the last column
// has no field and is filled by the expression below.
TqrpCartAr::TqrpCartAr() : ListReport(QStringLiteral("qrpCartAr"), QStringLiteral("A la Carte étel árazás"))
{
    addColumns({Col(u"Étel neve", "Megnevezes", 62), Col(u"Egység", "Egyseg", 18),
                Col(u"Anyag nettó", "Netto", 24, "### ### ##0.00"), Col(u"H.k. %", "Haszonkulcs", 18, "0.0"),
                Col(u"Elad. ár Br.", "Fixar", 24, "### ### ##0.00"), Col(u"Áfa %", "AfaKulcs", 14, "0.0"),
                {.caption = QStringLiteral("Haszon"), .width = 30, .alignment = Qt::AlignRight | Qt::AlignTop}});
    // The last column: net sale price less net cost, for dishes and materials alike.
    report::DataText* slot = dataText(QStringLiteral("QRDBText7"));
    // The computed profit takes over the slot's geometry and the slot is disabled, so the
    // expression prints where the field text would have been.
    const QRect r = slot->geometry();
    slot->setEnabled(false);
    auto* haszon = detail()->addExpr(
        QStringLiteral("QRExpr2"),
        [](const report::Row& row) {
            // Sale net less cost net, e.g. FixNetto 1000 and Netto 600 give 400, printed through
            // the mask as "400.00 Ft".
            return QVariant(row.value(QStringLiteral("FixNetto")).toDouble() - row.value(QStringLiteral("Netto")).toDouble());
        },
        {}, QStringLiteral("### ### ##0.00 Ft"));
    haszon->setGeometry(r);
    haszon->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Copies the slot's minimum fit so the expression sizes like the field it replaces.
    haszon->setFit(slot->fitMin(), false);
    addSummaryBand();
    shell::AddSignatureBand(summary(), 190);
}

// ---------------------------------------------------------------- the browse

namespace {
// Describes the browse over CartBear.DB keyed on EtelKod: the grid columns, a name-prefix and a
// date search, and two index orders; openLater is set, and the constructor calls open() itself
// after its warning.
master::BrowseDef CartArDef()
{
    using M = master::SearchEntry::Match;
    // Makes a right-aligned money column, 90 wide, with a thousands mask.
    const auto money = [](const char* field, const char16_t* title) {
        return widgets::GridColumn{.field = QLatin1String(field), .title = QString::fromUtf16(title),
                                   .alignment = Qt::AlignRight | Qt::AlignVCenter, .mask = QStringLiteral("###,###,##0.00"),
                                   .width = 90};
    };
    return {.objectName = QStringLiteral("frmTallozasCartAr"), .caption = QStringLiteral("A la Carte étel beárazás"),
            .table = QStringLiteral("CartBear.DB"), .keyField = QStringLiteral("EtelKod"),
            .columns = {{.field = QStringLiteral("Megnevezes"), .title = QStringLiteral("Étel neve"), .width = 220},
                        {.field = QStringLiteral("Egyseg"), .title = QStringLiteral("Egység"), .width = 60},
                        money("Netto", u"Anyag nettó"),
                        {.field = QStringLiteral("Haszonkulcs"), .title = QStringLiteral("Haszonkulcs %"),
                         .alignment = Qt::AlignRight | Qt::AlignVCenter, .mask = QStringLiteral("0.0"), .width = 90},
                        money("Fixar", u"Eladás bruttó"), money("Nyereseg", u"Nyereség"), money("Afa", u"Anyag ÁFA"),
                        money("Brutto", u"Anyag bruttó"), money("FixNetto", u"Eladás nettó"),
                        money("FixAfa", u"Eladás ÁFA"),
                        {.field = QStringLiteral("AfaKulcs"), .title = QStringLiteral("ÁFA %"),
                         .alignment = Qt::AlignRight | Qt::AlignVCenter, .mask = QStringLiteral("0.0"), .width = 55},
                        {.field = QStringLiteral("Datum"), .title = QStringLiteral("Módosítás dátuma"),
                         .alignment = Qt::AlignCenter}},
            .searches = {{QStringLiteral("Ételnév"), QStringLiteral("Megnevezes"), M::TextPrefix},
                         {QStringLiteral("Dátum"), QStringLiteral("Datum"), M::Date}},
            .orders = {{.caption = QStringLiteral("Ételnév szerint rendez"), .indexName = QStringLiteral("OrderMegnev")},
                       {.caption = QStringLiteral("Dátum + ételnév rendezés"), .indexName = QStringLiteral("OrderDatum")}},
            .csvFile = QStringLiteral("CartArazas.csv"), .helpTopic = QStringLiteral("TallozasCartAr.htm"),
            .openLater = true};
}
}  // namespace

TfrmTallozasCartAr::TfrmTallozasCartAr(shell::WorkContext& ctx, QWidget* parent)
    : CodeTableBrowse(ctx, CartArDef(), parent)
{
    setMinimumSize(640, 457);
    resize(960, 560);
    // When GetTapValt reports true, the user is told to rerun the recipe nutrient calculation
    // before the browse opens.
    if (ctx.GetTapValt())
        Information(QStringLiteral("Figyelem! A receptek pontos árazása érdekében, ajánlott lefuttatni a recepteknél a "
                                   "tápanyagszámítás funkciót ha már régen csinálta!"));
    open();
}

TfrmTallozasCartAr::~TfrmTallozasCartAr()
{
    // Detaches the grid from its model before the members, m_tmp among them, are destroyed after
    // this body.
    DBGrid1->setModel(nullptr);
}

void TfrmTallozasCartAr::openView()
{
    // The table is bound to the room's TmpBear.db before BuildTmpBear fills it for today, and the
    // grid then shows the definition's columns over it.
    m_tmp = std::make_unique<db::Table>(database(), ctx().RoomTable(QStringLiteral("TmpBear.db")));
    alacarte::BuildTmpBear(database(), ctx().AktivRaktar, QDate::currentDate());
    setView(m_tmp.get(), def().columns);
}

void TfrmTallozasCartAr::refreshView()
{
    // Each refresh rebuilds the work table from scratch for today, rereads it and moves to the
    // first row, so the previous cursor position is not kept.
    alacarte::BuildTmpBear(database(), ctx().AktivRaktar, QDate::currentDate());
    m_tmp->Refresh();
    m_tmp->First();
}

void TfrmTallozasCartAr::BuildTmpBear()
{
    // The freeze object lives for the whole rebuild and refresh.
    const widgets::GridFreeze freeze(dsoTorzs);
    refreshView();
}

bool TfrmTallozasCartAr::current(QString& fokSzam, QString& etelkod)
{
    // On an empty table the outputs are left untouched and false is returned; callers treat that
    // as no row selected.
    if (isEmpty())
        return false;
    fokSzam = m_tmp->FieldByName(QStringLiteral("Fokszam")).AsString();
    etelkod = m_tmp->FieldByName(QStringLiteral("EtelKod")).AsString();
    return true;
}

void TfrmTallozasCartAr::openNew()
{
    TfrmUjCartAr dialog(ctx(), this);
    // A successful save in the new-item dialog rebuilds the work table so the new row appears.
    dialog.onSaved = [this] { BuildTmpBear(); };
    dialog.ShowNew();
}

void TfrmTallozasCartAr::openModify()
{
    QString fok, etel;
    // The current row's keys are read first; with no row the call just returns.
    if (!current(fok, etel))
        return;
    TfrmUjCartAr dialog(ctx(), this);
    // ShowModify returns false when the row no longer exists in CartBear.DB, e.g. deleted from
    // another workstation, and then the dialog is never shown.
    if (!dialog.ShowModify(fok, etel))
        Warning(msg::NincsKivalasztott);
}

void TfrmTallozasCartAr::btnModositClick()
{
    // Tested before runDialog so an empty browse warns instead of opening anything.
    if (isEmpty()) {
        Warning(msg::NincsKivalasztott);
        return;
    }
    runDialog([this] { openModify(); });
}

void TfrmTallozasCartAr::btnTorolClick()
{
    QString fok, etel;
    if (!current(fok, etel)) {
        Warning(msg::NincsKivalasztott);
        return;
    }
    db::Database& d = database();
    // Tested before the confirmation so the user is not asked to confirm a deletion that would be
    // refused.
    if (CartArHasznalt(d, ctx().AktivRaktar, fok, etel)) {
        Warning(msg::NemTorolheto);
        return;
    }
    if (!widgets::ConfirmOk(msg::ValobanTorli))
        return;
    // Tested again inside the deletion: another workstation may have put it on a menu meanwhile.
    if (TorolCartAr(d, ctx().AktivRaktar, fok, etel) == ArRefusal::Hasznalt)
        Warning(msg::NemTorolheto);
    // Rebuilt whether the deletion happened or was refused, so the list matches the table either
    // way.
    BuildTmpBear();
}

// ---------------------------------------------------------------- the dialog

TfrmUjCartAr::TfrmUjCartAr(shell::WorkContext& ctx, QWidget* parent)
    : CartTetelDialog(ctx, false, QStringLiteral("frmUjCartAr"), parent)
{
    // Shows the quantity one price refers to: one portion for dishes, one unit for materials.
    lblMertegys = widgets::Named(new QLabel(GroupBox1), "lblMertegys");
    etelRows()->addRow(QStringLiteral("Étel:"), dbcAnyag);
    etelRows()->addRow(QStringLiteral("Mennyiség:"), lblMertegys);

    GroupBox2 = widgets::Named(new QGroupBox(QStringLiteral("Árazás"), this), "GroupBox2");
    // Margin with one decimal and sale price with two, each capped by its maximum constant.
    fleHaszon = master::DecimalEdit(GroupBox2, QStringLiteral("fleHaszon"), 1, kHaszonkulcsMax);
    fleFixar = master::DecimalEdit(GroupBox2, QStringLiteral("fleFixar"), 2, kFixarMax);
    for (widgets::FlEdit* e : {fleHaszon, fleFixar}) {
        // An emptied edit counts as zero, and a refused entry reports through ErrorMessage.
        e->SetEmptyIsZero(true);
        e->OnRefuse = ErrorMessage;
        e->setMaximumWidth(120);
    }
    lblCurr1 = widgets::Named(new QLabel(QStringLiteral("%"), GroupBox2), "lblCurr1");
    lblCurr2 = widgets::Named(new QLabel(QString::fromUtf16(hu::kCurrencySymbol), GroupBox2), "lblCurr2");
    dbcAfa = widgets::MakeLookup(GroupBox2, QStringLiteral("dbcAfa"), 260);
    lblAfa = widgets::Named(new QLabel(GroupBox2), "lblAfa");
    lblNetto = widgets::Named(new QLabel(GroupBox2), "lblNetto");
    lblENetto = widgets::Named(new QLabel(GroupBox2), "lblENetto");
    lblHaszon = widgets::Named(new QLabel(GroupBox2), "lblHaszon");
    for (QLabel* l : {lblNetto, lblENetto, lblHaszon}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
    }
    const auto withUnit = [](QWidget* edit, QWidget* unit) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(unit);
        row->addStretch(1);
        return row;
    };
    auto* afa = new QHBoxLayout;
    afa->addWidget(dbcAfa);
    afa->addWidget(lblAfa);
    afa->addStretch(1);
    auto* g2 = new QFormLayout(GroupBox2);
    g2->addRow(QStringLiteral("Haszonkulcs"), withUnit(fleHaszon, lblCurr1));
    g2->addRow(QStringLiteral("Bruttó eladási ár"), withUnit(fleFixar, lblCurr2));
    g2->addRow(QStringLiteral("ÁFA csoport:"), afa);
    g2->addRow(QStringLiteral("Anyag nettó:"), lblNetto);
    g2->addRow(QStringLiteral("Eladott nettó:"), lblENetto);
    g2->addRow(QStringLiteral("Haszon:"), lblHaszon);

    auto* body = new QVBoxLayout;
    body->addWidget(GroupBox1);
    body->addWidget(GroupBox2);
    widgets::EntryFrame(this, body, QStringLiteral("UjCartAr.htm"));

    // The slots run guarded, so a failure inside a recomputation is caught there.
    connect(dbcAfa, &QComboBox::activated, this, widgets::GuardedSlot(this, &TfrmUjCartAr::dbcAfaClick));
    fleHaszon->OnChange = [this] { widgets::Guarded(this, [this] { fleHaszonChange(); }); };
    fleFixar->OnChange = [this] { widgets::Guarded(this, [this] { fleFixarClick(); }); };
    for (widgets::FlEdit* e : {fleHaszon, fleFixar})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            // Typing a value that is not yet accepted blanks the other edit and both figures, so
            // no figure derived from an old value stays on screen.
            if (!e->Checked())
                clearFollowers(e);
        });

    // Enter: the kind, the ledger number (materials) or the item, margin, price, VAT, Rögzít.
    widgets::SetEntryOrder({dbcFokszam, dbcAnyag, fleHaszon, fleFixar, dbcAfa, btnRogzit});

    // FormCreate: the ledger numbers and the VAT rows of the store room.
    master::FillKeyNameBox(dbcFokszam, master::FokszamLookup(m_ctx.Db(), room()));
    {
        // Each VAT row shows its group, its rate to one decimal and its date, keyed by the row
        // code; a group can therefore appear on several rows.
        std::vector<QStringList> rows;
        QStringList keys;
        for (const master::AfaSor& a : master::AfaLookup(m_ctx.Db(), room(), master::AfaOrder::Code)) {
            rows.push_back({a.csoport, hu::FormatFloat(u"0.0", a.ertek), hu::DateToStr(a.datum)});
            keys << a.kod;
        }
        widgets::FillLookup(dbcAfa, rows, keys);
    }
    // At most eight rows show when the list drops down.
    dbcAfa->setMaxVisibleItems(8);
    widgets::ApplyFormConventions(this);
}

TfrmUjCartAr::~TfrmUjCartAr() = default;

int TfrmUjCartAr::room() const
{
    return m_ctx.AktivRaktar;
}

double TfrmUjCartAr::Netto() const
{
    // With no current item the cost is zero, so the figures are computed as if the item cost
    // nothing.
    const CartTetel* t = currentItem();
    return t ? t->netto : 0.0;
}

void TfrmUjCartAr::showItem()
{
    const CartTetel* t = currentItem();
    // Dish mode shows "1 adag"; material mode shows "1 " and the item's unit, or nothing when no
    // item is chosen.
    if (!anyag())
        lblMertegys->setText(QStringLiteral("1 adag"));
    else
        lblMertegys->setText(t ? QStringLiteral("1 ") + t->egysegNev : QString());
    lblNetto->setText(Money(Netto()));
}

void TfrmUjCartAr::setAfa(const AfaValasztas& afa)
{
    // The stored choice supplies the rate for every later computation; the label shows that rate
    // with one decimal and a percent sign.
    m_afa = afa;
    widgets::SelectLookupKey(dbcAfa, afa.afaKod);
    lblAfa->setText(hu::FormatFloat(u"0.0%", afa.afaErtek));
}

void TfrmUjCartAr::showFigures(double eladottNetto, double haszon)
{
    lblENetto->setText(Money(eladottNetto));
    lblHaszon->setText(Money(haszon));
}

void TfrmUjCartAr::clearFollowers(const widgets::FlEdit* typed)
{
    (typed == fleHaszon ? fleFixar : fleHaszon)->Blank();
    lblENetto->clear();
    lblHaszon->clear();
}

void TfrmUjCartAr::dbcAnyagClick()
{
    showItem();
    // The price stays; the margin follows the new cost.
    fleFixar->setFocus(Qt::OtherFocusReason);
    fleFixarClick();
}

void TfrmUjCartAr::dbcAfaClick()
{
    // The rate in force today of the clicked row's group, whichever row of it was clicked.
    QString group;
    // The loop does not stop at a match, so the last row with the key decides the group; when no
    // row matches, the group stays empty.
    for (const master::AfaSor& a : master::AfaLookup(m_ctx.Db(), room(), master::AfaOrder::Code))
        if (a.kod == widgets::LookupKey(dbcAfa))
            group = a.csoport;
    // The rate used is the one in force today for that group, not necessarily the one on the
    // clicked row.
    setAfa(AfaInForce(m_ctx.Db(), room(), group, QDate::currentDate()));
    fleFixar->setFocus(Qt::OtherFocusReason);
    fleFixarClick();
}

void TfrmUjCartAr::fleHaszonChange()
{
    // From the margin: the gross price goes into the price edit in its display rounding, and the
    // figures come from the same computation.
    const Arazas a = ArHaszonkulcsbol(Netto(), m_afa.afaErtek, fleHaszon->Value());
    fleFixar->SetValue(FixarKijelzes(a.brutto));
    showFigures(a.eladottNetto, a.haszon);
}

void TfrmUjCartAr::fleFixarClick()
{
    // An unaccepted price cannot drive the margin, so both the margin and the figures are cleared
    // instead.
    if (!fleFixar->Checked()) {
        clearFollowers(fleFixar);
        return;
    }
    const Arazas a = HaszonkulcsArbol(Netto(), m_afa.afaErtek, fleFixar->Value());
    fleHaszon->SetValue(HaszonkulcsKijelzes(a.haszonkulcs));
    showFigures(a.eladottNetto, a.haszon);
}

void TfrmUjCartAr::ShowNew()
{
    // Preselects the default ledger number; when it is missing the first entry is taken, and with
    // an empty list nothing is selected.
    const int fok = dbcFokszam->findData(m_ctx.GetDefaultFokszam());
    dbcFokszam->setCurrentIndex(fok >= 0 ? fok : (dbcFokszam->count() > 0 ? 0 : -1));
    // Starts from the context's default VAT group with its rate in force today.
    setAfa(AlapAfa(m_ctx.Db(), room(), m_ctx.GetDefaultAfa(), QDate::currentDate()));
    // Resets to dish mode with zero margin, zero price and zero figures before the dialog opens.
    btnUjfelvitelClick();
    exec(Mode::New, QStringLiteral("Új adat felvitele"));
}

bool TfrmUjCartAr::ShowModify(const QString& fokSzam, const QString& etelkod)
{
    db::Database& d = m_ctx.Db();
    // Reads the stored margin, price and VAT group of the row; a missing row returns false before
    // anything is shown.
    db::Statement st(d, QStringLiteral("SELECT Haszonkulcs, Fixar, AfaCsoport FROM %1 WHERE FokSzam = :f AND Etelkod = :e")
                            .arg(db::QuotedRoomTable(room(), "CartBear.DB")));
    st.bind(QStringLiteral(":f"), fokSzam).bind(QStringLiteral(":e"), etelkod);
    if (!st.step())
        return false;
    const double haszonkulcs = st.real(0), fixar = st.real(1);
    const QString afaCsoport = st.value(2).toString();
    // The statement is reset before the lookups below use the database again.
    st.reset();
    m_fokSzam = fokSzam;
    m_etelkod = etelkod;
    // The dish ledger number marks a recipe dish; any other number is a material ledger, so
    // material mode is chosen with that ledger selected.
    if (fokSzam != menu::kEtelFokSzam) {
        dbcFokszam->setCurrentIndex(dbcFokszam->findData(fokSzam));
        rbAnyagClick();
    } else {
        rbReceptClick();
    }
    dbcAnyag->setCurrentIndex(dbcAnyag->findData(etelkod));
    showItem();
    // The stored group is priced with its rate in force today, which may differ from the rate in
    // force when the row was saved.
    setAfa(AfaInForce(d, room(), afaCsoport, QDate::currentDate()));
    fleHaszon->SetValue(haszonkulcs);
    fleFixar->SetValue(fixar);
    // The figures come from the stored price, while the margin edit keeps the stored margin as
    // saved.
    const Arazas a = HaszonkulcsArbol(Netto(), m_afa.afaErtek, fixar);
    showFigures(a.eladottNetto, a.haszon);
    exec(Mode::Modify, QStringLiteral("Adat módosítása"));
    return true;
}

void TfrmUjCartAr::btnUjfelvitelClick()
{
    rbReceptClick();
    fleHaszon->SetValue(0);
    fleFixar->SetValue(0);
    showFigures(0, 0);
    rbRecept->setFocus(Qt::OtherFocusReason);
}

void TfrmUjCartAr::btnRogzitClick()
{
    // Checked in order: item, then both numeric edits, then VAT; the first failure reports and
    // moves the focus to the offending control.
    if (dbcAnyag->currentIndex() < 0) {
        ErrorMessage(kNoItem);
        dbcAnyag->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (widgets::FlEdit* bad = widgets::FirstUnchecked({fleHaszon, fleFixar})) {
        ErrorMessage(bad->RefusalText());
        bad->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without a VAT row in force the price list would show no VAT and the gross as net.
    if (m_afa.afaKod.isEmpty()) {
        // An empty group gives the missing-group text; a group without a rate in force today gives
        // a message naming the group and today's date.
        ErrorMessage(m_afa.afaCsoport.isEmpty()
                         ? kNoAfa
                         : QStringLiteral("Hibás értékadás!\rA(z) %1 ÁFA csoportnak a mai napon (%2) még nincs érvényes kulcsa!")
                               .arg(m_afa.afaCsoport, hu::DateToStr(QDate::currentDate())));
        dbcAfa->setFocus(Qt::OtherFocusReason);
        return;
    }
    CartArSor sor;
    // Materials store the chosen ledger number, dishes the fixed dish ledger number.
    sor.fokSzam = rbAnyag->isChecked() ? LookupKey(dbcFokszam) : menu::kEtelFokSzam;
    sor.etelkod = LookupKey(dbcAnyag);
    sor.haszonkulcs = fleHaszon->Value();
    sor.fixar = fleFixar->Value();
    sor.afaCsoport = m_afa.afaCsoport;
    db::Database& d = m_ctx.Db();
    if (mode() == Mode::New) {
        // A duplicate of an existing item is refused and the dialog stays open for correction.
        if (UjCartAr(d, room(), sor, QDate::currentDate()) == ArRefusal::Letezik) {
            Warning(QStringLiteral("A tétel nem rögzíthető!\rMár létezik ilyen étel az árazásban!"));
            return;
        }
        afterSave();
        return;
    }
    // The old keys identify the row, so the item and ledger number can change on modify; Letezik
    // means the new keys already belong to another row.
    switch (ModositCartAr(d, room(), m_fokSzam, m_etelkod, sor, QDate::currentDate())) {
    case ArRefusal::Letezik: Warning(QStringLiteral("A tétel nem módosítható!\rMár létezik ilyen étel az árazásban!")); break;
    case ArRefusal::NincsSor: Warning(widgets::msg::NincsKivalasztott); break;
    default: afterSave(); return;
    }
    // Refused or gone: the modify dialog closes all the same.
    accept();
}

}  // namespace gabrolix::alacarte
