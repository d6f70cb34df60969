#pragma once
// The prints of the analyses. They share one frame (LekReport): the page header
// with the logo, the title, the owner, user and store-room lines, "Oldal:" with the
// page number and the print time, then the parameter lines under "Paraméterek:";
// the summary "Összesítés:" and the signature footer ChildBand2. Each screen binds
// its data, the frame fills the header (shell::FillReportHeader), the screen sets
// the parameter labels, then shell::ShowReport.

#include "report/Columns.h"
#include "report/Report.h"

#include <QStringList>

namespace gabrolix::analysisforms {

// A parameter label of the header: its component name and width (0: to the line's end).
struct ParamLabel {
    QString name;
    double width = 0;
};
using ParamRows = std::vector<std::vector<ParamLabel>>;

class LekReport : public report::Report {
protected:
    static constexpr double kWidth = report::kPortraitWidth;

    // `params`: the component names of the parameter lines, one line each; the title
    // is the label `titleName`.
    LekReport(const QString& name, const QString& title, const QStringList& params,
              const QString& titleName = QStringLiteral("QRLabel1"));
    // Parameter lines of several labels side by side; landscape: A4 turned.
    LekReport(const QString& name, const QString& title, const ParamRows& params, bool landscape = false,
              const QString& titleName = QStringLiteral("QRLabel1"));
    // Column titles in the header's child band ChildBand1 and the detail band QRBand2.
    report::Band* addColumns(const std::vector<report::Column>& columns, const report::ColumnLayout& layout = {});
    // QRBand3 "Összesítés:" (with "Sorok száma:" and the row count when asked), then ChildBand2.
    report::Band* addSummaryBand(double heightMm, bool rowCount);
    // The columns, then the summary with the row count and, under the last `summed`
    // columns, their sums in forints.
    void addSummedColumns(const std::vector<report::Column>& columns, int summed);

    report::Band* head = nullptr;
    report::Band* titles = nullptr;
    double paramBottom = 0;  // mm: where the header's parameter lines end
    double widthMm = kWidth;  // between the margins

private:
    static ParamRows OnePerLine(const QStringList& params);
};

// "Létszám összesítő": the headcount summary with its total norm budget.
class TqrpLetszam : public LekReport {
public:
    TqrpLetszam();
};

// The monthly matrices: Saturday and Sunday rows on silver, the total row bold and
// on the colour of the row before it. Ev and Ho: the month printed.
class MonthReport : public LekReport {
public:
    int Ev = 0, Ho = 0;
    // qrlHonap ("2024.3 - március"), Ev and Ho.
    void SetMonth(const QString& text, int ev, int ho);

protected:
    MonthReport(const QString& name, const QString& title, const QStringList& params);
    // The before-print of QRBand2 over the texts qdbV0..qdbV<last>.
    void shadeDays(int last, const QString& totalRow, double totalPt, double dayPt);
};

// "Havi létszámösszesítő": Napok and up to ten meal columns bound at print time.
class TqrpLetszHo : public MonthReport {
public:
    static constexpr int kColumns = 10;
    static constexpr double kDayWidth = 30;  // mm
    TqrpLetszHo();
    // The matrix has the first n meal columns, which share the width after the day column
    // between its rules and the closing border; the others print nothing.
    void SetColumns(int n);
    void SetLabelCaption(const QString& name, const QString& text);
    void SetDBTextField(const QString& name, const QString& field);
};

// "Havi anyagfelhasználás": the day rows and "Összesen".
class TqrpAnyagHo : public MonthReport {
public:
    TqrpAnyagHo();
};

// The norm balance: qrlCim, qrlHonap, qrlMozgnem, qrlNorma, qrlAnyag, qrlElteres,
// qrlSzazalek filled by the caller; bound to no data.
class TqrpBeallas : public LekReport {
public:
    TqrpBeallas();
};

// The per-meal material lists: the headcount line in place of the user line, the
// parameter band with the date and five meals with their headcounts, the balance
// in the summary.
class AnyaglistaReport : public LekReport {
protected:
    AnyaglistaReport(const QString& name, const QString& title);
};

// "Étkezésre anyaglista részletes": a group per meal with the sum of its lines.
class TqrpRepBeallasKisz : public AnyaglistaReport {
public:
    TqrpRepBeallasKisz();
};

// "Étkezésre anyaglista": one line per material.
class TqrpLekBeallasKiszTab : public AnyaglistaReport {
public:
    TqrpLekBeallasKiszTab();
};

// "Anyagfelhasználás" per material (A4 landscape) and per movement type (portrait):
// qrlDatum, qrlFokszam, qrlAnyag, qrlMozgnem, qrlPartner, qrlAcsop, qrlAfa; the
// summary counts the rows and sums the three value columns.
class TqrpAnyagFelhReszl : public LekReport {
public:
    TqrpAnyagFelhReszl();
};

class TqrpAnyagFelh : public LekReport {
public:
    TqrpAnyagFelh();
};

}  // namespace gabrolix::analysisforms
