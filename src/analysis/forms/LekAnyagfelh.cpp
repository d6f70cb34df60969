/*
 * Two material-usage screens share AnyagfelhForm: a per-material detail and a per-movement-type
 * summary. The reszl flag picks their definition, work table and report. The shared form fills the
 * filter lookups: ledger number, a material range that depends on it, a partner range, and an
 * optional material group and VAT, each enabled by its check box. It gathers them into
 * AnyagFelhParams, and Run keeps the totals returned by the subclass's RunInto for AfterRun to
 * show in the status panel. Each subclass supplies RunInto and its grid columns, and calls
 * finishFrame from its constructor.
 */
#include "analysis/forms/LekAnyagfelh.h"

#include "analysis/forms/LekReports.h"
#include "base/HuFormat.h"
#include "db/PrivateTable.h"
#include "master/forms/Lookups.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Lookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace gabrolix::analysisforms {

using stockforms::QueryColumn;

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");

// A check box and the box it enables, side by side.
QWidget* Checked(QWidget* parent, QCheckBox* check, QComboBox* box)
{
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(check);
    row->addWidget(box, 1);
    return w;
}

// The first and the last key of a list into the two ends of a range.
void SelectEnds(QComboBox* tol, QComboBox* ig, const QStringList& keys)
{
    // An empty list leaves both ends as they are.
    if (keys.isEmpty())
        return;
    widgets::SelectLookupKey(tol, keys.front());
    widgets::SelectLookupKey(ig, keys.back());
}

// The two screens differ in their names, size, work table and print.
LekDef AnyagfelhDef(bool reszl)
{
    // The movement-type range and height are shared, and the rest is set per variant below.
    LekDef s{.mozgnem = MozgnemKind::Shown, .height = 640};
    if (reszl) {
        s.objectName = "frmLekAnyagfelhReszl";
        s.caption = QStringLiteral("Részletes anyagfelhasználás");
        s.csvFile = QStringLiteral("AnyagFelhReszl.csv");
        s.width = 1016;  // the small screen's whole width: eleven columns
        s.report = &MakeReport<TqrpAnyagFelhReszl>;
    } else {
        s.objectName = "frmLekAnyagfelh";
        s.caption = QStringLiteral("Tényleges anyagfelhasználás");
        s.csvFile = QStringLiteral("Anyagfelhasználás.csv");
        s.width = 900;
        s.report = &MakeReport<TqrpAnyagFelh>;
    }
    return s;
}

}  // namespace

AnyagfelhForm::AnyagfelhForm(shell::WorkContext& ctx, bool reszl, QWidget* parent)
    : OneTableLek(ctx, AnyagfelhDef(reszl),
                  reszl ? QStringLiteral("TmpAnyagFelhReszl.db") : QStringLiteral("TmpAnyagFelh.db"), parent)
{
    dblcFokszam = widgets::MakeLookup(this, QStringLiteral("dblcFokszam"), 300);
    dblcAnyagtol = widgets::MakeLookup(this, QStringLiteral("dblcAnyagtol"), 320);
    dblcAnyagig = widgets::MakeLookup(this, QStringLiteral("dblcAnyagig"), 320);
    dblcPartnertol = widgets::MakeLookup(this, QStringLiteral("dblcPartnertol"), 320);
    dblcPartnerig = widgets::MakeLookup(this, QStringLiteral("dblcPartnerig"), 320);
    dblcAcsop = widgets::MakeLookup(this, QStringLiteral("dblcAcsop"), 300);
    dblcAFA = widgets::MakeLookup(this, QStringLiteral("dblcAFA"), 240);
    chkAcsop = widgets::Named(new QCheckBox(this), "chkAcsop");
    chkAFA = widgets::Named(new QCheckBox(this), "chkAFA");
    addParam(QStringLiteral("FK. szám:"), dblcFokszam);
    addParamPair(QStringLiteral("Anyagtól:"), dblcAnyagtol, QStringLiteral("Anyagig:"), dblcAnyagig);
    addParamPair(QStringLiteral("Partnertől:"), dblcPartnertol, QStringLiteral("Partnerig:"), dblcPartnerig);
    addParamPair(QStringLiteral("Anyag csop.:"), Checked(this, chkAcsop, dblcAcsop), QStringLiteral("ÁFA:"),
                 Checked(this, chkAFA, dblcAFA));
    for (QComboBox* box : {dblcAnyagtol, dblcAnyagig, dblcPartnertol, dblcPartnerig, dblcAcsop})
        box->setMinimumWidth(200);
    dblcFokszam->setMinimumWidth(120);

    db::Database& db = ctx.Db();
    const int room = ctx.AktivRaktar;
    const master::LookupList fokszamok = master::FokszamLookup(db, room);
    master::FillLookup(dblcFokszam, fokszamok, {0, 1}, 0);
    // The context's default ledger number is used when the list holds it, otherwise the first
    // entry.
    if (!widgets::SelectLookupKey(dblcFokszam, ctx.GetDefaultFokszam()) && !fokszamok.empty())
        widgets::SelectLookupKey(dblcFokszam, fokszamok.front().key);

    const master::LookupList csoportok = master::AnyagcsoportLookup(db, room);
    master::FillLookup(dblcAcsop, csoportok, {0, 1}, 1);
    if (!widgets::SelectLookupKey(dblcAcsop, ctx.GetDefaultCsoport()) && !csoportok.empty())
        widgets::SelectLookupKey(dblcAcsop, csoportok.front().key);

    // The VAT default is a group: its first code in the table's order.
    const std::vector<master::AfaSor> afak = master::AfaLookup(db, room, master::AfaOrder::Code);
    std::vector<QStringList> afaRows;
    QStringList afaKeys;
    for (const master::AfaSor& a : afak) {
        // Each VAT row shows code, rate and date, keyed by code.
        afaRows.push_back({a.kod, hu::FloatToStr(a.ertek), hu::DateToStr(a.datum)});
        afaKeys << a.kod;
    }
    widgets::FillLookup(dblcAFA, afaRows, afaKeys, 1);
    const auto group = std::find_if(afak.begin(), afak.end(),
                                    [&](const master::AfaSor& a) { return a.csoport == ctx.GetDefaultAfa(); });
    if (group != afak.end())
        widgets::SelectLookupKey(dblcAFA, group->kod);

    // The partner range runs over the identifiers: every partner lies between the first and the last.
    master::LookupList partners = master::PartnerLookup(db, room);
    // Sorting by key makes the first and last entries the smallest and largest identifiers, which
    // SelectEnds puts at the two ends.
    std::sort(partners.begin(), partners.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    std::vector<QStringList> partnerRows;
    for (const master::LookupRow& p : partners)
        partnerRows.push_back({p.key, p.columns.value(0)});
    for (QComboBox* box : {dblcPartnertol, dblcPartnerig})
        widgets::FillLookup(box, partnerRows, master::Keys(partners), 1);
    SelectEnds(dblcPartnertol, dblcPartnerig, master::Keys(partners));

    // Fills the material range for the initially selected ledger number before the signal is
    // connected.
    dblcFokszamClick();
    // New check boxes start unchecked, so their boxes start disabled to match.
    dblcAcsop->setEnabled(false);
    dblcAFA->setEnabled(false);

    using widgets::GuardedSlot;
    // activated fires only on a user's choice, so selecting keys from code does not refill the
    // materials.
    connect(dblcFokszam, &QComboBox::activated, this, GuardedSlot(this, &AnyagfelhForm::dblcFokszamClick));
    connect(chkAcsop, &QCheckBox::toggled, this, GuardedSlot(this, &AnyagfelhForm::chkAcsopClick));
    connect(chkAFA, &QCheckBox::toggled, this, GuardedSlot(this, &AnyagfelhForm::chkAFAClick));
    addGrid("DBGrid1");
    addStatusPanel(QStringLiteral("Összesítés:"));
}

void AnyagfelhForm::dblcFokszamClick()
{
    // The material lists are narrowed to the chosen ledger number, and the range is reset to its
    // first and last material.
    const master::LookupList anyagok = master::AnyagLookup(ctx().Db(), ctx().AktivRaktar, widgets::LookupKey(dblcFokszam));
    for (QComboBox* box : {dblcAnyagtol, dblcAnyagig})
        master::FillLookup(box, anyagok, {0, 1}, 1);
    SelectEnds(dblcAnyagtol, dblcAnyagig, master::Keys(anyagok));
}

void AnyagfelhForm::chkAcsopClick()
{
    dblcAcsop->setEnabled(chkAcsop->isChecked());
}

void AnyagfelhForm::chkAFAClick()
{
    dblcAFA->setEnabled(chkAFA->isChecked());
}

analysis::AnyagFelhParams AnyagfelhForm::Params() const
{
    analysis::AnyagFelhParams p;
    p.storeRoom = ctx().AktivRaktar;
    p.period = {dtpDatumtol->date(), dtpDatumig->date()};
    p.fokszam = widgets::LookupKey(dblcFokszam);
    p.anyagtol = widgets::LookupKey(dblcAnyagtol);
    p.anyagig = widgets::LookupKey(dblcAnyagig);
    p.mozgnem = mozgnem();
    p.partnertol = widgets::LookupKey(dblcPartnertol);
    p.partnerig = widgets::LookupKey(dblcPartnerig);
    // Group and VAT filters are set only while their check box is ticked, and otherwise stay
    // unset.
    if (chkAcsop->isChecked())
        p.csoport = widgets::LookupKey(dblcAcsop);
    if (chkAFA->isChecked())
        p.afakod = widgets::LookupKey(dblcAFA);
    return p;
}

void AnyagfelhForm::Run()
{
    // The totals are kept for AfterRun to display.
    m_totals = RunInto(m_tmp);
}

void AnyagfelhForm::AfterRun()
{
    pnlStatus->setText(analysis::OsszesitesText(m_totals));
}

void AnyagfelhForm::FillReport(report::Report& rep)
{
    // The controls as they stand, not necessarily those of the last run.
    const analysis::AnyagFelhParams p = Params();
    const auto set = [&](const char* name, const QString& text) { rep.label(QLatin1String(name))->setText(text); };
    set("qrlDatum", DatumText(p.period));
    set("qrlFokszam", QStringLiteral("Főkönyviszám: ") + p.fokszam);
    set("qrlAnyag", QStringLiteral("Anyagok: ") + p.anyagtol + QStringLiteral(" - ") + p.anyagig);
    set("qrlMozgnem", QStringLiteral("Mozgásnemek: ") + p.mozgnem.tol + QStringLiteral(" - ") + p.mozgnem.ig);
    set("qrlPartner", QStringLiteral("Partnerek: ") + p.partnertol + QStringLiteral(" - ") + p.partnerig);
    set("qrlAcsop", QStringLiteral("Anyagcsoport: ") + (p.csoport ? dblcAcsop->currentText() : QStringLiteral("-")));
    set("qrlAfa", QStringLiteral("ÁFA: ") + (p.afakod ? dblcAFA->currentText() + u'%' : QStringLiteral("-")));
}

// ---------------------------------------------------------------- per material

TfrmLekAnyagfelhReszl::TfrmLekAnyagfelhReszl(shell::WorkContext& ctx, QWidget* parent) : AnyagfelhForm(ctx, true, parent)
{
    // Called after the base constructor has added the shared filters and grid.
    finishFrame();
}

analysis::AnyagFelhOsszesen TfrmLekAnyagfelhReszl::RunInto(db::PrivateTable& tmp)
{
    return analysis::RunAnyagFelhReszl(ctx().Db(), Params(), tmp);
}

std::vector<widgets::GridColumn> TfrmLekAnyagfelhReszl::GridColumns(int)
{
    // Quantities show three decimals, and money columns show two.
    const QString menny = QStringLiteral("###,###,##0.000");
    // The name takes what the figures leave of the screen's width.
    return {QueryColumn("Fokszla", u"Fk. sz.", 45),
            QueryColumn("NyilvSzam", u"Azon.", 45),
            QueryColumn("AnyagNev", u"Anyagnév", 170),
            QueryColumn("Mertegys", u"Me.", 35),
            QueryColumn("NyilvAr", u"Nyilv. ár", 75, kMoney),
            QueryColumn("BeMenny", u"Mennyiség BE", 95, menny),
            QueryColumn("KiMenny", u"Mennyiség KI", 95, menny),
            QueryColumn("Menny", u"Menny. egyenleg", 115, menny),
            QueryColumn("BeErt", u"Érték BE", 95, kMoney),
            QueryColumn("KiErt", u"Érték KI", 95, kMoney),
            QueryColumn("Ertek", u"Érték egyenleg", 105, kMoney)};
}

// ---------------------------------------------------------------- per movement type

TfrmLekAnyagfelh::TfrmLekAnyagfelh(shell::WorkContext& ctx, QWidget* parent) : AnyagfelhForm(ctx, false, parent)
{
    finishFrame();
}

analysis::AnyagFelhOsszesen TfrmLekAnyagfelh::RunInto(db::PrivateTable& tmp)
{
    // The directory passed to RunAnyagFelh is DebugDir when set, otherwise the executable's
    // directory.
    const QString dir = DebugDir.isEmpty() ? QCoreApplication::applicationDirPath() : DebugDir;
    return analysis::RunAnyagFelh(ctx().Db(), Params(), tmp, dir);
}

std::vector<widgets::GridColumn> TfrmLekAnyagfelh::GridColumns(int)
{
    widgets::GridColumn kod = QueryColumn("MozgnemKod", u"Mozg. kód", 80);
    // The code column is aligned right, unlike the other text columns.
    kod.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return {kod, QueryColumn("Mozgasnem", u"Mozgásnem", 260), QueryColumn("BeErt", u"Érték BE", 130, kMoney),
            QueryColumn("KiErt", u"Érték KI", 130, kMoney), QueryColumn("Ertek", u"Egyenleg", 130, kMoney)};
}

}  // namespace gabrolix::analysisforms
