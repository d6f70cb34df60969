#pragma once
// The year-and-range frame of the query screens: the year box cmbEv filled from
// Munkaev.DB (every year in table order, the active one selected, then the year
// after the last one) and the "from" and "to" date boxes limited to the chosen year;
// and the date boxes, grid columns and list page headers those screens build alike.

#include "widgets/DataSetModel.h"
#include "shell/core/WorkContext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QWidget;

class QHBoxLayout;

namespace gabrolix::db {
class Database;
}
namespace gabrolix::report {
class Band;
class GroupBand;
class Report;
}

namespace gabrolix::stockforms {

struct EvList {
    QStringList years;  // Munkaev.DB in table order, then the last year + 1
    int selected = -1;  // the active year's item; -1 when none is active
};

// Reads Munkaev.DB of a store room (0: the database's default store room).
EvList ReadEvList(db::Database& db, int storeRoom = 0);

// The year the box shows; nothing when its text is not a year (1900..2099).
std::optional<int> EvOf(const QComboBox* cmbEv);
// An editable year box: what is typed stays as typed.
void MakeYearBox(QComboBox* cmbEv);
// Before a run: "Hibás a bevitt adat!" with the years it takes on the box (the focus
// there) and false when it holds no year.
bool CheckYearBox(QComboBox* cmbEv);

// Fills the editable year box of the context's active store room and, when
// given, sets the date boxes for the selected year. With no active year the
// latest year is selected. Returns the selected year.
std::optional<int> FillEvCombo(shell::WorkContext& ctx, QComboBox* cmbEv, QDateEdit* dtpDatumtol = nullptr,
                               QDateEdit* dtpDatumig = nullptr);
// The same on a given database and store room.
std::optional<int> FillEvCombo(db::Database& db, int storeRoom, QComboBox* cmbEv, QDateEdit* dtpDatumtol = nullptr,
                               QDateEdit* dtpDatumig = nullptr);

// The two date boxes for year Y: "from" January 1, "to" today in the clock's
// year, otherwise December 31; both limited to January 1 .. December 31 of Y.
// Either box may be null.
void SetEvRange(int year, QDateEdit* dtpDatumtol, QDateEdit* dtpDatumig, const QDate& today = QDate::currentDate());
// The cmbEvChange handler: SetEvRange for the year in the box; text that is
// not a year leaves the dates as they are.
void SetEvRange(const QComboBox* cmbEv, QDateEdit* dtpDatumtol, QDateEdit* dtpDatumig,
                const QDate& today = QDate::currentDate());

// A date box of these screens: widgets::DateBox, wide enough for a whole date.
QDateEdit* QueryDateBox(QWidget* parent, const char* name);
// A grid column of these screens: numbers (with a mask) right-aligned, texts left.
widgets::GridColumn QueryColumn(const char* field, const char16_t* title, int width, const QString& mask = {});

// The masks of their money and quantity columns.
inline const QString kMoneyMask = QStringLiteral("###,###,##0.00");
inline const QString kQuantityMask = QStringLiteral("###,###,##0.000");

// One item of a row of their controls: a widget, a gap of so many pixels, or kStretch.
struct RowItem {
    RowItem(QWidget* w) : widget(w) {}
    RowItem(int g) : gap(g) {}
    QWidget* widget = nullptr;
    int gap = 0;
};
inline constexpr int kStretch = -1;
// The row of those items, left to right.
QHBoxLayout* QueryRow(std::initializer_list<RowItem> items);

// The framed status line under their grid (pnlStatus).
QLabel* StatusPanel(QWidget* parent);
// The page header of their A4 lists (10 mm margins): the logo, the title with the owner,
// the user and (when asked) the store room under it for the report frame to fill,
// "Oldal:" with the page number and the print date and time on the right.
report::Band* QueryPageHeader(report::Report& rep, const QString& title, double heightMm, bool storeRoom = true);

// The summary band of their lists: a line across, "Összesítés:" in bold and under it
// "Sorok száma:" with the row count QRExpr1; the two captions named as each list names them.
report::Band* ListSummary(report::Report& rep, double heightMm, const char* totalName, const char* countName);

// One money sum of their lists' footers: "<prefix><sum> Ft", right-aligned at x, y, 5 mm high and w wide.
struct MoneySum {
    const char* name;
    const char* field;
    const char16_t* prefix;
    double x, y, w;
};
// The sums on `band`, bold or (given a group) reset at each `resetGroup`.
void AddMoneySums(report::Band* band, std::initializer_list<MoneySum> sums, bool bold,
                  report::GroupBand* resetGroup = nullptr);

}  // namespace gabrolix::stockforms
