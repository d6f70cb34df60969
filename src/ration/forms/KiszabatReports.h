#pragma once
// The four printed lists of a ration: the totals per material (TqrpKiszabat),
// the meals with their dishes (TqrpKisz01), the dishes with headcount and total
// (TqrpKisz02) and the materials of every meal and dish (TqrpKisz04). They share
// one frame: page header with logo, title, subtitle, owner, user, the caller's two
// information lines (QRLabel5, QRLabel6), store room, page number and print time;
// the column titles; the summary with the row count; the signature footer.
//
// Every caller binds its own data (BindDataSet), fills the header
// (shell::FillReportHeader), sets QRLabel5/QRLabel6 (and in TqrpKiszabat the norm
// line QRLabel14 and the shortage line QRLabel13), then shell::ShowReport.

#include "report/Columns.h"
#include "report/Report.h"

#include <QString>
#include <vector>

namespace gabrolix::db {
class DataSet;
}
namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::rationforms {

class KiszabatReport : public report::Report {
public:
    // The report's rows and the dataset of every QRDBText of its detail and group bands.
    virtual void BindDataSet(db::DataSet* ds);
    // What every caller does first: the report header, the rows, and the two
    // information lines (QRLabel6: the date or range, QRLabel5: the meals).
    void Fill(shell::WorkContext& ctx, db::DataSet* ds, const QString& datum, const QString& etkezesek);

protected:
    using Column = report::Column;
    static Column Col(const QString& caption, const QString& field, const QString& component, double width,
                      Qt::Alignment alignment, const QString& mask = {});

    // `subtitle`: the component name of the small line under the title.
    KiszabatReport(const QString& name, const QString& title, const QString& subtitle);
    // The column titles under the page header (ruled by a line, or the band ruled
    // below) and the detail band (ruled below or not).
    void addColumns(const std::vector<Column>& columns, double fontSize, bool titlesLine, bool detailRuled);
    // QRBand3 with "Összesítés:" and the row count; `normLines` adds QRLabel14 and QRLabel13.
    // Then the signature band ChildBand2.
    void addSummaryBand(bool normLines);

    report::Band* head = nullptr;
    report::Band* titles = nullptr;
};

// "Kiszabat, kiadás": the totals in the layout of TmpKiszabat_2.db; a total whose
// stock (field 4) is below its quantity (field 3) prints on silver.
class TqrpKiszabat : public KiszabatReport {
public:
    TqrpKiszabat();
};

// "Kiszabat, étkezések": meals, dishes and quantities per person; `withDate`: each
// row's day first (QRDBText8, field Datum), for the rows of a date range.
class TqrpKisz01 : public KiszabatReport {
public:
    explicit TqrpKisz01(bool withDate = false);
};

// "Kiszabat, receptek": dishes with headcount and total.
class TqrpKisz02 : public KiszabatReport {
public:
    TqrpKisz02();
};

// "Kiszabat, anyagok": the view-3 print table, a block per meal and dish (field Print).
class TqrpKisz04 : public KiszabatReport {
public:
    TqrpKisz04();
    // The block heading (date, meal, headcount, dish) shows only the fields the
    // dataset has: the view-3 table carries no date, other callers' data none of them.
    void BindDataSet(db::DataSet* ds) override;
};

}  // namespace gabrolix::rationforms
