/*
 * Implements TfrmLek, the dialog frame of the analysis screens, along with small text and
 * row-colour helpers. The constructor builds the parameter panel and buttons from a LekDef. A
 * screen then adds its own parameters, grids and panels and calls finishFrame, which fills the
 * boxes, attaches the grids and hands the controls to RunState. BitBtn1Click checks the period and
 * the boxes, detaches the grids, calls the screen's Run, reattaches them and records the outcome
 * in RunState. Print and export refuse a stale result and freeze the grids while they walk the
 * rows.
 */
#include "analysis/forms/LekFrame.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "db/PrivateTable.h"
#include "master/forms/Lookups.h"
#include "report/Report.h"
#include "shell/CsvExport.h"
#include "shell/Dialog.h"
#include "shell/ReportFrame.h"
#include "shell/core/WorkContext.h"
#include "stock/forms/EvRange.h"
#include "widgets/Controls.h"
#include "widgets/FlEdit.h"
#include "widgets/FormConventions.h"
#include "widgets/Lookup.h"
#include "widgets/Messages.h"
#include "widgets/RunState.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace gabrolix::analysisforms {

namespace {

const QString kEvHiba = QStringLiteral("Hibás évszám!\rAz év 1900 és 2099 közötti szám lehet.");
const QString kTizEtkezes = QStringLiteral("Maximum %1 étkezést jelölhet meg egyszerre!");
// These two are appended to FlEdit::ErrorText together with the box's upper limit.
const QString kLetszamHiba = QStringLiteral("\rAz átlaglétszám 1 és %1 közötti egész szám lehet.");
const QString kNapokHiba = QStringLiteral("\rA napok száma 1 és %1 közötti egész szám lehet.");

// Right-aligned so each caption sits flush against its box in the parameter grid.
QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

// Gathers the selected items' texts in list order and leaves turning them into codes to
// analysis::CollectEtkKodok; a null list passes on an empty selection.
QStringList CollectEtkKodok(const QListWidget* list)
{
    QStringList selected;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                selected << list->item(i)->text();
    return analysis::CollectEtkKodok(selected);
}

// A row is painted red on white when its first column equals marker. An inactive data set, one
// without fields, or an empty marker keeps the default colours.
widgets::RowColors PaintMarkedRow(db::DataSet* ds, int row, const QString& marker)
{
    if (!ds || !ds->Active() || ds->FieldCount() == 0 || marker.isEmpty())
        return {};
    if (ds->ValueAt(row, 0).toString() != marker)
        return {};
    return {QColor(Qt::red), QColor(Qt::white)};
}

QString DatumText(const analysis::Period& p)
{
    return QStringLiteral("Dátum: ") + hu::DateToStr(p.tol) + QStringLiteral(" - ") + hu::DateToStr(p.ig);
}

// Each code is preceded by a space, so codes A and B give "Étkezés:  A B", with two spaces after
// the colon.
QString EtkezesText(const QStringList& codes)
{
    QString s = QStringLiteral("Étkezés: ");
    for (const QString& c : codes)
        s += u' ' + c;
    return s;
}

QString MozgnemText(const analysis::MozgnemRange& r)
{
    return QStringLiteral("Mozgásnem: ") + r.tol + QStringLiteral(" - ") + r.ig;
}

// Builds everything the LekDef asks for, row by row in m_params, with m_paramRow counting the
// rows. Screens add their own rows afterwards through addParam and the other add helpers, so those
// rows land below these.
TfrmLek::TfrmLek(shell::WorkContext& ctx, LekDef def, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_def(std::move(def))
{
    setObjectName(QLatin1String(m_def.objectName));
    // The default help topic is the object name without its first three characters plus .htm, e.g.
    // frmLekBeallas gives LekBeallas.htm.
    if (m_def.helpTopic.isEmpty())
        m_def.helpTopic = objectName().mid(3) + QStringLiteral(".htm");
    setWindowTitle(m_def.caption);
    resize(m_def.width, m_def.height);

    m_params = new QGridLayout;
    // Column 6 takes the spare width, so the six caption and box columns stay packed to the left.
    m_params->setColumnStretch(6, 1);
    // A Day screen has a single date box with its own caption; the other screens get a year box
    // and either a date range or a month.
    if (m_def.period == PeriodKind::Day) {
        dtpDatumtol = stockforms::QueryDateBox(this, "dtpDatumtol");
        addParam(m_def.dayLabel, dtpDatumtol);
    } else {
        cmbEv = widgets::Named(new QComboBox(this), "cmbEv");
        stockforms::MakeYearBox(cmbEv);
        m_params->addWidget(Caption(QStringLiteral("Év:"), this), m_paramRow, 0);
        m_params->addWidget(cmbEv, m_paramRow, 1);
        // The year shares its row with the two dates or with the month.
        if (m_def.period == PeriodKind::Range) {
            dtpDatumtol = stockforms::QueryDateBox(this, "dtpDatumtol");
            dtpDatumig = stockforms::QueryDateBox(this, "dtpDatumig");
            m_params->addWidget(Caption(QStringLiteral("Dátumtól:"), this), m_paramRow, 2);
            m_params->addWidget(dtpDatumtol, m_paramRow, 3);
            m_params->addWidget(Caption(QStringLiteral("Dátumig:"), this), m_paramRow, 4);
            m_params->addWidget(dtpDatumig, m_paramRow, 5);
            ++m_paramRow;
        } else {
            cmbHonap = widgets::Named(new QComboBox(this), "cmbHonap");
            // Items read "number - name", and Ho relies on the item index plus 1 being the month.
            for (int m = 1; m <= 12; ++m)
                cmbHonap->addItem(QStringLiteral("%1 - %2").arg(m).arg(hu::MonthName(m)));
            m_params->addWidget(Caption(QStringLiteral("Hónap:"), this), m_paramRow, 2);
            m_params->addWidget(cmbHonap, m_paramRow, 3);
            ++m_paramRow;
        }
    }
    if (m_def.mozgnem != MozgnemKind::None) {
        dblcMozgnemtol = widgets::MakeLookup(this, QStringLiteral("dblcMozgnemtol"), 200);
        dblcMozgnemig = widgets::MakeLookup(this, QStringLiteral("dblcMozgnemig"), 200);
        auto* tol = Caption(QStringLiteral("Mozgnemtől:"), this);
        auto* ig = Caption(QStringLiteral("Mozgnemig:"), this);
        m_params->addWidget(tol, m_paramRow, 0);
        m_params->addWidget(dblcMozgnemtol, m_paramRow, 1);
        m_params->addWidget(ig, m_paramRow, 2);
        m_params->addWidget(dblcMozgnemig, m_paramRow, 3);
        ++m_paramRow;
        // A Hidden pair is still created and filled, so mozgnem() returns its keys; only the
        // controls are hidden.
        if (m_def.mozgnem == MozgnemKind::Hidden)
            for (QWidget* w : std::initializer_list<QWidget*>{tol, ig, dblcMozgnemtol, dblcMozgnemig})
                w->hide();
    }
    // These boxes exist only when headcountMax is positive, and LetszamNapok and dtpDatumtolChange
    // test for that.
    if (m_def.headcountMax > 0) {
        fleLetszam = new widgets::FlEdit(this, QStringLiteral("fleLetszam"), 0, 1, m_def.headcountMax);
        fleNapszam = new widgets::FlEdit(this, QStringLiteral("fleNapszam"), 0, 1, kNapokMax);
        // What is typed stays as typed; "Indít" refuses a figure the box cannot take,
        // rather than running with the last one it took.
        for (widgets::FlEdit* e : {fleLetszam, fleNapszam}) {
            e->SetEmptyIsZero(false);
            e->SetRefusal(widgets::FlEdit::Refusal::AtSave);
            e->SetValue(1);
        }
        m_params->addWidget(Caption(QStringLiteral("Átlaglétszám:"), this), m_paramRow, 0);
        m_params->addWidget(fleLetszam, m_paramRow, 1);
        m_params->addWidget(Caption(QStringLiteral("Napok:"), this), m_paramRow, 2);
        m_params->addWidget(fleNapszam, m_paramRow, 3);
        ++m_paramRow;
    }

    m_panel = new QHBoxLayout;
    m_panel->addLayout(m_params, 1);
    // The list takes many selections; mealClicked enforces mealLimit after each click.
    if (m_def.meals) {
        auto* meals = new QVBoxLayout;
        meals->addWidget(new QLabel(QStringLiteral("Étkezések:"), this));
        lbxEtkezesek = widgets::Named(new QListWidget(this), "lbxEtkezesek");
        lbxEtkezesek->setSelectionMode(QAbstractItemView::MultiSelection);
        lbxEtkezesek->setMinimumWidth(260);
        lbxEtkezesek->setMaximumHeight(150);
        meals->addWidget(lbxEtkezesek);
        auto* row = new QHBoxLayout;
        lblSelect = widgets::ClickLabel(this, "lblSelect", QStringLiteral(" Összes kijelölése "), [this] { lblSelectClick(); });
        lblSelect->setStyleSheet(QStringLiteral("background: grey; color: white; padding: 2px 4px;"));
        lbldselect = widgets::ClickLabel(this, "lbldselect", QStringLiteral("Kijelölés törlése"), [this] { lbldselectClick(); });
        lbldselect->setStyleSheet(QStringLiteral("background: white; color: black; padding: 2px 4px;"));
        row->addWidget(lblSelect);
        row->addStretch(1);
        row->addWidget(lbldselect);
        meals->addLayout(row);
        m_panel->addLayout(meals);
    }

    BitBtn1 = widgets::Button(this, "BitBtn1", QStringLiteral("Indít"));
    BitBtn1->setDefault(true);
    btnNyomtat = widgets::Button(this, "btnNyomtat", QStringLiteral("&Nyomtat"));
    btnSugo = widgets::Button(this, "btnSugo", QStringLiteral("&Súgó"));
    btnKilep = widgets::Button(this, "btnKilep", QStringLiteral("&Bezár"));
    QHBoxLayout* buttons = nullptr;
    // There is an Export button only when the def names a CSV file.
    if (!m_def.csvFile.isEmpty()) {
        btnExport = widgets::Button(this, "btnExport", QStringLiteral("&Export"));
        buttons = widgets::ButtonRow({BitBtn1, btnNyomtat, btnExport}, {btnSugo, btnKilep});
    } else {
        buttons = widgets::ButtonRow({BitBtn1, btnNyomtat}, {btnSugo, btnKilep});
    }
    // RunState takes the print and export buttons, and its notice widget goes between the panel
    // and the body.
    runState = new widgets::RunState(btnNyomtat, this);
    runState->SetExport(btnExport);

    m_body = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_panel);
    layout->addWidget(runState->MakeNotice(this));
    // The body takes the spare height.
    layout->addLayout(m_body, 1);
    layout->addLayout(buttons);

    using widgets::GuardedSlot;
    connect(BitBtn1, &QPushButton::clicked, this, GuardedSlot(this, &TfrmLek::BitBtn1Click));
    connect(btnNyomtat, &QPushButton::clicked, this, GuardedSlot(this, &TfrmLek::btnNyomtatClick));
    if (btnExport)
        connect(btnExport, &QPushButton::clicked, this, GuardedSlot(this, &TfrmLek::btnExportClick));
    widgets::SetCancelButton(this, btnKilep);
    widgets::ConnectHelpButton(btnSugo, m_def.helpTopic);
    // Only a date range follows the year: picking a year resets both dates in cmbEvChange.
    if (m_def.period == PeriodKind::Range)
        connect(cmbEv, &QComboBox::currentTextChanged, this, GuardedSlot(this, &TfrmLek::cmbEvChange));
    // Changing either date, or choosing from a Shown movement-type pair, refreshes the defaults
    // through the virtual dtpDatumtolChange.
    for (QDateEdit* d : {dtpDatumtol, dtpDatumig})
        if (d)
            connect(d, &QDateEdit::dateChanged, this, GuardedSlot(this, &TfrmLek::dtpDatumtolChange));
    if (lbxEtkezesek)
        connect(lbxEtkezesek, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { widgets::Guarded(this, [&] { mealClicked(item); }); });
    if (m_def.mozgnem == MozgnemKind::Shown)
        for (QComboBox* box : {dblcMozgnemtol, dblcMozgnemig})
            connect(box, &QComboBox::activated, this, GuardedSlot(this, &TfrmLek::dtpDatumtolChange));
    widgets::ApplyFormConventions(this);
}

TfrmLek::~TfrmLek()
{
    // The grids let go of the results before the screen's tables go.
    for (QTableView* g : m_grids)
        g->setModel(nullptr);
    for (widgets::DataSetModel* m : m_models)
        m->setDataSet(nullptr);
}

// The frame owns the work tables. GridData(i) maps grid i to the i-th table added, so the order of
// addWorkTable calls sets which grid shows which table.
db::PrivateTable& TfrmLek::addWorkTable(const QString& fileName)
{
    m_tables.push_back(std::make_unique<db::PrivateTable>(m_ctx.Db(), fileName));
    return *m_tables.back();
}

db::DataSet* TfrmLek::GridData(int i)
{
    // An index with no table gives null, which attachGrids hands to the model.
    return i >= 0 && i < int(m_tables.size()) ? &m_tables[size_t(i)]->dataset() : nullptr;
}

// Null when the def has no report; btnNyomtatClick then does nothing.
std::unique_ptr<report::Report> TfrmLek::CreateReport()
{
    return m_def.report ? m_def.report() : nullptr;
}

// Each query is held by a unique_ptr, so the returned reference stays valid as the vector grows.
db::Query& TfrmLek::addQuery()
{
    m_queries.push_back(std::make_unique<db::Query>(m_ctx.Db()));
    return *m_queries.back();
}

// The box spans columns 1 to 5, left-aligned, on the next free row.
void TfrmLek::addParam(const QString& label, QWidget* w)
{
    m_params->addWidget(Caption(label, this), m_paramRow, 0);
    m_params->addWidget(w, m_paramRow, 1, 1, 5, Qt::AlignLeft);
    ++m_paramRow;
}

void TfrmLek::addParamRow(QWidget* w)
{
    m_params->addWidget(w, m_paramRow, 1, 1, 5);
    ++m_paramRow;
}

void TfrmLek::addParamPair(const QString& label1, QWidget* w1, const QString& label2, QWidget* w2)
{
    m_params->addWidget(Caption(label1, this), m_paramRow, 0);
    m_params->addWidget(w1, m_paramRow, 1);
    m_params->addWidget(Caption(label2, this), m_paramRow, 2);
    m_params->addWidget(w2, m_paramRow, 3);
    ++m_paramRow;
}

QTableView* TfrmLek::addGrid(const char* name, int stretch)
{
    QTableView* g = widgets::BrowseGrid(this, name, false);
    // The grid takes tooltip colours, but the disabled text colour is restored afterwards, so a
    // disabled grid still looks greyed.
    QPalette p = g->palette();
    const QColor greyed = p.color(QPalette::Disabled, QPalette::Text);
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    p.setColor(QPalette::Disabled, QPalette::Text, greyed);  // an overtaken result
    g->setPalette(p);
    // Each grid gets its own model, which attachGrids binds and attaches later; the first grid
    // added becomes DBGrid1.
    auto* model = new widgets::DataSetModel(this);
    m_grids.push_back(g);
    m_models.push_back(model);
    if (!DBGrid1)
        DBGrid1 = g;
    m_body->addWidget(g, stretch);
    return g;
}

QLabel* TfrmLek::addBoldLabel(const char* name, const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    m_body->addWidget(l);
    return l;
}

QLabel* TfrmLek::addStatusPanel(const QString& caption)
{
    // A bold framed label in the body.
    pnlStatus = addBoldLabel("pnlStatus", caption);
    pnlStatus->setFrameShape(QFrame::StyledPanel);
    // Greyed with the rest of an overtaken result.
    pnlStatus->setStyleSheet(QStringLiteral("QLabel:enabled { color: maroon; }"));
    return pnlStatus;
}

widgets::DataSetModel* TfrmLek::gridModel(int i) const
{
    return i >= 0 && i < int(m_models.size()) ? m_models[size_t(i)] : nullptr;
}

// A screen's constructor calls this after adding its own widgets. It fills the year, month,
// movement types and meals, attaches the grids and sets the defaults, and only then lets RunState
// watch the controls.
void TfrmLek::finishFrame()
{
    db::Database& db = m_ctx.Db();
    const int room = m_ctx.AktivRaktar;
    m_params->setRowStretch(m_paramRow, 1);
    if (cmbEv) {
        // Signals are blocked while the year and the dates are filled, so cmbEvChange and
        // dtpDatumtolChange do not fire mid-fill; dtpDatumtolChange runs once, explicitly, below.
        const QSignalBlocker block(cmbEv), from(dtpDatumtol), to(dtpDatumig);
        stockforms::FillEvCombo(m_ctx, cmbEv, dtpDatumtol, dtpDatumig);
    }
    if (cmbHonap)
        cmbHonap->setCurrentIndex(QDate::currentDate().month() - 1);
    if (dblcMozgnemtol) {
        const master::LookupList list = master::MozgnemLookup(db, room);
        // The list shows code, direction and name.
        for (QComboBox* box : {dblcMozgnemtol, dblcMozgnemig})
            master::FillLookup(box, list, {0, 2, 1}, 0);
        // The range starts as the whole list, from the first key to the last; an empty list
        // selects nothing.
        if (!list.empty()) {
            widgets::SelectLookupKey(dblcMozgnemtol, list.front().key);
            widgets::SelectLookupKey(dblcMozgnemig, list.back().key);
        }
    }
    if (lbxEtkezesek)
        lbxEtkezesek->addItems(MealItems());
    // EtkKodok starts empty; dtpDatumtolChange and BitBtn1Click recollect it from the list.
    EtkKodok.clear();
    attachGrids();
    // Before any run, only printAlways screens can print.
    btnNyomtat->setEnabled(m_def.printAlways);
    dtpDatumtolChange();
    // Every control of the panel, the screen's own included, is a parameter of the run.
    runState->WatchControls(this);
    for (widgets::DataSetModel* m : m_models)
        runState->ShowsGrid(m);
    runState->ShowsFigures({pnlStatus});
}

// Rebinds each model to the screen's current GridData and GridColumns, rewinding an open data set
// first. It is called at the end of finishFrame and when each run's GridFreeze ends, and a view is
// attached only on the first call.
void TfrmLek::attachGrids()
{
    for (size_t i = 0; i < m_models.size(); ++i) {
        widgets::DataSetModel* model = m_models[i];
        db::DataSet* ds = GridData(int(i));
        if (ds && ds->Active())
            ds->First();
        model->setDataSet(ds, GridColumns(int(i)));
        if (!model->view())
            model->attach(m_grids[i]);  // the widths come with the columns
        // A greyed grid shows no red rows either.
        widgets::DataSetModel::RowColorsFn colors = GridRowColors(int(i));
        if (colors)
            colors = [colors, grid = m_grids[i]](int row) {
                return grid->isEnabled() ? colors(row) : widgets::RowColors{};
            };
        model->setRowColors(std::move(colors));
    }
}

// Without a marker there is no colour function. The lambda reads the model's data set on each
// call, so it follows whatever set attachGrids gives the model later.
widgets::DataSetModel::RowColorsFn TfrmLek::GridRowColors(int i)
{
    const QString marker = GridMarker(i);
    if (marker.isEmpty())
        return {};
    widgets::DataSetModel* model = gridModel(i);
    return [model, marker](int row) { return PaintMarkedRow(model->dataSet(), row, marker); };
}

// The default counts the result as having rows when grid 0's data set is open and not empty;
// BeallasForm overrides this to always say true.
bool TfrmLek::HasRows()
{
    db::DataSet* ds = GridData(0);
    return ds && ds->Active() && !ds->IsEmpty();
}

QStringList TfrmLek::CollectEtkKodok()
{
    EtkKodok = analysisforms::CollectEtkKodok(lbxEtkezesek);
    return EtkKodok;
}

int TfrmLek::Ev() const
{
    // 0 when no valid year is chosen, which period() treats as an error.
    return stockforms::EvOf(cmbEv).value_or(0);
}

int TfrmLek::Ho() const
{
    return cmbHonap ? cmbHonap->currentIndex() + 1 : 0;
}

QString TfrmLek::MonthText() const
{
    // The year text, a dot, then the month item's text; empty unless both boxes exist.
    return cmbEv && cmbHonap ? cmbEv->currentText() + u'.' + cmbHonap->currentText() : QString();
}

// Range and Day screens read the date boxes. Only a Month screen checks the year; on a bad one it
// warns, focuses the year box and returns nullopt.
std::optional<analysis::Period> TfrmLek::period()
{
    switch (m_def.period) {
    case PeriodKind::Range:
        return analysis::Period{dtpDatumtol->date(), dtpDatumig->date()};
    case PeriodKind::Day:
        return analysis::Period{dtpDatumtol->date(), dtpDatumtol->date()};
    case PeriodKind::Month:
        break;
    }
    if (Ev() == 0 || Ho() < 1) {
        widgets::Warning(kEvHiba);
        cmbEv->setFocus();
        return std::nullopt;
    }
    // The period of month Ho of year Ev, as analysis::MonthPeriod builds it.
    return analysis::MonthPeriod(Ev(), Ho());
}

analysis::MozgnemRange TfrmLek::mozgnem() const
{
    // A screen without the pair gets an empty range.
    if (!dblcMozgnemtol)
        return {};
    return {widgets::LookupKey(dblcMozgnemtol), widgets::LookupKey(dblcMozgnemig)};
}

void TfrmLek::cmbEvChange()
{
    // Setting the dates from the year is no change of the dates.
    const QSignalBlocker from(dtpDatumtol), to(dtpDatumig);
    stockforms::SetEvRange(cmbEv, dtpDatumtol, dtpDatumig);
}

void TfrmLek::lblSelectClick()
{
    lbxEtkezesek->selectAll();
}

void TfrmLek::lbldselectClick()
{
    lbxEtkezesek->clearSelection();
}

// The click has already changed the selection, so going past the limit deselects the clicked item
// again: with a limit of 10, an 11th selection is undone. Either way the defaults are recomputed.
void TfrmLek::mealClicked(QListWidgetItem* item)
{
    if (m_def.mealLimit > 0 && int(lbxEtkezesek->selectedItems().size()) > m_def.mealLimit) {
        widgets::Warning(kTizEtkezes.arg(m_def.mealLimit));
        item->setSelected(false);
    }
    dtpDatumtolChange();
}

QStringList TfrmLek::MealItems()
{
    // A one-day screen looks at the day's ration not issued yet.
    if (m_def.period == PeriodKind::Day)
        return analysis::KiszabatEtkezesItems(m_ctx.Db(), m_ctx.AktivRaktar);
    return analysis::EtkezesItems(m_ctx.Db(), m_ctx.AktivRaktar);
}

// Day screens take the defaults for their single date. The other screens use the period, and on a
// Month screen with a bad year they get a default-constructed value after period()'s warning.
analysis::LetszamNapok TfrmLek::DefaultLetszamNapok()
{
    if (m_def.period == PeriodKind::Day)
        return analysis::DefaultLetszamNap(m_ctx.Db(), m_ctx.AktivRaktar, dtpDatumtol->date(), EtkKodok);
    const std::optional<analysis::Period> p = period();
    if (!p)
        return {};
    return analysis::DefaultLetszam(m_ctx.Db(), m_ctx.AktivRaktar, *p, mozgnem(), EtkKodok);
}

void TfrmLek::dtpDatumtolChange()
{
    // Only screens with headcount boxes take defaults here; AnyaglistaForm has its own version.
    if (!fleLetszam || m_def.headcountMax <= 0)
        return;
    CollectEtkKodok();
    const analysis::LetszamNapok r = DefaultLetszamNapok();
    // The edits keep their ranges: no day gives 1 and 1.
    fleLetszam->SetValue(std::clamp(r.letszam, 1, m_def.headcountMax));
    fleNapszam->SetValue(std::clamp(r.napok, 1, kNapokMax));
}

std::optional<analysis::LetszamNapok> TfrmLek::LetszamNapok()
{
    // A screen with a headcount box of its own judges it itself.
    if (m_def.headcountMax <= 0)
        return analysis::LetszamNapok{1, 1};
    // The boxes are checked in order, and the first that fails gets the message and the focus, so
    // a bad headcount is reported before bad days.
    const std::pair<widgets::FlEdit*, QString> boxes[] = {{fleLetszam, kLetszamHiba.arg(m_def.headcountMax)},
                                                          {fleNapszam, kNapokHiba.arg(kNapokMax)}};
    for (const auto& [box, limit] : boxes)
        if (!box->Checked()) {
            // A number out of range gets the general error plus the limit text; any other entry
            // gets the box's own refusal text.
            widgets::ErrorMessage(box->IsNumber() ? widgets::FlEdit::ErrorText + limit : box->RefusalText());
            box->setFocus();
            return std::nullopt;
        }
    // Both Checked values are set at this point, since the loop returned otherwise.
    return analysis::LetszamNapok{int(*fleLetszam->Checked()), int(*fleNapszam->Checked())};
}

void TfrmLek::BitBtn1Click()
{
    // The checks run in this order, and any failure returns before the grids are touched.
    if (m_def.period == PeriodKind::Month && !period())
        return;
    if (!LetszamNapok())
        return;
    // A date typed and not read yet, a number the screen's own boxes cannot take.
    if (!runState->FieldsTaken(this))
        return;
    // However the run ends: "Indít" back, the grids attached; a run that fails leaves
    // the result stale, whatever the screen's print otherwise allows.
    const widgets::RunState::Running running(*runState, BitBtn1);
    {
        // GridFreeze over the first two grids calls attachGrids when this block ends.
        widgets::GridFreeze freeze({gridModel(0), gridModel(1)}, [this] { attachGrids(); });
        // The result may be made anew: no grid keeps a table that goes.
        for (widgets::DataSetModel* m : m_models)
            m->setDataSet(nullptr);
        const shell::ProgressMessage progress;
        // EtkKodok is recollected just before Run, so Run sees the selection as it stood at the
        // click.
        if (lbxEtkezesek)
            CollectEtkKodok();
        Run();
    }
    // "&Nyomtat" as the result has rows.
    runState->Ran(m_def.printAlways || HasRows());
    // AfterRun runs after the outcome is recorded in the run state.
    AfterRun();
}

void TfrmLek::btnNyomtatClick()
{
    // The controls no longer say what the rows were computed with, or their run failed.
    if (runState->Stale())
        return;
    // Before any run (the screens that print then) the boxes are what the print states.
    if (!runState->Current() && !runState->FieldsTaken(this))
        return;
    // The report is built, falls back to grid 0's data, and is filled with the shared header and
    // then the screen's own labels before it is shown.
    std::unique_ptr<report::Report> rep = CreateReport();
    if (!rep)
        return;
    // A report that brings no data set of its own prints grid 0's rows.
    if (!rep->dataSet())
        rep->setDataSet(GridData(0));
    shell::FillReportHeader(*rep, m_ctx);
    FillReport(*rep);
    // The print walks the grid's rows.
    const widgets::GridFreeze freeze({gridModel(0), gridModel(1)});
    shell::ShowReport(*rep, m_ctx, this);
}

void TfrmLek::btnExportClick()
{
    // As the print: the rows were computed with other controls, or their run failed.
    if (runState->Stale())
        return;
    // ExportData picks the set to write; null means there is nothing to export.
    db::DataSet* ds = ExportData();
    if (!ds)
        return;
    const widgets::GridFreeze freeze({gridModel(0), gridModel(1)});
    shell::ExportWithProgress(this, *ds, m_def.csvFile);
}

}  // namespace gabrolix::analysisforms
