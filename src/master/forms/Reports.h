#pragma once
// The list reports of the code tables. They share one frame: the page header with
// logo, title, institution, user and store room, page number and print time; the
// column titles as a child of the page header; one detail line per row; the
// summary with the row count. TqrpFokszam doubles as the two-column list of other
// screens, which rebind QRDBText1/QRDBText2 and retitle QRLabel1/QRLabel4.

#include "report/Columns.h"
#include "report/Report.h"
#include "shell/core/WorkContext.h"

#include <QString>
#include <vector>

class QWidget;

namespace gabrolix::db {
class DataSet;
}

namespace gabrolix::master {

// The frame every list of these screens prints in.
class ListReport : public report::Report {
public:
    using Column = report::Column;

protected:
    ListReport(const QString& name, const QString& title);
    // The column titles (ChildBand1: QRLabel4, QRLabel5, ...), the detail line
    // (QRBand2: QRDBText1, QRDBText2, ...) and the summary (QRBand3: QRExpr1).
    void addColumns(const std::vector<Column>& columns, double points = 0);  // 0: the report's size
    void addSummaryBand();

    report::Band* head = nullptr;
};

class TqrpFokszam : public ListReport {
public:
    TqrpFokszam();
};

class TqrpMozgnem : public ListReport {
public:
    TqrpMozgnem();
};

class TqrpAfa : public ListReport {
public:
    TqrpAfa();
};

class TqrpMertegys : public ListReport {
public:
    TqrpMertegys();
};

// Two printed lines per partner.
class TqrpPartner : public ListReport {
public:
    TqrpPartner();
};

class TqrpVeszteseg : public ListReport {
public:
    TqrpVeszteseg();
};

// A two-column list printed for another code table: the title (QRLabel1), the code
// column's title (QRLabel4) and field (QRDBText1), the name's field in `nameText`
// (QRDBText2 of TqrpFokszam, QRDBText3 of TQrpEnorm).
struct ListRetitle {
    QString title, codeTitle, codeField, nameText, nameField;
};
void RetitleList(report::Report& rep, const ListRetitle& r);

// A list of `ds` in its current order, through the report frame: header, output rule.
void ShowListReport(report::Report& rep, db::DataSet& ds, const shell::WorkContext& ctx, QWidget* owner);

}  // namespace gabrolix::master
