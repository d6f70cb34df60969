#pragma once
// What every printed list shares: the page header filled from the working
// context, the output rule, the optional signature footer; and the two prints
// of the shell (the protocol and a saved report).

#include "report/Report.h"

#include <QStringList>
#include <optional>

class QWidget;

namespace gabrolix::shell {

class WorkContext;

// qrlTulajdonos, qrlFelhasznalo, qrlRaktar and the logo QRImage1 (those the report has),
// and the signature footer's question (FillFooterBand) on a report with ChildBand2.
// Every print handler calls it once on its new report.
void FillReportHeader(report::Report& rep, const WorkContext& ctx);
// Without a printer: the warning, then the preview of the prepared pages; else the preview.
void ShowReport(report::Report& rep, const WorkContext& ctx, QWidget* parent);
// The signature footer ChildBand2: asked once per report object, off when the setting is off.
void FillFooterBand(report::Report& rep, const WorkContext& ctx);
// Builds that footer as ChildBand2 of parent: four columns across width, each a dotted
// line, the title qrl<i>1 and the role qrl<i>2 (8 pt), centred.
struct SignatureFonts {
    std::optional<double> dots = {};  // points; unset: the report's default font
    std::optional<double> title = {};
};
report::Band* AddSignatureBand(report::Band* parent, double widthMm, const SignatureFonts& fonts = {});

// The protocol print of the text editor.
class TqrpJegyzokonyv : public report::Report {
public:
    TqrpJegyzokonyv();
    // The lines, and "<town>, yyyy.mm.dd" under them.
    void Fill(const QStringList& lines, const QString& town, const QDate& today);
};
void PrintProtocol(QWidget* owner, const WorkContext& ctx, const QStringList& lines);

// "Nyomtatás fájlból": choose a saved report file, the printer, then the preview.
struct TqrpOffline {
    static void PrintSaved(QWidget* owner);
};

// Connects the editor's print and the "Nyomtatás fájlból" menu item.
void InstallReportFrame();

}  // namespace gabrolix::shell
