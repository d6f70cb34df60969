#pragma once
// The receipt and issue document prints. Both lay the rows of a dataset out as
// documents (a new document whenever BizSzam or Datum changes), each with its
// running number in this print, its header, its items and its own totals,
// followed by the grand totals.
//
// Any form may print its own rows through them: bind a dataset whose rows come
// ordered by document and which returns the fields
//   BizSzam, Datum, Sorszam, Mozgnem, Megnevezes_1 (movement type name), Nev (partner),
//   FokSzla, NyilvSzam, Megnevezes (material), Megnevezes_2 (unit), TetelMenny,
//   KeszletMenny, KiAr, TetelErtek, AfaErtek, AFA (VAT rate in percent), Brutto
// with BindDataSet (the report and QRDBText1..QRDBText16), fill the header with
// shell::FillReportHeader, set QRLabel1 when a range line is wanted (SetRangeLine),
// then shell::ShowReport.
//
//   TqrpKibiz rep;
//   rep.BindDataSet(&query);
//   shell::FillReportHeader(rep);
//   rep.SetRangeLine(TqrpKibiz::RangeText(date));
//   shell::ShowReport(rep, this);

#include "report/Report.h"

#include <QDate>
#include <QString>

namespace gabrolix::db {
class DataSet;
}

namespace gabrolix::stockforms {

class BizReport : public report::Report {
public:
    // The report's rows and the dataset of QRDBText1..QRDBText16.
    void BindDataSet(db::DataSet* ds);
    // QRLabel1; empty hides the range line.
    void SetRangeLine(const QString& text);
    // "Dátumtartomány: " + from + "-" + to, and "Dátumtartomány: " + day (short dates).
    static QString RangeText(const QDate& from, const QDate& to);
    static QString RangeText(const QDate& day);

protected:
    enum class Kind { Receipt, Issue };
    explicit BizReport(Kind kind);
};

// "Bevételi bizonylat": ends with the line for the receiver's signature, no signature footer.
class TqrpBevbiz : public BizReport {
public:
    TqrpBevbiz();
};

// "Kiadási bizonylat": the signature footer (shell::FillFooterBand) after the summary.
class TqrpKibiz : public BizReport {
public:
    TqrpKibiz();
};

}  // namespace gabrolix::stockforms
