#pragma once
// The frame every analysis screen (TfrmLek*) is made of: the parameter panel
// (year with a date range, a month or one day; the movement-type range; the meal
// list with its two labels; the average headcount and days), the grids over the
// screen's result, and the buttons "Indít", "&Nyomtat", "&Export", "&Súgó", "&Bezár".
//
// A screen declares what it carries (LekDef), adds its own controls to the panel,
// ends its constructor with finishFrame(), and gives the frame its parts: Run()
// writes the result, the grids show what GridData()/GridColumns() name, CreateReport()
// and FillReport() make the print, ExportData() what "&Export" writes. The frame
// runs them: the progress box, the grids detached meanwhile, the report frame and the
// output rule, the export with its progress, and the screen put back however a run ends.

#include "analysis/Frame.h"
#include "widgets/DataSetModel.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace gabrolix::db {
class DataSet;
class PrivateTable;
class Query;
}
namespace gabrolix::report {
class Report;
}
namespace gabrolix::shell {
class WorkContext;
}
namespace gabrolix::widgets {
class FlEdit;
class RunState;
}

namespace gabrolix::analysisforms {

enum class PeriodKind {
    Range,  // cmbEv, dtpDatumtol, dtpDatumig: both ends within the chosen year
    Month,  // cmbEv, cmbHonap
    Day,    // dtpDatumtol alone ("Dátum:"), set by the opener
};

enum class MozgnemKind {
    None,
    Shown,   // dblcMozgnemtol, dblcMozgnemig
    Hidden,  // the same, hidden: every movement type
};

// The print of a screen, made for one print (MakeReport<TqrpX>).
using ReportFactory = std::unique_ptr<report::Report> (*)();

// The most days a nutrient screen divides by.
inline constexpr int kNapokMax = 9999;

struct LekDef {
    const char* objectName = "";
    QString caption = {};
    QString helpTopic = {};  // empty: the object name without "frm", ".htm"
    QString csvFile = {};  // the export's file name; empty: no "&Export"
    PeriodKind period = PeriodKind::Range;
    MozgnemKind mozgnem = MozgnemKind::None;
    bool meals = false;        // lbxEtkezesek from Etkezesek.DB with lblSelect and lbldselect
    int mealLimit = 0;         // more meals clicked than this: the warning (0: no limit)
    int headcountMax = 0;      // > 0: fleLetszam "Átlaglétszám:" 1..max and fleNapszam "Napok:" 1..kNapokMax
    bool printAlways = false;  // "&Nyomtat" enabled also before a run and after an empty one
    QString dayLabel = QStringLiteral("Dátum:");  // the caption of the one day's box
    int width = 900, height = 620;
    QString marker = {};             // the first grid's red rows by default (GridMarker)
    ReportFactory report = nullptr;  // what CreateReport() makes by default
};

template <class R>
std::unique_ptr<report::Report> MakeReport()
{
    return std::make_unique<R>();
}

class TfrmLek : public QDialog {
public:
    ~TfrmLek() override;

    // ---- the frame's controls (nullptr where the screen has none)
    QComboBox* cmbEv = nullptr;
    QDateEdit *dtpDatumtol = nullptr, *dtpDatumig = nullptr;
    QComboBox* cmbHonap = nullptr;
    QComboBox *dblcMozgnemtol = nullptr, *dblcMozgnemig = nullptr;
    QListWidget* lbxEtkezesek = nullptr;
    QLabel *lblSelect = nullptr, *lbldselect = nullptr;
    widgets::FlEdit *fleLetszam = nullptr, *fleNapszam = nullptr;
    QPushButton *BitBtn1 = nullptr, *btnNyomtat = nullptr, *btnExport = nullptr, *btnSugo = nullptr,
                *btnKilep = nullptr;
    QTableView* DBGrid1 = nullptr;  // the first grid
    QLabel* pnlStatus = nullptr;    // made by addStatusPanel

    // The chosen meal codes as the last CollectEtkKodok found them.
    QStringList EtkKodok;
    // Whether the shown result still answers the controls: a change after a run, or a
    // run that fails, disables "&Nyomtat" and "&Export" until a run ends well; the grids
    // and the status panel are greyed under its notice, or emptied by the failed run.
    widgets::RunState* runState = nullptr;

    // ---- handlers
    void BitBtn1Click();     // "Indít"
    void btnNyomtatClick();  // "&Nyomtat"
    void btnExportClick();   // "&Export"
    void cmbEvChange();      // the dates follow the year (no change of the dates counts)
    void lblSelectClick();   // every meal, as no click on the list
    void lbldselectClick();  // no meal, as no click on the list
    // A change of either date, a click on the meal list or on a movement-type box: the
    // default headcount and days of the screens that have them.
    virtual void dtpDatumtolChange();

    // The chosen meal codes of the list, kept in EtkKodok.
    QStringList CollectEtkKodok();
    // The period the controls show: the two dates, the month of the year box, or the day.
    // A year box without a year is refused (the message, the focus on the box, nothing).
    std::optional<analysis::Period> period();
    analysis::MozgnemRange mozgnem() const;
    // The year of the box and the month of cmbHonap (1..12); 0 when there is none.
    int Ev() const;
    int Ho() const;
    // The year box's text, "." and the month's item: "2024.3 - március".
    QString MonthText() const;
    // The average headcount and the days the boxes hold: typed text the boxes cannot take
    // is refused on the box (its limits named, the focus on it), and nothing is given.
    std::optional<analysis::LetszamNapok> LetszamNapok();

    shell::WorkContext& ctx() const { return m_ctx; }
    const LekDef& def() const { return m_def; }
    // The model behind grid i (0: DBGrid1).
    widgets::DataSetModel* gridModel(int i = 0) const;

protected:
    TfrmLek(shell::WorkContext& ctx, LekDef def, QWidget* parent);

    // The screen's own controls: a labelled row of the parameter panel, or a whole row.
    void addParam(const QString& label, QWidget* w);
    void addParamRow(QWidget* w);
    // Two labelled boxes side by side (the two ends of a range).
    void addParamPair(const QString& label1, QWidget* w1, const QString& label2, QWidget* w2);
    // A work table private to this connection, or a query, kept for the screen's life
    // (the grids let go of them first).
    db::PrivateTable& addWorkTable(const QString& fileName);
    db::Query& addQuery();
    // A grid under the panel (the first is DBGrid1), read-only, on the tooltip colour.
    QTableView* addGrid(const char* name, int stretch = 1);
    // A bold label under what the body holds so far.
    QLabel* addBoldLabel(const char* name, const QString& text);
    // A bold maroon panel under the grids.
    QLabel* addStatusPanel(const QString& caption);
    // What goes under the panel when the screen has no grid (the balance figures).
    QVBoxLayout* body() const { return m_body; }
    // Fills the year box and the dates or month, the movement types, the meals; the
    // default headcount once; "&Nyomtat" as the screen says. Every screen's constructor ends with it.
    void finishFrame();

    // ---- what each screen gives
    // Writes the result; the grids are detached, the progress box is up. Throws on failure.
    virtual void Run() = 0;
    // What grid i shows and how: by default the i-th work table; nullptr: nothing.
    virtual db::DataSet* GridData(int i);
    virtual std::vector<widgets::GridColumn> GridColumns(int i) { (void)i; return {}; }
    // The marker of grid i's red rows (PaintMarkedRow); empty: none. By default the
    // definition's for the first grid.
    virtual QString GridMarker(int i) { return i == 0 ? m_def.marker : QString(); }
    // The colours of grid i's rows: by default the marker rows; a screen with a rule of
    // its own (a deviation from the norm) gives its own function.
    virtual widgets::DataSetModel::RowColorsFn GridRowColors(int i);
    // Whether the result has rows ("&Nyomtat"): by default the first grid's.
    virtual bool HasRows();
    // The report, created for one print; FillReport sets its parameter labels after the
    // report frame's header was filled. Nothing created: no print. By default the
    // definition's report.
    virtual std::unique_ptr<report::Report> CreateReport();
    virtual void FillReport(report::Report& rep) { (void)rep; }
    // What "&Export" writes: by default the first grid's data.
    virtual db::DataSet* ExportData() { return GridData(0); }
    // After a run, the grids attached again (the focus, a status line).
    virtual void AfterRun() {}
    // The default headcount and days (dtpDatumtolChange): the period rule; on a one-day
    // screen the day's headcounts, issued or not.
    virtual analysis::LetszamNapok DefaultLetszamNapok();
    // The items of the meal list, "code - name": the meals of Etkezesek.DB; on a one-day
    // screen those of the day's ration not issued yet.
    virtual QStringList MealItems();

private:
    void attachGrids();
    void mealClicked(QListWidgetItem* item);

    shell::WorkContext& m_ctx;
    LekDef m_def;
    QGridLayout* m_params = nullptr;
    int m_paramRow = 0;
    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_panel = nullptr;
    std::vector<std::unique_ptr<db::PrivateTable>> m_tables;
    std::vector<std::unique_ptr<db::Query>> m_queries;
    std::vector<QTableView*> m_grids;
    std::vector<widgets::DataSetModel*> m_models;
};

// A screen whose result is one work table, the first grid's by default.
class OneTableLek : public TfrmLek {
protected:
    OneTableLek(shell::WorkContext& ctx, LekDef def, const QString& tableFile, QWidget* parent)
        : TfrmLek(ctx, std::move(def), parent), m_tmp(addWorkTable(tableFile))
    {
    }

    db::PrivateTable& m_tmp;
};

// The chosen meal codes of a meal list: the first two characters of its selected items.
QStringList CollectEtkKodok(const QListWidget* list);
// The colours of grid rows whose first field is `marker`: red, white text (a selected
// cell keeps the highlight). "-" marks "-" but not "--".
widgets::RowColors PaintMarkedRow(db::DataSet* ds, int row, const QString& marker);
// "Dátum: " + first + " - " + last, short dates.
QString DatumText(const analysis::Period& p);
// "Étkezés: " and " " + code for every chosen code.
QString EtkezesText(const QStringList& codes);
// "Mozgásnem: " + first + " - " + last.
QString MozgnemText(const analysis::MozgnemRange& r);

}  // namespace gabrolix::analysisforms
