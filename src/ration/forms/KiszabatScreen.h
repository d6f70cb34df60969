#pragma once
// What the ration form, the usage planning and the à la carte issue are made of: the grid on the
// information colour over the panel with the norm line and "Kiszabat információ";
// a view's dataset bound with its titles, and the totals whose stock does not cover
// them painted red.

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QDate;
class QDialog;
class QWidget;
class QFrame;
class QGroupBox;
class QLabel;
class QTableView;
class QVBoxLayout;

namespace gabrolix::db {
class DataSet;
class Table;
}
namespace gabrolix::widgets {
class DataSetModel;
}
namespace gabrolix::shell {
class WorkContext;
}
namespace gabrolix::ration {
struct EtkezesItem;
struct UjTetel;
}
namespace gabrolix {
class IniFile;
}

namespace gabrolix::rationforms {

// The components both screens have; each screen derives from this beside QDialog.
struct KiszabatLayout {
    QTableView* DBGrid1 = nullptr;
    widgets::DataSetModel* dsoGrid = nullptr;
    QFrame* Panel1 = nullptr;
    QVBoxLayout* panelLayout = nullptr;  // the norm line and the group; the screen adds its buttons
    QLabel* lblNorma = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblDatumTart = nullptr;
    QLabel* lblEtkezesek = nullptr;
    QLabel* lblHiany = nullptr;
};
// Lays the grid and the panel out on `form`, the grid taking the height.
KiszabatLayout BuildKiszabatLayout(QDialog* form, const QString& normaDesignText);

// Every field of `ds` in its order, titled by position from `titles` (the field
// name past them), figures right-aligned, names wide enough to be read; no row colours.
void BindKiszabatGrid(widgets::DataSetModel* model, QTableView* grid, db::DataSet* ds, const QStringList& titles);

// A row of `totals` (the layout of TmpKiszabat_2.db) whose stock, field 4, is below
// its quantity, field 3: red background, white text.
void PaintShortage(widgets::DataSetModel* model, db::DataSet* totals);

// The menu item of a screen: `formShow`, then the form modally unless it closed at once
// (false, or an error shown by the guard).
int ShowUnlessClosed(QDialog* form, const std::function<bool()>& formShow);

// "Találtam egy megkezdett <what>, ami nem lett kiadva. Visszatöltsem?": true on "Igen".
// `whose`, when given, stands on a line of its own before the question.
bool AskResume(const QString& what, const QString& whose = {});

// The opening of an issue screen: a new issue when none was started; else the question
// (AskResume) whether the started one is taken up, and when not it is dropped and a new
// one follows. `fresh` is false when the user stopped the new one: the screen closes
// at once (the result false).
bool OpenIssue(bool started, const QString& what, const std::function<bool()>& fresh,
               const std::function<void()>& resume, const std::function<void()>& drop,
               const QString& whose = {});

// The store room's tables the total dialogs look up in: materials by name, units and
// ledger numbers open, the stock list closed until its stock is loaded.
void OpenLookupTables(shell::WorkContext& ctx, std::unique_ptr<db::Table>& anyag,
                      std::unique_ptr<db::Table>& mertegys, std::unique_ptr<db::Table>& fokszam,
                      std::unique_ptr<db::Table>& leltar);

// The information box: the issue date and the meals or groups.
void ShowKiszabatInfo(KiszabatLayout& l, const QDate& datum, const QStringList& codes);

// The shortage label as `shortage` says; with a shortage and `warn`, the shortage
// warning, once in the screen's life (`warned` keeps it).
void ShowShortage(KiszabatLayout& l, bool shortage, bool warn, bool& warned);

// The issue's date and its codes as keys `<keyPrefix><i>` and their count; the caller flushes.
void WriteKiszabatIni(IniFile& ini, const QString& section, const QString& keyPrefix, const QDate& datum,
                      const QStringList& codes);

// The totals opened anew from the first row on the grid, with `titles` and the shortage
// painted; the shortage label is cleared.
void ShowTotalsGrid(KiszabatLayout& l, db::Table& totals, const QStringList& titles);

// `edit` on the current total of `totals` with the grid standing still, then the totals
// refreshed; its keys in `fokSzam` and `nyilvSzam`. False, with the warning, without a row.
bool EditCurrentTotal(widgets::DataSetModel* model, db::Table& totals, QString& fokSzam, QString& nyilvSzam,
                      const std::function<void()>& edit);

// The total on the current row of `totals` (the layout of TmpKiszabat_2.db).
ration::UjTetel CurrentTotal(db::DataSet& totals);
// The chooser's item texts as meals or groups.
std::vector<ration::EtkezesItem> EtkezesItems(const QStringList& texts);

// The CSV export of the view on show, into "<fileStem><view>.csv"; nothing before a view.
void ExportView(QWidget* owner, widgets::DataSetModel* model, int view, const QString& fileStem);

// While it lives, the totals table shows only totals above 0 (what the totals list
// prints); afterwards all of them again, from the first.
class PrintedTotals {
public:
    explicit PrintedTotals(db::Table& totals);
    ~PrintedTotals();
    PrintedTotals(const PrintedTotals&) = delete;
    PrintedTotals& operator=(const PrintedTotals&) = delete;

private:
    db::Table& m_totals;
};

}  // namespace gabrolix::rationforms
