/*
 * Shared printing helpers for the shell's reports, plus the shell's two own prints.
 * FillReportHeader writes the owner, user and store-room lines and the logo from the WorkContext
 * into whichever of those elements a report has. When the report has ChildBand2, it also arms the
 * signature footer through FillFooterBand. ShowReport prepares the pages and opens the preview.
 * AddSignatureBand builds that footer band for reports that want one. InstallReportFrame hooks the
 * protocol print into the text editor and the saved-report print into the main menu.
 */
#include "shell/ReportFrame.h"

#include "widgets/ReportPreview.h"
#include "report/ReportFile.h"
#include "shell/Dialog.h"
#include "shell/Editbox.h"
#include "shell/MainWindow.h"
#include "shell/core/WorkContext.h"
#include "widgets/Modal.h"

#include <QFileInfo>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>

namespace gabrolix::shell {

using namespace gabrolix::report;
using widgets::ShowPreview;

void FillReportHeader(Report& rep, const WorkContext& ctx)
{
    const WorkContext* const s = &ctx;
    // Each header element is optional: a null or non-Label result of find fails the dynamic_cast
    // and that line is skipped.
    if (auto* l = dynamic_cast<Label*>(rep.find(QStringLiteral("qrlTulajdonos"))))
        l->setText(QStringLiteral("Tulajdonos: [ ") + s->CegNev + QStringLiteral(" ] - ") + s->CegIrsz + u' ' + s->CegVaros
                   + QStringLiteral(", ") + s->CegCim);
    if (auto* l = dynamic_cast<Label*>(rep.find(QStringLiteral("qrlFelhasznalo"))))
        l->setText(QStringLiteral("Felhasználó: ") + s->LoginUser + QStringLiteral(", ") + s->SecurName);
    // The store-room name is set as it is. The loop below then passes FitToRoom 70% of each
    // label's font size, but never less than 6: a 10 pt label gives 7, and an 8 pt label gives 6
    // rather than 5.6.
    if (auto* l = dynamic_cast<Label*>(rep.find(QStringLiteral("qrlRaktar"))))
        l->setText(s->AktivRaktarNev);
    // The institution's name has any length: each line keeps to its own room.
    for (const char* name : {"qrlTulajdonos", "qrlFelhasznalo", "qrlRaktar"})
        if (auto* l = dynamic_cast<Label*>(rep.find(QLatin1String(name))))
            FitToRoom(*l, std::max(6.0, l->font().size * 0.7));
    if (auto* img = dynamic_cast<Image*>(rep.find(QStringLiteral("QRImage1")))) {
        const QString logo = s->GetLogoPath();
        // An empty logo path, or a path to a file that does not exist, leaves the image element as
        // the report defines it.
        if (!logo.isEmpty() && QFileInfo::exists(logo))
            img->setImage(QImage(logo));
    }
    // Only reports that have the footer band get the footer question attached.
    if (rep.findBand(QStringLiteral("ChildBand2")))
        FillFooterBand(rep, ctx);
}

void ShowReport(Report& rep, const WorkContext& ctx, QWidget* parent)
{
    // IsPrinter holds the number of installed printers, set by TfrmSetup. With zero printers the
    // warning is shown first, but the preview still follows, so the pages can be viewed and saved.
    if (ctx.IsPrinter <= 0)
        frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1,
                               QStringLiteral("Nincs nyomtató telepítve!\rA nyomtatási képet megtekintheti és elmentheti, "
                                              "amit később kinyomtathat."),
                               QStringLiteral("OK"));
    // The pages are prepared here, once, and the preview only displays the result.
    const PageModel pages = rep.prepare();
    ShowPreview(pages, parent);
}

void FillFooterBand(Report& rep, const WorkContext& ctx)
{
    Band* band = rep.band(QStringLiteral("ChildBand2"));
    // The question is asked when the band is about to print, not when the header is filled. The
    // lambda holds references to rep and ctx, so both must outlive the printing.
    band->setBeforePrint([&rep, &ctx](Band& b, PrintContext&) {
        b.setBeforePrint({});  // asked at most once for this report, also on a reprint
        // The setting is checked first, so with the footer switched off in the settings no
        // question appears. Only the return value 6 counts as wanting the footer.
        const bool wanted = ctx.GetEnableFooter()
                            && frmDialog->ShowMessage(QStringLiteral("Kérdés"), 4,
                                                      QStringLiteral("Szeretné a láblécet is rányomtatni?"),
                                                      QStringLiteral("Igen"), QStringLiteral("Nem"))
                                   == 6;
        if (!wanted) {
            // Because the handler was already cleared, the band stays disabled for every later
            // print of this same report.
            b.setEnabled(false);
            return;
        }
        // texts[i] goes to names[i], in the form qrl<column><row>: columns 1 to 4, row 1 the title
        // and row 2 the role. These are the names AddSignatureBand gives its labels.
        const QString texts[] = {ctx.GetFooter11(), ctx.GetFooter12(), ctx.GetFooter21(), ctx.GetFooter22(),
                                 ctx.GetFooter31(), ctx.GetFooter32(), ctx.GetFooter41(), ctx.GetFooter42()};
        const char* const names[] = {"qrl11", "qrl12", "qrl21", "qrl22", "qrl31", "qrl32", "qrl41", "qrl42"};
        for (int i = 0; i < 8; ++i)
            if (auto* l = dynamic_cast<Label*>(rep.find(QLatin1String(names[i]))))
                l->setText(texts[i]);
    });
}

Band* AddSignatureBand(Band* parent, double widthMm, const SignatureFonts& fonts)
{
    // The three rows start at 9, 13.5 and 18 and are each 4.5 high, so they end at 22.5, inside
    // the band height of 24.
    Band* sign = parent->addChild(QStringLiteral("ChildBand2"), 24);
    // Four equal columns: a width of 180 gives columns of 45, placed at x 0, 45, 90 and 135.
    const double column = widthMm / 4;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    for (int i = 0; i < 4; ++i) {
        const double x = i * column;
        const QString name = QStringLiteral("qrl") + QString::number(i + 1);
        // The dotted line is unnamed, so FillFooterBand never finds or changes it; only the title
        // and role labels receive texts.
        auto* dots = sign->addLabel(QString(), QString(40, u'.'), {x, 9, column, 4.5});
        dots->setAlignment(centre);
        if (fonts.dots)
            dots->setFontSize(*fonts.dots);
        auto* title = sign->addLabel(name + u'1', QString(), {x, 13.5, column, 4.5});
        title->setAlignment(centre);
        if (fonts.title)
            title->setFontSize(*fonts.title);
        auto* role = sign->addLabel(name + u'2', QString(), {x, 18, column, 4.5});
        role->setAlignment(centre);
        role->setFontSize(8);
    }
    return sign;
}

TqrpJegyzokonyv::TqrpJegyzokonyv() : Report(QStringLiteral("qrpJegyzokonyv"))
{
    setMarginsMm(20, 25, 20, 25);
    setHeadingLabel(QStringLiteral("QRLabel1"));
    auto* band = addDetail(QStringLiteral("DetailBand1"), 276);
    band->addLabel(QStringLiteral("QRLabel1"), QStringLiteral("Jegyzőkönyv"), {65, 15, 0, 0})
        ->setFont({.size = 20, .bold = true});
    auto* memo = band->addMemo(QStringLiteral("qrmSzoveg"), {2, 44, 165, 161});
    memo->setFont({.family = QStringLiteral("DejaVu Serif"), .size = 12});
    band->addLabel(QStringLiteral("qrlDatum"), QStringLiteral("Város, dátum"), {8, 216, 0, 0});
    band->addLabel(QStringLiteral("QRLabel2"),
                   QStringLiteral("A jegyzőkönyvet készítette: ") + QString(59, u'.'), {59, 235, 0, 0});
    band->addLabel(QStringLiteral("QRLabel3"), QStringLiteral("Tanú aláírása: ") + QString(79, u'.'), {59, 254, 0, 0});
}

void TqrpJegyzokonyv::Fill(const QStringList& lines, const QString& town, const QDate& today)
{
    element<Memo>(QStringLiteral("qrmSzoveg"))->setLines(lines);
    // The memo takes the lines as given; the date line reads as the town, a comma, then the date
    // as yyyy.MM.dd with a zero-padded month and day.
    label(QStringLiteral("qrlDatum"))->setText(town + QStringLiteral(", ") + today.toString(QStringLiteral("yyyy.MM.dd")));
}

void PrintProtocol(QWidget* owner, const WorkContext& ctx, const QStringList& lines)
{
    TqrpJegyzokonyv rep;
    // The town is the company's city from the context, and the date is taken at the moment of
    // printing.
    rep.Fill(lines, ctx.CegVaros, QDate::currentDate());
    ShowReport(rep, ctx, owner);
}

void TqrpOffline::PrintSaved(QWidget* owner)
{
    const QString file = widgets::AskFileName(owner, {.directory = QStringLiteral("/"),
                                                      .filter = QStringLiteral("Mentett nyomtatás (*.QRP)|*.QRP"),
                                                      .defaultSuffix = QStringLiteral(".qrp")});
    // A cancelled file dialog gives an empty name, and a typed name of a file that does not exist
    // also stops here, before any printer setup.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // The printer is set up once here and handed to the preview, which uses it when printing.
    QPrinter printer;
    printer.setDocName(QStringLiteral("Gabrolix nyomtatas"));
    {
        // The choices apply when printing from the preview; a cancel does not stop the print.
        QPrintDialog setup(&printer, owner);
        widgets::ExecModal(&setup);
    }
    PageModel pages = LoadReportFile(file);  // a damaged file is refused with its reason
    pages.heading = QFileInfo(file).completeBaseName();  // a saved list goes by its file's name
    ShowPreview(pages, owner, &printer);
}

void InstallReportFrame()
{
    // The editor calls this function through its static hook, so the editor's print gets the
    // protocol layout without depending on this file.
    TfrmEditbox::PrintProtocol = PrintProtocol;
    // The lambda adapts the menu's screen signature to PrintSaved; the WorkContext it receives is
    // not needed.
    TFormMain::RegisterScreen(QStringLiteral("Nyomtatsfjlbl1Click"),
                              [](TFormMain* owner, WorkContext&) { TqrpOffline::PrintSaved(owner); });
}

}  // namespace gabrolix::shell
