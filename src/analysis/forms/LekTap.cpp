/*
 * Builds the four nutrient screens from two definitions that pick the object name, the period kind
 * and the movement types by the ration source. TapForm turns the frame's controls into run
 * parameters and fills the print's shared labels. Each Run fills private work tables. The
 * food-group screen fills two tables and also collects the materials with no known food group,
 * which its AfterRun shows under the grids. RegisterRationHooks stores one-day openers in
 * NutrientScreens, so the ration form can open a screen on the ration's date.
 */
#include "analysis/forms/LekTap.h"

#include "analysis/NutrientScreens.h"
#include "analysis/forms/TapReports.h"
#include "base/HuFormat.h"
#include "db/PrivateTable.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"
#include "widgets/RunState.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::analysisforms {

namespace {

using stockforms::QueryColumn;

const QString kCaptionReszl = QStringLiteral("Tényleges tápanyagszámítás részletes");
const QString kCaptionCsop = QStringLiteral("Tényleges tápanyagszámítás csoportos");
const QString kDecree = QStringLiteral("Összehasonlító adatok a 37/2014 (IV.30) EMMI rendelet alapján");
// The mask for whole numbers. The material print formats its days and headcount with it, and so
// does Whole.
const QString kWhole = QStringLiteral("###,###,##0");
const QString kKimaradt = QStringLiteral("Ismeretlen élelmiszercsoport miatt egyik sorban sem szerepel: ");

// A number as the grid shows it: right-aligned, with its stored decimals.
widgets::GridColumn Number(const char* field, const char16_t* title, int width)
{
    widgets::GridColumn c = QueryColumn(field, title, width);
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

QString Whole(double v)
{
    return hu::FormatFloat(kWhole, v);
}

// A nutrient screen over the issued rations of a period, or over the day's ration
// not issued yet (one day, no movement types, its own object name).
LekDef TapDef(analysis::RationSource source, const char* periodName, const char* dayName, const QString& caption,
              int headcountMax, ReportFactory report)
{
    // A Planned source gives the one-day screen. For example, ReszlDef(Planned) yields
    // "frmLekTapReszlKisz" with PeriodKind::Day and MozgnemKind::None, while Issued yields
    // "frmLekTapReszl" with a range and shown movement types.
    const bool day = source == analysis::RationSource::Planned;
    return {.objectName = day ? dayName : periodName,
            .caption = caption,
            .period = day ? PeriodKind::Day : PeriodKind::Range,
            .mozgnem = day ? MozgnemKind::None : MozgnemKind::Shown,
            .meals = true,
            .headcountMax = headcountMax,
            .report = report};
}

LekDef ReszlDef(analysis::RationSource source)
{
    LekDef def = TapDef(source, "frmLekTapReszl", "frmLekTapReszlKisz", kCaptionReszl, 99999,
                        &MakeReport<TqrpTapReszl>);
    // Only the material screens set a marker; CsopDef leaves it at its default.
    def.marker = analysis::kTapOsszesKulcs;
    return def;
}

LekDef CsopDef(analysis::RationSource source)
{
    LekDef def = TapDef(source, "frmLekTapCsop", "frmLekTapCsopKisz", kCaptionCsop, 99999, &MakeReport<TqrpTapCsop>);
    // Only the one-day food-group screen renames its date box; both food-group screens get the
    // taller height 700 for their two grids.
    if (def.period == PeriodKind::Day)
        def.dayLabel = QStringLiteral("Dátumtól:");
    def.height = 700;
    return def;
}

}  // namespace

analysis::TapParams TapForm::BaseParams()
{
    // The headcount and days are cut to int, so 12.7 in the box runs as 12. period() is
    // dereferenced and must be set.
    return {ctx().AktivRaktar,       Day() ? analysis::RationSource::Planned : analysis::RationSource::Issued,
            *period(),               mozgnem(),
            EtkKodok,                int(fleLetszam->Value()),
            int(fleNapszam->Value())};
}

void TapForm::FillTapLabels(report::Report& rep, const QString& mask)
{
    // Each label must exist in the print, because the result of label() is used unchecked.
    rep.label(QStringLiteral("qrlDatum"))->setText(DatumText(*period()));
    rep.label(QStringLiteral("qrlEtkezes"))->setText(EtkezesText(EtkKodok));
    rep.label(QStringLiteral("qrlMozgnem"))->setText(Day() ? QString() : MozgnemText(mozgnem()));
    // The mask decides the decimals: the material print passes kWhole, the food-group print passes
    // "0".
    rep.label(QStringLiteral("qrlNap"))->setText(QStringLiteral("Napok: ") + hu::FormatFloat(mask, fleNapszam->Value()));
    rep.label(QStringLiteral("qrlLetszam"))
        ->setText(QStringLiteral("Átlag adag: ") + hu::FormatFloat(mask, fleLetszam->Value()));
}

void TapForm::AfterRun()
{
    DBGrid1->setFocus();
}

// ---------------------------------------------------------------- materials

TapReszlForm::TapReszlForm(shell::WorkContext& ctx, analysis::RationSource source, QWidget* parent)
    : TapForm(ctx, ReszlDef(source), parent), m_tmp(addWorkTable(QStringLiteral("TmpTapReszl.db")))
{
    addGrid("DBGrid1");
    if (Day()) {
        // The day is the ration's, set by the ration form; one day.
        dtpDatumtol->setEnabled(false);
        // The days box is only disabled; Params still forces the days to 1 whatever it shows.
        fleNapszam->setEnabled(false);
    }
}

void TapReszlForm::Run()
{
    // The total row names the figures the averages are divided by.
    const analysis::TapParams p = Params();
    // The days and headcount go in twice, as numbers in p and as text for the total row.
    analysis::RunTapReszl(ctx().Db(), p, QString::number(p.napok), QString::number(p.letszam), m_tmp);
}

std::vector<widgets::GridColumn> TapReszlForm::GridColumns(int)
{
    return {QueryColumn("FokSzam", u"Fk. sz.", 50),
            QueryColumn("NyilvSzam", u"Azon.", 45),
            QueryColumn("Megnevezes", u"Megnevezés", 240),
            QueryColumn("Csoport", u"Csoport", 55),
            Number("Mennyiseg", u"Mennyiség", 75),
            QueryColumn("Mertegys", u"Me.", 40),
            QueryColumn("Netto", u"Ár", 95, QStringLiteral("###,###,##0.00")),
            Number("Energia", u"Energia [kJ]", 95),
            Number("Kaloria", u"Kalória [Kcal]", 95),
            Number("Feherje", u"Fehérje [g]", 80),
            Number("AllatiFeh", u"Állati feh. [g]", 105),
            Number("Zsir", u"Zsír [g]", 70),
            Number("ZsirTe", u"Telített zsír [g]", 100),
            Number("Transz", u"Transz zsír [g]", 95),
            Number("Szenhidrat", u"Szénhidrát [g]", 95),
            Number("Cukor", u"Cukor [g]", 75),
            Number("Hamu", u"Hamu [g]", 70),
            Number("Rost", u"Rost [g]", 70),
            Number("Koleszterin", u"Koleszterin [g]", 100),
            Number("Kalcium", u"Kálcium [g]", 80),
            Number("So", u"Só [g]", 70),
            Number("HSo", u"H. adott Só [g]", 100),
            Number("HCukor", u"H. adott Cukor [g]", 110)};
}

void TapReszlForm::FillReport(report::Report& rep)
{
    FillTapLabels(rep, kWhole);
    // The disabled box may hold a figure other than the 1 that Params ran with, so the printed
    // days are overwritten to match the run.
    if (Day())
        rep.label(QStringLiteral("qrlNap"))->setText(QStringLiteral("Napok: ") + Whole(1));
}

analysis::TapParams TapReszlForm::Params()
{
    analysis::TapParams p = BaseParams();
    // Overrides the days from BaseParams, so a one-day run always averages over a single day.
    if (Day())
        p.napok = 1;
    return p;
}

// ---------------------------------------------------------------- food groups

TapCsopForm::TapCsopForm(shell::WorkContext& ctx, analysis::RationSource source, QWidget* parent)
    : TapForm(ctx, CsopDef(source), parent),
      m_csop(addWorkTable(QStringLiteral("TmpTapCsop.db"))),
      m_csop2(addWorkTable(QStringLiteral("TmpTapCsop2.DB")))
{
    dblcTapRend = widgets::Named(new QComboBox(this), "dblcTapRend");
    dblcTapRend->setMinimumWidth(200);
    // The age groups of the active store room; the chosen text becomes the run's korcsoport and
    // the printed qrlKorcs.
    dblcTapRend->addItems(analysis::Korcsoportok(ctx.Db(), ctx.AktivRaktar));
    addParam(QStringLiteral("Korcsoport"), dblcTapRend);

    Label7 = addBoldLabel("Label7", kDecree);
    Label7->setAlignment(Qt::AlignCenter);
    QTableView* upper = addGrid("DBGrid1");
    DBGrid2 = addGrid("DBGrid2");
    // The two grids share the room below the decree line, split by the user.
    auto* splitter = widgets::Named(new QSplitter(Qt::Vertical, this), "Splitter1");
    splitter->addWidget(upper);
    splitter->addWidget(DBGrid2);
    // The fourteen nutrient rows want the larger pane.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    body()->addWidget(splitter, 1);
    // The day's headcount, shown: the figures are those of the day the ration's work
    // table holds, whatever the date box says; the days may be typed.
    if (Day())
        fleLetszam->setEnabled(false);
    lblKimaradt = addBoldLabel("lblKimaradt", {});
    lblKimaradt->setWordWrap(true);
    lblKimaradt->setStyleSheet(QStringLiteral("QLabel:enabled { color: maroon; }"));
    // Starts hidden; AfterRun shows it only when the run found materials without a group.
    lblKimaradt->hide();
    runState->ShowsFigures({lblKimaradt});
}

void TapCsopForm::Run()
{
    const analysis::TapCsopParams p = Params();
    // The list is cleared before the run starts, so a run that stops early leaves no names from an
    // earlier run.
    m_noGroup.clear();
    analysis::RunTapCsop(ctx().Db(), p, m_csop, m_csop2);
    m_noGroup = analysis::TapCsopNoGroup(ctx().Db(), p);
}

void TapCsopForm::AfterRun()
{
    // The names are joined with ", ", so two names print as the prefix followed by "A, B".
    lblKimaradt->setText(kKimaradt + m_noGroup.join(QStringLiteral(", ")));
    lblKimaradt->setVisible(!m_noGroup.isEmpty());
    TapForm::AfterRun();
}

std::vector<widgets::GridColumn> TapCsopForm::GridColumns(int i)
{
    // The food-group grid shows quantities with one decimal; the nutrient grid below keeps the
    // stored ones.
    const QString one = QStringLiteral("###,###,##0.0");
    if (i == 0)
        return {QueryColumn("Csoport", u"Csoport", 65),
                QueryColumn("Megnevezes", u"Élelmiszercsoport neve", 255),
                QueryColumn("OsszMenny", u"Összes mennyiség [g]", 165, one),
                QueryColumn("NapiMenny", u"1 napi adag [g]", 120, one),
                QueryColumn("EloirasMin", u"Minimum érték [g]", 140, one),
                QueryColumn("EloirasMax", u"Maximum érték [g]", 145, one),
                QueryColumn("Elteres", u"Eltérés [g]", 100, one)};
    // Cholesterol keeps its decimals.
    return {QueryColumn("Megnevezes", u"Tápanyag neve", 200),
            Number("OsszMenny", u"Össz mennyiség", 150),
            Number("NapiMenny", u"1 napi adag", 120),
            Number("EloirasMin", u"Minimum előírás", 140),
            Number("EloirasMax", u"Maximum előírás", 145),
            Number("Elteres", u"Eltérés", 100),
            QueryColumn("TartMert", u"Mért. egys.", 90)};
}

widgets::DataSetModel::RowColorsFn TapCsopForm::GridRowColors(int i)
{
    widgets::DataSetModel* model = gridModel(i);
    // A row off the norm: every cell red with white text.
    return [model](int row) -> widgets::RowColors {
        // Uses the default colours when there is no active dataset or no Elteres field, and for a
        // zero difference.
        db::DataSet* ds = model->dataSet();
        if (!ds || !ds->Active())
            return {};
        const int field = ds->FieldIndex(QStringLiteral("Elteres"));
        // Any nonzero difference, above or below the norm, turns the row red.
        if (field < 0 || ds->ValueAt(row, field).toDouble() == 0)
            return {};
        return {QColor(Qt::red), QColor(Qt::white)};
    };
}

void TapCsopForm::FillReport(report::Report& r)
{
    // This cast relies on the food-group definitions building the print with
    // MakeReport<TqrpTapCsop>.
    auto& rep = static_cast<TqrpTapCsop&>(r);
    FillTapLabels(rep, QStringLiteral("0"));
    rep.label(QStringLiteral("qrlKorcs"))->setText(dblcTapRend->currentText());
    // The nutrient block from the rows by position, numbers in their general form.
    db::DataSet& rows = m_csop2.dataset();
    const QStringList& prefixes = TqrpTapCsop::LabelPrefixes();
    int i = 1;
    // Row i fills the labels prefix+i, counting from 1. It stops after kNutrients rows or at the
    // table's end. For example, the second row's first field goes to prefixes[0]+"2". Fields
    // beyond the prefix list are ignored.
    for (rows.First(); !rows.Eof() && i <= TqrpTapCsop::kNutrients; rows.Next(), ++i)
        for (int f = 0; f < rows.FieldCount() && f < int(prefixes.size()); ++f) {
            const QVariant v = rows.Fields(f).Value();
            // Non-Alpha fields print through FloatToStr; Alpha fields and null numbers fall back
            // to their plain text.
            const bool number = rows.FieldDefAt(f).type != db::FieldType::Alpha;
            rep.SetLabelCaption(prefixes[f] + QString::number(i),
                                number && !v.isNull() ? hu::FloatToStr(v.toDouble()) : v.toString());
        }
}

analysis::TapCsopParams TapCsopForm::Params()
{
    analysis::TapCsopParams p;
    // Copies only the shared TapParams part into p, leaving the food-group fields to be set below.
    static_cast<analysis::TapParams&>(p) = BaseParams();
    p.korcsoport = dblcTapRend->currentText();
    // On the one-day screen "Fehérje:" is all the protein, animal protein included.
    p.allatiFeherjevel = Day();
    return p;
}

// ---------------------------------------------------------------- from the ration form

namespace {

template <class Form>
void OpenOneDay(QWidget* owner, shell::WorkContext& ctx, const QDate& datum)
{
    // The form lives on the stack and is gone once the modal run returns.
    Form form(ctx, owner);
    // The date is set after construction and before the form is shown, so it replaces the default
    // the frame put in the box.
    form.dtpDatumtol->setDate(datum);
    widgets::ExecModal(&form);
}

}  // namespace

void RegisterRationHooks()
{
    // Each hook is a separate instantiation, fixing which one-day screen the ration form's button
    // opens.
    analysis::NutrientScreens::reszletes = OpenOneDay<TfrmLekTapReszlKisz>;
    analysis::NutrientScreens::csoportos = OpenOneDay<TfrmLekTapCsopKisz>;
}

}  // namespace gabrolix::analysisforms
