/*
 * Builds the balance screens and the per-meal material lists on the shared TfrmLek frame. A LekDef
 * chosen by a bool sets each screen's name, caption, size, meal list, movement-type row and print.
 * Each constructor then adds its own widgets and calls finishFrame last. Run fills the four
 * balance labels through analysis::FormatBeallas, and the lists also reopen Query2 with the chosen
 * meal codes. FillReport copies what the labels show onto the print, so a print states the last
 * run's figures, or the initial texts before any run.
 */
#include "analysis/forms/LekBeallas.h"

#include "analysis/forms/LekReports.h"
#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/FlEdit.h"
#include "widgets/Messages.h"
#include "widgets/RunState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace gabrolix::analysisforms {

namespace {

using stockforms::QueryColumn;

// Caption and value pairs in a row (the status panel) or a column (the balance screens).
BeallasLabels AddBeallasLabels(QWidget* parent, QBoxLayout* into, const QStringList& captions, bool column)
{
    // The four value labels are created here and written back through the pointers in values, so
    // the returned struct carries them. Index i pairs caption i, name i and label i, and captions
    // must hold at least four entries because captions[i] is read for i from 0 to 3.
    BeallasLabels b;
    b.captions = captions;
    QLabel** values[] = {&b.lblNormakeret, &b.lblAnyag, &b.lblElteres, &b.lblSzazalek};
    const char* names[] = {"lblNormakeret", "lblAnyag", "lblElteres", "lblSzazalek"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(captions[i], parent);
        auto* value = new QLabel(parent);
        value->setObjectName(QLatin1String(names[i]));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // In a column the figures are shown larger and wider; the status panel packs all four
        // pairs into one row, hence the narrower 120.
        value->setMinimumWidth(column ? 220 : 120);
        for (QLabel* l : {caption, value}) {
            QFont f = l->font();
            f.setBold(true);
            // Enlarged by 1.3, e.g. a 9 pt font becomes 11.7 pt.
            if (column)
                f.setPointSizeF(f.pointSizeF() * 1.3);
            l->setFont(f);
        }
        // The maroon holds only while the label is enabled, so a greyed result falls back to the
        // disabled palette colour, as the frame's status panel does.
        if (!column)
            value->setStyleSheet(QStringLiteral("QLabel:enabled { color: maroon; }"));
        if (column) {
            grid->addWidget(caption, i, 0, Qt::AlignRight);
            grid->addWidget(value, i, 1);
        } else {
            // In a row, pair i takes grid columns 2i and 2i+1: captions at 0, 2, 4 and 6, values
            // at 1, 3, 5 and 7.
            grid->addWidget(caption, 0, 2 * i, Qt::AlignRight);
            grid->addWidget(value, 0, 2 * i + 1);
        }
        *values[i] = value;
    }
    // Stretches on both sides and above and below centre the grid in the dialog body.
    if (column) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addLayout(grid);
        row->addStretch(1);
        into->addStretch(1);
        into->addLayout(row);
        into->addStretch(1);
    } else {
        into->addLayout(grid);
    }
    // The labels start with the initial texts, so the screen shows, and a print states, something
    // before the first run.
    b.Show(analysis::InitialBeallasTexts());
    return b;
}

}  // namespace

// Writes the four texts in the struct's order; all four labels must exist.
void BeallasLabels::Show(const analysis::BeallasTexts& t) const
{
    lblNormakeret->setText(t.normakeret);
    lblAnyag->setText(t.anyag);
    lblElteres->setText(t.elteres);
    lblSzazalek->setText(t.szazalek);
}

// ---------------------------------------------------------------- balance screens

namespace {

// Both balance screens allow printing before any run, with TqrpBeallas. napiErt picks the meal
// list, the other screen the visible movement-type range.
LekDef BeallasDef(bool napiErt)
{
    LekDef s{.printAlways = true, .report = &MakeReport<TqrpBeallas>};
    if (napiErt) {
        s.objectName = "frmLekNapiErt";
        s.caption = QStringLiteral("Beállás kiszabatos étkezésre");
        s.meals = true;
        s.width = 760;
        s.height = 500;
    } else {
        s.objectName = "frmLekBeallas";
        s.caption = QStringLiteral("Beállás mozgásnemre");
        s.mozgnem = MozgnemKind::Shown;
        s.width = 700;
        s.height = 460;
    }
    return s;
}

}  // namespace

// The labels are laid into the body before finishFrame runs, and they are handed to runState only
// after it.
BeallasForm::BeallasForm(shell::WorkContext& ctx, bool napiErt, QWidget* parent)
    : TfrmLek(ctx, BeallasDef(napiErt), parent), m_napiErt(napiErt)
{
    setMinimumSize(640, 457);
    // The labels go in a centred column, and copies of their pointers are kept as members.
    const BeallasLabels b = AddBeallasLabels(
        this, body(),
        {QStringLiteral("Normakeret:"), QStringLiteral("Alapanyag felhasználás:"), QStringLiteral("Eltérés:"),
         QStringLiteral("Beállás:")},
        true);
    lblNormakeret = b.lblNormakeret;
    lblAnyag = b.lblAnyag;
    lblElteres = b.lblElteres;
    lblSzazalek = b.lblSzazalek;
    finishFrame();
    runState->ShowsFigures({lblNormakeret, lblAnyag, lblElteres, lblSzazalek});
}

void BeallasForm::Run()
{
    // For a Month screen BitBtn1Click has already checked period() before calling Run, so the
    // value is taken as set.
    const analysis::Period p = *period();
    // EtkKodok was recollected from the meal list by BitBtn1Click just before Run.
    const analysis::Beallas b = m_napiErt ? analysis::RunNapiErt(ctx().Db(), ctx().AktivRaktar, p, EtkKodok)
                                          : analysis::RunBeallas(ctx().Db(), ctx().AktivRaktar, p, mozgnem());
    // A temporary BeallasLabels over the member pointers writes the formatted figures; Show does
    // not read its empty captions.
    BeallasLabels{lblNormakeret, lblAnyag, lblElteres, lblSzazalek, {}}.Show(analysis::FormatBeallas(b));
}

// The print states the labels' current text; nothing is recomputed here.
void BeallasForm::FillReport(report::Report& rep)
{
    rep.label(QStringLiteral("qrlCim"))->setText(windowTitle());
    rep.label(QStringLiteral("qrlHonap"))->setText(DatumText(*period()));
    rep.label(QStringLiteral("qrlNorma"))->setText(lblNormakeret->text());
    rep.label(QStringLiteral("qrlAnyag"))->setText(lblAnyag->text());
    rep.label(QStringLiteral("qrlElteres"))->setText(lblElteres->text());
    rep.label(QStringLiteral("qrlSzazalek"))->setText(lblSzazalek->text());
    QString line;
    if (m_napiErt) {
        // The selected meals are read from the list at print time, in list order, not taken from
        // EtkKodok.
        line = QStringLiteral("Étkezések:");
        for (int i = 0; i < lbxEtkezesek->count(); ++i)
            if (lbxEtkezesek->item(i)->isSelected())
                line += lbxEtkezesek->item(i)->text() + QStringLiteral(", ");
    } else {
        line = MozgnemText(mozgnem());
    }
    rep.label(QStringLiteral("qrlMozgnem"))->setText(line);
}

// ---------------------------------------------------------------- material lists

namespace {

// The two lists differ in their names and print, and whether the meal is a column.
LekDef AnyaglistaDef(bool perMeal)
{
    // Both lists show the meal list and keep the movement-type pair hidden, though mozgnem() still
    // reads its keys. Both allow printing before a run, and each names its own CSV file, so both
    // get an Export button.
    LekDef s{.mozgnem = MozgnemKind::Hidden, .meals = true, .printAlways = true};
    if (perMeal) {
        s.objectName = "frmLekBeallasKisz";
        s.caption = QStringLiteral("Étkezésre anyaglista részletes (kiszabatos)");
        s.csvFile = QStringLiteral("EtkezesreAnyaglistaReszKisz.csv");
        s.report = &MakeReport<TqrpRepBeallasKisz>;
    } else {
        s.objectName = "frmLekBeallasKiszTab";
        s.caption = QStringLiteral("Étkezésre anyaglista (kiszabatos)");
        s.csvFile = QStringLiteral("EtkezesreAnyaglistaKisz.csv");
        s.report = &MakeReport<TqrpLekBeallasKiszTab>;
    }
    return s;
}

}  // namespace

// Query2 holds the list shown in the grid; Query3 holds the per-meal headcounts that
// dtpDatumtolChange and the print read.
AnyaglistaForm::AnyaglistaForm(shell::WorkContext& ctx, bool perMeal, QWidget* parent)
    : TfrmLek(ctx, AnyaglistaDef(perMeal), parent), Query2(addQuery()), Query3(addQuery()), m_perMeal(perMeal)
{
    setMinimumSize(640, 457);
    // The true total, 0 included: the box takes any headcount.
    fleLetszam = new widgets::FlEdit(this, QStringLiteral("fleLetszam"), 0, 0, widgets::FlEdit::kMaxValue);
    // A refused entry is reported in an error box.
    fleLetszam->OnRefuse = widgets::ErrorMessage;
    addParam(QStringLiteral("Összlétszám:"), fleLetszam);
    // The grid is added before the status panel, so the list sits above the balance row.
    addGrid("DBGrid1");
    addStatusPanel(QString());
    // The balance row is laid out inside pnlStatus itself, which is a QLabel.
    auto* row = new QHBoxLayout(pnlStatus);
    row->setContentsMargins(6, 4, 6, 4);
    balance = AddBeallasLabels(pnlStatus, row,
                               {QStringLiteral("Normakeret:"), QStringLiteral("Anyag használat:"),
                                QStringLiteral("Eltérés:"), QStringLiteral("Beállás:")},
                               false);
    // A label does not grow with a layout of its own: its height from the row, the
    // labels polished and the panel's frame counted.
    pnlStatus->setMinimumHeight(row->totalSizeHint().height());
    // Before a run the list is empty: what an export or a print writes then.
    analysis::OpenQuery(Query2, analysis::AnyaglistaSql(ctx.AktivRaktar, *period(), {}, m_perMeal));
    // finishFrame calls this class's dtpDatumtolChange, which opens Query3 and fills the headcount
    // box before the first print.
    finishFrame();
    runState->ShowsFigures({balance.lblNormakeret, balance.lblAnyag, balance.lblElteres, balance.lblSzazalek});
}

// Unlike the frame's version, this ignores headcountMax. It recollects the meal codes, reopens
// Query3 for the period, the hidden movement-type range and the codes, and writes the total that
// OsszLetszam reads from Query3 into the box.
void AnyaglistaForm::dtpDatumtolChange()
{
    CollectEtkKodok();
    analysis::OpenQuery(Query3, analysis::EtkLetszamSql(ctx().AktivRaktar, *period(), mozgnem(), EtkKodok));
    fleLetszam->SetValue(double(analysis::OsszLetszam(Query3)));
}

void AnyaglistaForm::Run()
{
    // "Indít" has checked the box: the headcount the print states is this run's.
    m_letszam = fleLetszam->Checked().value_or(0);
    // The balance uses the same ration-line computation for the chosen meals as TfrmLekNapiErt.
    const analysis::Period p = *period();
    balance.Show(analysis::FormatBeallas(analysis::RunNapiErt(ctx().Db(), ctx().AktivRaktar, p, EtkKodok)));
    // The list is reopened with the same codes; m_perMeal goes to AnyaglistaSql and also adds the
    // EtkTip column in GridColumns.
    analysis::OpenQuery(Query2, analysis::AnyaglistaSql(ctx().AktivRaktar, p, EtkKodok, m_perMeal));
}

// Both lists show Query2 in their only grid instead of a frame work table.
db::DataSet* AnyaglistaForm::GridData(int)
{
    return &Query2;
}

std::vector<widgets::GridColumn> AnyaglistaForm::GridColumns(int)
{
    std::vector<widgets::GridColumn> cols;
    // Only the per-meal list leads with the meal column.
    if (m_perMeal)
        cols.push_back(QueryColumn("EtkTip", u"Étkezés", 150));
    for (const widgets::GridColumn& c :
         {QueryColumn("FokSzam", u"Fők. sz.", 60), QueryColumn("Nyilvszam", u"Nyilv. szám", 80),
          QueryColumn("Amegn", u"Anyagnév", 240), QueryColumn("Menny", u"Mennyiség", 100, QStringLiteral("### ### ##0.000")),
          QueryColumn("Amert", u"Me.", 50), QueryColumn("Netto", u"Ár", 110, QStringLiteral("###,###,##0.00"))})
        cols.push_back(c);
    return cols;
}

void AnyaglistaForm::FillReport(report::Report& rep)
{
    // The last run's headcount; before any run the box's, which the print has checked.
    const double letszam = runState->Current() ? m_letszam : fleLetszam->Checked().value_or(0);
    rep.label(QStringLiteral("qrlFelhasznalo"))
        ->setText(QStringLiteral("Összlétszám: ") + hu::FormatFloat(u"0", letszam) + QStringLiteral(" fő"));
    rep.label(QStringLiteral("qrlDatum"))->setText(DatumText(*period()));
    // values and names run in the order of balance.captions, so each print label reads caption, a
    // space, then the figure, e.g. "Eltérés:" followed by the label's text.
    const QLabel* values[] = {balance.lblNormakeret, balance.lblAnyag, balance.lblElteres, balance.lblSzazalek};
    const char* names[] = {"qrlNorma", "qrlAnyag", "qrlElteres", "qrlSzazalek"};
    for (int i = 0; i < 4; ++i)
        rep.label(QLatin1String(names[i]))->setText(balance.captions[i] + u' ' + values[i]->text());
    // At most five meals with their headcounts.
    const int kod = Query3.FieldIndex(QStringLiteral("Etkezesek"));
    const int letsz = Query3.FieldIndex(QStringLiteral("ETKLETSZ"));
    const int nev = Query3.FieldIndex(QStringLiteral("Megnevezes"));
    // A closed Query3 gives no meal lines. Rows are read by index, and row i fills qrlEtkezes(i+1)
    // and qrlLetsz(i+1), so row 0 goes to qrlEtkezes1.
    const int rows = Query3.Active() ? Query3.RecordCount() : 0;
    for (int i = 0; i < std::min(rows, 5); ++i) {
        rep.label(QStringLiteral("qrlEtkezes%1").arg(i + 1))
            ->setText(Query3.ValueAt(i, kod).toString() + QStringLiteral(" - ") + Query3.ValueAt(i, nev).toString());
        rep.label(QStringLiteral("qrlLetsz%1").arg(i + 1))
            ->setText(hu::FormatFloat(u"0", Query3.ValueAt(i, letsz).toDouble()) + QStringLiteral(" fő"));
    }
}

}  // namespace gabrolix::analysisforms
